/*
 * Keeps the program text with its caret and selection, and serves dialogs from prepared answers.
 * Changing the text or the caret collapses the selection to the caret, and select() builds on
 * that. File requests and questions are recorded before an answer is taken, so they are kept even
 * when the answer is Cancel.
 */
#include "lang/headless_host.h"
#include "text/textpos.h"

#include <algorithm>

namespace morva {

void HeadlessHost::setTfxText(const QString& t) {
    // As the widget: one kind of line break.
    text_ = textpos::normalizeBreaks(t);
    // A caret beyond a shorter text moves to its end; otherwise it stays.
    caret_ = std::min(caret_, int(text_.size()));
    selStart_ = caret_;
    selLen_ = 0;
}

void HeadlessHost::setCaret(int pos) {
    caret_ = std::clamp(pos, 0, int(text_.size()));
    selStart_ = caret_;
    selLen_ = 0;
}

void HeadlessHost::select(int start, int len) {
    // setCaret() clears the length, so it must run first. In a text of 10, select(8, 5) selects 2.
    setCaret(start);
    selLen_ = std::clamp(len, 0, int(text_.size()) - caret_);
}

namespace {
// The next scripted answer; none left is Cancel.
template <class T>
std::optional<T> take(std::deque<std::optional<T>>& q) {
    std::optional<T> a;
    if (!q.empty()) {
        a.swap(q.front());
        q.pop_front();
    }
    return a;
}
} // namespace

std::optional<QString> HeadlessHost::answer(const FileDialogRequest& r) {
    dialogs.push_back(r);
    // Open and save dialogs share this queue, so answers must be queued in the order of the calls.
    return take(fileAnswers);
}

std::optional<QString> HeadlessHost::openFileDialog(const FileDialogRequest& r) { return answer(r); }
std::optional<QString> HeadlessHost::saveFileDialog(const FileDialogRequest& r) { return answer(r); }

std::optional<TextLook> HeadlessHost::fontDialog(const TextLook&) { return take(fontAnswers); }
std::optional<uint32_t> HeadlessHost::colorDialog(uint32_t) { return take(colorAnswers); }

bool HeadlessHost::askOkCancel(const QString& text) {
    questions.push_back(text);
    if (okAnswers.empty()) return false;
    const bool a = okAnswers.front();
    okAnswers.pop_front();
    return a;
}

bool HeadlessHost::startProgram(const QString& program, const QStringList& args, WindowMode mode,
                                QString*) {
    started.push_back({program, args, mode});
    return true;
}

} // namespace morva

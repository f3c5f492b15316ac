#include "lang/headless_host.h"
#include "text/textpos.h"

#include <algorithm>

namespace morva {

void HeadlessHost::setTfxText(const QString& t) {
    // As the widget: one kind of line break.
    text_ = textpos::normalizeBreaks(t);
    caret_ = std::min(caret_, int(text_.size()));
}

void HeadlessHost::setCaret(int pos) {
    caret_ = std::clamp(pos, 0, int(text_.size()));
}

std::optional<QString> HeadlessHost::answer(const FileDialogRequest& r) {
    dialogs.push_back(r);
    if (fileAnswers.empty()) return std::nullopt;
    auto a = fileAnswers.front();
    fileAnswers.pop_front();
    return a;
}

std::optional<QString> HeadlessHost::openFileDialog(const FileDialogRequest& r) { return answer(r); }
std::optional<QString> HeadlessHost::saveFileDialog(const FileDialogRequest& r) { return answer(r); }

std::optional<TextLook> HeadlessHost::fontDialog(const TextLook&) {
    if (fontAnswers.empty()) return std::nullopt;
    auto a = fontAnswers.front();
    fontAnswers.pop_front();
    return a;
}

std::optional<uint32_t> HeadlessHost::colorDialog(uint32_t) {
    if (colorAnswers.empty()) return std::nullopt;
    auto a = colorAnswers.front();
    colorAnswers.pop_front();
    return a;
}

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

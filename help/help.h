#pragma once
// The manual: which page and anchor a word of the program opens, and the
// browser that shows it (the HlpBP setting).
#include "base/core.h"

#include <QString>
#include <QStringList>

namespace morva {

namespace help {

inline constexpr const char* kContents = "index.html";
inline constexpr const char* kReference = "ref.html";

struct Topic {
    QString page;     // a file of the manual folder
    QString anchor;   // empty: the top of the page
    bool operator==(const Topic&) const = default;
};

// The anchor of a reference entry: "k-" and the key, each character that is
// no ASCII letter or digit written "_" and four hex digits ("%A" is
// "k-_0025A"), so ids stay plain and case keeps entries apart.
QString anchorOf(const QString& key);
// The keys of the reference entries: every id="k-…" of the page, decoded.
QStringList referenceKeys(const QString& refHtml);

// The entry the word at the caret opens: the longest key the word begins
// with (commands are one character, so "G1" opens "G" and "gP1" "gP"); the
// contents when the word is empty or begins with no key.
Topic topicFor(const QString& word, const QStringList& keys);

// The file URL of a topic in the manual folder, with its anchor.
QString urlOf(const QString& docDir, const Topic& t);

// Opens the topic in the browser of HlpBP (arguments of the setting, then the
// URL; no shell). A missing manual or a browser that does not start is told
// in Lbl2; nothing else changes.
bool open(Core& in, const QString& docDir, const Topic& t);

} // namespace help
} // namespace morva

#pragma once
// Positions in program texts count a line break as the two characters CR LF;
// edit widgets count one. These are the only conversions between the two.
#include <QString>

namespace morva::textpos {

// Text as the language sees it (CR LF) -> text for an edit widget (LF).
QString toWidgetText(const QString& crlfText);
// Widget text (LF, or U+2029 paragraph separators) -> CR LF text.
QString fromWidgetText(const QString& widgetText);

// Position (0-based caret index) in the CR LF text -> widget position.
// A position between CR and LF maps to the line break.
int toWidgetPos(const QString& crlfText, int pos);
// Widget position -> position in the CR LF text.
int fromWidgetPos(const QString& widgetText, int pos);

} // namespace morva::textpos

namespace morva::textpos {
// Every line break as CR LF: lone LF and lone CR become CR LF. The program
// text box can hold no other kind, so files and batch input are read the same.
QString normalizeBreaks(const QString& text);
}

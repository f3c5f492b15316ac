#pragma once
// Text printing without widgets: the paper table, the page geometry in
// millimetres, the cutting of a text into display rows and pages, and the
// drawing of one sheet with QPainter. The same drawing serves the preview
// (a QImage), a PDF (QPdfWriter) and a printer, so what the preview shows is
// what is printed.
#include "print/state_print.h"

#include <QDate>
#include <QFont>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <array>
#include <vector>

class QPainter;
class QPaintDevice;

namespace morva::print {

// ---------------------------------------------------------------- paper

struct Paper {
    QString name;             // shown in LDrvrSzNm
    double width = 0, height = 0;   // mm; 0 × 0: no size of its own
    QPageSize::PageSizeId id = QPageSize::Custom;
};
// The printer paper code's paper. Codes 256 and unknown ones take the
// user-defined size, 291..293 the custom size (PrSUW × PrSUH, PrSCW × PrSCH).
Paper paperOf(int code, double userW, double userH, double customW, double customH);
// The paper code of a page size the driver reports (0 when the table has none).
int paperCodeOf(QPageSize::PageSizeId id);
// The codes of the table, in its order (for the window's paper list).
const std::vector<int>& paperCodes();

// ---------------------------------------------------------------- setup

enum Slot : int { SlotNone = 0, SlotFile = 1, SlotPage = 2, SlotDate = 3 };
QString slotName(int slot);   // "なし", "ファイル名", "ページ数", "日付"

// The print settings as numbers, read from the window's boxes.
struct Setup {
    double USp = 15, DSp = 20, LSp = 15, RSp = 15;   // margins (absolute values)
    double UDf = 0, LDf = 0;                         // printer offset correction
    double SDf = 10, EDf = 10;                       // header gap, footer gap (signed)
    double width = 210, height = 297;                // paper, as oriented
    int firstPage = 1, lastPage = -1;                // -1: to the end ("E")
    int startNumber = 1;                             // printed on the first page
    int lineEvery = 0;                               // 0: no line numbers
    double pictureY = 0;                             // the text starts this far down on page 1
    bool twoColumns = false;
    bool twoUp = false;                              // "２ページ毎": two pages on one sheet
    bool color = true;
    std::array<int, 6> slotCode{2, 1, 3, 0, 2, 0};      // UL UC UR DL DC DR
    QString fontName = QStringLiteral("ＭＳ 明朝");
    double fontSize = 10;                            // points
    QString fileName;                                // for the file-name slot
    QDate date;                                      // for the date slot; null: today
    LineFontState lineFonts;                         // the per-line fonts ("PrFSE", "PrFnt")
};

// The font a text line prints in (lines count from 1). Without per-line
// fonts: the window's face and size in black. With them: the line's own
// entry when it lies in firstLine..n and is set, entry 0 otherwise; an
// entry's size outside 0..500 points gives the window's size.
struct LineLook {
    QString name;
    double size = 10;      // points
    int styles = 0;        // the attribute code
    uint32_t color = 0;    // 0x00BBGGRR
};
LineLook lookOfLine(const Setup& s, long long line);

// Line pitch and column width (mm) the rules give for a font size.
double pitchOf(double points);
double columnWidthOf(double points);

// The derived geometry (mm). Lines are placed and columns counted with the
// pitch and column width the rules give for the font size, whatever the
// face's own metrics, so a page holds the rows and columns computed here.
struct Geometry {
    double startX = 0, startY = 0;   // margin + correction
    double printW = 0, printH = 0;
    double pitch = 0;                // line height
    double colW = 0;                 // column width
    double textTop = 0;              // top of the first row
    double footerTop = 0;            // top of the footer line
    int rows = 0;                    // rows per page (per column)
    int cols = 0;                    // columns per line of the paper
    int textCols = 0;                // text columns of a row (numbers and two columns off)
    int numberField = 0;             // 7 with line numbers
    int indent = 0;                  // blank columns before a row
    int firstRows = 0;               // rows of the first page (a picture above the text)
    double space = 0;                // height (mm) the rows of a page may take
    double firstSpace = 0;           // the same on the first page
};
// Text columns of a row in a font of `points`: the row's width in mm is the
// same for every font, so a larger font holds fewer columns.
int textColsAt(const Geometry& g, const Setup& s, double points);

// The settings check: geometry, or the message of the first failing rule.
struct Check {
    bool ok = false;
    QString message;     // LMssgPr
    QString pagesText;   // LblPgA
    bool emptyText = false;   // "テキストに文字がない" (a notice; the check goes on)
    Geometry g;
    int pageCount = 0;   // pages of the whole text
    int textLines = 0;   // CR count + 1
    int rowTotal = 0;    // display rows of the whole text
};
Check check(const Setup& s, const QString& text);

// Display columns of a character: 2 from U+00A0 up, except the half-width
// forms U+FF60..U+FF9F; 1 otherwise.
inline int columnsOf(char16_t c) { return c >= 0x00A0 && !(c >= 0xFF60 && c <= 0xFF9F) ? 2 : 1; }

// ---------------------------------------------------------------- pages

struct Row {
    QString text;
    long long number = 0;   // the line number printed before it; 0: none
    int line = 1;           // the text line it belongs to (from 1)
    double y = 0;           // its top (mm) below the column's top
};
struct Page {
    int index = 0;             // 1-based page of the text
    std::vector<Row> left, right;
};
// The text cut into rows of at most `cols` columns (CR ends a line, an LF
// after it is consumed; TAB to the next multiple of 8; other control
// characters and a bare LF as a blank).
std::vector<QString> splitRows(const QString& text, int cols);
// The same with each line cut to the columns of its own font.
std::vector<Row> splitRows(const QString& text, const Setup& s, const Geometry& g);
// All pages of the text; line numbers are the running row count of the text.
// Each row takes the pitch of its line's font, so a page of larger fonts
// holds fewer rows.
std::vector<Page> buildPages(const QString& text, const Setup& s, const Geometry& g);

// ---------------------------------------------------------------- drawing

// One sheet: one page, or two side by side in the two-up mode.
struct Sheet {
    const Page* pages[2] = {nullptr, nullptr};
    int numbers[2] = {0, 0};   // page numbers printed in the slots
};
// The sheets of pages first..last of the range (pages before it are built
// and thrown away), numbered from the start number.
std::vector<Sheet> sheetsOf(const std::vector<Page>& pages, const Setup& s);
// The size of a sheet (mm): the paper, turned for two pages side by side.
QSizeF sheetSize(const Setup& s);
// Draws a sheet on a device whose origin is the paper's top-left corner and
// whose extent is the whole sheet.
void drawSheet(QPainter& p, QPaintDevice& dev, const Sheet& sheet, const Setup& s, const Geometry& g);
// The font of the text: the setup's face through the font mapping.
QFont textFont(const Setup& s);

} // namespace morva::print

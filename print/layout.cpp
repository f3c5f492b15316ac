/*
 * Works out how a text falls on printed sheets and paints them. check comes first: it tests the
 * setup and fills the Geometry that the later steps rely on. The text is cut into rows by width,
 * the rows are stacked into pages of one or two columns, the wanted pages are placed on sheets,
 * and drawSheet paints one sheet. Sheets hold pointers into the page vector, so that vector must
 * outlive them and must not grow. Lengths are millimetres until they are painted; row widths are
 * counted in character columns.
 */
#include "print/layout.h"
#include "base/color.h"
#include "base/fontmap.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace morva::print {

namespace {

// One paper, possibly under several codes, of which the first is the one reported back. Sizes are
// in millimetres. A width of -1 stands for the caller's user size and -2 for the custom size; 0 is
// passed on as it is.
struct PaperRow {
    std::vector<int> codes;
    const char* name;
    double w, h;
    QPageSize::PageSizeId id;
};

// The printer paper codes. Code 12 is JIS B4 (257 × 364); an ISO size
// under that name would print a smaller page than the paper in the tray.
const std::vector<PaperRow>& table() {
    using P = QPageSize;
    // The order matters: a search by page size id takes the first match, so Letter gives code 1
    // and not 2.
    static const std::vector<PaperRow> t = {
        {{1}, "ＵＳレター", 216, 279, P::Letter},
        {{2}, " スモールレター", 216, 279, P::Letter},
        {{3}, "タブロイド", 279, 432, P::Tabloid},
        {{4}, "レジャー", 432, 279, P::Ledger},
        {{5}, "リーガル", 216, 356, P::Legal},
        {{6}, "ステートメント", 140, 216, P::Statement},
        {{7}, "エグゼクティブ", 191, 267, P::Executive},
        {{257}, "Ａ２", 420, 594, P::A2},
        {{8}, "Ａ３", 297, 420, P::A3},
        {{9, 10}, "Ａ４", 210, 297, P::A4},
        {{11, 61}, "Ａ５", 148, 210, P::A5},
        {{70, 260}, "Ａ６", 105, 148, P::A6},
        {{259}, "Ｂ３", 364, 514, P::JisB3},
        {{12}, "Ｂ４ (JIS)", 257, 364, P::JisB4},
        {{42}, "Ｂ４ (ISO)", 250, 353, P::B4},
        {{13}, "Ｂ５ (JIS)", 182, 257, P::JisB5},
        {{34}, "Ｂ５ (ISO)", 176, 250, P::B5},
        {{14}, "フォリオ", 216, 330, P::Folio},
        {{15}, "クォート", 215, 275, P::Quarto},
        {{16}, "10 x 14 インチ", 254, 356, P::Imperial10x14},
        {{17}, "11 x 17 インチ", 279, 432, P::Custom},
        {{18}, "ノート", 216, 279, P::Note},
        {{19}, "封筒 #9", 98, 225, P::Envelope9},
        {{20}, "封筒 #10", 105, 241, P::Envelope10},
        {{21}, "封筒 #11", 114, 264, P::Envelope11},
        {{22}, "封筒 #12", 114, 279, P::Envelope12},
        {{23}, "封筒 #14", 127, 292, P::Envelope14},
        {{24}, "C サイズ シート", 0, 0, P::Custom},
        {{25}, "D サイズ シート", 0, 0, P::Custom},
        {{26}, "E サイズ シート", 0, 0, P::Custom},
        {{27}, "封筒 DL", 110, 220, P::EnvelopeDL},
        {{28}, "封筒 C5", 162, 229, P::EnvelopeC5},
        {{29}, "封筒 C3", 324, 458, P::EnvelopeC3},
        {{30}, "封筒 C4", 229, 324, P::EnvelopeC4},
        {{31}, "封筒 C6", 114, 162, P::EnvelopeC6},
        {{32}, "封筒 C65", 114, 229, P::EnvelopeC65},
        {{33}, "封筒 B4", 250, 353, P::EnvelopeB4},
        {{35}, "封筒 B6", 176, 125, P::EnvelopeB6},
        {{36}, "封筒", 110, 230, P::EnvelopeItalian},
        {{37}, "封筒 Monarch", 98, 191, P::EnvelopeMonarch},
        {{38}, "封筒 6 3/4", 92, 165, P::EnvelopePersonal},
        {{39}, "US Standard Fanfold", 378, 279, P::FanFoldUS},
        {{40}, "ドイツ Standard Fanfold", 216, 305, P::FanFoldGerman},
        {{41}, "ドイツ Legal Fanfold", 216, 330, P::FanFoldGermanLegal},
        {{43, 263}, "はがき", 100, 148, P::Postcard},
        {{69, 264}, "往復はがき", 200, 148, P::DoublePostcard},
        {{269}, "フォトカード", 102, 152, P::Custom},
        {{73, 272}, "長形３号封筒", 120, 235, P::EnvelopeChou3},
        {{74, 273}, "長形４号封筒", 90, 205, P::EnvelopeChou4},
        {{274}, "洋長形１号封筒", 120, 176, P::Custom},
        {{275}, "洋長形２号封筒", 114, 162, P::Custom},
        {{276}, "洋長形３号封筒", 98, 148, P::Custom},
        {{277}, "洋長形４号封筒", 0, 0, P::Custom},
        {{281}, "Ｌ判", 89, 127, P::Custom},
        {{284}, "２Ｌ判", 127, 178, P::Custom},
        {{256}, "ユーザー定義サイズ", -1, -1, P::Custom},
        {{291, 292, 293}, "カスタムサイズ", -2, -2, P::Custom},
    };
    return t;
}

// Applied before a floor, so that a quotient such as 63.996 counts as 64 columns and not 63.
double round2(double v) { return std::round(v * 100) / 100; }
double round1(double v) { return std::round(v * 10) / 10; }

} // namespace

Paper paperOf(int code, double userW, double userH, double customW, double customH) {
    for (const PaperRow& r : table()) {
        if (std::find(r.codes.begin(), r.codes.end(), code) == r.codes.end()) continue;
        Paper p{QString::fromUtf8(r.name), r.w, r.h, r.id};
        if (r.w == -1) { p.width = userW; p.height = userH; }
        if (r.w == -2) { p.width = customW; p.height = customH; }
        return p;
    }
    // An unknown code is no error: it gets the user size and a name that says so.
    return {QStringLiteral("不明"), userW, userH, QPageSize::Custom};
}

int paperCodeOf(QPageSize::PageSizeId id) {
    // Many rows share Custom, so it can't be traced back to one code. 0 means that there is no
    // code.
    if (id == QPageSize::Custom) return 0;
    for (const PaperRow& r : table())
        if (r.id == id) return *r.codes.begin();
    return 0;
}

// One code for each table row, in table order; second codes such as 10 for A4 are left out. The
// list is built at the first call and then shared.
const std::vector<int>& paperCodes() {
    static const std::vector<int> codes = [] {
        std::vector<int> c;
        for (const PaperRow& r : table()) c.push_back(*r.codes.begin());
        return c;
    }();
    return codes;
}

QString slotName(int slot) {
    switch (slot) {
    case SlotFile: return QStringLiteral("ファイル名");
    case SlotPage: return QStringLiteral("ページ数");
    case SlotDate: return QStringLiteral("日付");
    default: return QStringLiteral("なし");
    }
}

// ---------------------------------------------------------------- fonts

double pitchOf(double fs) { return 0.35 * fs + 50 * (fs / 100) * (fs / 100); }
// Both results are millimetres. At size 10 the pitch is 3.5 + 0.5 = 4 mm and a column is 0.72 +
// 1.265 = 1.985 mm wide.
double columnWidthOf(double fs) { return 0.18 * pitchOf(fs) + 4 * std::sqrt(fs / 100); }

LineLook lookOfLine(const Setup& s, long long line) {
    LineLook look{s.fontName, s.fontSize, 0, 0};
    const LineFontState& t = s.lineFonts;
    if (!t.on || t.fonts.empty()) return look;
    const bool own = line >= std::max(t.firstLine, 1) && line < (long long)t.fonts.size() &&
                     t.fonts[size_t(line)].color != 0;
    const LineFont& f = t.fonts[own ? size_t(line) : 0];
    look.name = f.name;
    // A size out of range keeps the font and colour of the entry but falls back to the setup's
    // size.
    if (f.size > 0 && f.size <= 500) look.size = f.size;
    look.styles = f.styles;
    look.color = f.color;
    return look;
}

int textColsAt(const Geometry& g, const Setup& s, double points) {
    if (points == s.fontSize) return g.textCols;
    // The same width holds fewer columns of a larger font: 80 columns at size 10 are about 158.8
    // mm, which is 46 columns at size 20. The result can be 0; check refuses such a font.
    return int(std::floor(g.textCols * g.colW / columnWidthOf(points) + 1e-9));
}

// ---------------------------------------------------------------- check

Check check(const Setup& s, const QString& text) {
    // The tests run in order and stop at the first failure, because later figures depend on
    // earlier ones. A failed result still carries the geometry worked out so far, so callers must
    // look at ok.
    Check c;
    auto fail = [&](const QString& m) {
        c.ok = false;
        c.message = m;
        return c;
    };
    if (s.firstPage < 1) return fail(QStringLiteral("1 以上"));
    if (s.lastPage != -1 && s.lastPage < s.firstPage) return fail(QStringLiteral("最後ページ＜最前ページ"));
    // Written as a negated comparison so that a NaN is refused as well.
    if (!(s.width > 0 && s.height > 0)) return fail(QStringLiteral("用紙サイズ"));
    if (!(s.fontSize > 0 && s.fontSize <= 500)) return fail(QStringLiteral("フォントサイズ"));

    Geometry& g = c.g;
    g.startY = s.USp + s.UDf;
    g.startX = s.LSp + s.LDf;
    g.printW = s.width - g.startX - s.RSp;
    g.printH = s.height - g.startY - s.DSp;
    if (g.printW <= 0 || g.printH <= 0) return fail(QStringLiteral("余白設定"));
    if (g.printH < s.SDf + s.EDf) return fail(QStringLiteral("印刷領域がない"));

    const double fs = s.fontSize;
    g.pitch = pitchOf(fs);
    g.colW = columnWidthOf(fs);
    // The count is made even so that it halves cleanly for two columns. A width of 190 mm at size
    // 10 gives 95 columns, less 5 is 90. Two columns then have 43 each, or 36 with the number
    // field.
    g.cols = int(std::floor(round2(g.printW / g.colW))) - 5;
    if (g.cols % 2 != 0) g.cols -= 1;
    g.numberField = s.lineEvery > 0 ? 7 : 0;
    // The number field comes off each column; a row with no room left
    // would divide by nothing.
    g.textCols = (s.twoColumns ? g.cols / 2 - 2 : g.cols) - g.numberField;
    if (g.cols <= 0 || g.textCols <= 0) return fail(QStringLiteral("余白設定"));
    // The first whole column past the left edge: 10 mm at size 10 is 5.04 columns, so text starts
    // at column 6.
    g.indent = 1 + int(std::floor(round2(g.startX / g.colW)));

    // Rows end above the footer less the footer gap: the header and the
    // footer line are not text rows.
    g.textTop = g.startY + g.pitch + s.SDf;
    g.footerTop = s.height - s.DSp - g.pitch;
    const double eps = 1e-9;
    // On paper 297 mm high with margins of 10 mm, size 10 and no gaps, text runs from 14 to 283
    // mm. These 269 mm hold 67 rows.
    g.space = g.footerTop - s.EDf - g.textTop;
    g.rows = std::max(1, int(std::floor(g.space / g.pitch + eps)));
    g.firstRows = g.rows;
    g.firstSpace = g.space;
    if (s.pictureY != 0) {
        // On the first page the text starts below the picture instead of below the header.
        // drawPage works out the same position, so both must change together. Here a space too
        // small for one row is an error.
        const double top = g.startY + std::fabs(s.pictureY);
        g.firstSpace = g.footerTop - s.EDf - top;
        g.firstRows = int(std::floor(g.firstSpace / g.pitch + eps));
        if (g.firstRows < 1) return fail(QStringLiteral("印刷領域の残りがない"));
    }

    c.emptyText = text.isEmpty();
    // Only carriage returns separate lines, as in cutRows, so a text that ends with one counts a
    // last empty line.
    c.textLines = int(text.count(QChar(u'\r'))) + 1;
    if (s.lineFonts.on && !s.lineFonts.fonts.empty()) {
        // Every font the table can give a line must leave a row room.
        const LineFontState& t = s.lineFonts;
        for (size_t k = 0; k < t.fonts.size(); ++k) {
            // The same conditions as in lookOfLine: entries that no line can use must not make the
            // setup fail.
            if (k != 0 && (long long)k < t.firstLine) continue;
            if (k != 0 && t.fonts[k].color == 0) continue;
            const LineLook look = lookOfLine(s, k == 0 ? 0 : (long long)k);
            if (textColsAt(g, s, look.size) < 1) return fail(QStringLiteral("余白設定"));
            // buildPages puts at least one row in a column whatever its height, so a row taller
            // than the smaller space must be refused here.
            if (pitchOf(look.size) > std::min(g.space, g.firstSpace) + eps)
                return fail(QStringLiteral("印刷領域がない"));
        }
        // With mixed heights the page count can't be calculated from the number of rows, so the
        // pages are really built.
        const std::vector<Page> pages = buildPages(text, s, g);
        c.pageCount = int(pages.size());
        for (const Page& p : pages) c.rowTotal += int(p.left.size() + p.right.size());
    } else {
        c.rowTotal = int(splitRows(text, g.textCols).size());
        const long long per = s.twoColumns ? 2 : 1;
        const long long first = g.firstRows * per, next = g.rows * per;
        const long long n = c.rowTotal;
        // Rounds up after the first page: with 43 rows on the first page, 67 on later ones and 120
        // in all, 77 remain and need 2 more pages, 3 in total.
        c.pageCount = n <= first ? 1 : int(1 + (n - first + next - 1) / next);
    }
    c.pagesText = QStringLiteral("全ページ数 ≒ ") + QString::number(c.pageCount) +
                  QStringLiteral(" [P]　  ") + QString::number(c.textLines) + QStringLiteral(" 行　( ") +
                  QString::number(c.rowTotal) + QStringLiteral(" )");
    if (c.pageCount < s.firstPage) return fail(QStringLiteral("全ページ数＜最前ページ"));
    c.ok = true;
    // The empty text's notice stays readable in front of the page figures.
    c.message = (c.emptyText ? QStringLiteral("テキストに文字がない　　") : QString()) +
                QStringLiteral("１ページ = ") + QString::number(g.rows) + QStringLiteral(" 行     １行 = ") +
                QString::number(g.cols) + QStringLiteral(" 文字(半角文字)　　　　") + s.fileName;
    return c;
}

// ---------------------------------------------------------------- pages

namespace {

// The rows of the text; colsOf(line) gives the columns of a text line.
template <class ColsOf>
std::vector<Row> cutRows(const QString& text, ColsOf colsOf) {
    // Walks the text once and stores a row when it is full or its line ends. An empty text gives
    // no rows, and a final carriage return adds no empty row after it.
    std::vector<Row> rows;
    int line = 1;
    // At least one column, so that every character finds a place even when the font is too wide.
    int cols = std::max(colsOf(line), 1);
    QString row;
    int used = 0;
    bool open = false;   // a row has begun that is not yet stored
    bool full = false;   // the last row ended by its width
    const qsizetype n = text.size();
    auto endRow = [&] {
        Row r;
        r.text = row;
        r.line = line;
        rows.push_back(std::move(r));
        row.clear();
        used = 0;
        open = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = text[i].unicode();
        if (c == u'\r') {
            // A line that just filled its row needs no empty row after it.
            if (!full || open) endRow();
            // A carriage return with its line feed is one line end. A line feed alone is printed
            // as a blank, like other control characters.
            if (i + 1 < n && text[i + 1] == QChar(u'\n')) ++i;
            full = false;
            ++line;
            cols = std::max(colsOf(line), 1);
            continue;
        }
        full = false;
        QString piece;
        int w = 0;
        if (c == u'\t') {
            // Fills up to the next multiple of 8 but not past the row: at column 5 it is 3 blanks,
            // and at column 33 of 36 it is 3 instead of 7.
            w = std::max(1, std::min(8 - used % 8, cols - used));
            piece = QString(w, QChar(u' '));
        } else if (c < 0x20 || c == 0x7F) {
            piece = QStringLiteral(" ");
            w = 1;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            // Both halves of a surrogate pair stay in one row and count as two columns.
            piece = text.mid(i, 2);
            ++i;
            w = 2;
        } else {
            piece = QString(QChar(c));
            w = columnsOf(c);
        }
        // A wide character that would pass the row's end begins the next row.
        if (used > 0 && used + w > cols) endRow();
        row += piece;
        used += w;
        open = true;
        if (used >= cols) {
            endRow();
            full = true;
        }
    }
    if (open) endRow();
    return rows;
}

} // namespace

std::vector<QString> splitRows(const QString& text, int cols) {
    std::vector<QString> out;
    for (Row& r : cutRows(text, [cols](int) { return cols; })) out.push_back(std::move(r.text));
    return out;
}

// The columns are asked for once a text line, so all rows cut from one line have the same width.
std::vector<Row> splitRows(const QString& text, const Setup& s, const Geometry& g) {
    if (!s.lineFonts.on) return cutRows(text, [&](int) { return g.textCols; });
    return cutRows(text, [&](int line) { return textColsAt(g, s, lookOfLine(s, line).size); });
}

std::vector<Page> buildPages(const QString& text, const Setup& s, const Geometry& g) {
    std::vector<Row> rows = splitRows(text, s, g);
    std::vector<Page> pages;
    size_t at = 0;
    // Counts printed rows through all columns and pages, while k starts again in each column. With
    // a number every 5 rows and 43 rows in the first column, the fifth row of the next one shows
    // 48.
    long long running = 0;
    // Rows of one pitch fill a column by count; rows of mixed fonts by the
    // height they take, at least one row a column.
    const bool mixed = s.lineFonts.on;
    auto fill = [&](std::vector<Row>& column, int capacity, double space) {
        double used = 0;
        for (int k = 1; at < rows.size(); ++k, ++at) {
            const double h = mixed ? pitchOf(lookOfLine(s, rows[at].line).size) : g.pitch;
            // The first row is taken without a test. This guarantees progress, and without it a
            // row too tall for its column would keep the outer loop running.
            if (k > 1 && (mixed ? used + h > space + 1e-9 : k > capacity)) break;
            ++running;
            Row r = std::move(rows[at]);
            r.y = used;
            if (s.lineEvery > 0 && k % s.lineEvery == 0) r.number = running;
            column.push_back(std::move(r));
            used += h;
        }
    };
    // Runs at least once, so an empty text still gives one page, which agrees with the count in
    // check.
    do {
        Page p;
        p.index = int(pages.size()) + 1;
        const int capacity = p.index == 1 ? g.firstRows : g.rows;
        const double space = p.index == 1 ? g.firstSpace : g.space;
        fill(p.left, capacity, space);
        if (s.twoColumns) fill(p.right, capacity, space);
        pages.push_back(std::move(p));
    } while (at < rows.size());
    return pages;
}

// Numbers follow the pages actually printed, not their place in the text: starting at page 3 with
// startNumber 1 prints page 3 as 1.
std::vector<Sheet> sheetsOf(const std::vector<Page>& pages, const Setup& s) {
    std::vector<Sheet> sheets;
    int number = s.startNumber;
    bool half = false;
    for (const Page& p : pages) {
        if (p.index < s.firstPage) continue;
        if (s.lastPage != -1 && p.index > s.lastPage) break;
        if (s.twoUp && half) {
            sheets.back().pages[1] = &p;
            sheets.back().numbers[1] = number++;
            half = false;
            continue;
        }
        Sheet sh;
        sh.pages[0] = &p;
        sh.numbers[0] = number++;
        sheets.push_back(sh);
        // With two pages a sheet, the next page goes to the second place of this sheet. Pages 3 to
        // 5 make one sheet of 3 and 4 and another with 5 alone.
        half = s.twoUp;
    }
    return sheets;
}

QSizeF sheetSize(const Setup& s) {
    return s.twoUp ? QSizeF(s.height, s.width) : QSizeF(s.width, s.height);
}

QFont textFont(const Setup& s) {
    QFont f = mappedFont(s.fontName, s.fontSize, 0);
    // Rows are cut by counting columns, so a substitute for a missing font should be of fixed
    // pitch too.
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

namespace {

QString slotText(int slot, const Setup& s, int number) {
    switch (slot) {
    case SlotFile: return s.fileName;
    case SlotPage: return QString::number(number);
    case SlotDate: return (s.date.isNull() ? QDate::currentDate() : s.date).toString(QStringLiteral("yyyy/MM/dd"));
    default: return QString();
    }
}

// One page with its top-left corner at the painter's origin; mm to device
// units by (sx, sy).
void drawPage(QPainter& p, QPaintDevice& dev, double sx, double sy, const Page& page, int number,
              const Setup& s, const Geometry& g) {
    const QFont font = textFont(s);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetricsF fm(font, &dev);
    // Positions give the top of a row, but drawText expects the baseline, so the ascent is added.
    // It is measured for this device and already in its units, hence not scaled by sy.
    const double ascent = fm.ascent();
    auto text = [&](double xMm, double yMm, const QString& t) {
        if (!t.isEmpty()) p.drawText(QPointF(xMm * sx, yMm * sy + ascent), t);
    };
    auto slotLine = [&](int from, double yMm) {
        // Three slots from this index make up the left, centre and right of a line: 0 for the
        // header, 3 for the footer.
        if (s.slotCode[size_t(from)] == 0 && s.slotCode[size_t(from + 1)] == 0 && s.slotCode[size_t(from + 2)] == 0)
            return;
        const QString l = slotText(s.slotCode[size_t(from)], s, number);
        const QString c = slotText(s.slotCode[size_t(from + 1)], s, number);
        const QString r = slotText(s.slotCode[size_t(from + 2)], s, number);
        text(g.startX, yMm, l);
        // Text widths come in device units and are turned back into millimetres, since centring
        // and right alignment are worked out on paper.
        const double cw = fm.horizontalAdvance(c) / sx, rw = fm.horizontalAdvance(r) / sx;
        text(round1(g.startX + (s.width - g.startX - s.RSp - cw) / 2), yMm, c);
        text(round1(s.width - s.RSp - rw), yMm, r);
    };
    slotLine(0, g.startY);
    const double top = page.index == 1 && s.pictureY != 0 ? g.startY + std::fabs(s.pictureY) : g.textTop;
    // A row of a per-line font: its face, size, attributes and colour (black
    // when printing in monochrome). Rows of one line share the font.
    int fontLine = -1;
    double rowAscent = ascent;
    auto rowFont = [&](const Row& r) {
        // Line numbers start at 1, so the initial -1 makes the first row set its font. The memory
        // spans both columns, because a line can continue from the left into the right one.
        if (!s.lineFonts.on || r.line == fontLine) return;
        fontLine = r.line;
        const LineLook look = lookOfLine(s, r.line);
        QFont f = mappedFont(look.name, look.size, look.styles);
        f.setStyleHint(QFont::TypeWriter);
        p.setFont(f);
        p.setPen(s.color ? toQColor(look.color) : QColor(Qt::black));
        rowAscent = QFontMetricsF(f, &dev).ascent();
    };
    auto column = [&](const std::vector<Row>& rows, int atCol) {
        for (const Row& r : rows) {
            const double y = top + r.y;
            rowFont(r);
            auto put = [&](double xMm, const QString& t) {
                if (!t.isEmpty()) p.drawText(QPointF(xMm * sx, y * sy + rowAscent), t);
            };
            if (r.number > 0) put(atCol * g.colW, QString::number(r.number));
            // The number field is left free in unnumbered rows too, so that all rows of a column
            // line up.
            put((atCol + g.numberField) * g.colW, r.text);
        }
    };
    column(page.left, g.indent);
    // The right column stands four blanks after the widest left row.
    if (!page.right.empty()) column(page.right, g.indent + g.numberField + g.textCols + 4);
    // The rows may have changed the font and pen, and the footer must look like the header.
    p.setFont(font);
    p.setPen(Qt::black);
    slotLine(3, g.footerTop);
}

} // namespace

void drawSheet(QPainter& p, QPaintDevice& dev, const Sheet& sheet, const Setup& s, const Geometry& g) {
    const QSizeF size = sheetSize(s);
    const double sx = dev.width() / size.width(), sy = dev.height() / size.height();
    if (!s.twoUp) {
        if (sheet.pages[0]) drawPage(p, dev, sx, sy, *sheet.pages[0], sheet.numbers[0], s, g);
        return;
    }
    // Two pages on the turned paper, side by side along its long side.
    const bool across = size.width() >= size.height();
    const double cellW = across ? size.width() / 2 : size.width();
    const double cellH = across ? size.height() : size.height() / 2;
    // One factor for both directions keeps the page's proportions; the rest of the cell is shared
    // out as margins. A4 pages on a 297 × 210 sheet get cells of 148.5 × 210 and a factor of about
    // 0.707.
    const double k = std::min(cellW / s.width, cellH / s.height);
    for (int j = 0; j < 2; ++j) {
        if (!sheet.pages[j]) continue;
        const double ox = (across ? j * cellW : 0) + (cellW - s.width * k) / 2;
        const double oy = (across ? 0 : j * cellH) + (cellH - s.height * k) / 2;
        p.save();
        // The shift comes before the scaling, because the offsets are measured on the sheet and
        // must not shrink with the page. Saving and restoring keeps the second page from
        // inheriting the first one's shift.
        p.translate(ox * sx, oy * sy);
        p.scale(k, k);
        drawPage(p, dev, sx, sy, *sheet.pages[j], sheet.numbers[j], s, g);
        p.restore();
    }
}

} // namespace morva::print

// Search and replace over the whole program text, without a window.
#include "lang/headless_host.h"
#include "lang/interp.h"
#include "search/search.h"
#include "text/pages.h"

#include <gtest/gtest.h>
#include <memory>

namespace morva {
namespace {

// One workbench, host and interpreter for each test. The order of the members matters: `in` is
// built from references to `wb` and `host`, and `s` refers to the search state inside the
// workbench, so all three must exist first. Tests call the search functions with `in` and then
// read the outcome from the message, the labels and the caret.
struct Bench {
    std::unique_ptr<Workbench> wb = std::make_unique<Workbench>();
    HeadlessHost host;
    Interp in{*wb, host};
    SearchState& s = wb->sr;

    explicit Bench(const QString& text = QString()) { load(text); }
    // Can be called again in the middle of a test, either to swap the text or to page the same
    // text anew after a setting has changed.
    void load(const QString& text) {
        wb->TFXAll = text;
        pages::firstPage(in);
    }
    // The window opened in search (or replace) mode with `find` typed in.
    void open(const QString& find, bool replace = false, const QString& repl = QString()) {
        // Opening comes first because it fills the find text with the word at the caret; the edits
        // below then replace that text. The word taken by the opening still stays in the find
        // history, which ComboListKeys relies on.
        replace ? search::RplcMain_Click(in) : search::FndMain_Click(in);
        search::comboEdited(in, false, find);
        search::comboEdited(in, true, repl);
    }
    int caret() const { return pages::wholeCaret(in); }   // 0-based
    std::string msg() const { return s.message.toStdString(); }
    std::string lbl(LabelId id) const { return wb->lbl[id].toStdString(); }
    // The pages are gathered before TFXAll is read, so that the string compared holds the edits
    // made on the page being shown.
    std::string whole() { pages::gather(in); return wb->TFXAll.toStdString(); }
};

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// A find text that is just one special character, or one CR LF pair, is shown as its short name
// with a gloss. Inside a longer text each such character becomes a bracketed short name, so two
// CRs give [CR][CR] and not a single name. An ampersand is shown in its full-width form.
TEST(SearchText, RenderingOfFindTexts) {
    const struct { const char* find; const char* shown; } cases[] = {
        {" ", "Sp(空白)"},          {"\u3000", "SJ(空白日本字)"}, {"\n", "LF(改行コード)"},
        {"\r", "CR(復帰コード)"},   {"\r\n", "CRLF(改行)"},      {"a b", "a[Sp]b"},
        {"x&y", "x[＆]y"},          {"\r\r", "[CR][CR]"},        {"a\tb\u3000c\n", "a[Tb]b[SJ]c[LF]"},
        {"it's", "it's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.find);
        EXPECT_EQ(search::render(q(c.find)).toStdString(), c.shown);
    }
}

// An entry is read as hex in groups of four digits, each a UTF-16 code unit. Fewer than four
// digits are filled with zeros on the right, so "41" means 4100 and not 0041. The shown form lists
// the digits used, the decimal value of each unit and the text. In 00410000 the zero unit is still
// listed as a number but adds nothing to the text. A high surrogate followed by a low one makes
// one character; the reverse order is refused.
TEST(SearchText, CodeEntries) {
    const struct { const char* entry; bool ok; const char* text; const char* shown; } cases[] = {
        {"41", true, "\u4100", "  4100  (16640)  \u4100"},
        {"1", true, "\u1000", "  1000  (4096)  \u1000"},
        {"00410042", true, "AB", "  00410042  (65 66)  AB"},
        {"0041", true, "A", "  0041  (65)  A"},
        {"004142", true, "A", "  0041  (65)  A"},               // five to seven digits: the first four
        {"0041004200", true, "AB", "  00410042  (65 66)  AB"},  // more than eight: the first eight
        {"0000", true, "", "  0000  (0)  "},                   // code 0: nothing to search
        {"00410000", true, "A", "  00410000  (65 0)  A"},
        {"3042", true, "あ", "  3042  (12354)  あ"},
        {"d83dde00", true, "\U0001F600", "  D83DDE00  (55357 56832)  \U0001F600"},
        {"D800", false, "", ""},        // a lone surrogate is no character
        {"0041DC00", false, "", ""},
        {"DE00D83D", false, "", ""},
        {"4G", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const search::Code code = search::decodeCode(q(c.entry));
        EXPECT_EQ(code.ok, c.ok);
        // Text is compared for refused entries too; those must also give a reason in `why`.
        EXPECT_EQ(code.text.toStdString(), c.text);
        if (c.ok) EXPECT_EQ(code.shown.toStdString(), c.shown);
        else EXPECT_FALSE(code.why.isEmpty());
    }
}

// The word runs forward from the caret and is not extended back to its start, so caret 1 in "abc
// def" gives "bc". A change of character kind ends it: "x1+N1=" gives "x", and the kanji stop
// before the full stop. A symbol forms a word by itself.
TEST(SearchText, WordAtTheCaret) {
    const struct { const char* text; int caret; const char* word; } cases[] = {
        {"abc def", 0, "abc"},   {"abc def", 1, "bc"},     {"abc def", 3, ""},
        {"x1+N1=", 0, "x"},      {"[N12]", 0, "["},        {"+abc", 0, "+"},
        {"\u3000abc", 0, ""},    {"漢字。次", 0, "漢字"},  {"ab\r\ncd", 0, "ab"},
        {"", 0, ""},             {"abc", 3, ""},           {"a|b", 1, "|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(search::wordAt(q(c.text), c.caret).toStdString(), c.word);
    }
    // A selection passed as the third argument wins over the word at the caret and keeps its
    // space. A word is cut at 100 characters, as the next check shows.
    EXPECT_EQ(search::wordAt(QStringLiteral("abc def"), 0, QStringLiteral("c d")).toStdString(), "c d");
    EXPECT_EQ(search::wordAt(QString(120, QChar('z')), 0).size(), 100);
}

// The last argument of addHistory tells the two lists apart: with true the entry is cut to 125
// characters, with false all 130 stay.
TEST(SearchText, HistoryLists) {
    QStringList find, repl;
    const QString long130(130, QChar('k'));
    search::addHistory(find, long130, true);
    search::addHistory(repl, long130, false);
    EXPECT_EQ(find.value(0).size(), 125);
    EXPECT_EQ(repl.value(0).size(), 130);

    QStringList l;
    // New entries go on top and the list is held to 150, so of 0 to 159 the ten oldest drop out,
    // leaving 159 first and 10 last.
    for (int i = 0; i < 160; ++i) search::addHistory(l, QString::number(i), true);
    EXPECT_EQ(l.size(), 150);
    EXPECT_EQ(l.first().toStdString(), "159");
    // 150 stands at index 9, the last place where a repeat is ignored; 100 stands at index 59 and
    // is therefore added again.
    search::addHistory(l, QStringLiteral("150"), true);   // among the first 10: not again
    EXPECT_EQ(l.first().toStdString(), "159");
    search::addHistory(l, QStringLiteral("100"), true);   // further down: added on top
    EXPECT_EQ(l.first().toStdString(), "100");
    search::addHistory(l, QString(), true);
    EXPECT_EQ(l.first().toStdString(), "100");
}

// Counting goes on behind the end of each hit: "aaaa" holds two, and the third "a" of "aaa" is
// left over.
TEST(SearchText, CountsAreNonOverlapping) {
    EXPECT_EQ(search::countIn(u"aaaa", QStringLiteral("aa"), Qt::CaseSensitive), 2);
    EXPECT_EQ(search::countIn(u"aaa", QStringLiteral("aa"), Qt::CaseSensitive), 1);
    EXPECT_EQ(search::countIn(u"AaAa", QStringLiteral("aa"), Qt::CaseSensitive), 0);
    EXPECT_EQ(search::countIn(u"AaAa", QStringLiteral("aa"), Qt::CaseInsensitive), 2);
}

// Messages give the position from 1 while the caret counts from 0, so the hit at index 4 is
// reported as 5. Lbl4 starts with the length of the find text, here 4, and the host's mark is the
// pair of start 4 and length 4.
TEST(SearchStep, FindsWithCountAndPosition) {
    Bench b(QStringLiteral("Say it's so\r\n"));
    b.open(QStringLiteral("it's"));
    search::FndChPg(b.in);
    EXPECT_EQ(b.msg(), "5    1 個検索");
    EXPECT_EQ(b.lbl(Lbl2), "5    1 個検索");
    EXPECT_EQ(b.lbl(Lbl4), "4[字] it's");
    EXPECT_EQ(b.caret(), 4);
    EXPECT_EQ(b.host.mark, std::make_pair(4, 4));
}

// Each line takes four characters with its CR LF, hence hits at 1, 5 and 9. The fourth step finds
// nothing further, writes the totals with the last position and the find text's length in
// brackets, and in the same call moves on to the first hit with the count back at 1.
TEST(SearchStep, TotalsAfterTheLastHitThenWrapsAround) {
    Bench b(QStringLiteral("ab\r\nab\r\nab"));
    b.open(QStringLiteral("ab"));
    // The reference position is 1: a hit there says so.
    const char* hits[] = {"1    1 個検索    基準位置", "5    2 個検索", "9    3 個検索"};
    for (const char* h : hits) {
        search::FndChPg(b.in);
        EXPECT_EQ(b.msg(), h);
    }
    search::FndChPg(b.in);
    const std::string totals = "9    合計 3 個検索   [2] ab";
    EXPECT_EQ(b.lbl(Lbl3), totals);
    EXPECT_EQ(b.lbl(Lbl4), totals);   // the hit after the wrap leaves it
    EXPECT_EQ(b.wb->L3Cptn.toStdString(), totals);
    EXPECT_EQ(b.msg(), "1    1 個検索    基準位置");
    EXPECT_EQ(b.caret(), 0);
    EXPECT_EQ(b.s.FndCnt, 1);
}

// Stepping goes on from one character after the start of the last hit, so overlapping hits are
// visited: "aa" is met three times in "aaaa", whereas countAll reports two for the same text.
TEST(SearchStep, StepsRestartOnePastThePreviousHit) {
    Bench b(QStringLiteral("aaaa"));
    b.open(QStringLiteral("aa"));
    for (const char* h : {"1    1 個検索    基準位置", "2    2 個検索", "3    3 個検索"}) {
        search::FndChPg(b.in);
        EXPECT_EQ(b.msg(), h);
    }
}

// Area 0 is the whole text, 1 runs from the reference position to the end and -1 from the start to
// the reference. The reference counts from 1, and the message names the area that was searched.
TEST(SearchStep, NothingFoundByArea) {
    const struct { int area; int ref; const char* text; const char* message; } cases[] = {
        {0, 1, "xyz", "ない   最前から最後まで検索"},
        {1, 4, "abc\r\n", "ない   基準位置から最後まで検索"},   // the hit lies before the reference
        {-1, 2, "xxabc", "ない   最前から基準位置まで検索"},  // the hit starts after it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Bench b(q(c.text));
        b.open(QStringLiteral("abc"));
        search::setArea(b.in, c.area);
        b.s.ChNCrPt = c.ref;
        search::FndChPg(b.in);
        EXPECT_EQ(b.msg(), c.message);
        EXPECT_EQ(b.lbl(Lbl2), c.message);
        EXPECT_TRUE(b.s.NoFnd);
    }
}

// For stepping, the start of a hit decides: the one at 7 covers 7 and 8 and still counts with the
// limit at 7. Replacing everything is stricter and wants the whole hit inside the area, as
// ReplaceAllByArea shows.
TEST(SearchStep, AreasLimitTheHits) {
    Bench b(QStringLiteral("ab ab ab ab"));   // hits at 1, 4, 7, 10
    b.open(QStringLiteral("ab"));
    search::setArea(b.in, 1);
    b.s.ChNCrPt = 4;
    b.s.SrRrArLmtSw = true;
    b.s.SrRrArLmtChN = 7;
    search::FndChPg(b.in);
    EXPECT_EQ(b.msg(), "4    1 個検索    基準位置");
    search::FndChPg(b.in);
    EXPECT_EQ(b.msg(), "7    2 個検索");
    search::FndChPg(b.in);   // 10 lies past the limit: totals, then the first again
    EXPECT_EQ(b.lbl(Lbl3), "7    合計 2 個検索   [2] ab");
    EXPECT_EQ(b.msg(), "4    1 個検索    基準位置");

    // A change of area starts the count anew from the front. The limit of 7 is still switched on,
    // but this area ends at the reference, so the hit starting at 4 is the last.
    search::setArea(b.in, -1);
    search::FndChPg(b.in);
    EXPECT_EQ(b.msg(), "1    1 個検索");
    search::FndChPg(b.in);
    EXPECT_EQ(b.msg(), "4    2 個検索    基準位置");
    search::FndChPg(b.in);
    EXPECT_EQ(b.lbl(Lbl3), "4    合計 2 個検索   [2] ab");
}

// Case setting 1 ignores case, so "ab" meets "Ab" at 2 before the exact match at 5.
TEST(SearchStep, CaseAndCodeSearch) {
    Bench b(QStringLiteral("xAbyab"));
    b.open(QStringLiteral("ab"));
    search::setCase(b.in, 1);
    search::FndChPg(b.in);
    EXPECT_EQ(b.msg(), "2    1 個検索");
    EXPECT_EQ(b.lbl(Lbl8), "同字");

    Bench c(QStringLiteral("xyAB"));
    c.open(QStringLiteral("00410042"));
    // From here the find text is read as an entry of hex codes: 00410042 looks for "AB", found at
    // 3. Lbl4 gives the length of the decoded text, 2, and not that of the eight digits typed.
    search::toggleCodeSearch(c.in);
    EXPECT_EQ(c.s.findLabel.toStdString(), "コード検索");
    search::FndChPg(c.in);
    EXPECT_EQ(c.msg(), "3    1 個検索");
    EXPECT_EQ(c.lbl(Lbl4), "2[字]   00410042  (65 66)  AB");
    EXPECT_EQ(c.caret(), 2);

    // DC00 alone is half of a surrogate pair, so the step is refused with a message that begins
    // with the range of such codes.
    search::comboEdited(c.in, false, QStringLiteral("DC00"));
    search::FndChPg(c.in);
    EXPECT_TRUE(c.s.message.startsWith(QStringLiteral("D800～DFFF")));
    EXPECT_EQ(c.caret(), 2);   // nothing moved
}

// Two different gaps, a program without text and a find box without text, both end with SrchIX
// set. The second also sends the focus to the find box.
TEST(SearchStep, EmptyTextsSay) {
    Bench b;
    b.open(QStringLiteral("x"));
    search::FndChPg(b.in);
    EXPECT_EQ(b.msg(), "テキストボックスに文字がない");
    EXPECT_TRUE(b.s.SrchIX);

    Bench c(QStringLiteral("abc"));
    c.open(QString());
    search::FndChPg(c.in);
    EXPECT_TRUE(c.s.SrchIX);
    EXPECT_EQ(c.s.focus, SearchState::Focus::Find);
}

// Each line is 16 characters plus CR LF, so 400 lines put NEEDLE at index 7200, far beyond the
// first page.
TEST(SearchStep, HitsOnLaterPagesShowTheirPage) {
    QString text;
    for (int i = 0; i < 400; ++i) text += QStringLiteral("line %1 of text\r\n").arg(i, 3, 10, QChar('0'));
    text += QStringLiteral("NEEDLE\r\n");
    Bench b(text);
    // Set before the second load because the text is divided into pages on loading; the
    // constructor has already paged it with the default size.
    b.wb->set.TxtEx = 1000;
    b.load(text);
    ASSERT_GT(b.wb->tx.TFXPageCnt, 3);
    b.open(QStringLiteral("NEEDLE"));
    search::FndChPg(b.in);
    const int at = int(text.indexOf(QStringLiteral("NEEDLE")));
    EXPECT_EQ(b.msg(), QString::number(at + 1).toStdString() + "    1 個検索");
    EXPECT_EQ(b.caret(), at);
    EXPECT_EQ(b.wb->tx.TFXPage, b.wb->tx.TFXPageCnt);
    // The host's caret counts within the page shown, unlike b.caret(), which counts over the whole
    // text.
    EXPECT_EQ(b.host.tfxText().mid(b.host.caret(), 6).toStdString(), "NEEDLE");
}

// F3 repeats with the texts of the window, so it needs the window to have been opened once but not
// to be visible still. BusySw must be off again after the step.
TEST(SearchStep, F3RepeatsAfterTheWindowWasOpened) {
    Bench b(QStringLiteral("ab ab"));
    search::FndF3_Click(b.in);           // never opened: nothing
    EXPECT_FALSE(b.s.visible);
    EXPECT_EQ(b.msg(), "");
    b.open(QStringLiteral("ab"));
    EXPECT_TRUE(b.s.visible);
    search::FndF3_Click(b.in);
    EXPECT_EQ(b.msg(), "1    1 個検索    基準位置");
    EXPECT_FALSE(b.s.visible);           // the caret moved: the window goes
    search::FndF3_Click(b.in);
    EXPECT_EQ(b.msg(), "4    2 個検索");
    EXPECT_FALSE(b.wb->BusySw);
}

// Opening at caret 4 takes "total", which ends at the plus sign, and records it on top of the find
// list. The second opening, in replace mode, takes the selected "N12" instead.
TEST(SearchWindow, OpenTakesTheWordAtTheCaret) {
    Bench b(QStringLiteral("N12 total+1"));
    b.host.setCaret(4);
    search::FndMain_Click(b.in);
    EXPECT_EQ(b.s.findText.toStdString(), "total");
    EXPECT_EQ(b.s.findList.value(0).toStdString(), "total");
    EXPECT_EQ(b.lbl(Lbl2), "F3 ⇒ 検索 ( 計算ウィンドウ )");
    EXPECT_EQ(b.lbl(Lbl7), "全領域");
    EXPECT_EQ(b.lbl(Lbl8), "別字");
    EXPECT_EQ(b.s.caption.toStdString(), "検索");
    search::cancel(b.in);
    b.host.select(0, 3);
    search::RplcMain_Click(b.in);
    EXPECT_EQ(b.s.findText.toStdString(), "N12");
    EXPECT_EQ(b.s.caption.toStdString(), "置換え");
    EXPECT_EQ(b.lbl(Lbl2), "置換えモード ⇒ Ctrl + R");
    EXPECT_EQ(b.lbl(Lbl9), "置換え");
}

// With PgON set the mode must be refused before anything opens, and both labels say that the
// program has to end first.
TEST(SearchWindow, ReplaceIsRefusedDuringARun) {
    Bench b(QStringLiteral("abc"));
    b.wb->PgON = 1;
    search::RplcMain_Click(b.in);
    EXPECT_EQ(b.lbl(Lbl2), "プログラムの終了が必要");
    EXPECT_EQ(b.lbl(Lbl4), "プログラムの終了が必要");
    EXPECT_FALSE(b.s.visible);
}

// Counts hits without overlap, and LMssgCptn names the area with its first and last position.
TEST(SearchReplace, CountF5) {
    Bench b(QStringLiteral("aaaa"));
    b.open(QStringLiteral("aa"));
    search::countAll(b.in);
    EXPECT_EQ(b.msg(), "aa　　2 個");
    EXPECT_EQ(b.s.LMssgCptn.toStdString(), "全領域 ( 1～4 )");

    Bench r(QStringLiteral("ab ab ab"));
    r.open(QStringLiteral("ab"));
    search::setArea(r.in, 1);
    r.s.ChNCrPt = 4;
    r.s.SrRrArLmtSw = true;
    // The area becomes 4 to 4, a single position. The "ab" that starts there needs 4 and 5, so the
    // count is 0.
    r.s.SrRrArLmtChN = 2;   // before the reference: raised to it
    search::countAll(r.in);
    EXPECT_EQ(r.s.LMssgCptn.toStdString(), "後領域 ( 4～4 )");
    EXPECT_EQ(r.msg(), "ab　　0 個");
}

TEST(SearchReplace, ReplaceAllByArea) {
    // Both `ref` and `limit` count from 1, and a limit of 0 here means that none is switched on.
    // Bounds apply to the text before the replacement: with "abab" and reference 4 the hits at 1
    // to 2 and 3 to 4 both fit, although the result is only two characters long.
    const struct { int area; int ref; int limit; const char* text; const char* result; const char* message; } cases[] = {
        {0, 1, 0, "ab ab\r\nab", "X X\r\nX", "全領域 ( 1～9 ) 置換え　　ab　　3 個"},
        {-1, 4, 0, "ab ab ab", "X ab ab", "前領域 ( 1～4 ) 置換え　　ab　　1 個"},   // 4..5 is not within 1..4
        {-1, 4, 0, "abab", "XX", "前領域 ( 1～4 ) 置換え　　ab　　2 個"},
        {1, 4, 6, "ab ab ab", "ab X ab", "後領域 ( 4～6 ) 置換え　　ab　　1 個"},
        {1, 4, 2, "ab ab ab", "ab ab ab", "後領域 ( 4～4 ) 置換え　　ab　　0 個"},
        {0, 1, 0, "xyz", "xyz", "全領域 ( 1～3 ) 置換え　　ab　　0 個"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Bench b(q(c.text));
        b.open(QStringLiteral("ab"), true, QStringLiteral("X"));
        search::setArea(b.in, c.area);
        b.s.ChNCrPt = c.ref;
        if (c.limit) {
            b.s.SrRrArLmtSw = true;
            b.s.SrRrArLmtChN = c.limit;
        }
        // Cleared after the set-up, so that the flag checked below can only come from the
        // replacement. It must stay off when no hit was replaced.
        b.host.clearTfxChanged();
        search::RplcAllTr(b.in);
        EXPECT_EQ(b.whole(), c.result);
        EXPECT_EQ(b.msg(), c.message);
        EXPECT_EQ(b.host.tfxChanged(), std::string(c.text) != c.result);
        // The caret returns to the reference but not beyond the new text: "abab" with reference 4
        // becomes "XX", so min(4, 2) - 1 gives 1. The size is counted in bytes, which equals
        // characters only while the results are ASCII.
        EXPECT_EQ(b.caret(), std::min<int>(c.ref, int(std::string(c.result).size())) - 1);
        EXPECT_EQ(b.s.replaceList.value(0).toStdString(), "X");
    }
}

// Only the replace text is used here, which is why the find text may be left blank. The line ends
// themselves stay. The first line gets no ";" as no LF stands before it, and the last gets no "#"
// as no CR follows it.
TEST(SearchReplace, LineEndKeys) {
    Bench b(QStringLiteral("a\r\nb\r\nc"));
    b.open(QString(), true, QStringLiteral(";"));
    search::replaceLineEnds(b.in, false);   // Shift+Alt+S: after every LF
    EXPECT_EQ(b.whole(), "a\r\n;b\r\n;c");
    search::comboEdited(b.in, true, QStringLiteral("#"));
    search::replaceLineEnds(b.in, true);    // Shift+Alt+E: before every CR
    EXPECT_EQ(b.whole(), "a#\r\n;b#\r\n;c");
}

// A CR without LF and an LF without CR must come through paging, replacing and gathering as they
// were, without being turned into CR LF.
TEST(SearchReplace, LoneLineEndsOfAFileSurvive) {
    Bench b(QStringLiteral("a\rb\nab\r\n"));
    b.open(QStringLiteral("b"), true, QStringLiteral("Z"));
    search::RplcAllTr(b.in);
    EXPECT_EQ(b.whole(), "a\rZ\naZ\r\n");
}

// Both calls replace the hit that stands at the caret, so a search step has to bring the caret
// there. After the first one the text is shorter by two, and the next "two" is therefore met at 7
// instead of 9.
TEST(SearchReplace, SingleReplacementAtTheCaret) {
    Bench b(QStringLiteral("one two two"));
    b.open(QStringLiteral("two"), true, QStringLiteral("2"));
    search::FndChPg(b.in);
    EXPECT_EQ(b.msg(), "5    1 個検索");
    search::RplcF4_Click(b.in);
    EXPECT_EQ(b.whole(), "one 2 two");
    EXPECT_EQ(b.lbl(Lbl3), "5    1 個置換え  two");
    EXPECT_EQ(b.caret(), 4);
    search::FndChPg(b.in);
    search::RplcTr(b.in);
    EXPECT_EQ(b.whole(), "one 2 2");
    EXPECT_EQ(b.lbl(Lbl3), "7    2 個置換え  two");
    // Not at a hit: nothing changes.
    b.host.setCaret(0);
    search::RplcTr(b.in);
    EXPECT_EQ(b.whole(), "one 2 2");
    // A new pair counts anew; the selection is the candidate.
    search::comboEdited(b.in, false, QStringLiteral("ONE"));
    // Needed for "ONE" to match the selected "one". The label then names the find text as typed,
    // not the text that was replaced.
    search::setCase(b.in, 1);
    b.host.select(0, 3);
    search::RplcTr(b.in);
    EXPECT_EQ(b.whole(), "2 2 2");
    EXPECT_EQ(b.lbl(Lbl3), "1    1 個置換え  ONE");
}

// Opened in search mode, F4 leaves the text alone even though the caret stands on a hit. After the
// switch of mode the same key replaces it, with no search step in between.
TEST(SearchReplace, F4OnlyInReplaceMode) {
    Bench b(QStringLiteral("ab"));
    b.open(QStringLiteral("ab"), false, QStringLiteral("X"));
    search::RplcF4_Click(b.in);
    EXPECT_EQ(b.whole(), "ab");
    search::switchMode(b.in);
    search::comboEdited(b.in, true, QStringLiteral("X"));
    search::RplcF4_Click(b.in);
    EXPECT_EQ(b.whole(), "X");
}

// The first click on a hidden row only brings the row up, leaving the area as it was. Later clicks
// on Lbl7 go round from front area to rear area to whole text.
TEST(SearchRow, LabelsAndTheirClicks) {
    Bench b(QStringLiteral("0123456789"));
    b.host.setCaret(5);
    EXPECT_TRUE(search::labelClick(b.in, Lbl7, false));   // hidden: only shown
    EXPECT_TRUE(b.s.SrchLblShwSw);
    EXPECT_EQ(b.lbl(Lbl7), "全領域");
    EXPECT_EQ(b.lbl(LSrRrArLmt), "10");
    for (const char* a : {"前領域", "後領域", "全領域"}) {
        search::labelClick(b.in, Lbl7, false);
        EXPECT_EQ(b.lbl(Lbl7), a);
    }
    // A plain click takes the reference from the caret, index 5 being position 6. With the last
    // argument true it goes back to 1.
    search::labelClick(b.in, Lbl6, false);
    EXPECT_EQ(b.lbl(Lbl6), "6");
    search::labelClick(b.in, Lbl6, true);
    EXPECT_EQ(b.lbl(Lbl6), "1");
    search::labelClick(b.in, Lbl8, false);
    EXPECT_EQ(b.lbl(Lbl8), "同字");
    search::labelClick(b.in, Lbl9, false);
    EXPECT_EQ(b.lbl(Lbl9), "置換え");
    // A plain click fixes the limit at the caret's position, 6, even if a later text is only five
    // long. With true the limit is released and equals the length of the text.
    search::labelClick(b.in, LSrRrArLmt, false);
    EXPECT_EQ(b.lbl(LSrRrArLmt), "6");
    b.load(QStringLiteral("short"));                       // a fixed limit stays
    EXPECT_EQ(b.lbl(LSrRrArLmt), "6");
    search::labelClick(b.in, LSrRrArLmt, true);
    EXPECT_EQ(b.lbl(LSrRrArLmt), "5");
    b.load(QStringLiteral("longer text"));                 // a free one follows the length
    EXPECT_EQ(b.lbl(LSrRrArLmt), "11");
    // False tells the caller that the click was not handled by the search.
    EXPECT_FALSE(search::labelClick(b.in, LCrMv, false));  // the editor's
    EXPECT_FALSE(search::labelClick(b.in, Lbl2, false));
    search::hideRow(b.in);
    for (LabelId id : {Lbl5, Lbl6, Lbl7, Lbl8, Lbl9, LCrMv, LSrRrArLmt}) EXPECT_EQ(b.lbl(id), "");
}

// RplcON is 1 while replace mode is active and 2 while it is suspended. Cancelling keeps the mode
// in this way, so showing the row again resumes it without a new choice.
TEST(SearchRow, CancelSuspendsReplaceMode) {
    Bench b(QStringLiteral("abc"));
    b.open(QStringLiteral("b"), true);
    search::cancel(b.in);
    EXPECT_FALSE(b.s.visible);
    EXPECT_EQ(b.s.RplcON, 2);
    EXPECT_FALSE(b.s.SrchLblShwSw);
    EXPECT_EQ(b.lbl(Lbl2), "");
    search::showRow(b.in);
    EXPECT_EQ(b.s.RplcON, 1);
    EXPECT_EQ(b.lbl(Lbl9), "置換え");
}

TEST(SearchRow, JumpToCharacterOrLine) {
    Bench b(QStringLiteral("ab\r\ncd\r\nef"));
    b.wb->TFXAll = b.host.tfxText();
    search::jumpTo(b.in, 3, true);
    EXPECT_EQ(b.caret(), 8);
    EXPECT_EQ(b.lbl(Lbl3), "[行数]  3");
    search::jumpTo(b.in, 99, true);     // past the last line: the end of the text
    EXPECT_EQ(b.caret(), 10);
    search::jumpTo(b.in, 5, false);
    EXPECT_EQ(b.caret(), 4);
    EXPECT_EQ(b.lbl(Lbl3), "[字数]  5");
}

// Without the reset by the error report, the next step would go on to the hit at 4 with a count of
// 2. With FndCnt at 0 it starts again from the reference.
TEST(SearchRow, AnErrorReportEndsTheRepeat) {
    Bench b(QStringLiteral("ab ab"));
    b.open(QStringLiteral("ab"));
    search::FndChPg(b.in);
    ASSERT_EQ(b.s.FndCnt, 1);
    b.in.err(QStringLiteral("x"), kErMsg, QStringLiteral("Test"));
    EXPECT_EQ(b.s.FndCnt, 0);
    search::FndChPg(b.in);
    EXPECT_EQ(b.msg(), "1    1 個検索    基準位置");
}

TEST(SearchWindow, KeysOfTheFindText) {
    Bench b(QStringLiteral("a\r\n\r\nb"));
    b.open(QStringLiteral("a"), true, QStringLiteral("z"));
    // The rows build on one another, as the find text is carried from one key to the next, so
    // their order matters. C, L, R and T append, F puts a CR LF in front, and K, V and W discard
    // the old text for a new one.
    const struct { char key; const char* text; const char* message; } cases[] = {
        {'C', "a\r", "復帰コード(CR) を追加"}, {'L', "a\r\n", "改行コード(LF) を追加"},
        {'F', "\r\na\r\n", "改行(CR+LF)＋文字列"}, {'K', "\r\n", "改行(CR+LF)"},
        {'R', "\r\n\r\n", "改行(CR+LF) を追加"}, {'T', "\r\n\r\n\t", "タブ(Tb) を追加"},
        {'V', "\r\r", "CR＋CR"},                  {'W', "\n\n", "LF＋LF"},
    };
    for (const auto& c : cases) {
        search::findKey(b.in, c.key);
        EXPECT_EQ(b.s.findText.toStdString(), c.text);
        EXPECT_EQ(b.msg(), c.message);
    }
    search::swapTexts(b.in);
    EXPECT_EQ(b.s.findText.toStdString(), "z");
    EXPECT_EQ(b.s.replaceText.toStdString(), "\n\n");
}

// The second argument picks the list, false for find and true for replace. Clipboard lines become
// entries with the blank line left out, and copying writes each entry with a CR LF after it, the
// last included.
TEST(SearchWindow, ComboListKeys) {
    Bench b(QStringLiteral("abc"));
    b.open(QStringLiteral("abc"));
    b.host.setClipboardText(QStringLiteral("one\r\n\r\ntwo\r\n"));
    search::comboAddClipboard(b.in, false);
    EXPECT_EQ(b.msg(), "2項目を記録    ( 項目数≦150 )");
    EXPECT_EQ(b.s.findList.join(QChar(',')).toStdString(), "abc,one,two");   // after the word of the open
    search::comboCopy(b.in, false);
    EXPECT_EQ(b.host.clipboardText().toStdString(), "abc\r\none\r\ntwo\r\n");
    // The entry removed is the one equal to the text in the box, so it is typed in first.
    search::comboEdited(b.in, false, QStringLiteral("one"));
    search::comboRemove(b.in, false);
    EXPECT_EQ(b.msg(), "one を リストから削除");
    EXPECT_EQ(b.s.findList.join(QChar(',')).toStdString(), "abc,two");
    search::comboClearList(b.in, true);
    EXPECT_EQ(b.msg(), "置換えリストを削除");
    // After F4 opened the list, the first Enter only closes it.
    search::comboEdited(b.in, false, QStringLiteral("c"));
    search::comboDropDownToggle(b.in, false);
    search::comboEnter(b.in, false);
    EXPECT_EQ(b.msg(), "");
    search::comboEnter(b.in, false);
    EXPECT_EQ(b.msg(), "3    1 個検索");
    search::messageClick(b.in);
    EXPECT_EQ(b.host.messages.back().toStdString(), "3    1 個検索");
}

} // namespace
} // namespace morva

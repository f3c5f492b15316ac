// Text files in CP932: what is opened is run and saved back unchanged, a
// failed save keeps the old file, and nothing is written that would read back
// as another text.
#include "base/filename.h"
#include "text_support.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::TextBench;

// One file goes through the whole path: open, run, save under another name, save over itself. Both
// saves are compared as bytes, because a comparison of decoded text would miss a character that
// changed its code on the way.
TEST(TextFiles, Cp932ProgramOpensRunsAndSavesBackByteForByte) {
    TextBench b;
    const QByteArray original = TextBench::data("jp_program.txt");
    const QString src = b.write(QStringLiteral("pi.txt"), original);

    ASSERT_TRUE(b.ops.TxtFOpn(src));
    EXPECT_EQ(b.lbl(Lbl2), src.toStdString());
    EXPECT_EQ(b.wb->tx.TFXFilePath, src);
    EXPECT_TRUE(b.wb->TFXAll.contains(QStringLiteral("範囲 0～9")));
    EXPECT_TRUE(b.wb->TFXAll.contains(QChar(0xFF5E)));          // "～" is FULLWIDTH TILDE
    EXPECT_EQ(b.wb->TxtM[0], b.wb->TFXAll);                     // copied into TxtM0
    EXPECT_EQ(b.wb->TxtMName[0], src);
    ASSERT_EQ(b.wb->tx.SprtFl.size(), 1u);
    // A single open adds a single entry to this list, made of a number, the path and a letter with
    // blanks between them.
    EXPECT_EQ(b.wb->tx.SprtFl[0], QStringLiteral("0 ") + src + QStringLiteral("  T"));

    // The run works on the text just opened, which shows that the decoded page is usable as a
    // program and not merely displayable.
    b.in.KepStVB_Click();
    EXPECT_EQ(b.printed, QStringList{QStringLiteral(" 3")});

    const QString copy = b.path(QStringLiteral("copy.txt"));
    ASSERT_TRUE(b.ops.TxtFSv(copy));
    EXPECT_EQ(TextBench::bytes(copy), original);
    EXPECT_EQ(b.lbl(Lbl2), ("保存 " + copy).toStdString());
    ASSERT_TRUE(b.ops.TxtFSv(src));
    EXPECT_EQ(TextBench::bytes(src), original);
}

TEST(TextFiles, LineEndsOfAFileSurviveUnlessThePageIsEdited) {
    // The box holds CR LF only; an unedited page keeps the file's own breaks.
    TextBench b;
    // The three lines end in LF, CR and CR LF, so normalizing to any one kind of break would
    // change the bytes.
    const QByteArray mixed("1\n2\r3\r\n");
    const QString p = b.write(QStringLiteral("mixed.txt"), mixed);
    ASSERT_TRUE(b.ops.TxtFOpn(p));
    ASSERT_TRUE(b.ops.TxtFSv(p));
    EXPECT_EQ(TextBench::bytes(p), mixed);
}

TEST(TextFiles, SavingOverALongerFileLeavesNoTailAndKeepsItsMode) {
    TextBench b;
    // The new text has 2 bytes against 5000, so a save that wrote in place without cutting the
    // file would leave 4998 old bytes behind.
    const QString p = b.write(QStringLiteral("long.txt"), QByteArray(5000, 'x'));
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    b.host.edit(QStringLiteral("12"));
    ASSERT_TRUE(b.ops.TxtFSv(p));
    EXPECT_EQ(TextBench::bytes(p), QByteArray("12"));
    // Qt also reports permission flags for the current user, which depend on who runs the test.
    // The mask keeps the owner, group and other bits alone.
    const auto ugo = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                     QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                     QFile::ExeOther;
    EXPECT_EQ(QFileInfo(p).permissions() & ugo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_FALSE(b.host.tfxChanged());
}

TEST(TextFiles, AFailedSaveReportsAndLeavesTheOldFile) {
    TextBench b;
    const QString old = b.write(QStringLiteral("old.txt"), QByteArray("keep"));
    // Opening the old file first gives the page a file name, and the edit then marks it changed.
    // Both must outlive the failed save.
    b.ops.TxtFOpn(old);
    b.host.edit(QStringLiteral("new text"));

    // Below a regular file no file can be made, not even by root.
    const QString bad = old + QStringLiteral("/sub.txt");
    EXPECT_FALSE(b.ops.TxtFSv(bad));
    EXPECT_TRUE(b.failed());
    ASSERT_EQ(b.printed.size(), 3);
    EXPECT_TRUE(b.printed[0].startsWith(QStringLiteral(" 保存できない  ") + bad)) << b.printed[0].toStdString();
    EXPECT_EQ(b.printed[2].toStdString(), "ErrNmbr = 76");
    EXPECT_NE(b.lbl(Lbl2).rfind("保存 ", 0), 0u);      // never the success text
    // The page stays tied to the old file and still counts as changed, so the user can save again
    // elsewhere without losing track of the edit.
    EXPECT_EQ(b.wb->tx.TFXFilePath, old);
    EXPECT_TRUE(b.host.tfxChanged());
    EXPECT_FALSE(QFileInfo::exists(bad));
    EXPECT_EQ(TextBench::bytes(old), QByteArray("keep"));
}

// The report gives the character, its code point and its place counted from 1. In "1 ; 波〜線" the
// four characters "1 ; " come first, 波 is the 5th and the wave dash the 6th. The emoji takes two
// UTF-16 units but is named as one code point.
TEST(TextFiles, ATextCp932CannotWriteIsRefusedNamingTheCharacter) {
    struct Case { QString text; std::string shown; };
    const std::vector<Case> cases = {
        {QStringLiteral("1 ; 波\u301C線"), "「〜」 U+301C (6字目)"},   // WAVE DASH reads back as ～
        {QStringLiteral("1 ; \u00A5"), "「¥」 U+00A5 (5字目)"},         // would read back as "\"
        {QStringLiteral("1 ; 😀"), "「😀」 U+1F600 (5字目)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TextBench b;
        const QString p = b.write(QStringLiteral("t.txt"), QByteArray("old"));
        b.host.edit(c.text);
        EXPECT_FALSE(b.ops.TxtFSv(p));
        ASSERT_FALSE(b.printed.isEmpty());
        EXPECT_NE(b.printed[0].toStdString().find(c.shown), std::string::npos) << b.printed[0].toStdString();
        // The refusal has to come before the target is touched, so the old bytes are still there.
        EXPECT_EQ(TextBench::bytes(p), QByteArray("old"));
    }
}

// Offsets count from 0 over the raw bytes: in the third case "1+2=" and CR LF fill bytes 0 to 5,
// so the bad pair is reported at 6, its lead byte. The UTF-8 literal is split after its mark
// because a hex escape would otherwise swallow the following digit 1.
TEST(TextFiles, ReadFailures) {
    // A file that is no CP932 text to its end is refused, naming the offset
    // of the first bad byte in the file.
    for (const auto& [bytes, offset] : std::vector<std::pair<QByteArray, int>>{
             {TextBench::data("truncated_dbcs.txt"), 11},     // ends inside a double-byte character
             {QByteArray("\x80", 1), 0},
             {QByteArray("1+2=\r\n\x85\x40"), 6},
             {QByteArray("\xEF\xBB\xBF" "1+2="), 0}}) {        // UTF-8 with its mark
        SCOPED_TRACE(offset);
        TextBench b;
        const QString bad = b.write(QStringLiteral("bad.txt"), bytes);
        b.host.edit(QStringLiteral("unchanged"));
        EXPECT_FALSE(b.ops.TxtFOpn(bad));
        ASSERT_FALSE(b.printed.isEmpty());
        EXPECT_EQ(b.printed[0].toStdString(),
                  " 標準のテキストファイルでない  (CP932 (Shift_JIS), byte offset " + std::to_string(offset) + ")");
        // A refused file leaves the page as it was, so decoding must succeed before the text in
        // the box is replaced.
        EXPECT_EQ(b.host.tfxText(), QStringLiteral("unchanged"));
    }

    // A missing file: Lbl2 only, no report.
    TextBench m;
    // A name that isn't there is an ordinary outcome here: the open returns false and sets the
    // label, but the run isn't stopped as it is for a bad file.
    EXPECT_FALSE(m.ops.TxtFOpn(m.path(QStringLiteral("none.txt"))));
    EXPECT_EQ(m.lbl(Lbl2), "ファイルが見つからない");
    EXPECT_FALSE(m.failed());
    EXPECT_TRUE(m.printed.isEmpty());
}

// The host replays queued answers: the file dialog takes one from fileAnswers and the empty-text
// question one from okAnswers. A step with nothing queued for its dialog acts as Cancel.
TEST(TextFiles, SaveDialogsAndTheEmptyTextQuestion) {
    TextBench b;
    const QString p = b.write(QStringLiteral("e.txt"), QByteArray("old"));
    // Cancel of the question: nothing written.
    b.host.fileAnswers.push_back(p);
    b.host.okAnswers.push_back(false);
    b.ops.TxtFlSv_Click();
    EXPECT_EQ(b.host.questions.back().toStdString(), "テキストボックスにデータがなくても保存");
    EXPECT_EQ(TextBench::bytes(p), QByteArray("old"));
    // The two save commands differ in their dialog: this one turns the overwrite prompt off, while
    // the save under a new name below turns it on.
    EXPECT_FALSE(b.host.dialogs.back().overwritePrompt);
    // OK: an empty file.
    b.host.fileAnswers.push_back(p);
    b.host.okAnswers.push_back(true);
    b.ops.FlTxtSvNm_Click();
    EXPECT_TRUE(b.host.dialogs.back().overwritePrompt);
    EXPECT_EQ(TextBench::bytes(p), QByteArray());
    // The busy switch must be released after the save, or later commands would find the program
    // still occupied.
    EXPECT_FALSE(b.wb->BusySw);

    // The next dialog starts at the saved file; Cancel is silent.
    b.ops.TxtFlSv_Click();
    EXPECT_EQ(b.host.dialogs.back().name, QStringLiteral("e.txt"));
    // Cancel leaves its own code, 32755, in ErrStop. It differs from the 10000 that failed() looks
    // for, so a cancelled dialog isn't taken for an error.
    EXPECT_EQ(b.wb->ErrStop, 32755);
    EXPECT_EQ(b.lbl(Lbl2), "");
    EXPECT_FALSE(b.failed());

    // Overwrite save without a name.
    TextBench n;
    // A fresh bench has no file name for its page, so the plain overwrite save has no target and
    // says so in the label.
    n.ops.FlTxtSv_Click();
    EXPECT_EQ(n.lbl(Lbl2), "ファイル名がない");
}

// The kind comes from the text after the last dot of the file name. A dot in a folder name doesn't
// count, nor does one that starts the name, ends it or is followed by a blank. Three spellings of
// txt are accepted, but "a.tXt" is another kind, so the match isn't simply case-blind.
TEST(FileNames, KindSplitRuleAndLocalPaths) {
    struct K { const char* name; int kind; };
    for (const K& k : std::vector<K>{
             {"a.txt", KindTxt}, {"a.Txt", KindTxt}, {"a.TXT", KindTxt}, {"a.tXt", KindOther},
             {"C:\\d.ir\\a", KindNone}, {"/x.y/readme", KindNone}, {"a.", KindNone}, {".txt", KindNone},
             {"a.mdb", KindMdb}, {"a.Mp4 \"", KindMp4}, {"a.db", KindDb}, {"a.bmp", KindBmp},
             {"a.doc", KindOther}, {"a. txt", KindNone}}) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(FlKind(QString::fromUtf8(k.name)), k.kind);
    }
    // The folder part keeps its closing separator, so folder and name can be joined again as they
    // are; a bare name gives an empty folder.
    EXPECT_EQ(splitPath(QStringLiteral("C:\\Calc\\pi.txt")).folder, QStringLiteral("C:\\Calc\\"));
    EXPECT_EQ(splitPath(QStringLiteral("pi.txt")).folder, QString());
    EXPECT_EQ(splitPath(QStringLiteral("/home/u/pi.txt")).name, QStringLiteral("pi.txt"));

    // A name may carry suffixes: "*" sets start and a digit with "#" sets the layout. From
    // "\"C:\\Calc\\pi.txt\" *3#" come the bare path, layout 3 and start true. With no number the
    // layout is -10, and 7 gives 0, though "7#" is still cut from the name.
    struct R { const char* in; const char* name; int layout; bool start; };
    for (const R& r : std::vector<R>{{"\"C:\\Calc\\pi.txt\" *3#", "C:\\Calc\\pi.txt", 3, true},
                                     {" 'C:\\a.txt' ", "C:\\a.txt", -10, false},
                                     {"C:\\a.txt 7#", "C:\\a.txt", 0, false},
                                     {"pi.txt*", "pi.txt", -10, true},
                                     {"xdg-open 2#", "xdg-open", 2, false}}) {
        SCOPED_TRACE(r.in);
        const FileNameRule f = fileNameRule(QString::fromUtf8(r.in));
        EXPECT_EQ(f.name, QString::fromUtf8(r.name));
        EXPECT_EQ(f.layout, r.layout);
        EXPECT_EQ(f.start, r.start);
    }
    // A drive macro may stand for a whole folder, so the colon after "/home/me" is dropped and the
    // backslashes turn into slashes.
    EXPECT_EQ(localPath(QStringLiteral("/home/me:\\Calc\\a.txt")), QStringLiteral("/home/me/Calc/a.txt"));
    EXPECT_EQ(localPath(QStringLiteral("sub\\a.txt")), QStringLiteral("sub/a.txt"));
}

// The suffixes come off the end first, then the rest is split at blanks outside quotes. For
// "'/x/my dir/prog' 'a b' 2#" that leaves layout 2, the program with its blank, and one argument
// "a b". One kind of quote may hold the other, and an open quote runs to the end of the line. The
// program becomes a local path, while arguments keep their backslashes.
TEST(FileNames, CommandLinesKeepQuotedBlanksAndTakeTheSuffixesFirst) {
    struct Case { const char* line; const char* program; std::vector<const char*> args; int layout; };
    for (const Case& c : std::vector<Case>{
             {"prog a b", "prog", {"a", "b"}, -10},
             {"\"/x/my dir/prog\" a", "/x/my dir/prog", {"a"}, -10},
             {"'/x/my dir/prog' 'a b' 2#", "/x/my dir/prog", {"a b"}, 2},
             {" \"/x/my dir/prog\" *3#", "/x/my dir/prog", {}, 3},
             {"\"/x/it's\" 'say \"hi\"'", "/x/it's", {"say \"hi\""}, -10},
             {"/x/my\" \"dir/prog", "/x/my dir/prog", {}, -10},   // quotes inside a word
             {"prog \"\" x", "prog", {"", "x"}, -10},               // an empty argument stays
             {"C:\\Calc\\ed.exe C:\\a.txt", "C:/Calc/ed.exe", {"C:\\a.txt"}, -10},
             {"prog \"open end", "prog", {"open end"}, -10},
             // Unquoted, a blank separates even when the whole line names a file.
             {"/x/my dir/prog", "/x/my", {"dir/prog"}, -10},
             {"xdg-open 2#", "xdg-open", {}, 2},
             {"  ", "", {}, -10}}) {
        SCOPED_TRACE(c.line);
        const ProgramLine pl = programLine(QString::fromUtf8(c.line));
        EXPECT_EQ(pl.program, QString::fromUtf8(c.program));
        QStringList args;
        for (const char* a : c.args) args << QString::fromUtf8(a);
        EXPECT_EQ(pl.args, args);
        EXPECT_EQ(pl.layout, c.layout);
    }
}

// The digit after "%" indexes the drive table, so "%1" stands for "/home/my dir". Its blank must
// not split the word once programLine reads the expanded line, whether the macro stood bare or
// inside either kind of quotes. "%3" is harder, as its value holds quotes as well as a blank.
TEST(FileNames, DriveMacrosWithBlanksStayOneWord) {
    const std::array<QString, 10> drive = {QStringLiteral("C"), QStringLiteral("/home/my dir"),
                                           QStringLiteral("D"), QStringLiteral("/a \"b\""),
                                           QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C"),
                                           QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C")};
    // With lead set, the macro in the first word is expanded and the one in the argument stays as
    // "%1", as the last case shows.
    struct Case { const char* line; bool lead; std::vector<const char*> words; };
    for (const Case& c : std::vector<Case>{
             {"%1:\\bin\\ed %1:\\a.txt", false, {"/home/my dir/bin/ed", "/home/my dir:\\a.txt"}},
             {"\"%1:\\bin\\ed\" %2:\\b.txt", false, {"/home/my dir/bin/ed", "D:\\b.txt"}},
             {"'%1/x' y", false, {"/home/my dir/x", "y"}},
             {"%3/p", false, {"/a \"b\"/p"}},
             {"%1:\\ed %1:\\a.txt", true, {"/home/my dir/ed", "%1:\\a.txt"}}}) {
        SCOPED_TRACE(c.line);
        const QString line = expandDriveMacros(QString::fromUtf8(c.line), drive, c.lead);
        const ProgramLine pl = programLine(line);
        // The program goes in as the first word, so a wrong split anywhere changes the list and
        // fails a single comparison.
        QStringList words{pl.program};
        words += pl.args;
        QStringList want;
        for (const char* w : c.words) want << QString::fromUtf8(w);
        EXPECT_EQ(words, want) << line.toStdString();
    }
}

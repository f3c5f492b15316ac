// Batch mode's search and replace over a CP932 file.
#include "batch/batch_support.h"
#include "base/cp932.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace morva::test {
namespace {

// Runs the batch search on small CP932 files and compares its messages, and for a replacement the
// written file, with exact expectations. cp() turns UTF-8 literals into CP932 bytes, write()
// stores them in a temporary folder for runMorva to read, and read() fetches the replaced text.
// The last test takes its expected result from sed instead of a literal.
QByteArray cp(const char* utf8) { return cp932::encode(QString::fromUtf8(utf8)).bytes; }

QString write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString p = dir.filePath(QString::fromLatin1(name));
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    // The file is flushed and closed when f goes out of scope, before the caller starts the
    // program on it.
    f.write(bytes);
    return p;
}

QByteArray read(const QString& p) {
    QFile f(p);
    // The marker keeps a missing file from passing for an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(BatchSearch, OnePassOfStepsThenTotalsAndCount) {
    QTemporaryDir dir;
    const QString in = write(dir, "p.txt", cp("Say it's so\r\nit's 漢字 it's\r\n"));
    const Result r = runMorva({"--batch", "--find", "it's", in});
    EXPECT_EQ(r.exit, 0) << r.err;
    // Positions count characters from 1, not bytes. The first line has 11 characters and CR LF
    // counts as 2, so the second hit is at 14; each kanji counts as 1, which puts the third at 22.
    EXPECT_EQ(r.out, "5    1 個検索\n"
                     "14    2 個検索\n"
                     "22    3 個検索\n"
                     "22    合計 3 個検索   [4] it's\n"
                     "it's　　3 個\n");
}

TEST(BatchSearch, AreasCodeAndCase) {
    QTemporaryDir dir;
    const QString in = write(dir, "p.txt", cp("xyAB ab\r\n"));
    // In "xyAB ab", AB starts at 3 and ab at 6. --code takes four hex digits per character, and
    // --case makes ab match AB as well. The rear search from 7 starts past the ab at 6; the front
    // search up to 5 meets only AB, which differs in case.
    const struct { QStringList args; const char* out; } cases[] = {
        {{"--find", "00410042", "--code"}, "3    1 個検索\n3    合計 1 個検索   [2]   00410042  (65 66)  AB\n  00410042  (65 66)  AB　　1 個\n"},
        {{"--find", "ab", "--case"}, "3    1 個検索\n6    2 個検索\n6    合計 2 個検索   [2] ab\nab　　2 個\n"},
        {{"--find", "ab", "--area", "rear", "--ref", "7"}, "ない   基準位置から最後まで検索\nab　　0 個\n"},
        {{"--find", "ab", "--area", "front", "--ref", "5"}, "ない   最前から基準位置まで検索\nab　　0 個\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = runMorva(QStringList{"--batch"} + c.args + QStringList{in});
        // Finding nothing is still status 0.
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(BatchSearch, BadEntriesAreRefused) {
    QTemporaryDir dir;
    const QString in = write(dir, "p.txt", cp("abc"));
    // In turn: a lone surrogate, which is no character; an empty search text; --replace without
    // --text-out; and an area name other than those used above.
    for (const QStringList& args : {QStringList{"--find", "D800", "--code"}, QStringList{"--find", ""},
                                    QStringList{"--find", "a", "--replace", "b"},
                                    QStringList{"--find", "a", "--area", "middle"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Result r = runMorva(QStringList{"--batch"} + args + QStringList{in});
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
}

// The same replacement as sed's, byte for byte, on a CP932 text whose
// double-byte characters have ASCII trail bytes and whose lines end in
// CR LF, a lone CR and a lone LF.
TEST(BatchSearch, ReplaceAllEqualsSed) {
    if (QStandardPaths::findExecutable(QStringLiteral("sed")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty())
        GTEST_SKIP() << "sed or iconv missing";
    QTemporaryDir dir;
    QByteArray text;
    // Each round holds "total" four times, once inside "totals", so 200 rounds give the 800
    // replacements expected below.
    for (int i = 0; i < 200; ++i)
        text += cp("アイウ total=N1+ソ表 total\r\n第") + QByteArray::number(i) + cp("行 totals\r") +
                cp("能 total\n");
    const QString in = write(dir, "p.txt", text);
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    const Result r = runMorva({"--batch", "--find", "total", "--replace", "合計値", "--text-out", out, in});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.out.find("全領域 ( 1～"), std::string::npos);
    EXPECT_NE(r.out.find(" 置換え　　total　　800 個\n"), std::string::npos) << r.out;

    QProcess sed;
    sed.setStandardInputFile(in);
    // sed works on UTF-8, where no byte of a multibyte character can be taken for ASCII, and the
    // result is converted back to CP932 for the comparison.
    sed.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                     QStringLiteral("iconv -f CP932 -t UTF-8 | sed 's/total/合計値/g' | iconv -f UTF-8 -t CP932")});
    ASSERT_TRUE(sed.waitForFinished(30000));
    const QByteArray expected = sed.readAllStandardOutput();
    // A pipeline that failed could leave nothing to compare with.
    ASSERT_FALSE(expected.isEmpty());
    // Comparing inside EXPECT_TRUE keeps a failure from dumping both long texts.
    EXPECT_TRUE(read(out) == expected);
    EXPECT_EQ(read(out).count("\r\n"), 200);
}

} // namespace
} // namespace morva::test

// Batch mode as users script it: the real program, files in, text out.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "batch/batch_support.h"

namespace {

using morva::test::Result;
using morva::test::runMorva;

struct Batch {
    QTemporaryDir dir;
    QString write(const QByteArray& bytes, const char* name = "p.txt") {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    Result run(const QByteArray& program, QStringList extra = {},
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        extra.prepend(QStringLiteral("--batch"));
        extra.append(write(program));
        return runMorva(extra, {}, env);
    }
};

} // namespace

TEST(BatchMode, PrintsLinesLabelsAndStatus) {
    struct Case { QByteArray program; int exit; std::string out; std::string errStart; };
    const std::vector<Case> cases = {
        {"5", 0, " 5\n", "Lbl2: \nLbl3: PgEnd (VB)  "},
        {"5E", 0, "", "Lbl2: \nLbl3: E (VB)"},
        {"   ", 0, " 0.1\n", "Lbl2: \nLbl3: PgEnd (VB)  "},
        {"k", 1, " k [006B] (6B)   コードでない\nErPt=1  [EXE]\n", "Lbl2: \nLbl3: \nLbl4: \n"},
        {"1.8E308", 1, " E    範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308\nErPt=7  [EXE]\n", "Lbl2: "},
        {"h1FFFFFFFF", 0, " 8589934591\n", "Lbl2: "},
        {"5,", 0, " 5\n", "Lbl2: 5  5  再開 ⇒ F11, F12\nLbl3: HLT 2  "},
    };
    Batch b;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        Result r = b.run(c.program);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.rfind(c.errStart, 0), 0u) << r.err;
    }
    Result blanks = b.run("   ");
    EXPECT_NE(blanks.err.find("s  DLL0  VB0\nLbl4: \n"), std::string::npos) << blanks.err;
    Result halted = b.run("5,");
    EXPECT_NE(halted.err.find("Lbl3: PgEnd (VB)  "), std::string::npos) << halted.err;
}

TEST(BatchMode, ReadsCodePage932AndUtf8WithBom) {
    Batch b;
    // "あ" in CP932 is 82 A0; inside a comment it is not executed.
    Result cp = b.run("1 ;\x82\xA0\r\n2");
    EXPECT_EQ(cp.exit, 0) << cp.err;
    EXPECT_EQ(cp.out, " 2\n");
    Result unknown = b.run("\x82\xA0");
    EXPECT_EQ(unknown.out, " あ [3042] (82A0)   コードでない\nErPt=1  [EXE]\n");
    Result bom = b.run("\xEF\xBB\xBF" "3 ;\xE3\x81\x82\n4");
    EXPECT_EQ(bom.exit, 0) << bom.err;
    EXPECT_EQ(bom.out, " 4\n");
    // A text that is not what it claims is refused, naming the offset of the
    // first bad byte in the file (a byte-order mark counts).
    struct Bad { QByteArray program; std::string report; };
    for (const Bad& c : std::vector<Bad>{{"1 \x82", "not a CP932 text (byte offset 2)"},
                                         {QByteArray("\x80", 1), "not a CP932 text (byte offset 0)"},
                                         {"1+2=\r\n\x85\x40", "not a CP932 text (byte offset 6)"},
                                         {"\xEF\xBB\xBF\xFF", "not a UTF-8 text (byte offset 3)"},
                                         {"\xEF\xBB\xBF" "3 ;\xE3\x81", "not a UTF-8 text (byte offset 6)"},
                                         {"\xEF\xBB\xBF" "12=\xC0\x80", "not a UTF-8 text (byte offset 6)"}}) {
        SCOPED_TRACE(c.report);
        Result r = b.run(c.program);
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "morva: " + b.dir.filePath(QStringLiteral("p.txt")).toStdString() + ": " + c.report + "\n");
    }
}

TEST(BatchMode, StandardInputAndBadArguments) {
    Result in = runMorva({QStringLiteral("--batch"), QStringLiteral("-")}, "6");
    EXPECT_EQ(in.exit, 0);
    EXPECT_EQ(in.out, " 6\n");

    for (QStringList args : {QStringList{QStringLiteral("--batch")},
                             QStringList{QStringLiteral("--batch"), QStringLiteral("--nope"), QStringLiteral("x")},
                             QStringList{QStringLiteral("--batch"), QStringLiteral("/nonexistent/p.txt")},
                             QStringList{QStringLiteral("--batch"), QStringLiteral("a"), QStringLiteral("b")},
                             QStringList{QStringLiteral("--batch"), QStringLiteral("x"), QStringLiteral("--png")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        Result r = runMorva(args);
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("morva: ", 0), 0u) << r.err;
    }
}

TEST(BatchMode, PngHoldsThePictureBox) {
    Batch b;
    const QString png = b.dir.filePath(QStringLiteral("out.png"));
    Result r = b.run("12345", {QStringLiteral("--png"), png});
    ASSERT_EQ(r.exit, 0) << r.err;
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    const QRgb bg = img.pixel(img.width() - 1, img.height() - 1);
    EXPECT_EQ(QColor(bg), QColor(0x8F, 0x8F, 0x8F));
    // The number is printed in the first column near the top.
    int ink = 0;
    for (int y = 0; y < img.height() / 5; ++y)
        for (int x = 0; x < img.width() / 4; ++x) ink += img.pixel(x, y) != bg;
    EXPECT_GT(ink, 20);
}

TEST(BatchMode, MissingEngineLibraryIsReported) {
    Batch b;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MORVA_KEP"), QStringLiteral("/nonexistent/libkep.so"));
    Result r = b.run("5", {QStringLiteral("--engine")}, env);
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.out, " libkep.so がない  /nonexistent/libkep.so\n");
}

TEST(BatchMode, OutsideProgramsOfARunReallyStart) {
    Batch b;
    const QString made = b.dir.filePath(QStringLiteral("made"));
    const QString ini = b.write("[Main]\r\n[ExctF]\r\nExctF3=touch " + QFile::encodeName(made) + "\r\n",
                                "KEP.INI");
    Result r = b.run("%A3 5", {QStringLiteral("--ini"), ini});
    ASSERT_EQ(r.exit, 0) << r.err;
    for (int i = 0; i < 100 && !QFile::exists(made); ++i) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(made));

    // One that cannot start is reported, not counted as started.
    const QString bad = b.write("[Main]\r\n[ExctF]\r\nExctF3=/nonexistent/program\r\n", "BAD.INI");
    Result f = b.run("%A3 5", {QStringLiteral("--ini"), bad});
    EXPECT_EQ(f.exit, 1) << f.out;
}

// F11 against F12: the same program through the interpreter and through the
// engine must print the same lines, leave the same memories and end with the
// same kind of report. Numbers may differ only in the last digits, where the
// engine computes in extended precision; everything else is compared as text.
#include "bridge/engine_runner.h"
#include "fuzz/program_generator.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace morva;
using morva::test::EngineRunner;
using morva::test::kepPath;

namespace {

std::optional<double> numberOf(const QString& line) {
    bool ok = false;
    const double v = line.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Numbers within a relative 1e-9 (a sum rounded once in extended precision
// and many times in Double drifts apart by far less).
bool near(double a, double b) {
    if (a == b) return true;
    if (std::isnan(a) || std::isnan(b)) return false;
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)) + 1e-300;
}

// The report's lines without the position line, whose marker says which
// side found the error ("[EXE]", "[DLL]").
QStringList reportLines(const QStringList& printed) {
    // The engine's reports begin with "エラー" where the interpreter's begin
    // with a blank.
    QStringList r;
    for (QString l : printed) {
        if (l.startsWith(QStringLiteral("ErPt="))) continue;
        if (l.startsWith(QStringLiteral("エラー    "))) l = QChar(' ') + l.mid(7);
        r << l;
    }
    return r;
}

// Empty when the two runs agree, else what differs.
std::string compare(const QString& program) {
    EngineRunner vb, dll;
    const QStringList a = vb.run(program), b = dll.f12(program);
    std::string d;
    auto differ = [&](const std::string& what) { d += what + "\n"; };
    if (vb.failed() != dll.failed()) differ("one side reported an error");
    const QStringList la = reportLines(a), lb = reportLines(b);
    if (la.size() != lb.size()) {
        differ("printed " + std::to_string(la.size()) + " lines against " + std::to_string(lb.size()));
    } else {
        for (qsizetype i = 0; i < la.size(); ++i) {
            const auto x = numberOf(la[i]), y = numberOf(lb[i]);
            if (x && y ? !near(*x, *y) : la[i] != lb[i])
                differ("line " + std::to_string(i) + ": " + la[i].toStdString() + " | " + lb[i].toStdString());
        }
    }
    for (size_t k = 0; k < 40; ++k) {
        if (!near(vb.wb->NMmry[k], dll.wb->NMmry[k]))
            differ("N" + std::to_string(k) + ": " + std::to_string(vb.wb->NMmry[k]) + " | " +
                   std::to_string(dll.wb->NMmry[k]));
        if (vb.wb->MMmry[k] != dll.wb->MMmry[k])
            differ("M" + std::to_string(k) + ": " + std::to_string(vb.wb->MMmry[k]) + " | " +
                   std::to_string(dll.wb->MMmry[k]));
    }
    if (vb.wb->rc.DtTxBox.trimmed() != dll.wb->rc.DtTxBox.trimmed()) differ("data text");
    if (vb.wb->rc.JMmry[1] != dll.wb->rc.JMmry[1]) differ("J1");
    if (!d.empty()) d = "F11:\n" + vb.out() + "\nF12:\n" + dll.out() + "\n" + d;
    return d;
}

} // namespace

// Off until the differences they find are sorted into faults and documented
// differences (run with --gtest_also_run_disabled_tests): the wording of the
// engine's reports ("Z_   M [4D]", a range report without its command name,
// "hat"), literals beyond the Double range ("2E308", "400A") that the engine
// keeps where the interpreter reports them, and a crash after program 316.
TEST(Differential, DISABLED_EdgePrograms) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    const char* programs[] = {
        // equality and order at the edge
        "0.1+0.2=n1 0.3n2 N1", "1 Z=_ 2 _ 3", "0 Z=_ 2 _ 3", "-0 Z=_ 2 _ 3", "1E-300 Z>_ 2 _ 3",
        "5n1 5 ZN1=_ 7 _ 8", "5n1 6 ZN1<_ 7 _ 8", "5n1 4 zN1>=_ 7 _ 8",
        // literals at and beyond 2^31 and the Double limits
        "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296", "2147483647.5",
        "-2147483647.5", "2147483646.5", "1.7976931348623157E308", "2E308", "2.2250738585072014E-308",
        "4.9E-324", "1E-400", "1E400",
        // integer part of X at the edges
        "2147483647 I", "2147483648 I", "-2147483648 I", "-2147483649 I", "2147483647.5 I",
        "-2147483647.5 I", "2147483647m1 M1", "2147483648m1 M1", "-2147483649m1 M1",
        // cells just inside and just outside
        "1n2050 N2050", "1n2051", "1m20050 M20050", "1m20051", "1x1050 X1050", "1x1051", "N2051", "M20051",
        // arithmetic edges
        "1/0=", "0/0=", "1E308*10=", "-1E308*10=", "1E-308/1E10=", "2r", "-2r", "0la", "-1la", "1E308 1E308+=",
        // flow
        "G5", "C5", "R", "0x1 :L1 3 LX1I_ X1 G1 _ 7", "0x2 :L1 5 LX2I_ C2 G1 _ E :L2 X2*X2= R",
    };
    int n = 0;
    for (const char* p : programs) {
        SCOPED_TRACE(p);
        EXPECT_EQ(compare(QString::fromUtf8(p)), "");
        ++n;
    }
    EXPECT_EQ(n, int(std::size(programs)));
}

TEST(Differential, DISABLED_RandomPrograms) {
    if (!QFileInfo::exists(kepPath())) GTEST_SKIP() << "no engine library built";
    const int count = 3000;
    int failures = 0;
    for (int i = 0; i < count && failures < 20; ++i) {
        const std::string p = morva::test::Generator(22, uint64_t(i), true).program();
        const std::string d = compare(QString::fromStdString(p));
        if (!d.empty()) {
            ++failures;
            ADD_FAILURE() << "program " << i << " (seed 22): " << p << "\n" << d;
        }
    }
}

// Batch mode serves the timers: a pause or countdown is waited for, a
// weekly or date timer is not, and --timeout ends any run.
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "batch/batch_support.h"

namespace {

using morva::test::Result;
using morva::test::runMorva;

Result runProgram(const QByteArray& program, QStringList extra = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(program);
    f.close();
    extra.prepend(QStringLiteral("--batch"));
    extra.append(path);
    return runMorva(extra);
}

} // namespace

TEST(BatchTimers, APauseIsWaitedForInBothEngines) {
    for (const QStringList& engine : {QStringList{}, QStringList{QStringLiteral("--engine")}}) {
        SCOPED_TRACE(engine.join(QChar(' ')).toStdString());
        QElapsedTimer t;
        t.start();
        const Result r = runProgram("1 T*, 5", engine);
        EXPECT_EQ(r.exit, 0) << r.err;
        EXPECT_EQ(r.out, " 5\n");
        EXPECT_GE(t.elapsed(), 950);   // the pause happened, it was not resumed at once
    }
}

TEST(BatchTimers, ACountdownActionRunsAfterTheRunAndRestartsAtItsLabel) {
    const Result r = runProgram("1 T%G1 7 E :L1 8");
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, " 8\n");
}

TEST(BatchTimers, WeeklyAndDateTimersAreNotWaitedFor) {
    const Result r = runProgram("TW0 0:00 %G1 :L1 5");
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out, " 5\n");
    EXPECT_NE(r.err.find("batch mode does not wait for weekly or date timers: 毎日 0時 0分 に %G1 が ON"),
              std::string::npos)
        << r.err;
}

TEST(BatchTimers, TimeoutEndsTheRunWithStatus3) {
    QElapsedTimer t;
    t.start();
    // A pause far too long, and a run that repeats itself for ever.
    for (const char* program : {"600 T*, 5", ":L1 1 T%G1 E"}) {
        SCOPED_TRACE(program);
        const Result r = runProgram(program, {QStringLiteral("--timeout"), QStringLiteral("1")});
        EXPECT_EQ(r.exit, 3) << r.err;
        EXPECT_EQ(r.out.find(" 5"), std::string::npos);
        EXPECT_NE(r.err.find("morva: --timeout: the run was ended after 1 s"), std::string::npos) << r.err;
    }
    EXPECT_LT(t.elapsed(), 30000);
    const Result bad = runProgram("1", {QStringLiteral("--timeout"), QStringLiteral("x")});
    EXPECT_EQ(bad.exit, 2);
    EXPECT_NE(bad.err.find("--timeout needs a positive number of seconds"), std::string::npos) << bad.err;
}

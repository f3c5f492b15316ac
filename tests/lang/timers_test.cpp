// The date command "$" and the timers of "T". The headless host records the
// interval timers; the tests deliver the ticks and set the calendar, and
// move a countdown's end instead of waiting for it.
#include "rec_support.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

using namespace morva;
using morva::test::RecRunner;
using morva::test::q;

namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

bool timerOn(const RecRunner& r, TimerId id) { return r.host.timerOn[size_t(id)] && r.wb->tm.on[size_t(id)]; }

// The countdown's time is up.
void expire(RecRunner& r) { r.wb->tm.TmTarget = Core::nowMs(); }

} // namespace

TEST(DateCmd, FieldsOfTheLocalCalendar) {
    RecRunner r;
    r.host.now = at(2023, 12, 24, 9, 30, 15);   // a Sunday
    r.run("$Y' $M' $D' $W' $h' $m' $s' E");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.printed, (QStringList{q(" 2023"), q(" 12"), q(" 24"), q(" 1"), q(" 9"), q(" 30"), q(" 15")}));
    r.host.now = at(2024, 3, 2, 23, 0);   // a Saturday
    r.run("$W E");
    EXPECT_EQ(r.X(), 7);
    EXPECT_EQ(r.IntX(), 7);

    // The real clock: every field in its range.
    RecRunner real;
    real.run("$Y' $M' $D' $W' $h' $m' $s' E");
    ASSERT_EQ(real.printed.size(), 7);
    const int lo[] = {2000, 1, 1, 1, 0, 0, 0}, hi[] = {9999, 12, 31, 7, 23, 59, 59};
    for (int i = 0; i < 7; ++i) {
        const int v = real.printed[i].trimmed().toInt();
        EXPECT_GE(v, lo[i]) << i;
        EXPECT_LE(v, hi[i]) << i;
    }

    RecRunner bad;
    bad.run("$x");
    ASSERT_TRUE(bad.failed());
    EXPECT_EQ(bad.report(), "$_");
    EXPECT_EQ(bad.proc(), "DateTr");
}

TEST(TimerCmd, Reports) {
    struct Case {
        const char* program;
        const char* report;
        int caret;   // the cursor stands before the T
    };
    const Case cases[] = {
        {"1 2 5 T%V0 :L1", "%V0 タイマーのときは無効", 6},
        {"5 T%CRT1 ", "%CRT1 タイマーのときは無効", 2},
        {"5 T%CP ", "%CP タイマーのときは無効", 2},
        {"5 T*x", "T*_  (,が必要)", 2},
        {"5 Tx", "T_", 2},
        {"TW8 1:00 %G1 :L1", "曜日 0 ～ 7", 0},
        {"TW1 24:00 %G1 :L1", "時 0 ～ 23", 0},
        {"Tw1 1:60 %G1 :L1", "分 0 ～ 59", 0},
        {"TD13/1 1:00 %G1 :L1", "月 1 ～ 12", 0},
        {"Td1/32 1:00 %G1 :L1", "日 1 ～ 31", 0},
        {"TD1/1 1:00 x", "Td(w)_ _  %_", 0},
        {"TW1 1 %G1", ":がない", 0},
        {"3000000 T%G1 :L1", "0 ≦ ⊿T ≦ 2147483 [Sec]", 8},
        {"5 T%G7 :L1", "ジャンプ先( :L_ )がない", 2},
        {"5 T%G10001 ", "G  範囲外  :LX  0 ≦ X ≦ 10000", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.run(c.program);
        ASSERT_TRUE(r.failed());
        EXPECT_EQ(r.report(), c.report);
        EXPECT_EQ(r.host.caret(), c.caret);
        EXPECT_TRUE(r.wb->TimerErrSw);
        for (TimerId id : {TimerId::Countdown, TimerId::Weekly, TimerId::Date}) EXPECT_FALSE(timerOn(r, id));
    }
}

TEST(TimerCmd, WeeklyAndDateTimersShowWhenTheyAct) {
    RecRunner r;
    r.run("TD12/25 9:30 %G5 Tw1 7:05 %MC E :L5");
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.wb->tm.T4Mssg, q("12月 25日 9時 30分 に %G5 が ON"));
    EXPECT_EQ(r.wb->tm.T3Mssg, q("日曜日 7時 5分 に %MC が ON"));
    EXPECT_EQ(r.lbl(Lbl2), "日曜日 7時 5分 に %MC が ON");
    EXPECT_EQ(r.lbl(Lbl11), "Tw");
    EXPECT_EQ(r.lbl(Lbl12), "TD");
    EXPECT_EQ(r.lbl(Lbl4), "Alt + Shift + Z  ⇒  All Timer OFF");
    EXPECT_TRUE(timerOn(r, TimerId::Date));
    EXPECT_EQ(r.host.timerInterval[size_t(TimerId::Date)], r.wb->set.TdDfT);
    EXPECT_EQ(r.wb->tm.PgStCnT4, 5);
    EXPECT_EQ(r.wb->PgON, 3);   // a timer-armed run has ended

    // Clicks: without Ctrl the description, with Ctrl the timer off.
    r.in.timerLabelClick(Lbl12, false);
    EXPECT_EQ(r.lbl(Lbl2), "12月 25日 9時 30分 に %G5 が ON");
    r.in.timerLabelClick(Lbl12, true);
    EXPECT_FALSE(timerOn(r, TimerId::Date));
    EXPECT_EQ(r.lbl(Lbl12), "");
    EXPECT_EQ(r.lbl(Lbl2), "DateTimer OFF");
    EXPECT_EQ(r.wb->tm.PgStCnT4, -1);
    r.in.timerLabelClick(Lbl11, false);
    EXPECT_EQ(r.lbl(Lbl2), "日曜日 7時 5分 に %MC が ON");
    r.in.allTimersOff();
    EXPECT_FALSE(timerOn(r, TimerId::Weekly));
    EXPECT_EQ(r.lbl(Lbl2), "All Timer OFF");
    EXPECT_EQ(r.wb->PgON, 0);

    // "%TwOF" and "%TdOF" from a program.
    RecRunner p;
    p.run("TW0 1:00 %MC %TwOF E");
    EXPECT_FALSE(timerOn(p, TimerId::Weekly));
    EXPECT_EQ(p.lbl(Lbl2), "WeekTimer OFF");
}

TEST(TimerCmd, PauseHaltsAndTheCountdownResumesTheRun) {
    RecRunner r;
    r.run("1 T*, 5", false);
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.wb->HLTON, Halt::VBCode);
    EXPECT_EQ(r.lbl(Lbl10), "Tm");
    EXPECT_EQ(r.lbl(Lbl2), "");   // below 5 seconds the pause is quiet
    EXPECT_TRUE(timerOn(r, TimerId::Countdown));
    EXPECT_EQ(r.host.timerInterval[size_t(TimerId::Countdown)], r.wb->set.TmDfT);
    // F11 during the pause does not resume it.
    r.in.KepStVB_Click();
    EXPECT_EQ(r.lbl(Lbl2), "プログラム実行中");
    r.in.timerTick(TimerId::Countdown);   // not yet
    EXPECT_TRUE(r.printed.isEmpty());
    EXPECT_EQ(r.wb->HLTON, Halt::VBCode);
    expire(r);
    r.in.timerTick(TimerId::Countdown);
    EXPECT_EQ(r.out(), " 5");
    EXPECT_EQ(r.wb->PgON, 0);
    EXPECT_EQ(r.lbl(Lbl10), "");
    EXPECT_FALSE(timerOn(r, TimerId::Countdown));

    // Ten seconds say so, count down and say "Tm OFF" when they end.
    RecRunner l;
    l.run("-10 T*, 6", false);
    EXPECT_EQ(l.lbl(Lbl2), "プログラムを 10秒間 一時停止");
    l.in.timerTick(TimerId::Countdown);
    EXPECT_EQ(l.lbl(Lbl2).rfind("プログラムを 10秒間 一時停止   ", 0), 0u) << l.lbl(Lbl2);
    EXPECT_NE(l.lbl(Lbl2).find("[Sec]"), std::string::npos);
    l.in.timerLabelClick(Lbl10, false);   // the remaining seconds off
    EXPECT_EQ(l.lbl(Lbl2), "");
    expire(l);
    l.in.timerTick(TimerId::Countdown);
    EXPECT_EQ(l.out(), " 6");
}

TEST(TimerCmd, CountdownSurvivesAKeyHaltAndResumesWithF11) {
    RecRunner r;
    bool pressed = false;
    r.host.onYield = [&] {
        if (!pressed && r.wb->PgON == 2) {
            pressed = true;
            r.in.EscKeyDown();
        }
    };
    r.run("10 T%MC 1' 2", false);
    r.host.onYield = nullptr;
    ASSERT_FALSE(r.failed()) << r.report();
    EXPECT_EQ(r.lbl(Lbl10), "HLT");
    EXPECT_EQ(r.lbl(Lbl2), "Tm 再開 ⇒ F11, F12");
    EXPECT_FALSE(timerOn(r, TimerId::Countdown));
    const int64_t left = r.wb->tm.TmLeft;
    EXPECT_GT(left, 8000);
    r.wb->MMmry[3] = 9;

    r.in.KepStVB_Click();   // F11: the countdown goes on, the run stays halted
    EXPECT_EQ(r.lbl(Lbl10), "Tm");
    EXPECT_TRUE(timerOn(r, TimerId::Countdown));
    EXPECT_NE(r.wb->HLTON, Halt::None);
    EXPECT_NEAR(double(r.wb->tm.TmTarget - Core::nowMs()), double(left), 1000);
    EXPECT_EQ(r.out(), " 1");

    expire(r);
    r.in.timerTick(TimerId::Countdown);   // the action, then the run resumes
    EXPECT_EQ(r.wb->MMmry[3], 0);
    EXPECT_EQ(r.out(), " 1\n 2");
    EXPECT_EQ(r.wb->PgON, 0);
}

TEST(TimerCmd, ProgramOffStopsTheCountdownAndAnErrorStopsEveryTimer) {
    RecRunner r;
    r.host.onYield = [&] {
        if (r.wb->PgON == 2) r.in.ProgramOff();
    };
    r.run("10 T%MC 1' 2");
    r.host.onYield = nullptr;
    EXPECT_FALSE(timerOn(r, TimerId::Countdown));
    EXPECT_EQ(r.lbl(Lbl10), "");
    EXPECT_EQ(r.lbl(Lbl2), "Program Off");
    EXPECT_EQ(r.wb->PgON, 0);

    RecRunner e;
    e.run("TD12/25 9:30 %G5 Tw0 1:00 %G5 10 T%G5 :L5 1/0=");
    ASSERT_TRUE(e.failed());
    for (TimerId id : {TimerId::Countdown, TimerId::Weekly, TimerId::Date}) EXPECT_FALSE(timerOn(e, id));
    for (LabelId id : {Lbl10, Lbl11, Lbl12}) EXPECT_EQ(e.lbl(id), "");
    EXPECT_EQ(e.wb->tm.PgStCnT2, -1);
    EXPECT_EQ(e.wb->tm.PgStCnT3, -1);
    EXPECT_EQ(e.wb->tm.PgStCnT4, -1);
    EXPECT_EQ(e.wb->PgON, 0);
}

TEST(TimerCmd, ActionCountdownWaitsForTheRunAndRestartsAtTheLabelOfTheCurrentText) {
    RecRunner r;
    r.run("1 T%G1 7 :L1 8");
    EXPECT_EQ(r.out(), " 8");
    EXPECT_EQ(r.wb->PgON, 3);
    // The text is edited before the timer fires: label 1 is elsewhere now.
    r.host.edit(QStringLiteral("5 :L1 6"));
    r.printed.clear();
    expire(r);
    r.in.timerTick(TimerId::Countdown);
    EXPECT_EQ(r.out(), " 6");
    EXPECT_EQ(r.wb->PgON, 0);
    EXPECT_EQ(r.wb->PgStCntrl, -2);
}

TEST(TimerCmd, WeeklyAndDateMinutesAreNotSkippedByLateTicks) {
    struct Case {
        const char* program;
        QDateTime armed, quiet, fires;
    };
    const Case cases[] = {
        // "at or after" across midnight: the tick after 23:59 comes on Monday.
        {"TW1 23:59 %MC ", at(2023, 12, 24, 23, 58, 50), at(2023, 12, 24, 23, 58, 55), at(2023, 12, 25, 0, 0, 10)},
        // "only that minute", checked less often than once a minute.
        {"Tw1 10:00 %MC ", at(2023, 12, 24, 9, 59, 30), at(2023, 12, 24, 9, 59, 59), at(2023, 12, 24, 10, 1, 5)},
        // Armed after the minute on Monday: the next Monday.
        {"Tw2 7:30 %MC ", at(2023, 12, 25, 7, 31), at(2023, 12, 26, 7, 30), at(2024, 1, 1, 7, 30, 20)},
        // Armed on Sunday after the time with "W": at once.
        {"TW1 7:30 %MC ", at(2023, 12, 24, 8, 0), at(2023, 12, 24, 8, 0), at(2023, 12, 24, 8, 0, 1)},
        {"Td12/24 23:59 %MC ", at(2023, 12, 24, 23, 58), at(2023, 12, 24, 23, 58, 59), at(2023, 12, 25, 0, 0, 30)},
        {"TD12/24 23:59 %MC ", at(2023, 12, 23, 12, 0), at(2023, 12, 24, 23, 58), at(2023, 12, 24, 23, 59, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        RecRunner r;
        r.host.now = c.armed;
        r.run(c.program);
        ASSERT_FALSE(r.failed()) << r.report();
        const TimerId id = QByteArray(c.program).toLower().startsWith("tw") ? TimerId::Weekly : TimerId::Date;
        ASSERT_TRUE(timerOn(r, id));
        if (c.quiet != c.armed) {
            r.host.now = c.quiet;
            r.in.timerTick(id);
            EXPECT_TRUE(timerOn(r, id));
        }
        r.wb->MMmry[1] = 4;
        r.host.now = c.fires;
        r.in.timerTick(id);
        EXPECT_FALSE(timerOn(r, id));
        EXPECT_EQ(r.wb->MMmry[1], 0);   // the action ran, once
        EXPECT_EQ(r.lbl(Lbl2), "Mメモリを消去");
    }
}

// A T command ends an F3 search pass: the counters start again.
TEST(TimerCmd, TimerCommandEndsTheRepeatSearch) {
    const char* const programs[] = {"10 T%MC E", "1 T*, E", "TW0 1:00 %MC E", "TD1/1 1:00 %MC E"};
    for (const char* p : programs) {
        SCOPED_TRACE(p);
        RecRunner r;
        // Halted before the T, the search state is set as F3 leaves it.
        r.run(QStringLiteral(", ") + QString::fromUtf8(p), false);
        ASSERT_EQ(r.wb->HLTON, Halt::VBCode);
        r.wb->sr.SrchF3 = true;
        r.wb->sr.FndCnt = 4;
        r.wb->sr.lastHit = 12;
        r.in.KepStVB_Click();
        ASSERT_FALSE(r.failed()) << r.report();
        EXPECT_FALSE(r.wb->sr.SrchF3);
        EXPECT_EQ(r.wb->sr.FndCnt, 0);
        EXPECT_EQ(r.wb->sr.lastHit, 0);
        r.in.allTimersOff();
    }
}

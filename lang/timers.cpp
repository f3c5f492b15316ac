// The date command "$", the timer command "T" and the three timers it arms:
// the countdown Tm (Timer2, also the pause "T*,"), the weekly timer Tw
// (Timer3) and the date timer Td (Timer4). The countdown runs on the
// monotonic clock; the weekly and date timers read the local calendar.
#include "lang/interp.h"
#include "base/numtext.h"
#include "lang/textarg.h"
#include "lang/comm_cmds.h"
#include "search/search.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace morva {
namespace {

const QString kTimerTr = QStringLiteral("TimerTr");
const QString kTmrTr = QStringLiteral("TmrTr");

// Index of a timer in the shared on[] array, so the enum's values must stay in step with that
// array.
size_t slot(TimerId id) { return size_t(id); }

// The weekday of the language: 1 Sunday .. 7 Saturday (Qt: 1 Monday .. 7 Sunday).
int weekday(const QDate& d) { return d.dayOfWeek() % 7 + 1; }

// A local wall-clock minute as one number.
int64_t minuteOf(const QDate& d, int hour, int minute) { return d.toJulianDay() * 1440 + hour * 60 + minute; }
int64_t minuteOf(const QDateTime& t) { return minuteOf(t.date(), t.time().hour(), t.time().minute()); }

bool isKeyHalt(Halt h) { return h == Halt::DllKey || h == Halt::DllFrmKey || h == Halt::FrmKey; }
// The halts that TmrTr ends with HltOffTr. A weekly or date tick may fire during one of these even
// while PgON is 2.
bool isCodeHalt(Halt h) { return h == Halt::DllCode || h == Halt::VBCode; }

const QString kTimerOffHint = QStringLiteral("Alt + Shift + Z  ⇒  All Timer OFF");

} // namespace

// ---------------------------------------------------------------- "$"

bool Interp::DateTr(char16_t letter, int32_t& value) {
    // The clock is read once, so the date and the time belong to the same moment. Two separate
    // calls can still fall on either side of a second or of midnight.
    const QDateTime now = h.localNow();
    const QDate d = now.date();
    const QTime t = now.time();
    switch (letter) {
    case u's': value = t.second(); return true;
    case u'm': value = t.minute(); return true;
    case u'h': value = t.hour(); return true;
    case u'W': value = weekday(d); return true;
    case u'D': value = d.day(); return true;
    case u'M': value = d.month(); return true;
    case u'Y': value = d.year(); return true;
    default:
        err(QStringLiteral("$_"), kErMsg, QStringLiteral("DateTr"));
        return false;
    }
}

// ---------------------------------------------------------------- "T"

void Interp::TimerTr() {
    // Reads the command from left to right: the kind letter, the time fields of that kind, then
    // the action (% with a name, or *,). Nothing is armed until every check has passed. X supplies
    // the countdown's seconds, and its sign is ignored.
    TimerState& t = w.tm;
    // The flag stays set when any check below fails, and only a completed arming clears it here.
    // While it is set, further T commands return at once and weekly and date ticks do not fire.
    if (w.TimerErrSw) return;
    // Every report below is a timer error: it places the cursor at the T.
    w.TimerErrSw = true;
    auto fail = [&](const QString& text) { err(text, kErMsg, kTimerTr); };

    w.PgON = 2;
    t.TmSec = std::fabs(w.X());
    const int32_t tPos = w.PgPt;
    w.TimerErrPos = tPos;
    // A scheduled run must not find an F3 pass half done.
    search::resetRepeat(*this);
    w.tx.FlFrmSz = -10;

    ++w.PgPt;
    t.T234S = at(w.PgPt);
    const char16_t kind = t.T234S;
    const bool weekly = kind == u'W' || kind == u'w';
    const bool date = kind == u'D' || kind == u'd';

    // A number read by the text scan up to a delimiter, rounded.
    auto fieldUpTo = [&](char16_t delim, double& v) {
        const char16_t d[1] = {delim};
        ChrTr(1, 1, QStringView(d, 1), LineEnd::Er, EndMode::ED);
        if (w.ErrStop) return false;
        // Text without a number gives 0, so an empty hour passes as midnight while an empty month
        // is refused by the 1 to 12 test. In the default rounding mode halves go to the even
        // number: 2.5 becomes 2.
        v = std::nearbyint(leadingNumber(w.rc.ArgText));
        return true;
    };
    auto number = [&](double& v) {
        NmbrTr(1, Scan::General);
        if (w.ErrStop) return false;
        v = std::nearbyint(w.NmbrVal);
        return true;
    };

    if (weekly) {
        t.TwChN = tPos;
        // A capital letter fires at the set minute or at any later time that day. A small letter
        // fires for that minute only. The date timer treats D and d the same way.
        t.Tmrw0 = kind == u'W';
        skipBlanks(1);
        const char16_t c = at(w.PgPt);
        if (!(c >= u'0' && c <= u'7')) return fail(QStringLiteral("曜日 0 ～ 7"));
        // 0 stands for every day and 1 to 7 for Sunday to Saturday, the same numbering as
        // weekday() and the days[] table below.
        t.T3I1 = int16_t(c - u'0');
        double hour = 0, minute = 0;
        if (!fieldUpTo(u':', hour)) return;
        if (!(hour >= 0 && hour <= 23)) return fail(QStringLiteral("時 0 ～ 23"));
        t.T3I2 = int16_t(hour);
        if (!number(minute)) return;
        if (!(minute >= 0 && minute <= 59)) return fail(QStringLiteral("分 0 ～ 59"));
        t.T3I3 = int16_t(minute);
        skipBlanks(1);
    } else if (date) {
        t.TdChN = tPos;
        t.Tmrd0 = kind == u'D';
        double month = 0, day = 0, hour = 0, minute = 0;
        if (!fieldUpTo(u'/', month)) return;
        if (!(month >= 1 && month <= 12)) return fail(QStringLiteral("月 1 ～ 12"));
        if (!number(day)) return;
        if (!(day >= 1 && day <= 31)) return fail(QStringLiteral("日 1 ～ 31"));
        if (!fieldUpTo(u':', hour)) return;
        if (!(hour >= 0 && hour <= 23)) return fail(QStringLiteral("時 0 ～ 23"));
        if (!number(minute)) return;
        if (!(minute >= 0 && minute <= 59)) return fail(QStringLiteral("分 0 ～ 59"));
        // The four values are stored together after the last check, so a refused field leaves the
        // previous ones intact. The day is tested against 31 and not against the month, which lets
        // 2/29 be set in a common year.
        t.T4I1 = int16_t(month);
        t.T4I2 = int16_t(day);
        t.T4I3 = int16_t(hour);
        t.T4I4 = int16_t(minute);
        skipBlanks(1);
    } else {
        t.TmChN = tPos;
    }

    const char16_t action = at(w.PgPt);
    t.TmrOnName = QString(QChar(action));
    if (action == u'%') {
        ChrTr(1, 0, u" ,", LineEnd::Sr, EndMode::ED);
        if (w.ErrStop) return;
        const QString name = w.rc.ArgText;
        t.TmrOnName = QStringLiteral("%") + name;
        w.tx.L2Cptn = t.TmrOnName;
        --w.PgPt;
        if (name.startsWith(u'G')) {
            // %G keeps a label number, not a text position; restartPosition looks the position up
            // when the timer fires. The range tests come before the table is indexed, so LblPt is
            // read only for 0 to 10000. An entry below 1 means the label is absent.
            const double n = std::nearbyint(leadingNumber(QStringView(name).mid(1)));
            if (n > 10000) return err(QStringLiteral("G"), QStringLiteral("LEr"), kTimerTr);
            if (!(n >= 0) || w.LblPt[size_t(n)] < 1) return fail(QStringLiteral("ジャンプ先( :L_ )がない"));
            (weekly ? t.PgStCnT3 : date ? t.PgStCnT4 : t.PgStCnT2) = int32_t(n);
        }
        if (name == u"V0" || name == u"CP" || name == u"CJ" || name == u"CG" || name.startsWith(QStringLiteral("CRT")))
            return fail(t.TmrOnName + QStringLiteral(" タイマーのときは無効"));
    } else if (action == u'*') {
        if (at(w.PgPt + 1) != u',') return fail(QStringLiteral("T*_  (,が必要)"));
    } else {
        return fail(weekly || date ? QStringLiteral("Td(w)_ _  %_") : QStringLiteral("T_"));
    }

    if (action == u'%' && weekly) {
        t.T3TmrOnNm = t.TmrOnName;
        static const char* const days[] = {"毎日 ",   "日曜日 ", "月曜日 ", "火曜日 ",
                                           "水曜日 ", "木曜日 ", "金曜日 ", "土曜日 "};
        t.T3Mssg = QString::fromUtf8(days[t.T3I1]) + QString::number(t.T3I2) + QStringLiteral("時 ") +
                   QString::number(t.T3I3) + QStringLiteral("分 に ") + t.TmrOnName + QStringLiteral(" が ON");
        // One minute before now, so the arming minute itself still counts. Armed at 10:30:50 for
        // 10:30, the timer fires even if its first tick comes at 10:31.
        t.T3Seen = minuteOf(h.localNow()) - 1;
        t.on[slot(TimerId::Weekly)] = true;
        h.startIntervalTimer(TimerId::Weekly, w.set.TwDfT);
        setLbl(Lbl11, QStringLiteral("T") + QChar(kind));
        setLbl(Lbl4, kTimerOffHint);
        setLbl(Lbl2, t.T3Mssg);
        w.TimerErrSw = false;
        return;
    }
    if (action == u'%' && date) {
        t.T4TmrOnNm = t.TmrOnName;
        t.T4Mssg = QString::number(t.T4I1) + QStringLiteral("月 ") + QString::number(t.T4I2) + QStringLiteral("日 ") +
                   QString::number(t.T4I3) + QStringLiteral("時 ") + QString::number(t.T4I4) +
                   QStringLiteral("分 に ") + t.TmrOnName + QStringLiteral(" が ON");
        t.T4Seen = minuteOf(h.localNow()) - 1;
        t.on[slot(TimerId::Date)] = true;
        h.startIntervalTimer(TimerId::Date, w.set.TdDfT);
        setLbl(Lbl12, QStringLiteral("T") + QChar(kind));
        setLbl(Lbl4, kTimerOffHint);
        setLbl(Lbl2, t.T4Mssg);
        w.TimerErrSw = false;
        return;
    }

    // The countdown, and every pause.
    t.Tmr2Sw = action == u'%' ? 1 : 2;
    // Shorter waits build no message, so their ticks do not rewrite Lbl2. countdownOff uses the
    // same limit of 5 for its own notice; change both together.
    if (t.TmSec >= 5) {
        if (t.TmSec > 2147483) return fail(QStringLiteral("0 ≦ ⊿T ≦ 2147483 [Sec]"));
        t.T2Mssg = action == u'*' ? QStringLiteral("プログラムを ") + numText(t.TmSec) + QStringLiteral("秒間 一時停止")
                                  : numText(t.TmSec) + QStringLiteral("秒後に ") + t.TmrOnName + QStringLiteral(" が ON");
    }
    // An absolute moment in milliseconds: 2.5 seconds gives now + 2500 + 10. Ticks compare against
    // it, so the tick interval affects how late the countdown fires but adds up no error.
    t.TmTarget = nowMs() + std::llround(t.TmSec * 1000) + 10;
    t.T2TmrOnNm = t.TmrOnName;
    setLbl(Lbl10, QStringLiteral("Tm"));
    setLbl(Lbl2, t.T2Mssg);
    t.Tmr2DfShw = true;
    t.on[slot(TimerId::Countdown)] = true;
    h.startIntervalTimer(TimerId::Countdown, w.set.TmDfT);
    w.TimerErrSw = false;
}

// ---------------------------------------------------------------- ticks

void Interp::timerTick(TimerId id) {
    // The ticks only poll; the due time is tested here. A due timer is switched off before its
    // action runs, so that the action can arm the same timer again without being undone
    // afterwards.
    TimerState& t = w.tm;
    // Timer2 also carries a reception's request to release a halt.
    const bool release = id == TimerId::Countdown && w.cm.CmcHLTOff == 1;
    if (!t.on[slot(id)] && !release) return;
    if (id == TimerId::Countdown) {
        const int64_t now = nowMs();
        // Whole seconds, cut off rather than rounded: with 4999 ms left it shows 4.
        if (t.on[slot(id)] && t.Tmr2DfShw && !t.T2Mssg.isEmpty())
            setLbl(Lbl2, t.T2Mssg + QStringLiteral("   ") + QString::number((t.TmTarget - now) / 1000) +
                             QStringLiteral("[Sec]"));
        if (release) {
            // Taken at once. An armed countdown stays armed on the timer
            // (firing it here would drop its action or turn the resumption
            // into its restart); without one the timer stops.
            w.cm.CmcHLTOff = 2;
            if (!t.on[slot(id)]) h.stopIntervalTimer(TimerId::Countdown);
            w.PgStCntrl = -1;
            TmrTr(QString());
            return;
        }
        // An action waits for the end of the run that armed it.
        if (w.PgON != 0 && (t.Tmr2Sw == 0 || (t.Tmr2Sw == 1 && w.PgON == 2))) return;
        // A countdown that runs out during a key halt is not lost. It stays armed, and the first
        // tick after the halt finds it due.
        if (isKeyHalt(w.HLTON) || now < t.TmTarget) return;
        // The label number must be taken before countdownOff, which resets it to -1. The action is
        // copied because running it may arm the timer anew and overwrite T2TmrOnNm.
        w.PgStCntrl = t.PgStCnT2;
        const QString action = t.T2TmrOnNm;
        countdownOff();
        w.TimerErrPos = t.TmChN;
        TmrTr(action);
        return;
    }

    // Weekly and date: a minute counts once, however late the tick that
    // sees it comes, and a tick within the minute still finds it.
    const bool weekly = id == TimerId::Weekly;
    const QDateTime nowT = h.localNow();
    const QDate today = nowT.date();
    const int64_t nowMin = minuteOf(nowT);
    int64_t& seen = weekly ? t.T3Seen : t.T4Seen;
    const int64_t before = seen;
    // Moved forward even when the tests below turn the tick away. A small-letter timer whose
    // minute goes by during a long run is therefore dropped, while a capital one still fires later
    // that day.
    seen = nowMin - 1;
    if (w.TimerErrSw) return;
    if (w.PgON == 2 && !isCodeHalt(w.HLTON)) return;

    const int hour = weekly ? t.T3I2 : t.T4I3, minute = weekly ? t.T3I3 : t.T4I4;
    const int nowHM = nowT.time().hour() * 60 + nowT.time().minute(), target = hour * 60 + minute;
    const bool atOrAfter = weekly ? t.Tmrw0 : t.Tmrd0;
    const bool todayMatches = weekly ? (t.T3I1 == 0 || t.T3I1 == weekday(today))
                                     : (today.month() == t.T4I1 && today.day() == t.T4I2);
    // Armed at 15:00 for 9:00 today, W fires at its first tick because 900 >= 540, whereas w waits
    // for the next matching day.
    bool fire = todayMatches && (atOrAfter ? nowHM >= target : nowHM == target);
    if (!fire) {
        // The latest moment of the timer at or before now.
        int64_t latest = -1;
        if (weekly) {
            // Eight days are tried, today and the seven before. On a Monday at 8:00 a timer for
            // Monday 9:00 is still ahead today, so its latest moment is found only at k = 7.
            for (int k = 0; k <= 7 && latest < 0; ++k) {
                const QDate d = today.addDays(-k);
                const int64_t m = minuteOf(d, hour, minute);
                if ((t.T3I1 == 0 || t.T3I1 == weekday(d)) && m <= nowMin) latest = m;
            }
        } else {
            // February 29 can be eight years apart, as from 2096 to 2104, since 2100 is no leap
            // year. Years without the date are skipped.
            for (int y = today.year(); y >= today.year() - 8 && latest < 0; --y) {
                const QDate d(y, t.T4I1, t.T4I2);
                if (!d.isValid()) continue;
                const int64_t m = minuteOf(d, hour, minute);
                if (m <= nowMin) latest = m;
            }
        }
        // Catches a minute that no tick saw. If the last tick was at 10:28, before is 10:27; a
        // tick at 11:05 finds the 10:30 moment later than that and fires.
        fire = latest > before;
    }
    if (!fire) return;
    if (weekly) {
        w.PgStCntrl = t.PgStCnT3;
        const QString action = t.T3TmrOnNm;
        weeklyOff();
        w.TimerErrPos = t.TwChN;
        TmrTr(action);
    } else {
        w.PgStCntrl = t.PgStCnT4;
        const QString action = t.T4TmrOnNm;
        dateOff();
        w.TimerErrPos = t.TdChN;
        TmrTr(action);
    }
}

// Runs what has come due. A release or a pause goes straight to the resumption at the end, %G
// starts the run at its label and returns without it, and other % names are executed as a command
// first. PgStCntrl must already hold the label number.
void Interp::TmrTr(const QString& action) {
    try {
        if (w.cm.CmcHLTOff == 2) {
            // A reception's release: receiving goes on before the run does,
            // which may wait for the line again at once.
            commHaltTaken(*this);
        } else if (action.startsWith(u'*')) {
            // The pause: the resumption below.
        } else if (action.startsWith(QStringLiteral("%G"))) {
            if (w.CallName == Caller::DLL) KepStDllTr();
            else KepStVBTr();
            return;
        } else if (action.startsWith(u'%')) {
            w.rc.CntrlSX = action.mid(1);
            CntrlExec();
            if (w.ErrStop) return;
        } else {
            w.TimerErrSw = true;
            err(QStringLiteral("_  T_"), kErMsg, kTmrTr);
            return;
        }
        h.yield();
        if (w.PgON != 0 && isCodeHalt(w.HLTON)) HltOffTr();
    } catch (const VbFault& f) {
        // The fault ends here instead of leaving the tick, and it is reported as a timer error, at
        // the T that armed the timer.
        w.TimerErrSw = true;
        fault(f.number, kTmrTr);
    }
}

int32_t Interp::restartPosition(bool engine) {
    // The label table of the text as it is now: an edit since the timer was
    // armed must not start the run at a stale position.
    LblScan();
    if (w.ErrStop) return 0;
    // PgStCntrl is -1 when no label was given; the clamp turns that into entry 0, so the index
    // stays inside the table.
    const int32_t p = w.LblPt[size_t(std::clamp(w.PgStCntrl, 0, 10000))];
    if (engine) return p > 0 ? p - 2 : 0;   // the offset of the label's last digit; 0 when absent
    return p > 0 ? p : 1;
}

// ---------------------------------------------------------------- halts

void Interp::holdCountdown() {
    // Keeps the remaining time rather than the target, never below zero. The text HLT in Lbl10 is
    // also the mark by which releaseCountdown knows that a countdown is held, so the two must use
    // the same word.
    TimerState& t = w.tm;
    if (!t.on[slot(TimerId::Countdown)]) return;
    t.TmLeft = std::max<int64_t>(t.TmTarget - nowMs(), 0);
    t.on[slot(TimerId::Countdown)] = false;
    h.stopIntervalTimer(TimerId::Countdown);
    setLbl(Lbl10, QStringLiteral("HLT"));
}

bool Interp::releaseCountdown() {
    TimerState& t = w.tm;
    if (w.lbl[Lbl10] != u"HLT") return false;
    setLbl(Lbl10, QStringLiteral("Tm"));
    // The length of the halt does not count: with 8 seconds left at the halt, 8 seconds remain
    // after it, however long it lasted.
    t.TmTarget = nowMs() + t.TmLeft;
    w.HLTON = w.HltOff;
    t.on[slot(TimerId::Countdown)] = true;
    h.startIntervalTimer(TimerId::Countdown, w.set.TmDfT);
    h.setPointer(Pointer::Default);
    return true;
}

// Stops the timers without touching PgON or the notice in Lbl2, unlike allTimersOff. Clearing
// Lbl10 also removes the HLT mark, so a held countdown can no longer be released.
void Interp::stopAllTimers() {
    TimerState& t = w.tm;
    for (TimerId id : {TimerId::Countdown, TimerId::Weekly, TimerId::Date}) {
        t.on[slot(id)] = false;
        h.stopIntervalTimer(id);
    }
    h.stopShowTimer();
    t.PgStCnT2 = t.PgStCnT3 = t.PgStCnT4 = -1;
    clearLbl(Lbl10);
    clearLbl(Lbl11);
    clearLbl(Lbl12);
}

// ---------------------------------------------------------------- off

void Interp::countdownOff() {
    TimerState& t = w.tm;
    t.on[slot(TimerId::Countdown)] = false;
    h.stopIntervalTimer(TimerId::Countdown);
    t.PgStCnT2 = -1;
    t.T2Mssg.clear();
    clearLbl(Lbl10);
    // PgON steps from 2 to 1 or from 3 to 0 and otherwise stays. Tmr2Sw is kept on the step from 2
    // to 1 and reset in the other cases.
    if (w.PgON == 2) {
        w.PgON = 1;
    } else {
        t.Tmr2Sw = 0;
        if (w.PgON == 3) w.PgON = 0;
    }
    if (t.TmSec >= 5) {
        setLbl(Lbl2, QStringLiteral("Tm OFF"));
        clearLbl(Lbl4);
    }
}

// Resets the label number, so a caller that is about to run the action must take PgStCnT3 first,
// as timerTick does.
void Interp::weeklyOff() {
    TimerState& t = w.tm;
    t.on[slot(TimerId::Weekly)] = false;
    h.stopIntervalTimer(TimerId::Weekly);
    t.PgStCnT3 = -1;
    t.T3Mssg.clear();
    clearLbl(Lbl11);
    if (w.PgON == 2) w.PgON = 1;
    else if (w.PgON == 3) w.PgON = 0;
    setLbl(Lbl2, QStringLiteral("WeekTimer OFF"));
    clearLbl(Lbl4);
}

void Interp::dateOff() {
    TimerState& t = w.tm;
    t.on[slot(TimerId::Date)] = false;
    h.stopIntervalTimer(TimerId::Date);
    t.PgStCnT4 = -1;
    t.T4Mssg.clear();
    clearLbl(Lbl12);
    if (w.PgON == 2) w.PgON = 1;
    else if (w.PgON == 3) w.PgON = 0;
    setLbl(Lbl2, QStringLiteral("DateTimer OFF"));
    clearLbl(Lbl4);
}

// Each call writes its own notice, so the common one has to come last. Three calls move PgON no
// further than one would, because 1 and 0 are left alone.
void Interp::allTimersOff() {
    countdownOff();
    weeklyOff();
    dateOff();
    h.stopShowTimer();
    h.showMainWindow();
    setLbl(Lbl2, QStringLiteral("All Timer OFF"));
}

void Interp::timerLabelClick(LabelId id, bool ctrl) {
    TimerState& t = w.tm;
    const TimerId timer = id == Lbl10 ? TimerId::Countdown : id == Lbl11 ? TimerId::Weekly : TimerId::Date;
    // A held countdown is not on, so clicks on its HLT label do nothing.
    if (!t.on[slot(timer)]) return;
    if (ctrl) {
        if (timer == TimerId::Countdown) countdownOff();
        else if (timer == TimerId::Weekly) weeklyOff();
        else dateOff();
        return;
    }
    if (timer == TimerId::Countdown) {
        t.Tmr2DfShw = !t.Tmr2DfShw;
        // Switching the display off clears the line at once; switching it on leaves the writing to
        // the next tick.
        if (!t.Tmr2DfShw) clearLbl(Lbl2);
    } else {
        setLbl(Lbl2, timer == TimerId::Weekly ? t.T3Mssg : t.T4Mssg);
    }
}

} // namespace morva

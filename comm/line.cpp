// Port and control settings, the line's start and end, the modem commands
// and the line's error events.
#include "comm/line.h"
#include "comm/receive.h"
#include "base/cp932.h"
#include "base/workbench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace morva::comm {

namespace {

const QString kNPg = QStringLiteral("ErMsgNPg");
const QString kNotOn = QStringLiteral("RS-232C が ON でない");

// Names the separator for the error message; blanks and tabs would be invisible there, so they are
// spelled out.
QString separatorName(QChar c) {
    if (c == u' ') return QStringLiteral("空白");
    if (c == QChar(0x3000)) return QStringLiteral("空白(日本字)");
    if (c == u'\t') return QStringLiteral("タブ");
    if (c == u'&') return QStringLiteral("＆");
    return QString(c);
}

// The program's own texts for the line: all of them have a CP932 code.
QByteArray lineText(const QString& t) { return cp932::encode(t).bytes; }

} // namespace

// ---------------------------------------------------------------- fields

bool scanField(Core& in, const QString& t, qsizetype& pos, QChar sep, QString& field) {
    while (pos < t.size() && t[pos] == u' ' && sep != u' ') ++pos;
    // Leading blanks are dropped unless the blank is itself the separator, but trailing ones stay:
    // " 12 ," gives "12 ".
    const qsizetype start = pos;
    while (pos < t.size() && t[pos] != sep && t[pos] != u'\r') ++pos;
    // A carriage return stops the scan like the end of the text, so a field never runs into the
    // next line. On success pos stands on the separator, and the caller must step over it before
    // the next field.
    if (pos >= t.size() || t[pos] != sep) {
        in.err(separatorName(sep) + QStringLiteral("がない"), kNPg, QStringLiteral("CmmcChTr1SLE"));
        return false;
    }
    field = t.mid(start, pos - start);
    return true;
}

// Takes the longest number at the start of the text and ignores the rest: "12abc" gives 12 and
// "abc" gives 0. A value too large for a double gives 0 as well, so callers cannot tell a bad text
// from a real zero except by their range checks.
double fieldNumber(QStringView f) {
    qsizetype i = 0;
    if (i < f.size() && (f[i] == u'+' || f[i] == u'-')) ++i;
    const qsizetype digitsFrom = i;
    while (i < f.size() && f[i].isDigit() && f[i].unicode() < 0x80) ++i;
    if (i < f.size() && f[i] == u'.') {
        ++i;
        while (i < f.size() && f[i].isDigit() && f[i].unicode() < 0x80) ++i;
    }
    // A sign or a point without a digit is no number: "", "+" and "-." all end here.
    if (i == digitsFrom || (i == digitsFrom + 1 && f[digitsFrom] == u'.')) return 0;
    // The exponent counts only when a digit follows, and i moves on only then: "2E+" gives 2,
    // "2E+3" gives 2000.
    qsizetype e = i;
    if (e < f.size() && (f[e] == u'E' || f[e] == u'e')) {
        qsizetype k = e + 1;
        if (k < f.size() && (f[k] == u'+' || f[k] == u'-')) ++k;
        if (k < f.size() && f[k].isDigit()) {
            while (k < f.size() && f[k].isDigit()) ++k;
            i = k;
        }
    }
    bool ok = false;
    const double v = f.left(i).toString().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

// Stricter than fieldNumber(): a wrong start or a broken exponent is reported as an error. The
// first character of the field is passed over unread, so "X12" gives 12.
bool readNumber(Core& in, const QString& field, double& value) {
    const QString proc = QStringLiteral("CmmcNTr");
    qsizetype i = 1;
    while (i < field.size() && field[i] == u' ') ++i;
    const QChar first = i < field.size() ? field[i] : QChar();
    if (!(first.isDigit() || first == u'+' || first == u'-' || first == u'.')) {
        in.err(QStringLiteral("数字でない [") + (first.isNull() ? QString() : QString(first)) + QChar(']'), kNPg, proc);
        return false;
    }
    const qsizetype from = i++;
    auto isDigitAt = [&](qsizetype k) { return k < field.size() && field[k] >= u'0' && field[k] <= u'9'; };
    // Collects digits, points and exponents with a capital E, and stops without an error at
    // anything else: "X1-2" gives 1. A second point is collected too, but fieldNumber() then reads
    // "1.2.3" as 1.2.
    for (;;) {
        if (isDigitAt(i) || (i < field.size() && field[i] == u'.')) { ++i; continue; }
        if (i < field.size() && field[i] == u'E') {
            // Steps over the E and its first digit together; further digits are taken by the next
            // rounds.
            if (isDigitAt(i + 1)) { i += 2; continue; }
            if (i + 1 < field.size() && (field[i + 1] == u'+' || field[i + 1] == u'-')) {
                if (!isDigitAt(i + 2)) {
                    in.err(QStringLiteral("E+_,  E-_"), kNPg, proc);
                    return false;
                }
                i += 3;
                continue;
            }
            in.err(QStringLiteral("E_,  E_"), kNPg, proc);
            return false;
        }
        break;
    }
    const QString taken = field.mid(from, i - from);
    if (taken == u"+" || taken == u"-" || taken == u".") {
        in.err(QStringLiteral("+ - ."), kNPg, proc);
        return false;
    }
    value = fieldNumber(taken);
    return true;
}

// The port number counts from 1; outside 1 to 16 the path is empty. The order of this table must
// match the one in initialiseFromSettings().
QString devicePath(const Settings& s, int n) {
    const QString* const d[] = {&s.CmDv1,  &s.CmDv2,  &s.CmDv3,  &s.CmDv4,  &s.CmDv5,  &s.CmDv6,
                                &s.CmDv7,  &s.CmDv8,  &s.CmDv9,  &s.CmDv10, &s.CmDv11, &s.CmDv12,
                                &s.CmDv13, &s.CmDv14, &s.CmDv15, &s.CmDv16};
    return n >= 1 && n <= 16 ? *d[n - 1] : QString();
}

// ---------------------------------------------------------------- settings

namespace {

// "19200,N,8,1" as the port takes it; false when it is no such text.
bool parseLineSettings(const QString& text, SerialConfig& c) {
    // All four parts are checked before c is touched, so a refused text leaves the caller's values
    // as they were.
    const QStringList f = text.split(u',');
    if (f.size() != 4) return false;
    bool ok = false;
    const QString baud = f[0].trimmed();
    const int32_t b = baud.toInt(&ok);
    if (!ok || b < 50 || b > 4000000) return false;
    const QString p = f[1].trimmed().toUpper();
    if (p.size() != 1 || !QStringLiteral("NEOMS").contains(p)) return false;
    const int d = f[2].trimmed().toInt(&ok);
    if (!ok || d < 5 || d > 8) return false;
    const QString s = f[3].trimmed();
    // 1.5 stop bits exist on Windows ports only.
    if (s != u"1" && s != u"2") return false;
    c.baud = b;
    c.parity = char(p[0].unicode());
    c.dataBits = d;
    c.stopBits = s == u"2" ? 20 : 10;
    return true;
}

// Builds the port's settings from the state that applyPortSettings() accepted, for opening the
// line and for estimating send times. If the stored line text does not parse, speed and format
// stay at the defaults of SerialConfig.
SerialConfig configOf(const Workbench& w) {
    SerialConfig c;
    const CommState& m = w.cm;
    c.device = devicePath(w.set, m.port);
    c.inBuffer = m.inBuffer;
    c.outBuffer = m.CmcOtBffrSz;
    c.handshake = m.handshake;
    parseLineSettings(m.lineSettings, c);
    return c;
}

// Common end of a refused CmSet or CmCnt: the labels no longer show settings, and phase 9 makes
// lineEvent() ignore the line's events.
void settingsFault(Core& in, const QString& text, const QString& proc) {
    in.clearLbl(Lbl3);
    in.clearLbl(Lbl4);
    in.w.cm.CmcRcvPhs = 9;
    in.err(text, kNPg, proc);
}

} // namespace

// Reads CmSet as port, input buffer, output buffer and handshake, followed by the line format.
// "2,32500,32500,0,19200,N,8,1" is port 2 with both buffers at 32500, no handshake, and
// "19200,N,8,1" as the rest. The state is changed only after every part has passed. Scope 2 takes
// the output buffer size alone.
bool applyPortSettings(Core& in, int scope) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    if (m.CmcON && scope != 2) m.CmcRcvPhs = 0;
    const QString& t = w.set.CmSet;
    const QString proc = QStringLiteral("CmmStINI1");
    auto bad = [&](int n) {
        settingsFault(in, QStringLiteral("CmSet の設定が正しくない ") + QString::number(n), proc);
        return false;
    };
    auto badText = [&] {
        settingsFault(in, QStringLiteral("CmSet の記述が正しくない"), proc);
        return false;
    };
    qsizetype pos = 0;
    QString f;
    double v[4] = {};
    const double lo[4] = {1, 1024, 512, 0}, hi[4] = {16, 32500, 32500, 3};
    for (int i = 0; i < 4; ++i) {
        if (!scanField(in, t, pos, u',', f)) return badText();
        ++pos;
        v[i] = fieldNumber(f);
        // Text that is no number arrives as 0, which is below the lower limit of the first three
        // values but valid as the fourth, where it means no handshake.
        if (!(v[i] >= lo[i] && v[i] <= hi[i])) return bad(i + 1);
        // For scope 2 the first two values are still checked but not stored; checkControl() needs
        // only this size.
        if (i == 2 && scope == 2) {
            m.CmcOtBffrSz = int32_t(v[2]);
            return true;
        }
    }
    // pos is now behind the fourth comma, so the rest keeps its own commas for
    // parseLineSettings().
    const QString rest = t.mid(pos);
    SerialConfig c;
    if (!parseLineSettings(rest, c)) return bad(5);
    c.device = devicePath(w.set, int(v[0]));
    c.inBuffer = int32_t(v[1]);
    c.outBuffer = int32_t(v[2]);
    c.handshake = int(v[3]);
    SerialPort* p = in.h.serialPort();
    // An open line must accept the settings before they are stored; otherwise the state would
    // describe a line that runs differently.
    if (p && p->isOpen()) {
        QString why;
        if (!p->configure(c, &why)) return bad(5);
    }
    m.port = int32_t(v[0]);
    m.inBuffer = c.inBuffer;
    m.CmcOtBffrSz = c.outBuffer;
    m.handshake = c.handshake;
    m.lineSettings = rest;
    in.setLbl(Lbl3, QStringLiteral("COM%1,%2,%3,%4,").arg(m.port).arg(m.inBuffer).arg(m.CmcOtBffrSz).arg(m.handshake) +
                        rest);
    return true;
}

// Joins the nine values in the order in which checkControl() reads them; a change of order must be
// made in both.
QString controlText(const Workbench& w) {
    const CommState& m = w.cm;
    return QStringList{m.CmcRcvRcMmry,
                       QString::number(m.CmcRcvDtRcIntrvl),
                       QString::number(m.CmcRcvTxEDtct),
                       QString::number(m.CmcRTxtLm),
                       m.CmcSndTDt,
                       m.CmcSndBDt,
                       QString::number(m.CmcSndChrNmb),
                       m.CmcSndTxDtSt,
                       m.CmcSndTxDtEnd}
        .join(u',');
}

// Splits CmCnt into nine fields, checks them one after the other and stores them together at the
// end, so a refused text leaves the former values in force. The number in the error message is the
// place of the field, counted from 1.
bool checkControl(Core& in) {
    Workbench& w = in.w;
    const QString proc = QStringLiteral("CmmStINI2");
    // scanField() wants a separator behind every field, so one is added for the last.
    const QString t = w.set.CmCnt + QChar(',');
    auto bad = [&](int n) {
        settingsFault(in, QStringLiteral("CmCnt の設定が正しくない ") + QString::number(n), proc);
        return false;
    };
    QString f[9];
    qsizetype pos = 0;
    for (QString& x : f) {
        if (!scanField(in, t, pos, u',', x)) {
            settingsFault(in, QStringLiteral("CmCnt の記述が正しくない"), proc);
            return false;
        }
        ++pos;
    }
    auto oneOf = [](const QString& s, std::initializer_list<const char16_t*> ok) {
        return std::any_of(ok.begin(), ok.end(), [&](const char16_t* o) { return s == QStringView(o); });
    };
    // Exactly two characters, the lead and one digit within the limits: with '1' to '3', "#2"
    // passes while "#4" and "#12" do not.
    auto digitAfter = [](const QString& s, QChar lead, char lo, char hi) {
        return s.size() == 2 && s[0] == lead && s[1] >= QChar(lo) && s[1] <= QChar(hi);
    };
    // "#0" and "+0" would pass here and fail when the data are recorded,
    // losing them: text memory 0 holds the error reports.
    const QString& a = f[0];
    if (!(oneOf(a, {u"P", u"p", u"T", u"t", u"D", u"d", u"F", u"f"}) || digitAfter(a, u'#', '1', '3') ||
          digitAfter(a, u'+', '1', '3') || ((a.startsWith(u'J') || a.startsWith(u'j')) && a.size() >= 2)))
        return bad(1);
    // The sign is dropped, so "-500" counts as 500. The value becomes the interval of the receive
    // timer in milliseconds.
    const double interval = std::fabs(fieldNumber(f[1]));
    if (!(interval >= 10 && interval <= 65530)) return bad(2);
    const double detect = fieldNumber(f[2]);
    if (detect != 0 && detect != 1) return bad(3);
    const double limit = fieldNumber(f[3]);
    if (!(limit >= 0 && limit <= 2147483647.0)) return bad(4);
    const QString& e = f[4];
    if (!(oneOf(e, {u"TF", u"T", u"D"}) || digitAfter(e, u'#', '0', '3') || (e.startsWith(u'J') && e.size() >= 2)))
        return bad(5);
    if (!oneOf(f[5], {u"BF", u"PF", u"SF", u"VF", u"QF", u"P", u"p", u"B0", u"B1", u"B2", u"B3", u"QT", u"QD"}))
        return bad(6);
    const double pieces = fieldNumber(f[6]);
    if (!(pieces >= 1 && pieces <= 2147483647.0)) return bad(7);
    // The limit is the buffer size taken from CmSet, so CmSet has to be read before this check:
    // with a buffer of 512, pieces of 513 are refused.
    if (pieces > w.cm.CmcOtBffrSz) {
        settingsFault(in, QStringLiteral("分けて送信する文字数が送信バッファーより多い"), proc);
        return false;
    }
    if (!oneOf(f[7], {u"N", u"T"})) return bad(8);
    if (!oneOf(f[8], {u"N", u"T", u"E", u"TE"})) return bad(9);
    CommState& m = w.cm;
    m.CmcRcvRcMmry = a;
    m.CmcRcvDtRcIntrvl = int32_t(interval);
    m.CmcRcvTxEDtct = int16_t(detect);
    m.CmcRTxtLm = int32_t(limit);
    m.CmcSndTDt = e;
    m.CmcSndBDt = f[5];
    m.CmcSndChrNmb = int32_t(pieces);
    m.CmcSndTxDtSt = f[7];
    m.CmcSndTxDtEnd = f[8];
    in.setLbl(Lbl4, controlText(w));
    return true;
}

// Scope 0 renews port and control settings, 1 the port settings only, 2 the control settings only.
// Scopes 0 and 1 switch the line off and are therefore refused while data are being received or
// sent; scope 2 leaves the line running.
void initialise(Core& in, int scope) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    if (scope == 0 || scope == 1) {
        if (m.CmcRcvSw == 11 || m.CmcRcvSw == 12) return in.printColumn(QStringLiteral("エラー  受信処理中"), m.PrintStep);
        if (m.CmcSndSw == 1) return in.printColumn(QStringLiteral("エラー  送信処理中"), m.PrintStep);
        // The line is closed before the settings are read, so applyPortSettings() only stores them
        // and start() opens the line with them later.
        SerialPort* p = in.h.serialPort();
        if (p && p->isOpen()) portOff(in);
        in.printColumn(QStringLiteral("RS-232C OFF"), m.PrintStep);
        if (!applyPortSettings(in, 0)) return;
    }
    if (scope == 0) {
        checkControl(in);
    } else if (scope == 2) {
        // CmSet is read first for its output buffer size, which checkControl() compares with the
        // piece length.
        if (applyPortSettings(in, 2)) checkControl(in);
    }
}

// Puts the initial values back into the live communication settings, device paths included, and
// starts again from them. Live changes to these settings are lost.
void initialiseFromSettings(Core& in) {
    Workbench& w = in.w;
    Settings& s = w.set;
    const Settings& i = w.setI;
    s.CmSet = i.CmSet;
    s.CmCnt = i.CmCnt;
    s.CmTxE = i.CmTxE;
    s.CmHOf = i.CmHOf;
    s.CmcBT = i.CmcBT;
    s.ATMCM = i.ATMCM;
    s.ATMDM = i.ATMDM;
    for (int n = 1; n <= 16; ++n) {
        QString* d[] = {&s.CmDv1,  &s.CmDv2,  &s.CmDv3,  &s.CmDv4,  &s.CmDv5,  &s.CmDv6,  &s.CmDv7,  &s.CmDv8,
                        &s.CmDv9,  &s.CmDv10, &s.CmDv11, &s.CmDv12, &s.CmDv13, &s.CmDv14, &s.CmDv15, &s.CmDv16};
        *d[n - 1] = devicePath(i, n);
    }
    // Switched off here already, because initialise() gives up while a send is marked as running,
    // and portOff() clears that mark.
    if (in.h.serialPort() && in.h.serialPort()->isOpen()) portOff(in);
    in.clearLbl(Lbl3);
    in.clearLbl(Lbl4);
    // Cleared first, so that the test after initialise() is not answered by an earlier error.
    w.ErrStop = 0;
    initialise(in, 0);
    if (!w.ErrStop) in.setLbl(Lbl2, QStringLiteral("RS-232Cを初期化"));
}

// Returns an empty text for a valid table. Ten characters that contain all ten digits hold each
// exactly once, so no separate test for duplicates is needed: "0123456788" is refused because 9 is
// missing.
QString digitTableFault(const QString& t) {
    if (t.size() < 10) return QStringLiteral("数字が少ない");
    if (t.size() > 10) return QStringLiteral("数字が多すぎる");
    for (int d = 0; d < 10; ++d)
        if (!t.contains(QChar('0' + d))) return QString::number(d) + QStringLiteral(" がない");
    return QString();
}

// A refused table is replaced by the initial one before the error is reported, so the live setting
// does not keep the refused text.
bool digitTableCheck(Core& in) {
    Workbench& w = in.w;
    const QString msg = digitTableFault(w.set.CmcBT);
    if (msg.isEmpty()) return true;
    w.set.CmcBT = w.setI.CmcBT;
    in.err(msg, kNPg, QStringLiteral("CmmcBTTB"));
    // The table is a key: the restored value is not shown.
    in.w.pic.print(QStringLiteral("CmcBT = ") + QString(w.set.CmcBT.size(), QChar('*')));
    return false;
}

// Applies a changed setting at once. Changing CmSet ends an open line through scope 1, while CmCnt
// takes effect without closing it.
void settingChanged(Core& in, const QString& name) {
    if (name == u"CmSet") initialise(in, 1);
    else if (name == u"CmCnt") initialise(in, 2);
    else if (name == u"CmcBT") digitTableCheck(in);
}

void settingsLoaded(Core& in) {
    in.w.cm.CmcQSw = 0;
    in.w.cm.CmcRcvQSw = 0;
}

// ---------------------------------------------------------------- the line

SerialPort* port(Core& in) {
    // The listener is set at every call, as shutDown() takes it away.
    SerialPort* p = in.h.serialPort();
    if (p) p->setListener(in.commListener);
    return p;
}

// Waits while the event loop keeps running; Esc ends the wait with false. Since yield() may run
// other handlers, callers cannot count on unchanged state afterwards.
bool pause(Core& in, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        in.h.yield();
        if (in.w.EscKey) return false;
        // After yield() the time may already be over: with ms at 1000 and 1003 elapsed the
        // difference is -3. Without the clamp, its conversion to unsigned would become a sleep of
        // many days.
        QThread::msleep(uint32_t(std::clamp<qint64>(ms - t.elapsed(), 0, 10)));
    }
    return true;
}

// Waits in slices of 20 ms so that Esc and the event loop get their turn. A missing or closed port
// counts as drained, and at least one slice is tried even when maxMs is 0.
bool drain(Core& in, int maxMs) {
    SerialPort* p = in.h.serialPort();
    if (!p || !p->isOpen()) return true;
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (p->waitWritten(20)) return true;
        in.h.yield();
        if (in.w.EscKey || t.elapsed() >= maxMs) return false;
    }
}

namespace {
// Time the pending bytes need at the line's speed, with room to spare.
int drainTime(const Workbench& w, int64_t pending) {
    const SerialConfig c = configOf(w);
    // Counts ten bits on the line for each byte. 1920 bytes at 19200 baud need 1 s, which allows
    // 2000 + 1500 = 3500 ms; the wait is capped at a minute. The lower bound of 50 keeps the
    // divisor away from zero.
    const double s = double(pending) * 10.0 / std::max(c.baud, 50);
    return int(std::min(60000.0, 2000 + s * 1500));
}
} // namespace

// True only when nothing is left pending. False may also mean that Esc or the time limit came
// first, with bytes still queued. The limit is computed after the write, so it covers these bytes
// and any queued before.
bool sendNow(Core& in, const QByteArray& bytes) {
    SerialPort* p = in.h.serialPort();
    if (!p || !p->isOpen() || !p->write(bytes)) return false;
    return drain(in, drainTime(in.w, p->pendingOutput()));
}

// Brings the reception state back to its start, then raises the control lines and starts the
// timer.
void startReceiving(Core& in) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    clearReception(in);
    m.rcvIdle1 = m.rcvIdle2 = 0;
    w.ErrStop = 0;
    w.EscKey = 0;
    m.CmcEvnt0 = 0;
    m.PrintStep = 4;
    m.CmcRcvPhs = 0;
    m.CmcRcvSw = 0;
    SerialPort* p = port(in);
    if (!p) return;
    p->setDtr(true);
    p->setRts(true);
    // The phase is set before the timer starts, so the first tick already finds a complete state.
    m.CmcRcvPhs = 4;
    p->startPolling(m.CmcRcvDtRcIntrvl);
}

// Opens the line if necessary, sets the modem flags for the mode, announces the start to the peer
// and begins receiving. Mode 1 is a modem in command mode, 2 a modem in data mode, 3 resumes, and
// any other value is a plain RS-232C line.
void start(Core& in, int mode) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    const QString proc = QStringLiteral("CmmcStrt");
    w.ErrStop = 0;
    SerialPort* p = port(in);
    if (!p) return in.err(QStringLiteral("シリアルポートが使えない"), kErMsg, proc);
    // A line that is already open keeps its settings; only the mode changes.
    if (!p->isOpen()) {
        in.setLbl(Lbl1, QStringLiteral("RS-232C ON"));
        // The order matters: checkControl() compares with the buffer size that applyPortSettings()
        // stores.
        if (!applyPortSettings(in, 0) || !checkControl(in)) return;
        m.PrintStep = 4;
        in.PctrBClr();
        w.pic.setPrintScale();
        const SerialConfig c = configOf(w);
        QString why;
        if (!p->open(c, &why)) {
            in.clearLbl(Lbl1);
            return in.err(QStringLiteral("COM%1 (%2) を開けない  ").arg(m.port).arg(c.device) + why, kErMsg, proc);
        }
    }
    m.CmcPrtOpn = 1;
    p->setDtr(true);
    QString announce;
    switch (mode) {
    case 1:
        m.CmcMdmMdSw = 1;
        m.CmcMdmCmndMdSw = 1;
        m.CmcMdmRcvJSw = 1;
        in.setLbl(Lbl2, QStringLiteral("受信開始(コマンドモード)"));
        break;
    case 2:
        m.CmcMdmMdSw = 1;
        m.CmcMdmCmndMdSw = 0;
        m.CmcMdmRcvJSw = 0;
        in.setLbl(Lbl2, QStringLiteral("受信開始(データモード)"));
        in.clearLbl(Lbl4);
        break;
    case 3:
        // Resuming relies on the flags left by the former start: a modem still in command mode has
        // to be sent back to data mode before anything is said to the peer.
        if (m.CmcMdmMdSw == 0) {
            in.setLbl(Lbl2, QStringLiteral("データ受信再開(RS-232C)"));
        } else {
            if (m.CmcMdmCmndMdSw == 1) {
                // modem() needs the line on.
                m.CmcON = kOn;
                if (!modem(in, Modem::DataMode)) return;
            }
            in.setLbl(Lbl2, QStringLiteral("データ受信再開(モデム)"));
        }
        announce = QStringLiteral("データ受信再開");
        break;
    default:
        m.CmcMdmMdSw = m.CmcMdmCmndMdSw = m.CmcMdmRcvJSw = 0;
        in.setLbl(Lbl2, QStringLiteral("受信開始(RS-232C)"));
        in.clearLbl(Lbl4);
        announce = QStringLiteral("受信スタート");
        break;
    }
    // Modes 1 and 2 leave the text empty and send nothing. The result is not checked, so a failed
    // announcement does not prevent receiving.
    if (!announce.isEmpty())
        sendNow(in, QByteArray("\r\n") + lineText(announce) + QByteArray("\r\n\x1A"));
    m.CmcON = kOn;
    startReceiving(in);
    m.CmcSndSw = 0;
}

namespace {

// Guards the modem commands: the line must be on and must have been started in a modem mode. The
// reason for a refusal appears in Lbl2 only, not as an error.
bool lineReady(Core& in) {
    const CommState& m = in.w.cm;
    if (m.CmcON == 0) {
        in.setLbl(Lbl2, kNotOn);
        return false;
    }
    if (m.CmcMdmMdSw == 0) {
        in.setLbl(Lbl2, QStringLiteral("モデム通信でない"));
        return false;
    }
    return true;
}

// "+++" needs a second of silence on both sides, and only the modem's "OK"
// says that it is listening to commands again.
bool commandMode(Core& in) {
    Workbench& w = in.w;
    SerialPort* p = in.h.serialPort();
    const QString proc = QStringLiteral("CmmMdmCmdTr");
    const int kGuard = 1000;
    if (!p || !p->isOpen()) return false;
    // Queued data must be out first, or the silence would not begin where the next line starts to
    // count it.
    drain(in, drainTime(w, p->pendingOutput()));
    if (!pause(in, kGuard)) return in.setLbl(Lbl2, QStringLiteral("処理中止")), false;
    // Sent without a carriage return, unlike the AT commands: an extra character would break the
    // silence that must follow.
    if (!p->write(lineText(w.set.ATMCM)) || !drain(in, 2000)) {
        in.err(QStringLiteral("モデムに ") + w.set.ATMCM + QStringLiteral(" を送信できない"), kErMsg, proc);
        return false;
    }
    QElapsedTimer t;
    t.start();
    // Whatever arrives while waiting is appended to the held bytes, so received data are not lost.
    // The search begins at the old end, so an "OK" held from before does not count.
    QByteArray& got = w.cm.held;
    const qsizetype from = got.size();
    bool ok = false;
    // Waits at most 4 s: one second of silence and three more for the answer.
    while (t.elapsed() < kGuard + 3000) {
        if (p->waitReadable(20)) got += p->readAll();
        ok = got.indexOf("OK", from) >= 0;
        // Even an early "OK" does not end the wait before the second of silence is complete.
        if (ok && t.elapsed() >= kGuard) break;
        in.h.yield();
        if (w.EscKey) break;
    }
    if (!ok) {
        in.err(QStringLiteral("モデムが ") + w.set.ATMCM + QStringLiteral(" に応答しない (OK がない)  回線は接続されたまま"),
               kErMsg, proc);
        return false;
    }
    return true;
}

} // namespace

// Needs the line on and in a modem mode. The command mode flag changes only after the step has
// succeeded, so after a failure it still shows the former mode.
bool modem(Core& in, Modem op) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    if (!lineReady(in)) return false;
    // The carriage return makes the modem carry the command out. True means that the bytes went
    // out, not that the modem has answered; only CommandMode waits for a reply.
    auto command = [&](const QString& label, const QString& text) {
        in.setLbl(Lbl2, label);
        return sendNow(in, lineText(text) + '\r');
    };
    switch (op) {
    case Modem::H1: return command(QStringLiteral("モデムに AT H1 を送信　(回線接続ＯＮ)"), QStringLiteral("AT H1"));
    case Modem::H0: return command(QStringLiteral("モデムに AT H0 を送信　(回線接続ＯＦＦ)"), QStringLiteral("AT H0"));
    case Modem::A: return command(QStringLiteral("モデムに AT A を送信　(アンサートーン )"), QStringLiteral("AT A"));
    case Modem::CommandMode:
        in.setLbl(Lbl2, QStringLiteral("モデムに ") + w.set.ATMCM + QStringLiteral(" を送信"));
        if (!commandMode(in)) return false;
        m.CmcMdmCmndMdSw = 1;
        return true;
    case Modem::DataMode:
        if (!command(QStringLiteral("モデムに ") + w.set.ATMDM + QStringLiteral(" を送信"), w.set.ATMDM)) return false;
        m.CmcMdmCmndMdSw = 0;
        return true;
    }
    return false;
}

// Sends what is queued, closes the line and resets the communication state; returns the number of
// bytes that had to be dropped. It can be called with the port closed or absent, and then only
// resets the state.
int64_t portOff(Core& in) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    // Set before anything else, because drain() lets the event loop run and line events must not
    // be acted on meanwhile.
    m.CmcRcvPhs = 9;
    SerialPort* p = in.h.serialPort();
    int64_t lost = 0;
    if (p) {
        // Stopped before draining for the same reason: a tick during yield() would start receiving
        // work on a line that is closing.
        p->stopPolling();
        if (p->isOpen()) {
            // What a send queued goes out first; only what cannot is dropped.
            drain(in, drainTime(w, p->pendingOutput()));
            lost = p->pendingOutput();
            // A flush when nothing is pending would still drop what a pty
            // holds for its peer.
            if (lost > 0) p->discardOutput();
            if (lost > 0)
                in.printColumn(QStringLiteral("未送信のデータ ") + QString::number(lost) + QStringLiteral("[B] を消去"),
                               m.PrintStep);
        }
    }
    // The message appears only if the line was really on, so a repeated call does not overwrite
    // Lbl2.
    if (m.CmcON) {
        w.tx.L2Cptn = QStringLiteral("RS-232C OFF");
        in.setLbl(Lbl2, w.tx.L2Cptn);
    }
    m.CmcON = 0;
    if (p && p->isOpen()) {
        // The control lines are lowered while the port is still open, so that the peer sees the
        // end.
        p->setDtr(false);
        p->setRts(false);
        p->close();
    }
    m.CmcPrtOpn = 0;
    m.CmcMdmMdSw = 0;
    m.CmcMdmCmndMdSw = 1;
    m.CmcMdmRcvJSw = 2;
    // With this mark cleared, a later initialise() is not refused because of a send that was cut
    // off.
    m.CmcSndSw = 0;
    m.held.clear();
    m.rcvLeft.clear();
    clearReception(in);
    in.clearLbl(Lbl1);
    in.clearLbl(Lbl3);
    in.clearLbl(Lbl4);
    return lost;
}

// Ends the communication for the user: portOff() does the closing, and its count of lost bytes is
// added to the final message.
void end(Core& in) {
    Workbench& w = in.w;
    const int64_t lost = portOff(in);
    in.PctrBClr();
    in.setLbl(Lbl2, QStringLiteral("RS-232C 終了") +
                        (lost > 0 ? QStringLiteral("  (未送信の ") + QString::number(lost) + QStringLiteral("[B] を消去)")
                                  : QString()));
    // Only the work files of the transfers: received files stay.
    const QDir dir(tempFolder(w));
    for (const char* name : {"BTxtTmp.TXT", "RcvTmp.TXT", "CmSndTmp.Bnr", "CmSndTmpQ.TXT"})
        if (dir.exists(QString::fromLatin1(name))) QFile::remove(dir.filePath(QString::fromLatin1(name)));
}

// Takes leave of the peer, hangs up the modem and ends the line, in this order, since each step
// needs the one after it not to have happened yet.
void lineOff(Core& in) {
    Workbench& w = in.w;
    CommState& m = w.cm;
    if (m.CmcON == 0) return in.setLbl(Lbl2, kNotOn);
    SerialPort* p = in.h.serialPort();
    const bool open = p && p->isOpen();
    // Sent only outside command mode, where the text reaches the peer; in command mode the modem
    // would read it as a command.
    if (open && m.CmcMdmCmndMdSw == 0) sendNow(in, QByteArray("\r\n") + lineText(QStringLiteral("回線OFF")) + "\r\n\x1A");
    if (open && m.CmcMdmMdSw == 1) {
        // Without the modem's "OK" the line stays on: "AT H0" would otherwise go to the peer as
        // data, and the call would not be hung up.
        if (!modem(in, Modem::CommandMode)) return;
        in.clearLbl(Lbl2);
        if (!modem(in, Modem::H0)) return;
        in.clearLbl(Lbl2);
    }
    drain(in, 2000);
    end(in);
    // Set after end(), which writes its own text to the same label.
    in.setLbl(Lbl2, QStringLiteral("回線OFFを送信　　RS-232C 終了"));
}

// The listener is taken away last, since portOff() still runs the event loop while it drains;
// afterwards no event or tick can reach it.
void shutDown(Core& in) {
    SerialPort* p = in.h.serialPort();
    if (in.w.cm.CmcON || (p && p->isOpen())) portOff(in);
    if (p) p->setListener(nullptr);
}

// Works only in phases 0, 4 and 5 and while CmcRcvSw is 0. The last two events are kept; numbers
// without a text below are recorded and nothing more.
void lineEvent(Core& in, int n) {
    CommState& m = in.w.cm;
    if (!(m.CmcRcvPhs == 0 || m.CmcRcvPhs == 4 || m.CmcRcvPhs == 5) || m.CmcRcvSw != 0) return;
    m.CmcEvnt1 = m.CmcEvnt0;
    m.CmcEvnt0 = n;
    const char* text = nullptr;
    switch (n) {
    case 1001: text = "信号中断 ( 転送速度等 )"; break;
    case 1004: text = "フレーム エラー  ( CmSetの設定 )"; break;
    case 1006: text = "ポート オーバーラン"; break;
    case 1008: text = "受信バッファー オーバーフロー"; break;
    case 1009: text = "パリティ エラー"; break;
    case 1010: text = "送信バッファー オーバーフロー"; break;
    case 1011: text = "ポート の デバイス コントロール ブロック エラー"; break;
    default: return;
    }
    // Phase 9 closes the test at the top, so a burst of framing errors (1004) is reported once,
    // until reception is started again.
    m.CmcRcvPhs = 9;
    in.err(QString::fromUtf8(text), kErMsg, QStringLiteral("CmmcEvnt"));
}

// Without a port the event number 0 is passed on.
QString eventLine(Core& in) {
    const SerialPort* p = in.h.serialPort();
    return eventLineText(in.w.cm.sndEventText, p ? p->lastEvent() : 0);
}

} // namespace morva::comm

// The one error report of the workbench, the halt and its resumption.
#include "lang/interp.h"
#include "base/numtext.h"
#include "base/color.h"
#include "graphics/graph.h"
#include "search/search.h"
#include "text/textmem.h"

#include <cmath>

namespace morva {

// The fault number picks the text, and a number not listed gets the general application error, so
// the result is never empty. ErrRpt gives fault 11 its own wording and does not come here for it.
QString faultDescription(int n) {
    switch (n) {
    case 5: return QStringLiteral("プロシージャの呼び出し、または引数が不正です。");
    case 6: return QStringLiteral("オーバーフローしました。");
    case 7: return QStringLiteral("メモリが不足しています。");
    case 9: return QStringLiteral("インデックスが有効範囲にありません。");
    case 11: return QStringLiteral("0 で除算しました。");
    case 13: return QStringLiteral("型が一致しません。");
    case 52: return QStringLiteral("ファイル名または番号が不正です。");
    case 53: return QStringLiteral("ファイルが見つかりません。");
    case 55: return QStringLiteral("ファイルは既に開かれています。");
    case 57: return QStringLiteral("デバイス I/O エラーです。");
    case 58: return QStringLiteral("既に同名のファイルが存在しています。");
    case 61: return QStringLiteral("ディスクの空き容量が不足しています。");
    case 62: return QStringLiteral("ファイルにこれ以上データがありません。");
    case 70: return QStringLiteral("書き込みできません。");
    case 75: return QStringLiteral("パス名が無効です。");
    case 76: return QStringLiteral("パスが見つかりません。");
    case 521: return QStringLiteral("クリップボードを開けません。");
    default: return QStringLiteral("アプリケーション定義またはオブジェクト定義のエラーです。");
    }
}

namespace {

// The caller appends the result to the message, so a kind without a numeric range must give an
// empty text.
QString rangeText(const QString& kind) {
    if (kind == u"TmpMEr") return QStringLiteral("  範囲外   -2147483648 ≦ X ≦ 2147483647");
    if (kind == u"tmpMVBEr") return QStringLiteral("  範囲外   2.23×10^-308 ≦ x ≦ 1.79×10^+308");
    if (kind == u"LEr") return QStringLiteral("  範囲外  :LX  0 ≦ X ≦ 10000");
    if (kind == u"MEr") return QStringLiteral("  範囲外   MX  0 ≦ X ≦ 20050");
    if (kind == u"NEr") return QStringLiteral("  範囲外   NX  0 ≦ X ≦ 2050");
    if (kind == u"XEr") return QStringLiteral("  範囲外   XN  0 ≦ N ≦ 1050");
    if (kind == u"JEr") return QStringLiteral("  範囲外   JX  0 ≦ X ≦ 22000");
    if (kind == u"AEr") return QStringLiteral("  範囲外   XN  0 ≦ N ≦ 1000");
    return QString();
}

// A kind that rangeText knows must also stand in this list; otherwise ErrRpt clears the report and
// the range shows up in LastMsg alone. "DLLEr" and "OnEr" are left out because ErrRpt tests for
// them first.
bool isMessageKind(const QString& k) {
    static const char16_t* const kinds[] = {u"ErMsg", u"ErMsgNPg", u"TmpMEr", u"tmpMVBEr",
                                            u"LEr",   u"MEr",      u"NEr",    u"XEr",
                                            u"JEr",   u"AEr"};
    for (const char16_t* s : kinds)
        if (k == QStringView(s)) return true;
    return false;
}

} // namespace

// Builds one report from the pending fault, the message kind and the position, then resets the
// run, shows the report and moves the caret. The position depends on DLLSt, GrfTrSw and PgPt, so
// it is read before the reset overwrites the run state.
void Interp::ErrRpt() {
    // 1. Open files are closed by their owners once files exist.
    w.BusySw = false;

    // 2. Capture the platform fault.
    w.ErrNumber = w.PendFault;
    // The drawing colour is saved here and put back on both ways out, after the report is printed
    // and when a dialog was cancelled.
    const uint32_t colour = w.pic.foreColor;
    w.pic.foreColor = kYellow;
    if (w.PendFault == 11) {
        w.ErrSysText = QStringLiteral("MORVA.EXEの処理中止");
    } else if (w.PendFault == 32755) {
        // A cancelled dialog still leaves ErrStop nonzero, so callers that test it stop, but
        // nothing is reported or reset.
        w.ErrStop = 32755;
        w.pic.foreColor = colour;
    } else if (w.PendFault != 0) {
        // Fault 6 without a reason gives the overflow sentence, a line break and "ErrNmbr = 6"; a
        // reason, when present, goes in brackets after the sentence.
        w.ErrSysText = faultDescription(w.PendFault) +
                       (w.PendFaultWhy.isEmpty() ? QString() : QStringLiteral("  (") + w.PendFaultWhy + u')') +
                       QStringLiteral("\r\nErrNmbr = ") +
                       QString::number(w.PendFault) + QStringLiteral("\r\n");
    } else {
        w.ErrSysText.clear();
    }
    // The fault is used up here, so the next report does not repeat it; ErrNumber keeps the number
    // for the tests below.
    w.PendFault = 0;
    w.PendFaultWhy.clear();

    // 3. A cancelled dialog is no error.
    if (w.ErrNumber == 32755) return;

    // 4.
    if (w.ErrNumber == 62 && (w.ErrProc == u"TxtFOpn" || w.ErrProc == u"TxtFMOpn")) {
        // Reading past the end while opening a text means the file has the wrong format, so that
        // message replaces whatever text was set. The system text built above still follows it.
        w.ErrKind = kErMsg;
        w.ErrText = QStringLiteral("標準のテキストファイルでない");
    }
    // 5.
    w.ErrText += rangeText(w.ErrKind);
    // 6.
    const bool engineReport = w.ErrKind == u"DLLEr";
    if (engineReport)
        w.ErrReport = QStringLiteral("エラー    ") + w.ErrText + QStringLiteral("\r\n") + w.ErrSysText;
    else if (w.ErrKind == u"OnEr")
        w.ErrReport = w.ErrSysText;
    else if (isMessageKind(w.ErrKind))
        w.ErrReport = QChar(' ') + w.ErrText + QStringLiteral("\r\n") + w.ErrSysText;
    else
        w.ErrReport.clear();
    // 7.
    if (engineReport) {
        w.ErrPos = w.EngErrPos;
    } else if (w.DLLSt == -1) {
        w.ErrPos = 0;
    } else if (w.DLLSt == 1 && w.VBDLLTr == u"DLL") {
        // The engine counts from 0 and the report from 1. While GrfTrSw is set the engine's
        // position is relative to GrfStDll: position 41 with an offset of 100 reports 142.
        w.ErrPos = w.EngCtl[kep::cell::Pos] + 1 + (w.GrfTrSw ? w.en.GrfStDll : 0);
    } else {
        w.ErrPos = w.PgPt;
    }
    // 8.
    if (engineReport)
        w.ErrReport += QStringLiteral("ErPt=") + QString::number(w.ErrPos) + QStringLiteral("  [DLL]");
    else if (w.ErrKind != u"OnEr" && w.ErrKind != u"ErMsgNPg")
        w.ErrReport += QStringLiteral("ErPt=") + QString::number(w.ErrPos) + QStringLiteral("  [EXE]");

    // --- display and reset ---
    stopAllTimers();
    h.showMainWindow();

    w.PgStCntrl = -1;
    w.PgON = 0;
    // The procedure name and the message are copied before they are cleared, so they can still be
    // read after the reset.
    w.ErrProcRpt = w.ErrProc;
    w.ErrProc.clear();
    w.LastMsg = w.ErrText;
    w.PgOFF = 0;
    w.PgSt = 0;
    w.HLTON = w.HltOff = Halt::None;
    h.setPointer(Pointer::Default);
    w.DLLSt = -1;

    if (w.KEPFLoadSt == 0) graph::GrfPtTxtOFF(*this);

    clearLbl(Lbl3);
    w.ErrText.clear();
    search::resetRepeat(*this);

    setTextMemory(w, 0, w.ErrReport, QStringLiteral("M0Er.TXT"));
    h.yield();
    h.hideDataBox();
    w.pic.setPrintScale();

    // ErrStop is 10000 when an earlier report is still on the picture, so this one moves down by a
    // step that depends on the window state. A first report uses the height as it stands.
    if (w.ErrStop == 10000) {
        double step;
        switch (w.set.WndSt) {
        case 0: {
            // The fractional part of ScrMd picks the factor: 1.5 gives 2500 and 1.6 gives 1000,
            // each times TPSz0.
            const double frac = w.set.ScrMd - std::floor(w.set.ScrMd);
            step = w.set.TPSz0 * (frac < 0.55 ? 2500 : 1000);
            break;
        }
        case 2: step = w.set.TPSzL * 1000; break;
        case 3: step = w.set.TPSzP * 1000; break;
        case 4: step = w.set.TPSzT * 1500; break;
        case 5: step = w.set.TPSzS * (w.set.SmlSz < 0.55 ? 2500 : 1000); break;
        default: step = 700; break;
        }
        w.ErrYPt += int32_t(std::nearbyint(step));
    } else {
        w.ErrStop = 10000;
    }
    // A report that would start below 1800 wipes the picture and starts again at the top: 1500
    // plus the default step of 700 is 2200, so it goes to 25.
    if (w.ErrYPt > 1800) {
        w.pic.clear();
        w.ErrYPt = 25;
    }
    w.pic.currentX = 0;
    w.pic.currentY = w.ErrYPt;
    w.pic.foreColor = kYellow;
    w.pic.print(w.ErrReport);
    w.pic.foreColor = colour;

    // The first six engine error cells are copied to 100 to 105 before the early return below, so
    // the copy is made in either load state.
    for (int i = 0; i < 6; ++i) w.EngErr[size_t(100 + i)] = w.EngErr[size_t(i)];

    if (w.KEPFLoadSt != 0) return;
    // An error raised by a timer points the caret at the timer's own position, although the report
    // text already carries the other one.
    if (w.TimerErrSw) w.ErrPos = w.TimerErrPos;
    // Position 0 means no known place; raising it to 1 keeps the zero-based caret index from going
    // negative.
    if (w.ErrPos <= 0) w.ErrPos = 1;
    moveCaret(w.ErrPos - 1);
    // This moves the program pointer past the end of the text, and must come after ErrPos was
    // taken from it.
    w.PgPt = w.PgLen + 2;
}

// Shows a message as given, without kind, position or fault, and leaves the run state alone apart
// from ErrStop. It shares ErrYPt and the 10000 mark with ErrRpt, so the two kinds of report stack
// on one picture.
void Interp::ShortErr(const QString& message) {
    h.setPointer(Pointer::Default);
    setTextMemory(w, 0, message, QStringLiteral("M0Er.TXT"));
    h.yield();
    h.hideDataBox();
    w.pic.setPrintScale();
    if (w.ErrStop == 10000) {
        switch (w.set.WndSt) {
        case 2: w.ErrYPt += 400; break;
        case 3: w.ErrYPt = 25; break;
        case 4: w.ErrYPt += 300; break;
        case 5: w.ErrYPt += 700; break;
        default: w.ErrYPt += 500; break;
        }
    } else {
        w.ErrStop = 10000;
    }
    if (w.ErrYPt > 1800) w.ErrYPt = 25;
    // Height 25 stands for a fresh picture, whether reached by wrapping, by window state 3 or by a
    // first report there.
    if (w.ErrYPt == 25) w.pic.clear();
    const uint32_t colour = w.pic.foreColor;
    w.pic.currentX = 0;
    w.pic.currentY = w.ErrYPt;
    w.pic.foreColor = kYellow;
    w.pic.print(message);
    w.pic.foreColor = colour;
}

// ---------------------------------------------------------------- halts

void Interp::HltTr() {
    w.THltSt = nowMs();
    w.TKep_PgEnd = w.THltSt;
    const bool keyHalt =
        w.HLTON == Halt::DllKey || w.HLTON == Halt::DllFrmKey || w.HLTON == Halt::FrmKey;
    if (keyHalt) {
        holdCountdown();
        w.BusySw = false;
    }
    h.yield();

    if (w.HLTON == Halt::VBCode || w.HLTON == Halt::FrmKey) {
        // The interpreter's own halts keep X and the position apart for the resumption; engine
        // halts take the position from the engine's cell.
        w.NVBINI = w.X();
        w.PgPtINI = w.PgPt;
        w.HltLC = w.PgPt;
    } else {
        w.HltLC = w.EngCtl[kep::cell::Pos] + 1 + (w.GrfTrSw ? w.en.GrfStDll : 0);
    }
    w.HltLX = w.IntX();
    w.HltDX = w.X();

    // With a countdown in play a key halt says how it goes on; a halt at
    // "," leaves the countdown's own text.
    TimerState& tm = w.tm;
    if (tm.Tmr2Sw != 0) {
        if (keyHalt) {
            w.HltSX = QStringLiteral("Tm 再開 ⇒ F11, F12");
            setLbl(Lbl2, w.HltSX);
        }
    } else {
        w.HltSX = QString::number(w.HltLX) + QStringLiteral("  ") + numText(w.HltDX) +
                  QStringLiteral("  再開 ⇒ F11, F12");
        setLbl(Lbl2, w.HltSX);
    }

    w.DfTmKep = double(w.TKep_PgEnd - w.TKep_PgSt) / 1000.0;
    w.L3Cptn = QStringLiteral("HLT ") + QString::number(w.HltLC) + QStringLiteral("  ") + countsText();
    setLbl(Lbl3, w.L3Cptn);
    h.yield();
    h.setPointer(Pointer::ArrowHourglass);
    if (w.set.HltCr == 1) moveCaret(w.HltLC - 1);
    // A halt lets the countdown act; the run then stays at a code halt.
    if (tm.Tmr2Sw == 1 || tm.Tmr2Sw == 2 || tm.Tmr2Sw == 11) {
        if (tm.Tmr2Sw == 1) tm.Tmr2Sw = 11;
        // Key halts turn into code halts of the same side, so HltOffTr still resumes in the right
        // place and now also rereads changed text.
        if (w.HLTON == Halt::DllKey || w.HLTON == Halt::DllFrmKey) w.HLTON = Halt::DllCode;
        else if (w.HLTON == Halt::FrmKey) w.HLTON = Halt::VBCode;
    }
}

void Interp::HltOffTr() {
    // Seconds spent in the halt, which "@T" delivers into X.
    w.DfTmHlt = double(nowMs() - w.THltSt) / 1000.0;
    w.EngCtl[kep::cell::Halt] = 0;
    // The kind of halt is kept because HLTON is cleared below, before the choice between
    // interpreter and engine is made.
    w.HltOff = w.HLTON;

    const bool codeHalt = w.HLTON == Halt::DllCode || w.HLTON == Halt::VBCode;
    if (codeHalt && h.tfxChanged() && !w.GrfTrSw) {
        gatherText();
        // A failed gathering ends the resumption with the change flag still set.
        if (w.ErrStop) return;
        cutProgram();
        // The length may have changed with the text, so both buffers are made anew and zeroed: 200
        // characters give 301 bytes.
        w.PgByte.assign(size_t(w.PgLen) + 101, 0);
        w.GrfByte.assign(size_t(w.PgLen) + 101, 0);
        if (w.HLTON == Halt::DllCode) DllTxtRc();
        h.clearTfxChanged();
    }

    setLbl(Lbl3, QStringLiteral("HLT OFF (") + w.VBDLLTr + QStringLiteral(")  ") + w.L3Cptn);
    h.yield();

    w.HLTON = Halt::None;
    w.LblTrSw = 0;
    w.EngCtl[kep::cell::Mode] = 9;
    const bool vbHalt = w.HltOff == Halt::VBCode || w.HltOff == Halt::FrmKey;
    // X goes back to its value at the halt, so whatever was done to it meanwhile does not reach
    // the run.
    w.X() = vbHalt ? w.NVBINI : w.HltDX;
    // A countdown held by the halt runs on; it resumes the run when it fires.
    if (releaseCountdown()) return;

    clearLbl(Lbl2);
    h.setPointer(Pointer::Hourglass);
    if (vbHalt) KepStVBTr();
    else KepStDllTr();
}

} // namespace morva

// The engine run of the interpreter: start and resume, the loop that calls
// SbDl and serves its requests (running handed-back commands in FXPG), and
// the engine's error report. The bytes and the texts are the bridge's.
#include "lang/interp.h"
#include "lang/records.h"
#include "engine_bridge/transfer.h"
#include "base/numtext.h"
#include "base/color.h"
#include "graphics/graph.h"
#include "base/cp932.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace morva {
namespace {

const QString kDLLPg = QStringLiteral("DLLPg");

// The monotonic clock at the kernel tick's grain (a few ms): a fraction of
// the precise clock's cost, which counts when the engine returns after every
// step, and fine enough to ration yields to one in 10 ms.
int64_t coarseMs() {
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) return Core::nowMs();
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

void Interp::DllTxtRc() {
    w.EngCtl[kep::cell::LastOff] = w.PgLen - 1;
    engine::programBytes(w.PgText, w.PgByte);
}

bool Interp::DllTxtRcGrf() {
    w.GrfTrSw = true;
    w.EngCtl[kep::cell::FirstOff] = 0;
    w.EngCtl[kep::cell::Mode] = 7;
    w.EngCtl[kep::cell::Pos] += 1;
    w.en.GrfStDll = w.EngCtl[kep::cell::Pos];
    // The segment ends at the first "gE" after its start, matched as written.
    const qsizetype g = w.PgText.indexOf(QStringLiteral("gE"), qsizetype(w.en.GrfStDll));
    if (g < 0) {
        w.GrfTrSw = false;
        w.EngCtl[kep::cell::Pos] -= 1;
        w.EngErr[kep::cell::Where] = w.EngCtl[kep::cell::Pos];
        w.EngErr[kep::cell::Code] = 200;
        w.ErrText = QStringLiteral("gE がない");
        ErrDLL();
        return false;
    }
    const int32_t p = int32_t(g) + 1;   // 1-based position of the "g"
    w.EngCtl[kep::cell::LastOff] = p - w.en.GrfStDll;
    w.en.GrfEndDll = p + 1;
    engine::segmentBytes(w.PgText, w.en.GrfStDll, p + 1, w.PgByte.size(), w.GrfByte);
    return true;
}

void Interp::KepStDllTr() {
    try {
        w.CallName = Caller::DLL;
        if (w.PgStCntrl < 0 && w.HltOff != Halt::None) {
            clearLbl(Lbl2);
            w.EscKey = 0;
            w.HltOff = Halt::None;
        } else {
            w.VBDLLTr = QStringLiteral("DLL");
            w.DLLSt = 1;
            w.DLLTr = 1;
            PgCapture();
            if (w.ErrStop || w.PgText.isEmpty()) return;
            RunStartMarks();
            w.EngCtl[kep::cell::Pos] = 0;
            w.EngCtl[kep::cell::Mode] = 10;
            w.IntReg[kep::cell::Quota] = w.set.OtCnt;
            if (w.set.PgStP == 1) {
                w.EngCtl[kep::cell::Mode] = 11;
                // The cursor in the whole text, as the interpreter starts there.
                w.EngCtl[kep::cell::Pos] = wholeTextCaret() - 1;
            }
            if (w.PgStCntrl >= 0) {
                w.EngCtl[kep::cell::Mode] = 11;
                w.EngCtl[kep::cell::Pos] = restartPosition(true);
                if (w.ErrStop) return;
                w.PgStCntrl = -2;
            }
        }
        DLLPg();
        if (w.ErrStop == 0 && w.PgON != 0 && w.HLTON != Halt::None) HltTr();
    } catch (const VbFault& f) {
        fault(f.number, QStringLiteral("KepStDllTr"));
    }
}

void Interp::engineYield() {
    // Esc and Program Off answer at once, but a small step quota must not
    // turn the run into event processing.
    const int64_t now = coarseMs();
    if (now - w.en.lastYieldMs >= 10) {
        w.en.lastYieldMs = now;
        h.yield();
    }
}

void Interp::DLLPg() {
    w.ErrProc = kDLLPg;
    w.HltOff = Halt::None;
    QString why;
    SbDlFn sbdl = w.en.entryOverride
                      ? w.en.entryOverride
                      : w.en.lib.entry(w.en.kepPath.isEmpty() ? KepLibrary::defaultPath() : w.en.kepPath, &why);
    if (!sbdl) {
        err(why, QStringLiteral("ErMsgNPg"), kDLLPg);
        return;
    }

    while (w.PgSt != 0) {
        if (w.EngErr[kep::cell::Range] == 8 || w.EngErr[kep::cell::Range] == 9) clearLbl(Lbl4);
        w.EngErr[kep::cell::Range] = 0;
        if (w.EngCtl[kep::cell::Halt] != 0) break;
        w.VBDLLTr = QStringLiteral("DLL");
        uint8_t* text = w.GrfTrSw ? w.GrfByte.data() : w.PgByte.data();
        const int32_t code = sbdl(0, w.IntReg.data(), w.EngCtl.data(), w.CallStk.data(), w.EngErr.data(),
                                  w.LblPos.data(), w.MMmry.data(), w.ExtWk.data(), w.XMmryExt.data(),
                                  w.NMmry.data(), w.GrfCell.data(), w.TmpReg.data(), text);
        w.en.SbDlTr = code;
        if (w.EngErr[kep::cell::Range] == 8) setLbl(Lbl4, QStringLiteral("tmp(DLL) < ±10^-308  ⇒  tmp(VB) = 0"));
        else if (w.EngErr[kep::cell::Range] == 9) setLbl(Lbl4, QStringLiteral("±10^+308 < tmp(DLL)"));
        w.EngErr[kep::cell::Range] = 0;

        if (!serveRequest(code)) return;
        if (w.ErrStop != 0 || w.EscKey == 1) return;
    }
    // Halt step.
    if (w.EngCtl[kep::cell::Halt] == 8) {
        w.EngCtl[kep::cell::Halt] = 80;
        if (w.HLTON == Halt::None) w.HLTON = Halt::DllKey;
    } else if (w.EngCtl[kep::cell::Halt] == 9 || w.EngCtl[kep::cell::Halt] == 99) {
        w.EngCtl[kep::cell::Halt] = 0;
        ProgramOff();
    }
    w.ErrProc.clear();
}

bool Interp::engineColour(int cell, bool palette) {
    const double v = std::fabs(double(w.IntReg[kep::cell::IntX]));
    if (palette) {
        if (v > 15) {
            w.ErrText = QStringLiteral("16色(0～15) ");
            w.EngErr[kep::cell::Code] = 200;
            w.EngErr[kep::cell::Where] = w.EngCtl[kep::cell::Pos] + 1;
            ErrDLL();
            return false;
        }
        w.GrfCell[size_t(cell)] = paletteColour(int(v));
    } else {
        if (v > 16777215) {
            w.ErrText = QStringLiteral("16M色(0～FFFF) ");
            w.EngErr[kep::cell::Code] = 200;
            w.EngErr[kep::cell::Where] = w.EngCtl[kep::cell::Pos] + 1;
            ErrDLL();
            return false;
        }
        w.GrfCell[size_t(cell)] = v;
    }
    return true;
}

uint32_t Interp::paletteColour(int n) {
    // The standard 16-colour palette, 0x00BBGGRR.
    static const uint32_t pal[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                     0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                     0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return pal[std::clamp(n, 0, 15)];
}

bool Interp::serveRequest(int32_t code) {
    switch (code) {
    case 0: return engineColour(0, false);
    case 4: return engineColour(0, true);
    case 11: return engineColour(10, false);
    case 12: return engineColour(10, true);
    case 1: graph::plot2D(*this); return w.ErrStop == 0;
    case 2: graph::plot3D(*this); return w.ErrStop == 0;
    case 3:
        if (!graph::printJ(*this)) {
            w.EngErr[kep::cell::Code] = 78;
            w.EngErr[kep::cell::Where] = w.EngCtl[kep::cell::Pos] + 1;
            ErrDLL();
            return false;
        }
        return true;
    case 15: case 16: case 17: case 18:
        if (!DllTxtRcGrf()) return false;
        if (code <= 16) graph::GEx(*this, code == 16);
        else graph::GExZ(*this, code == 18);
        return w.ErrStop == 0;
    case 19:
        if (!w.GrfTrSw) {
            w.ErrText = QStringLiteral("gS がない");
            w.EngErr[kep::cell::Where] = w.EngCtl[kep::cell::Pos];
            w.EngErr[kep::cell::Code] = 200;
            ErrDLL();
            return false;
        }
        w.GrfTrSw = false;
        graph::endGraph(*this);
        w.EngCtl[kep::cell::LastOff] = w.PgLen - 1;
        w.EngCtl[kep::cell::Mode] = 8;
        w.EngCtl[kep::cell::FirstOff] = 0;
        w.EngCtl[kep::cell::Pos] = w.en.GrfEndDll - 1;
        return w.ErrStop == 0;
    case 6:
        setLbl(Lbl2, QString::number(w.IntReg[kep::cell::IntX]) + QStringLiteral("  ") + numText(w.X()));
        w.LastMsg = w.lbl[Lbl2];
        h.yield();
        w.FXPGC2 += 1;
        return true;
    case 7:
        PrintX(2);
        w.PrntPtX = 4;
        setLbl(Lbl2, QString::number(w.IntReg[kep::cell::IntX]));
        h.yield();
        w.FXPGC2 += 1;
        return true;
    case 8:
        w.PgPt = w.EngCtl[kep::cell::Pos] + 1;
        w.VBDLLTr = QStringLiteral("DLL+VB");
        records::appendDataLine(*this, numText(w.X()), false);
        if (w.ErrStop) return false;
        setLbl(Lbl2, QString::number(w.IntReg[kep::cell::IntX]));
        w.tx.L2Cptn = w.lbl[Lbl2];
        h.yield();
        w.FXPGC2 += 1;
        w.VBDLLTr = QStringLiteral("DLL");
        return true;
    case 9: return FXPGDLL();
    case 10: engineYield(); return true;
    case 70: {
        w.PgPt = w.EngCtl[kep::cell::Pos] + 1;
        w.VBDLLTr = QStringLiteral("DLL+VB");
        const char16_t letter = char16_t(w.EngCtl[kep::cell::NextChar]);
        w.EngCtl[kep::cell::Char] = w.EngCtl[kep::cell::NextChar] = 0;
        int32_t v = 0;
        if (!DateTr(letter, v)) return false;
        w.IntX() = v;
        w.X() = v;
        w.EngCtl[kep::cell::Mode] = 2;
        w.FXPGC2 += 1;
        w.VBDLLTr = QStringLiteral("DLL");
        return true;
    }
    case 90: return true;   // the loop sees the halt cell next
    case 91:
        w.EEnd = 1;
        w.EndPt = w.EngCtl[kep::cell::Pos] + 1;
        RunEnd();
        return false;
    case 95: case 500: return true;
    case 501:
        w.EngCtl[kep::cell::Halt] = 81;
        w.HLTON = Halt::DllCode;
        return false;
    case 900:
        ErrDLL();
        return false;
    default:   // 99, the end of the text, and anything unknown
        PrintX(4);
        w.EndPt = w.EngCtl[kep::cell::Pos] + 1;
        RunEnd();
        return false;
    }
}

bool Interp::FXPGDLL() {
    const char16_t c = char16_t(w.EngCtl[kep::cell::Char]);
    const char16_t next = char16_t(w.EngCtl[kep::cell::NextChar]);
    if (w.GrfTrSw && c != u'@') {
        w.PgPt = w.EngCtl[kep::cell::Pos] + w.en.GrfStDll + 1;
        w.DLLSt = 0;   // the position is the interpreter's, counted in the whole text
        err(QStringLiteral("gS[gs]～gEの間では使用できないコード"), kErMsg, kDLLPg);
        return false;
    }
    w.VBDLLTr = QStringLiteral("DLL+VB");
    bool served = false;
    // The engine leaves its position on the character after "@" or "P"; in
    // a graph segment it counts from the segment's start.
    const int32_t base = w.GrfTrSw ? w.en.GrfStDll : 0;
    if (c == u'@') {
        w.PgPt = w.EngCtl[kep::cell::Pos] + base + 1;
        VBTr1();
        w.EngCtl[kep::cell::Pos] = w.PgPt - base - 1;
        served = true;
    } else if (c == u'P' && next == u'J') {
        w.PgPt = w.EngCtl[kep::cell::Pos] + 1;
        PrntJ();
        served = true;
    } else if (c == u'P' && next != 0) {
        // A "P" at the very end of the text has no next character, and the
        // position is the "P" itself.
        w.EngCtl[kep::cell::Pos] -= 1;
    }
    w.EngCtl[kep::cell::Char] = w.EngCtl[kep::cell::NextChar] = w.EngCtl[kep::cell::Version] = 0;
    if (w.ErrStop) return false;
    if (!served) return handBackToInterpreter();
    w.FXPGC2 += 1;
    w.VBDLLTr = QStringLiteral("DLL");
    return true;
}

bool Interp::handBackToInterpreter() {
    // One command of the interpreter, then back to the loop that called the
    // engine: a hand-back never nests another loop, so a program may hand
    // back any number of commands.
    w.ErrProc = kDLLPg;
    w.HltOff = Halt::None;
    w.PgPt = w.EngCtl[kep::cell::Pos] + 1;
    FXPG();
    w.EngCtl[kep::cell::Pos] = w.PgPt - 1;
    if (w.ErrStop || w.PgON == 0) return false;
    if (w.HLTON == Halt::DllFrmKey) {
        w.EngCtl[kep::cell::Pos] += 1;
        return false;
    }
    return w.HLTON == Halt::None;
}

void Interp::ErrDLL() {
    int32_t P = w.EngErr[kep::cell::Where];
    // A character mapped to 0x7F on the way in is shown as it stands in the text.
    const char16_t real = at(P + (w.GrfTrSw ? w.en.GrfStDll : 0));
    const QString M = engine::errorText(w.EngErr.data(), w.ErrText, real, P);
    if (w.GrfTrSw) P += w.en.GrfStDll;

    w.ErrText = M;
    w.ErrKind = QStringLiteral("DLLEr");
    w.ErrProc = kDLLPg;
    w.EngErrPos = P;
    ErrRpt();
}

} // namespace morva

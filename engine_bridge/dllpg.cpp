// The main program's side of an engine run: start and resume, the loop that
// calls SbDl and serves its requests, program transfer and the engine's
// error report.
#include "lang/interp.h"
#include "lang/numtext.h"
#include "graphics/color.h"
#include "graphics/graph.h"
#include "text/cp932.h"

#include <cmath>
#include <cstdlib>

namespace morva {
namespace {

const QString kDLLPg = QStringLiteral("DLLPg");

// Characters above the 8-bit range reach the engine as 0x7F, which is no
// command, digit or separator, so a Japanese text cannot turn into commands.
uint8_t engineByte(char16_t c) { return c > 0xFF ? 0x7F : uint8_t(c); }

// Padding does not cut: 7 gives "07", while a value above 255 keeps its extra digits.
QString hex2(int v) { return QString::number(v, 16).toUpper().rightJustified(2, QChar('0')); }

} // namespace

// One byte is written per character, so an offset in PgByte is also the 0-based offset in the
// program text. A text of 5 characters gives 4 as the last offset and 106 bytes, of which the last
// 101 stay zero.
void Interp::DllTxtRc() {
    w.EngCtl[102] = w.PgLen - 1;
    w.PgByte.assign(size_t(w.PgLen) + 101, 0);
    for (int32_t i = 0; i < w.PgLen; ++i) w.PgByte[size_t(i)] = engineByte(pg_[i]);
}

// Moves the engine from the whole text to a copy of one graph segment, whose offsets start again
// at 0. With a segment starting at offset 10 and "gE" at offset 30, p is 31, the last offset is
// 21, the loop copies the 1-based positions 11 to 32, and GrfEndDll becomes 32, the position of
// the "E".
bool Interp::DllTxtRcGrf() {
    w.GrfTrSw = true;
    w.EngCtl[101] = 0;
    w.EngCtl[150] = 7;
    w.EngCtl[152] += 1;
    w.en.GrfStDll = w.EngCtl[152];
    // The segment ends at the first "gE" after its start, matched as written.
    const qsizetype g = w.PgText.indexOf(QStringLiteral("gE"), qsizetype(w.en.GrfStDll));
    // The switch must be off before ErrDLL runs, because ErrDLL adds GrfStDll to the position
    // while it is on. Taking the 1 off again reports the offset the engine handed over.
    if (g < 0) {
        w.GrfTrSw = false;
        w.EngCtl[152] -= 1;
        w.EngErr[1] = w.EngCtl[152];
        w.EngErr[0] = 200;
        w.ErrText = QStringLiteral("gE がない");
        ErrDLL();
        return false;
    }
    const int32_t p = int32_t(g) + 1;   // 1-based position of the "g"
    w.EngCtl[102] = p - w.en.GrfStDll;
    w.en.GrfEndDll = p + 1;
    // Assigning the full size of PgByte also zeroes whatever a longer earlier segment left, so
    // zero bytes follow the copy.
    w.GrfByte.assign(w.PgByte.size(), 0);
    for (int32_t i = w.en.GrfStDll + 1, o = 0; i <= p + 1; ++i, ++o)
        w.GrfByte[size_t(o)] = engineByte(at(i));
    return true;
}

// Resumes or starts a run. With no start label requested and a halt pending, the engine's arrays
// are left as they are and the run goes on from them; otherwise the text is captured again and
// position, entry mode and step quota are set afresh before DLLPg takes over.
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
            w.EngCtl[152] = 0;
            w.EngCtl[150] = 10;
            w.IntReg[8] = w.set.OtCnt;
            // The start position is settled by the last test that applies: offset 0 in mode 10,
            // then the caret in mode 11, then a label.
            if (w.set.PgStP == 1) {
                w.EngCtl[150] = 11;
                w.EngCtl[152] = h.caret() - 1;
            }
            // A label number overrides the caret setting. PgStCntrl is then set to -2, since a
            // value of 0 or more would make the next call start over instead of resuming a halted
            // run.
            if (w.PgStCntrl >= 0) {
                w.EngCtl[150] = 11;
                w.EngCtl[152] = w.LblPos[size_t(std::clamp(w.PgStCntrl, 0, 10000))];
                w.PgStCntrl = -2;
            }
        }
        DLLPg();
        // Halt handling is for a run that is still on and has stopped without an error; DLLPg also
        // returns after errors and at the end of the program.
        if (w.ErrStop == 0 && w.PgON != 0 && w.HLTON != Halt::None) HltTr();
    } catch (const VbFault& f) {
        fault(f.number, QStringLiteral("KepStDllTr"));
    }
}

void Interp::engineYield() {
    // Esc and Program Off answer at once, but a small step quota must not
    // turn the run into event processing.
    const int64_t now = nowMs();
    if (now - w.en.lastYieldMs >= 10) {
        // The time is stored before yielding, so time spent inside the yield counts towards the
        // next 10 ms.
        w.en.lastYieldMs = now;
        h.yield();
    }
}

// Calls the engine and serves its request in turn until PgSt is 0, the halt cell is set, or a
// request ends the run. ErrProc is cleared when the loop itself ends; the early returns leave it
// naming this procedure.
void Interp::DLLPg() {
    w.ErrProc = kDLLPg;
    w.HltOff = Halt::None;
    QString why;
    // An entry override takes precedence, and the library is then not looked up at all.
    SbDlFn sbdl = w.en.entryOverride
                      ? w.en.entryOverride
                      : w.en.lib.entry(w.en.kepPath.isEmpty() ? KepLibrary::defaultPath() : w.en.kepPath, &why);
    if (!sbdl) {
        err(why, QStringLiteral("ErMsgNPg"), kDLLPg);
        return;
    }

    while (w.PgSt != 0) {
        if (w.EngErr[9] == 8 || w.EngErr[9] == 9) clearLbl(Lbl4);
        w.EngErr[9] = 0;
        // Testing at the head of the loop means a halt set by the engine or while a request was
        // served stops the run before the engine is entered again.
        if (w.EngCtl[190] != 0) break;
        w.VBDLLTr = QStringLiteral("DLL");
        // The buffer is chosen anew for each call, because serving a request can switch GrfTrSw,
        // and filling GrfByte again may move its storage.
        uint8_t* text = w.GrfTrSw ? w.GrfByte.data() : w.PgByte.data();
        const int32_t code = sbdl(0, w.IntReg.data(), w.EngCtl.data(), w.CallStk.data(), w.EngErr.data(),
                                  w.LblPos.data(), w.MMmry.data(), w.ExtWk.data(), w.XMmryExt.data(),
                                  w.NMmry.data(), w.GrfCell.data(), w.TmpReg.data(), text);
        w.en.SbDlTr = code;
        if (w.EngErr[9] == 8) setLbl(Lbl4, QStringLiteral("tmp(DLL) < ±10^-308  ⇒  tmp(VB) = 0"));
        else if (w.EngErr[9] == 9) setLbl(Lbl4, QStringLiteral("±10^+308 < tmp(DLL)"));
        w.EngErr[9] = 0;

        if (!serveRequest(code)) return;
        if (w.ErrStop != 0 || w.EscKey == 1) return;
    }
    // Halt step.
    if (w.EngCtl[190] == 8) {
        // The cell stays nonzero as 80, and a halt reason already recorded in HLTON is kept. The
        // values 9 and 99 below clear the cell and turn the program off instead.
        w.EngCtl[190] = 80;
        if (w.HLTON == Halt::None) w.HLTON = Halt::DllKey;
    } else if (w.EngCtl[190] == 9 || w.EngCtl[190] == 99) {
        w.EngCtl[190] = 0;
        ProgramOff();
    }
    w.ErrProc.clear();
}

// Puts the colour held in IntReg[0] into the given graph cell, or reports an error and returns
// false. Palette numbers run from 0 to 15, direct colours from 0 to 16777215, which is FFFFFF in
// hexadecimal.
bool Interp::engineColour(int cell, bool palette) {
    const double v = std::fabs(double(w.IntReg[0]));
    // The sign is dropped, so -5 selects colour 5. Converting to double first keeps the absolute
    // value of the lowest 32-bit integer from overflowing.
    if (palette) {
        if (v > 15) {
            w.ErrText = QStringLiteral("16色(0～15) ");
            w.EngErr[0] = 200;
            // Engine positions are 0-based and the reported one is 1-based, hence the 1 added.
            w.EngErr[1] = w.EngCtl[152] + 1;
            ErrDLL();
            return false;
        }
        w.GrfCell[size_t(cell)] = paletteColour(int(v));
    } else {
        if (v > 16777215) {
            w.ErrText = QStringLiteral("16M色(0～FFFF) ");
            w.EngErr[0] = 200;
            w.EngErr[1] = w.EngCtl[152] + 1;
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
    // The clamp keeps the index inside the table: 20 would give entry 15, white.
    return pal[std::clamp(n, 0, 15)];
}

// Serves one request code. True lets DLLPg call the engine again; false makes it return, with any
// error already reported or the halt or end already recorded.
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
            w.EngErr[0] = 78;
            w.EngErr[1] = w.EngCtl[152] + 1;
            ErrDLL();
            return false;
        }
        return true;
    case 15: case 16: case 17: case 18:
        // The segment copy and its limits must be in place before the drawing routine starts.
        // Codes 16 and 18 pass true as the variant flag, 15 and 17 false.
        if (!DllTxtRcGrf()) return false;
        if (code <= 16) graph::GEx(*this, code == 16);
        else graph::GExZ(*this, code == 18);
        return w.ErrStop == 0;
    case 19:
        if (!w.GrfTrSw) {
            w.ErrText = QStringLiteral("gS がない");
            w.EngErr[1] = w.EngCtl[152];
            w.EngErr[0] = 200;
            ErrDLL();
            return false;
        }
        // Back to the whole text: unless the last offset is restored, the segment's shorter length
        // would still bound the engine. GrfEndDll is 1-based, so subtracting 1 gives the offset of
        // the "E" of "gE".
        w.GrfTrSw = false;
        graph::endGraph(*this);
        w.EngCtl[102] = w.PgLen - 1;
        w.EngCtl[150] = 8;
        w.EngCtl[101] = 0;
        w.EngCtl[152] = w.en.GrfEndDll - 1;
        return w.ErrStop == 0;
    case 6:
        setLbl(Lbl2, QString::number(w.IntReg[0]) + QStringLiteral("  ") + numText(w.X()));
        w.LastMsg = w.lbl[Lbl2];
        h.yield();
        w.FXPGC2 += 1;
        return true;
    case 7:
        PrintX(2);
        w.PrntPtX = 4;
        setLbl(Lbl2, QString::number(w.IntReg[0]));
        h.yield();
        w.FXPGC2 += 1;
        return true;
    case 8:
        // The interpreter counts from 1: engine offset 41 is PgPt 42.
        w.PgPt = w.EngCtl[152] + 1;
        w.VBDLLTr = QStringLiteral("DLL+VB");
        DQuoteTr();
        if (w.ErrStop) return false;
        setLbl(Lbl2, QString::number(w.IntReg[0]));
        h.yield();
        w.FXPGC2 += 1;
        w.VBDLLTr = QStringLiteral("DLL");
        return true;
    case 9: return FXPGDLL();
    // This request yields through the 10 ms limit, while the display requests 6, 7 and 8 yield
    // each time.
    case 10: engineYield(); return true;
    case 70:
        w.PgPt = w.EngCtl[152] + 1;
        w.VBDLLTr = QStringLiteral("DLL+VB");
        notAvailable(QStringLiteral("$") + QChar(char16_t(w.EngCtl[171])));
        return false;
    case 90: return true;   // the loop sees the halt cell next
    case 91:
        w.EEnd = 1;
        w.EndPt = w.EngCtl[152] + 1;
        RunEnd();
        return false;
    case 95: case 500: return true;
    // Returning false skips the halt step at the end of DLLPg, so the halt cell and the reason are
    // both set here; KepStDllTr then sees HLTON and runs HltTr.
    case 501:
        w.EngCtl[190] = 81;
        w.HLTON = Halt::DllCode;
        return false;
    // The engine has already filled EngErr itself, so nothing is set before the report.
    case 900:
        ErrDLL();
        return false;
    default:   // 99, the end of the text, and anything unknown
        PrintX(4);
        w.EndPt = w.EngCtl[152] + 1;
        RunEnd();
        return false;
    }
}

// Handles a command the engine passes to the interpreter. The two characters are read first
// because their cells are cleared further down.
bool Interp::FXPGDLL() {
    const char16_t c = char16_t(w.EngCtl[170]);
    const char16_t next = char16_t(w.EngCtl[171]);
    // Inside a graph segment "@" is the one command let through. The position is converted to the
    // whole text: offset 7 in a segment starting at 10 is reported as 18.
    if (w.GrfTrSw && c != u'@') {
        w.PgPt = w.EngCtl[152] + w.en.GrfStDll + 1;
        w.DLLSt = 0;   // the position is the interpreter's, counted in the whole text
        err(QStringLiteral("gS[gs]～gEの間では使用できないコード"), QStringLiteral("ErMsg"), kDLLPg);
        return false;
    }
    w.VBDLLTr = QStringLiteral("DLL+VB");
    bool served = false;
    // The engine leaves its position on the character after "P" and "@"; at
    // the very end of the text there is none, and the position is the
    // command itself. Unserved, the interpreter runs the command from its
    // own letter (it would otherwise start behind it, and a "," there would
    // halt the run as the interpreter's).
    if (((c == u'P' && next != u'J') || c == u'@') && next != 0) w.EngCtl[152] -= 1;
    w.EngCtl[170] = w.EngCtl[171] = w.EngCtl[172] = 0;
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
    // The position makes a round trip: offset 41 becomes PgPt 42, and if the interpreter stops at
    // PgPt 45 the engine goes on from 44.
    w.PgPt = w.EngCtl[152] + 1;
    FXPG();
    w.EngCtl[152] = w.PgPt - 1;
    if (w.ErrStop || w.PgON == 0) return false;
    // A key halt during the command moves the position one further; other halts leave it as set
    // above and return false below.
    if (w.HLTON == Halt::DllFrmKey) {
        w.EngCtl[152] += 1;
        return false;
    }
    return w.HLTON == Halt::None;
}

// Turns the cells of EngErr into a message and a position for ErrRpt. Callers must fill EngErr[0]
// and EngErr[1] first, and ErrText too for code 200.
void Interp::ErrDLL() {
    // The fault and colour capture of the report, then the engine's own text.
    const int32_t code = w.EngErr[0];
    auto ch = [&](int i) -> QString {
        int v = w.EngErr[size_t(i)];
        // A zero in cells 5 to 7 is shown as an underscore (95), whereas a zero in cells 3 or 4
        // gives an empty string.
        if (i >= 5 && v == 0) v = 95;
        return v > 0 ? QString(QChar(char16_t(v))) : QString();
    };
    const int32_t c4 = w.EngErr[4];
    // Code 1 with "u" in cell 3 and "A" in cell 4 thus reads "u_   A [41]".
    const QString D = QStringLiteral("_   ") + ch(4) + QStringLiteral(" [") + QString::number(c4, 16).toUpper() +
                      QStringLiteral("]");
    const QString c3 = ch(3), c5 = ch(5), c6 = ch(6), c7 = ch(7);
    int32_t P = w.EngErr[1];
    QString M;
    switch (code) {
    case 0: M = QStringLiteral("÷0"); break;
    case 1: M = c3 + D; break;
    case 2: M = c3 + c5 + D; break;
    case 3: M = c3 + c5 + c6 + D; break;
    case 4: M = c3 + c5 + c6 + c7 + D; break;
    case 6: M = QStringLiteral("X") + c3 + QStringLiteral("   X<0"); break;
    case 7:
        M = c3 == u"G" ? QStringLiteral("ジャンプ先( :L_ )がない")
            : c3 == u"C" ? QStringLiteral("コール先( :L_ )がない")
                         : QStringLiteral("( :L_ )がない");
        // Codes 7 and 8 are reported at the position in EngErr[2], which is also copied to
        // EngErr[1] so that the two agree.
        P = w.EngErr[1] = w.EngErr[2];
        break;
    case 8: M = QStringLiteral("Return先がない"); P = w.EngErr[1] = w.EngErr[2]; break;
    case 9: M = QStringLiteral("Callは 100重 まで"); break;
    case 10: M = QStringLiteral("log[0]"); break;
    case 11: M = QStringLiteral("log[-]"); break;
    case 12: M = QStringLiteral(" √[-]"); break;
    case 13: M = QStringLiteral("u  Lbl"); break;
    case 14: M = QStringLiteral("u  テキストの最後を超えている"); break;
    case 16: M = QStringLiteral("U  Lbl"); break;
    case 17: M = QStringLiteral("U  [M,m,N,n]"); break;
    case 18: M = QStringLiteral("U  テキストの最後を超えている"); break;
    case 19: M = c3 + c5 + c6 + c7 + QStringLiteral("  文字列の最後を示す _ がない"); break;
    case 21: M = QStringLiteral("カッコは 50重 まで"); break;
    case 22: M = QStringLiteral("[ or (  がない"); break;
    case 50: M = QStringLiteral("範囲外   x [hs, hc, ht]   x ≦ 11355"); break;
    case 51: M = QStringLiteral("範囲外   x hac  1 ≦ x"); break;
    case 52: M = QStringLiteral("範囲外   x hat  x^2 < 1"); break;
    case 53: M = QStringLiteral("範囲外   X!  X ≦ 1754"); break;
    case 54: M = QStringLiteral("範囲外   X B  -16380 ≦ X ≦ +16380"); break;
    case 55: M = QStringLiteral("範囲外   x Bf  |x| ≦ 0.5"); break;
    case 70: M = QStringLiteral("範囲外  :LX  0 ≦ X ≦ 10000"); break;
    case 71: M = QStringLiteral("範囲外   MX  0 ≦ X ≦ 20050"); break;
    case 72: M = QStringLiteral("範囲外   NX  0 ≦ X ≦ 2050"); break;
    case 73: M = QStringLiteral("範囲外   XN  0 ≦ N ≦ 1050"); break;
    case 74: M = QStringLiteral("範囲外   GX  0 ≦ X ≦ 10000"); break;
    case 75: M = QStringLiteral("範囲外   CX  0 ≦ X ≦ 10000"); break;
    case 78: M = QStringLiteral("範囲外   JX  0 ≦ X ≦ 22000"); break;
    case 79: M = QStringLiteral("MmryNo < 0"); break;
    case 80: M = QStringLiteral("V") + ch(4) + QStringLiteral("  0 < M50 ≦ 1500"); break;
    case 81: M = QStringLiteral("V") + ch(4) + QStringLiteral("  100 ≦ (X-M50)"); break;
    case 82: M = QStringLiteral("V") + ch(4) + QStringLiteral("  (M52-M50) ≦ M54 ≦ M52"); break;
    case 100: M = QStringLiteral("範囲外   10^X  -4931 ≦ X ≦ +4932"); break;
    case 101: M = QStringLiteral("範囲外   a^b = 10^X  -4931 ≦ X ≦ +4932"); break;
    case 102: M = QStringLiteral("無限大  or  Not Number"); break;
    // The text was prepared on this side and has to be picked up before ErrText is overwritten
    // below.
    case 200: M = w.ErrText; break;
    case 1000: {
        // A character mapped to 0x7F on the way in is shown as it stands in
        // the text, with the codes the interpreter's report gives.
        const int32_t pos = P + (w.GrfTrSw ? w.en.GrfStDll : 0);
        const char16_t real = at(pos);
        // A character that really is 7F in the text takes the other branch, so both the mapped
        // byte and the real character are tested. U+3042 is shown with [3042] and then its code
        // page 932 code.
        if (w.EngErr[3] == 0x7F && real > 0xFF) {
            M = QString(QChar(real)) + QStringLiteral(" [") + QString::number(real >> 8, 16).toUpper() +
                hex2(real & 0xFF) + QStringLiteral("] (") +
                QString::number(cp932::codeOf(QChar(real)), 16).toUpper() + QStringLiteral(")   コードでない");
        } else {
            M = c3 + QStringLiteral(" [") + hex2(w.EngErr[3]) + QStringLiteral("]   コードでない");
        }
        break;
    }
    default: M = c3 + QStringLiteral("_"); break;
    }
    // The shift to whole-text positions comes after the switch, because codes 7 and 8 replace P
    // there. EngErr[1] keeps the segment's own offset.
    if (w.GrfTrSw) P += w.en.GrfStDll;

    w.ErrText = M;
    w.ErrKind = QStringLiteral("DLLEr");
    w.ErrProc = kDLLPg;
    w.EngErrPos = P;
    ErrRpt();
}

} // namespace morva

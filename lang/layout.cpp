/*
 * Carries out the window layouts and the value entries that adjust them. FrmSz collects window
 * facts, settings and the results of the previous pass into one input, has layout::compute work
 * out the numbers, writes them back to the workbench and hands the placement to the window. Menu
 * calls, window notifications and typed values all end there, and ly.laying stops it from being
 * entered twice. The entries run from one table: openEntry shows the stored value with its prompt,
 * and the handler registered under the same name limits the typed text, stores it and lays out
 * again.
 */
#include "lang/layout.h"
#include "base/core.h"
#include "base/numtext.h"
#include "base/workbench.h"
#include "settings/layout.h"

#include <algorithm>
#include <cmath>

namespace morva::winlayout {

namespace {

const QString kLayoutRefusal = QStringLiteral("プログラム終了かコード一時停止が必要");

// FrmSz0St: the window state a layout needs, set only when it differs.
void bringState(Core& in, LayoutWindow& lw, int n) {
    // Layouts 0 and 5 belong to a normal window, 2 to 4 to a maximised one; for other numbers the
    // state is left alone.
    WinState want;
    if (n == 0 || n == 5) want = WinState::Normal;
    else if (n >= 2 && n <= 4) want = WinState::Maximized;
    else return;
    if (lw.facts().state != want) lw.setWindowState(want);
    // FrmSz reads the window facts after this, so the state change gets its chance to take effect
    // first.
    in.h.yield();
}

// Re-laying out puts the picture box back to the print scale.
void resetPicture(Core& in) {
    Workbench& w = in.w;
    w.pic.setPrintScale();
    // Lbl2 and Lbl3 are cleared only if GrfPtSw was set, so a message there otherwise survives a
    // new layout; Lbl4 is cleared either way.
    if (w.gr.GrfPtSw != 0) {
        w.PrntPt = 0;
        w.pic.currentX = w.pic.currentY = 0;
        w.gr.GrfPtSw = 0;
        in.h.setPointer(Pointer::Default);
        in.clearLbl(Lbl2);
        in.clearLbl(Lbl3);
    }
    in.clearLbl(Lbl4);
}

// Minimising takes the search and print windows (and with layout 1 the
// database window) away; they stay away until opened again.
void hideTools(Core& in, bool database) {
    in.w.sr.visible = false;
    in.w.pr.FPrntVsbl = false;
    if (LayoutWindow* lw = in.h.layoutWindow()) lw->hideToolWindows(database);
}

} // namespace

void FrmSz(Core& in, int n, int stateSet) {
    Workbench& w = in.w;
    // A notification while the layout yields is the layout's own doing.
    if (w.ly.laying) return;
    w.ly.laying = true;
    // Lowers the flag on every way out, including the early return for layout 1 and an exception;
    // left raised, it would block all later layouts.
    struct Done { bool& f; ~Done() { f = false; } } done{w.ly.laying};
    TextState& tx = w.tx;
    LayoutWindow* lw = in.h.layoutWindow();
    // stateSet 0 lets the layout choose the window state; resized passes 1 because the window has
    // already changed by then.
    if (stateSet == 0 && lw) bringState(in, *lw, n);
    if (in.h.tfxVisible() && !in.h.dataBoxVisible()) in.h.focusTfx();

    layout::Input li;
    li.n = n;
    if (lw) li.facts = lw->facts();
    li.realState = lw ? li.facts.state : (n >= 2 && n <= 4 ? WinState::Maximized : WinState::Normal);
    li.WndSt = w.set.WndSt;
    li.bfr05 = tx.lastSmallLayout;
    li.bfr234 = tx.lastLargeLayout;
    li.screenW = li.facts.screenWPx * kTwipsPerPx;
    li.screenH = li.facts.screenHPx * kTwipsPerPx;
    if (!lw) {
        // No window: the numbers alone, on the screen last measured.
        li.screenW = w.ly.ScrnW > 0 ? w.ly.ScrnW : 19200;
        li.screenH = w.ly.ScrnH > 0 ? w.ly.ScrnH : 15360;
    }
    // Screen width and units still hold the previous pass here; they are overwritten only after
    // compute has run.
    li.lastScrnW = w.ly.ScrnW;
    li.unit = {w.ly.LblH, w.ly.LblW, w.ly.FSzFntDX};
    const Settings& s = w.set;
    li.ScrMd = s.ScrMd;
    li.SmlSz = s.SmlSz;
    li.WndXY = s.WndXY;
    li.TPSz0 = s.TPSz0;
    li.TPSzS = s.TPSzS;
    li.TPSzL = s.TPSzL;
    li.TPSzP = s.TPSzP;
    li.TPSzT = s.TPSzT;
    li.TPVSA = s.TPVSA;
    li.TPMSA = s.TPMSA;
    li.factors = layout::systemFactors();
    li.tInputW = w.ly.TInputW;
    const layout::Output o = layout::compute(li);

    // Layout 1 leaves before WndSt is stored, so the layout in use before minimising stays known:
    // with WndSt 3, a later maximise goes back to 3.
    if (o.n == 1) {
        hideTools(in, true);
        if (lw) {
            lw->setWindowState(WinState::Minimized);
        }
        in.h.yield();
        return;
    }
    w.set.WndSt = int32_t(o.WndSt);
    tx.lastSmallLayout = o.bfr05;
    tx.lastLargeLayout = o.bfr234;
    in.h.yield();
    LayoutState& ly = w.ly;
    ly.ScrnW = o.ScrnW;
    ly.ScrnH = o.ScrnH;
    ly.LblH = o.unit.lblH;
    ly.LblW = o.unit.lblW;
    ly.FSzFntDX = o.unit.fontSize;
    ly.FMainW = o.FMainW;
    ly.FMainH = o.FMainH;
    ly.TFXTp = o.TFXTp;
    ly.TFXPctrH = o.TFXPctrH;
    // The share is kept only for the two normal-window layouts, each in its own field.
    if (o.n == 0) ly.TPSz0D = o.share;
    if (o.n == 5) ly.TPSzSD = o.share;
    if (lw) lw->place(o.placement);
    // An open entry stays open; the box follows the layout.
    if (tx.TInputSw.isEmpty() && in.h.inputVisible()) in.h.hideInput();
    resetPicture(in);
}

void FrmSzTr(Core& in, int n) {
    in.h.hideInput();
    if (in.h.tfxVisible()) in.h.focusTfx();
    in.w.tx.TInputSw.clear();
    in.clearLbl(Lbl2);
    FrmSz(in, n, 0);
}

void FrmSzOthrPg(Core& in, int n) {
    Workbench& w = in.w;
    // Tested before BusySw, so that a running program gets the refusal text and not silence.
    if (w.PgON > 0 && w.HLTON != Halt::DllCode && w.HLTON != Halt::VBCode) {
        in.setLbl(Lbl2, kLayoutRefusal);
        in.setLbl(Lbl4, kLayoutRefusal);
        return;
    }
    if (w.BusySw) return;
    FrmSzTr(in, n);
}

void resized(Core& in, WinState now) {
    Workbench& w = in.w;
    const int st = w.set.WndSt;
    switch (now) {
    case WinState::Minimized:
        // Unlike layout 1, a plain minimise passes false and spares the database window.
        hideTools(in, false);
        return;
    case WinState::Maximized:
        if (st >= 2 && st <= 4) return FrmSz(in, st, 1);
        // Coming from a small layout, the last large one returns if it was 3 or 4, otherwise 2.
        // With WndSt 0 and lastLargeLayout 4 this gives 4.
        return FrmSz(in, w.tx.lastLargeLayout == 3 || w.tx.lastLargeLayout == 4 ? w.tx.lastLargeLayout : 2, 1);
    case WinState::Normal:
        return FrmSz(in, st == 5 || w.tx.lastSmallLayout == 5 ? 5 : 0, 1);
    }
}

// ---------------------------------------------------------------- entries

namespace {

// One row per entry; the member pointer lets the same code read and write whichever setting the
// row names.
struct Entry {
    const char* name;
    double Settings::*value;
    const char* prompt;
    double low, high;   // limits of the stored value
    bool signedValue;   // the reserves keep their sign
    int layout;         // -1: 5 in layout 5, else 0
};

const QString kShareTail = QStringLiteral(
    " (OFF⇒ Escキー)  Ctrl+Shift + メッセージ欄(中左)左クリック-->TxtPctrサイズ 調整");

// The names are the keys for openEntry and entryModes, so they must match the strings used by
// openShareEntry and openReserveEntry.
const Entry kEntries[] = {
    {"SzXYRt", &Settings::WndXY, "0.25≦縦横比率≦5   ( OFF ⇒  Escキー )", 0.25, 5, false, -1},
    {"SzScrMd", &Settings::ScrMd, "0.2≦標準サイズ≦5.99　( OFF ⇒  Escキー )", 0.2, 5.99, false, 0},
    {"SzSmall", &Settings::SmlSz, "0.2≦縮小サイズ≦0.99　( OFF ⇒  Escキー )", 0.2, 0.99, false, 5},
    {"SzRtSml", &Settings::TPSzS, "0.05≦縮小サイズ比率≦0.95　( OFF ⇒  Escキー )", 0.05, 0.95, false, 5},
    {"SzRtStn", &Settings::TPSz0, "0.05≦標準サイズ比率≦0.95", 0.05, 0.95, false, 0},
    {"SzRtLrg", &Settings::TPSzL, "0.05≦最大サイズ比率≦0.95", 0.05, 0.95, false, 2},
    {"SzRtPctr", &Settings::TPSzP, "0.05≦ピクチャー最大サイズ比率≦0.95", 0.05, 0.95, false, 3},
    {"SzRtTxt", &Settings::TPSzT, "0.05≦テキスト最大サイズ比率≦0.95", 0.05, 0.95, false, 4},
    {"SzVrTPAj", &Settings::TPVSA, "-15 <= Text+Pichr Size Ajast  <= 15  ( OFF -->  EscKey )", -15, 15, true, 0},
    {"SzMxTPAj", &Settings::TPMSA, "-15 <= Text+Pichr Size Ajast  <= 15  ( OFF -->  EscKey )", -15, 15, true, 2},
};

const Entry* entryOf(const QString& name) {
    for (const Entry& e : kEntries)
        if (name == QLatin1String(e.name)) return &e;
    return nullptr;
}

QString promptOf(const Entry& e) {
    QString p = QString::fromUtf8(e.prompt);
    if (e.value == &Settings::TPSz0 || e.value == &Settings::TPSzL || e.value == &Settings::TPSzP ||
        e.value == &Settings::TPSzT)
        p += kShareTail;
    return p;
}

double limited(const Entry& e, double v) {
    if (!e.signedValue) v = std::fabs(v);
    // ScrMd is limited in two parts, the whole number to at most 5 and the fraction to 0.2..0.99:
    // 2.05 becomes 2.2, 3 becomes 3.2 and 7.5 becomes 5.5.
    if (e.value == &Settings::ScrMd) {
        const double whole = std::min(std::floor(v), 5.0);
        return whole + std::clamp(v - std::floor(v), 0.2, 0.99);
    }
    return std::clamp(v, e.low, e.high);
}

void entered(Core& in, const Entry& e, const QString& text) {
    Workbench& w = in.w;
    // Blank text changes nothing: neither the setting nor the run state is touched.
    if (text.trimmed().isEmpty()) return;
    w.PgON = 0;
    w.ErrStop = 0;
    w.set.*e.value = limited(e, valOf(text));
    // The window goes to the layout the setting acts on, so the effect shows at once; only the -1
    // row depends on the current layout.
    const int n = e.layout >= 0 ? e.layout : (w.set.WndSt == 5 ? 5 : 0);
    FrmSz(in, n, 0);
    // The box stays open with the text as typed, which may differ from the limited value that was
    // stored.
    in.h.showInput(text, true, true);
}

} // namespace

void openEntry(Core& in, const QString& name) {
    const Entry* e = entryOf(name);
    // The name is checked first, so an unknown one returns before beginHaltOp has started
    // anything.
    if (!e || !beginHaltOp(in)) return;
    Workbench& w = in.w;
    w.tx.TInputSw = name;
    w.ly.TInputW = 585;
    if (LayoutWindow* lw = in.h.layoutWindow()) lw->setInputWidth(585);
    double v = w.set.*e->value;
    // A stored reserve of exactly 15 is offered as 4; the setting itself changes only when a value
    // is entered.
    if (e->signedValue && v == 15) v = 4;
    in.h.showInput(numText(v), true, true);
    in.setLbl(Lbl2, promptOf(*e));
    endUserOp(in);
}

void openShareEntry(Core& in) {
    // Indexed by WndSt; layout 1 has no share, hence the null, and the range test below guards the
    // lookup.
    static const char* const byLayout[] = {"SzRtStn", nullptr, "SzRtLrg", "SzRtPctr", "SzRtTxt", "SzRtSml"};
    const int st = in.w.set.WndSt;
    if (st >= 0 && st <= 5 && byLayout[st]) openEntry(in, QString::fromLatin1(byLayout[st]));
}

void openReserveEntry(Core& in) {
    const int st = in.w.set.WndSt;
    openEntry(in, st == 0 || st == 5 ? QStringLiteral("SzVrTPAj") : QStringLiteral("SzMxTPAj"));
}

void registerEntryModes(Core& in) {
    for (const Entry& e : kEntries) {
        const Entry* p = &e;
        // The lambda copies the row pointer; kEntries is static, so the pointer stays valid as
        // long as the handler is registered.
        in.entryModes[QString::fromLatin1(e.name)] = [p](Core& c, const QString& t) { entered(c, *p, t); };
    }
}

} // namespace morva::winlayout

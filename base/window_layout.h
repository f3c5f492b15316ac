#pragma once
// What the window layout may ask of the main window: the facts it computes
// from (screen, work area, frame extents, the sizes of the fixed-size
// controls) and the two things it does (set the window state, place the
// window and its controls). Reached through Host::layoutWindow(); lengths are
// twips unless a name says px, and 15 twips make a pixel.
#include <array>
#include <cstdint>

namespace morva {

inline constexpr double kTwipsPerPx = 15.0;

struct TwRect {
    double x = 0, y = 0, w = 0, h = 0;
    bool operator==(const TwRect&) const = default;
};

enum class WinState { Normal, Minimized, Maximized };

// The window manager's frame around the client area, in pixels.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

// The placed parts. The rectangles of the controls are in the client area
// (below the menu bar); FSrch and FPrnt are on the screen.
enum LayoutPart : int {
    PartTFX, PartBxPctrF, PartBxTxD, PartLbl1, PartLbl2, PartLbl3, PartLbl4, PartLbl5,
    PartBEnd, PartTInput, PartTXYZ1, PartTXYZ2, PartTXYZ3, PartFSrch, PartFPrnt,
    // the other indicators of the top row, after Lbl5
    PartLbl6, PartLbl7, PartLbl8, PartLbl9, PartLbl10, PartLbl11, PartLbl12,
    PartLPgMssg, PartLCrMv, PartLSrRrArLmt,
    LayoutPartCount
};

struct WindowPlacement {
    int layout = 0;
    WinState state = WinState::Normal;
    TwRect outer;                      // the window with its frame, on the screen
    std::array<TwRect, LayoutPartCount> part{};
    double lblH = 0;                   // height of labels and entry boxes
    int fontSize = 10;                 // their font size
    bool txyz3Hidden = false;          // a low screen has no room for TXYZ3
    bool operator==(const WindowPlacement&) const = default;
};

struct WindowFacts {
    int screenWPx = 0, screenHPx = 0;
    // Where a maximised window's frame goes (the screen less panels).
    int workXPx = 0, workYPx = 0, workWPx = 0, workHPx = 0;
    FrameExtents frame;                // of the normal window
    FrameExtents maxFrame;             // of the maximised window
    int menuBarPx = 0;
    WinState state = WinState::Normal;
    // Widths (and heights) of the controls that keep their own size.
    double bEndW = 0, tInputW = 585;
    std::array<double, 3> txyzW{};
    double fsrchW = 0, fsrchH = 0, fprntW = 0, fprntH = 0;   // with their frames
};

class LayoutWindow {
public:
    virtual ~LayoutWindow() = default;
    virtual WindowFacts facts() const = 0;
    // Normal, maximised or minimised; the window manager may confirm later.
    virtual void setWindowState(WinState s) = 0;
    // The outer rectangle (a normal window only), the controls, the label
    // metrics, the search and print windows (shown when meant to be
    // visible); placing what is already placed does nothing.
    virtual void place(const WindowPlacement& p) = 0;
    // The search and print windows hidden, the database window too when
    // `database` (minimising). Their visible flags are cleared by the caller.
    virtual void hideToolWindows(bool database) { (void)database; }
    // The entry box's width for the entry being opened.
    virtual void setInputWidth(double tw) {}
};

} // namespace morva

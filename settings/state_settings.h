#pragma once
// The window layout's working values (the [Window] settings themselves are
// in Settings): the screen and status-line units measured last, and what the
// last layout computed.
#include <cstdint>

namespace morva {

struct LayoutState {
    double ScrnW = 0, ScrnH = 0;   // twips, when the labels were measured
    double LblH = 0, LblW = 0;     // 0: not measured yet
    int FSzFntDX = 10;
    double FMainW = 0, FMainH = 0, TFXTp = 0, TFXPctrH = 0;
    double TPSz0D = 0, TPSzSD = 0;
    double TInputW = 585;          // the entry box's width for the open entry
    bool laying = false;           // a layout is under way (its own notifications wait)
};

} // namespace morva

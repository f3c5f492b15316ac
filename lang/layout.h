#pragma once
// The window layouts at work: laying the window out (FrmSz and its paths),
// the resize notification and the ten value entries of the layout settings.
// The rectangles come from settings/layout.h; the window places them
// through Host::layoutWindow().
#include "base/window_layout.h"

#include <QString>

namespace morva {
class Core;

namespace winlayout {

void FrmSz(Core& in, int n, int stateSet);
// Closes an open value entry, then FrmSz(n, 0).
void FrmSzTr(Core& in, int n);
// The menu path: refused during a run not halted by code, nothing while busy.
void FrmSzOthrPg(Core& in, int n);
// The window manager minimised, maximised or restored the window.
void resized(Core& in, WinState now);

// The value entries "SzXYRt", "SzScrMd", "SzSmall", "SzRtSml", "SzRtStn",
// "SzRtLrg", "SzRtPctr", "SzRtTxt", "SzVrTPAj", "SzMxTPAj".
void openEntry(Core& in, const QString& name);
// Ctrl+Shift+click in TFX: the share entry of the current layout.
void openShareEntry(Core& in);
// Ctrl+Shift+click on Lbl1: the reserve entry of the current kind of layout.
void openReserveEntry(Core& in);
void registerEntryModes(Core& in);

} // namespace winlayout
} // namespace morva

#pragma once
// The work that crosses the pictures and the binary memories: pictures
// recorded into binary memories, and binary memories shown as pictures,
// texts in the data box or media.
#include <QString>

namespace morva {
class Core;

namespace picture {
// Source 1 BxPctrF, 2 BxPctrV, 3 BxPctrM, 4 BxPctrCpy1, 5 BxPctrCpy2.
bool recordInto(Core& in, int source, int n);   // PctrBnryMRc
void recordMenu(Core& in, bool add, int n);     // BnryMRcPctrBxM1.., BnryMRcAddPctrBxM1..
// Memory n as a picture, into the add-picture box or BxPctrF.
bool showMemory(Core& in, int n, bool intoAdd);
void showMemoryMenu(Core& in, int n, bool intoAdd);   // 4 ignored, above 4 is 3
void PctrBxShwAddPctrBx(Core& in);
void AddPctrChngRc(Core& in);
} // namespace picture

namespace bnry {
// Showing: the menu opens the entry box (TInputSw "BnryMShw"); Enter gives
// its text to showEntered. show() is the display itself (0..3; 4 is
// ignored, larger numbers become 3).
void showMenu(Core& in, bool external);   // BnryMmryShwTtl / BnryMmryShwOtTtl
void showEntered(Core& in, const QString& text);
void show(Core& in, int n, bool external);
// The entry-box mode "BnryMShw".
void registerEntryModes(Core& in);
} // namespace bnry

} // namespace morva

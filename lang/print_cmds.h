#pragma once
// The memory-data print's format and the recorded calculation data KepDt:
// what the settings, the control commands, the run end and the menus ask of
// the print commands.
#include <QString>

namespace morva {
class Core;

namespace prnt {

// Parses the setting text into the print format (RecordState::mdt); false
// after the report ("MDtRc コンマ(,) がない n", "MDtRc の設定が正しくない n").
bool MDtRcTr(Core& in, const QString& text);
// KepDt into "MmDtTmp.TXT" of the temporary folder, replacing it whole.
void DtFlRcTr(Core& in);
// The run end: KepDt is saved when the run asked for it and lasted 100 s.
void runEndSave(Core& in);
// KepDt into the data box, shown ("%DD").
void recordToDataBox(Core& in);

// Menu items of the main window.
void DtFlRc_Click(Core& in);        // "データをファイルに保存 [ P* ] (&F)"
void DtClpBRc_Click(Core& in);      // "データをクリップボードに記録 (&C)"
void DtDTxtBoxRc_Click(Core& in);   // "データを DtTxBx に記録 (&T)"

} // namespace prnt
} // namespace morva

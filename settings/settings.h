#pragma once
// Live settings of the workbench. Every field starts at the value a missing
// KEP.INI key gives; the settings-file reader fills them from the file.
#include <QString>
#include <cstdint>

namespace morva {

struct Settings {
    // [Main]
    QString TxFDr, PrgDr, DtFDr, DtBDr, TmpDr;   // empty = the program's own folder
    QString EdtrP = QStringLiteral("xdg-open 2#");
    QString INIEP = QStringLiteral("xdg-open 2#");
    int32_t TxtEx = 20100;
    int32_t OtCnt = 500;        // 1..100000
    int32_t PgStP = 0;
    int32_t HltCr = 1;
    int32_t EndCr = 2;
    int32_t KepRc = 0;

    // [Window]
    int32_t WndSt = 0;
    double WndXY = 0.75, ScrMd = 0.55, SmlSz = 0.4;
    double TPSzS = 0.4, TPSz0 = 0.4, TPSzL = 0.4, TPSzP = 0.15, TPSzT = 0.85;
    QString TFnNm = QStringLiteral("ＭＳ 明朝");
    int32_t TFnSz = 12;
    uint32_t TFClr = 0xFF0000, TBClr = 0xFFFFFF;   // 0x00BBGGRR
    QString PFnNm = QStringLiteral("ＭＳ 明朝");
    int32_t PFnSz = 12;
    uint32_t PFClr = 0xFF0000, PBClr = 0x8F8F8F, PLClr = 0xD0D0D0;
    int32_t PXYSz = 1, PGrSz = 1;

    // Status label colours: palette 9 (light blue) and 14 (yellow), 0x00BBGGRR.
    uint32_t LblClr = 0xFF0000;
    uint32_t Lbl2Clr = 0x00FFFF;
};

} // namespace morva

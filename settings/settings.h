#pragma once
// The settings of KEP.INI. The Workbench holds two instances: `setI`, the
// initial values ("I" values: what the file gave, or the default of a
// missing key) and `set`, the live values that commands, menus and entries
// change. Loading the file fills `setI` and copies it to `set`; recording
// writes `set`. Every field starts at the value a missing key gives, except
// the folders, whose default (the user's data folder, a private temporary
// folder) depends on the system: empty means that default (see AppPaths).
#include <QString>
#include <array>
#include <cstdint>

namespace morva {

// The built-in digit table of the enciphered transfer form. It is a key:
// shown masked, kept in a file only the user can read.
inline constexpr const char* kDefaultCmcBT = "3917504826";

struct Settings {
    // [Main]
    QString TxFDr, PrgDr, DtFDr, DtBDr, TmpDr;
    QString HlpBP = QStringLiteral("xdg-open 2#");
    QString MdPyP = QStringLiteral("xdg-open");
    QString EdtrP = QStringLiteral("xdg-open 2#");
    QString INIEP = QStringLiteral("xdg-open 2#");
    QString DBSet = QStringLiteral("1,0,C,0,1,500,;,|,~");
    QString MDtRc = QStringLiteral("MN,0,80,D,RS,L,0,Z");
    QString CmSet = QStringLiteral("3,32500,32500,2,19200,N,8,1");
    QString CmCnt = QStringLiteral("d,1000,0,0,T,BF,100,N,E");
    QString CmTxE = QStringLiteral("*TxtEnd*");
    QString CmHOf = QStringLiteral("*HLTOff*");
    QString CmcBT = QString::fromLatin1(kDefaultCmcBT);
    QString ATMCM = QStringLiteral("+++");
    QString ATMDM = QStringLiteral("ATO0");
    // The device of each serial port COM1..COM16.
    QString CmDv1 = QStringLiteral("/dev/ttyS0");
    QString CmDv2 = QStringLiteral("/dev/ttyS1");
    QString CmDv3 = QStringLiteral("/dev/ttyS2");
    QString CmDv4 = QStringLiteral("/dev/ttyS3");
    QString CmDv5 = QStringLiteral("/dev/ttyS4");
    QString CmDv6 = QStringLiteral("/dev/ttyS5");
    QString CmDv7 = QStringLiteral("/dev/ttyS6");
    QString CmDv8 = QStringLiteral("/dev/ttyS7");
    QString CmDv9 = QStringLiteral("/dev/ttyS8");
    QString CmDv10 = QStringLiteral("/dev/ttyS9");
    QString CmDv11 = QStringLiteral("/dev/ttyS10");
    QString CmDv12 = QStringLiteral("/dev/ttyS11");
    QString CmDv13 = QStringLiteral("/dev/ttyS12");
    QString CmDv14 = QStringLiteral("/dev/ttyS13");
    QString CmDv15 = QStringLiteral("/dev/ttyS14");
    QString CmDv16 = QStringLiteral("/dev/ttyS15");
    int32_t TxtEx = 20100;      // 1000..30000
    int32_t INIEd = 1;          // 1 edit KEP.INI in TFX, 0 in the outside editor
    int32_t TbStp = 32;         // 1..1000 when applied
    int32_t OtCnt = 500;        // 1..100000
    int32_t PgStP = 0;
    int32_t HltCr = 1;
    int32_t EndCr = 2;
    QString CrsMv = QStringLiteral("J");
    int32_t KepRc = 0;
    QString SndKy;
    int32_t TmDfT = 100, TdDfT = 1000, TwDfT = 1000;   // 10..65530
    int32_t PctrR = 1;
    double ScrGX = 1, ScrGY = 1;                      // 0.1..10
    int32_t XYPtM = 3, XYPtC = 2;

    // [Window]
    int32_t WndSt = 0;
    double WndXY = 0.75, ScrMd = 0.55, SmlSz = 0.4;
    double TPSzS = 0.4, TPSz0 = 0.4, TPSzL = 0.4, TPSzP = 0.15, TPSzT = 0.85;
    double TPVSA = 15, TPMSA = 15;
    QString TFnNm = QStringLiteral("ＭＳ 明朝");
    double TFnSz = 12;
    int32_t TFnOt = 0;
    uint32_t TFClr = 0xFF0000, TBClr = 0xFFFFFF;   // 0x00BBGGRR
    QString PFnNm = QStringLiteral("ＭＳ 明朝");
    double PFnSz = 12;
    int32_t PFnOt = 0;
    uint32_t PFClr = 0xFF0000, PBClr = 0x8F8F8F, PLClr = 0xD0D0D0;
    int32_t PXYSz = 1, PGrSz = 1;

    // [Printer]
    double PrUSp = 15, PrDSp = 20, PrRSp = 15, PrLSp = 15;
    double PrUDf = 0, PrLDf = 0, PrSDf = 10, PrEDf = 10;
    int32_t PrnDv = 1, PrLNo = 0;
    QString PrEPg = QStringLiteral("E");
    int32_t PrPDf = 1, PrBth = 0, PrDrc = 1, PrClM = 2, PrPcP = 1;
    int32_t PrPUL = 2, PrPUC = 1, PrPUR = 3, PrPDL = 0, PrPDC = 2, PrPDR = 0;
    double PrSUH = 200, PrSUW = 100, PrSCH = 300, PrSCW = 150;

    // [CrPtJ], [CrPtG], [CrPtR]: the cursor memories M0..M9
    std::array<int32_t, 10> CrsJ{}, CrsG{}, CrsR{};

    // The drive macros %0..%9 ("C" when not given).
    std::array<QString, 10> drive = {
        QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C"),
        QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C"),
        QStringLiteral("C"), QStringLiteral("C")};

    // Status label colours: palette 9 (light blue) and 14 (yellow), 0x00BBGGRR.
    uint32_t LblClr = 0xFF0000;
    uint32_t Lbl2Clr = 0x00FFFF;
};

} // namespace morva

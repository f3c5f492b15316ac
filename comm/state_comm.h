#pragma once
// The state of the serial communication: the line's on/off and mode
// switches, the applied port settings, the nine control fields of CmCnt and
// the switches of the enciphered transfer.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace morva {

struct CommState {
    int16_t CmcON = 0;            // 112 while on
    int16_t CmcPrtOpn = 0;        // 1 while the program holds the port open
    int16_t CmcMdmMdSw = 0;       // 1 modem mode
    int16_t CmcMdmCmndMdSw = 1;   // 1 modem in command mode
    int16_t CmcMdmRcvJSw = 0;     // 1 received data are modem replies; 2 after closing
    int16_t CmcSndSw = 0;         // 1 while a send runs
    int16_t CmcRcvSw = 0;         // receive processing state
    int16_t CmcRcvPhs = 10;       // receive phase: 0 starting, 4 polling, 5 finish, 9 fault, 10 stopped
    int32_t CmcEvnt0 = 0, CmcEvnt1 = 0;

    // Port settings as last applied (CmSet).
    int32_t port = 3, inBuffer = 32500, CmcOtBffrSz = 32500;
    int handshake = 2;
    QString lineSettings = QStringLiteral("19200,N,8,1");

    // The nine control fields (CmCnt).
    QString CmcRcvRcMmry = QStringLiteral("d");
    int32_t CmcRcvDtRcIntrvl = 1000;
    int16_t CmcRcvTxEDtct = 0;
    int32_t CmcRTxtLm = 0;
    QString CmcSndTDt = QStringLiteral("T"), CmcSndBDt = QStringLiteral("BF");
    int32_t CmcSndChrNmb = 100;
    QString CmcSndTxDtSt = QStringLiteral("N"), CmcSndTxDtEnd = QStringLiteral("E");

    int16_t CmcQSw = 0;      // preparation of the enciphered transfer on
    int16_t CmcRcvQSw = 0;   // received enciphered data are deciphered
    int PrintStep = 4;       // column step of the picture-box prints

    // Folders of the two conversion dialogs (empty: TmpDr).
    QString dirToText, dirToBinary;
    // Bytes read while waiting for a modem's answer: still the receiver's.
    QByteArray held;
};

// The event line of Lbl2 for the port's last event number.
inline QString eventLineText(int n) {
    const QString t = n == 3 ? QStringLiteral("CTS(3)") : n == 4 ? QStringLiteral("DSR(4)")
                    : n == 5 ? QStringLiteral("CD(5)") : QString::number(n);
    return QStringLiteral("受信中 [") + t + QChar(']');
}

} // namespace morva

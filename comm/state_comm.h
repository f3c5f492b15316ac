#pragma once
// The state of the serial communication: the line's on/off and mode
// switches, the applied port settings, the nine control fields of CmCnt and
// the switches of the enciphered transfer.
#include "base/cp932.h"
#include "base/safe_write.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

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

    // --- receiving ---
    QString rcvKind;          // "", N, T, TM, TF, the binary kinds, MdmJ
    QString rcvHeader;        // "|BF|_21_", "T" or "N"
    QString rcvText;          // the text of T, TM, MdmJ (and N)
    QString rcvTrailer;       // "|name|_1234B"
    QByteArray rcvFirst;      // the bytes of the first part, until classified
    QByteArray rcvLast;       // the last piece of a file transfer, held back
    QByteArray rcvLeft;       // bytes after an end character: the next reception's
    QString rcvPiece;         // the piece of the last read, as shown
    qint64 rcvCount = 0;      // characters of transfer text received
    int rcvIdle1 = 0, rcvIdle2 = 0;
    int64_t rcvStartMs = 0;
    int16_t CmcRcvHLTOffSw = 0;   // 1 waiting with a limit, 10 limit passed, 11 data came
    int16_t CmcHLTOff = 0;        // 1 a reception asks the halted run to go on, 2 taken
    int64_t rcvLimitMs = 0;
    bool sendEndReport = false;   // "バッファーデータ 送信終了" once the output is empty
    // A text without a limit (CmcRTxtLm 0) is cut here rather than fill the memory.
    qsizetype rcvTextCap = qsizetype(64) * 1024 * 1024;
    cp932::StreamDecoder decoder;
    std::shared_ptr<safewrite::Writer> rcvFile;   // RcvTmp.TXT being written

    // --- sending ---
    QString sndEventText = QStringLiteral("受信中 [");
    int64_t sndStartMs = 0;
};

// The event line of Lbl2 for the port's last event number.
inline QString eventLineText(const QString& prefix, int n) {
    const QString t = n == 3 ? QStringLiteral("CTS(3)") : n == 4 ? QStringLiteral("DSR(4)")
                    : n == 5 ? QStringLiteral("CD(5)") : QString::number(n);
    return prefix + t + QChar(']');
}

} // namespace morva

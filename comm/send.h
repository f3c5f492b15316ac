#pragma once
// Sending: the preconditions, the pieces of min(CmcSndChrNmb, output
// buffer) with the end approach, the peer check before each piece, the
// terminators of each kind, the abort text and the send end. What is sent
// is chosen by the interpreter (lang/comm_send.cpp).
#include "base/core.h"

#include <QByteArray>
#include <QString>

namespace morva::comm {

struct SendItem {
    QString kind;          // T, TM, TF, BF, PF, SF, VF, QF, BM, PM, QM, MdmSndC
    QByteArray text;       // T, TM, MdmSndC: the text in CP932
    qint64 chars = 0;      // T, TM, MdmSndC: its length in characters
    QString file;          // TF: the chosen file; binary kinds: the transfer text file
    QString name;          // the item's name in Lbl4
    qint64 count = 0;      // bytes of the binary item
    qint64 length = 0;     // bytes of the transfer text (TF: of the file)
    QString trailerName;   // TF
};

// Step 1: false (with its message) when no send may start now.
bool sendAllowed(Core& in);
// Step 2: the line ready for a send; CmcSndSw on.
void sendPrepare(Core& in);
// Steps 5 to 11.
void sendItem(Core& in, const SendItem& item);
// Send end (11): mode 1 after a completed send, 0 before any data.
void sendEnd(Core& in, int mode, const SendItem& item);
// Whatever way a send ends (12).
void sendDone(Core& in);

} // namespace morva::comm

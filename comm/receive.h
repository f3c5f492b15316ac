#pragma once
// Receiving: the read of each poll, the recognition of the kind by its
// header, the end of texts and of file transfers, the receive work file
// RcvTmp.TXT, the idle texts, and the operations "record now", "wait with
// a time limit" and "stop receiving". What a finished reception is recorded
// into is the interpreter's work (lang/comm_receive.cpp).
#include "base/core.h"

#include <QString>

namespace morva::comm {

// The size text of a header's 6th and 7th characters ("2K", "10^16≦", "不明").
QString sizeText(QChar digit, QChar exponent);
bool isFileKind(const QString& kind);   // TF and the binary kinds
// Receiving from the start (phase 4, the timer on); bytes kept after an end
// character stay for the new reception.
void restartReceiving(Core& in);
// Empties the state of one reception.
void clearReception(Core& in);
// One read of a poll. `last`: the finish's last read (4.2).
void readPoll(Core& in, bool last);
// The receive file closed and saved; its path, or empty after a report.
QString finishReceiveFile(Core& in);
// "%CRK" and the menu item: finish with what has arrived.
void recordNow(Core& in);
// "%CRT": a halted run goes on when data came or |X| seconds passed.
void waitWithLimit(Core& in);
// Menu CmmRcvStp.
void stopReceiving(Core& in);

} // namespace morva::comm

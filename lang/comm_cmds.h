#pragma once
// The serial commands of "%", sending and the end of a reception, and the
// listener that takes the line's events and receive-timer ticks to them.
#include "base/serial_port.h"

#include <QString>
#include <memory>

namespace morva {
class Interp;

// The "%" serial command `s` ("CR", "MCM", "CTF", ...); false when `s` is
// none of them.
bool commControl(Interp& in, const QString& s);

// Send request "T" (Alt+S, "%CTS"), "B" (Alt+B, "%CBS"), "MdmSndC" (Alt+M, "%MCS").
void commSend(Interp& in, const QString& request);
// A tick of the receive timer.
void commPoll(Interp& in);
// Starts Timer2 (TmDfT), whose tick hands a reception's request to the halted run.
void commHaltTimer(Interp& in);
// Timer2 took the request (CmcHLTOff 2): the request ends and receiving
// starts again; the timer action then resumes the halt.
void commHaltTaken(Interp& in);

std::unique_ptr<SerialPort::Listener> makeSerialLink(Interp& in);
} // namespace morva

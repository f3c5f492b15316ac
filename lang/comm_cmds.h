#pragma once
// The serial commands of "%" and the listener that takes the line's events
// and receive-timer ticks to the communication.
#include "base/serial_port.h"

#include <QString>
#include <memory>

namespace morva {
class Interp;

// The "%" serial command `s` ("CR", "MCM", "CTF", ...); false when `s` is
// none of them.
bool commControl(Interp& in, const QString& s);

std::unique_ptr<SerialPort::Listener> makeSerialLink(Interp& in);
} // namespace morva

#pragma once
// What the serial communication may ask of the platform: one serial line.
//
// The line is opened by device path; settings can change while it is open.
// Lines a device cannot report (pseudo-terminals, many USB adapters) count
// as held, so that a peer is never taken for "not ready" only because the
// hardware cannot say. Everything runs on the user-interface thread; writes
// may be completed by the event loop, so callers that need the bytes out
// wait for them with waitWritten().
//
// The receive timer (Timer1) belongs to the line: its ticks and the line's
// events go to the one listener.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace morva {

struct SerialConfig {
    QString device;          // "/dev/ttyS2", a pty, a USB adapter
    int32_t baud = 19200;
    int dataBits = 8;        // 5..8
    char parity = 'N';       // N E O M S
    int stopBits = 10;       // 10, 15 or 20: tenths of a bit
    int handshake = 0;       // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 both
    int32_t inBuffer = 32500, outBuffer = 32500;
};

class SerialPort {
public:
    // Event numbers as the communication Parts count them: 1 send, 2
    // receive, 3 CTS, 4 DSR, 5 CD, 6 ring, 7 end of file; 1001 break,
    // 1004 framing, 1006 overrun, 1008 receive buffer overflow, 1009 parity,
    // 1010 send buffer overflow, 1011 device failure.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void serialEvent(int number) = 0;
        virtual void serialPoll() = 0;   // a tick of the receive timer
    };

    virtual ~SerialPort() = default;
    virtual void setListener(Listener* l) = 0;

    // False with the system's reason.
    virtual bool open(const SerialConfig& c, QString* why) = 0;
    // Applies the settings to an open line; false with the reason.
    virtual bool configure(const SerialConfig& c, QString* why) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;
    virtual bool dsr() const = 0;
    virtual bool cts() const = 0;
    virtual bool cd() const = 0;

    virtual int64_t bytesWaiting() = 0;
    virtual QByteArray readAll() = 0;
    // Queues the bytes; false when the line refused them.
    virtual bool write(const QByteArray& bytes) = 0;
    // Bytes not yet on the line: queued here and in the driver.
    virtual int64_t pendingOutput() = 0;
    virtual void discardOutput() = 0;
    virtual void discardInput() = 0;
    // Pushes queued bytes to the line for at most ms; true when nothing is
    // pending any more.
    virtual bool waitWritten(int ms) = 0;
    // Waits up to ms for received bytes; true when some are waiting.
    virtual bool waitReadable(int ms) = 0;
    virtual int lastEvent() const = 0;

    virtual void startPolling(int ms) = 0;
    virtual void stopPolling() = 0;
    virtual bool polling() const = 0;
};

} // namespace morva

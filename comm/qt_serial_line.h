#pragma once
// The serial line on QSerialPort. Modem lines are read and set with the
// terminal ioctls directly: where a device has no such lines (a pty) the
// ioctls fail, the lines count as held and no error event is raised.
#include "base/serial_port.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

namespace morva {

class QtSerialLine final : public QObject, public SerialPort {
public:
    QtSerialLine();
    ~QtSerialLine() override;
    void setListener(Listener* l) override { listener_ = l; }
    bool open(const SerialConfig& c, QString* why) override;
    bool configure(const SerialConfig& c, QString* why) override;
    void close() override;
    bool isOpen() const override { return port_.isOpen(); }
    void setDtr(bool on) override { setLine(0x002 /* TIOCM_DTR */, on); }
    void setRts(bool on) override { setLine(0x004 /* TIOCM_RTS */, on); }
    bool dsr() const override;
    bool cts() const override;
    bool cd() const override;
    int64_t bytesWaiting() override;
    QByteArray readAll() override;
    bool write(const QByteArray& bytes) override;
    int64_t pendingOutput() override;
    void discardOutput() override;
    void discardInput() override;
    bool waitWritten(int ms) override;
    bool waitReadable(int ms) override;
    int lastEvent() const override { return event_; }
    void startPolling(int ms) override;
    void stopPolling() override { timer_.stop(); }
    bool polling() const override { return timer_.isActive(); }

private:
    void setLine(int bit, bool on);
    bool line(int bit) const;
    int64_t driverIn() const;
    void raise(int n);
    QSerialPort port_;
    QTimer timer_;
    Listener* listener_ = nullptr;
    int event_ = 0;
};

} // namespace morva

/*
 * Drives one serial port through QSerialPort and hands its events and poll ticks to a single
 * listener. Port signals go through raise, which stores the number for lastEvent before the
 * listener hears of it; the timer calls serialPoll on its own path. Byte counts in both directions
 * add Qt's buffer to the driver's queue, because either can hold data while the other is empty.
 * Modem lines, queue sizes and the combined handshake bypass Qt and act on the port's descriptor,
 * so they need an open port.
 */
#include "comm/qt_serial_line.h"

#include <QElapsedTimer>
#include <QThread>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace morva {

QtSerialLine::QtSerialLine() {
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        if (listener_) listener_->serialPoll();
    });
    QObject::connect(&port_, &QSerialPort::readyRead, this, [this] { raise(2); });
    QObject::connect(&port_, &QSerialPort::bytesWritten, this, [this](qint64) { raise(1); });
    // Errors on a port that is not open are dropped here: a failed open reports through its return
    // value and `why` instead.
    QObject::connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError || !port_.isOpen()) return;
        switch (e) {
        case QSerialPort::ReadError: raise(1006); break;
        case QSerialPort::WriteError: raise(1010); break;
        case QSerialPort::ResourceError: raise(1011); break;
        default: break;
        }
    });
}

QtSerialLine::~QtSerialLine() {
    timer_.stop();
    // Cleared before the port closes, so that nothing raised by the closing reaches the listener.
    listener_ = nullptr;
    if (port_.isOpen()) port_.close();
}

void QtSerialLine::raise(int n) {
    event_ = n;
    if (listener_) listener_->serialEvent(n);
}

bool QtSerialLine::configure(const SerialConfig& c, QString* why) {
    auto fail = [&](const QString& t) {
        if (why) *why = t;
        return false;
    };
    const QSerialPort::Parity parity = c.parity == 'E' ? QSerialPort::EvenParity
                                       : c.parity == 'O' ? QSerialPort::OddParity
                                       : c.parity == 'M' ? QSerialPort::MarkParity
                                       : c.parity == 'S' ? QSerialPort::SpaceParity
                                                         : QSerialPort::NoParity;
    // Only the value 20 gives two stop bits; every other value falls back to one.
    const QSerialPort::StopBits stop = c.stopBits == 20 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    const QSerialPort::FlowControl flow = c.handshake >= 2 ? QSerialPort::HardwareControl
                                          : c.handshake == 1 ? QSerialPort::SoftwareControl
                                                             : QSerialPort::NoFlowControl;
    if (!port_.setBaudRate(c.baud) || !port_.setDataBits(QSerialPort::DataBits(c.dataBits)) ||
        !port_.setParity(parity) || !port_.setStopBits(stop) || !port_.setFlowControl(flow))
        return fail(port_.errorString());
    // RTS/CTS and XON/XOFF together: Qt offers one or the other.
    if (c.handshake == 3 && port_.isOpen()) {
        // Must come after setFlowControl, which writes these flags itself and would clear them
        // again. If the attributes cannot be read, RTS/CTS alone stays in force.
        termios t{};
        if (::tcgetattr(int(port_.handle()), &t) == 0) {
            t.c_iflag |= IXON | IXOFF;
            ::tcsetattr(int(port_.handle()), TCSANOW, &t);
        }
    }
    // With a limit set, further input stays in the driver's queue, which bytesWaiting counts as
    // well.
    port_.setReadBufferSize(c.inBuffer);
    return true;
}

bool QtSerialLine::open(const SerialConfig& c, QString* why) {
    if (port_.isOpen()) port_.close();
    port_.setPortName(c.device);
    if (!port_.open(QIODevice::ReadWrite)) {
        if (why) *why = port_.errorString();
        port_.clearError();
        return false;
    }
    // Configured only once open, since the handshake 3 step needs the descriptor. Refused settings
    // close the port again, so false never leaves it open.
    if (!configure(c, why)) {
        port_.close();
        return false;
    }
    event_ = 0;
    return true;
}

void QtSerialLine::close() {
    timer_.stop();
    if (port_.isOpen()) port_.close();
    port_.clearError();
}

void QtSerialLine::setLine(int bit, bool on) {
    if (!port_.isOpen()) return;
    ::ioctl(int(port_.handle()), on ? TIOCMBIS : TIOCMBIC, &bit);   // no such line: nothing to set
}

bool QtSerialLine::line(int bit) const {
    if (!port_.isOpen()) return false;
    int bits = 0;
    // A closed port reports its lines off, but an open one whose lines cannot be read reports them
    // on, so callers waiting for DSR or CTS are not blocked on a pty.
    if (::ioctl(int(port_.handle()), TIOCMGET, &bits) != 0) return true;   // cannot be read: held
    return bits & bit;
}

bool QtSerialLine::dsr() const { return line(TIOCM_DSR); }
bool QtSerialLine::cts() const { return line(TIOCM_CTS); }
bool QtSerialLine::cd() const { return line(TIOCM_CD); }

int64_t QtSerialLine::driverIn() const {
    int n = 0;
    if (!port_.isOpen() || ::ioctl(int(port_.handle()), FIONREAD, &n) != 0) return 0;
    return n;
}

int64_t QtSerialLine::bytesWaiting() {
    if (!port_.isOpen()) return 0;
    return port_.bytesAvailable() + driverIn();
}

// Moves the driver's bytes into Qt's buffer first, in at most 64 rounds, so a steady sender cannot
// keep the loop going.
QByteArray QtSerialLine::readAll() {
    if (!port_.isOpen()) return {};
    // Without a running event loop the port's buffer is filled only on request.
    for (int i = 0; i < 64 && driverIn() > 0; ++i)
        if (!port_.waitForReadyRead(0)) break;
    return port_.readAll();
}

bool QtSerialLine::write(const QByteArray& bytes) {
    if (!port_.isOpen()) return false;
    // True means that Qt queued all the bytes, not that they were sent; waitWritten waits for
    // that.
    return port_.write(bytes) == bytes.size();
}

int64_t QtSerialLine::pendingOutput() {
    if (!port_.isOpen()) return 0;
    int n = 0;
    if (::ioctl(int(port_.handle()), TIOCOUTQ, &n) != 0) n = 0;
    return port_.bytesToWrite() + n;
}

void QtSerialLine::discardOutput() {
    if (port_.isOpen()) port_.clear(QSerialPort::Output);
}

void QtSerialLine::discardInput() {
    if (port_.isOpen()) port_.clear(QSerialPort::Input);
}

// Two stages share the one limit of ms: Qt's buffer into the driver, then the driver's queue onto
// the line, looked at every 2 ms. The wait handed to Qt is at least 1, because -1 would mean no
// time limit.
bool QtSerialLine::waitWritten(int ms) {
    if (!port_.isOpen()) return true;
    QElapsedTimer t;
    t.start();
    while (port_.bytesToWrite() > 0 && t.elapsed() < ms)
        if (!port_.waitForBytesWritten(int(std::max<qint64>(1, ms - t.elapsed())))) break;
    while (pendingOutput() > 0 && t.elapsed() < ms) QThread::msleep(2);
    return pendingOutput() == 0;
}

bool QtSerialLine::waitReadable(int ms) {
    if (!port_.isOpen()) return false;
    // Asked first because waitForReadyRead waits for new data and would ignore bytes that have
    // already arrived.
    if (bytesWaiting() > 0) return true;
    return port_.waitForReadyRead(ms) || bytesWaiting() > 0;
}

void QtSerialLine::startPolling(int ms) {
    timer_.setInterval(ms);
    timer_.start();
}

} // namespace morva

// The serial commands of "%" and the line's listener.
#include "lang/comm_cmds.h"
#include "comm/line.h"
#include "comm/receive.h"
#include "comm/transfer_form.h"
#include "lang/interp.h"

#include <cmath>

namespace morva {

namespace {

// Connects the serial port to the interpreter and maps "%" serial command names onto the line
// functions. The listener passes a port event on while CmcRcvSw is 0, and a poll whatever its
// value. commControl runs the first matching name and answers true; false leaves the name to the
// caller's further tests. commHaltTimer starts the countdown through which a finished reception
// releases a halted run.
class SerialLink final : public SerialPort::Listener {
public:
    explicit SerialLink(Interp& in) : in_(in) {}
    void serialEvent(int n) override {
        // Not while received data are being handled.
        if (in_.w.cm.CmcRcvSw == 0) comm::lineEvent(in_, n);
    }
    void serialPoll() override { commPoll(in_); }

private:
    Interp& in_;
};

} // namespace

std::unique_ptr<SerialPort::Listener> makeSerialLink(Interp& in) { return std::make_unique<SerialLink>(in); }

void commHaltTimer(Interp& in) {
    // Timer2, the countdown's timer, takes the request at its next tick.
    in.h.startIntervalTimer(TimerId::Countdown, std::clamp(in.w.set.TmDfT, 10, 65530));
}

// True says only that the name is known: a number out of range is reported through err and still
// answers true.
bool commControl(Interp& in, const QString& s) {
    using comm::Modem;
    Workbench& w = in.w;
    if (s == u"CR") return comm::start(in, 0), true;
    if (s == u"MRC") return comm::start(in, 1), true;
    if (s == u"MRD") return comm::start(in, 2), true;
    if (s == u"CRJ") return w.cm.CmcMdmRcvJSw = 1, true;
    if (s == u"CR0") return w.cm.CmcMdmRcvJSw = 0, true;
    if (s == u"CE") return comm::end(in), true;
    if (s == u"CI") return comm::initialiseFromSettings(in), true;
    if (s == u"MA") return comm::modem(in, Modem::A), true;
    if (s == u"MCM") return comm::modem(in, Modem::CommandMode), true;
    if (s == u"MDM") return comm::modem(in, Modem::DataMode), true;
    if (s == u"MH0") return comm::modem(in, Modem::H0), true;
    if (s == u"MH1") return comm::modem(in, Modem::H1), true;
    if (s == u"CBF" || s == u"CTF") {
        const double x = std::nearbyint(w.X());
        // Negated so that NaN fails too, before the casts to int below. 22000.4 has been rounded
        // to 22000 and passes.
        if (!(x >= 0 && x <= 22000)) return in.err(QStringLiteral("%"), QStringLiteral("JEr"), QStringLiteral("CntrlTr")), true;
        if (s == u"CBF") comm::commandToBinary(in, int(x));
        else comm::commandToText(in, int(x));
        return true;
    }
    if (s == u"CTS") return commSend(in, QStringLiteral("T")), true;
    if (s == u"CBS") return commSend(in, QStringLiteral("B")), true;
    if (s == u"MCS") return commSend(in, QStringLiteral("MdmSndC")), true;
    if (s == u"CRK") return comm::recordNow(in), true;
    if (s == u"CRT") return comm::waitWithLimit(in), true;
    return false;
}

} // namespace morva

#pragma once
// The serial line's life: the port and control settings and their checks,
// start in its four modes, the modem commands, port off, end, line off and
// the line's error events.
#include "base/core.h"

#include <QString>

namespace morva {
struct Settings;
}

namespace morva::comm {

inline constexpr int kOn = 112;

// --- the field scanner and the number reader of the settings texts ---
// A field of `text` from `pos` up to the separator `sep`: blanks before it
// skipped, blanks after it kept; pos is left on the separator. A CR or the
// end of the text before it reports "<separator>がない"; false then.
bool scanField(Core& in, const QString& text, qsizetype& pos, QChar sep, QString& field);
// The longest numeric prefix of a field (0 without one).
double fieldNumber(QStringView field);
// The cell number after "J"/"j" of a control field (from its second
// character); false after the reader's report.
bool readNumber(Core& in, const QString& field, double& value);

// --- settings ---
// Scope 0 applies CmSet to the port, scope 2 only checks it. False after a report.
bool applyPortSettings(Core& in, int scope);
bool checkControl(Core& in);
// Scope 0: menu and "%CI" after the copy; 1: CmSet changed; 2: CmCnt changed.
void initialise(Core& in, int scope);
// Menu RS232CINI and "%CI": the initial values back, then initialise.
void initialiseFromSettings(Core& in);
// CmcBT changed: the digit table is checked; a bad one gets its initial value back.
// The fault of a digit table (the ten digits 0..9, each once); empty when
// it is good.
QString digitTableFault(const QString& table);
bool digitTableCheck(Core& in);
// The "#" settings commands call this after changing a communication setting.
void settingChanged(Core& in, const QString& name);
// After KEP.INI was loaded, and at start-up.
void settingsLoaded(Core& in);
// The device path of port n (CmDv1..CmDv16).
QString devicePath(const Settings& s, int port);

// --- the line ---
void start(Core& in, int mode);   // 0 RS-232C, 1 modem command mode, 2 modem data mode, 3 resume
enum class Modem { H1, H0, A, CommandMode, DataMode };
bool modem(Core& in, Modem op);
// Returns the bytes that could not be sent and were discarded.
int64_t portOff(Core& in);
void end(Core& in);
void lineOff(Core& in);
// The window closes: the line off without a word.
void shutDown(Core& in);
// A line event of the port.
void lineEvent(Core& in, int number);
// The event line of Lbl2 ("受信中 [CTS(3)]").
QString eventLine(Core& in);
// The receive timer's start (phase 4); Part of receiving.
void startReceiving(Core& in);
// The port, its listener attached; nullptr (with a report) when the host has none.
SerialPort* port(Core& in);

// Writes bytes and waits until they are on the line (bounded; Esc stops).
// False when they are not all out.
bool sendNow(Core& in, const QByteArray& bytes);
bool drain(Core& in, int maxMs);
// Waits ms with the events served; false when Esc stopped it.
bool pause(Core& in, int ms);
// The nine control values joined by ",".
QString controlText(const Workbench& w);

} // namespace morva::comm

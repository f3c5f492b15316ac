#pragma once
// KEP.INI as text: the line reader, the key tables with their defaults and
// limits, and the settings text that is shown and recorded. No files and no
// windows here (settings/iniops.h does those).
#include "settings/settings.h"

#include <QString>
#include <array>
#include <vector>

namespace morva {

// One key=value line as the reader finds it.
struct IniLine {
    QString key, value;
};
// Where the section header line `name` ("[Main]") begins at or after `from`,
// -1 when there is none. A header is a whole line, blanks around it aside:
// a comment that mentions "[Comment]" starts no section.
qsizetype headerLine(const QString& text, QStringView name, qsizetype from = 0);

// Every key=value line before the "[Comment]" line: blanks around the key
// and after "=" dropped, comments (";"), lines without "=" and empty values
// skipped. CR LF, LF and CR all end a line.
std::vector<IniLine> iniLines(const QString& text);

struct IniRead {
    Settings values;                 // the initial values
    std::vector<QString> AMmry = std::vector<QString>(1002); // [ExctF]
    QString unknownKey;              // the last key that is none of the tables
    QString colorError;              // set: a bad colour; nothing may be applied
    bool empty = false;              // the file had no text at all
};
// Reads the text over `defaults` (the defaults of a missing key).
IniRead readIni(const QString& text, const Settings& defaults);

// A colour value: "&", "H", "h", blanks and line feeds are ignored, the rest
// must be hexadecimal up to FFFFFF. False with the message otherwise.
bool parseColor(const QString& value, uint32_t& out, QString* message);

// The six blocks [Main] [Window] [Printer] [CrPt*] [ExctF] [File], each line
// key=value, joined by CR LF with a blank line between blocks. `maskKey`
// shows the cipher digit table as asterisks (every display; the file keeps it).
struct SettingsBlocks {
    QString main, window, printer, cursor, exctf, files;
    QString joined() const;
};
SettingsBlocks settingsBlocks(const Settings& live, const std::vector<QString>& AMmry,
                              const std::vector<QString>& recent, bool maskKey);

// The new file text when recording: what stands before the "[Main]" line,
// the six blocks, and the old text from the "[Comment]" line on.
QString recordText(const QString& oldText, const SettingsBlocks& blocks);

// The keys of each table in the order they are written.
const std::vector<const char*>& mainKeys();
const std::vector<const char*>& windowKeys();
const std::vector<const char*>& printerKeys();
// The value of a table key as the settings text writes it.
QString keyValue(const Settings& s, const char* key, bool maskKey);

// The recent-files list of the [File] section. False with the message of
// the failure ("[File] セクション がない", ...); the list is then empty.
bool readRecentList(const QString& text, std::vector<QString>& out, QString* message);

} // namespace morva

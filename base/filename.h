#pragma once
// File names as programs, KEP.INI files and command lines write them: the
// kind by extension, the folder/name split, the suffixes of the file name
// rule, and the mapping of Windows-style names onto this system's paths.
#include <QString>
#include <QStringList>
#include <array>

namespace morva {

// Kind codes by extension (TXT 1, INI 11, BMP -1, ...; -10 none, 10 unknown).
// Only the name part counts: a "." in a folder name is no extension.
int FlKind(const QString& path);

enum FileKind : int {
    KindNone = -10, KindOther = 10, KindTxt = 1, KindRtf = 2, KindIni = 11,
    KindBmp = -1, KindJpg = -11, KindGif = -12,
    KindWav = -2, KindAvi = -3, KindWma = -21, KindMpa = -22, KindCda = -23,
    KindMp3 = -31, KindMp4 = -32, KindMpg = -33,
    KindMdb = 100, KindCsv = 101, KindXls = 102, KindDb = 103, KindDbf = 104,
};
inline bool isTextKind(int k) { return k == KindTxt || k == KindRtf || k == KindIni || k == KindOther; }
inline bool isDatabaseKind(int k) { return k >= KindMdb && k <= KindDbf; }
inline bool isPictureKind(int k) { return k == KindBmp || k == KindJpg || k == KindGif; }
inline bool isMediaKind(int k) {
    switch (k) {
    case KindWav: case KindAvi: case KindWma: case KindMpa: case KindCda:
    case KindMp3: case KindMp4: case KindMpg: return true;
    default: return false;   // KindNone (-10) lies among the media codes
    }
}

// Folder part (up to and including the last separator, "\" or "/"; empty
// when there is none) and name part.
struct PathSplit {
    QString folder, name;
};
PathSplit splitPath(const QString& path);

// The file name rule: quotes and blanks trimmed, "n#" sets the layout
// (0..5; another character 0; -10 without suffix), a final "*" the start mark.
struct FileNameRule {
    QString name;
    int layout = -10;     // FlFrmSz
    bool start = false;   // LdDlPgSt
};
FileNameRule fileNameRule(const QString& text);

// A name written for Windows as a path of this system: "\" is a separator,
// and a drive macro that names a folder ("/home/me" + ":\Calc") joins it.
QString localPath(const QString& path);

// A folder with a final separator (its "working form").
QString withSlash(const QString& folder);

// A command line as words: blanks separate them, double or single quotes
// keep blanks inside (the quotes themselves are dropped, also in the middle
// of a word); a backslash is a Windows separator, never an escape. An unclosed
// quote runs to the end of the line.
QStringList splitCommandLine(const QString& line);

// A command line ("%A", EdtrP, INIEP, MdPyP, HlpBP) as a program and its
// arguments: the "n#" window mode and a final "*" come off the end first,
// then the line is split, so a quoted path keeps its blanks.
struct ProgramLine {
    QString program;
    QStringList args;
    int layout = -10;   // the "n#" window mode
};
ProgramLine programLine(const QString& setting);

// The message for a helper program of the settings (EdtrP, INIEP, MdPyP,
// HlpBP) that did not start: which program, why, and which key to change.
QString helperNotStarted(const QString& what, const char* key, const QString& program, const QString& why);

// The drive macros "%0".."%9" of a command line replaced by their values; a
// value with a blank is quoted where it stands outside quotes, so it stays
// inside one word. lead: only a macro at the very start is replaced.
QString expandDriveMacros(const QString& line, const std::array<QString, 10>& drive, bool lead);

} // namespace morva

#pragma once
// The transfer form of binary data on the serial line and in files:
// "|KK|_dE_" + two upper-case hexadecimal digits a byte + "Z|*|" + CR LF +
// "|name|_countB". The enciphered kinds (QF, QM) substitute the digits
// through CmcBT and the letters through a fixed permutation.
#include "base/core.h"

#include <QByteArray>
#include <QString>

namespace morva::comm {

// The size digit and the exponent character of S (S >= 1).
QString sizeCode(qint64 s);
// "|KK|_dE_".
QString header(const QString& kind, qint64 size);
// CR LF "|name|_countB" (the part after "Z|*|").
QString trailer(const QString& name, qint64 count);
// The source name of a trailer: after the last "\" or "/"; " " when none.
QString trailerName(const QString& path);
bool isEnciphered(const QString& kind);
// The default output name of a kind; empty for kinds without one.
QString defaultName(const QString& kind);
// The output name a trailer text gives, or the kind's default. Names never
// become paths: a base name only, and none that leads elsewhere.
QString outputName(const QString& trailerText, const QString& kind);
// As outputName, with the given name when the trailer gives none.
QString nameFromTrailer(const QString& trailerText, const QString& fallback);
// The byte count of a trailer text; -1 when it holds none.
qint64 trailerCount(const QString& trailerText);

// Hexadecimal of bytes, enciphered or not.
QByteArray encodeBytes(const QByteArray& bytes, bool encipher, const QString& digitTable);

struct Encoded {
    bool ok = false;
    bool empty = false;       // the source has no bytes: nothing written
    bool cancelled = false;   // Esc
    qint64 count = 0;         // bytes of the source
    qint64 length = 0;        // characters of the transfer text
    QString path;             // TmpDr/BTxtTmp.TXT
};
// Binary file -> TmpDr/BTxtTmp.TXT. `name` goes into the trailer.
Encoded binaryToText(Core& in, const QString& source, const QString& name, const QString& kind);

struct Decoded {
    bool ok = false;          // an output was written
    bool refused = false;     // no binary transfer text (or enciphered data not to be deciphered)
    bool cancelled = false;   // Esc
    QString kind, trailerText, path, endMessage;
    qint64 length = 0, cut = 0, expected = -1;
    bool shortOfCount = false;   // fewer bytes than the trailer's count
};
// Modes: 0 menu and "%CBF", 1 a reception (trailer given), 10 enciphered back.
Decoded textToBinary(Core& in, const QString& source, int mode, const QString& receivedTrailer = QString());

// Menu items CmmBBFTF and CmmBTFBF, commands "%CTF" and "%CBF" (J cell k).
void menuToText(Core& in);
void menuToBinary(Core& in);
void commandToText(Core& in, int k);
void commandToBinary(Core& in, int k);
// Alt+Q: the preparation entry ("BnryQ").
void openPreparation(Core& in);
void preparationEntered(Core& in, const QString& entry);
void registerEntryModes(Core& in);

} // namespace morva::comm

#pragma once
#include <QString>

class QCoreApplication;
class QTranslator;

namespace morva {
// Qt's own dialogs (file dialogs, message boxes and their buttons) in
// Japanese, like the rest of the window. Returns the installed translator
// (owned by app), or nullptr with the file that was looked for in *why.
QTranslator* installQtJapanese(QCoreApplication& app, QString* why);
}

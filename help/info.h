#pragma once
// The texts of the help menu's version display and file information.
#include <QString>

namespace morva::help {

// Path, size, kind, encoding and line count of a file of the program text;
// a name that is no file on disk (a memory's name, an unsaved text) says so.
QString fileInfoText(const QString& path);

// The version display: the program, Qt, the engine ("1.4022 [4242]", or why
// it is not known) and the operating system.
QString versionText(const QString& program, const QString& engine, const QString& os);

} // namespace morva::help

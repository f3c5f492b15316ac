#pragma once
#include <QStringList>

namespace morva {
// morva --batch [--engine] [--png OUT.png] FILE: runs FILE headlessly as F11
// (F12 with --engine) would. Returns the process exit status.
int runBatch(const QStringList& args);
// morva --batch --find TEXT [...] FILE: search and replace over FILE
// (app/batch_search.cpp).
int runSearchBatch(const QStringList& args);
// What "morva --help" prints: the window's command line and batch mode.
QString usageText();
}

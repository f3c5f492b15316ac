#pragma once
// The text memories TxtM0..TxtM3 and their source names. Every Part that
// fills or clears a memory goes through these, so a memory and its name
// never disagree.
#include "base/workbench.h"

namespace morva {

inline void setTextMemory(Workbench& w, int n, const QString& text, const QString& name) {
    w.TxtM[size_t(n)] = text;
    w.TxtMName[size_t(n)] = name;
}
inline void appendTextMemory(Workbench& w, int n, const QString& text) {
    w.TxtM[size_t(n)] += text;
}
inline void clearTextMemory(Workbench& w, int n) { setTextMemory(w, n, QString(), QString()); }
inline void clearTextMemories(Workbench& w) {
    for (int n = 0; n < 4; ++n) clearTextMemory(w, n);
}

} // namespace morva

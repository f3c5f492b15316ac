#pragma once
// The main program's side of an engine run.
#include "engine_bridge/kep_library.h"

#include <QString>
#include <cstdint>

namespace morva {
struct EngineState {
    KepLibrary lib;
    QString kepPath;            // empty: the library beside the program
    SbDlFn entryOverride = nullptr;   // tests stand in for the library here
    int32_t SbDlTr = 0;         // the last request code
    int32_t GrfStDll = 0;       // position after which a graph segment's bytes begin
    int32_t GrfEndDll = 0;      // position of the "E" of the segment's "gE"
    int64_t lastYieldMs = 0;    // event processing is rationed by time
};
} // namespace morva

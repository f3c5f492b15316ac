#pragma once
// The twelve arrays the main program hands the engine, in their exact sizes,
// and the cells a new run from the start sets (memories keep their
// contents). Shared by the engine's tests, its differential harness and its
// benchmark, so all of them start a run as the main program does.
#include "engine/kep.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kept {

struct EngineArrays {
    std::vector<int32_t> IntReg = std::vector<int32_t>(kep::kIntRegCells);
    std::vector<int32_t> EngCtl = std::vector<int32_t>(kep::kEngCtlCells);
    std::vector<int32_t> CallStk = std::vector<int32_t>(kep::kCallStkCells);
    std::vector<int32_t> EngErr = std::vector<int32_t>(kep::kEngErrCells);
    std::vector<int32_t> LblPos = std::vector<int32_t>(kep::kLblPosCells);
    std::vector<int32_t> MMmry = std::vector<int32_t>(kep::kMMmryCells);
    std::vector<int32_t> ExtWk = std::vector<int32_t>(kep::kExtWkCells);
    std::vector<int32_t> XMmryExt = std::vector<int32_t>(kep::kXMmryExtCells);
    std::vector<double> NMmry = std::vector<double>(kep::kNMmryCells);
    std::vector<double> GrfCell = std::vector<double>(kep::kGrfCellCells);
    std::vector<double> TmpReg = std::vector<double>(kep::kTmpRegCells);
    std::vector<uint8_t> PgByte;

    void newRunCells(int32_t quota) {
        std::fill(CallStk.begin(), CallStk.end(), 0);
        std::fill(ExtWk.begin(), ExtWk.end(), 0);
        IntReg[0] = 0;
        IntReg[8] = quota;
        IntReg[9] = 0;
        TmpReg[0] = 0.001;
        TmpReg[10] = 0;
        EngCtl[101] = 0;
        EngCtl[150] = 10;
        EngCtl[152] = 0;
        EngCtl[190] = 0;
        EngErr[3] = EngErr[4] = 48;
    }
};

} // namespace kept

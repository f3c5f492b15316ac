// libFuzzer target: random program texts through SbDl under AddressSanitizer.
// Every array is its own allocation of its exact size and the program bytes
// are exactly length + 101, so any access outside them is reported. The
// requests are served the way the main program would in outline (values
// delivered with mode 2, graph segments from their own buffer, halts
// resumed with mode 9), with bounds on steps and calls.
#include "engine/kep.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <class T>
std::unique_ptr<T[]> cells(size_t n) {
    return std::unique_ptr<T[]>(new T[n]());
}

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t quota = data[0], flags = data[1];
    data += 2;
    size -= 2;

    auto IntReg = cells<int32_t>(kep::kIntRegCells);
    auto EngCtl = cells<int32_t>(kep::kEngCtlCells);
    auto CallStk = cells<int32_t>(kep::kCallStkCells);
    auto EngErr = cells<int32_t>(kep::kEngErrCells);
    auto LblPos = cells<int32_t>(kep::kLblPosCells);
    auto MMmry = cells<int32_t>(kep::kMMmryCells);
    auto ExtWk = cells<int32_t>(kep::kExtWkCells);
    auto XMmryExt = cells<int32_t>(kep::kXMmryExtCells);
    auto NMmry = cells<double>(kep::kNMmryCells);
    auto GrfCell = cells<double>(kep::kGrfCellCells);
    auto TmpReg = cells<double>(kep::kTmpRegCells);
    const size_t bytes = size + kep::kTextPadding;
    auto PgByte = cells<uint8_t>(bytes);
    auto GrfByte = cells<uint8_t>(bytes);
    std::memcpy(PgByte.get(), data, size);

    // Memories left by earlier runs: the V parameters and limbs may hold anything.
    if (flags & 1) {
        for (int i = 0; i < 100; ++i) MMmry[i] = int32_t(uint32_t(i * 2654435761u) >> (flags >> 4));
        for (int i = 100; i < kep::kMMmryCells; i += 7) MMmry[i] = int32_t(i * 40503u);
        for (int i = 0; i < kep::kNMmryCells; i += 3) NMmry[i] = (i % 5) * 1e300 - 1e-300;
    }

    const int32_t last = int32_t(size) - 1;
    IntReg[8] = (flags & 2) ? 1 : 1 + quota;
    TmpReg[0] = 0.001;
    EngCtl[101] = 0;
    EngCtl[102] = last;
    EngCtl[150] = 10;
    EngCtl[152] = 0;
    EngErr[3] = EngErr[4] = 48;
    if (flags & 4) {   // a start at a position
        EngCtl[150] = 11;
        EngCtl[152] = int32_t(quota) - 1;
    }

    uint8_t* text = PgByte.get();
    int32_t textLast = last;
    int32_t segStart = -1;
    long steps = 0;
    for (int calls = 0; calls < 400 && steps < 200000; ++calls) {
        const int32_t code = SbDl(0, IntReg.get(), EngCtl.get(), CallStk.get(), EngErr.get(), LblPos.get(),
                                  MMmry.get(), ExtWk.get(), XMmryExt.get(), NMmry.get(), GrfCell.get(),
                                  TmpReg.get(), text);
        steps += IntReg[8];
        check(EngCtl[150] == 0);
        check(EngCtl[152] >= -1 && EngCtl[152] <= textLast);
        if (code == 900) {
            check(EngErr[1] >= 0 && EngErr[1] <= textLast + 1);
            break;
        }
        if (code == 91 || code == 99 || code == 90) break;
        if (code == 501) {
            EngCtl[150] = 9;   // resumed after the halt
        } else if (code == 70) {
            TmpReg[0] = 20240101;
            IntReg[0] = 20240101;
            EngCtl[150] = 2;
        } else if (code == 9 && EngCtl[170] == '@') {
            EngCtl[150] = 1;
        } else if (code >= 15 && code <= 18 && segStart < 0) {
            // The segment after the command up to "gE", in a buffer of its own.
            const int32_t from = EngCtl[152] + 1;
            int32_t g = -1;
            for (int32_t i = from; i < last; ++i)
                if (PgByte[i] == 'g' && PgByte[i + 1] == 'E') {
                    g = i;
                    break;
                }
            if (g < 0) break;
            std::memset(GrfByte.get(), 0, bytes);
            std::memcpy(GrfByte.get(), PgByte.get() + from, size_t(g + 2 - from));
            segStart = from;
            text = GrfByte.get();
            textLast = g + 1 - from;
            EngCtl[102] = textLast;
            EngCtl[150] = 7;
        } else if (code == 19 && segStart >= 0) {
            EngCtl[152] = segStart + EngCtl[152];
            text = PgByte.get();
            textLast = last;
            EngCtl[102] = last;
            EngCtl[150] = 8;
            segStart = -1;
        } else if (code == 19) {
            break;   // gE without a segment is the main program's error
        }
        if ((flags & 8) && calls == 3) EngCtl[190] = 81;
    }
    return 0;
}

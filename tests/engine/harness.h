#pragma once
// Drives libkep.so the way the main program does: owns the twelve arrays in
// their exact sizes, transfers a program text, sets the cells of a new run
// and serves the request codes by calling again.
#include "engine/kep.h"
#include "tests/engine/engine_arrays.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kept {

using SbDlFn = int32_t (*)(int32_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                           int32_t*, double*, double*, double*, uint8_t*);

// The library by absolute path, as the main program binds it.
inline SbDlFn entry() {
    static SbDlFn fn = [] {
        void* h = dlopen(KEP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        return h ? reinterpret_cast<SbDlFn>(dlsym(h, "SbDl")) : nullptr;
    }();
    return fn;
}

inline long double ext(const void* base, int slot) {
    long double v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(base) + 10 * slot, 10);
    return v;
}
inline void setExt(void* base, int slot, long double v) {
    std::memcpy(static_cast<unsigned char*>(base) + 10 * slot, &v, 10);
}

struct Kep : EngineArrays {
    uint8_t* text = nullptr;   // the buffer handed to SbDl (PgByte unless a test swaps it)

    std::vector<int32_t> codes;    // every code returned, except the step quota (10)
    std::vector<double> printed;   // X at the print requests 6, 7, 8
    int quotaReturns = 0;
    // Called for codes other than 10 and the final ones; return false to stop.
    std::function<bool(Kep&, int32_t)> serve;

    // Each character's low byte, length + 101 bytes, zero-filled.
    void transfer(std::u16string_view s) {
        PgByte.assign(s.size() + kep::kTextPadding, 0);
        for (size_t i = 0; i < s.size(); ++i) PgByte[i] = s[i] > 0xFF ? 0x7F : uint8_t(s[i]);
        text = PgByte.data();
        EngCtl[102] = int32_t(s.size()) - 1;
    }
    void transfer(std::string_view latin1) {
        std::u16string s;
        for (unsigned char c : latin1) s.push_back(c);
        transfer(std::u16string_view(s));
    }

    // The cells a new run from the start sets; memories keep their contents.
    void newRun(int32_t quota) {
        newRunCells(quota);
        codes.clear();
        printed.clear();
        quotaReturns = 0;
    }
    void start(std::string_view program, int32_t quota = 100000) {
        transfer(program);
        newRun(quota);
    }
    void start(std::u16string_view program, int32_t quota = 100000) {
        transfer(program);
        newRun(quota);
    }

    int32_t call() {
        return entry()(0, IntReg.data(), EngCtl.data(), CallStk.data(), EngErr.data(), LblPos.data(),
                       MMmry.data(), ExtWk.data(), XMmryExt.data(), NMmry.data(), GrfCell.data(),
                       TmpReg.data(), text);
    }

    // Calls until the run ends (91, 99), fails (900), halts (90, 501) or
    // `serve` says stop; -1 when maxCalls runs out.
    int32_t go(long maxCalls = 10000000) {
        for (long i = 0; i < maxCalls; ++i) {
            const int32_t code = call();
            if (code == 10) {
                ++quotaReturns;
                continue;
            }
            codes.push_back(code);
            if (code == 6 || code == 7 || code == 8) printed.push_back(TmpReg[0]);
            if (code == 91 || code == 99 || code == 900 || code == 90 || code == 501) return code;
            if (serve && !serve(*this, code)) return code;
        }
        return -1;
    }
    int32_t exec(std::string_view program, int32_t quota = 100000) {
        start(program, quota);
        return go();
    }

    long double X() const { return ext(ExtWk.data(), kep::kSlotX); }
    long double Y() const { return ext(ExtWk.data(), kep::kSlotY); }
    long double xmem(int k) const { return ext(XMmryExt.data(), k); }
    void setXmem(int k, long double v) { setExt(XMmryExt.data(), k, v); }
    int32_t err() const { return EngErr[0]; }
    int32_t errPos() const { return EngErr[1]; }
    int32_t IntX() const { return IntReg[0]; }
    double commands() const { return IntReg[9] + TmpReg[10]; }
};

// Units in the last place between two extended values of the same sign.
inline long double ulps(long double a, long double b) {
    if (a == b) return 0;
    const long double u = std::nextafter(std::fabs(b), HUGE_VALL) - std::fabs(b);
    return std::fabs(a - b) / u;
}

} // namespace kept

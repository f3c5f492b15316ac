// The exported entry point. The caller's floating-point environment is
// kept: the engine runs with round-to-nearest at full 64-bit precision
// (whatever precision the caller had set), and the caller finds its control
// words and exception flags as it left them.
//
// The main program calls in again every few hundred steps, so the common
// case is cheap: a caller already in the engine's modes with no x87 flag
// raised (Linux's defaults) costs three stores, a clear of the flags the
// engine raised (when it raised any) and one load. Anything else saves and restores the whole x87
// environment.
#include "engine/engine.h"

namespace {

struct X87Env {
    unsigned char bytes[28];
};

[[gnu::noinline]] int32_t runEngine(const kep::Arrays& a) noexcept {
    kep::Engine e(a);
    return e.run();
}

constexpr uint16_t kCw = 0x037F;      // all exceptions masked, 64-bit precision, round to nearest
constexpr uint32_t kMxcsr = 0x1F80;   // the same for the SSE unit

} // namespace

extern "C" [[gnu::visibility("default")]] int32_t SbDl(int32_t /*mode*/, int32_t* IntReg, int32_t* EngCtl,
                                                       int32_t* CallStk, int32_t* EngErr, int32_t* LblPos,
                                                       int32_t* MMmry, int32_t* ExtWk, int32_t* XMmryExt,
                                                       double* NMmry, double* GrfCell, double* TmpReg,
                                                       uint8_t* PgByte) noexcept {
    uint16_t cw, sw;
    uint32_t savedMxcsr;
    asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
    asm volatile("fnstsw %0" : "=m"(sw) : : "memory");
    asm volatile("stmxcsr %0" : "=m"(savedMxcsr) : : "memory");
    // Masks, precision and rounding as the engine wants them, and no flag
    // (nor stack fault) of the caller's that a clear at the end would lose.
    const bool fast = (cw & 0x0F3F) == (kCw & 0x0F3F) && (sw & 0x7F) == 0;
    X87Env saved;
    if (!fast) {
        asm volatile("fnstenv %0" : "=m"(saved) : : "memory");
        asm volatile("fninit\n\tfldcw %0" : : "m"(kCw) : "memory");
    }
    if ((savedMxcsr & ~0x3Fu) != kMxcsr) asm volatile("ldmxcsr %0" : : "m"(kMxcsr) : "memory");

    const kep::Arrays a{IntReg, EngCtl, CallStk, EngErr, LblPos, MMmry, ExtWk, XMmryExt,
                        NMmry, GrfCell, TmpReg, PgByte};
    const int32_t code = runEngine(a);

    asm volatile("ldmxcsr %0" : : "m"(savedMxcsr) : "memory");
    if (fast) {
        // fnclex costs more than a whole short call's state handling: only
        // when the engine left a flag (or the summary and busy bits) set.
        uint16_t after;
        asm volatile("fnstsw %0" : "=m"(after) : : "memory");
        if (after & 0x80FF) asm volatile("fnclex" : : : "memory");
    } else
        asm volatile("fldenv %0" : : "m"(saved) : "memory");
    return code;
}

// The exported entry point. The caller's floating-point environment is
// saved, the engine runs with round-to-nearest at full 64-bit precision
// (whatever precision the caller had set), and the environment is restored
// before returning.
#include "engine/engine.h"

namespace {

struct X87Env {
    unsigned char bytes[28];
};

[[gnu::noinline]] int32_t runEngine(const kep::Arrays& a) noexcept {
    kep::Engine e(a);
    return e.run();
}

} // namespace

extern "C" [[gnu::visibility("default")]] int32_t SbDl(int32_t /*mode*/, int32_t* IntReg, int32_t* EngCtl,
                                                       int32_t* CallStk, int32_t* EngErr, int32_t* LblPos,
                                                       int32_t* MMmry, int32_t* ExtWk, int32_t* XMmryExt,
                                                       double* NMmry, double* GrfCell, double* TmpReg,
                                                       uint8_t* PgByte) noexcept {
    X87Env saved;
    uint32_t savedMxcsr;
    asm volatile("fnstenv %0" : "=m"(saved) : : "memory");
    asm volatile("stmxcsr %0" : "=m"(savedMxcsr) : : "memory");
    const uint16_t cw = 0x037F;     // all exceptions masked, 64-bit precision, round to nearest
    const uint32_t mxcsr = 0x1F80;  // the same for the SSE unit
    asm volatile("fninit\n\tfldcw %0" : : "m"(cw) : "memory");
    asm volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory");

    const kep::Arrays a{IntReg, EngCtl, CallStk, EngErr, LblPos, MMmry, ExtWk, XMmryExt,
                        NMmry, GrfCell, TmpReg, PgByte};
    const int32_t code = runEngine(a);

    asm volatile("ldmxcsr %0" : : "m"(savedMxcsr) : "memory");
    asm volatile("fldenv %0" : : "m"(saved) : "memory");
    return code;
}

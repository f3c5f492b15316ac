#pragma once
// The engine interpreter. One Engine lives on the stack for one call of
// SbDl: it loads the run state from the shared arrays, executes steps until
// it must hand something back, and stores the state again.
#include "engine/kep.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kep {

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::min_exponent == -16381 && sizeof(long double) >= 10,
              "the engine computes in the x87 80-bit extended format; long double must be that format");

using ext = long double;

struct Form;   // the decoded program text (decoded.cpp)

struct Arrays {
    int32_t* IntReg;
    int32_t* EngCtl;
    int32_t* CallStk;
    int32_t* EngErr;
    int32_t* LblPos;
    int32_t* MMmry;
    int32_t* ExtWk;
    int32_t* XMmryExt;
    double* NMmry;
    double* GrfCell;
    double* TmpReg;
    uint8_t* text;
};

// The engine's own cells, beside the shared ones of kep.h: ours to place,
// the main program never touches them.
namespace cell {
// IntReg
inline constexpr int MulOp = 20, AddOp = 21, Sign = 22, Depth = 23, Command = 24, First = 25;
inline constexpr int BracketOps = 29;   // + level 1..50: pending operators saved at "("
// ExtWk slots
inline constexpr int SlotE = 3;
inline constexpr int SlotBracketX = 9;    // + level 1..50 -> 10..59
inline constexpr int SlotBracketS = 59;   // + level 1..50 -> 60..109
} // namespace cell

// Memory limits and the largest label.
inline constexpr int kMaxX = 1050, kMaxN = 2050, kMaxM = 20050, kMaxLabel = 10000;
inline constexpr int kMaxBrackets = 50, kMaxCalls = 100;

inline constexpr int32_t kError = 900;

// Long-number work (limb operations) after which a call returns as at the
// step quota, whatever the step count: a 1500-limb "V/" is one step but some
// 18 million limb operations, and a quota of steps alone would keep the keys
// waiting for many seconds. About 2 to 8 ms of work.
inline constexpr int64_t kWorkBound = int64_t(1) << 21;

inline ext loadExt(const void* base, int64_t slot) {
    ext v = 0;
    std::memcpy(&v, static_cast<const unsigned char*>(base) + 10 * slot, 10);
    return v;
}
inline void storeExt(void* base, int64_t slot, ext v) {
    std::memcpy(static_cast<unsigned char*>(base) + 10 * slot, &v, 10);
}

// x * 10^k and 10^k, correctly rounded (beyond the range: inf or 0).
ext scale10(ext x, int k);
ext pow10x(int k);
// floor(log10 |v|) for finite v != 0, corrected against the powers of ten.
int decimalExponent(ext v);

class Engine {
public:
    explicit Engine(const Arrays& a) : a_(a), t_(a.text) {}
    int32_t run();

private:
    static constexpr int kGo = -1;   // a command finished; go on with the next step

    Arrays a_;
    uint8_t* t_;
    int64_t first_ = 0, last_ = -1, pos_ = -1;
    ext X_ = 0, Y_ = 0, S_ = 0;
    int32_t mulOp_ = 0, addOp_ = 0, sign_ = 0, depth_ = 0;
    int32_t steps_ = 0, quota_ = 1;
    int64_t cmdPos_ = -1;   // offset of the command character being executed
    int64_t work_ = 0;      // long-number limb operations in this call
    uint8_t cmd_ = 0;

    // Program bytes; 0 outside the text, so no look-ahead leaves the buffer.
    uint8_t at(int64_t p) const { return (p >= 0 && p <= last_) ? t_[p] : 0; }
    // Consumes one more character, never beyond the last one.
    void advance() { if (pos_ < last_) ++pos_; }

    void loadState();
    void fullInit();
    int32_t enterMode(int32_t mode);
    int32_t loop();
    // The decoded form of the text when one can be had (decoded.cpp),
    // otherwise loop().
    int32_t loopDecoded();
    int32_t runForm(Form& f);
    int slowStep(uint8_t c);
    int32_t leave(int32_t code);
    int32_t buildLabels();

    // Errors: code, the offset of the current character.
    int fail(int code, int64_t off);
    int failChars(int code, int64_t off, int following);
    int failX();

    void lift() { Y_ = X_; }
    void setIntX();
    int applyMul();
    void applyAdd();

    int64_t digits(int64_t& p);   // digits from p+1 on, p left on the last
    int openBracket();
    int closeBracket();
    int memory(uint8_t c);
    int indexForm(int64_t& p, int errCode, int32_t& k, uint8_t& mem);
    int checkIndex(uint8_t mem, int64_t k, int64_t off);
    int jumpOrCall(uint8_t c);
    int giveBack();
    int loopTest();
    int condition(uint8_t c);
    int skip(uint8_t how, int64_t off, int errCode);
    void comment();
    void literal(bool negative);
    int fraction();
    int exponent();
    int hex();
    int binary();
    int function(uint8_t c);
    int hyperbolic();
    int power();
    int roundDigits(bool halfEven);
    int split();
    int factorial();
    int graph();
    int patch();
    int data();
    int findInt(int64_t& p, int64_t& v, bool& found);
    int labelFromX(int missingCode, int64_t& lbl);
    int vlong(uint8_t sub);
    int vCheck(int32_t idx, int32_t n, uint8_t sub);
    int vDivide(int32_t n);
    int vMultiply(int32_t n);
    int vRange(int32_t from, int32_t to, int32_t dest, int limit, int limitCode, uint8_t sub, bool clear);

    ext xmem(int64_t k) const { return loadExt(a_.XMmryExt, k); }
    void setXmem(int64_t k, ext v) { storeExt(a_.XMmryExt, k, v); }
};

} // namespace kep

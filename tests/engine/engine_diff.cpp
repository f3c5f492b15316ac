// The engine's decoded form against the text-reading engine it replaces:
// random programs through three engines in lock step, every array and the
// return code compared after every call.
//
//   engine_diff [--count N] [--seed S] [--first I] [--print]
//   engine_diff --bench [NAME]
//
// The three: libkep.so as it ships (loaded like the main program loads it),
// kep_forced (the same sources, the decoded form on every call that can
// have one, also at OtCnt 1) and kep_reference (the same sources with the
// decoded path left out: the text read at every step). The requests are
// served the way the main program would in outline, and the same way for
// all three; between calls the runs are disturbed alike: halt requests at
// any step, quotas changed, the text edited or transferred anew at a resume,
// bytes of the text, cells of the call stack and of the label table
// overwritten. Program I of seed S depends on (S, I) alone; a finding names
// both and comes back with "--seed S --first I --count 1 --print".
//
// --bench times programs on each engine directly (ns per command);
// ENGINE_DIFF_LIBRARY=path puts another build of libkep.so in its place.
#include "engine/kep.h"
#include "tests/engine/engine_arrays.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

// The thirteen parameters follow the order of the arguments in Arrays::call: eight int32_t arrays,
// three double arrays, then the text. Most neighbours share a type, so swapping two of them still
// compiles and hands an engine the wrong array.
extern "C" int32_t SbDlReference(int32_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                                 int32_t*, double*, double*, double*, uint8_t*) noexcept;
extern "C" int32_t SbDlForced(int32_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                              int32_t*, double*, double*, double*, uint8_t*) noexcept;

namespace {

using Entry = int32_t (*)(int32_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                          double*, double*, double*, uint8_t*);

// The static local runs the loader on the first call and keeps the pointer for later ones. The
// library is not closed, so the pointer stays valid until the process ends.
Entry shipped() {
    static Entry fn = [] {
        const char* other = std::getenv("ENGINE_DIFF_LIBRARY");   // another build of the library
        // RTLD_NOW resolves the library's undefined functions here, so one that cannot be resolved
        // fails at loading and not in the middle of a run. RTLD_LOCAL keeps its symbols from
        // serving libraries loaded later.
        void* h = dlopen(other ? other : KEP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "engine_diff: %s\n", dlerror());
            // Status 2 means the harness could not run; main returns 1 for findings.
            std::exit(2);
        }
        return reinterpret_cast<Entry>(dlsym(h, "SbDl"));
    }();
    return fn;
}

// One engine's complete state. It is a plain value, so runOne gets three equal starting points by
// copying one object. Beyond the shared arrays it holds a second text, GrfByte, for a graph
// segment.
struct Arrays : kept::EngineArrays {
    std::vector<uint8_t> GrfByte;
    bool inSegment = false;

    // Whoever switches inSegment must also set EngCtl[102], the index of the last character,
    // because it has to fit the text chosen here. Cases 15 to 18 and 19 in runOne change the two
    // together.
    uint8_t* text() { return inSegment ? GrfByte.data() : PgByte.data(); }
    int32_t call(Entry fn) {
        return fn(0, IntReg.data(), EngCtl.data(), CallStk.data(), EngErr.data(), LblPos.data(), MMmry.data(),
                  ExtWk.data(), XMmryExt.data(), NMmry.data(), GrfCell.data(), TmpReg.data(), text());
    }
    // Replaces the whole buffer, so nothing of a longer earlier text remains and the padding
    // behind the new one is zero. EngCtl[102] gets the index of the last character: 3 for "1+2=".
    void transfer(const std::string& p) {
        PgByte.assign(p.size() + kep::kTextPadding, 0);
        std::memcpy(PgByte.data(), p.data(), p.size());
        EngCtl[102] = int32_t(p.size()) - 1;
    }
    // Leaves the text and EngCtl[102] alone, so it can come before or after transfer.
    void newRun(int32_t quota) {
        newRunCells(quota);
    }
};

// The first difference between two sets of arrays, or "" when none.
std::string difference(const Arrays& a, const Arrays& b) {
    // Shared by the calls of the lambda below. The chain of || stops at the first array that
    // differs, so the message of that array is the one returned.
    char buf[160];
    auto cells = [&](const char* name, const auto& x, const auto& y) -> bool {
        // Compares bits, not values: 0.0 and -0.0 count as different, while two NaNs with the same
        // bits count as equal.
        if (x.size() == y.size() && std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0) return false;
        if (x.size() != y.size()) {
            std::snprintf(buf, sizeof buf, "%s: sizes %zu and %zu", name, x.size(), y.size());
            return true;
        }
        // The loop needs no bound, since the sizes are equal and the memcmp above has already
        // found a differing cell.
        size_t i = 0;
        while (std::memcmp(&x[i], &y[i], sizeof(x[0])) == 0) ++i;
        // Seventeen digits tell any two different finite doubles apart, and an int32_t converts to
        // double exactly.
        std::snprintf(buf, sizeof buf, "%s[%zu]: %.17g and %.17g", name, i, double(x[i]), double(y[i]));
        return true;
    };
    if (cells("IntReg", a.IntReg, b.IntReg) || cells("EngCtl", a.EngCtl, b.EngCtl) ||
        cells("CallStk", a.CallStk, b.CallStk) || cells("EngErr", a.EngErr, b.EngErr) ||
        cells("LblPos", a.LblPos, b.LblPos) || cells("MMmry", a.MMmry, b.MMmry) ||
        cells("ExtWk", a.ExtWk, b.ExtWk) || cells("XMmryExt", a.XMmryExt, b.XMmryExt) ||
        cells("NMmry", a.NMmry, b.NMmry) || cells("GrfCell", a.GrfCell, b.GrfCell) ||
        cells("TmpReg", a.TmpReg, b.TmpReg) || cells("PgByte", a.PgByte, b.PgByte) ||
        cells("GrfByte", a.GrfByte, b.GrfByte))
        return buf;
    if (a.inSegment != b.inSegment) return "segment state";
    return "";
}

// ---------------------------------------------------------------- programs

// Programs for the engine alone: its numeric core in plain and unusual
// forms, flow of every kind, programs that patch themselves, errors.
class Programs {
public:
    Programs(uint64_t seed, uint64_t index) : g_(seed * 0x9E3779B97F4A7C15ULL + index * 0xD1B54A32D192ED03ULL + 1) {}

    // Draws wild_ first, because index() and item() read it while the rest is built. Up to two
    // setup pieces come next, then one template, then perhaps a trailing label block.
    std::string program() {
        wild_ = chance(15);
        std::string p;
        for (int i = below(3); i-- > 0;) p += setup() + sep();
        // Two of the nine values give the counted loop and two (7 and 8) the plain body; the other
        // templates get one each.
        switch (below(9)) {
        case 0: case 1:   // a counted loop
            p += "0x1 :L1 " + std::to_string(pick({3, 10, 100, 1000})) + " LX1I_ " + body(8) + " G1 _ " + body(3);
            break;
        case 2:   // a loop on a condition
            p += std::to_string(below(5)) + "n2 :L1 " + body(5) + " 1ni2 " + std::to_string(pick({5, 50, 300})) +
                 " zN2>_ G1 _ " + body(3);
            break;
        case 3:   // subroutines called in a loop, one calling the other
            p += "0m3 :L1 " + std::to_string(pick({4, 40})) + " LM3I_ C2 G1 _ " + body(2) + " E :L2 " + body(5) +
                 " C3 R :L3 " + body(4) + " R";
            break;
        case 4:   // a loop that patches its own text
            // The number before "u;" is 5, the label set in this template, in half of the draws.
            // Otherwise it is 1, the label of the loop itself, or 7, which the template does not
            // set.
            p += "0x1 :L1 " + std::to_string(pick({5, 30})) + " LX1I_ " + body(3) + " :L5 " + body(3) + " " +
                 std::to_string(pick({5, 5, 1, 7})) + " u;" + patchText() + "\r\n" + body(2) + " G1 _ " + body(2);
            break;
        case 5:   // an endless loop: the step limit ends it
            p += ":L1 " + body(8) + " G1";
            break;
        case 6:   // a graph segment
            p += "gS " + body(4) + " gE " + body(4);
            break;
        default:
            p += body(14);
            break;
        }
        // The number may repeat a label the template has already set, so texts with duplicate
        // labels occur.
        if (chance(30)) p += " :L" + std::to_string(below(10)) + " " + body(4) + (chance(50) ? " R" : "");
        return p;
    }

private:
    std::mt19937_64 g_;
    bool wild_ = false;

    // Gives 0 to n-1; n must be above 0, or the remainder divides by zero. The standard fixes the
    // output of mt19937_64 but not that of its distributions, hence the plain remainder.
    int below(int n) { return int(g_() % uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    T pick(std::initializer_list<T> l) {
        // The list must not be empty. An entry written twice is drawn twice as often.
        return *(l.begin() + below(int(l.size())));
    }
    // Preferred over the template for string literals. It returns a std::string, so that callers
    // can join pieces with +, which two bare pointers do not allow.
    std::string pick(std::initializer_list<const char*> l) { return *(l.begin() + below(int(l.size()))); }

    // One time in ten there is no separator, and neighbouring items run together: "1" and "2"
    // become "12".
    std::string sep() {
        switch (below(10)) {
        case 0: return "";
        case 1: return "\r\n";
        case 2: return "  ";
        default: return " ";
        }
    }

    // Tame programs stay within 0 to 11. In wild ones, three in ten indexes come from the lists
    // below: large numbers, indirect forms, and missing or zero-padded digits.
    std::string index() {
        if (!wild_ || chance(70)) return std::to_string(below(12));
        switch (below(6)) {
        // The pairs lie around the limits of the memories: the function tests expect errors for
        // X1051, N2051 and M20051. As the letter is chosen elsewhere, each number can meet any
        // memory.
        case 0: return pick({"1050", "1051", "2050", "2051", "20050", "20051", "99999", "123456789012"});
        case 1: return pick({"N1", "X1", "M1", "M0", "N2", "X2"});
        case 2: return pick({"I1", "D2", "C3", "i1", "d2", "IN1", "DX2", "CM1"});
        case 3: return pick({"", "_", "0001", "007"});
        default: return std::to_string(below(30));
        }
    }

    // Eight of fourteen draws are plain numbers from 0 to 24. The others include malformed
    // literals and values on both sides of the 32-bit limits. 2E4932 is just above the largest
    // 80-bit extended value, and 1E-4940 is below the smallest normal one.
    std::string number() {
        switch (below(14)) {
        case 0: return std::to_string(below(3000));
        case 1: return "-" + std::to_string(below(50));
        case 2: return pick({"2.5", "0.001", "1E3", "1E-300", "1E400", "400A", "3.7", ".5", "12.5.3", "3 .5E1"});
        case 3: return pick({"h1F", "hFFFFFFFF", "b101", "p", "e", "h", "hZ"});
        case 4: return pick({"12345678901234567890123", "99999999999", "2147483647", "2147483648", "-2147483648",
                             "-2147483649", "18446744073709551615", "-0"});
        case 5: return pick({"1E+2", "1E-2", "2E4932", "2E4933", "1E", "1E-", "5E9999", "1E-4940", "-3E-4940"});
        default: return std::to_string(below(25));
        }
    }

    // Some entries are meant to fail or to depend on what follows: the function tests expect error
    // 1 for "1ax", and a bare "^" takes whatever the next item starts with.
    std::string function() {
        return pick({"r", "D", "d", "|", "~", "I", "F", "Ff", "Fq", "s", "c", "t", "sd", "cd", "as", "ac", "at",
                     "atd", "la", "lb", "le", "l7", "!", "B", "Bf", "A", "^2", "^-1", "^+3", "^N1", "^X2", "^M1",
                     "^", "Q3", "q5", "QA", "q0", ">", ">>", ">A", ">B", ">C", ">X", "hs", "hc", "ht", "hsd", "has",
                     "hac", "hat", "ax", "hq"});
    }

    std::string memory() {
        return pick({"X", "x", "N", "n", "M", "m"}) +
               (chance(20) ? pick({"I", "D", "i", "d", "C"}) : std::string()) + index();
    }

    std::string skipTail() { return pick({"_", "1", "2", "3", "9", "x", ""}); }

    // Calls item(), which can come back here, so conditions nest.
    std::string condition() {
        switch (below(6)) {
        case 0: return "Z" + pick({"=", "<", ">", "<=", ">=", "!"}) + skipTail() + " " + item() + " _";
        case 1:
            return "z" + pick({"X", "N", "M"}) + index() + pick({"=", "<", ">", "<=", ">=", "?"}) + skipTail() + " " +
                   item() + " " + item() + " _";
        case 2: return "L" + pick({"X", "N", "M", "Q"}) + index() + pick({"I", "D", "*", "?"}) + skipTail() + " " +
                       item() + " _";
        case 3: return pick({"Z<_ 1 _", "Z=2", "zN1>=_ 2 _", "LN1I_ 3 _", "ZM1<3", "zX1<_ 4 _", "zM2=1"});
        default: return "Z" + pick({"=", "<", ">"}) + "_ " + item() + " " + item() + " _";
        }
    }

    std::string flow() {
        switch (below(8)) {
        case 0: return "G" + label();
        case 1: return "C" + label();
        case 2: return "R";
        case 3: return ":L" + std::to_string(below(10));
        case 4: return pick({"GX1", "CN2", "GM3", "G10001", "C20000", "G", ":Lx", "::", ":A"});
        default: return ":L" + std::to_string(below(10)) + " " + item();
        }
    }

    // Mostly labels the templates define.
    std::string label() { return std::to_string(chance(70) ? pick({1, 2, 3, 5}) : below(10)); }

    // Joins one to four pieces without blanks, so "1+" and "7" give "1+7". No piece holds a line
    // break; the template ends the patch with its own "\r\n".
    std::string patchText() {
        std::string s;
        for (int n = 1 + below(4); n-- > 0;) s += pick({"5n9", "1+", "x3", "2*", "R", "_", "G1", "7", "N2", " "});
        return s;
    }

    // Half of the draws fall to the default, a single character from the whole printable set and a
    // few bytes beyond it.
    std::string rare() {
        switch (below(12)) {
        case 0: return pick({"3 u;5n9\r\n", "1 U1N3 ", "0 u;\r\n", "2 U1x3 ", "5 u;1+2=\r\n", "u", "1 U0m1 "});
        case 1: return "g" + pick({"x", "y", "z", "X", "Y", "P", "p", "c", "C", "Lc", "LC", "J", "Rx", "LX", "E",
                                   "q", "S", "s", "sL"});
        case 2: return pick({"'", "`", "\"", ",", "$", "@D", "@1", "P1", "J", "j", "T", "#", "%", "&"});
        case 3: return pick({"3m50 200m41 300m42 400m43 V+", "3m50 200m45 300m46 400m47 V-", "5m75 9m76 VZ",
                             "1m85 4m86 Vz", "3m50 Vq", "V"});
        case 4: return ";comment\r\n";
        case 5: return "\r\n";
        default: {
            static const char chars[] = " !\"#$&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                        "abcdefghijklmnopqrstuvwxyz{|}~\x7f\x80\xff";
            // sizeof counts the terminating zero of the literal; the -1 keeps it from being drawn.
            return std::string(1, chars[below(int(sizeof chars) - 1)]);
        }
        }
    }

    // Values and operators up to "=", as loops compute: literals, zeros and
    // cells of each memory, mostly with no blank between.
    std::string expression() {
        // Half of the values are memory cells, a quarter small digits and a quarter any number(),
        // malformed ones included. A typical result is "X3+2*N1=".
        auto value = [&]() -> std::string {
            switch (below(4)) {
            case 0: return number();
            case 1: return pick({"0", "1", "2", "3"});
            default: return pick({"X", "N", "M"}) + index();
            }
        };
        auto gap = [&]() -> std::string { return chance(70) ? "" : " "; };
        std::string e = value();
        for (int n = 1 + below(3); n-- > 0;) e += gap() + pick({"+", "-", "*", "/"}) + gap() + value();
        return e + gap() + "=";
    }

    // Recursion through condition() and flow() dies out: each is chosen about 7.5 times in 100,
    // and together they ask for about 0.13 further items per item on average. Raising their shares
    // or the items they contain brings that closer to 1, where programs grow without bound.
    std::string item() {
        if (chance(6)) return expression();
        const int k = below(100);
        if (k < 25) return number();
        if (k < 42) return pick({"+", "-", "*", "/", "=", "(", ")", "[", "+", "*", "=", "-"});
        if (k < 60) return memory();
        if (k < 70) return function();
        if (k < 78) return condition();
        if (k < 86) return flow();
        // In a tame program 86 to 94 give harmless fillers and only 95 to 99 reach rare(); in a
        // wild one the whole range from 86 does.
        if (!wild_ && k < 95) return pick({"_", ";c\r\n", ":L9", "1x2"});
        return rare();
    }

    std::string setup() {
        switch (below(4)) {
        case 0: return std::to_string(below(5)) + "n1 " + std::to_string(below(5)) + "m1 " + std::to_string(below(5)) +
                       "x1";
        case 1: return "1E5x2 3n2 7m2";
        default: return number();
        }
    }

    // Gives 1 to `items` items, so `items` must be at least 1.
    std::string body(int items) {
        std::string b;
        for (int n = 1 + below(items); n-- > 0;) b += item() + sep();
        return b;
    }
};

// ---------------------------------------------------------------- runs

struct Tally {
    // A call counts once for all three engines. A program with a finding is counted in findings
    // but not in programs, because runOne returns at once.
    long programs = 0, calls = 0, steps = 0, findings = 0;
    std::map<int32_t, long> errorCodes;
    // These need not add up to programs: a run can also stop at an unhandled code, at a segment
    // that cannot be served or at the cap on calls.
    long ended = 0, errors = 0, halts = 0, edits = 0, limit = 0;
};

// Index 0 is the reference the others are compared with. The names and the fns tables in runOne
// and bench must keep the same order.
constexpr int kEngines = 3;
const char* const kNames[kEngines] = {"reference", "libkep.so", "forced"};

// Builds the program, starts three equal copies of the arrays, then repeats one round: call each
// engine, compare with the reference, answer the request, perhaps disturb the state. It stops at
// the first difference, since everything after it would differ as a consequence.
void runOne(Tally& t, uint64_t seed, uint64_t index, bool print) {
    const std::string program = Programs(seed, index).program();
    if (print) std::printf("%llu: %s\n", (unsigned long long)index, program.c_str());
    // A generator separate from the one in Programs, so the course of a run does not depend on how
    // many draws the text took.
    std::mt19937_64 g(seed * 0x2545F4914F6CDD1DULL + index);
    auto below = [&](int n) { return int(g() % uint64_t(n)); };
    const Entry fns[kEngines] = {SbDlReference, shipped(), SbDlForced};

    // Memories left by earlier runs, the same in all three.
    Arrays first;
    if (below(3) == 0) {
        for (int i = 0; i < 100; ++i) first.MMmry[size_t(i)] = int32_t(below(200)) - 20;
        // A quarter of the cells get 0 down to -4 in halves; the zero among them is -0.0, which
        // difference() tells from 0.0.
        for (int i = 0; i < 40; ++i) first.NMmry[size_t(i)] = below(4) == 0 ? -0.5 * below(9) : below(300);
        for (int i = 0; i < 40; ++i) {
            // The first value is far beyond the range of a double, the second is subnormal even in
            // extended precision; the rest are whole numbers from -9 to 40.
            const long double v = below(5) == 0 ? 1e4000L : (below(4) == 0 ? 1e-4940L : below(50) - 9);
            // Cells of ten bytes lie packed in an int32_t vector, so cell 3 starts at byte 30, in
            // the middle of element 7. Only the ten bytes that carry the x87 value are copied, not
            // the padding of the long double.
            std::memcpy(reinterpret_cast<unsigned char*>(first.XMmryExt.data()) + 10 * i, &v, 10);
        }
    }
    const int32_t quota = std::vector<int32_t>{1, 1, 2, 3, 7, 13, 100, 500, 100000}[size_t(below(9))];
    first.transfer(program);
    first.newRun(quota);
    // Has to follow newRun, which sets both cells. The position runs from -1 to the last
    // character.
    if (below(8) == 0) {   // a start at a position
        first.EngCtl[150] = 11;
        first.EngCtl[152] = below(int(program.size()) + 1) - 1;
    }
    Arrays e[kEngines] = {first, first, first};

    // Small quotas return often, and every return compares all arrays, so they get a smaller
    // budget. A quota of 100000 uses up the 30000 in its first call, provided the engine leaves
    // IntReg[8] alone.
    const long maxSteps = quota <= 3 ? 400 : (quota <= 13 ? 2000 : 30000);
    const int maxCalls = 600;
    // Where the copied segment begins in the main text, or -1 outside a segment.
    int32_t segFrom = -1;
    long steps = 0;
    for (int calls = 0; calls < maxCalls; ++calls) {
        int32_t code[kEngines];
        for (int i = 0; i < kEngines; ++i) code[i] = e[i].call(fns[i]);
        ++t.calls;
        // Adds the full quota, not the steps really taken. The minimum of 1 lets the budget run
        // down even if the cell holds 0 or less.
        steps += std::max(e[0].IntReg[8], 1);
        for (int i = 1; i < kEngines; ++i) {
            // The texts give the reference's value first and the other engine's second.
            std::string d = code[i] != code[0]
                                ? "return code " + std::to_string(code[0]) + " and " + std::to_string(code[i])
                                : difference(e[0], e[i]);
            if (!d.empty()) {
                ++t.findings;
                std::printf("FINDING (seed %llu, program %llu, call %d): %s against %s: %s\n  %s\n",
                            (unsigned long long)seed, (unsigned long long)index, calls + 1, kNames[i], kNames[0],
                            d.c_str(), program.c_str());
                return;
            }
        }
        // The comparison has passed, so code[0] and e[0] now speak for all three engines.
        const int32_t c = code[0];
        if (c == 91 || c == 99) {
            ++t.ended;
            break;
        }
        if (c == 900) {
            ++t.errors;
            ++t.errorCodes[e[0].EngErr[0]];
            break;
        }
        if (steps > maxSteps) {
            ++t.limit;
            break;
        }
        // What the main program would do, the same for all three. Each
        // change below is made to every engine's arrays alike.
        auto all = [&](auto&& change) {
            // Draw random values before calling this, not inside the change: a draw inside would
            // give each engine a different value and report a false finding.
            for (auto& a : e) change(a);
        };
        bool resume = false;
        switch (c) {
        case 10: break;
        case 9:
            // An '@' is answered with mode 1. Otherwise one time in three a value from -30.5 to
            // 68.5 is handed over in TmpReg[0] with mode 2; else the mode stays as the engine left
            // it.
            if (e[0].EngCtl[170] == '@') all([](Arrays& a) { a.EngCtl[150] = 1; });
            else if (below(3) == 0) {
                const double v = below(100) - 30.5;
                all([&](Arrays& a) {
                    a.TmpReg[0] = v;
                    a.EngCtl[150] = 2;
                });
            }
            all([](Arrays& a) { a.EngCtl[170] = a.EngCtl[171] = a.EngCtl[172] = a.EngCtl[173] = 0; });
            break;
        case 70:
            // The answer is a constant, so a repeated run receives the same one.
            all([](Arrays& a) {
                a.TmpReg[0] = 20240101;
                a.IntReg[0] = 20240101;
                a.EngCtl[150] = 2;
                a.EngCtl[170] = a.EngCtl[171] = 0;
            });
            break;
        // A segment inside a segment, or one without a later "gE", ends the run. The search stops
        // before the last character because it reads two at a time.
        case 15: case 16: case 17: case 18: {
            if (segFrom >= 0) goto done;
            const int32_t from = e[0].EngCtl[152] + 1, last = e[0].EngCtl[102];
            int32_t gE = -1;
            for (int32_t i = std::max(from, 0); i < last; ++i)
                if (e[0].PgByte[size_t(i)] == 'g' && e[0].PgByte[size_t(i) + 1] == 'E') {
                    gE = i;
                    break;
                }
            if (gE < 0) goto done;
            segFrom = from;
            all([&](Arrays& a) {
                a.GrfByte.assign(a.PgByte.size(), 0);
                // Copies up to and including the "gE". For "gS 1 gE 2" with EngCtl[152] at 1, from
                // is 2 and gE is 5: five bytes, " 1 gE", are copied, and EngCtl[102] becomes 4.
                std::memcpy(a.GrfByte.data(), a.PgByte.data() + from, size_t(gE + 2 - from));
                a.inSegment = true;
                a.EngCtl[102] = gE + 1 - from;
                a.EngCtl[101] = 0;
                a.EngCtl[150] = 7;
            });
            break;
        }
        case 19:
            if (segFrom < 0) goto done;
            all([&](Arrays& a) {
                // The position counts from the start of the segment; adding segFrom turns it into
                // one of the main text. In the example above 4 becomes 6, the "E" there.
                // EngCtl[102] then goes back to the end of the main text.
                a.EngCtl[152] += segFrom;
                a.inSegment = false;
                a.EngCtl[102] = int32_t(a.PgByte.size()) - kep::kTextPadding - 1;
                a.EngCtl[150] = 8;
            });
            segFrom = -1;
            break;
        case 501:
            ++t.halts;
            if (below(2)) all([](Arrays& a) { a.EngCtl[190] = 81; });   // seen as a halt on the next call
            else resume = true;
            break;
        case 90:
            ++t.halts;
            resume = true;
            break;
        case 0: case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 11: case 12:
            break;
        // Any other code ends the run without a count of its own.
        default:
            goto done;
        }
        if (resume) {
            all([](Arrays& a) {
                a.EngCtl[190] = 0;
                a.EngCtl[150] = 9;
            });
            // Now and then the text was edited while the run was halted.
            if (segFrom < 0 && below(3) == 0) {
                ++t.edits;
                // The padding is left out, since transfer adds it again. Edits wait until no
                // segment is open, because segFrom refers to the unedited text and transfer would
                // set EngCtl[102] for the wrong one.
                std::string edited(reinterpret_cast<const char*>(e[0].PgByte.data()),
                                   e[0].PgByte.size() - kep::kTextPadding);
                // May equal the length: an insertion then appends, while erasing and replacing do
                // nothing.
                const size_t at = size_t(below(int(edited.size()) + 1));
                static const char chars[] = "0123456789+-*/=()XxNnMmLZzGCR_:; \r\nu";
                const char ch = chars[below(int(sizeof chars) - 1)];
                switch (below(3)) {
                case 0: edited.insert(at, 1, ch); break;
                case 1: if (at < edited.size()) edited.erase(at, 1); break;
                default: if (at < edited.size()) edited[at] = ch; break;
                }
                // An empty text would make below(0) divide by zero in the in-place change further
                // down.
                if (edited.empty()) edited = "1";
                all([&](Arrays& a) { a.transfer(edited); });
                const int32_t last = int32_t(edited.size()) - 1;
                // The new text may be shorter, so the position is held to its last character.
                all([&](Arrays& a) { a.EngCtl[152] = std::min(a.EngCtl[152], last); });
            }
        }
        // Disturbances the main program does not make, but which the engine
        // must take as the text-reading engine does.
        if (below(40) == 0) all([&](Arrays& a) { a.EngCtl[190] = 81; });   // a halt at this step count
        if (below(25) == 0) {
            const int32_t q = std::vector<int32_t>{1, 2, 5, 17, 500}[size_t(below(5))];
            all([&](Arrays& a) { a.IntReg[8] = q; });
        }
        if (below(60) == 0 && segFrom < 0) {   // the text changed in place between calls
            // One byte is replaced and the length stays, so EngCtl[102] remains right.
            const size_t at = size_t(below(int(e[0].PgByte.size() - kep::kTextPadding)));
            const uint8_t ch = uint8_t("0123456789+=XxNG_ :L"[below(20)]);
            all([&](Arrays& a) { a.PgByte[at] = ch; });
        }
        if (below(80) == 0) {
            const int cellNo = below(4);
            // The values include a negative one and up to three positions behind the end of the
            // original program. Cell 0 gets four times the value, the cells 1 to 3 the value
            // itself.
            const int32_t v = below(6) == 0 ? -7 : below(int(program.size()) + 3);
            all([&](Arrays& a) { a.CallStk[size_t(cellNo)] = cellNo == 0 ? v * 4 : v; });
        }
        if (below(80) == 0) {
            const int n = below(10);
            // From -1 to two positions past the last character, for the labels 0 to 9 that the
            // generated programs use.
            const int32_t v = below(int(program.size()) + 3) - 1;
            all([&](Arrays& a) { a.LblPos[size_t(n)] = v; });
        }
    }
done:
    ++t.programs;
    // Both cells start at 0 in newRun; their sum is the count, as in bench.
    t.steps += long(e[0].IntReg[9] + e[0].TmpReg[10]);   // the commands the engines ran
}

// ---------------------------------------------------------------- timing

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs the cases whose name contains `only`, or all of them when it is empty.
void bench(const std::string& only) {
    struct Case {
        const char* name;
        std::string program;
        int32_t quota;
    };
    const std::string sum = "0x1 0n1 :L1 10000000 LX1I_ X1+N1= n1 G1 _ N1";
    // With a quota of 1 the engine is called anew for each command, so those cases count to 300000
    // instead of 10000000. The ones with 20000 characters append a long comment, which shows any
    // cost that grows with the text.
    const std::string sum300k = "0x1 0n1 :L1 300000 LX1I_ X1+N1= n1 G1 _ N1";
    const std::vector<Case> cases = {
        {"sum loop, OtCnt 100000", sum, 100000},
        {"sum loop, OtCnt 500", sum, 500},
        {"sum loop, OtCnt 1", sum300k, 1},
        {"sum loop, 20000 chars, OtCnt 1", sum300k + ";" + std::string(20000, 'c') + "\r\n", 1},
        {"sum loop, 20000 chars, OtCnt 500", sum + ";" + std::string(20000, 'c') + "\r\n", 500},
        {"functions (r, le, s)", "0x1 0n1 :L1 1000000 LX1I_ X1r+X1le+X1s= ni1 G1 _ N1", 500},
        {"Collatz steps 1..3000", "0x1 0n9 :L1 3000 LX1I_ X1x2 C2 G1 _ N9 E\r\n"
                                  ":L2 1 zX2=_ R _ ni9 X2/2=F Z=_ X2/2=x2 G2 _ X2*3+1=x2 G2", 500},
        {"primes below 20000", "0n8 1x1 :L1 20000 LX1I_ C3 G1 _ N8 E\r\n"
                               ":L3 2x3 :L4 X3D zX1<_ 1ni8 R _ X1/X3=F Z=_ R _ X3+1=x3 G4", 500},
        {"sum loop on N memories", "0n2 0n1 :L1 10000000 LN2I_ N2+N1= n1 G1 _ N1", 100000},
        {"no-operations", "0x1 :L1 1000000 LX1I_ :a:a:a:a:a:a:a:a:a:a:a:a:a:a:a:a G1 _", 500},
        {"harmonic sum", "0x1 0x2 :L1 3000000 LX1I_ X1d xi2 G1 _ X2", 500},
    };
    const Entry fns[kEngines] = {SbDlReference, shipped(), SbDlForced};
    for (const Case& c : cases) {
        if (!only.empty() && std::string(c.name).find(only) == std::string::npos) continue;
        // The best of several runs, the engines in turn, so that a busy
        // machine slows all of them alike.
        double best[kEngines], commands[kEngines], result[kEngines];
        int32_t code[kEngines];
        std::fill(best, best + kEngines, 1e300);
        for (int rep = 0; rep < 5; ++rep)
            for (int i = 0; i < kEngines; ++i) {
                // Fresh arrays for every repetition: a run starts from zeroed memories, and
                // setting them up stays outside the measured time.
                Arrays a;
                a.transfer(c.program);
                a.newRun(c.quota);
                const auto t0 = std::chrono::steady_clock::now();
                // Only code 10, the quota used up, is answered with another call. The cases must
                // therefore need no other service; any other code stops the clock.
                while ((code[i] = a.call(fns[i])) == 10) {
                }
                best[i] = std::min(best[i], seconds(t0));
                commands[i] = a.IntReg[9] + a.TmpReg[10];
                result[i] = a.TmpReg[0];
            }
        std::printf("%-34s", c.name);
        // Best time divided by commands: 0.05 s for 10000000 commands prints as 5.00 ns.
        for (int i = 0; i < kEngines; ++i) std::printf("  %s %6.2f ns", kNames[i], best[i] / commands[i] * 1e9);
        std::printf("  (%.0f commands, code %d, X %.10g)", commands[0], code[0], result[0]);
        // A difference is only printed; main returns 0 after --bench either way.
        if (result[1] != result[0] || result[2] != result[0] || commands[1] != commands[0] ||
            commands[2] != commands[0])
            std::printf("  RESULTS DIFFER");
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) {
    uint64_t count = 1000, seed = 1, first = 0;
    bool print = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i on past the number, so the loop does not read it as an option. Text that is not
        // a number counts as 0.
        auto value = [&]() -> uint64_t {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a number\n", a.c_str());
                std::exit(2);
            }
            return std::strtoull(argv[++i], nullptr, 10);
        };
        if (a == "--count") count = value();
        else if (a == "--seed") seed = value();
        else if (a == "--first") first = value();
        else if (a == "--print") print = true;
        else if (a == "--bench") {
            // Takes effect at once: arguments after the name are not read, and options before it
            // have no influence.
            bench(i + 1 < argc ? argv[i + 1] : "");
            return 0;
        } else {
            std::fprintf(stderr, "usage: engine_diff [--count N] [--seed S] [--first I] [--print] | --bench [NAME]\n");
            return 2;
        }
    }
    // Line buffering holds even when the output goes to a pipe or file. If an engine crashes, the
    // lines printed before are out, and with --print that includes the program being run.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Tally t;
    for (uint64_t i = first; i < first + count; ++i) runOne(t, seed, i, print);
    std::printf("engine_diff: %ld programs (seed %llu, from %llu), %ld calls, %ld commands: %ld ended, %ld "
                "errors, %ld at the step limit, %ld halts, %ld edits; %ld findings\n",
                t.programs, (unsigned long long)seed, (unsigned long long)first, t.calls, t.steps, t.ended, t.errors,
                t.limit, t.halts, t.edits, t.findings);
    std::printf("engine_diff: error codes:");
    for (const auto& [code, n] : t.errorCodes) std::printf(" %d:%ld", code, n);
    std::printf("\n");
    // Only findings make the status 1; programs that end in engine errors are normal, as long as
    // all three engines agree.
    return t.findings == 0 ? 0 : 1;
}

// Benchmarks of the engine library called directly, without the main
// program: the per-command cost of the sum loop and of a loop of functions,
// the cost of a return and re-entry, the benchmark calculations compiled
// (the floor), and the multi-precision multiplication and division at
// several sizes. Plain "name: value unit", medians.
#include "engine/kep.h"
#include "tests/engine/engine_arrays.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Arrays : kept::EngineArrays {
    // A new run from the start, as the main program sets it up.
    void start(const std::string& program, int32_t quota) {
        PgByte.assign(program.size() + kep::kTextPadding, 0);
        std::memcpy(PgByte.data(), program.data(), program.size());
        newRunCells(quota);
        EngCtl[102] = int32_t(program.size()) - 1;
    }
    // Serves only the step quota; returns the final code.
    int32_t run() {
        for (;;) {
            const int32_t code = SbDl(0, IntReg.data(), EngCtl.data(), CallStk.data(), EngErr.data(),
                                      LblPos.data(), MMmry.data(), ExtWk.data(), XMmryExt.data(),
                                      NMmry.data(), GrfCell.data(), TmpReg.data(), PgByte.data());
            if (code != 10) return code;
        }
    }
};

double seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One program run from the start to its end at a step quota, `reps` times:
// the median time, the commands it took and the final X (nan on failure).
struct Timing {
    double seconds = 0, commands = 0, x = 0;
    int32_t code = 0;
};

Timing timeProgram(const std::string& program, int32_t quota, int reps = 5) {
    Arrays a;
    std::vector<double> times;
    Timing t;
    for (int rep = 0; rep < reps; ++rep) {
        a.start(program, quota);
        const auto t0 = std::chrono::steady_clock::now();
        t.code = a.run();
        times.push_back(seconds(t0));
        t.commands = a.IntReg[9] + a.TmpReg[10];
        t.x = a.TmpReg[0];
        if (t.code != 99) return t;
    }
    std::sort(times.begin(), times.end());
    t.seconds = times[times.size() / 2];
    return t;
}

bool ok(const char* name, const Timing& t, double expect, double tolerance) {
    if (t.code == 99 && std::fabs(t.x - expect) <= tolerance * std::fabs(expect)) return true;
    std::printf("%s: failed (code %d, X %.17g, expected %.17g)\n", name, t.code, t.x, expect);
    return false;
}

void sumLoop() {
    const std::string program = "0x1 0n1 :L1 10000000 LX1I_ X1+N1= n1 G1 _ N1";
    const Timing t = timeProgram(program, 500);
    if (!ok("sum loop, engine", t, 50000005000000.0, 0)) return;
    std::printf("sum loop, engine, commands: %.0f commands\n", t.commands);
    std::printf("sum loop, engine, run time: %.3f s\n", t.seconds);
    std::printf("sum loop, engine: %.2f ns/command\n", t.seconds / t.commands * 1e9);

    // The engine's own cost of a return and a re-entry: the same loop, a
    // tenth as long, returning after every step.
    const std::string shorter = "0x1 0n1 :L1 1000000 LX1I_ X1+N1= n1 G1 _ N1";
    const Timing every = timeProgram(shorter, 1, 3);
    const Timing blocks = timeProgram(shorter, 500, 3);
    if (!ok("sum loop, engine, quota 1", every, 500000500000.0, 0) ||
        !ok("sum loop, engine, quota 500", blocks, 500000500000.0, 0))
        return;
    std::printf("sum loop, engine, quota 1: %.2f ns/command, %.1f ns per return and re-entry\n",
                every.seconds / every.commands * 1e9, (every.seconds - blocks.seconds) / every.commands * 1e9);
}

// Square root, natural logarithm and sine of the counter, summed.
void functionLoop() {
    const int n = 1000000;
    const std::string program = "0x1 0n1 :L1 " + std::to_string(n) + " LX1I_ X1 r le s ni1 G1 _ N1";
    long double expect = 0;
    for (int i = 1; i <= n; ++i) expect += std::sin(std::log(std::sqrt((long double)i)));
    const Timing t = timeProgram(program, 500);
    if (!ok("function loop, engine", t, double(expect), 1e-9)) return;
    std::printf("function loop (r le s), engine, commands: %.0f commands\n", t.commands);
    std::printf("function loop (r le s), engine, run time: %.3f s\n", t.seconds);
    std::printf("function loop (r le s), engine: %.2f ns/command\n", t.seconds / t.commands * 1e9);
}

// The calculations of the realistic programs and of the sum loop compiled,
// in long double as the engine computes: the floor against which an
// interpreter's time per command is to be read (a whole loop here costs
// about what a handful of the engine's commands do).
template <class F>
double fastest(F f, long double expect, const char* name) {
    double best = 1e300;
    for (int rep = 0; rep < 5; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        const volatile long double r = f();
        best = std::min(best, seconds(t0));
        if (r != expect && std::fabs(double(r - expect)) > 1e-9 * std::fabs(double(expect))) {
            std::printf("%s, compiled: wrong result %.17Lg\n", name, (long double)r);
            return -1;
        }
    }
    std::printf("%s, compiled C++ long double: %.4f s\n", name, best);
    return best;
}

void compiledLoops() {
    // The constants read once from volatiles, so that the compiler cannot
    // fold the loops but keeps them in registers.
    static volatile long double two_ = 2, one_ = 1;
    fastest([] {
        const long double two = two_, one = one_;
        long double count = 0;
        for (long double n = two; n <= 300000; n += one) {
            long double d = two;
            bool prime = true;
            while (d * d <= n) {
                const long double q = n / d;
                if (q - std::trunc(q) == 0) {
                    prime = false;
                    break;
                }
                d += one;
            }
            count += prime;
        }
        return count;
    }, 25997, "primes below 300000");
    fastest([] {
        const long double two = two_, one = one_;
        long double total = 0;
        for (long double n = one; n <= 100000; n += one)
            for (long double m = n; m != one; total += one) {
                const long double h = m / two;
                m = h - std::trunc(h) == 0 ? h : m * 3 + one;
            }
        return total;
    }, 10753840, "Collatz steps of 1..100000");
    long double harmonic = 0;
    for (int k = 1; k <= 10000000; ++k) harmonic += 1.0L / k;
    fastest([] {
        const long double one = one_;
        long double s = 0, k = 0;
        for (int i = 0; i < 10000000; ++i) {
            k += one;
            s += one / k;
        }
        return s;
    }, harmonic, "harmonic sum of 1..10^7");
    fastest([] {
        const long double one = one_;
        long double s = 0;
        for (long double i = one; i <= 10000000; i += one) s += i;
        return s;
    }, 50000005000000.0L, "sum loop");
}

void fill(Arrays& a, std::mt19937& g, int last, int n, int zeros) {
    for (int i = 0; i < n; ++i) a.MMmry[size_t(last - n + 1 + i)] = i < zeros ? 0 : int32_t(g() % 100000000);
}

// Runs `op` `reps` times in one program and reports the time per operation.
void longOp(const char* name, Arrays& a, const char* op, int reps) {
    std::string program;
    for (int i = 0; i < reps; ++i) program += op;
    a.start(program, 100000);
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t code = a.run();
    const double s = seconds(t0);
    if (code != 99) {
        std::printf("%s: failed (code %d, error %d)\n", name, code, a.EngErr[0]);
        return;
    }
    std::printf("%s: %.2f us\n", name, s / reps * 1e6);
}

void multiply(int n) {
    Arrays a;
    std::mt19937 g(1);
    fill(a, g, 1600, n, 0);
    fill(a, g, 3200, n, 0);
    a.MMmry[50] = n;
    a.MMmry[51] = 1600;
    a.MMmry[52] = 3200;
    a.MMmry[54] = 3200 - n + 1;
    a.MMmry[53] = 6300;
    const std::string name = "V* " + std::to_string(n) + " x " + std::to_string(n) + " limbs";
    longOp(name.c_str(), a, "V*", n >= 1000 ? 20 : (n >= 100 ? 2000 : 100000));
}

void divide(int n, int divisorLimbs) {
    Arrays a;
    std::mt19937 g(2);
    a.MMmry[50] = n;
    a.MMmry[55] = 2000;
    a.MMmry[56] = 4000;
    a.MMmry[57] = 6000;
    fill(a, g, 4000, n, n - divisorLimbs);
    // The dividend is restored by a copy before each division ("VC").
    fill(a, g, 8000, n, 0);
    a.MMmry[71] = 8000 - n + 1;
    a.MMmry[72] = 8000;
    a.MMmry[73] = 2000 - n + 1;
    const std::string name = "V/ " + std::to_string(n) + " limbs by " + std::to_string(divisorLimbs) + " limbs";
    const int reps = n >= 1000 ? 3 : (n >= 100 ? 200 : 20000);
    longOp(name.c_str(), a, "VCV/", reps);
}

} // namespace

int main() {
    sumLoop();
    functionLoop();
    compiledLoops();
    for (int n : {10, 100, 1500}) multiply(n);
    for (int n : {10, 100, 1500}) {
        divide(n, (n + 1) / 2);
        divide(n, 1);
    }
    return 0;
}

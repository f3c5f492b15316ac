// Random F12 programs through the real bridge, the real interpreter and the
// engine, built with AddressSanitizer and UndefinedBehaviorSanitizer. The
// programs lean on what crosses between the two sides: commands the engine
// hands back (J, j, T, #, %, &, @, P, V), loops of them, halts, Esc,
// resumption, graph segments, long numbers and program patches.
//
//   f12_random [--count N] [--seed S] [--first I] [--print]
//
// Program I of seed S depends on (S, I) alone, so a finding, which names
// both, comes back with "--seed S --first I --count 1 --print". The programs
// run in a private folder that stands in for the home folder, and file
// commands name only files in it. Exit status 0 when nothing was found.
#include "engine/kep.h"
#include "lang/headless_host.h"
#include "lang/interp.h"
#include "program_generator.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace {

using namespace morva;

using test::Generator;

// ---------------------------------------------------------------- runs

// What the engine entry sees: how deep in the stack each call arrives and
// what it returns. A loop that serves a request by calling itself shows as
// calls arriving ever deeper.
struct CallStats {
    uintptr_t lowest = UINTPTR_MAX, highest = 0;
    long calls = 0, handBacks = 0;
    // Esc after so many calls, for loops that neither yield nor return at
    // the quota often (hand-backs under a large OtCnt); as if it had been
    // pressed in the last yield.
    long escAt = 0;
    // And Esc after a while: a loop can make each hand-back slower than the
    // one before (appending to the data text copies the whole text), so a
    // bound of calls alone may take hours. Such programs are listed.
    std::chrono::steady_clock::time_point start;
    bool slow = false;
    Interp* in = nullptr;
} stats;

constexpr auto kSlow = std::chrono::seconds(10);

int32_t countedSbDl(int32_t mode, int32_t* IntReg, int32_t* EngCtl, int32_t* CallStk, int32_t* EngErr,
                    int32_t* LblPos, int32_t* MMmry, int32_t* ExtWk, int32_t* XMmryExt, double* NMmry,
                    double* GrfCell, double* TmpReg, uint8_t* PgByte) {
    const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    stats.lowest = std::min(stats.lowest, frame);
    stats.highest = std::max(stats.highest, frame);
    ++stats.calls;
    const int32_t code = SbDl(mode, IntReg, EngCtl, CallStk, EngErr, LblPos, MMmry, ExtWk, XMmryExt, NMmry, GrfCell,
                              TmpReg, PgByte);
    if (code == 9) ++stats.handBacks;
    if (stats.calls == stats.escAt) {
        stats.in->EscKeyDown();
        stats.escAt += stats.escAt;
    }
    if (stats.calls % 1024 == 0 && std::chrono::steady_clock::now() - stats.start > kSlow) {
        stats.slow = true;
        stats.in->EscKeyDown();
    }
    return code;
}

// The program being run, for the report of a crash.
char current[1 << 16];
uint64_t currentSeed = 0, currentIndex = 0;

void tellCurrent() {
    char head[128];
    const int n = std::snprintf(head, sizeof head, "\nf12_random: crashed in program %llu of seed %llu:\n",
                                (unsigned long long)currentIndex, (unsigned long long)currentSeed);
    [[maybe_unused]] ssize_t r = write(2, head, size_t(n));
    r = write(2, current, std::strlen(current));
    r = write(2, "\n", 1);
}

[[maybe_unused]] void onSignal(int sig) {
    tellCurrent();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Qt's own warnings, counted by text and shown once at the end.
std::map<std::string, long> qtMessages;

void countMessage(QtMsgType, const QMessageLogContext&, const QString& text) {
    ++qtMessages[text.toStdString()];
}

struct Tally {
    long programs = 0, ended = 0, errors = 0, halted = 0, findings = 0, slow = 0;
    long maxHandBacks = 0, withHandBacks = 0;
    long handBacks = 0, calls = 0;
};

void finding(Tally& t, const char* what, uint64_t seed, uint64_t i, const std::string& program) {
    ++t.findings;
    std::printf("FINDING (seed %llu, program %llu): %s\n  %s\n", (unsigned long long)seed, (unsigned long long)i,
                what, program.c_str());
}

void runOne(Tally& t, uint64_t seed, uint64_t i, bool print) {
    const std::string program = Generator(seed, i).program();
    std::snprintf(current, sizeof current, "%s", program.c_str());
    currentSeed = seed;
    currentIndex = i;
    if (print) std::printf("%llu: %s\n", (unsigned long long)i, program.c_str());

    std::mt19937 g(uint32_t(seed * 7919 + i));
    auto wb = std::make_unique<Workbench>();
    HeadlessHost host;
    Interp in{*wb, host};
    wb->en.entryOverride = countedSbDl;
    wb->set.OtCnt = std::vector<int32_t>{1, 7, 100, 500, 100000}[g() % 5];
    for (int k = 0; k < 12; ++k) wb->rc.JMmry[size_t(k)] = QStringLiteral("f%1.txt").arg(k);
    wb->rc.JMmry[10] = QStringLiteral("sub");
    if (g() % 2) {
        for (int k = 100; k < 24002; k += 1 + int(g() % 5)) wb->MMmry[size_t(k)] = int32_t(g() % 100000000);
    }
    stats = CallStats{};
    stats.in = &in;
    stats.start = std::chrono::steady_clock::now();
    // Now and then a long run, so that growth with the number of
    // hand-backs shows.
    stats.escAt = g() % 50 == 0 ? 300000 : 20000;

    // Esc after a number of yields, some 100000 steps at most; every return
    // of the engine yields, not only one in 10 ms, so the count and not the
    // time decides.
    long yields = 0, limit = 0;
    auto nextLimit = [&] {
        yields = 0;
        limit = 1 + long(g() % uint32_t(std::max(1, 100000 / wb->set.OtCnt)));
    };
    nextLimit();
    host.onYield = [&] {
        wb->en.lastYieldMs = INT64_MIN / 2;
        if (++yields >= limit) in.EscKeyDown();
    };
    try {
        host.edit(QString::fromLatin1(program.data(), qsizetype(program.size())));
        host.clearTfxChanged();
        in.KepStDll_Click();
        for (int resumes = 0; resumes < 3 && wb->PgON == 1 && wb->HLTON != Halt::None && wb->ErrStop == 0;
             ++resumes) {
            nextLimit();
            if (g() % 4 == 0) in.KepStVB_Click();   // F11 or F12: the halt decides where it goes on
            else in.KepStDll_Click();
        }
        const bool halted = wb->PgON != 0 && wb->HLTON != Halt::None;
        if (wb->PgON != 0 && !halted && wb->ErrStop == 0)
            finding(t, "the run neither ended nor halted", seed, i, program);
        if (halted) ++t.halted;
        else if (wb->ErrStop != 0) ++t.errors;
        else ++t.ended;
        if (wb->PgON != 0) in.ProgramOff();
    } catch (const std::exception& e) {
        finding(t, e.what(), seed, i, program);
    } catch (...) {
        finding(t, "an exception left the run", seed, i, program);
    }
    if (stats.slow) {
        ++t.slow;
        std::printf("SLOW (seed %llu, program %llu): Esc after %lld s, %ld hand-backs\n  %s\n",
                    (unsigned long long)seed, (unsigned long long)i, (long long)kSlow.count(), stats.handBacks,
                    program.c_str());
    }
    if (stats.calls > 1 && stats.highest - stats.lowest > 256 * 1024)
        finding(t, "engine calls nest ever deeper in the stack", seed, i, program);
    ++t.programs;
    t.calls += stats.calls;
    t.handBacks += stats.handBacks;
    t.maxHandBacks = std::max(t.maxHandBacks, stats.handBacks);
    if (stats.handBacks > 0) ++t.withHandBacks;
}

} // namespace

int main(int argc, char** argv) {
    uint64_t count = 1000, seed = 1, first = 0;
    bool print = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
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
        else {
            std::fprintf(stderr, "usage: f12_random [--count N] [--seed S] [--first I] [--print]\n");
            return 2;
        }
    }

    // A private folder for the home, settings, data and cache folders and
    // the working folder: whatever the programs write stays in it.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home;
    if (!home.isValid()) return 2;
    setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString dir = home.filePath(QString::fromLatin1(var));
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv(var, QFile::encodeName(dir).constData(), 1);
    }
    QDir().mkpath(home.filePath(QStringLiteral("work/sub")));
    if (!QDir::setCurrent(home.filePath(QStringLiteral("work")))) return 2;
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reports the fault itself (on a stack of its own, so an
    // overflowed stack is reported too), then names the program here.
    __sanitizer_set_death_callback(tellCurrent);
#else
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) std::signal(sig, onSignal);
#endif

    qInstallMessageHandler(countMessage);
    Tally t;
    for (uint64_t i = first; i < first + count; ++i) runOne(t, seed, i, print);
    for (const auto& [text, n] : qtMessages) std::printf("Qt said %ld times: %s\n", n, text.c_str());
    std::printf("f12_random: %ld programs (seed %llu, from %llu): %ld ended, %ld ended in an error report, "
                "%ld halted and switched off; %ld engine calls, %ld hand-backs in %ld programs (at most %ld in "
                "one); %ld slow; %ld findings\n",
                t.programs, (unsigned long long)seed, (unsigned long long)first, t.ended, t.errors, t.halted, t.calls,
                t.handBacks, t.withHandBacks, t.maxHandBacks, t.slow, t.findings);
    return t.findings == 0 ? 0 : 1;
}

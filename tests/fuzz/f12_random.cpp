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

// ---------------------------------------------------------------- programs

class Generator {
public:
    Generator(uint64_t seed, uint64_t index) : g_(seed * 0x9E3779B97F4A7C15ULL + index) {}

    // Every program hands at least one command back; a third are "wild"
    // (any character, cells out of range, commands that end in a report),
    // the others mostly run on, so that their loops hand back many
    // commands before Esc ends them.
    std::string program() {
        wild_ = chance(33);
        std::string p;
        for (int i = below(3); i-- > 0;) p += setup() + " ";
        switch (below(8)) {
        case 0: case 1:   // a counted loop
            p += "0x1 :L1 " + std::to_string(pick({10, 100, 1000, 40000})) + " LX1I_ " + body(8, true) + " G1 _ " +
                 body(3);
            break;
        case 2: case 3:   // an endless loop, ended by Esc
            p += ":L1 " + body(6, true) + " G1";
            break;
        case 4:   // a subroutine called in a loop
            p += "0x2 :L1 50 LX2I_ C2 G1 _ " + body(2) + " E :L2 " + body(6, true) + " R";
            break;
        case 5:   // a graph segment (no hand-backs inside), then more
            p += "gS " + body(4, false, false) + " gE " + body(4, true);
            break;
        default:
            p += body(12, true);
            break;
        }
        return p;
    }

private:
    std::mt19937_64 g_;
    bool wild_ = false;

    int below(int n) { return int(g_() % uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    T pick(std::initializer_list<T> l) {
        return *(l.begin() + below(int(l.size())));
    }
    std::string pick(std::initializer_list<const char*> l) { return *(l.begin() + below(int(l.size()))); }

    std::string index() {
        if (!wild_) return std::to_string(below(30));
        switch (below(10)) {
        case 0: return std::to_string(pick({1050, 1051, 2050, 2051, 20050, 20051, 99999}));
        case 1: return pick({"N1", "X1", "M1", "I1", "D2", "C3", "iN1"});
        default: return std::to_string(below(30));
        }
    }

    std::string number() {
        switch (below(12)) {
        case 0: return std::to_string(below(3000));
        case 1: return "-" + std::to_string(below(50));
        case 2: return pick({"2.5", "0.001", "1E3", "1E-300", "1E400", "400A", "3.7"});
        case 3: return pick({"h1F", "hFFFFFFFF", "b101", "p", "e"});
        default: return std::to_string(below(25));
        }
    }

    // Long numbers with parameters that are sometimes out of range.
    std::string vlong() {
        const int n = wild_ ? pick({1, 3, 10, 200, 1500, 0, 1501}) : pick({1, 3, 10, 200, 1500});
        auto at = [&] { return std::to_string(!wild_ || chance(90) ? n + 100 + below(3000) : below(200)); };
        const std::string m50 = std::to_string(n) + "m50 ";
        switch (below(6)) {
        case 0: return m50 + at() + "m41 " + at() + "m42 " + at() + "m43 V+";
        case 1: return m50 + at() + "m45 " + at() + "m46 " + at() + "m47 V-";
        case 2: {
            const std::string b = at();
            return m50 + at() + "m51 " + b + "m52 " + b + "m54 " + std::to_string(6000 + below(9000)) + "m53 V*";
        }
        case 3: return m50 + at() + "m55 " + at() + "m56 " + at() + "m57 7m" + at() + " V/";
        case 4: return at() + "m75 " + at() + "m76 VZ " + at() + "m71 " + at() + "m72 " + at() + "m73 VC";
        default: return std::to_string(below(50)) + "m85 " + std::to_string(below(50)) + "m86 Vz";
        }
    }

    std::string setup() {
        switch (below(5)) {
        case 0: return vlong();
        case 1: return std::to_string(below(5)) + "n1 " + std::to_string(below(5)) + "m1";
        case 2: return "1E5x1";
        default: return number();
        }
    }

    // A command the engine hands back: mostly ones the interpreter serves
    // and goes on after. X is the cell number of the J commands.
    std::string handBack() {
        switch (below(10)) {
        case 0: case 1: case 2: case 3:
            return std::to_string(below(12)) + " J" +
                   pick({"`", "`", "'", "\"", "A", "U", "B", "C", "Cb", "D", "L", "E", "e", "F", "f", "P", "p", "R",
                         "r", "S", "#", "&", "M", "N", "J", "u", "x", "", "`,"});
        case 4: case 5:
            // Control commands; file commands name J cells 0..11, which hold
            // names of files in the private folder ("f1.txt", "sub").
            return std::string("%") +
                   pick({"G1", "MC", "NC", "XC", "JC", "TMC", "BMC", "DC", "D0", "D1", "CP", "CJ", "CG", "CJ3",
                         "CG2", "M1D", "m2D", "DM1", "CM1", "M1C", "m1C", "TM1C", "BM1C", "V1", "PC", "PI", "AC", "TI",
                         "TC", "MNXJC", "CbD", "dCb", "DCb", "SK", "A1", "AN1", "JFB1", "JFS1T1", "JFL1T2", "JFS2DT",
                         "JFL2DT", "JFS3B1", "JFL3B2", "JMD10", "JFC4", "JFLTE", "JFL1Tx", "JFS5Pc", "E", "Q", "_",
                         "CTS", "S1", "*S", "DD"});
        case 6:
            if (!wild_) return "1 J`";
            return pick({"j1", "T1", "#OtCnt", "#ExctF", "&", "@D", "@1", "PJ", "P1", "P", "Vq"});
        default: return std::to_string(below(5)) + " J`";
        }
    }

    std::string item(bool handBacks) {
        const int k = below(100);
        if (handBacks && k < 30) return handBack();
        if (k < 45) return number();
        if (k < 55) return pick({"+", "-", "*", "/", "=", "(", ")", "[", "]", "+", "*"});
        if (k < 65) return pick({"X", "x", "N", "n", "M", "m"}) + index();
        if (k < 75)
            return pick({"r", "D", "d", "|", "~", "I", "F", "Ff", "Fq", "s", "c", "t", "sd", "as", "ac", "at", "la",
                         "lb", "le", "l7", "!", "B", "Bf", "A", "^2", "^-1", "^N1", "Q3", "q5", ">", ">>", ">A",
                         ">B", "hs", "hc", "ht", "has", "hac", "hat"});
        if (k < 80) return pick({"Z<_ 1 _", "Z=2", "zN1>=_ 2 _", "LN1I_ 3 _", "ZM1<3", "R", "C9 ", "G9 "});
        if (k < 85) return pick({"'", "`", "\""});
        if (k < 88) return vlong();
        if (k < 92)
            return "g" + pick({"x", "y", "z", "X", "P", "p", "c", "C", "Lc", "LC", "J", "Rx", "LX", "E", "q"});
        if (k < 93) return ",";
        if (k < 94) return pick({"3 u;5n9\r\n", "1 U1N3 ", "0 u;\r\n", "2 U1x3 "});
        if (k < 95 || !wild_) return ";comment\r\n";
        // Any character but "%": the control commands above name only files
        // of the private folder.
        static const char chars[] = " !\"#$&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                    "abcdefghijklmnopqrstuvwxyz{|}~";
        return std::string(1, chars[below(int(sizeof chars) - 1)]);
    }

    // Up to `items` items; with `handBack` at least one of them hands a
    // command back, without `handBacks` none does (graph segments).
    std::string body(int items, bool handBack = false, bool handBacks = true) {
        std::string b;
        const int n = 1 + below(items), at = handBack ? below(n) : -1;
        for (int i = 0; i < n; ++i) b += (i == at ? this->handBack() : item(handBacks)) + (chance(60) ? " " : "");
        return b;
    }
};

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

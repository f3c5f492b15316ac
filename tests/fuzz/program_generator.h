#pragma once
// Random programs of the calculation language, reproducible from a seed and
// an index. The programs lean on what crosses between the interpreter and
// the engine (commands handed back, loops of them, halts, Esc, graph
// segments, long numbers); the comparable kind keeps to what both sides run
// alike and ends by itself, for comparing F11 with F12.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

namespace morva::test {

class Generator {
public:
    Generator(uint64_t seed, uint64_t index, bool comparable = false)
        : g_(seed * 0x9E3779B97F4A7C15ULL + index), comparable_(comparable) {}

    // Every program hands at least one command back; a third are "wild"
    // (any character, cells out of range, commands that end in a report),
    // the others mostly run on, so that their loops hand back many
    // commands before Esc ends them.
    std::string program() {
        if (comparable_) return comparableProgram();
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
    bool comparable_ = false;
    bool wild_ = false;
    bool inLoop_ = false;   // a comparable loop's or subroutine's body is being made
    int open_ = 0;          // brackets opened so far in a comparable program

    // No halts, Esc, files, timers, graphs or commands of one side only.
    // Every loop ends: its counter is a cell no item writes (items name
    // cells below 30), and its body holds no "_", since the loop's exit
    // goes on behind the next "_" and one inside the body would lead back
    // into the jump to the loop's head for ever.
    // X starts as 0.1 in the interpreter and 0.001 in the engine: the
    // program loads two values first, so that neither X nor Y (the left
    // operand of a pending "*") holds the start value.
    std::string comparableProgram() {
        std::string p = std::to_string(below(3000)) + " " + std::to_string(below(3000)) + " ";
        open_ = 0;
        for (int i = below(3); i-- > 0;) p += (chance(50) ? number() : std::to_string(below(5)) + "n1 " +
                                                                     std::to_string(below(5)) + "m1") + " ";
        switch (below(4)) {
        case 0:
            inLoop_ = true;
            // Few passes: a body such as "x3t" repeated a hundred times
            // amplifies the last bit of the engine's extended precision
            // into any digit.
            p += "0x40 :L1 " + std::to_string(pick({3, 10})) + " LX40I_ " + body(8);
            inLoop_ = false;
            p += " G1 _ " + body(3);
            break;
        case 1:
            p += "0x41 :L1 5 LX41I_ C2 G1 _ " + body(2) + " E :L2 ";
            inLoop_ = true;
            p += body(6);
            inLoop_ = false;
            p += " R";
            break;
        default:
            p += body(12);
            break;
        }
        return p;
    }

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
        case 2:
            // In the comparable kind also literals at 2^31 and at the Double
            // limits, and halves for the ties of "=". (Not "1E307": the
            // engine reads it as the literal 1, which sets IntX, and an
            // exponent beyond 2^31, which leaves it.)
            if (comparable_ && chance(50))
                return pick({"2147483647", "2147483648", "-2147483648", "-2147483649", "4294967296", "2147483647.5",
                             "-2147483648.5", "0.5", "-2.5", "1.5E3", "1.8E308", "2.5E-308", "2E-308", "1E-307"});
            return pick({"2.5", "0.001", "1E3", "1E-300", "1E400", "400A", "3.7"});
        case 3:
            // The two sides read a hexadecimal literal beyond 2^31 differently
            // for IntX.
            if (comparable_) return pick({"h1F", "h7FFFFFFF", "b101", "p", "e"});
            return pick({"h1F", "hFFFFFFFF", "b101", "p", "e"});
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
        // J cells 0..11 of comparable runs hold texts (see the differential test).
        // Memory clears, not where they would clear a loop's counter.
        if (comparable_ && !inLoop_ && chance(5)) return pick({"%MC", "%NC", "%XC", "%MNXJC"});
        if (comparable_)
            return std::to_string(below(12)) +
                   (chance(15) ? " JM" + std::to_string(below(5)) : pick({" J`", " J'", " J\"", " \"", " JU"}));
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
        if (comparable_ && k >= 85 && k < 90) return pick({"+", "*", "="});
        if (comparable_ && k >= 90 && k < 95)   // the graph cells that hold values only
            return "g" + pick({"x", "y", "z", "X", "Y", "Z", "Lx", "Ly", "Lz", "LX", "LY", "LZ", "Rx", "Ry", "Rz",
                               "RX", "RY", "RZ"});
        if (handBacks && k < 30) return handBack();
        if (k < 45) return number();
        if (k < 55 && comparable_) {
            // A closing bracket only after an opening one, most often.
            const std::string o = pick({"+", "-", "*", "/", "=", "(", ")", "[", "]", "+", "*"});
            if (o == "(" || o == "[") ++open_;
            if (o == ")" || o == "]") {
                if (open_ == 0 && chance(90)) return "(";
                open_ = std::max(0, open_ - 1);
            }
            return o;
        }
        if (k < 55) return pick({"+", "-", "*", "/", "=", "(", ")", "[", "]", "+", "*"});
        if (k < 65 && comparable_) {
            // The modifiers the two sides read alike (the engine's upper-case
            // "i", "d", "C" add 1, its lower-case "I", "D" store); an
            // indirect cell number only outside loops, where it might name
            // the loop's counter.
            const bool upper = chance(50);
            std::string m = upper ? pick({"X", "N", "M"}) : pick({"x", "n", "m"});
            if (chance(30)) m += upper ? pick({"I", "D"}) : pick({"i", "d", "C"});
            if (!inLoop_ && chance(15)) return m + "M" + std::to_string(below(5));
            return m + index();
        }
        if (k < 65) return pick({"X", "x", "N", "n", "M", "m"}) + index();
        if (k < 75 && comparable_) {
            // Without the options and forms the engine reads its own way
            // ("Bf", "Ff", ">>", "!" of a fraction, "^" of a zero base).
            // The trigonometric and hyperbolic functions get an argument of
            // their own: of a large or tiny X their Double results have no
            // digits in common with the extended ones (the reduction of a
            // large angle, e^x - e^-x of a tiny x), and the interpreter's
            // hyperbolic results are cut to 15 digits, which "ht" of 22 (1
            // there, 1 - 1.5E-19 in the engine) carries into any digit of
            // what follows ("I", "le", "Fq").
            if (chance(15)) return std::to_string(below(25)) + " " + pick({"s", "c", "t", "sd"});
            if (chance(15)) return std::to_string(below(6)) + " " + pick({"hs", "hc", "ht", "has", "hac", "hat"});
            // The arc sine and cosine of |X| > 1 end the comparison (a fault
            // in the interpreter, not a number in the engine); of 0.5 they
            // are 30 degrees in the interpreter's 15 digits, just below in
            // the engine's, and "F" after it makes 0 of one and 1 of the other.
            if (chance(10))
                return pick({"0.3", "-0.7", "0.9", "-0.15", "0.45"}) + std::string(" ") +
                       pick({"as", "ac", "asd", "acd"});
            // In a loop only functions that keep a relative difference as it
            // is: the others (logarithms near 1, the fraction and the integer
            // part near an integer, "B", "A", "Q", the arc sine near 1) turn
            // the last bit of extended precision into any digit within a few
            // passes.
            if (inLoop_) return pick({"r", "D", "d", "|", "~", "at", "^2", "^-1", "p^N1", ">A", ">B"});
            return pick({"r", "D", "d", "|", "~", "I", "F", "Fq", "at", "la", "lb", "le", "B", "A", "^2", "^-1",
                         "p^N1", "Q3", "q5", ">", ">A", ">B"});
        }
        if (k < 75)
            return pick({"r", "D", "d", "|", "~", "I", "F", "Ff", "Fq", "s", "c", "t", "sd", "as", "ac", "at", "la",
                         "lb", "le", "l7", "!", "B", "Bf", "A", "^2", "^-1", "^N1", "Q3", "q5", ">", ">>", ">A",
                         ">B", "hs", "hc", "ht", "has", "hac", "hat"});
        if (k < 80 && comparable_) {
            // (No loop on M: the engine compares the cell with the full X,
            // the interpreter with IntX.) A skip by tens passes over a run of literals of just that
            // length: landing inside another item would cut a literal into
            // commands the two sides read differently ("E3", ".8E308"). No
            // "_" inside a loop or subroutine (see comparableProgram).
            const int tens = 1 + below(2);
            std::string run;
            for (int i = 0; i < 5 * tens; ++i) run += " " + std::to_string(below(10));
            if (!inLoop_ && chance(40)) return pick({"Z<_ 1 _", "zN1>=_ 2 _", "LN1I_ 3 _", "Z==_ 4 _", "zM1<=_ 5 _"});
            if (chance(20)) return pick({"ZM1<3", "R", "C9 ", "G9 "});
            return pick({"Z<", "Z>", "Z=", "Z<=", "Z>=", "zN1<", "zN1>=", "zM1=", "zX2>", "zN2==", "LN1I", "LX3I"}) +
                   std::to_string(tens) + run;
        }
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
        for (int i = 0; i < n; ++i) {
            const std::string it = i == at ? this->handBack() : item(handBacks);
            // Comparable items stand apart: run together they read as other
            // commands the two sides take differently ("X5" "2.5" is a
            // fraction after a recall, "t" "gRY" the interpreter's guarded
            // tangent, ">" ">B" the split into 9 and 6 digits).
            b += it + (comparable_ || chance(60) ? " " : "");
        }
        return b;
    }
};

} // namespace morva::test

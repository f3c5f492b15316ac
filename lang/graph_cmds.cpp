// The graph commands "g": the graph cells, plotting, the set-ups and "gE".
#include "lang/interp.h"
#include "graphics/graph.h"
#include "base/numtext.h"

#include <cmath>

namespace morva {
namespace {

const QString kGrphTr = QStringLiteral("GrphTr");

// The colour number n of gc/gLc: |X| to 3 decimals (ties to even), truncated.
double colorNumber(double x) {
    // Rounding before truncating lets a result a hair under a whole number count as that number:
    // 6.9996 becomes 7000 / 1000 and gives 7, while 6.9994 becomes 6.999 and gives 6. The sign is
    // dropped, so -3 selects colour 3.
    return std::trunc(roundHalfEven(std::fabs(x) * 1000.0) / 1000.0);
}

} // namespace

// On entry PgPt stands just before the command letter; on a normal return it is left on the last
// letter read, not after it. gPos keeps the entry position for the errors that must point back to
// the command.
void Interp::GrfTr() {
    const int32_t gPos = w.PgPt;
    auto& g = w.GrfCell;
    ++w.PgPt;
    const char16_t c = at(w.PgPt);
    switch (c) {
    case u'x': g[1] = w.X(); return;
    case u'y': g[2] = w.X(); return;
    case u'z': g[3] = w.X(); return;
    case u'X': lift(); w.X() = g[1]; return;
    case u'Y': lift(); w.X() = g[2]; return;
    case u'Z': lift(); w.X() = g[3]; return;
    case u'P': graph::plot2D(*this); return;
    case u'p': graph::plot3D(*this); return;
    case u'J':
        if (!graph::printJ(*this)) err(QStringLiteral("JX  22000 < X"), kErMsg, kGrphTr);
        return;
    case u'c': case u'C': {
        const double n = colorNumber(w.X());
        if (c == u'c') {
            // The negated test also refuses a NaN, which n >= 16777216 would let through.
            if (!(n < 16777216)) { err(QStringLiteral("16M色(0～FFFF) "), kErMsg, kGrphTr); return; }
            g[0] = n;
        } else {
            // colorNumber() gives no negative number, so int(n) is 0 to 15 here. 15.9994 passes as
            // 15; 15.9996 rounds to 16 and is refused.
            if (!(n < 16)) { err(QStringLiteral("16色(0～15) "), kErMsg, kGrphTr); return; }
            g[0] = graph::paletteColor(int(n));
        }
        return;
    }
    case u'R': {
        ++w.PgPt;
        switch (at(w.PgPt)) {
        case u'x': g[7] = w.X(); return;
        case u'y': g[8] = w.X(); return;
        case u'z': g[9] = w.X(); return;
        case u'X': lift(); w.X() = g[7]; return;
        case u'Y': lift(); w.X() = g[8]; return;
        case u'Z': lift(); w.X() = g[9]; return;
        default: err(QStringLiteral("gR_ "), kErMsg, kGrphTr); return;
        }
    }
    case u'L': {
        ++w.PgPt;
        const char16_t l = at(w.PgPt);
        switch (l) {
        // Only the size is kept: after gLx with -5, gLX gives back 5.
        case u'x': g[4] = std::fabs(w.X()); return;
        case u'y': g[5] = std::fabs(w.X()); return;
        case u'z': g[6] = std::fabs(w.X()); return;
        case u'X': lift(); w.X() = g[4]; return;
        case u'Y': lift(); w.X() = g[5]; return;
        case u'Z': lift(); w.X() = g[6]; return;
        case u'c': case u'C': {
            const double n = colorNumber(w.X());
            if (l == u'c') {
                if (!(n < 16777216)) { err(QStringLiteral("16M色(0～FFFF) "), kErMsg, kGrphTr); return; }
                g[10] = n;
            } else {
                if (!(n < 16)) { err(QStringLiteral("16色(0～15) "), kErMsg, kGrphTr); return; }
                g[10] = graph::paletteColor(int(n));
            }
            return;
        }
        default: err(QStringLiteral("gL_ "), kErMsg, kGrphTr); return;
        }
    }
    case u'S': case u's': {
        // A plain text search from the S onward, ignoring case, so the closing command need only
        // stand somewhere later in the program, whether or not the run reaches it.
        if (w.PgText.indexOf(QStringLiteral("gE"), w.PgPt, Qt::CaseInsensitive) < 0) {
            w.PgPt = gPos;
            err(QStringLiteral("gE がない"), kErMsg, kGrphTr);
            return;
        }
        w.GrfTrSw = true;
        // Looks one letter ahead and steps over it only if it is the L; any other letter is left
        // for the next command.
        const bool axes = at(w.PgPt + 1) == u'L';
        if (axes) ++w.PgPt;
        if (c == u'S') graph::GEx(*this, axes);
        else graph::GExZ(*this, axes);
        return;
    }
    case u'E':
        if (!w.GrfTrSw) {
            w.PgPt = gPos;
            err(QStringLiteral("gS がない"), kErMsg, kGrphTr);
            return;
        }
        // Each set-up is closed once; another gE needs a new gS first.
        w.GrfTrSw = false;
        graph::endGraph(*this);
        return;
    default:
        // With no letter after the g, PgPt returns to the entry position. An unknown letter keeps
        // PgPt on itself.
        if (c == 0) w.PgPt = gPos;
        err(QStringLiteral("g_ "), kErMsg, kGrphTr);
        return;
    }
}

} // namespace morva

#include "lang/engine_version.h"

#include "lang/headless_host.h"
#include "lang/interp.h"

#include <memory>

namespace morva {

namespace {
// The run serves each request and clears the version cells after it, so the
// probe reads them where the engine hands back: between the library's return
// and the serve. One probe at a time, on the user-interface thread.
SbDlFn realEntry = nullptr;
int32_t seenVersion = 0, seenVersion2 = 0;

int32_t watchVersion(int32_t mode, int32_t* IntReg, int32_t* EngCtl, int32_t* CallStk, int32_t* EngErr,
                     int32_t* LblPos, int32_t* MMmry, int32_t* ExtWk, int32_t* XMmryExt, double* NMmry,
                     double* GrfCell, double* TmpReg, uint8_t* PgByte) {
    const int32_t r = realEntry(mode, IntReg, EngCtl, CallStk, EngErr, LblPos, MMmry, ExtWk, XMmryExt,
                                NMmry, GrfCell, TmpReg, PgByte);
    if (EngCtl[kep::cell::Version] != 0) {
        seenVersion = EngCtl[kep::cell::Version];
        seenVersion2 = EngCtl[kep::cell::Version2];
    }
    return r;
}
} // namespace

QString engineVersionText(const QString& kepPath) {
    auto wb = std::make_unique<Workbench>();
    QString why;
    realEntry = wb->en.lib.entry(kepPath.isEmpty() ? KepLibrary::defaultPath() : kepPath, &why);
    if (!realEntry) return QStringLiteral("不明  ( ") + why + QStringLiteral(" )");
    seenVersion = seenVersion2 = 0;
    wb->en.entryOverride = watchVersion;
    HeadlessHost host;
    Interp in(*wb, host);
    host.edit(QStringLiteral("@D"));
    in.KepStDll_Click();
    realEntry = nullptr;
    if (seenVersion == 0) return QStringLiteral("不明  ( 版の報告がない )");
    return QString::number(seenVersion / 10000.0, 'g', 10) + QStringLiteral(" [") +
           QString::number(seenVersion2) + QStringLiteral("]");
}

} // namespace morva

#pragma once
// The fast engine library, bound at the first engine run by absolute path
// (never through the library search path, so no other libkep.so is picked up).
#include <QString>
#include <cstdint>

namespace morva {

using SbDlFn = int32_t (*)(int32_t mode, int32_t* IntReg, int32_t* EngCtl, int32_t* CallStk,
                           int32_t* EngErr, int32_t* LblPos, int32_t* MMmry, int32_t* ExtWk,
                           int32_t* XMmryExt, double* NMmry, double* GrfCell, double* TmpReg,
                           uint8_t* PgByte);

class KepLibrary {
public:
    ~KepLibrary();
    // Loads the library once; later calls return the bound entry point.
    // On failure returns nullptr and sets `error` to a one-line reason.
    SbDlFn entry(const QString& path, QString* error);
    // The library beside the program, unless MORVA_KEP names another file.
    static QString defaultPath();

private:
    void* handle_ = nullptr;
    SbDlFn fn_ = nullptr;
    QString path_;
};

} // namespace morva

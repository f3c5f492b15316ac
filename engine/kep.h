#pragma once
// The fast engine's one entry point and the shapes of the twelve arrays the
// main program owns and hands to every call. Nothing here allocates; the
// engine keeps no state of its own between calls.
#include <cstdint>

namespace kep {

// Cells of each array, in the order of the call.
inline constexpr int kIntRegCells = 202;
inline constexpr int kEngCtlCells = 202;
inline constexpr int kCallStkCells = 102;
inline constexpr int kEngErrCells = 202;
inline constexpr int kLblPosCells = 10002;
inline constexpr int kMMmryCells = 24002;
inline constexpr int kExtWkCells = 5012;      // 20048 bytes of 10-byte slots
inline constexpr int kXMmryExtCells = 2702;   // 10808 bytes, X memories 0..1050
inline constexpr int kNMmryCells = 2052;
inline constexpr int kGrfCellCells = 12;
inline constexpr int kTmpRegCells = 12;
// The program bytes: text length + this many zero bytes. The engine itself
// reads and writes only the offsets 0..EngCtl[102] (the last character).
inline constexpr int kTextPadding = 101;

// X, Y and S as 10-byte extended values in ExtWk, byte offset 10 * slot.
inline constexpr int kSlotX = 0;
inline constexpr int kSlotY = 1;
inline constexpr int kSlotS = 2;

} // namespace kep

extern "C" int32_t SbDl(int32_t mode, int32_t* IntReg, int32_t* EngCtl, int32_t* CallStk,
                        int32_t* EngErr, int32_t* LblPos, int32_t* MMmry, int32_t* ExtWk,
                        int32_t* XMmryExt, double* NMmry, double* GrfCell, double* TmpReg,
                        uint8_t* PgByte) noexcept;

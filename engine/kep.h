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

// The cells both sides read or write; the engine's own cells are placed in
// engine/engine.h and the main program never touches them.
namespace cell {
// IntReg
inline constexpr int IntX = 0;                              // X as an integer
inline constexpr int SplitA = 2, SplitB = 3, SplitC = 4;    // ">" recalls
inline constexpr int Quota = 8;                             // steps a call may take (OtCnt)
inline constexpr int Steps = 9;                             // steps taken, low part
// EngCtl
inline constexpr int FirstOff = 101, LastOff = 102;   // the text's first and last offset
inline constexpr int Mode = 150;                      // entry mode of the next call
inline constexpr int Pos = 152;                       // position: offset of the command
inline constexpr int Char = 170, NextChar = 171;      // the command handed back and its next byte
inline constexpr int Version = 172, Version2 = 173;
inline constexpr int Halt = 190;                      // 82 after ",": halted by the program
// EngErr
inline constexpr int Code = 0, Where = 1, Origin = 2, CmdChar = 3, CurChar = 4, Next1 = 5, Range = 9;
// TmpReg
inline constexpr int TX = 0, TY = 1, TS = 2;
inline constexpr int TSteps = 10;                     // steps taken, high part
} // namespace cell

// X, Y and S as 10-byte extended values in ExtWk, byte offset 10 * slot.
inline constexpr int kSlotX = 0;
inline constexpr int kSlotY = 1;
inline constexpr int kSlotS = 2;

} // namespace kep

extern "C" int32_t SbDl(int32_t mode, int32_t* IntReg, int32_t* EngCtl, int32_t* CallStk,
                        int32_t* EngErr, int32_t* LblPos, int32_t* MMmry, int32_t* ExtWk,
                        int32_t* XMmryExt, double* NMmry, double* GrfCell, double* TmpReg,
                        uint8_t* PgByte) noexcept;

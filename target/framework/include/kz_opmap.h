// The KZ opcode map as compile-time data (rows of kz_opmap.def). The decode
// tables of kz_decode.h are packed from it, and the simulator specialises its
// executors per row from the same array.
#pragma once
#include <cstdint>

#include "kz_decode.h"

namespace kz {

struct OpcodeMapRow {
  uint8_t level, lo, hi, sets, cls, op, s0;
  int8_t m0;
  uint8_t s1;
  int8_t m1;
  uint8_t attr, cycles;
};

namespace opmap_detail {
enum : uint8_t { B = kSizeByte, H = kSizeHalf, W = kSizeWord };
enum : int8_t {
  NONE = kModeNone, RA = kModeRa, RB = kModeRb, PS = kModePs, DRA = kModeDedA, DRB = kModeDedB,
  R13 = kModeR13, R15 = kModeR15, CCR = kModeCcr, ILM = kModeIlm, ATRA = kModeAtRa,
  ATRB = kModeAtRb, ATRBP = kModeAtRbInc, NI4 = kModeNegImm4, I4 = kModeImm4, I5 = kModeImm5,
  I8 = kModeImm8, SWI = kModeSoftInt, I10 = kModeImm10, I8H = kModeImm8High, I20 = kModeImm20,
  I32 = kModeImm32, SADJ = kModeStackAdjust, DIR = kModeDirect, R13RA = kModeR13Ra,
  R14D = kModeR14Disp, R15D = kModeR15Disp, BR9 = kModeBranch9, BR12 = kModeBranch12,
  RLIST = kModeRegList, PUSH = kModePush, POP = kModePop, ATR13P = kModeAtR13Inc,
  RP = kModeReturnPointer, RETI = kModeReturnFrame, INTE = kModeEmulatorTrap,
};
inline constexpr OpcodeMapRow kRows[] = {
#define KZ_OP(level, lo, hi, sets, cls, op, s0, m0, s1, m1, attr, cyc) \
  {level, lo, hi, sets, cls, op, s0, m0, s1, m1, attr, cyc},
#include "kz_opmap.def"
#undef KZ_OP
};
}  // namespace opmap_detail

inline constexpr const OpcodeMapRow* kOpcodeMap = opmap_detail::kRows;
inline constexpr int kOpcodeMapRows = sizeof(opmap_detail::kRows) / sizeof(OpcodeMapRow);

}  // namespace kz

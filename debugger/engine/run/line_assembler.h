// ua: the line assembler of the debugger (one KZ instruction of text into
// machine code at an address) and the forwarding of disassembly and
// instruction lengths to the back-end's decoder. The assembler is data:
// the mnemonic rows of line_assembler_mnemonics.def name each instruction's operand
// kinds and its encoding family with the family's opcode bytes; the code
// it produces is checked against the opcode map of the chosen instruction
// set, so an instruction that set lacks is refused.
#pragma once

#include <cstdint>

#include "pqdi.h"

// Longest code one line produces (DIV: 36 instructions).
inline constexpr uint32_t kUaMaxCode = 80;

// One line at *address: the code into out (room kUaMaxCode), its length
// into *length. 0, or error 3 pushed for every refusal (an empty line, an
// unknown mnemonic, missing or extra operands, an operand no mode of its
// kind accepts, a value the evaluator cannot compute, an odd address, a
// value or displacement that does not fit its field).
int uaAssembleLine(const char* text, TargetAddress* address, uint32_t* length, uint8_t* out);
// The assembler proper: the number of bytes, or -1 with error 3 pushed.
int lineAssemble(const char* text, uint32_t address, uint8_t* out, uint32_t* length);
// The instruction set the chip selects: 1 when the chip id has 0x1000 in
// its 0xF000 bits (the set with the search instructions), else 0.
int uaInstructionSet();

// The back-end's disassembly of the bytes at the address: 0 when they
// decode (text and length set), else the back-end's answer.
int uaDisassemble(const TargetAddress* address, uint16_t available, const uint8_t* code, char* text,
                  uint32_t size, uint32_t* length);
// PqdiDecodeInsLen of the bytes, or all ones above the limit.
uint32_t uaGetInstrLength(const uint8_t* code, uint32_t limit);
// The disassembly radix (10 at start): 2, 8, 10 or 16, else -1.
int uaSetDisasmRadix(int radix);
int uaGetDisasmRadix();

int uaInit();
int uaExit();
int uaAdjustAddress(TargetAddress* address);
int uaFindInstrBoundary(const TargetAddress* address);
int uaIsInstrBoundary(const TargetAddress* address);
int uaHasVariableLength();

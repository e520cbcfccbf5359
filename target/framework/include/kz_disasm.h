// Disassembly of KZ instructions into the assembler's syntax, and the
// instruction length, both walking the decode tables of kz_decode.h.
#pragma once
#include <cstdint>

#include "kz_decode.h"

namespace kz {

// Symbol text of a branch target: returns 1 and fills text (room 2049) when a
// symbol names the address, else 0. May be null (targets print in hex).
using DisasmSymbolFn = int (*)(uint32_t address, char* text);

struct DisasmText {
  char mnemonic[20];
  char operands[100];
};

// Decodes six code bytes (big-endian halfwords) into slot and builds the
// mnemonic and operand texts; returns the instruction length in bytes.
int DisasmBuild(int set, uint32_t address, const uint8_t code[6], DisasmSymbolFn symbol,
                DecodedInstruction& slot, DisasmText& text);

// The whole line: length into *length; -1 (text empty) when fewer than the
// length bytes are available; else "%-8s %s" cut to textSize - 1 characters
// and always terminated inside textSize; returns 0.
int DisasmLine(int set, uint32_t address, uint32_t available, const uint8_t code[6],
               uint16_t* length, uint32_t textSize, char* text, DisasmSymbolFn symbol);

// Length in bytes (2, 4 or 6) of the instruction in six code bytes.
int DisasmInsLength(int set, const uint8_t code[6]);

}  // namespace kz

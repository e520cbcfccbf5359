// The parallel-port download of the emulator back-ends: the port, the
// frame count and sequence, one DLE-framed block per download (the
// back-end's own memory-write request) and the poll of command 0x05 that
// gives its result; the adapter check over each back-end's monitor memory.
#pragma once

#include <cstdint>
#include <vector>

namespace kzemu {

void PrlSetPort(uint32_t port);
uint32_t PrlPort();
void PrlSetFrameMax(uint8_t frames);
// Opens the port and polls once; a failure pushes 1537.
int PrlInit();
int PrlClose();
// The 17 bytes at the adapter's identification (0x41000000); 0 or -1.
using AdapterRead = int (*)(uint8_t out[17]);
// "CENTRO" and a version of at least 0.1, else 1538 or 1539.
int PrlCheckAdapter(AdapterRead read);
// One download frame of the block: DLE STX, the sequence and the block with
// a DLE sent twice, DLE ETX and the complemented sum (behind three zeros and
// before them the port's own lead-in).
std::vector<uint8_t> PrlFrame(const uint8_t* block, uint32_t n, uint8_t sequence);
// Sends the block as the next frame and polls: 0, or -1 with the errors
// pushed (1537 when the port takes nothing).
int PrlDownload(const std::vector<uint8_t>& block);

}  // namespace kzemu

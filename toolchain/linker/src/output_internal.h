// What the load-module writer and the relocation walk share while the
// output is written: the body work file, the collected text pieces and the
// global unit numbers of the modules.
#pragma once

#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "kzlink/output.h"
#include "link_internal.h"

namespace kzlink {

struct OutputRun {
  std::FILE* body = nullptr;      // the body work file
  bool absolute = true;
  bool generated = false;         // -fill or -cs: unit 0 is the linker's own
  std::vector<TextPiece> pieces;  // absolute links
  uint32_t sequence = 0;          // of the next piece
  // Global unit number of each module's first unit.
  std::unordered_map<const LinkModule*, uint32_t> unit_base;
  bool write_failed = false;
};

// Walks the text area of one module (the input open, the first text-area
// record in rec). Absolute links collect patched pieces; relocatable links
// copy the records into the body. Returns the type of the record that ended
// the text area, or -1 when the walk failed.
int relocate_module(LinkInput& in, OutputRun& run, RecordInHand& rec);

}  // namespace kzlink

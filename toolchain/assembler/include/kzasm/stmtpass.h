// The back end's statement pass: labels take their locations, instructions
// are encoded and directive records get their values and sizes; and the
// entry point that .END gave.
#pragma once

#include <cstdint>

namespace kzasm {

struct AsmSection;

// One walk of the statement list in the current phase.
void STMpass();

// The alignment check of data and aligned instructions (option mchkalign):
// in a relocatable section whose alignment is below the unit, warning 574,
// 575 or 576. -1 when it warned, else 0.
int AMchk_align(uint32_t unit);
// The entry point of the module: false when .END gave none.
bool STMentry(AsmSection*& section, uint32_t& offset);

}  // namespace kzasm

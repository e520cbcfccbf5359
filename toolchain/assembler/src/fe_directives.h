// Handlers of the structure directives (.STRUCT, .ENDS and the structure
// instance) and of the module directives .DEBUG and .LIBRARY, which the
// front end's directive dispatch calls.
#pragma once

#include <cstdint>

namespace kzasm {

void DIRdebug();    // .DEBUG ON|OFF
void DIRlibrary();  // .LIBRARY "name"
void DIRstruct();   // .STRUCT (the label names the structure)
bool DIRstruct_open();  // between .STRUCT and .ENDS
void DIRends();     // .ENDS

// A statement whose operation names a structure: its instance. The size
// suffix has been read; the label holder still holds the label.
void FEstruct_instance(uint32_t number);
// Forgets the structure definitions (start of the front end).
void STRUCTreset();

}  // namespace kzasm

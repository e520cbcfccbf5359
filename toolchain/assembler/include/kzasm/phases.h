// The phase entries the main sequence runs, in order, and the table of the
// phases after the preprocessor. The phases are filled in by their own
// modules; until then each entry reports nothing and changes nothing.
#pragma once

#include <cstdint>

namespace kzasm {

// Preprocessor and macro processor (phase "PP"), and its end step.
void PPmain();
void PPend();
// Prepares what the phases after the preprocessor need: the symbol table,
// the object-format library with its two name-area work files (slots 13
// and 14) and the hard-simulator files.
void ASMprepare_back_end();
void FEexe();    // statement front end ("FE")
void MPmain();   // delay-slot and hazard pass ("MP")
void BEexe();    // back end: directive values and code ("BE")
void OSYmain();  // branch optimiser and final values ("OSY")
void OBJmain();  // object output ("OBJ")
void OBJclose(); // closes the object-format library after the object output
void LSTexe();   // listing ("LST")
void HMexe();    // hard-simulator output ("DMY")

struct AsmPhase {
  uint32_t code;
  const char* name;
  void (*run)();
};

// FE, MP, BE, OSY, OBJ, LST and DMY with their phase codes.
extern const AsmPhase kAsmPhases[7];

}  // namespace kzasm

// The phase table, and the entries of the phases whose modules are not yet
// part of the assembler: each returns without output and without changing
// the run's tables.
#include "kzasm/phases.h"

#include "hm_internal.h"
#include "lst_internal.h"

#include "kzasm/fe.h"
#include "kzasm/mp.h"
#include "kzasm/objout.h"
#include "kzasm/osy.h"
#include "kzasm/pp.h"
#include "kzasm/runtime.h"
#include "kzasm/stmtpass.h"

namespace kzasm {

void PPmain() { PPexe_preprocess(); }
void PPend() {}
void ASMprepare_back_end() {}
void FEexe() { FEphase(); }
void MPmain() { MPphase(); }
void BEexe() { STMpass(); }
void OSYmain() { OSYphase(); }
void OBJmain() { OBJwrite(); }
void OBJclose() {}
void LSTexe() { LSTmain(); }
void HMexe() { HMmain(); }

const AsmPhase kAsmPhases[7] = {
    {kPhaseFE, "FE", FEexe},   {kPhaseMP, "MP", MPmain},   {kPhaseBE, "BE", BEexe},
    {kPhaseOSY, "OSY", OSYmain}, {kPhaseOBJ, "OBJ", OBJmain}, {kPhaseLST, "LST", LSTexe},
    {kPhaseDMY, "DMY", HMexe},
};

}  // namespace kzasm

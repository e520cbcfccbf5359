// The object output phase: the relocatable KvOMF object of the assembly,
// written only when no error was reported, through a work file and the
// object slot's temporary file.
#pragma once

namespace kzasm {

void OBJwrite();

}  // namespace kzasm

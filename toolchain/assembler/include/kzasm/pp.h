// The preprocessor and macro processor of objasm (phase PP): reads the
// source with its include files, runs the directives, expands macros,
// block macros and repeat blocks, and writes the intermediate file with
// its record lines and the macro expansion file that the front end and
// the listing read.
#pragma once

namespace kzasm {

// Runs the phase over the run's source. The intermediate file is the
// name of work slot 4 (the source's base name with ".pur" when it has
// none); #error and a fatal message end the run with status 3.
void PPexe_preprocess();

}  // namespace kzasm

// objasm's driver: the run sequence from start-up through the phases to the
// end of the run, and the start-up services it is made of (directories,
// OPT_OBJASM, derived file names, help and version requests).
#pragma once

#include <string>
#include <vector>

namespace kzasm {

// Runs one assembly and ends the process with its exit status.
[[noreturn]] void OBJASMmain(int argc, char** argv);

// Splits the value of OPT_OBJASM into words: blanks and tabs separate words
// outside double quotes, a double quote toggles quoting and is dropped, a
// backslash before a backslash or a double quote gives that character.
std::vector<std::string> DRVsplit_words(const char* text);
// The program directory, tool root, library directory, default option file
// and include directory of the run.
void DRVsettle_directories();
// TMP (when a file can be made there), else "./".
std::string DRVdefault_workdir();
// Names of the object, list, intermediate and include-path list files
// (slots 2, 3, 4 and 11) from the first source and the options.
void DRVderive_names();
// Serves -help, -HELP, -@V or -V (the first that applies); returns whether
// one was served.
bool DRVserve_requests();

}  // namespace kzasm

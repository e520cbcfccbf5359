// srcfront, the analyser's C/C++ front end: parses one source with
// libclang and writes the records of its analysis database ("#mac", "#xre",
// "#grf", "#msg") or, in logic mode, its logic stream; messages go to
// standard output as "*** "FILE"(LINE) E4004C: TEXT".
#pragma once

#include <string>
#include <vector>

namespace kzfront {

// The front end's settings, read from its command line.
struct FrontOptions {
  bool cpp = true;                   // --c and --old_c select C
  bool exceptions = false;           // -x
  bool no_warnings = false;          // -w
  bool verbose = false;              // -v
  int error_limit = 0;               // --error_limit=
  std::vector<std::string> defines;  // -D and -U words, in order ("-DNAME=V", "-UNAME")
  std::vector<std::string> include_dirs;
  std::string output;                // -o
  std::string logic_output;          // --zvalg=
  std::string trace_output;          // --trace_includes_output=
  std::string source;
};

// Reads the command line (argv[0] excluded); every unknown word is taken.
// False with a message when it names no source.
bool ParseFrontOptions(const std::vector<std::string>& args, FrontOptions& o, std::string& error);

// Runs the front end: 0 clean, 1 warnings, 2 errors (no records written),
// 3 source unreadable.
int RunFront(const FrontOptions& o);

}  // namespace kzfront

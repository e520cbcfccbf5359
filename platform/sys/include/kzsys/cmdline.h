// Command-line texts into argument vectors, by the Windows rules the
// suite's command texts are written for: blanks and tabs separate arguments
// outside double quotes; 2n backslashes before a double quote give n
// backslashes and the quote toggles quoting, 2n+1 give n and a literal
// quote; other backslashes are literal. White space inside quotes is kept.
#pragma once
#include <string>
#include <vector>

namespace kzsys {

std::vector<std::string> SplitCommandLine(const std::string& text);

// The Linux spelling "--help" of a tool's "-help": each such argument of
// argv (from index 1) becomes "-help", in place.
void AcceptLongHelp(int argc, char** argv);

// A window program's answer to "-help" (or "--help") as its only argument:
// the usage text on standard output, before any window or box is made.
// True when it answered: the program then ends with status 0.
bool AnswerHelp(int argc, char** argv, const char* usage);

}  // namespace kzsys

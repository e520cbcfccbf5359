// srcfront's command line: the words anadrive passes; any other word is
// taken and has no effect, so that a new option of the driver never stops
// an analysis.
#include "kzfront/srcfront.h"

#include <climits>

namespace kzfront {

namespace {

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A word in double quotes (as a command line text may leave it) loses them.
std::string unquoted(std::string s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// A count of the command line: its digits up to the first other character,
// held to what an int holds (0 for none).
int count_of(const char* text) {
  long long v = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    if ((v = v * 10 + (*text - '0')) > INT_MAX) return INT_MAX;
  return static_cast<int>(v);
}

}  // namespace

bool ParseFrontOptions(const std::vector<std::string>& args, FrontOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](size_t skip) -> std::string {
      if (a.size() > skip) return unquoted(a.substr(skip));
      return i + 1 < args.size() ? unquoted(args[++i]) : std::string();
    };
    if (a.empty()) continue;
    if (a[0] != '-') {
      o.source = unquoted(a);
      continue;
    }
    if (a == "--c" || a == "--old_c") o.cpp = false;
    else if (a == "--c++" || a == "--ec++") o.cpp = true;
    else if (a == "-x") o.exceptions = true;
    else if (a == "-w") o.no_warnings = true;
    else if (a == "-v") o.verbose = true;
    else if (starts(a, "--error_limit=")) o.error_limit = count_of(a.c_str() + 14);
    else if (starts(a, "--trace_includes_output=")) o.trace_output = unquoted(a.substr(24));
    else if (starts(a, "--zvalg=")) o.logic_output = unquoted(a.substr(8));
    else if (starts(a, "-D") || starts(a, "-U")) {
      const std::string v = value(2);
      if (!v.empty()) o.defines.push_back(a.substr(0, 2) + v);
    } else if (starts(a, "-I")) {
      const std::string v = value(2);
      if (!v.empty()) o.include_dirs.push_back(v);
    } else if (a == "-o" || (starts(a, "-o") && !starts(a, "--"))) {
      o.output = value(2);
    }
    // Everything else (--message_file=, --bool, -zfe=..., -E, --instantiate=
    // and the like) is accepted.
  }
  if (o.source.empty()) {
    error = "no source file named";
    return false;
  }
  return true;
}

}  // namespace kzfront

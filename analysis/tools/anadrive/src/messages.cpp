// anadrive's numbered messages: the built-in texts, the DRVMSG0 message
// file that may replace them, and the fixed option summary.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "driver_state.h"
#include "kzana/anadrive.h"
#include "kzsys/files.h"

namespace kzana::drive {
namespace {

// The table is a local static, built on the first call and shared by later ones. A number it lacks
// is not an error: message_text then works with an empty built-in text.
const std::map<int, const char*>& builtin_texts() {
  static const std::map<int, const char*> texts = {
      {2, "warning: /%s option argument invalid."},
      {8, "warning: %s option needs an argument."},
      {9, "usage: %s [options] files"},
      {12, "warning: %s option is invalid."},
      {15, "error: filename-list must be specified after -Kmerge option."},
      {998, "error: %s command cannot be run. Because value for environment name 'PATH' is not set.\n"},
      {999, "internal error: %s\n"},
  };
  return texts;
}

// The conversions of a format, in order ("s", "d", "ld"...); false when it
// holds one that must never be used ("%n") or an incomplete one.
bool conversions(const std::string& fmt, std::string& out) {
  // The list is rebuilt from scratch, so a caller may pass a string that was used before. For "%s:
  // %5ld" it becomes "s,ld,". Flags, width and precision are skipped, because they do not change
  // which argument type the conversion reads.
  out.clear();
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') continue;
    if (++i >= fmt.size()) return false;
    // "%%" prints a percent sign and reads no argument, so it must not appear in the list that
    // message_text compares.
    if (fmt[i] == '%') continue;
    while (i < fmt.size() && std::strchr("-+ #0123456789.", fmt[i])) ++i;
    while (i < fmt.size() && std::strchr("hlLqjzt", fmt[i])) out += fmt[i++];
    // A "*" reads an extra int for the width or precision, and report passes one string and
    // nothing else. A format with one is therefore refused, as is one that ends inside a
    // conversion.
    if (i >= fmt.size() || fmt[i] == 'n' || fmt[i] == '*') return false;
    out += fmt[i];
    // The comma keeps neighbouring conversions apart, so that "l" followed by "d" cannot be
    // confused with "ld".
    out += ',';
  }
  return true;
}

// The message file as held in memory. loaded means that a read was tried, not that it succeeded;
// after a failure data stays empty and lookups find nothing.
struct MessageFile {
  bool loaded = false;
  std::string data;
};

// Text n of DRVMSG0: a big-endian count N, then for message n a big-endian
// offset at byte 4n to its zero-terminated text. Empty when absent.
std::string file_text(const Settings& s, int number) {
  // One copy serves the whole process, so the root folder of the first call decides which file is
  // used.
  static MessageFile file;
  if (!file.loaded) {
    // Set before the read, so that a file that cannot be read is tried once and not again for
    // later messages.
    file.loaded = true;
    if (!kzsys::read_file(s.root + "msg/DRVMSG0", file.data)) file.data.clear();
  }
  const std::string& d = file.data;
  // The caller must have checked that four bytes exist at this offset. The bytes are taken as
  // unsigned, since a negative char would spread its sign over the higher bytes.
  auto be32 = [&](size_t at) {
    const auto* u = reinterpret_cast<const unsigned char*>(d.data() + at);
    return uint32_t{u[0]} << 24 | uint32_t{u[1]} << 16 | uint32_t{u[2]} << 8 | uint32_t{u[3]};
  };
  // Number 0 is refused because its slot would be the count itself.
  if (d.size() < 4 || number < 1) return {};
  uint32_t count = be32(0);
  size_t slot = 4 * static_cast<size_t>(number);
  // The count and the real size are both checked, so a truncated file whose count is too large
  // yields an empty text. Message 2, for instance, has its offset in bytes 8 to 11 and needs a
  // file of at least 12 bytes.
  if (static_cast<uint32_t>(number) > count || slot + 4 > d.size()) return {};
  uint32_t at = be32(slot);
  if (at >= d.size()) return {};
  size_t end = d.find('\0', at);
  // A text that runs to the end of the file without its zero byte counts as absent.
  if (end == std::string::npos) return {};
  return d.substr(at, end - at);
}

}  // namespace

// The file's text wins when its conversions equal those of the built-in text in type and order,
// because report formats both with the same argument. For a number without a built-in text, a file
// text is accepted if it has no conversions.
std::string message_text(const Settings& s, int number) {
  auto it = builtin_texts().find(number);
  std::string builtin = it == builtin_texts().end() ? std::string() : it->second;
  std::string from_file = file_text(s, number);
  std::string a, b;
  if (!from_file.empty() && conversions(builtin, a) && conversions(from_file, b) && a == b) return from_file;
  return builtin;
}

// Adapts the argument to the message's wording, formats it and prints one line. Messages 9, 15,
// 998 and 999 then throw DriverExit; for the others control returns, and the caller decides how to
// go on.
void report(const Settings& s, int number, const std::string& arg) {
  std::string shown = arg;
  // The format of message 2 shows the "/" itself.
  if (number == 2 && !shown.empty() && shown[0] == '-') shown.erase(0, 1);
  // These formats show the option as given, so the dash is exchanged for a slash here: "-Kcover"
  // is printed as "/Kcover".
  if ((number == 8 || number == 12) && !shown.empty() && shown[0] == '-') shown[0] = '/';
  if (number == 9) shown = "ANADRIVE";
  std::string fmt = message_text(s, number);
  std::string text;
  if (fmt.find('%') == std::string::npos) {
    text = fmt;
  } else {
    // The first call measures and the second writes. The buffer needs one byte more than n for the
    // terminating zero, which the last resize removes again.
    int n = std::snprintf(nullptr, 0, fmt.c_str(), shown.c_str());
    if (n > 0) {
      text.resize(static_cast<size_t>(n) + 1);
      std::snprintf(text.data(), text.size(), fmt.c_str(), shown.c_str());
      text.resize(static_cast<size_t>(n));
    }
  }
  // Pending error output goes first, which keeps the lines in order when both streams share a
  // destination.
  std::fflush(stderr);
  std::printf("%s%s\n", number == 9 ? "" : "ANADRIVE: ", text.c_str());
  std::fflush(stdout);
  // Thrown after the flush, so the text is out before the run ends.
  if (number == 9 || number == 15 || number == 998 || number == 999) throw DriverExit{1};
}

// Prints the name and the system's text directly, without message_text, so DRVMSG0 has no
// influence here. It does not return: the exception carries status 1.
void report_system(int number, const std::string& name, int errno_value) {
  (void)number;
  std::fflush(stderr);
  std::printf("ANADRIVE: %s: %s\n", name.c_str(), std::strerror(errno_value));
  std::fflush(stdout);
  throw DriverExit{1};
}

}  // namespace kzana::drive

namespace kzana {

// The lines of the hidden help in print order, which "-W-,-H" writes out one by one. Indented
// lines are the phase letters of the option above them, so they must stay behind it.
const std::vector<const char*>& anadrive_hidden_help() {
  static const std::vector<const char*> lines = {
      "-A<symbol>     define assertion symbol",
      "-B             accept C++ line comments",
      "-C             keep comments in the preprocessor output",
      "-c             compile only",
      "-d<dir>        output folder (-dir=<dir>)",
      "-D<name>[=def] define a macro",
      "-E             preprocess only",
      "-g             debug information",
      "-gdwarf        debug information in DWARF form",
      "-gstabs        debug information in stabs form",
      "-G             global pointer optimisation",
      "-H<file>       trace the included files (-Hf=<file>)",
      "-I<dir>        add an include folder",
      "-j<opt>        front-end option",
      "-K[0-4]        optimisation level",
      "-Ka            optimise for size",
      "-Kdalign       align double-word data",
      "-Keopt         extended optimisation",
      "-Kfast         optimise for speed",
      "-Kfconst       constant folding of floating values",
      "-KJMP          jump optimisation",
      "-Klib          inline library functions",
      "-Kline         keep line information",
      "-Kmisalign     allow misaligned data",
      "-Knoconst      no constant section",
      "-Knoocl        no overlapping calls",
      "-Knounroll     no loop unrolling",
      "-Kpic          position-independent code",
      "-KPIC          position-independent code, large model",
      "-Kpopt         peephole optimisation",
      "-Kpg           profiling code",
      "-Kpu           pointer use analysis",
      "-l<lib>        library",
      "-L<dir>        library folder",
      "-M             make dependencies",
      "-o <file>      output file",
      "-O[n]          optimisation",
      "-p             profiling",
      "-P             preprocess into a file",
      "-Qn            no identification",
      "-Qy            identification",
      "-r             relocatable output",
      "-S             assembler output",
      "-T<opt>        target option",
      "-tnone         instantiate no templates",
      "-tused         instantiate the templates used",
      "-tall          instantiate all templates",
      "-tlocal        instantiate templates locally",
      "-U<name>       undefine a macro",
      "-V             print the version",
      "-v             print the phase commands",
      "-w             no warnings",
      "-W<c>,<args>   pass arguments to a phase",
      "    p          preprocessor",
      "    0          front end",
      "    a          assembler",
      "    q          converter",
      "    l          linker",
      "-Xa            ANSI mode",
      "-Xc            strict ANSI mode",
      "-Y<c>,<dir>    folder of a phase",
      "    p          preprocessor",
      "    0          front end",
      "    a          assembler",
      "    q          converter",
      "    l          linker",
      "    I          include folder",
      "    P          library folder",
      "    S          start-up folder",
  };
  return lines;
}

}  // namespace kzana

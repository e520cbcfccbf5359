// The command line: options, letter groups, the SYSDEBUG letter settings,
// option files, file names and the three usage texts.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kzasmopt/asmopt.h"
#include "kzsys/files.h"
#include "kzsys/text.h"

namespace kzasmopt {

const char* const q_ident = "%#&*@KORVANE KVTOOL KZ Family VELTRIX asmopt V65L04";

namespace {

// The options that -h lists, in its order, with their help texts.
struct HelpRow {
  const char* option;
  const char* help;
};
constexpr HelpRow kHelp[] = {
    {"-1", "error message output to stdout (default)"},
    {"-2", "error message output to stderr"},
    {"-A", "optimize ASM statement block"},
    {"-C", "discard comments"},
    {"-XC", "discard -C"},
    {"-cc=n", "specify comment columns (default=48)"},
    {"-cycle", "output machine cycles"},
    {"-F", "re-use memory (default)"},
    {"-XF", "disable -F"},
    {"-f optfile", "use option file (optfile)"},
    {"@optfile", "same as -f"},
    {"-g", "control debug mode"},
    {"-n", "disable all optimizations and discard comments"},
    {"-o asmfile", "specify output file name"},
    {"-peep", "only run peephole optimizations"},
    {"-p=n", "specify peephole execute times (default=2)"},
    {"-S=n", "specify threshold for basic block split (default=50)"},
    {"-size", "optimizations for object size"},
    {"-speed", "optimizations for object speed (default)"},
    {"-V", "print the version number"},
    {"-w", "suppress warning messages output"},
    {"-llabel", "label of the prefix \"__\" is treated as a local label"},
    {"-blkinvol", "block which includes volatile access is targeted"},
    {"-del0cmp", "unnecessary (CMP #0, Rx) instruction delete"},
    {"-Xdel0cmp", "disable -del0cmp"},
    {"-rollup", "rollup of CMP instruction"},
    {"-Xrollup", "disable -rollup"},
    {nullptr, nullptr},  // the -align line
    {"-Bccopt", "optimization for branch insturuction"},
    {"-XBccopt", "disable -Bccopt"},
    {"-Wz,letters", "SYSDEBUG option (detail --help)"},
    {"+letters", "same as `-Wz,letters'"},
    {"--help", "detail SYSDEBUG option"},
};

struct LetterHelp {
  char letter;
  int bit;
  const char* text;
};
constexpr LetterHelp kLetterHelp[] = {
    {'l', 2, "print command line option"},
    {'l', 4, "output comment from scheduler"},
    {'l', 8, "print the stages of compilation and execute times"},
    {'l', 16, "print total execute times"},
    {'m', 2, "disable DAG node sorting"},
    {'m', 4, "disable LD instruction optimizations"},
    {'m', 8, "disable move global command to successor"},
    {'m', 16, "disable move global command to predecessor"},
    {'n', 2, "disable CALL instruction optimizations"},
    {'n', 4, "disable BRA instruction optimizations"},
    {'n', 8, "disable BCC instruction optimizations"},
    {'n', 16, "disable table branch instruction optimizations"},
    {'n', 32, "disable RET instruction optimizations"},
    {'n', 64, "disable non delayed instruction replacement"},
    {'n', 128, "disable peephole optimizations after deleyed instruction"},
    {'o', 2, "disable delete the redundancy CMP instruction"},
    {'o', 4, "disable delete the duplicate definition instruction"},
    {'o', 8, "disable delete the redundancy transfer instruction"},
    {'o', 16, "disable delete the duplicate branch"},
    {'o', 32, "disable delete the next branch"},
    {'o', 64, "disable delete the between register transfer instruction"},
    {'o', 128, "disable compose bit operation"},
};

[[noreturn]] void usage_error() {
  q_short_usage();
  end_run();
}

[[noreturn]] void unrecognized(const std::string& arg) {
  q_msg("%s: unrecognized option `%s'\n", g_q.program.c_str(), arg.c_str());
  usage_error();
}

[[noreturn]] void unrecognized_letter(char c) {
  q_msg("%s: unrecognized option `-%c'\n", g_q.program.c_str(), c);
  usage_error();
}

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A run of decimal digits; none gives 0, what follows is ignored.
uint32_t decimal(const char* p) {
  uint32_t v = 0;
  while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint32_t>(*p++ - '0');
  return v;
}

// A file name argument: a name in double quotes loses them; an open quote,
// a newline or text after the closing quote is refused.
std::string file_name(const std::string& arg) {
  if (arg.find('\n') != std::string::npos) {
    q_msg("%s: illegal file name\n", g_q.program.c_str());
    end_run();
  }
  if (arg.empty() || arg[0] != '"') return arg;
  const size_t close = arg.find('"', 1);
  if (close == std::string::npos || close + 1 != arg.size()) {
    q_msg("%s: illegal file name\n", g_q.program.c_str());
    end_run();
  }
  return arg.substr(1, close - 1);
}

bool nocase_prefix(const std::string& s, const char* word, size_t n) {
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
  return true;
}

// The -align keywords.
void align_keyword(const std::string& kw, const std::string& arg) {
  q_options& o = g_q.opt;
  if (nocase_prefix(kw, "innerloop4", 10) || nocase_prefix(kw, "innerloop8", 10)) {
    const uint32_t n = kw[9] == '4' ? 4 : 8;
    o.inner_loop_align = n;
    o.func_align = n;
    o.loop_align = 0;
    o.bccopt = true;
  } else if (nocase_prefix(kw, "loop4", 5) || nocase_prefix(kw, "loop8", 5)) {
    const uint32_t n = kw[4] == '4' ? 4 : 8;
    o.loop_align = n;
    o.func_align = n;
    o.inner_loop_align = 0;
    o.bccopt = true;
  } else if (nocase_prefix(kw, "func4", 5) || nocase_prefix(kw, "func8", 5)) {
    o.func_align = kw[4] == '4' ? 4 : 8;
  } else {
    unrecognized(arg);
  }
}

// The option files being read, outermost first: a file that names itself
// or a cycle of files would recurse until the stack overflows, so a file
// already open is refused, and so is nesting past a fixed depth.
constexpr size_t kMaxOptionFileDepth = 16;
std::vector<std::pair<dev_t, ino_t>> g_open_option_files;

[[noreturn]] void bad_option_file(const std::string& name) {
  q_msg("%s: %s: No such option file\n", g_q.program.c_str(), name.c_str());
  end_run();
}

void read_option_file(const std::string& name) {
  std::string native = name;
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) {
    for (char& c : native)
      if (c == '\\') c = '/';
    if (native == name || ::stat(native.c_str(), &st) != 0) bad_option_file(name);
  }
  const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
  if (g_open_option_files.size() >= kMaxOptionFileDepth ||
      std::find(g_open_option_files.begin(), g_open_option_files.end(), id) != g_open_option_files.end())
    bad_option_file(name);
  std::string text;
  if (!kzsys::read_file(native, text)) bad_option_file(name);
  g_open_option_files.push_back(id);
  struct Pop {
    ~Pop() { g_open_option_files.pop_back(); }
  } pop;
  q_parse_args(q_option_file_words(text), 0);
}

// An input name read from an option file must name a readable file (as
// given, or with '\\' taken as '/'): a stray word is an error, never the
// name that the output is derived from.
void check_option_file_input(const std::string& name) {
  std::string native = name;
  if (::access(native.c_str(), R_OK) == 0) return;
  for (char& c : native)
    if (c == '\\') c = '/';
  if (native != name && ::access(native.c_str(), R_OK) == 0) return;
  q_msg("%s: %s: No such file or directory\n", g_q.program.c_str(), name.c_str());
  end_run();
}

// Letters of a group such as -Cw: each one its own option.
void letter_option(char c, const std::string& arg) {
  q_options& o = g_q.opt;
  switch (c) {
    case '1': g_q.msg = stdout; g_q.msg_to_stderr = false; break;
    case '2': g_q.msg = stderr; g_q.msg_to_stderr = true; break;
    case 'A': o.asm_blocks = true; break;
    case 'C': o.discard_comments = true; o.cycle = false; break;
    case 'F': o.reuse_memory = true; break;
    case 'V': o.version = true; break;
    case 'g': o.debug = true; break;
    case 'h': q_full_usage(); end_run();
    case 'n':
      o.no_opt = true;
      o.discard_comments = true;
      o.cycle = false;
      o.letters['m'] = o.letters['n'] = o.letters['o'] = 255;
      break;
    case 'w': o.no_warnings = true; break;
    case 'L': case 'N': case 'P': break;
    default: (void)arg; unrecognized_letter(c);
  }
}

// One option (an argument that begins with '-'); i moves past the
// arguments it takes.
void option(const std::vector<std::string>& args, size_t& i) {
  const std::string& a = args[i];
  q_options& o = g_q.opt;
  auto next = [&](std::string& out) {
    if (i + 1 >= args.size()) return false;
    out = args[++i];
    return true;
  };
  const char c = a.size() > 1 ? a[1] : '\0';
  if (a == "-help") {
    q_full_usage();
    end_run();
  }
  if (std::strchr("12ACFVghnw", c) && c) {
    for (size_t k = 1; k < a.size(); ++k) letter_option(a[k], a);
    return;
  }
  switch (c) {
    case 'X':
      if (a == "-XC") o.discard_comments = false;
      else if (a == "-XF") o.reuse_memory = false;
      else if (a == "-Xdel0cmp") o.del0cmp = false;
      else if (a == "-Xrollup") o.rollup = false;
      else if (a == "-XBccopt") o.bccopt = false;
      else if (a == "-Xalign") {
        o.label_align = o.func_align = o.loop_align = o.inner_loop_align = 0;
        o.bccopt = false;
      } else if (starts(a, "-XB") || starts(a, "-Xa") || starts(a, "-Xr")) unrecognized(a);
      return;  // other -X options are ignored
    case 'c':
      if (starts(a, "-cc=")) o.comment_column = decimal(a.c_str() + 4);
      else if (starts(a, "-cycle")) o.cycle = true;
      else if (!starts(a, "-cpu=")) unrecognized(a);
      return;
    case 'f': {
      std::string name = a.substr(2);
      if (name.empty() && !next(name)) {
        q_msg("%s: -f option needed option file name\n", g_q.program.c_str());
        end_run();
      }
      read_option_file(name);
      return;
    }
    case 'o': {
      std::string name = a.substr(2);
      if (name.empty() && !next(name)) {
        q_msg("%s: -o option needed option file name\n", g_q.program.c_str());
        end_run();
      }
      g_q.output_name = file_name(name);
      return;
    }
    case 'p':
      if (a == "-peep") o.letters['m'] = o.letters['n'] = 255;
      else if (starts(a, "-p=")) o.peephole_times = decimal(a.c_str() + 3);
      else unrecognized(a);
      return;
    case 'S':
      if (!starts(a, "-S=")) unrecognized(a);
      o.split_threshold = decimal(a.c_str() + 3);
      if (o.split_threshold > 100) o.split_threshold = 100;
      return;
    case 's':
      if (starts(a, "-si") || starts(a, "-sz")) o.size_mode = true, o.speed_mode = false;
      else if (starts(a, "-sp")) o.speed_mode = true, o.size_mode = false;
      else unrecognized(a);
      return;
    case 'O':
      if (a == "-OS") o.size_mode = true, o.speed_mode = false;
      else if (a == "-OT") o.speed_mode = true, o.size_mode = false;
      else unrecognized(a);
      return;
    case 'l':
      if (a == "-llabel") o.local_dunder = true;
      return;
    case 'b':
      if (a == "-blkinvol") o.blkinvol = true;
      return;
    case 'd':
      if (a == "-del0cmp") o.del0cmp = true;
      else if (!starts(a, "-data=")) unrecognized(a);
      return;
    case 'r':
      if (a == "-rollup") o.rollup = true;
      else unrecognized(a);
      return;
    case 'a':
      if (starts(a, "-align=label")) {
        const char n = a.size() > 12 ? a[12] : '\0';
        if (n == '4') o.label_align = 4;
        else if (n == '8') o.label_align = 8;
      } else if (starts(a, "-align,")) {
        align_keyword(a.substr(7), a);
      } else if (a == "-align") {
        std::string kw;
        if (next(kw)) align_keyword(kw, a);
      } else {
        unrecognized(a);
      }
      return;
    case 'B':
      if (a == "-Bccopt") o.bccopt = true;
      else unrecognized(a);
      return;
    case 'W':
      if (starts(a, "-Wz,")) {
        q_letters_assign(a.c_str() + 4);
      } else if (a == "-Wz") {
        std::string letters;
        if (next(letters)) q_letters_assign(letters.c_str());
      } else {
        unrecognized(a);
      }
      return;
    case '-':
      if (a.size() > 2 && a[2] == 'h') {
        q_sysdebug_usage();
        end_run();
      }
      unrecognized(a);
    case '@':
      if (a == "-@rmw") o.rmw = true;
      return;
    case 'e':
      if (starts(a, "-exectime_LD=") && a.size() > 13 && std::isdigit(static_cast<unsigned char>(a[13])))
        q_set_load_cycles(decimal(a.c_str() + 13));
      else unrecognized(a);
      return;
    case 'M':
      if (a == "-M") {
        std::string ignored;
        next(ignored);
      }
      return;
    case 'm':
      return;
    default:
      unrecognized(a);
  }
}

}  // namespace

void q_letters_assign(const char* p) {
  while (*p) {
    const unsigned char c = static_cast<unsigned char>(*p++);
    if (!std::isalpha(c)) continue;
    uint32_t n = 255;
    if (*p >= '0' && *p <= '9') {
      n = decimal(p);
      while (*p >= '0' && *p <= '9') ++p;
      if (n == 1) n = 255;
    }
    g_q.opt.letters[c] = static_cast<uint8_t>(n);
  }
}

void q_letters_combine(const char* p) {
  while (*p) {
    const unsigned char c = static_cast<unsigned char>(*p++);
    if (!std::isalpha(c)) continue;
    uint8_t& entry = g_q.opt.letters[c];
    const bool clear = *p == '-';
    if (clear) {
      ++p;
      if (entry == 0) entry = 255;
    }
    if (*p >= '0' && *p <= '9') {
      uint32_t n = decimal(p);
      while (*p >= '0' && *p <= '9') ++p;
      const uint8_t mask = static_cast<uint8_t>(n == 1 ? 255 : n);
      entry = clear ? static_cast<uint8_t>(entry & ~mask) : static_cast<uint8_t>(entry | mask);
    } else {
      entry = clear ? 0 : 255;
    }
  }
}

std::vector<std::string> q_option_file_words(const std::string& text) {
  // Pieces of at most 4096 characters lose everything from their first '#'
  // on, newline included; the pieces are then joined.
  std::string joined;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t len = 0;
    while (pos + len < text.size() && len < 4096) {
      if (text[pos + len++] == '\n') break;
    }
    const std::string piece = text.substr(pos, len);
    pos += len;
    const size_t hash = piece.find('#');
    joined += hash == std::string::npos ? piece : piece.substr(0, hash);
  }
  std::vector<std::string> words;
  std::string w;
  bool in_word = false, quoted = false;
  for (size_t i = 0; i < joined.size(); ++i) {
    const char ch = joined[i];
    const unsigned char u = static_cast<unsigned char>(ch);
    if (kzsys::sjis_is_lead(u) && i + 1 < joined.size() && kzsys::sjis_is_trail(static_cast<unsigned char>(joined[i + 1]))) {
      w += ch;
      w += joined[++i];
      in_word = true;
      continue;
    }
    if (ch == '"') {
      quoted = !quoted;
      in_word = true;
      continue;
    }
    if (!quoted && (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r')) {
      if (in_word) words.push_back(w);
      w.clear();
      in_word = false;
      continue;
    }
    w += ch;
    in_word = true;
  }
  if (in_word) words.push_back(w);
  return words;
}

void q_parse_args(const std::vector<std::string>& args, size_t first) {
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.empty()) {
      g_q.input_name = a;
      g_q.have_input = true;
    } else if (a[0] == '-') {
      option(args, i);
    } else if (a[0] == '+') {
      q_letters_combine(a.c_str() + 1);
    } else if (a[0] == '@') {
      std::string name = a.substr(1);
      if (name.empty() && (i + 1 >= args.size() || (name = args[++i]).empty())) {
        q_msg("%s: -f option needed option file name\n", g_q.program.c_str());
        end_run();
      }
      read_option_file(name);
    } else {
      g_q.input_name = file_name(a);
      g_q.have_input = true;
      if (!g_open_option_files.empty()) check_option_file_input(g_q.input_name);
    }
  }
  // The default output name comes from the input that is read: it is
  // derived once the command line (with its option files) is done.
  if (g_open_option_files.empty() && g_q.have_input && g_q.output_name.empty()) {
    const std::string& in = g_q.input_name;
    const size_t cut = in.find_last_of("/\\");
    g_q.output_name = (cut == std::string::npos ? in : in.substr(cut + 1)) + ".asm";
  }
}

void q_short_usage() {
  q_msg("Usage: %s [ Options ] [ filename ]\n", g_q.program.c_str());
  q_msg("Options: [-1|-2] [-A] [-C|-XC] [-cc=n] [-cycle] [-F|-XF] [-f optfile] [@optfile]\n");
  q_msg("         [-g] [-n] [-o asmfile] [-peep] [-p=n] [-S=n] [-size|-speed] [-V] [-w]\n");
  q_msg("         [-Wz,letters] [+letters] [-help] [--help] [-@rmw] [-llabel] [-blkinvol]\n");
  q_msg("         [-del0cmp|-Xdel0cmp][-rollup|-Xrollup][-align FUNC4|FUNC8]\n");
  q_msg("         [-Bccopt|-XBccopt]\n");
}

void q_full_usage() {
  q_msg("Usage: %s [ Options ] [ filename ]\n", g_q.program.c_str());
  bool first = true;
  for (const HelpRow& r : kHelp) {
    if (!r.option) {
      q_msg("         -align FUNC{4|8} function head align-adjustment by 4 or 8 byte\n");
    } else {
      q_msg("%s%-15s%s\n", first ? "Options: " : "         ", r.option, r.help);
    }
    first = false;
  }
}

void q_sysdebug_usage() {
  q_short_usage();
  q_msg("SYSDEBUG Options:\n");
  for (const LetterHelp& l : kLetterHelp) {
    char key[16];
    std::snprintf(key, sizeof key, "%c%d", l.letter, l.bit);
    q_msg("        %-4s : %s\n", key, l.text);
  }
}

void q_banner() {
  q_msg("KZ Family VELTRIX asmopt V65L04\n");
  q_msg("Copyright (C) VELTRIX Corporation. All rights reserved.\n");
  q_msg("Licensed material of VELTRIX Corporation; use is subject to the licence terms of KVTOOL.\n");
}

}  // namespace kzasmopt

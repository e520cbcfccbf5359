// Reader of stack information files: module headers, function entries and
// their call entries into the function and library lists, and the library
// stack files that the chosen chip or compiler brings.
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "model.h"

namespace kzana::stk {
namespace {

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t b = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > b) out.push_back(line.substr(b, i - b));
  }
  return out;
}

bool ends_with_ci(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && same_text(s.substr(s.size() - tail.size()), tail);
}

bool file_exists(const std::string& path) {
  struct stat sb;
  return ::stat(path.c_str(), &sb) == 0;
}

// The module named by a header must exist: a path with a drive or a UNC
// prefix (or a native absolute one) as it stands, a library (".lib") not at
// all, any other relative to the stack file's folder.
void check_module(State& st, const std::string& stk_path, std::string_view path) {
  if (path.empty() || ends_with_ci(path, ".lib")) return;
  std::string native;
  bool absolute = path.rfind("\\\\", 0) == 0 || path[0] == '/' ||
                  (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':');
  if (kzsys::to_native(path, native) != kzsys::NativeStatus::ok) {
    st.warn(1001, std::string(path));
    return;
  }
  if (!absolute) {
    size_t slash = stk_path.rfind('/');
    if (slash != std::string::npos) native = stk_path.substr(0, slash + 1) + native;
  }
  if (!file_exists(native)) st.warn(1001, native);
}

// The kind word of a function entry: first letter E, S, I or L, then any of
// R, * and ? anywhere.
bool parse_kind(std::string_view word, Func& f) {
  char k = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  if (k != 'E' && k != 'S' && k != 'I' && k != 'L') return false;
  f.kind = k;
  for (char c : word.substr(1)) {
    switch (std::toupper(static_cast<unsigned char>(c))) {
      case 'R': f.recursive = true; break;
      case '*': f.pointer = true; break;
      case '?': f.inexact = true; break;
      default: return false;
    }
  }
  return true;
}

// A size in decimal, hexadecimal after "0x" or octal after a leading "0";
// what follows the digits (the "+" of an inexact total) is not read.
bool parse_size(std::string_view word, long& out) {
  if (word.empty() || !std::isdigit(static_cast<unsigned char>(word[0]))) return false;
  std::string w(word);
  out = std::strtol(w.c_str(), nullptr, 0);
  return true;
}

void note_flags(std::string_view flags, bool& a, bool& d) {
  for (char c : flags) {
    if (c == 'A') a = true;
    if (c == 'D') d = true;
  }
}

}  // namespace

void read_stack_file(State& st, const std::string& path) {
  // A folder or an unreadable file is one that cannot be opened.
  std::string text;
  if (!kzsys::read_file(path, text)) {
    st.warn(1001, path);
    return;
  }
  read_stack_text(st, path, text);
}

void read_stack_text(State& st, const std::string& path, std::string_view text) {
  int module = -1;
  std::vector<Func>* owner = nullptr;  // the list holding the last function
  size_t last = 0;
  bool call_a = false, call_d = false;  // flags of call entries, reported with the next function
  long lineno = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
    at = nl == std::string_view::npos ? text.size() : nl + 1;
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    char first = line[0];
    if (first == '#') continue;
    if (first == '@' || first == '!') {
      st.modules.emplace_back(line);
      module = static_cast<int>(st.modules.size()) - 1;
      owner = nullptr;
      std::string_view p = line.substr(1);
      if (first == '!') st.warn(1005, std::string(p));
      check_module(st, path, p);
      continue;
    }
    std::vector<std::string_view> f = split_fields(line);
    bool bad = false;
    if (!f.empty() && f[0] == "->") {
      if (owner == nullptr || f.size() < 3 || f[1].size() != 1 ||
          (f[1][0] != '*' && f[1][0] != 'E' && f[1][0] != 'S')) {
        bad = true;
      } else {
        Call c;
        c.kind = f[1][0];
        c.callee = std::string(f[2]);
        c.module = module;
        c.file = path;
        c.line = lineno;
        (*owner)[last].calls.push_back(std::move(c));
        if (f.size() > 3) note_flags(f[3], call_a, call_d);
      }
    } else if (std::isdigit(static_cast<unsigned char>(first))) {
      Func fn;
      if (module < 0 || f.size() < 3 || !parse_size(f[0], fn.own) || !parse_kind(f[1], fn)) {
        bad = true;
      } else {
        fn.name = std::string(f[2]);
        fn.module = module;
        fn.file = path;
        fn.line = lineno;
        bool a = call_a, d = call_d;
        call_a = call_d = false;
        if (f.size() > 3) note_flags(f[3], a, d);
        if (a) st.warn(1013, fn.name, path, lineno);
        if (d) st.warn(1014, fn.name, path, lineno);
        owner = fn.kind == 'L' ? &st.libs : &st.funcs;
        owner->push_back(std::move(fn));
        last = owner->size() - 1;
      }
    } else {
      bad = true;
    }
    if (bad) {
      st.warn(1012, path + "(" + std::to_string(lineno) + ")", path, lineno);
      return;
    }
  }
}

namespace {

// Chip-name prefixes of the maker's part numbers and the family folders
// they select.
struct ChipFamily {
  const char* prefix;
  const char* family;
};
constexpr ChipFamily kChipFamilies[] = {
    {"QC44", "604"},
    {"QC47", "817"},
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string leading_digits(std::string_view s, size_t max) {
  std::string out;
  for (char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      out += c;
      if (out.size() == max) break;
    } else if (!out.empty()) {
      break;
    }
  }
  return out;
}

}  // namespace

void read_library_files(State& st) {
  std::string family, series;
  bool cc_folder = false;
  if (!st.cc.empty()) {
    family = leading_digits(st.cc, 3);
    cc_folder = std::tolower(static_cast<unsigned char>(st.cc[0])) == 'c';
    series = leading_digits(st.cc, family == "733" ? 3 : 4);
  } else if (!st.cpu.empty()) {
    if (st.cpu.size() < 2 || !same_text(st.cpu.substr(0, 2), "QC")) {
      st.warn(1004, "-cpu " + st.cpu);
      return;
    }
    for (const ChipFamily& c : kChipFamilies) {
      std::string_view p(c.prefix);
      if (st.cpu.size() >= p.size() && same_text(std::string_view(st.cpu).substr(0, p.size()), p)) {
        family = c.family;
        break;
      }
    }
    if (family.empty()) {
      st.warn(1004, "-cpu " + st.cpu);
      return;
    }
    series = leading_digits(st.cpu, 4);
  } else {
    return;
  }
  if (family.empty()) return;
  std::string dir = st.root + "/lib/" + family + "/";
  if (family == "733") {
    if (st.model.empty()) {
      std::fprintf(st.msg, "option `-cpu %s' needs option `-model'\n", series.c_str());
      throw RunEnd{kStatusStop};
    }
    std::string m = lower(st.model);
    std::string letter;
    if (m == "compact") letter = "c";
    else if (m == "large") letter = "l";
    else if (m == "medium") letter = st.ramconst ? "mr" : "m";
    else if (m == "small") letter = st.ramconst ? "sr" : "s";
    else {
      st.warn(1004, "-model " + st.model);
      return;
    }
    std::string stem = dir + (cc_folder ? "cc" : "lib") + family + letter;
    read_stack_file(st, stem + "d.stk");
    if (file_exists(stem + "if.stk"))
      read_stack_file(st, stem + "if.stk");
    else
      read_stack_file(st, stem + ".stk");
    return;
  }
  read_stack_file(st, dir + "lib" + family + ".stk");
  read_stack_file(st, dir + "lib" + family + "if.stk");
  if (!st.extra_lib.empty()) read_stack_file(st, dir + "lib" + st.extra_lib + ".stk");
}

}  // namespace kzana::stk

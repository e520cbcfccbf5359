// stackcalc's run: the message file, the options (with option files), the
// order of the phases and the messages.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "kzana/stackcalc.h"
#include "kzsys/files.h"
#include "kzsys/language.h"
#include "kzsys/toolroot.h"
#include "model.h"

namespace kzana::stk {

// Runs the tool from argument words to exit status, and holds the State methods for messages and
// name lookup. The run loads the message texts first, reads the options, then the stack files and
// library files, builds the name index, calculates, writes the output and prints the collected
// warnings last. Names are compared without regard to case throughout, here by folding each
// character and in the index by lower-case keys. An early end is thrown as RunEnd and turned into
// a status by stackcalc_run.
bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool same_module(std::string_view line, std::string_view name) {
  // The empty check is needed because substr(1) throws on an empty line. "@a.c" matches both
  // "@A.c" and "a.c".
  return same_text(line, name) || (!line.empty() && same_text(line.substr(1), name));
}

void State::warn(int number, std::string arg, const std::string& file, long line) {
  warnings.push_back({number, std::move(arg), file, line});
}

std::string State::message_text(size_t index, std::string_view arg) const {
  std::string out;
  // texts is empty when the language is Lang::Other or the message file could not be read;
  // messages then consist of their number alone.
  if (index >= texts.size()) return out;
  const std::string& t = texts[index];
  bool used = false;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '%' && i + 1 < t.size()) {
      // Only the first "%s" takes the argument; a later one is copied as it stands. The argument
      // itself is not scanned, so a '%' in a path survives. "%%" gives a single '%'.
      if (t[i + 1] == 's' && !used) {
        out += arg;
        used = true;
        ++i;
        continue;
      }
      if (t[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += t[i];
  }
  return out;
}

void State::print_warnings() const {
  if (detail != Detail::All) return;
  std::vector<const Warning*> order;
  for (const Warning& w : warnings) {
    bool seen = false;
    // Warnings count as equal by number and argument; the first one met supplies the file and line
    // shown with -fileinf.
    for (const Warning* o : order) seen = seen || (o->number == w.number && o->arg == w.arg);
    if (!seen) order.push_back(&w);
  }
  // The sort must be stable so that warnings with the same number stay in the order they were
  // raised.
  std::stable_sort(order.begin(), order.end(),
                   [](const Warning* a, const Warning* b) { return a->number < b->number; });
  for (const Warning* w : order) {
    // W1001 is the first text, so 1001 gives index 0 and 1014 gives index 13.
    std::string text = message_text(static_cast<size_t>(w->number - 1001), w->arg);
    if (fileinf && !w->file.empty())
      std::fprintf(msg, "*** %s(%ld) W%04dN: %s\n", w->file.c_str(), w->line, w->number, text.c_str());
    else
      std::fprintf(msg, "*** W%04dN: %s\n", w->number, text.c_str());
  }
}

void State::fail(char level, int number, std::string_view arg) const {
  print_warnings();
  // The error texts follow the 14 warning texts: 4001 is at 14, 4002 at 15, and any other number
  // takes the F9001 text at 16. With -inf0 the number is still printed, without its text.
  size_t index = number == 4001 ? 14 : number == 4002 ? 15 : 16;
  std::string text = detail == Detail::Nothing ? std::string() : message_text(index, arg);
  std::fprintf(msg, "*** %c%04dN: %s\n", level, number, text.c_str());
  throw RunEnd{kStatusError};
}

namespace {

std::string lower_case(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Stores positions in the lists, so it must run after the last entry is read: entries added later
// would not be found. Positions are pushed in reading order, which lets the lookups return the
// earliest match.
void State::build_index() {
  func_index.clear();
  lib_index.clear();
  for (size_t i = 0; i < funcs.size(); ++i) func_index[lower_case(funcs[i].name)].push_back(i);
  for (size_t i = 0; i < libs.size(); ++i) lib_index[lower_case(libs[i].name)].push_back(i);
}

// Static functions are skipped because a name alone does not identify them. A function from the
// main list wins over a library entry of the same name.
Func* State::find_by_name(std::string_view name) {
  std::string key = lower_case(name);
  if (auto it = func_index.find(key); it != func_index.end())
    for (size_t i : it->second)
      if (funcs[i].kind != 'S') return &funcs[i];
  if (auto it = lib_index.find(key); it != lib_index.end()) return &libs[it->second.front()];
  return nullptr;
}

Func* State::find_static(std::string_view name, int module) {
  if (module < 0) return nullptr;
  std::string key = lower_case(name);
  // Modules are compared by their header text, not by index, so a header that occurs twice, say as
  // modules 0 and 3, counts as one module.
  auto match = [&](const Func& f) { return f.module >= 0 && same_text(modules[f.module], modules[module]); };
  if (auto it = func_index.find(key); it != func_index.end())
    for (size_t i : it->second)
      if (match(funcs[i])) return &funcs[i];
  if (auto it = lib_index.find(key); it != lib_index.end())
    for (size_t i : it->second)
      if (match(libs[i])) return &libs[i];
  return nullptr;
}

Func* State::find_call(const Call& call) {
  return call.kind == 'S' ? find_static(call.callee, call.module) : find_by_name(call.callee);
}

namespace {

// 14 warnings, two errors and one fatal text fill indexes 0 to 16, so the usage lines start at 17.
constexpr size_t kUsageFirst = 17;
// Ends the recursion when an option file names itself through -f; files may nest 16 deep, at
// depths 0 to 15.
constexpr int kMaxOptionFileDepth = 16;

Lang language_from_environment() {
  const char* v = std::getenv("KVLANG");
  // getenv returns null for an unset variable, which a string_view must not be built from. Unset
  // and empty both fall through to the user's system language.
  std::string_view k = v ? v : "";
  if (k == "SJIS") return Lang::Sjis;
  if (k == "EUC") return Lang::Other;
  if (!k.empty()) return Lang::Ascii;
  return kzsys::user_language_id() == kzsys::kLangJapanese ? Lang::Sjis : Lang::Ascii;
}

void load_messages(State& st) {
  if (st.lang == Lang::Other) return;
  std::string path = st.root + (st.lang == Lang::Sjis ? "/lib/stackcalc_s.msg" : "/lib/stackcalc_e.msg");
  std::string data;
  if (!kzsys::read_file(path, data)) {
    st.warn(1001, path);
    return;
  }
  std::istringstream in(data);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 79) line.resize(79);
    // Blank lines are kept as well, since a text is found by its line position in the file.
    st.texts.push_back(line);
  }
}

// An option file: its lines that do not begin with "#", split into words at
// blanks, tabs and line ends; double quotes keep blanks inside a word.
bool read_option_file(const std::string& path, std::vector<std::string>& words) {
  std::string data;
  if (!kzsys::read_file(path, data)) return false;
  std::istringstream in(data);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') continue;
    std::string w;
    // Both flags start afresh on each line, so a quote does not reach into the next one. have lets
    // "" yield an empty word, and -o "my out.txt" yields two words.
    bool quoted = false, have = false;
    for (char c : line) {
      if (c == '"') {
        quoted = !quoted;
        have = true;
      } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
        if (have) words.push_back(w);
        w.clear();
        have = false;
      } else {
        w += c;
        have = true;
      }
    }
    if (have) words.push_back(w);
  }
  return true;
}

// The options that take no argument, and those that take the next word.
constexpr std::string_view kPlainOptions[] = {"-all", "-stc", "-ext", "-int", "-list", "-short", "-long",
                                              "-line", "-info", "-mli", "-va", "-maxroute", "-fileinf",
                                              "-inf0", "-inf1", "-lang=a", "-lang=s", "-ramconst", "-V", "-"};
// is_option consults these tables only for words that begin with "/"; a new option must be added
// here as well as in OptionReader::read to work in that form.
constexpr std::string_view kValueOptions[] = {"-func", "-maxfunc", "-o", "-f", "-kvtool", "-cpu", "-cc", "-model"};

// A word that begins with "/" is an option only when it names one exactly
// (or is a -L library name); otherwise it is an absolute path.
bool is_option(const std::string& w) {
  if (w.empty()) return false;
  if (w[0] == '-') return true;
  if (w[0] != '/') return false;
  std::string dash = "-" + w.substr(1);
  for (std::string_view o : kPlainOptions)
    if (dash == o) return true;
  for (std::string_view o : kValueOptions)
    if (dash == o) return true;
  // "/Lfoo" is a library name, while "/L" alone and "/Lib/a.stk" are taken as file paths.
  return dash.size() > 2 && dash[1] == 'L' && dash.find('/') == std::string::npos;
}

struct OptionReader {
  State& st;

  void clear_selection() { st.sel_all = st.sel_stc = st.sel_ext = st.sel_int = false; }

  void read(const std::vector<std::string>& args, int depth) {
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& w = args[i];
      if (!is_option(w)) {
        st.files.push_back(w);
        continue;
      }
      std::string o = "-" + w.substr(1);
      // Takes the next word whatever it looks like, even one that begins with "-", and moves the
      // loop past it. With no word left it warns and leaves the target unchanged.
      auto value = [&](std::string& into) {
        if (i + 1 >= args.size()) {
          st.warn(1003, w);
          return false;
        }
        into = args[++i];
        return true;
      };
      if (o == "-") continue;
      if (o == "-func") {
        // Order matters: -func drops an earlier -all, -stc, -ext or -int, while a selection given
        // after it takes over from the start function.
        if (value(st.start)) clear_selection();
      } else if (o == "-all") {
        clear_selection();
        st.sel_all = true;
      } else if (o == "-stc") {
        st.sel_stc = true;
      } else if (o == "-ext") {
        st.sel_ext = true;
      } else if (o == "-int") {
        st.sel_int = true;
      } else if (o == "-list") {
        st.sel_list = true;
        st.format = Format::List;
      } else if (o == "-short") {
        st.format = Format::Short;
      } else if (o == "-long") {
        st.format = Format::Tree;
      } else if (o == "-line") {
        st.format = Format::LineTree;
      } else if (o == "-info") {
        st.format = Format::Info;
      } else if (o == "-mli") {
        st.mli = true;
        st.format = Format::Mli;
        st.sel_ext = true;
      } else if (o == "-va") {
        // Selects everything by default; a later -func clears that again and gives the
        // start-function mode in which shown_size returns the own size.
        st.va = true;
        clear_selection();
        st.sel_all = true;
      } else if (o == "-maxroute") {
        st.maxroute = true;
      } else if (o == "-maxfunc") {
        if (!value(st.maxfunc_name)) continue;
        // -maxfunc takes two words, a name and a module. A missing second word ends the run at
        // once, before the collected warnings are printed.
        if (i + 1 >= args.size()) {
          std::fputs("Not found file name\n", st.msg);
          throw RunEnd{kStatusOk};
        }
        st.maxfunc_module = args[++i];
        st.maxfunc_given = true;
      } else if (o == "-o") {
        value(st.out_path);
      } else if (o == "-f") {
        std::string path;
        if (!value(path)) continue;
        std::vector<std::string> words;
        if (depth >= kMaxOptionFileDepth || !read_option_file(path, words))
          st.warn(1001, path);
        else
          read(words, depth + 1);
      } else if (o == "-kvtool") {
        std::string root;
        // Trailing separators are removed because paths are built as root + "/lib/"; a lone "/" is
        // kept. The message file is already loaded by now, so this root serves the library files.
        if (value(root)) {
          while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) root.pop_back();
          st.root = root;
        }
      } else if (o == "-fileinf") {
        st.fileinf = true;
      } else if (o == "-inf0") {
        st.detail = Detail::Nothing;
      } else if (o == "-inf1") {
        st.detail = Detail::NoWarnings;
      } else if (o == "-lang=a" || o == "-lang=s") {
        // read before the other options
      } else if (o == "-cpu") {
        value(st.cpu);
      } else if (o == "-cc") {
        std::string cc;
        if (value(cc)) {
          // st.va is tested as it stands at this word, so -va has to come before -cc.
          if (st.va)
            st.cc = cc;
          else
            st.warn(1002, w);
        }
      } else if (o == "-model") {
        value(st.model);
      } else if (o == "-ramconst") {
        st.ramconst = true;
      } else if (o.size() > 2 && o[1] == 'L') {
        st.extra_lib = o.substr(2);
      } else if (o == "-V") {
        st.version = true;
        std::fputs("KZ-V/KZ/HALDA Family VELTRIX STACKCALC V50L11. \n", st.msg);
      } else if (o.size() > 1 && (o[1] == 'i' || o[1] == 'l' || (o[1] == 'v' && o != "-va"))) {
        // other words after -i, -l and -v are ignored
      } else {
        st.warn(1002, w);
      }
    }
  }
};

int run(const std::vector<std::string>& args, std::FILE* msg) {
  State st;
  st.msg = msg;
  st.root = kzsys::tool_root();
  while (st.root.size() > 1 && st.root.back() == '/') st.root.pop_back();
  st.lang = language_from_environment();
  // The language is picked out ahead of the other options because the texts are loaded before any
  // option is read. Only the direct arguments are scanned; -lang inside an option file has no
  // effect.
  for (const std::string& a : args) {
    if (a == "-lang=a" || a == "/lang=a") st.lang = Lang::Ascii;
    if (a == "-lang=s" || a == "/lang=s") st.lang = Lang::Sjis;
  }
  load_messages(st);
  const bool help = args.size() == 1 && (args[0] == "-help" || args[0] == "--help");
  if (args.empty() || help ||
      (args.size() == 1 && (args[0].rfind("-lang", 0) == 0 || args[0].rfind("/lang", 0) == 0))) {
    for (size_t i = kUsageFirst; i < st.texts.size(); ++i) std::fprintf(msg, "%s\n", st.texts[i].c_str());
    return kStatusOk;
  }
  OptionReader{st}.read(args, 0);
  // Decided after all options are read, since a later -func can still clear a selection.
  if (st.sel_all || st.sel_stc || st.sel_ext || st.sel_int || st.sel_list) st.start_set = false;
  // The -mli header line takes its library name from the output path.
  if (st.mli && st.out_path.empty()) {
    std::fputs("option `-mli' needs option `-o'\n", msg);
    return kStatusStop;
  }
  for (const std::string& f : st.files) read_stack_file(st, f);
  // Library files come after the named files, so a library entry from a named file precedes one of
  // the same name in the index and is the one found.
  if (!st.files.empty()) read_library_files(st);
  st.build_index();
  // With -V an empty function list is a normal end; otherwise fail throws and control does not
  // come back.
  if (st.funcs.empty()) {
    if (st.version) {
      st.print_warnings();
      return kStatusOk;
    }
    st.fail('E', 4001, {});
  }
  calculate(st);
  mark_route(st);
  kzsys::OutputFile file;
  std::FILE* out = msg;
  if (!st.out_path.empty()) {
    // If the file cannot be opened, the output goes to the message stream along with a warning.
    if (file.open(st.out_path, true))
      out = file.fp();
    else
      st.warn(1001, st.out_path);
  }
  write_output(st, out);
  // The commit comes before print_warnings so that its failure is still reported. Warnings leave
  // the status at 0.
  if (file.is_open() && !file.commit()) st.warn(1001, st.out_path);
  st.print_warnings();
  return kStatusOk;
}

}  // namespace

}  // namespace kzana::stk

namespace kzana {

int stackcalc_run(const std::vector<std::string>& args, std::FILE* out) {
  try {
    return stk::run(args, out);
  } catch (const stk::RunEnd& e) {
    return e.status;
  } catch (const std::bad_alloc&) {
    // Memory has run out, so a fixed line is written instead of going through message_text, which
    // builds strings.
    std::fputs("*** F9001N: \n", out);
    return stk::kStatusError;
  }
}

}  // namespace kzana

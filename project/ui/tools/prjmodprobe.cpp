// prjmodprobe: the project manager module's code run headless, as if loaded
// from ROOT/bin/prjmod.so, beside stand-in common services, debugger and
// configurator. Each script line is echoed as "> line"; its answers follow.
#include <unistd.h>

#include <cstdio>
#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "kztest/aid_root.h"
#include "kzbld/settings.h"
#include "kzopt/paths.h"
#include "kzprj/message.h"
#include "kzprjmod/chiplist.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/exports.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "probe_dialogs.h"
#include "probe_kernel.h"
#include "probe_services.h"
#include "kzprjmod/wrap.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzsys/cmdline.h"
#include "kzsys/drives.h"
#include "kzsys/process.h"
#include "kzsys/text.h"

using namespace kzprjmod;

namespace {

std::map<std::string, intptr_t> g_answers;  // set NAME VALUE
// none leaves the configurator without a resolver. yes and refuse both provide one and differ in
// what YciKcfAddProjectType answers: 1 for yes, 0 for refuse.
std::string g_os = "none";
bool g_debugger = true;
std::set<std::string> g_lack;

// Text that cannot be converted is returned as it came, so a line with odd bytes still appears in
// the output.
std::string utf8(const std::string& sjis) {
  std::string o;
  return kzsys::sjis_to_utf8(sjis, o) ? o : sjis;
}

// Keeps one answer on one output line. Only CR and LF are rewritten; quotes and backslashes stay
// as they are, so the result cannot always be turned back into the source text.
std::string escaped(const std::string& s) {
  std::string o;
  for (char c : s) o += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return o;
}

// The arguments of a stand-in call as the script shows them.
void show_arg(std::ostream& o, const char* s) {
  if (s) o << " \"" << escaped(s) << "\"";
  else o << " null";
}
// Without this overload a char* would match the T* template exactly and be shown as "ptr" instead
// of as its text.
void show_arg(std::ostream& o, char* s) { show_arg(o, static_cast<const char*>(s)); }
template <class T>
void show_arg(std::ostream& o, T* p) { o << (p ? " ptr" : " null"); }
// The cast makes character-sized integers print as numbers; the stream would otherwise write them
// as characters.
template <class T>
void show_arg(std::ostream& o, T v) { o << " " << static_cast<long long>(v); }

// kcf|deb NAME TEXT...: the texts one call of the configurator's or the
// debugger's NAME writes into its text buffers (each followed by its
// size; a last one without a size takes 260), in turn; the last answer
// stays. No texts: the call delivers nothing and answers 0.
std::map<std::string, std::deque<std::vector<std::string>>> g_kcf_texts;

// -1 when nothing is queued; else 0 (nothing delivered) or 1.
template <class... A>
int fill_buffers(const char* name, A... a) {
  // Walks the arguments of one call from left to right and pairs each char* with the argument that
  // follows it. Given (const char*, char*, int) with the size 3 and the text "abc", the buffer
  // receives "ab" and its terminator, because snprintf cuts the text to the size.
  auto it = g_kcf_texts.find(name);
  if (it == g_kcf_texts.end() || it->second.empty()) return -1;
  // Copied, because the pop below would destroy the entry while its texts are still in use.
  const std::vector<std::string> texts = it->second.front();
  if (it->second.size() > 1) it->second.pop_front();
  if (texts.empty()) return 0;
  char* pending = nullptr;
  size_t k = 0;
  // A null buffer counts as absent and uses up no text. A buffer that is followed by a size of 0,
  // or by something other than an integer, is left unwritten but still uses up its text, so later
  // buffers keep their place in the script's list.
  auto one = [&](auto v) {
    using T = decltype(v);
    if constexpr (std::is_same_v<T, char*>) {
      pending = v;
    } else {
      if constexpr (std::is_integral_v<T>)
        if (pending && v > 0 && k < texts.size()) std::snprintf(pending, static_cast<size_t>(v), "%s", texts[k].c_str());
      if (pending) ++k;
      pending = nullptr;
    }
  };
  (one(a), ...);
  (void)one;
  // pending is still set here only when the last argument was a buffer, as no later argument came
  // to give its size.
  if (pending && k < texts.size()) std::snprintf(pending, 260, "%s", texts[k].c_str());
  return 1;
}

template <class R>
R answer_of(const char* name) {
  auto it = g_answers.find(name);
  intptr_t v = it == g_answers.end() ? 0 : it->second;
  // The default of 1 applies only while the script has set nothing, so "set NAME 0" still makes
  // these two answer 0.
  if (it == g_answers.end() && (!std::strcmp(name, "YciCmnFileSaveAllAskMode") || !std::strcmp(name, "YciCmnCheckOutputViewstate")))
    v = 1;
  if constexpr (std::is_pointer_v<R>) return reinterpret_cast<R>(v);
  else return static_cast<R>(v);
}

// Runs a command line by its argument vector, each output line shown as
// "| LINE" or written into out_file; the exit status.
int run_command(const std::string& command, const char* out_file) {
  std::vector<std::string> argv = kzsys::SplitCommandLine(command);
  // -1 stands for a command that could not be started from here: an empty command line, or no
  // temporary file to catch its output.
  if (argv.empty()) return -1;
  // mkstemp overwrites the X characters in place, so the string must be writable and afterwards
  // holds the real file name, which is needed for reading and for unlink.
  std::string tmp = "/tmp/prjmodprobe_XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return -1;
  kzsys::ProcessOptions po;
  po.output_fd = fd;
  const int status = kzsys::run_process(argv, po);
  close(fd);
  std::ifstream in(tmp, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The whole output is in memory by now, so the file can go before anything is shown.
  unlink(tmp.c_str());
  if (out_file) {
    // The redirected file gets the bytes unchanged, CRs included; only the shown lines lose a
    // trailing CR.
    std::ofstream(out_file, std::ios::binary) << all;
  } else {
    std::istringstream lines(all);
    for (std::string l; std::getline(lines, l);) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      std::cout << "| " << l << "\n";
    }
  }
  return status;
}

// Declared only: the specialization below takes the function type apart into result and arguments.
// The tag makes each service a type of its own, so two services with the same signature still get
// separate call functions, each knowing its own name.
template <class Tag, class Sig>
struct StandIn;
template <class Tag, class R, class... A>
struct StandIn<Tag, R(A...)> {
  static R call(A... a) {
    // The display call is not echoed with its arguments, since its text is shown as an "output"
    // line further down.
    if (std::strcmp(Tag::text, "YciCmnDisplayString") != 0) {
      std::ostringstream shown;
      shown << Tag::prefix << " " << Tag::text;
      (show_arg(shown, a), ...);
      // A temporary file's random part is shown as its pattern.
      std::string l = shown.str();
      // Six characters after "_kv" are masked, so "a_kvQ1w2E3" is shown as "a_kvXXXXXX" and the
      // output stays equal between runs. The length test keeps a shorter tail from being replaced
      // past its end, and the search resumes after the masked part.
      for (size_t at = l.find("_kv"); at != std::string::npos && at + 9 <= l.size(); at = l.find("_kv", at + 9))
        l.replace(at + 3, 6, "XXXXXX");
      std::cout << l << "\n";
    }
    int filled = -1;
    // The common services take no queued texts; for them filled stays -1 and the answer comes from
    // the later steps.
    if (!std::strcmp(Tag::prefix, "kcf") || !std::strcmp(Tag::prefix, "deb")) filled = fill_buffers(Tag::text, a...);
    if constexpr (std::is_same_v<R, void>) {
      (void)filled;
      return;
    } else {
      // Kept as a tuple so that arguments can be fetched by position. The nested if constexpr
      // tests are needed because this body is compiled for every signature in the lists, and
      // run_command would not compile with a first argument that is not text.
      const auto args = std::make_tuple(a...);
      if constexpr (sizeof...(A) >= 1) {
        if constexpr (std::is_same_v<std::tuple_element_t<0, std::tuple<A...>>, const char*>) {
          if constexpr (std::is_arithmetic_v<R>) {
            if (!std::strcmp(Tag::text, "YciCmnExecCommand")) return static_cast<R>(run_command(std::get<0>(args), nullptr));
            if (!std::strcmp(Tag::text, "YciCmnDisplayString")) {
              std::cout << "output " << escaped(utf8(std::get<0>(args) ? std::get<0>(args) : "")) << "\n";
              return R{};
            }
            if constexpr (sizeof...(A) == 2) {
              if constexpr (std::is_same_v<std::tuple_element_t<1, std::tuple<A...>>, const char*>)
                if (!std::strcmp(Tag::text, "YciCmnExecRedirectFile"))
                  return static_cast<R>(run_command(std::get<0>(args), std::get<1>(args)));
            }
          }
        }
      }
      if constexpr (std::is_arithmetic_v<R>) {
        // Decided by -os alone: this comes before the lookup in g_answers, so a "set" for this
        // name has no effect.
        if (!std::strcmp(Tag::text, "YciKcfAddProjectType")) return static_cast<R>(g_os == "yes" ? 1 : 0);
        // A value from "set" wins over the 0 or 1 that tells whether texts were delivered. The
        // buffers have been filled by then in either case, so a script can deliver texts and still
        // choose the result.
        if (filled >= 0 && !g_answers.count(Tag::text)) return static_cast<R>(filled);
      }
      return answer_of<R>(Tag::text);
    }
  }
};

// Makes the tag type for one service. The remaining parameters are unused here but must be
// present, because the name lists pass five values to whatever macro they are given.
#define STAND_IN_(pfx, name, result, args, unbound, how)           \
  struct name##_stand_tag {                                        \
    static constexpr const char* prefix = pfx;                     \
    static constexpr const char* text = #name;                     \
  };
#define STAND_CMN_(n, r, a, u, k) STAND_IN_("cmn", n, r, a, u, k)
#define STAND_KCF_(n, r, a, u, k) STAND_IN_("kcf", n, r, a, u, k)
#define STAND_DEB_(n, r, a, u, k) STAND_IN_("deb", n, r, a, u, k)
// The tags have to exist before stand_ins, whose entries refer to them by the same
// name##_stand_tag spelling.
KZ_PRJ_CMN_NAMES(STAND_CMN_)
KZ_PRJ_KCF_NAMES(STAND_KCF_)
KZ_PRJ_DEB_NAMES(STAND_DEB_)

std::map<std::string, void*> stand_ins(const char* which) {
  std::map<std::string, void*> m;
// The address loses its type in the void*. Tag and signature come from the same list entry, so
// whoever calls it must cast back to exactly that signature.
#define ENTRY_(n, r, a, u, k) m[#n] = reinterpret_cast<void*>(&StandIn<n##_stand_tag, r a>::call);
  if (!std::strcmp(which, "cmn")) { KZ_PRJ_CMN_NAMES(ENTRY_) }
  if (!std::strcmp(which, "kcf")) { KZ_PRJ_KCF_NAMES(ENTRY_) }
  if (!std::strcmp(which, "deb")) { KZ_PRJ_DEB_NAMES(ENTRY_) }
#undef ENTRY_
  return m;
}

kzsys::SymbolResolver resolver(const char* which) {
  // Shared by all copies of the returned function, so the table lives as long as any resolver that
  // uses it.
  auto table = std::make_shared<std::map<std::string, void*>>(stand_ins(which));
  return [table](const char* name) -> void* {
    // Looked up at each request and ahead of the table, which is what makes a lacking name look
    // like one the library never had.
    if (g_lack.count(name)) return nullptr;
    auto it = table->find(name);
    return it == table->end() ? nullptr : it->second;
  };
}

// ---- typed calls of exports and Call... functions ----

struct Call {
  // Call owns everything the converted arguments point at and must outlive the invoked function.
  // Lists, buffers and out cells are held by unique_ptr because their addresses are handed out
  // while the vectors still grow; a plain element would move when its vector reallocates.
  std::vector<std::unique_ptr<std::vector<MenuChoice>>> lists;  // list
  std::vector<std::unique_ptr<std::string>> bufs;  // buf:N
  std::vector<std::unique_ptr<intptr_t>> outs;     // out
  // Plain strings, which may move as more are added. That is why their addresses are taken only in
  // a second pass, by fix_text.
  std::vector<std::string> texts;
  std::string error;
};

// Accepts a number only if the whole word is used up. Base 0 follows the C prefixes, so "0x10"
// gives 16 and "010" gives 8. An empty word is refused, and a value out of range is clamped by
// strtoll and still accepted.
bool parse_number(const std::string& s, long long& v) {
  char* end = nullptr;
  v = std::strtoll(s.c_str(), &end, 0);
  return !s.empty() && end && *end == '\0';
}

// Removes the quotes only as a pair; a word whose closing quote is missing keeps its opening one.
std::string unquote(const std::string& s) {
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// Turns one script word into an argument of type T. The order of the tests matters: const char*,
// char* and void* have their own word forms and must be caught before the general pointer case,
// which would treat them as out cells.
template <class T>
bool convert(Call& c, const std::string& w, T& out) {
  if constexpr (std::is_same_v<T, const char*>) {
    if (w == "null") return out = nullptr, true;
    c.texts.push_back(unquote(w));
    out = nullptr;  // fixed after all texts are kept
    return true;
  } else if constexpr (std::is_same_v<T, char*>) {
    if (w == "null") return out = nullptr, true;
    long long n = 0;
    if (w.rfind("buf:", 0) != 0 || !parse_number(w.substr(4), n) || n < 0) return c.error = "a buffer buf:N is expected", false;
    // One byte more than N, so "buf:8" has room for eight characters and a terminator. The zero
    // fill makes an untouched buffer print as empty text.
    c.bufs.push_back(std::make_unique<std::string>(static_cast<size_t>(n) + 1, '\0'));
    out = c.bufs.back()->data();
    return true;
  } else if constexpr (std::is_same_v<T, void*>) {
    if (w == "null") return out = nullptr, true;
    if (w != "list") return c.error = "a list is expected", false;
    // The void* must point at exactly this vector type, because probe_add_menu_item casts it back
    // to fill it.
    c.lists.push_back(std::make_unique<std::vector<MenuChoice>>());
    out = c.lists.back().get();
    return true;
  } else if constexpr (std::is_pointer_v<T>) {
    if (w == "null") return out = nullptr, true;
    // "out" starts the cell at 0 and "out=5" at 5, for calls that read the value before they write
    // it. The cell is as wide as a pointer, so a call may store a number or an address in it.
    long long init = 0;
    if (w != "out" && !(w.rfind("out=", 0) == 0 && parse_number(w.substr(4), init))) return c.error = "out is expected", false;
    c.outs.push_back(std::make_unique<intptr_t>(static_cast<intptr_t>(init)));
    out = reinterpret_cast<T>(c.outs.back().get());
    return true;
  } else {
    long long v = 0;
    if (!parse_number(w, v)) return c.error = "a number is expected", false;
    out = static_cast<T>(v);
    return true;
  }
}

// Hands the kept texts out in argument order. k moves on only when a text is used, so the other
// argument types do not disturb the pairing.
template <class T>
void fix_text(Call& c, size_t& k, T& v) {
  if constexpr (std::is_same_v<T, const char*>)
    if (!v && k < c.texts.size()) v = c.texts[k++].c_str();
}

// The last export line's result and first out, for "$r" and "$o"; the
// last list filled, for "pick".
long long g_last_result = 0, g_last_out = 0;
std::vector<MenuChoice> g_last_list;

// A value beyond 32 bits is a position or an object pointer: it differs
// between runs, so it is shown as "pos".
std::string shown_value(long long v) {
  if (v > INT32_MAX || v < INT32_MIN) return "pos";
  return std::to_string(v);
}

template <class R, class... A>
bool invoke(R (*f)(A...), const std::vector<std::string>& words, std::string& error) {
  // Checked before any conversion, because the folds below index words without a bound of their
  // own.
  if (words.size() != sizeof...(A)) return error = "wrong number of arguments", false;
  Call c;
  std::tuple<A...> args{};
  size_t i = 0;
  bool ok = true;
  // The comma fold runs from left to right. Once one conversion fails, ok stops the rest, so
  // c.error still describes the first bad word.
  std::apply([&](auto&... a) { ((ok = ok && convert(c, words[i++], a)), ...); }, args);
  if (!ok) return error = c.error, false;
  // Texts: a null from convert marks a kept text unless the word was "null".
  size_t k = 0, j = 0;
  // Words spelled null are skipped here. Otherwise, with the arguments null and "a", the first
  // would wrongly take the text meant for the second.
  std::apply([&](auto&... a) { ((words[j++] == "null" ? void() : fix_text(c, k, a)), ...); }, args);
  if constexpr (std::is_same_v<R, void>) {
    std::apply(f, args);
    std::cout << "result none\n";
  } else {
    R r = std::apply(f, args);
    if constexpr (std::is_pointer_v<R>) {
      if constexpr (std::is_same_v<R, const char*>) {
        if (r) std::cout << "result \"" << escaped(r) << "\"\n";
        else std::cout << "result null\n";
      } else {
        std::cout << (r ? "result ptr\n" : "result null\n");
      }
    } else {
      // Only numeric results are remembered; after a call returning nothing or a pointer, "$r"
      // still means the earlier number.
      g_last_result = static_cast<long long>(r);
      std::cout << "result " << shown_value(g_last_result) << "\n";
    }
  }
  // "$o" refers to the first out cell even when a call has several, and a call without any leaves
  // the earlier value in place.
  if (!c.outs.empty()) g_last_out = static_cast<long long>(*c.outs.front());
  for (auto& o : c.outs) std::cout << "out " << shown_value(static_cast<long long>(*o)) << "\n";
  for (auto& b : c.bufs) std::cout << "buf \"" << escaped(utf8(b->c_str())) << "\"\n";
  for (auto& l : c.lists) {
    for (const MenuChoice& e : *l) std::cout << "item \"" << escaped(utf8(e.text)) << "\"\n";
    // Copied, because c and its lists are gone when invoke returns, while "pick" may come many
    // lines later.
    g_last_list = *l;
  }
  return true;
}

// The module file's AddMenuItem over a chooser list of the probe's own.
void probe_add_menu_item(int32_t kind, void* list) {
  if (list) AddMenuChoices(kind, *static_cast<std::vector<MenuChoice>*>(list));
}

// Plain functions: a std::function per entry would compile a handler for
// each of hundreds.
using Invoker = bool (*)(const std::vector<std::string>&, std::string&);

// The lambdas capture nothing and so convert to plain function pointers. The :: makes each one
// call the global export, not a function of the same name in an enclosing namespace.
std::map<std::string, Invoker> export_table() {
  std::map<std::string, Invoker> m;
#define EXP_(name, result, args) \
  m[#name] = [](const std::vector<std::string>& w, std::string& e) { return invoke(&::name, w, e); };
  KZ_PRJMOD_EXPORTS(EXP_)
  KZ_PRJMOD_SERVICE_EXPORTS(EXP_)
#undef EXP_
  m["AddMenuItem"] = [](const std::vector<std::string>& w, std::string& e) { return invoke(&probe_add_menu_item, w, e); };
  return m;
}

std::map<std::string, Invoker> wrap_table() {
  std::map<std::string, Invoker> m;
#define WRP_(name, result, args, unbound, how) \
  m[#name] = [](const std::vector<std::string>& w, std::string& e) { return invoke(Call##name, w, e); };
  KZ_PRJ_KCF_NAMES(WRP_)
  KZ_PRJ_CMN_NAMES(WRP_)
  KZ_PRJ_DEB_NAMES(WRP_)
#undef WRP_
  return m;
}

// ---- boxes ----

const char* button_name(int id) {
  switch (id) {
    case kzprj::kIdOk: return "ok";
    case kzprj::kIdCancel: return "cancel";
    case kzprj::kIdYes: return "yes";
    case kzprj::kIdNo: return "no";
    case kzprj::kIdRetry: return "retry";
    default: return "?";
  }
}

// 0 means an unknown word, which main rejects, so a misspelled button ends the run before the
// script starts.
int button_of(const std::string& s) {
  static const std::map<std::string, int> m = {{"ok", kzprj::kIdOk},   {"cancel", kzprj::kIdCancel},
                                               {"yes", kzprj::kIdYes}, {"no", kzprj::kIdNo},
                                               {"retry", kzprj::kIdRetry}};
  auto it = m.find(s);
  return it == m.end() ? 0 : it->second;
}

// Answers message boxes without a user. Queued answers are used up in order for each message
// number; once a queue is empty, the default for the box's buttons applies. With -answer 12=no,yes
// the first box 12 gets no, the second yes, and the third its default.
class Boxes : public kzprj::MessageUi {
 public:
  std::map<uint32_t, std::deque<int>> answers;
  // Boxes without a number share the queue of id 0, so -answer 0=... reaches all of them.
  int show(const std::string& text, int style, int help) override { return show_message(0, text, style, help); }
  int show_message(uint32_t id, const std::string& text, int style, int) override {
    int a;
    auto& q = answers[id];
    if (!q.empty()) {
      a = q.front();
      q.pop_front();
    } else {
      // The low four bits of the style select the button set. Boxes with yes and no default to
      // yes, retry boxes to cancel, all others to ok; retry is therefore given only when it was
      // queued.
      const int s = style & 0xF;
      a = s == kzprj::kMbYesNo || s == kzprj::kMbYesNoCancel ? kzprj::kIdYes
          : s == kzprj::kMbRetryCancel                       ? kzprj::kIdCancel
                                                             : kzprj::kIdOk;
    }
    std::cout << "message " << id << " " << button_name(a) << " " << escaped(utf8(text)) << "\n";
    return a;
  }
  void output(const std::string& text) override { std::cout << "output " << escaped(utf8(text)) << "\n"; }
};

// Returns 2, so a caller can tell a bad command line from a script with failed lines, which ends
// with 1.
int usage(const std::string& why) {
  std::cerr << "prjmodprobe: " << why << "\n"
            << "usage: prjmodprobe [-root DIR] [-lang en|ja] [-lack NAME]... [-debugger yes|no] "
               "[-os none|yes|refuse] [-answer ID=BUTTON[,BUTTON...]]... SCRIPT\n";
  return 2;
}

// Quotes stay on the words so that later code can tell the text "null" from the bare word null.
// The line open "a b" gives two words, open and "a b" with its quotes. A quote counts only at the
// start of a word, and a missing closing one lets the word run to the end of the line.
std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::string w;
    if (line[i] == '"') {
      size_t e = line.find('"', i + 1);
      if (e == std::string::npos) e = line.size();
      w = line.substr(i, e + 1 - i);
      i = e + 1;
    } else {
      size_t e = line.find(' ', i);
      if (e == std::string::npos) e = line.size();
      w = line.substr(i, e - i);
      i = e;
    }
    out.push_back(w);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  int language = 17;
  Boxes boxes;
  std::string script;
  std::string saveas;
  std::string open_answer;
  std::string sheet = "cancel";
  std::string setup_answer = "cancel", wizard_answer = "cancel";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the option's value from the following argument and moves i past it; false when the
    // command line ends there.
    auto next = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "-root") {
      if (!next(root)) return usage("-root needs a folder");
    } else if (a == "-lang") {
      if (!next(v) || (v != "en" && v != "ja")) return usage("-lang en|ja");
      language = v == "en" ? 9 : 17;
    } else if (a == "-lack") {
      if (!next(v)) return usage("-lack needs a name");
      g_lack.insert(v);
    } else if (a == "-debugger") {
      if (!next(v) || (v != "yes" && v != "no")) return usage("-debugger yes|no");
      g_debugger = v == "yes";
    } else if (a == "-os") {
      if (!next(v) || (v != "none" && v != "yes" && v != "refuse")) return usage("-os none|yes|refuse");
      g_os = v;
    } else if (a == "-answer") {
      if (!next(v) || v.find('=') == std::string::npos) return usage("-answer ID=BUTTON[,BUTTON...]");
      const std::string id = v.substr(0, v.find('='));
      const std::string rest = v.substr(v.find('=') + 1);
      // The named answers are sorted out before the id is read as a number, which they would fail.
      if (id == "saveas") {
        saveas = rest;
        continue;
      }
      if (id == "open") {
        open_answer = rest;
        continue;
      }
      if (id == "setup") {
        setup_answer = rest;
        continue;
      }
      if (id == "wizard") {
        if (rest != "ok" && rest != "cancel") return usage("-answer wizard=ok|cancel");
        wizard_answer = rest;
        continue;
      }
      if (id == "sheet") {
        if (rest != "ok" && rest != "cancel") return usage("-answer sheet=ok|cancel");
        sheet = rest;
        continue;
      }
      long long n = 0;
      if (!parse_number(id, n)) return usage("bad answer " + v);
      std::istringstream bs(rest);
      for (std::string b; std::getline(bs, b, ',');) {
        const int btn = button_of(b);
        if (!btn) return usage("bad button " + b);
        // Appended, so repeating -answer for the same id extends its queue.
        boxes.answers[static_cast<uint32_t>(n)].push_back(btn);
      }
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (script.empty()) {
      script = a;
    } else {
      return usage("one script only");
    }
  }
  if (script.empty()) return usage("no script");
  std::ifstream in(script);
  if (!in) return usage("cannot read " + script);
  root = kztest::aid_tool_root(root);
  if (root.empty()) return usage("no tool root found (-root or KVTOOL)");

  // From here on the boxes of the project code are answered by the script's choices. boxes is a
  // local of main and so stays alive through the shutdown calls at the end.
  kzprj::SetMessageUi(&boxes);
  kzsettings::Registry registry(kzsettings::Registry::default_folder());
  kzsettings::Profile profile(registry, kzbld::kProfileRoot);
  CManagerModule& m = CManagerModule::instance();
  // The path is joined without a separator, so root has to end in a slash here. The module file
  // must be set before InitDLL, as the module is to act as if loaded from it.
  m.SetModuleFile(root + "bin/prjmod.so");
  m.SetProfile(&profile);
  WrapResolvers r;
  // The common services are present in every run. A resolver left empty for the configurator or
  // the debugger stands for a library that is not there at all, unlike -lack, which removes single
  // names.
  r.cmn = resolver("cmn");
  if (g_os != "none") r.kcf = resolver("kcf");
  if (g_debugger) r.deb = resolver("deb");
  m.PresetResolvers(r);
  // Takes the place of the new project sheet: shows what the sheet would have been given and
  // returns 1 for ok, 0 for cancel.
  m.new_project_sheet = [sheet](const std::string& name, const std::string& target, const std::string& dir) {
    std::cout << "sheet " << sheet << " \"" << escaped(name) << "\" \"" << escaped(target) << "\" \""
              << escaped(dir) << "\"\n";
    return sheet == "ok" ? 1 : 0;
  };

  const auto exports = export_table();
  const auto wraps = wrap_table();
  bool started = false, failed = false;
  // Starts the module on first need. Verbs that use it call this first, while set, kcf and deb do
  // not, so a script can prepare answers that already hold during startup.
  auto start = [&]() {
    if (started) return;
    InitDLL(nullptr, "604", static_cast<uint16_t>(language));
    InitInstance();
    ReadyForInitInstance();
    started = true;
  };
  auto text_q = [](const std::string& s) { return "\"" + escaped(utf8(s)) + "\""; };

  std::function<void(std::string)> run_line;
  // Takes the line by value because a trailing CR is cut from it. It is a std::function because
  // InstallServiceStandIns receives it as well, and error is local, so every run of a line reports
  // its own failure.
  run_line = [&](std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') return;
    std::cout << "> " << line << "\n";
    std::vector<std::string> w = split_words(line);
    const std::string verb = w[0];
    std::vector<std::string> args(w.begin() + 1, w.end());
    // args holds the words without quotes, for most verbs; w keeps them quoted for export and
    // wrap, where the quotes matter.
    for (std::string& a : args) a = unquote(a);
    std::string error;
    // Both helpers record the error and return whether the line is still good, so they can be
    // chained with && and the work is skipped after the first failure.
    auto need = [&](size_t lo, size_t hi) {
      if (args.size() < lo || args.size() > hi) error = "wrong arguments for " + verb;
      return error.empty();
    };
    auto number = [&](const std::string& s, long long& v) {
      if (!parse_number(s, v)) error = "not a number: " + s;
      return error.empty();
    };
    if (verb == "start") {
      start();
    } else if (verb == "exit") {
      start();
      const int c = CanCloseModule();
      std::cout << "close " << c << "\n";
      // Only the answer 1 permits the shutdown; otherwise the module stays started and the script
      // goes on with it. After a shutdown started is cleared, so the next verb that needs the
      // module initialises it again.
      if (c == 1) {
        OnClose();
        ExitInstance();
        ExitDLL();
        started = false;
      }
    } else if (verb == "export" || verb == "wrap") {
      start();
      if (args.empty()) {
        error = verb + " NAME ARG...";
      } else {
        const auto& table = verb == "export" ? exports : wraps;
        auto it = table.find(args[0]);
        // Built from w, not args: convert has to see the quotes to keep "null" as a text apart
        // from null as a pointer.
        std::vector<std::string> rest(w.begin() + 2, w.end());
        for (std::string& a : rest) {
          // Replaces the references alone and behind "out=". If the last result was 7, $r becomes
          // 7 and out=$r becomes out=7; a reference inside a longer word is left alone.
          for (const char* prefix : {"", "out="}) {
            const std::string p = prefix;
            if (a == p + "$r") a = p + std::to_string(g_last_result);
            else if (a == p + "$o") a = p + std::to_string(g_last_out);
          }
        }
        if (it == table.end()) error = "unknown name " + args[0];
        else it->second(rest, error);
      }
    } else if (verb == "wraps") {
      start();
      int i = 0;
      CDLLFuncWrap* f = GetFuncWrap();
#define SHOW_(n, r, a, u, k) \
  std::cout << "wrap " << i++ << " " #n " " << (f && f->TABLE_.n.bound() ? "bound" : "none") << "\n";
// SHOW_ names TABLE_, which is expanded only where the list is used. Redefining it between the
// lists lets one macro read all three tables, while i numbers the entries straight through.
#define TABLE_ kcf
      KZ_PRJ_KCF_NAMES(SHOW_)
#undef TABLE_
#define TABLE_ cmn
      KZ_PRJ_CMN_NAMES(SHOW_)
#undef TABLE_
#define TABLE_ deb
      KZ_PRJ_DEB_NAMES(SHOW_)
#undef TABLE_
#undef SHOW_
    } else if (verb == "pick") {
      long long n = 0;
      if (need(1, 1) && number(args[0], n)) {
        // An index outside the list is an error, which also covers a "pick" before any list was
        // filled.
        if (n < 0 || static_cast<size_t>(n) >= g_last_list.size()) error = "no list entry " + args[0];
        else {
          const int r = g_last_list[static_cast<size_t>(n)].pick();
          std::cout << "result " << r << "\n";
        }
      }
    } else if (verb == "kcf" || verb == "deb") {
      // The words after NAME form one queue entry for one call. With no words the entry is empty,
      // which fill_buffers answers with 0.
      if (need(1, 99)) g_kcf_texts[args[0]].push_back(std::vector<std::string>(args.begin() + 1, args.end()));
    } else if (verb == "set") {
      long long v = 0;
      if (need(2, 2) && number(args[1], v)) g_answers[args[0]] = static_cast<intptr_t>(v);
    } else if (verb == "stop") {
      start();
      m.execution().RequestAbort();
    } else if (verb == "open") {
      start();
      if (need(1, 1)) {
        const int opened = m.model().OpenWorkspace(args[0]);
        std::cout << "result " << opened << "\n";
      }
    } else if (verb == "value") {
      long long radix = 0;
      uint32_t v = 0;
      if (need(2, 2) && number(args[1], radix)) {
        // A text that is no valid value is a normal answer here and does not make the run fail.
        if (kzopt::TextToValue(v, args[0], static_cast<int>(radix))) std::cout << "value " << v << "\n";
        else std::cout << "rejected\n";
      }
    } else if (verb == "radix" || verb == "append" || verb == "format") {
      long long o = 0, i = 0;
      if (need(3, 4) && number(args[1], o) && number(args[2], i)) {
        // The optional fourth word is what the target holds before the call, so a script can see
        // whether a conversion appends to it, replaces it or leaves it alone.
        std::string dst = args.size() > 3 ? args[3] : "";
        int res = 0;
        if (verb == "radix") res = kzopt::RadixConvertText(args[0], dst, 40, int(o), int(i));
        else if (verb == "append") res = kzopt::RadixConvertTextAppend(args[0], dst, 40, int(o), int(i));
        else res = kzopt::FormatOptionValue(args[0], dst, int(o), int(i)) ? 1 : 0;
        std::cout << "result " << res << " " << text_q(dst) << "\n";
      }
    } else if (verb == "valuetext" || verb == "digits") {
      long long v = 0, radix = 0;
      if (need(2, 3) && number(args[0], v) && number(args[1], radix)) {
        std::string dst = args.size() > 2 ? args[2] : "";
        if (verb == "valuetext") kzopt::ValueToRadixText(static_cast<uint32_t>(v), dst, 40, int(radix));
        else kzopt::ValueToRadixDigits(static_cast<uint32_t>(v), dst, 40, int(radix));
        std::cout << "result " << text_q(dst) << "\n";
      }
    } else if (verb == "kind") {
      start();
      if (need(1, 1)) std::cout << "kind " << m.adapter()->GetFileKindByExt(args[0]) << "\n";
    } else if (verb == "info") {
      start();
      long long k = 0, v = 0;
      if (need(1, 2) && number(args[0], k) && (args.size() < 2 || number(args[1], v))) {
        // The word goes in as well as out: an optional second argument sets its value before the
        // call.
        intptr_t word = static_cast<intptr_t>(v);
        YciManGetFamilyInfo(static_cast<int32_t>(k), &word);
        if (k == 5) {
          // For kind 5 the word comes back as the address of an int32_t array that begins with its
          // own count. With {2, 8, 9} the line reads "list 2 8 9".
          const auto* list = reinterpret_cast<const int32_t*>(word);
          std::cout << "list " << list[0];
          for (int i = 1; i <= list[0]; ++i) std::cout << " " << list[i];
          std::cout << "\n";
        } else {
          std::cout << "value " << static_cast<long long>(word) << "\n";
        }
      }
    } else if (verb == "defaults") {
      start();
      for (int t = 0; t <= 6; ++t) std::cout << "option " << t << " " << text_q(m.adapter()->GetDefaultOption(t)) << "\n";
      for (int t = 0; t <= 6; ++t) std::cout << "second " << t << " " << text_q(m.adapter()->GetSecondDefault(t)) << "\n";
    } else if (verb == "convert-old") {
      start();
      std::vector<std::string> texts;
      if (need(1, 1)) {
        std::cout << "result " << (m.adapter()->ConvertOldOptions(args[0], texts) ? 1 : 0) << "\n";
        for (size_t t = 0; t < texts.size(); ++t) std::cout << "option " << t << " " << text_q(texts[t]) << "\n";
      }
    } else if (verb == "options") {
      // The current configuration's project-wide option texts of tools 0-4.
      start();
      kzprj::CPrjWorkspace* ws = m.model().GetWorkspace();
      // Both steps can give null: no workspace is open, or it has no current configuration. Either
      // way the line is reported as an error.
      kzprj::CPrjConfig* c = ws ? ws->GetConfigAt() : nullptr;
      if (!c) {
        error = "no configuration";
      } else {
        for (int t = 0; t < 5; ++t) {
          const kzprj::CPrjToolOptionData* d = c->FindToolOptionData(nullptr, t);
          std::cout << "option " << t << " " << (d ? text_q(d->optionText) : std::string("none")) << "\n";
        }
      }
    } else if (verb == "tool-path") {
      start();
      // The kind stays -1 when the script leaves it out.
      long long t = 0, k = -1;
      if (need(1, 2) && number(args[0], t) && (args.size() < 2 || number(args[1], k)))
        std::cout << "path " << text_q(m.GetToolExecutablePath(int(t), int(k))) << "\n";
    } else if (verb == "manager") {
      start();
      std::cout << "module " << m.module_file() << "\n";
      std::cout << "root " << m.GetToolRoot() << "\n";
      const std::string def = m.definition_file();
      std::cout << "definition " << (def.empty() ? "none" : def) << "\n";
      for (const std::string& f : m.families()) std::cout << "family " << f << "\n";
      std::cout << "xrora " << m.adapter()->extended_rora() << "\n";
      int i = 0;
      for (const std::string& f : m.ReadChipListFiles()) std::cout << "csvfile " << i++ << " " << f << "\n";
    } else if (verb == "chip-files") {
      // The registered chip-list files as the environment sheet leaves them.
      start();
      // The given files replace the registered ones; without arguments the list ends up empty.
      m.chip_list_files().clear();
      for (const std::string& a : args) m.chip_list_files().push_back(kzsys::from_native(a));
    } else if (verb == "default-options" || verb == "std-info") {
      // The controller's family defaults of the current configuration, and
      // the preset sheet's TARGET CPU TYPE CSV ABI for its project.
      start();
      kzprj::CPrjWorkspace* ws = m.model().GetWorkspace();
      // c is null when no workspace is open, and it is passed on as null, so the printed result
      // then shows the answer to a missing configuration or project.
      kzprj::CPrjConfig* c = ws ? ws->GetConfigAt() : nullptr;
      long long type = 0, abi = 0;
      if (verb == "default-options") {
        std::cout << "result " << SetDefaultToolOptions(c) << "\n";
      } else if (need(5, 5) && number(args[2], type) && number(args[4], abi)) {
        auto* p = c ? dynamic_cast<kzprj::CPrjProject*>(c->GetProject()) : nullptr;
        std::cout << "result "
                  << SetProjectStdInfo(p, args[0], args[1], int(type), "", args[3], static_cast<int32_t>(abi)) << "\n";
      }
    } else if (verb == "csv-version") {
      start();
      if (need(1, 1)) std::cout << "result " << ReadChipCsvFile(args[0], m.adapter()->GetMinChipListVersion()) << "\n";
    } else if (verb == "csv-field" || verb == "colon-field") {
      // These two only take a text apart and do not start the module.
      long long n = 0;
      if (need(2, 2) && number(args[1], n))
        std::cout << "field " << text_q(verb == "csv-field" ? GetCsvField(args[0], int(n)) : GetColonField(args[0], int(n)))
                  << "\n";
    } else if (verb == "chip-line") {
      start();
      if (need(2, 2)) std::cout << "line " << text_q(GetChipLine(args[0], args[1], m.families())) << "\n";
    } else if (verb == "model-chip-line") {
      // The model's chip-line read, which the module routes to its reader.
      start();
      if (need(2, 2)) {
        const std::string line = kzprj::ReadChipCsvLine(args[0], args[1]);
        std::cout << "length " << line.size() << "\n";
      }
    } else if (verb == "csv-families") {
      start();
      std::vector<std::string> out;
      if (need(1, 1)) ListCsvFamilies(args[0], m.families(), out);
      for (const std::string& f : out) std::cout << "family " << f << "\n";
    } else if (verb == "csv-chips") {
      start();
      std::vector<std::string> out;
      if (need(2, 2)) ListCsvChips(args[0], args[1], m.families(), out);
      for (const std::string& c : out) std::cout << "chip " << c << "\n";
    } else if (verb == "profile") {
      if (need(2, 2)) {
        kzsettings::Value v;
        // Reads the stored value straight from the registry, under the same root the module's
        // profile was given, so a script can check what the module wrote. A missing value prints
        // "absent" and is not an error.
        if (registry.get(kzsettings::Root::current_user, std::string(kzbld::kProfileRoot) + "\\" + args[0], args[1], v) !=
            kzsettings::Status::ok)
          std::cout << "absent\n";
        else if (v.type == kzsettings::ValueType::dword)
          std::cout << v.number << "\n";
        else
          std::cout << text_q(v.data) << "\n";
      }
    } else if (!ServiceVerb(verb, args, line, error, start) && !KernelVerb(verb, args, error, start) &&
               !DialogVerb(verb, args, error, start)) {
      // Reached only when none of the three helper functions claimed the verb. They are tried in
      // turn and the first to claim it ends the search; a known verb with bad arguments is
      // reported through error instead.
      error = "unknown verb " + verb;
    }
    if (!error.empty()) {
      // A failed line does not stop the script. failed stays set, so the run ends with 1 even if
      // the later lines succeed.
      std::cout << "error: " << error << "\n";
      failed = true;
    }
    // Flushed after each line, so the answers so far are not lost in the buffer if a later line
    // brings the process down.
    std::cout.flush();
  };
  // Installed after run_line has its body and before the first script line. g_answers is passed by
  // address, so values set later by the script are seen too.
  InstallServiceStandIns(run_line, open_answer, saveas, &g_answers);
  InstallKernelStandIns(setup_answer, wizard_answer);
  for (std::string line; std::getline(in, line);) {
    // The pair encloses each line of the script, including the blank and comment lines that
    // run_line skips.
    BeginScriptLine();
    run_line(line);
    EndScriptLine(line);
  }
  // For scripts that end without "exit". The module is asked first here too, but no "close" line
  // is printed; if it refuses, the process ends with the module still started.
  if (started) {
    if (CanCloseModule() == 1) {
      ExitInstance();
      ExitDLL();
    }
  }
  return failed ? 1 : 0;
}

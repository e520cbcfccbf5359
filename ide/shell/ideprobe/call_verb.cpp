// The call verb: an entry of the host's tables, a forwarder, an
// application interface or a module's export by name, with its arguments
// parsed from the script (integers, texts, null, out and buffer arguments)
// and its result, out values and buffers printed.
#include "probe.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <tuple>
#include <type_traits>

#include "kzshell/pathtext.h"
#include "kzshell/frame.h"
#include "kzshell/keys.h"
#include "kzui/messages.h"
#include "kzsettings/profile.h"
#include "kzsys/process.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace ideprobe {

using kzshell::ShellApp;

namespace {

// A quoted word's text; false when the word is not one quoted text.
bool unquote(const std::string& w, std::string& out) {
  if (w.size() < 2 || w.front() != '"' || w.back() != '"') return false;
  out.clear();
  for (size_t i = 1; i + 1 < w.size(); ++i) {
    char c = w[i];
    if (c == '\\') {
      if (i + 2 >= w.size()) return false;
      c = w[++i];
      switch (c) {
        case 'n': c = '\n'; break;
        case 'r': c = '\r'; break;
        case 't': c = '\t'; break;
        case '"':
        case '\\': break;
        default: return false;
      }
    } else if (c == '"') {
      return false;
    }
    out += c;
  }
  return true;
}

// Stand-in host tables: entry 0 reports the version asked for, entry k
// prints "entry frame|debugger k" and returns k.
int g_standin_version[2][2];
enum FrameIndex {
#define INDEX_(name, ...) frame_##name,
  KZ_FRM_ENTRIES(INDEX_)
#undef INDEX_
};
enum DebugIndex {
#define INDEX_(name, ...) debug_##name,
  KZ_DEBE_ENTRIES(INDEX_)
#undef INDEX_
};
template <int Which, int K, class Sig>
struct Standin;
template <int Which, int K, class R, class... A>
struct Standin<Which, K, R(A...)> {
  static R call(A...) {
    std::printf("entry %s %d\n", Which ? "debugger" : "frame", K);
    std::fflush(stdout);
    if constexpr (std::is_void_v<R>) return;
    else if constexpr (std::is_pointer_v<R>) return nullptr;
    else return static_cast<R>(K);
  }
};
template <int Which>
void standin_version(int32_t* a, int32_t* b) {
  if (a) *a = g_standin_version[Which][0];
  if (b) *b = g_standin_version[Which][1];
}
const kzshell::FrameEntryTable* standin_frame(int major, int minor) {
  static kzshell::FrameEntryTable t = [] {
    kzshell::FrameEntryTable x{};
#define FILL_(name, ...) x.name = &Standin<0, frame_##name, std::remove_pointer_t<decltype(x.name)>>::call;
    KZ_FRM_ENTRIES(FILL_)
#undef FILL_
    x.YciFrmGetVersion = &standin_version<0>;
    return x;
  }();
  g_standin_version[0][0] = major;
  g_standin_version[0][1] = minor;
  return &t;
}
const kzshell::DebuggerEntryTable* standin_debugger(int major, int minor) {
  static kzshell::DebuggerEntryTable t = [] {
    kzshell::DebuggerEntryTable x{};
#define FILL_(name, ...) x.name = &Standin<1, debug_##name, std::remove_pointer_t<decltype(x.name)>>::call;
    KZ_DEBE_ENTRIES(FILL_)
#undef FILL_
    x.YciDebGetVersion = &standin_version<1>;
    return x;
  }();
  g_standin_version[1][0] = major;
  g_standin_version[1][1] = minor;
  return &t;
}

bool parse_arg(const std::string& w, Arg& a, std::string& error) {
  if (w.rfind("frametable:", 0) == 0 || w.rfind("debtable:", 0) == 0) {
    const bool frame = w[0] == 'f';
    const std::string v = w.substr(w.find(':') + 1);
    int major = 0, minor = 0;
    if (std::sscanf(v.c_str(), "%d.%d", &major, &minor) != 2) return error = "bad table version: " + w, false;
    a.kind = Arg::table;
    a.iptr = frame ? reinterpret_cast<intptr_t>(standin_frame(major, minor))
                   : reinterpret_cast<intptr_t>(standin_debugger(major, minor));
  } else if (w == "null") {
    a.kind = Arg::null;
  } else if (w == "out" || w.rfind("out=", 0) == 0) {
    a.kind = Arg::out;
    if (w.size() > 3 && !parse_int(w.substr(4), a.value)) return error = "bad out value: " + w, false;
  } else if (w.rfind("buf:", 0) == 0) {
    a.kind = Arg::buf;
    std::string sizeText = w.substr(4), init;
    const size_t eq = sizeText.find('=');
    if (eq != std::string::npos) {
      if (!unquote(sizeText.substr(eq + 1), init)) return error = "bad buffer text: " + w, false;
      sizeText.resize(eq);
    }
    long long n = 0, width = 0;
    const size_t slash = sizeText.find('/');
    if (slash != std::string::npos) {
      if (!parse_int(sizeText.substr(slash + 1), width) || width <= 0) return error = "bad field width: " + w, false;
      sizeText.resize(slash);
    }
    if (!parse_int(sizeText, n) || n <= 0 || n > (1 << 24)) return error = "bad buffer size: " + w, false;
    a.bytes.assign(static_cast<size_t>(n), 0);
    std::memcpy(a.bytes.data(), init.data(), init.size() < a.bytes.size() ? init.size() : a.bytes.size() - 1);
    a.width = static_cast<int>(width);
  } else if (!w.empty() && w[0] == '"') {
    a.kind = Arg::text;
    if (!unquote(w, a.str)) return error = "bad text: " + w, false;
  } else {
    a.kind = Arg::integer;
    if (!parse_int(w, a.value)) return error = "bad argument: " + w, false;
  }
  return true;
}

template <class T>
bool convert(Arg& a, T& out, std::string& error) {
  if constexpr (std::is_integral_v<T>) {
    if (a.kind != Arg::integer) return error = "an integer is expected", false;
    out = static_cast<T>(a.value);
    return true;
  } else if constexpr (std::is_pointer_v<T>) {
    using P = std::remove_cv_t<std::remove_pointer_t<T>>;
    switch (a.kind) {
      case Arg::null:
        out = nullptr;
        return true;
      case Arg::text:
        a.bytes.assign(a.str.begin(), a.str.end());
        a.bytes.push_back(0);
        out = reinterpret_cast<T>(a.bytes.data());
        return true;
      case Arg::buf:
        out = reinterpret_cast<T>(a.bytes.data());
        return true;
      case Arg::table:
        out = reinterpret_cast<T>(a.iptr);
        return true;
      case Arg::out:
        if constexpr (std::is_same_v<P, intptr_t>) {
          a.iptr = static_cast<intptr_t>(a.value);
          a.width = -2;
          out = &a.iptr;
        } else if constexpr (std::is_same_v<P, uint32_t>) {
          a.u32 = static_cast<uint32_t>(a.value);
          a.width = -3;
          out = &a.u32;
        } else {
          a.i32 = static_cast<int32_t>(a.value);
          a.width = -1;
          out = reinterpret_cast<T>(&a.i32);
        }
        return true;
      default:
        if (a.value == 0) {
          out = nullptr;
          return true;
        }
        return error = "a pointer is expected", false;
    }
  } else {
    return error = "unsupported argument", false;
  }
}

template <class R>
std::string show_result(R r) {
  if constexpr (std::is_same_v<R, const char*>) {
    return r ? Probe::quote(r, true) : "null";
  } else if constexpr (std::is_same_v<R, kzshell::ModuleRef>) {
    if (!r) return "null";
    std::string b = r->path().substr(r->path().rfind('/') + 1);
    if (b.size() > 3 && b.compare(b.size() - 3, 3, ".so") == 0) b.resize(b.size() - 3);
    return b;
  } else if constexpr (std::is_pointer_v<R>) {
    return r ? "ptr" : "null";
  } else {
    return std::to_string(static_cast<long long>(r));
  }
}

// Calls f with the arguments converted to its parameter types.
template <class R, class... A, class F>
bool invoke_typed(F&& f, std::vector<Arg>& args, std::string& result, std::string& error) {
  if (args.size() != sizeof...(A)) return error = "takes " + std::to_string(sizeof...(A)) + " arguments", false;
  std::tuple<std::remove_cv_t<A>...> conv;
  bool ok = true;
  size_t i = 0;
  std::apply([&](auto&... c) { ((ok = ok && convert(args[i], c, error), ++i), ...); }, conv);
  if (!ok) return error = "argument " + std::to_string(i) + ": " + error, false;
  if constexpr (std::is_void_v<R>) {
    std::apply(f, conv);
    result = "none";
  } else {
    result = show_result<R>(std::apply(f, conv));
  }
  return true;
}

template <class R, class... A>
bool invoke(const kzsys::WrapFn<R(A...)>& f, std::vector<Arg>& args, std::string& result, std::string& error) {
  return invoke_typed<R, A...>(f, args, result, error);
}
template <class R, class... A>
bool invoke(R (*f)(A...), std::vector<Arg>& args, std::string& result, std::string& error) {
  if (!f) return error = "the entry is empty", false;
  return invoke_typed<R, A...>(f, args, result, error);
}

using Call = std::function<bool(std::vector<Arg>&, std::string& result, std::vector<std::string>& items,
                                std::string& error)>;
// The tables of entries, forwarders and exports hold plain functions (a
// std::function per entry would compile a handler for each of hundreds).
using CallFn = bool (*)(std::vector<Arg>&, std::string& result, std::vector<std::string>& items, std::string& error);
using ExportCall = bool (*)(void*, std::vector<Arg>&, std::string& result, std::string& error);

// The host's entry tables.
std::map<std::string, CallFn>& entry_calls() {
  static std::map<std::string, CallFn> m = [] {
    std::map<std::string, CallFn> t;
#define ENTRY_(name, ...)                                                                                   \
  t[#name] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {         \
    return invoke(ENTRY_TABLE_().name, a, r, e);                                                          \
  };
#define ENTRY_TABLE_ ShellApp::frame_entries
    KZ_FRM_ENTRIES(ENTRY_)
#undef ENTRY_TABLE_
#define ENTRY_TABLE_ ShellApp::debugger_entries
    KZ_DEBE_ENTRIES(ENTRY_)
#undef ENTRY_TABLE_
#undef ENTRY_
    return t;
  }();
  return m;
}

// The forwarders of the three wrappers.
std::map<std::string, CallFn>& wrap_calls() {
  static std::map<std::string, CallFn> m = [] {
    std::map<std::string, CallFn> t;
#define WRAP_(name, ...)                                                                                    \
  t[#name] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {         \
    return invoke(WRAP_OF_().name, a, r, e);                                                              \
  };
#define WRAP_OF_ kzshell::cmn
    KZ_CMN_NAMES(WRAP_)
#undef WRAP_OF_
#define WRAP_OF_ kzshell::man
    KZ_MAN_NAMES(WRAP_)
#undef WRAP_OF_
#define WRAP_OF_ kzshell::deb
    KZ_DEB_NAMES(WRAP_)
#undef WRAP_OF_
#undef WRAP_
    return t;
  }();
  return m;
}

// Module exports with a known signature (the others are called with
// pointer-sized arguments).
std::map<std::string, ExportCall>& export_calls() {
  static std::map<std::string, ExportCall> m = [] {
    std::map<std::string, ExportCall> t;
    using kzshell::ModuleRef;
    using kzshell::FrameEntryTable;
    using kzshell::DebuggerEntryTable;
#define EXPORT_(name, result, args, ...)                                                  \
  t[#name] = [](void* p, std::vector<Arg>& a, std::string& r, std::string& e) {         \
    return invoke(reinterpret_cast<result(*) args>(p), a, r, e);                        \
  };
    KZ_ADDIN_EXPORTS(EXPORT_)
    KZ_CMN_NAMES(EXPORT_)
    KZ_MAN_NAMES(EXPORT_)
    KZ_DEB_NAMES(EXPORT_)
    KZ_FANOUT_NAMES(EXPORT_)
    KZ_CMNMAN_EXTRA_NAMES(EXPORT_)
    KZ_CMN_EXPORTS(EXPORT_)
    KZ_FRM_ENTRIES(EXPORT_)
    KZ_DEBE_ENTRIES(EXPORT_)
    EXPORT_(YciManDLLErrScan, int32_t, (const char*, kzshell::ErrorScanResult*))
    EXPORT_(YciManDLLSetKernelSource, void, ())
    // The aids' build of cmnmod: its setup file's entries.
    EXPORT_(CmnSetupWriteInt, int32_t, (const char*, const char*, const char*, int32_t))
    EXPORT_(CmnSetupDefaultPath, const char*, ())
    EXPORT_(FakeSet, void, (const char*))
    EXPORT_(FakeBox, int32_t, (const char*))
#undef EXPORT_
    return t;
  }();
  return m;
}

// The application's interfaces.
std::map<std::string, Call>& app_calls() {
  static std::map<std::string, Call> m = [] {
    std::map<std::string, Call> t;
    auto history = [](long long which) -> kzshell::HistoryList* {
      ShellApp& a = *ShellApp::current();
      switch (which) {
        case 0: return &a.find_strings();
        case 1: return &a.find_dirs();
        case 2: return &a.find_types();
        default: return nullptr;
      }
    };
    auto fn = [](auto f) {
      return [f](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {
        return invoke(+f, a, r, e);
      };
    };
    // Histories: list 0 strings, 1 directories, 2 file types.
    t["GetHistory"] = [history](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {
      if (a.empty() || a[0].kind != Arg::integer || !history(a[0].value)) return e = "list 0, 1 or 2 expected", false;
      kzshell::HistoryList* h = history(a[0].value);
      std::vector<Arg> rest(a.begin() + 1, a.end());
      const bool ok = invoke_typed<int32_t, int32_t, char*, int32_t>(
          [h](int32_t i, char* b, int32_t n) { return h->get(i, b, n); }, rest, r, e);
      std::copy(rest.begin(), rest.end(), a.begin() + 1);
      return ok;
    };
    t["AddHistory"] = [history](std::vector<Arg>& a, std::string& r, std::vector<std::string>& items,
                                std::string& e) {
      if (a.size() != 2 || a[0].kind != Arg::integer || !history(a[0].value) || a[1].kind != Arg::text)
        return e = "list and text expected", false;
      history(a[0].value)->add(a[1].str);
      for (const auto& s : history(a[0].value)->items()) items.push_back(s);
      r = "none";
      return true;
    };
    t["AddRecentSource"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>& items, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::text) return e = "a path expected", false;
      ShellApp::current()->recent_sources().add(a[0].str);
      for (const auto& s : ShellApp::current()->recent_sources().items()) items.push_back(s);
      r = "none";
      return true;
    };
    t["RecentSources"] = [](std::vector<Arg>&, std::string& r, std::vector<std::string>& items, std::string&) {
      for (const auto& s : ShellApp::current()->recent_sources().items()) items.push_back(s);
      r = "none";
      return true;
    };
    // The debugger's source windows as its exports enumerate them, then
    // the active one ("-" when none is).
    t["SourceWindows"] = [](std::vector<Arg>&, std::string& r, std::vector<std::string>& items, std::string&) {
      intptr_t position = kzshell::deb().YiDebGetFirstSourceWindow();
      for (int guard = 0; position && guard < 1000; ++guard) {
        const intptr_t name = kzshell::deb().YiDebGetNextSourceWindow(&position);
        items.push_back(name ? reinterpret_cast<const char*>(name) : "");
      }
      const intptr_t active = kzshell::deb().YiDebGetActiveSourceWindow();
      items.push_back(std::string("active ") + (active ? reinterpret_cast<const char*>(active) : "-"));
      r = "none";
      return true;
    };
    t["RecentProjects"] = [](std::vector<Arg>&, std::string& r, std::vector<std::string>& items, std::string&) {
      items = ShellApp::current()->recent_projects();
      r = "none";
      return true;
    };
    t["AddFileArgument"] = fn([](const char* p) { ShellApp::current()->add_file_argument(p ? p : ""); });
    t["ProcessFileArguments"] = fn([]() { return ShellApp::current()->process_file_arguments(); });
    t["SetPendingMessage"] = fn([](uint32_t c) { return ShellApp::current()->set_pending(c); });
    t["SetPendingMessageNamed"] =
        fn([](uint32_t c, const char* s) { return ShellApp::current()->set_pending(c, s ? s : ""); });
    t["FormatPendingMessage"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::integer) return e = "suppress flag expected", false;
      uint32_t id = 0;
      r = Probe::quote(ShellApp::current()->format_pending(a[0].value != 0, &id), false) + " " + std::to_string(id);
      return true;
    };
    t["ShowPendingMessage"] = fn([]() { return ShellApp::current()->show_pending(); });
    t["OpenWorkspace"] = fn([](int32_t flags, const char* text, int32_t value) {
      return ShellApp::current()->open_workspace(flags, text, value);
    });
    t["NewWorkspace"] = fn([]() { return ShellApp::current()->new_workspace(); });
    t["VersionText"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>& items, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::text) return e = "a path expected", false;
      const kzshell::VersionRecord v = kzshell::read_version(a[0].str);
      r = Probe::quote(kzshell::version_text(v), false);
      items = {std::to_string(v.v[0]) + " " + std::to_string(v.v[1]) + " " + std::to_string(v.v[2]) + " " +
                   std::to_string(v.v[3]),
               v.product_name, v.internal_name};
      return true;
    };
    t["ProgramTitle"] = [](std::vector<Arg>&, std::string& r, std::vector<std::string>&, std::string&) {
      r = Probe::quote(ShellApp::current()->program_title(), false);
      return true;
    };
    t["ModuleInfo"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>& items, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::integer) return e = "a slot expected", false;
      std::string p, v, n, i;
      if (!ShellApp::current()->module_info(static_cast<int>(a[0].value), p, v, n, i)) {
        r = "-1";
        return true;
      }
      r = "0";
      items = {p, v, n, i};
      return true;
    };
    t["HelpFiles"] = [](std::vector<Arg>&, std::string& r, std::vector<std::string>& items, std::string&) {
      ShellApp::current()->find_help_files();
      items = {ShellApp::current()->main_help(), ShellApp::current()->command_help()};
      r = "none";
      return true;
    };
    t["SupportText"] = [](std::vector<Arg>&, std::string& r, std::vector<std::string>&, std::string&) {
      r = Probe::quote(ShellApp::current()->find_support_text(), false);
      return true;
    };
    t["CpuInfo"] = [](std::vector<Arg>&, std::string& r, std::vector<std::string>& items, std::string&) {
      ShellApp::current()->update_cpu_info();
      items = {ShellApp::current()->cpu_info_path(), ShellApp::current()->cpu_info_version()};
      r = "none";
      return true;
    };
    // The shell's path functions: a text result prints from its position.
    t["FindExtension"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::text) return e = "a path expected", false;
      const char* dot = kzshell::find_extension(a[0].str.c_str());
      r = dot ? Probe::quote(dot, false) : "null";
      return true;
    };
    t["QuotePath"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::text) return e = "a path expected", false;
      r = Probe::quote(kzshell::quote_path(a[0].str), false);
      return true;
    };
    t["SearchPathList"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>& items, std::string& e) {
      if (a.size() != 2 || a[0].kind != Arg::text || a[1].kind != Arg::text)
        return e = "a folder list and a file name expected", false;
      std::string name = a[1].str;
      r = kzshell::search_path_list(a[0].str.c_str(), name) ? "1" : "0";
      items = {name};
      return true;
    };
    // The key table and the customise table; SjisLeadLength, CopyTextToClipboard.
    auto keys = [] { return &ShellApp::current()->keys(); };
    auto table = [] { return &ShellApp::current()->customise(); };
    t["KeyText"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {
      if (a.size() != 4) return e = "key code, shift, ctrl, alt expected", false;
      kzshell::KeyStroke k{static_cast<uint16_t>(a[0].value), a[1].value != 0, a[2].value != 0, a[3].value != 0};
      r = Probe::quote(kzshell::key_text(k), false);
      return true;
    };
    t["ParseKeyText"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>& items, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::text) return e = "a key text expected", false;
      const kzshell::KeyStroke k = kzshell::parse_key_text(a[0].str);
      r = std::to_string(k.code);
      items = {std::to_string(k.shift) + " " + std::to_string(k.ctrl) + " " + std::to_string(k.alt)};
      return true;
    };
    t["LookupCurrent"] = fn([](uint32_t code) {
      return ShellApp::current()->keys().lookup_current(code, kzui::key_held(kzui::kVkShift),
                                                       kzui::key_held(kzui::kVkControl), kzui::key_held(kzui::kVkMenu));
    });
    t["LookupFlags"] = fn([](uint32_t code, int32_t s, int32_t c, int32_t al) {
      return ShellApp::current()->keys().lookup_flags(code, s != 0, c != 0, al != 0);
    });
    t["SetDefault"] = fn([](uint32_t code, int32_t s, int32_t c, int32_t al, int32_t id) {
      return static_cast<int32_t>(ShellApp::current()->keys().set_default(code, s != 0, c != 0, al != 0, id));
    });
    t["SetCurrent"] = fn([](uint32_t code, int32_t s, int32_t c, int32_t al, int32_t id, int32_t ask) {
      ShellApp& app = *ShellApp::current();
      std::function<bool()> question;
      if (ask)
        question = [&app] {
          return kzui::message_box(QString::fromStdString(app.ui_text(8110)), QString(), kzui::kMbOkCancel) ==
                 kzui::kIdOk;
        };
      return static_cast<int32_t>(app.keys().set_current(code, s != 0, c != 0, al != 0, id, question));
    });
    t["ResetToDefaults"] = fn([]() { ShellApp::current()->keys().reset_to_defaults(); });
    t["KeysOfCommand"] = [keys](std::vector<Arg>& a, std::string& r, std::vector<std::string>& items, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::integer) return e = "a command id expected", false;
      const auto list = keys()->keys_of(static_cast<int32_t>(a[0].value));
      for (const kzshell::KeyStroke& k : list) items.push_back(kzshell::key_text(k));
      r = std::to_string(list.size());
      return true;
    };
    t["CountKeysOfCommand"] = fn([](int32_t id) { return ShellApp::current()->keys().count_keys_of(id); });
    t["MenuTextWithKey"] = [keys](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {
      if (a.size() != 2 || a[0].kind != Arg::integer || a[1].kind != Arg::text) return e = "id and text expected", false;
      r = Probe::quote(keys()->menu_text_with_key(static_cast<int32_t>(a[0].value), a[1].str), false);
      return true;
    };
    t["ChangedKeys"] = [keys, table](std::vector<Arg>&, std::string& r, std::vector<std::string>& items, std::string&) {
      for (const auto& [k, id] : keys()->changed()) items.push_back(kzshell::key_text(k) + "=" + table()->name_of_command(id));
      r = std::to_string(items.size());
      return true;
    };
    t["NameOfCommand"] = [table](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::integer) return e = "a command id expected", false;
      r = Probe::quote(table()->name_of_command(static_cast<int32_t>(a[0].value)), false);
      return true;
    };
    t["CommandOfName"] = fn([](const char* name) { return ShellApp::current()->customise().command_of_name(name ? name : ""); });
    t["StateOfCommand"] = fn([](int32_t id) { return ShellApp::current()->customise().state_of_command(id); });
    t["AddinMenu"] = [table](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::integer) return e = "an index expected", false;
      const auto& menus = table()->addin_menus();
      const size_t i = static_cast<size_t>(a[0].value);
      r = a[0].value >= 0 && i < menus.size() ? std::to_string(menus[i].slot) + " " + Probe::quote(menus[i].title, false)
                                              : "null";
      return true;
    };
    t["NextFunction"] = [table](std::vector<Arg>& a, std::string& r, std::vector<std::string>& items, std::string& e) {
      // (kind, position): the entry and the position behind it; a kind
      // below 0 walks the add-in functions of that slot.
      if (a.size() != 2 || a[0].kind != Arg::integer || a[1].kind != Arg::integer) return e = "kind and position expected", false;
      size_t pos = static_cast<size_t>(a[1].value);
      kzshell::CustomizeTable::Function f;
      const bool found = a[0].value < 0 ? table()->next_addin_function(static_cast<int32_t>(-a[0].value), pos, f)
                                        : table()->next_function(static_cast<int>(a[0].value), pos, f);
      r = found ? "1" : "0";
      if (found) items = {f.name + " " + std::to_string(f.id) + " " + std::to_string(f.state) + " " + std::to_string(pos)};
      return true;
    };
    t["SjisLeadLength"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::text) return e = "a text expected", false;
      r = std::to_string(kzshell::sjis_lead_length(a[0].str.c_str()));
      return true;
    };
    t["CopyTextToClipboard"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>& items, std::string& e) {
      if (a.size() != 1 || a[0].kind != Arg::text) return e = "a text expected", false;
      r = kzshell::copy_text_to_clipboard(a[0].str) ? "1" : "0";
      items = {QApplication::clipboard()->text().toStdString()};
      return true;
    };
    t["SaveSettings"] = fn([]() { ShellApp::current()->save_settings(); });
    t["LoadSettings"] = fn([]() { ShellApp::current()->load_settings(); });
    t["SetFullReport"] = fn([](int32_t on) { ShellApp::current()->set_full_report(on != 0); });
    t["FullReport"] = fn([]() { return static_cast<int32_t>(ShellApp::current()->full_report() ? 1 : 0); });
    t["WorkspaceName"] = [](std::vector<Arg>&, std::string& r, std::vector<std::string>& items, std::string&) {
      std::string n;
      r = std::to_string(ShellApp::current()->workspace_name(n));
      items = {n};
      return true;
    };
    t["EditFanout"] = [](std::vector<Arg>& a, std::string& r, std::vector<std::string>&, std::string& e) {
      if (a.size() != 2 || a[0].kind != Arg::text || a[1].kind != Arg::integer)
        return e = "an export name and a value expected", false;
      r = std::to_string(ShellApp::current()->edit_fanout(a[0].str.c_str(), static_cast<int32_t>(a[1].value)));
      return true;
    };
    t["DisposeFileParameter"] = fn([](const char* p) { return ShellApp::current()->dispose_file_parameter(p); });
    t["PreTranslateMessage"] = fn([]() { return ShellApp::current()->pre_translate_message(nullptr); });
    t["MainWindowState"] = [](std::vector<Arg>&, std::string& r, std::vector<std::string>&, std::string& e) {
      kzshell::ShellFrame* f = ShellApp::current()->frame();
      if (!f) return e = "no main window", false;
      r = Probe::quote(f->isMinimized() ? "minimised" : f->isMaximized() ? "maximised" : f->isVisible() ? "shown" : "hidden", false);
      return true;
    };
    t["OnCmdMsg"] = fn([](uint32_t id) { return ShellApp::current()->on_cmd_msg(id, 0, nullptr, nullptr); });
    return t;
  }();
  return m;
}

// A call of an export of unknown signature: pointer-sized arguments.
bool raw_call(void* p, std::vector<Arg>& args, std::string& result, std::string& error) {
  intptr_t v[6] = {0, 0, 0, 0, 0, 0};
  if (args.size() > 6) return error = "at most 6 arguments", false;
  for (size_t i = 0; i < args.size(); ++i)
    if (!convert(args[i], v[i], error)) {
      void* q = nullptr;
      error.clear();
      if (!convert(args[i], q, error)) return false;
      v[i] = reinterpret_cast<intptr_t>(q);
    }
  using F = intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
  result = std::to_string(static_cast<int32_t>(reinterpret_cast<F>(p)(v[0], v[1], v[2], v[3], v[4], v[5])));
  return true;
}

}  // namespace

bool Probe::call(const std::vector<std::string>& words, std::string& error) {
  if (words.size() < 2) return error = "call NAME ARG...", false;
  std::string target = words[1], prefix;
  const size_t colon = target.find(':');
  if (colon != std::string::npos) {
    prefix = target.substr(0, colon);
    target = target.substr(colon + 1);
  }
  std::vector<Arg> args(words.size() - 2);
  for (size_t i = 2; i < words.size(); ++i)
    if (!parse_arg(words[i], args[i - 2], error)) return false;
  std::string result;
  std::vector<std::string> items;
  bool ok;
  if (prefix == "app") {
    auto it = app_calls().find(target);
    if (it == app_calls().end()) return error = "no application interface " + target, false;
    ok = it->second(args, result, items, error);
  } else if (prefix.empty() || prefix == "wrap") {
    auto& entries = entry_calls();
    auto& wraps = wrap_calls();
    if (prefix.empty() && entries.count(target)) {
      ok = entries[target](args, result, items, error);
    } else if (wraps.count(target)) {
      ok = wraps[target](args, result, items, error);
    } else {
      return error = "no entry or forwarder " + target, false;
    }
  } else {
    long long slot;
    if (!parse_int(prefix, slot)) return error = "bad slot: " + prefix, false;
    void* p = app_.export_of(static_cast<int>(slot), target.c_str());
    if (!p) return error = "slot " + prefix + " has no " + target, false;
    auto it = export_calls().find(target);
    ok = it != export_calls().end() ? it->second(p, args, result, error) : raw_call(p, args, result, error);
  }
  if (!ok) return false;
  out("result " + result);
  for (const Arg& a : args) {
    if (a.kind == Arg::out) {
      const long long v = a.width == -2 ? a.iptr : a.width == -3 ? a.u32 : a.i32;
      out("out " + std::to_string(v));
    } else if (a.kind == Arg::buf) {
      if (a.width > 0) {
        for (size_t i = 0, f = 0; i < a.bytes.size(); i += static_cast<size_t>(a.width), ++f) {
          const size_t end = std::min(a.bytes.size(), i + static_cast<size_t>(a.width));
          std::string t(a.bytes.data() + i, end - i);
          t.resize(std::strlen(t.c_str()));
          out("buf[" + std::to_string(f) + "] " + quote(t, true));
        }
      } else {
        std::string t(a.bytes.data(), a.bytes.size());
        t.resize(std::strlen(t.c_str()));
        out("buf " + quote(t, true));
      }
    }
  }
  for (const std::string& i : items) out("item " + quote(i, true));
  return true;
}

}  // namespace ideprobe

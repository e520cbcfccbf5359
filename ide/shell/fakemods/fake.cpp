// A fake IDE module for the host's tests. Every export of the add-in module
// interface and of the wrapper lists writes one line to standard output:
//   fake FILE NAME ARG...
// (FILE the module's base name; integers decimal, texts quoted, module
// handles by their file or null, other pointers ptr or null). What a call
// answers comes from NAME=VALUE lines of FILE.fake beside the module and of
// FakeSet(line), later lines winning: an integer, "TEXT" (copied into the
// first text buffer, answer 1), NAME[I]=... for the call whose index
// argument is I. Without an answer a call gives 0; InitInstance and
// CanCloseModule give 1.
//
// Builds: FAKE_VERSION=MAJOR,MINOR gives version data (FAKE_ENGLISH_ONLY:
// the English block only); FAKE_EXPORTS the interface; FAKE_UI the export
// FakeBox(text), which shows a box through the framework; FAKE_EDIT the
// edit answers of cmnmod's fan-outs and the window fonts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <type_traits>

#include "kzshell/chooser.h"
#include "kzshell/names.h"
#include "kzsys/module.h"
#include "kzsys/version.h"

#ifdef FAKE_UI
#include <QString>

#include "kzui/services.h"
#endif

#define FAKE_API extern "C" __attribute__((visibility("default")))

#ifdef FAKE_VERSION
#define FAKE_STR_(x) #x
#define FAKE_STR(x) FAKE_STR_(x)
#define FAKE_VERSION_TEXT_(a, b) FAKE_STR(a) ", " FAKE_STR(b) ", 0, 0"
#define FAKE_VERSION_TEXT(v) FAKE_VERSION_TEXT_(v)
#define FAKE_FIRST_(a, b) a
#define FAKE_SECOND_(a, b) b
#define FAKE_FIRST(v) FAKE_FIRST_(v)
#define FAKE_SECOND(v) FAKE_SECOND_(v)
extern "C" KZ_VERSION_SECTION const kzsys::VersionBlock kz_version_block = {
    {'K', 'Z', 'V', 'E', 'R', 'S', '1', 0},
    {FAKE_FIRST(FAKE_VERSION), FAKE_SECOND(FAKE_VERSION), 0, 0},
#ifdef FAKE_ENGLISH_ONLY
    {0x0409, 0, 0, 0},
#else
    {0x0411, 0x0409, 0, 0},
#endif
    FAKE_VERSION_TEXT(FAKE_VERSION),
    FAKE_VERSION_TEXT(FAKE_VERSION),
    "Fake module",
    "fake",
    "Korvane",
    "(C) Korvane"};
#endif

#ifdef FAKE_EXPORTS
namespace {

std::string base_of(const std::string& path) {
  std::string b = path.substr(path.rfind('/') + 1);
  if (b.size() > 3 && b.compare(b.size() - 3, 3, ".so") == 0) b.resize(b.size() - 3);
  return b;
}

const std::string& self_path() {
  static const std::string p = kzsys::own_module_file();
  return p;
}
const std::string& self() {
  static const std::string b = base_of(self_path());
  return b;
}

std::string quote(const char* s) {
  if (!s) return "null";
  std::string out = "\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
    switch (*p) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (*p < 0x20 || *p >= 0x7F) {
          char b[8];
          std::snprintf(b, sizeof b, "\\x%02X", *p);
          out += b;
        } else {
          out += static_cast<char>(*p);
        }
    }
  }
  return out + "\"";
}

// The answers, by name or name[index].
std::map<std::string, std::string>& answers() {
  static std::map<std::string, std::string>* a = [] {
    auto* m = new std::map<std::string, std::string>();
    const std::string& p = self_path();
    std::ifstream in(p.substr(0, p.rfind('/') + 1) + self() + ".fake");
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t eq = line.find('=');
      if (eq != std::string::npos && line[0] != '#') (*m)[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return m;
  }();
  return *a;
}

std::string unquote(const std::string& v) {
  std::string out;
  for (size_t i = 1; i + 1 < v.size(); ++i) {
    if (v[i] == '\\' && i + 2 < v.size()) {
      const char c = v[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      out += v[i];
    }
  }
  return out;
}

// The frame entry table the host handed over (YciCmnSetMainEntry).
const kzshell::FrameEntryTable* g_frame_table = nullptr;

template <class T>
void append(std::string& line, T v) {
  line += ' ';
  if constexpr (std::is_same_v<T, kzshell::ModuleRef>) {
    line += v ? base_of(v->path()) : "null";
  } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
    line += quote(v);
  } else if constexpr (std::is_same_v<T, const kzshell::FrameEntryTable*>) {
    if (v) g_frame_table = v;
    int32_t a = -1, b = -1;
    if (v && v->YciFrmGetVersion) v->YciFrmGetVersion(&a, &b);
    line += std::to_string(a) + "." + std::to_string(b);
  } else if constexpr (std::is_same_v<T, const kzshell::DebuggerEntryTable*>) {
    int32_t a = -1, b = -1;
    if (v && v->YciDebGetVersion) v->YciDebGetVersion(&a, &b);
    line += std::to_string(a) + "." + std::to_string(b);
  } else if constexpr (std::is_pointer_v<T>) {
    line += v ? "ptr" : "null";
  } else {
    line += std::to_string(static_cast<long long>(v));
  }
}

// The index argument: an in/out counter, else the first integer.
template <class... A>
bool index_of(long long& index, A... a) {
  bool found = false;
  auto counter = [&](auto v) {
    using T = decltype(v);
    if constexpr (std::is_same_v<T, int32_t*> || std::is_same_v<T, intptr_t*>) {
      if (!found && v) {
        index = *v;
        found = true;
      }
    }
  };
  (counter(a), ...);
  (void)counter;
  if (found) return true;
  auto integer = [&](auto v) {
    if constexpr (std::is_integral_v<decltype(v)>) {
      if (!found) {
        index = static_cast<long long>(v);
        found = true;
      }
    }
  };
  (integer(a), ...);
  (void)integer;
  return found;
}

template <class... A>
char* first_buffer(A... a) {
  char* out = nullptr;
  auto pick = [&](auto v) {
    if constexpr (std::is_same_v<decltype(v), char*>)
      if (!out) out = v;
  };
  (pick(a), ...);
  (void)pick;
  return out;
}

template <class R>
R integer_answer(long long n) {
  if constexpr (std::is_integral_v<R>)
    return static_cast<R>(n);
  else
    return R{};
}

// "ID|FILE|BACKUP" into the three buffers; the index advances.
int32_t backup_answer(const std::string& v, int32_t* index, char* id, char* file, char* backup) {
  const std::string t = unquote(v);
  const size_t a = t.find('|'), b = a == std::string::npos ? a : t.find('|', a + 1);
  if (b == std::string::npos) return 0;
  std::strcpy(id, t.substr(0, a).c_str());
  std::strcpy(file, t.substr(a + 1, b - a - 1).c_str());
  std::strcpy(backup, t.substr(b + 1).c_str());
  ++*index;
  return 1;
}

#ifdef FAKE_CUSTOMISE
void* fake_toolbar(const char* name);
#endif

template <class R, class... A>
R fake_call(const char* name, A... a) {
  std::string line = "fake " + self() + " " + name;
  (append(line, a), ...);
  if constexpr (sizeof...(A) == 2 && (std::is_same_v<A, void*> && ...)) {
    // Copy data: who sent it and what it holds.
    if (std::strcmp(name, "OnCopyData") == 0) {
      const auto args = std::make_tuple(a...);
      if (auto* from = static_cast<const kzshell::CopySender*>(std::get<0>(args)))
        line += std::string(" from ") + from->cls + " " + quote(from->title);
      if (auto* d = static_cast<const kzshell::CopyData*>(std::get<1>(args)))
        line += " " + std::to_string(d->tag) + " " + quote(std::string(static_cast<const char*>(d->data), d->size).c_str());
    }
  }
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  const auto& m = answers();
  auto it = m.end();
  long long index = 0;
  if (index_of(index, a...)) it = m.find(std::string(name) + "[" + std::to_string(index) + "]");
  if (it == m.end()) it = m.find(name);
  if (it == m.end()) {
    if (std::strcmp(name, "InitInstance") == 0 || std::strcmp(name, "CanCloseModule") == 0)
      return integer_answer<R>(1);
    return integer_answer<R>(0);
  }
  const std::string& v = it->second;
  if constexpr (sizeof...(A) == 4 && std::is_same_v<R, int32_t>) {
    if (std::strcmp(name, "YciCmnGetInfBackupFile") == 0) {
      auto args = std::make_tuple(a...);
      if constexpr (std::is_same_v<std::tuple_element_t<0, decltype(args)>, int32_t*>)
        return backup_answer(v, std::get<0>(args), std::get<1>(args), std::get<2>(args), std::get<3>(args));
    }
  }
#ifdef FAKE_CUSTOMISE
  if constexpr (std::is_same_v<R, void*>) {
    // NAME=toolbar: a tool bar of the host's main window, one per name.
    if (v == "toolbar") return fake_toolbar(name);
  }
#endif
  if (!v.empty() && v[0] == '"') {
    static std::map<std::string, std::string> texts;
    std::string& t = texts[name];
    t = unquote(v);
    if (char* b = first_buffer(a...)) std::strcpy(b, t.c_str());
    if constexpr (std::is_same_v<R, const char*>) {
      // A text answer moves an in/out index on to the next entry.
      bool moved = false;
      auto advance = [&](auto v) {
        if constexpr (std::is_same_v<decltype(v), int32_t*>)
          if (!moved && v) ++*v, moved = true;
      };
      (advance(a), ...);
      (void)advance;
      return t.c_str();
    }
    else
      return integer_answer<R>(1);
  }
  return integer_answer<R>(std::strtoll(v.c_str(), nullptr, 0));
}

}  // namespace
#endif

// Parameter lists from the lists' type lists.
#define FAKE_CAT_(a, b) a##b
#define FAKE_CAT(a, b) FAKE_CAT_(a, b)
#define FAKE_NARGS_(a, b, c, d, e, f, g, N, ...) N
#define FAKE_NARGS(...) FAKE_NARGS_(__VA_ARGS__ __VA_OPT__(, ) 7, 6, 5, 4, 3, 2, 1, 0)
#define FAKE_P0()
#define FAKE_P1(a) a p0
#define FAKE_P2(a, b) a p0, b p1
#define FAKE_P3(a, b, c) a p0, b p1, c p2
#define FAKE_P4(a, b, c, d) a p0, b p1, c p2, d p3
#define FAKE_P5(a, b, c, d, e) a p0, b p1, c p2, d p3, e p4
#define FAKE_P6(a, b, c, d, e, f) a p0, b p1, c p2, d p3, e p4, f p5
#define FAKE_P7(a, b, c, d, e, f, g) a p0, b p1, c p2, d p3, e p4, f p5, g p6
#define FAKE_N0
#define FAKE_N1 , p0
#define FAKE_N2 , p0, p1
#define FAKE_N3 , p0, p1, p2
#define FAKE_N4 , p0, p1, p2, p3
#define FAKE_N5 , p0, p1, p2, p3, p4
#define FAKE_N6 , p0, p1, p2, p3, p4, p5
#define FAKE_N7 , p0, p1, p2, p3, p4, p5, p6
#define FAKE_PARAMS(...) FAKE_CAT(FAKE_P, FAKE_NARGS(__VA_ARGS__))(__VA_ARGS__)
#define FAKE_NAMES(...) FAKE_CAT(FAKE_N, FAKE_NARGS(__VA_ARGS__))

#define FAKE_DEF(name, result, args, ...) \
  FAKE_API result name(FAKE_PARAMS args) { return fake_call<result>(#name FAKE_NAMES args); }

#ifdef FAKE_EXPORTS
using namespace kzshell;
KZ_ADDIN_EXPORTS(FAKE_DEF)
KZ_CMN_NAMES(FAKE_DEF)
KZ_MAN_NAMES(FAKE_DEF)
KZ_DEB_NAMES(FAKE_DEF)
KZ_FANOUT_NAMES(FAKE_DEF)
KZ_CMNMAN_EXTRA_NAMES(FAKE_DEF)

// The frame's key texts, passed on as the common module does (not logged:
// every menu update asks).
FAKE_API int32_t YciFrmGetDefineKeyString(uint32_t id, char* buffer) {
  return g_frame_table && g_frame_table->YciFrmGetDefineKeyString ? g_frame_table->YciFrmGetDefineKeyString(id, buffer)
                                                                  : 0;
}

// The error scan: a line starting NAME(DIGITS) gives file and line (flags
// 3), a [KEY] in it the help keyword (flag 4).
FAKE_API int32_t YciManDLLErrScan(const char* line, kzshell::ErrorScanResult* r) {
  fake_call<void>("YciManDLLErrScan", line);
  static std::string file, key;
  if (!line || !r) return 0;
  int32_t flags = 0;
  const std::string t = line;
  const size_t open = t.find('(');
  if (open != std::string::npos && open > 0) {
    size_t k = open + 1;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    if (k > open + 1 && k < t.size() && t[k] == ')') {
      file = t.substr(0, open);
      r->fileName = file.c_str();
      r->lineNumber = std::atoi(t.c_str() + open + 1);
      flags |= 3;
    }
  }
  const size_t lb = t.find('['), rb = lb == std::string::npos ? lb : t.find(']', lb);
  if (rb != std::string::npos && rb > lb + 1) {
    key = t.substr(lb + 1, rb - lb - 1);
    r->helpKeyword = key.c_str();
    flags |= 4;
  }
  return flags;
}

#ifdef FAKE_EDIT
// The edit answers of the fan-outs (NAME[ONLYIFFOCUSED]=N answers one pass)
// and the find settings.
FAKE_API int32_t EditFindText(const char* t, int32_t only, int32_t down, int32_t match_case) {
  return fake_call<int32_t>("EditFindText", only, t, down, match_case);
}
FAKE_API int32_t EditBookMarkSet(int32_t only, int32_t doit) { return fake_call<int32_t>("EditBookMarkSet", only, doit); }
FAKE_API int32_t EditBookMarkCurNext(int32_t only, int32_t dir, int32_t doit) {
  return fake_call<int32_t>("EditBookMarkCurNext", only, dir, doit);
}
FAKE_API int32_t EditBookMarkNext(int32_t only, int32_t dir, int32_t doit) {
  return fake_call<int32_t>("EditBookMarkNext", only, dir, doit);
}
FAKE_API int32_t EditBookMarkCurAllClear(int32_t only, int32_t doit) {
  return fake_call<int32_t>("EditBookMarkCurAllClear", only, doit);
}
FAKE_API void SetFindStartPos(int32_t v) { fake_call<void>("SetFindStartPos", v); }
FAKE_API void SetFindWord(int32_t v) { fake_call<void>("SetFindWord", v); }
FAKE_API void SetFindReg(int32_t v) { fake_call<void>("SetFindReg", v); }
FAKE_API void SetFindAmbig(int32_t v) { fake_call<void>("SetFindAmbig", v); }
FAKE_API void SetFindDirect(int32_t v) { fake_call<void>("SetFindDirect", v); }
FAKE_API void SetFindCase(int32_t v) { fake_call<void>("SetFindCase", v); }
FAKE_API int32_t FindStringCmd(const char* text) { return fake_call<int32_t>("FindStringCmd", text); }
// The window fonts: GetWindowFont[I]="NAME|FACE|SIZE|DEFFACE|DEFSIZE|FLAGS|ID"
// is entry I; without it the walk ends.
FAKE_API int32_t GetWindowFont(char* name, char* face, int32_t* size, char* def_face, int32_t* def_size,
                               uint32_t* flags, int32_t* counter, int32_t* id) {
  if (!counter) return 0;
  fake_call<void>("GetWindowFont", *counter);
  auto it = answers().find("GetWindowFont[" + std::to_string(*counter) + "]");
  if (it == answers().end()) return 0;
  std::string t = unquote(it->second), f[7];
  for (int i = 0; i < 7; ++i) {
    const size_t bar = t.find('|');
    f[i] = t.substr(0, bar);
    t = bar == std::string::npos ? std::string() : t.substr(bar + 1);
  }
  std::snprintf(name, 128, "%s", f[0].c_str());
  std::snprintf(face, 128, "%s", f[1].c_str());
  std::snprintf(def_face, 128, "%s", f[3].c_str());
  *size = std::atoi(f[2].c_str());
  *def_size = std::atoi(f[4].c_str());
  *flags = static_cast<uint32_t>(std::strtoul(f[5].c_str(), nullptr, 0));
  *id = std::atoi(f[6].c_str());
  ++*counter;
  return 1;
}
FAKE_API void SetWindowFont(const char* name, const char* face, int32_t size, int32_t id) {
  fake_call<void>("SetWindowFont", name, face, size, id);
}
#endif

#ifdef FAKE_CUSTOMISE
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// The menu customisation family: the answers GetCustomizeFunc<KIND>Item[I] =
// "ID|NAME|PROMPT|STATE" are the items; a SetCustomizeFunc<KIND> call reports
// their number as its count; SetCustomizeFuncAddin="TITLE" inserts a menu.
namespace {
int32_t item_count(const char* kind) {
  int32_t n = 0;
  while (answers().count(std::string("GetCustomizeFunc") + kind + "Item[" + std::to_string(n) + "]")) ++n;
  return n;
}
int32_t item_answer(const char* kind, int32_t index, int32_t* id, char* name, char* prompt, int32_t* state) {
  const std::string key = std::string("GetCustomizeFunc") + kind + "Item";
  fake_call<void>(key.c_str(), index);
  auto it = answers().find(key + "[" + std::to_string(index) + "]");
  if (it == answers().end()) return 0;
  std::string t = it->second[0] == '"' ? unquote(it->second) : it->second;
  std::string f[4];
  for (int k = 0; k < 4; ++k) {
    const size_t bar = t.find('|');
    f[k] = t.substr(0, bar);
    t = bar == std::string::npos ? std::string() : t.substr(bar + 1);
  }
  if (id) *id = std::atoi(f[0].c_str());
  if (name) std::snprintf(name, 2048, "%s", f[1].c_str());
  if (prompt) std::snprintf(prompt, 2048, "%s", f[2].c_str());
  if (state) *state = std::atoi(f[3].c_str());
  return 1;
}

// The host's main window (the one with a menu bar).
QMenuBar* host_menu_bar() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w))
      if (m->menuBar()) return m->menuBar();
  return nullptr;
}

void* fake_toolbar(const char* name) {
  static std::map<std::string, QToolBar*> bars;
  QToolBar*& bar = bars[name];
  if (!bar)
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<QMainWindow*>(w)) {
        bar = m->addToolBar(QString::fromUtf8(name));
        bar->show();
        break;
      }
  return bar;
}

// An item carries its command id in the property the host binds.
QAction* command_item(QObject* parent, const std::string& id, const std::string& text) {
  auto* a = new QAction(QString::fromUtf8(text.c_str()), parent);
  a->setProperty("kzCommandId", static_cast<uint32_t>(std::atoi(id.c_str())));
  return a;
}

// SetCustomizeFunc<KIND>Insert="ID|TEXT": an item of the module inserted into
// the menu bar's top-level menu at the position the call names.
void insert_item(const char* kind, int32_t menu, int32_t pos) {
  auto it = answers().find(std::string("SetCustomizeFunc") + kind + "Insert");
  QMenuBar* bar = host_menu_bar();
  if (it == answers().end() || !bar) return;
  const std::string t = unquote(it->second);
  const size_t sep = t.find('|');
  const QList<QAction*> tops = bar->actions();
  if (sep == std::string::npos || menu < 0 || menu >= tops.size() || !tops[menu]->menu()) return;
  QMenu* m = tops[menu]->menu();
  const QList<QAction*> items = m->actions();
  m->insertAction(pos >= 0 && pos < items.size() ? items[pos] : nullptr, command_item(m, t, t.substr(sep + 1)));
}

// The add-in menu: a top-level popup at that position with the add-in items.
void insert_addin_menu(int32_t pos, const std::string& title) {
  QMenuBar* bar = host_menu_bar();
  if (!bar) return;
  auto* popup = new QMenu(QString::fromUtf8(title.c_str()), bar);
  for (int32_t i = 0;; ++i) {
    auto it = answers().find("GetCustomizeFuncAddinItem[" + std::to_string(i) + "]");
    if (it == answers().end()) break;
    const std::string t = unquote(it->second);
    const size_t sep = t.find('|'), end = sep == std::string::npos ? sep : t.find('|', sep + 1);
    popup->addAction(command_item(popup, t, t.substr(sep + 1, end - sep - 1)));
  }
  const QList<QAction*> tops = bar->actions();
  bar->insertMenu(pos >= 0 && pos < tops.size() ? tops[pos] : nullptr, popup);
}
}  // namespace

FAKE_API void SetCustomizeMenu() { fake_call<void>("SetCustomizeMenu"); }
#define FAKE_SET_KIND(kind)                                                    \
  FAKE_API void SetCustomizeFunc##kind(int32_t menu, int32_t pos, int32_t* count) { \
    fake_call<void>("SetCustomizeFunc" #kind, menu, pos);                      \
    insert_item(#kind, menu, pos);                                             \
    if (count) *count = item_count(#kind);                                     \
  }                                                                            \
  FAKE_API int32_t GetCustomizeFunc##kind##Item(int32_t i, int32_t* id, char* name, char* prompt, int32_t* state) { \
    return item_answer(#kind, i, id, name, prompt, state);                     \
  }
FAKE_SET_KIND(File)
FAKE_SET_KIND(Edit)
FAKE_SET_KIND(Project)
FAKE_SET_KIND(Setup)
FAKE_SET_KIND(Window)
FAKE_SET_KIND(Help)
FAKE_API int32_t SetCustomizeFuncView(int32_t menu, int32_t pos, int32_t* count) {
  fake_call<void>("SetCustomizeFuncView", menu, pos);
  insert_item("View", menu, pos);
  const int32_t n = item_count("View");
  if (count) *count = n;
  return n;
}
FAKE_API int32_t GetCustomizeFuncViewItem(int32_t i, int32_t* id, char* name, char* prompt, int32_t* state) {
  return item_answer("View", i, id, name, prompt, state);
}
FAKE_API void SetCustomizeFuncViewBar(int32_t menu, int32_t sub, int32_t pos) {
  fake_call<void>("SetCustomizeFuncViewBar", menu, sub, pos);
}
FAKE_API int32_t SetCustomizeFuncAddin(int32_t pos, int32_t* count, char* title) {
  fake_call<void>("SetCustomizeFuncAddin", pos);
  auto it = answers().find("SetCustomizeFuncAddin");
  if (it == answers().end()) return 0;
  if (title) std::snprintf(title, 2056, "%s", unquote(it->second).c_str());
  if (count) *count = item_count("Addin");
  if (answers().count("SetCustomizeFuncAddinInsert")) insert_addin_menu(pos, unquote(it->second));
  return 1;
}
FAKE_API int32_t GetCustomizeFuncAddinItem(int32_t i, int32_t* id, char* name, char* prompt, int32_t* state) {
  return item_answer("Addin", i, id, name, prompt, state);
}
// GetCustomizeDefaultKey="KEY,SHIFT,CTRL,ALT,ID;..."
FAKE_API int32_t GetCustomizeDefaultKey(int32_t cap, uint16_t* keys, int32_t* shift, int32_t* ctrl, int32_t* alt,
                                        int32_t* ids) {
  fake_call<void>("GetCustomizeDefaultKey", cap);
  auto it = answers().find("GetCustomizeDefaultKey");
  if (it == answers().end()) return 0;
  std::string t = it->second[0] == '"' ? unquote(it->second) : it->second;
  int32_t n = 0;
  size_t pos = 0;
  while (pos < t.size() && n < cap) {
    size_t semi = t.find(';', pos);
    if (semi == std::string::npos) semi = t.size();
    int k = 0, s = 0, c = 0, a = 0, id = 0;
    if (std::sscanf(t.substr(pos, semi - pos).c_str(), "%d,%d,%d,%d,%d", &k, &s, &c, &a, &id) == 5) {
      keys[n] = static_cast<uint16_t>(k), shift[n] = s, ctrl[n] = c, alt[n] = a, ids[n] = id;
      ++n;
    }
    pos = semi + 1;
  }
  return n;
}

// A command's prompt: GetMessageString[ID]="TEXT" fills the host's text.
FAKE_API void GetMessageString(uint32_t id, std::string* text) {
  fake_call<void>("GetMessageString", id);
  auto it = answers().find("GetMessageString[" + std::to_string(id) + "]");
  if (it != answers().end() && text) *text = unquote(it->second);
}

// The VIDA bridge's receiver: logs the message and answers
// zipcbridgeReceivedMessage (the message id is logged as "registered").
FAKE_API intptr_t zipcbridgeReceivedMessage(uint32_t msg, uint64_t wparam, intptr_t lparam) {
  (void)msg;
  return fake_call<intptr_t>("zipcbridgeReceivedMessage", "registered", static_cast<long long>(wparam),
                             static_cast<long long>(lparam));
}

#include <QListWidget>

// The choosers: AddMenuItem[KIND]="TEXT" adds one entry whose value is
// FakeChooserEntry, which logs and answers FakeChooserEntry (default 1).
FAKE_API int32_t FakeChooserEntry() {
  const bool set = answers().count("FakeChooserEntry") != 0;
  const int32_t r = fake_call<int32_t>("FakeChooserEntry");
  return set ? r : 1;
}
FAKE_API void AddMenuItem(int32_t kind, void* list) {
  fake_call<void>("AddMenuItem", kind, list);
  auto it = answers().find("AddMenuItem[" + std::to_string(kind) + "]");
  if (it == answers().end()) return;
  kzui_list_add(list, unquote(it->second).c_str(), reinterpret_cast<intptr_t>(&FakeChooserEntry));
  // AddMenuItemSelect[KIND]=1 moves the selection to this entry.
  if (answers().count("AddMenuItemSelect[" + std::to_string(kind) + "]")) {
    auto* box = static_cast<QListWidget*>(list);
    box->setCurrentRow(box->count() - 1);
  }
}
#endif

// Adds an answer line "NAME=VALUE".
FAKE_API void FakeSet(const char* line) {
  if (!line) return;
  const std::string l = line;
  const size_t eq = l.find('=');
  if (eq != std::string::npos) answers()[l.substr(0, eq)] = l.substr(eq + 1);
}
#endif

#ifdef FAKE_UI
// Shows text in a box of the shared framework; the answer is the button.
FAKE_API int32_t FakeBox(const char* text) { return kzui::message_box(QString::fromUtf8(text ? text : "")); }
#endif

// Key tables, customise table, shell command table and the start-up walk
// over the modules' customisation exports.
#include "kzshell/keys.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "kzsettings/profile.h"

namespace kzshell {

namespace {

constexpr const char* kDeviceSection = "Debugger\\Device";

// The shell's own functions, kind by kind, from the first id of the kind in
// steps of 2; a state other than 129 follows the name after a '/'.
const char* const kFile[] = {"FileNew", "FileNewPrj", "FileNewSrc", "FileOpen", "FileLdPrj",
                             "FileLdSrc", "FileSave", "FileSvPrj", "FileSaveAs", "FileSaveAll",
                             "FilePrint", "FileClose", "FileClosePrj", "FileExit"};
const char* const kEdit[] = {
    "EditUndo", "EditRedo", "EditCut", "EditCopy", "EditPaste", "EditDelete", "EditAllselect",
    "EditFind", "EditFindNext", "EditFindPre", "EditFindFile", "EditReplace", "EditReplNext/128",
    "EditReplPre/128", "EditReplAll/128", "EditJump", "EditJumpErrPre", "EditJumpErrNext",
    "EditJumpErrTop", "EditJumpErrBottom", "EditProperty", "EditAllUndo/130", "EditAllRedo/130",
    "EditBookMark", "EditBookMarkSet", "EditBookMarkCurNext", "EditBookMarkCurPrev",
    "EditBookMarkNext", "EditBookMarkPrev", "EditBookMarkCurAllClear", "EditBookMarkAllClear",
    "EditBookMarkAllClearSrc", "EditBookMarkAllClearMem", "EditFindtool"};
const char* const kView[] = {"ViewProject", "ViewOutput", "ViewCmnbar", "ViewBuildbar",
                             "ViewProjectbar", "ViewStatusBar", "ViewFont", "ViewFindBar", "ViewTab"};
const char* const kProjectTail[] = {"PrjAddprjnew", "PrjAddprjexist", "PrjMember", "PrjMemberDir",
                                    "PrjSetup", "PrjPrjsetup", "PrjCustombuild", "PrjSubprj",
                                    "PrjAddConst", "PrjSetBuildConst", "PrjDepend", "PrjCompile",
                                    "PrjMake", "PrjBuild", "PrjStop"};
const char* const kSetupHead[] = {"SetupDevelop", "SetupTool", "SetupEdit", "SetupErrjump",
                                  "SetupKey", "SetupKeyList"};
const char* const kWindow[] = {"WindowNew", "WindowArrange", "WindowCascade", "WindowTileHorz",
                               "WindowTileVert", "WindowSplit", "WindowRefresh", "WindowRefreshAll",
                               "WindowClose", "WindowCloseAll"};
const char* const kHelp[] = {"HelpContents", "HelpFinder", "HelpSupport", "AppAbout"};

struct Range {
  uint32_t first;
  int rows;
};
constexpr Range kCommandRanges[] = {{33000, 14}, {33100, 34}, {33200, 9}, {33300, 25},
                                    {33400, 38}, {33500, 10}, {33600, 4}};

std::string cut(const char* s, size_t max) { return std::string(s, strnlen(s, max)); }

}  // namespace

std::string key_text(const KeyStroke& k) {
  std::string t;
  if (k.alt) t += "Alt+";
  if (k.shift) t += "Shift+";
  if (k.ctrl) t += "Ctrl+";
  if (k.code >= 112 && k.code <= 135)
    t += "F" + std::to_string(k.code - 111);
  else
    t += static_cast<char>(k.code);
  return t;
}

KeyStroke parse_key_text(const std::string& text) {
  KeyStroke k;
  std::string rest = text;
  auto take = [&rest](const char* prefix) {
    size_t n = std::strlen(prefix);
    if (rest.compare(0, n, prefix) != 0) return false;
    rest.erase(0, n);
    return true;
  };
  k.alt = take("Alt+");
  k.shift = take("Shift+");
  k.ctrl = take("Ctrl+");
  if (rest.size() == 1) {
    k.code = static_cast<unsigned char>(rest[0]);
  } else if (rest.size() > 1 && rest[0] == 'F' && rest.find_first_not_of("0123456789", 1) == std::string::npos &&
             rest.size() <= 4) {
    k.code = static_cast<uint16_t>(std::stoi(rest.substr(1)) + 111);
  } else {
    k = KeyStroke();
  }
  return k;
}

KeyTable::KeyTable() {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) default_[r][c] = kFree;
  // F1 and F4: fixed but for Shift+Ctrl+Alt.
  for (int r : {0, 3})
    for (int c = 0; c < 5; ++c) default_[r][c] = kFixed;
  // Letters: no modifier and Shift are the typing keys.
  for (int r = 24; r < kRows; ++r) default_[r][0] = default_[r][1] = kFixed;
  default_[7][0] = 33342, default_[7][1] = 33344, default_[7][2] = 33346;
  struct Letter {
    char key;
    int32_t ctrl;
    int32_t all;
  } letters[] = {{'A', 33112, 33711}, {'C', 33106, -1},    {'D', -1, 33706},    {'E', -1, 33705},
                 {'I', -1, 33701},    {'K', -1, 33707},    {'L', -1, 33700},    {'O', 33006, -1},
                 {'S', 33012, 33710}, {'T', -1, 33702},    {'V', 33108, 33709}, {'W', -1, 33512},
                 {'X', 33104, 33514}, {'Y', 33102, -1},    {'Z', 33100, 33708}};
  for (const Letter& l : letters) {
    int r = row_of(static_cast<uint16_t>(l.key));
    default_[r][2] = l.ctrl;
    default_[r][5] = l.all;
  }
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) current_[r][c] = default_[r][c] == kFixed ? kFixed : kFree;
}

int KeyTable::row_of(uint16_t code) {
  if (code >= 112 && code <= 135) return code - 112;
  if (code >= 65 && code <= 90) return 24 + code - 65;
  if (code >= 97 && code <= 122) return 24 + code - 97;
  return -1;
}

int KeyTable::column_of(bool shift, bool ctrl, bool alt) {
  if (shift && ctrl && alt) return 5;
  if (alt) return -1;
  if (shift && ctrl) return 4;
  if (shift) return 1;
  if (ctrl) return 2;
  return 0;
}

int KeyTable::held_column(bool shift, bool ctrl, bool alt) {
  if (shift && ctrl && alt) return 5;
  if (shift && ctrl) return 4;
  if (shift) return 1;
  if (ctrl) return 2;
  if (alt) return 3;
  return 0;
}

KeyStroke KeyTable::stroke_of(int row, int column) {
  KeyStroke k;
  k.code = static_cast<uint16_t>(row < 24 ? 112 + row : 65 + row - 24);
  k.shift = column == 1 || column == 4 || column == 5;
  k.ctrl = column == 2 || column == 4 || column == 5;
  k.alt = column == 3 || column == 5;
  return k;
}

int32_t KeyTable::lookup_current(uint32_t code, bool shift, bool ctrl, bool alt) const {
  int r = row_of(static_cast<uint16_t>(code & 0xFFFF));
  if (r < 0) return 0;
  int32_t v = current_[r][held_column(shift, ctrl, alt)];
  return v < 0 ? 0 : v;
}

int32_t KeyTable::lookup_flags(uint32_t code, bool shift, bool ctrl, bool alt) const {
  int r = row_of(static_cast<uint16_t>(code & 0xFFFF));
  int c = column_of(shift, ctrl, alt);
  if (r < 0 || c < 0) return 0;
  int32_t v = current_[r][c];
  return v < 0 ? 0 : v;
}

int KeyTable::set_default(uint32_t code, bool shift, bool ctrl, bool alt, int32_t id) {
  int r = row_of(static_cast<uint16_t>(code & 0xFFFF));
  int c = column_of(shift, ctrl, alt);
  if (r < 0 || c < 0 || default_[r][c] == kFixed) return -1;
  default_[r][c] = id;
  return 0;
}

int KeyTable::set_current(uint32_t code, bool shift, bool ctrl, bool alt, int32_t id,
                          const std::function<bool()>& ask) {
  int r = row_of(static_cast<uint16_t>(code & 0xFFFF));
  int c = column_of(shift, ctrl, alt);
  if (r < 0 || c < 0 || current_[r][c] == kFixed) return -1;
  if (ask && current_[r][c] != kFree && id != kFree && !ask()) return 0;
  current_[r][c] = id;
  return 0;
}

void KeyTable::reset_to_defaults() { std::memcpy(current_, default_, sizeof current_); }

std::vector<KeyStroke> KeyTable::keys_of(int32_t id) const {
  std::vector<KeyStroke> out;
  for (int r = 0; r < kRows; ++r)
    for (int c : {0, 1, 2, 4})
      if (current_[r][c] == id) out.push_back(stroke_of(r, c));
  return out;
}

std::string KeyTable::menu_text_with_key(int32_t id, const std::string& text) const {
  std::string t = text.substr(0, text.find('\t'));
  t += '\t';
  std::vector<KeyStroke> k = keys_of(id);
  if (!k.empty()) t += key_text(k.front());
  return t;
}

std::vector<std::pair<KeyStroke, int32_t>> KeyTable::changed() const {
  std::vector<std::pair<KeyStroke, int32_t>> out;
  for (int r = 0; r < kRows; ++r)
    for (int c : {0, 1, 2, 4})
      if (current_[r][c] != kFixed && current_[r][c] != default_[r][c])
        out.emplace_back(stroke_of(r, c), current_[r][c]);
  return out;
}

CustomizeTable::CustomizeTable() { clear(); }

void CustomizeTable::clear() {
  for (int k = 0; k < kKinds; ++k) counts_[k] = kShellCounts[k];
  addin_count_ = 0;
  menus_.clear();
  functions_.clear();
  addins_.clear();
  function_capacity_ = addin_capacity_ = 0;
}

void CustomizeTable::size_and_fill() {
  function_capacity_ = 0;
  for (int k = 0; k < kKinds; ++k) function_capacity_ += static_cast<size_t>(counts_[k] > 0 ? counts_[k] : 0);
  addin_capacity_ = static_cast<size_t>(addin_count_ > 0 ? addin_count_ : 0);
  functions_.clear();
  addins_.clear();
  functions_.reserve(function_capacity_);
  auto enter = [this](int kind, int32_t first, const char* const* names, size_t n, int32_t state) {
    for (size_t i = 0; i < n; ++i) {
      std::string name = names[i];
      int32_t s = state;
      size_t slash = name.find('/');
      if (slash != std::string::npos) {
        s = std::stoi(name.substr(slash + 1));
        name.resize(slash);
      }
      add_function(kind, first, name, "", s);
      first += 2;
    }
  };
  enter(0, 33000, kFile, std::size(kFile), 129);
  enter(1, 33100, kEdit, std::size(kEdit), 129);
  enter(2, 33200, kView, std::size(kView), 129);
  for (int i = 1; i <= 10; ++i) add_function(3, 33300 + 2 * (i - 1), "PrjActiveprj" + std::to_string(i), "", 128);
  enter(3, 33320, kProjectTail, std::size(kProjectTail), 129);
  enter(4, 33400, kSetupHead, std::size(kSetupHead), 129);
  for (int i = 1; i <= 32; ++i) add_function(4, 33412 + 2 * (i - 1), "SetupToolExe" + std::to_string(i), "", 129);
  enter(5, 33500, kWindow, std::size(kWindow), 130);
  enter(6, 33600, kHelp, std::size(kHelp), 130);
}

int CustomizeTable::add_function(int kind, int32_t id, const std::string& name, const std::string& prompt,
                                 int32_t state) {
  if (functions_.size() >= function_capacity_) return -1;
  functions_.push_back({kind, id, state, name, prompt});
  return 0;
}

int CustomizeTable::add_addin_function(int32_t slot, int32_t id, const std::string& name,
                                       const std::string& prompt, int32_t state) {
  if (addins_.size() >= addin_capacity_) return -1;
  addins_.push_back({slot, id, state, name, prompt});
  return 0;
}

bool CustomizeTable::next_function(int kind, size_t& pos, Function& out) const {
  for (; pos < functions_.size(); ++pos)
    if (functions_[pos].kind_or_slot == kind) {
      out = functions_[pos++];
      return true;
    }
  return false;
}

bool CustomizeTable::next_addin_function(int32_t slot, size_t& pos, Function& out) const {
  for (; pos < addins_.size(); ++pos)
    if (addins_[pos].kind_or_slot == slot) {
      out = addins_[pos++];
      return true;
    }
  return false;
}

std::string CustomizeTable::name_of_command(int32_t id) const {
  if (id == KeyTable::kFree) return "Undefined";
  for (const auto* list : {&functions_, &addins_})
    for (const Function& f : *list)
      if (f.id == id) return f.name;
  return std::string();
}

int32_t CustomizeTable::command_of_name(const std::string& name) const {
  for (const auto* list : {&functions_, &addins_})
    for (const Function& f : *list)
      if (strcasecmp(f.name.c_str(), name.c_str()) == 0) return f.id;
  return 0;
}

int32_t CustomizeTable::state_of_command(int32_t id) const {
  for (const auto* list : {&functions_, &addins_})
    for (const Function& f : *list)
      if (f.id == id) return f.state;
  return 0;
}

int32_t explanation_id(int32_t id, int32_t state, bool english) {
  if (!english) return id;
  if (id >= 33700 && id <= 33711) return id + 1000;
  return (state & 128) ? id + 1 : id;
}

std::string key_list_text(const KeyTable& keys, const CustomizeTable& table, bool english, bool all,
                          const std::function<std::string(int32_t)>& explain) {
  std::string out;
  auto line = [&](int row, int column) {
    const KeyStroke k = KeyTable::stroke_of(row, column);
    const int32_t id = keys.lookup_flags(k.code, k.shift, k.ctrl, k.alt);
    if (id == 0) return;
    std::string text = explain(explanation_id(id, table.state_of_command(id), english));
    text = text.substr(0, text.find_first_of("\r\n"));
    char buffer[2200];
    std::snprintf(buffer, sizeof buffer, "%-15s : %s\r\n", key_text(k).c_str(), text.c_str());
    out += buffer;
  };
  for (int r = 0; r < KeyTable::kRows; ++r) {
    if (r < 24) line(r, 0);
    for (int c : {1, 2, 4}) line(r, c);
    if (all) line(r, 5);
  }
  return out;
}

std::vector<std::pair<std::string, int32_t>> function_list(const CustomizeTable& table, int32_t v, bool all,
                                                           bool english) {
  std::vector<std::pair<std::string, int32_t>> out;
  size_t pos = 0;
  CustomizeTable::Function f;
  if (v < 0) {
    while (table.next_addin_function(-v, pos, f))
      if (all || (f.state != 0 && f.state != 2)) out.emplace_back(f.name, f.id);
    return out;
  }
  while (table.next_function(v, pos, f)) {
    const bool builtin = (f.state & 128) != 0;
    const int32_t state = f.state & ~128;
    if (state == 0 || (state == 2 && !all)) continue;
    out.emplace_back(f.name, builtin && english ? f.id & ~1 : f.id);
  }
  return out;
}

bool is_shell_command(uint32_t id) {
  for (const Range& r : kCommandRanges)
    if (id >= r.first && id < r.first + 2u * static_cast<uint32_t>(r.rows)) return true;
  return false;
}

void build_customise(CustomizeTable& t, int count, const ExportLookup& lookup) {
  t.clear();
  auto pass = [&](const char* name, const std::function<void(int, void*)>& call) {
    for (int s = 0; s < count; ++s)
      if (void* f = lookup(s, name)) call(s, f);
  };
  pass("SetCustomizeMenu", [](int, void* f) { reinterpret_cast<SetCustomizeMenuFn>(f)(); });
  auto counted = [&](const char* name, int kind, int menu, int pos) {
    pass(name, [&](int, void* f) {
      int32_t n = 0;
      reinterpret_cast<SetCustomizeFuncFn>(f)(menu, pos, &n);
      t.add_count(kind, n);
    });
  };
  counted("SetCustomizeFuncFile", 0, 0, 14);
  counted("SetCustomizeFuncEdit", 1, 1, 19);
  int32_t view_sum = 0;
  pass("SetCustomizeFuncView", [&](int, void* f) {
    int32_t n = 0;
    view_sum += reinterpret_cast<SetCustomizeFuncViewFn>(f)(2, 3, &n);
    t.add_count(2, n);
  });
  pass("SetCustomizeFuncViewBar",
       [&](int, void* f) { reinterpret_cast<SetCustomizeFuncViewBarFn>(f)(2, 3 + view_sum, 2); });
  counted("SetCustomizeFuncProject", 3, 3, 4);
  int menus = 0;
  pass("SetCustomizeFuncAddin", [&](int slot, void* f) {
    int32_t n = 0;
    char title[2056] = {};
    if (reinterpret_cast<SetCustomizeFuncAddinFn>(f)(4 + menus, &n, title) != 0) {
      ++menus;
      t.add_addin_count(n);
      t.add_addin_menu(slot, cut(title, sizeof title - 1));
    }
  });
  counted("SetCustomizeFuncSetup", 4, 4 + menus, 2);
  counted("SetCustomizeFuncWindow", 5, 5 + menus, 2);
  counted("SetCustomizeFuncHelp", 6, 6 + menus, 2);
  t.size_and_fill();
  // Items: File, Edit, View, Project, add-in, Setup, Window, Help.
  struct Kind {
    const char* name;
    int kind;  // -1 add-in
  } kinds[] = {{"GetCustomizeFuncFileItem", 0},   {"GetCustomizeFuncEditItem", 1},
               {"GetCustomizeFuncViewItem", 2},   {"GetCustomizeFuncProjectItem", 3},
               {"GetCustomizeFuncAddinItem", -1}, {"GetCustomizeFuncSetupItem", 4},
               {"GetCustomizeFuncWindowItem", 5}, {"GetCustomizeFuncHelpItem", 6}};
  for (const Kind& k : kinds)
    pass(k.name, [&](int slot, void* f) {
      auto get = reinterpret_cast<GetCustomizeItemFn>(f);
      for (int32_t i = 0;; ++i) {
        int32_t id = 0, state = 0;
        std::vector<char> name(2048), prompt(2048);
        if (get(i, &id, name.data(), prompt.data(), &state) == 0) break;
        std::string n = cut(name.data(), name.size() - 1), p = cut(prompt.data(), prompt.size() - 1);
        if (k.kind < 0)
          t.add_addin_function(slot, id, n, p, state);
        else
          t.add_function(k.kind, id, n, p, state);
      }
    });
}

void load_default_keys(KeyTable& keys, int count, const ExportLookup& lookup) {
  constexpr int kCap = CustomizeTable::kDefaultKeyCapacity;
  for (int s = 0; s < count; ++s) {
    void* f = lookup(s, "GetCustomizeDefaultKey");
    if (!f) continue;
    uint16_t codes[kCap] = {};
    int32_t shift[kCap] = {}, ctrl[kCap] = {}, alt[kCap] = {}, ids[kCap] = {};
    int32_t n = reinterpret_cast<GetCustomizeDefaultKeyFn>(f)(kCap, codes, shift, ctrl, alt, ids);
    if (n > kCap) n = kCap;  // a module past the capacity has written beyond it
    for (int32_t i = 0; i < n; ++i) keys.set_default(codes[i], shift[i] != 0, ctrl[i] != 0, alt[i] != 0, ids[i]);
  }
  keys.reset_to_defaults();
}

void load_key_assignments(kzsettings::Profile& profile, KeyTable& keys, const CustomizeTable& table) {
  for (int i = 0;; ++i) {
    std::string v = profile.get_string(kDeviceSection, "Key" + std::to_string(i));
    if (v.empty()) break;
    size_t eq = v.find('=');
    if (eq == std::string::npos) continue;
    KeyStroke k = parse_key_text(v.substr(0, eq));
    if (k.code == 0) continue;
    int32_t id = table.command_of_name(v.substr(eq + 1));
    keys.set_current(k.code, k.shift, k.ctrl, k.alt, id == 0 ? KeyTable::kFree : id);
  }
}

void save_key_assignments(kzsettings::Profile& profile, const KeyTable& keys, const CustomizeTable& table) {
  int n = 0;
  for (const auto& [k, id] : keys.changed()) {
    std::string name = table.name_of_command(id);
    if (name.empty()) continue;
    std::string value = key_text(k) + "=" + name;
    profile.write_string(kDeviceSection, ("Key" + std::to_string(n++)).c_str(), value.c_str());
  }
  const char* kMissing = "\x01missing";
  for (;; ++n) {
    std::string entry = "Key" + std::to_string(n);
    if (profile.get_string(kDeviceSection, entry, kMissing) == kMissing) break;
    profile.write_string(kDeviceSection, entry.c_str(), nullptr);
  }
}

}  // namespace kzshell

// The shell's key tables (function keys and letters by six modifier
// columns, defaults and current), the customise table of every command that
// can carry a key, the shell command table, and the start-up walk that asks
// the modules for their menu items, customisable functions and default keys.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kzsettings {
class Profile;
}

namespace kzshell {

// Module exports of the menu customisation and the default keys.
using SetCustomizeMenuFn = void (*)();
using SetCustomizeFuncFn = void (*)(int32_t menu, int32_t position, int32_t* count);
using SetCustomizeFuncViewFn = int32_t (*)(int32_t menu, int32_t position, int32_t* count);
using SetCustomizeFuncViewBarFn = void (*)(int32_t menu, int32_t submenu, int32_t position);
using SetCustomizeFuncAddinFn = int32_t (*)(int32_t position, int32_t* count, char* title);
using SetCustomizeFuncAtFn = void (*)(int32_t menu, int32_t position, int32_t* count);
using GetCustomizeItemFn = int32_t (*)(int32_t index, int32_t* id, char* name, char* prompt,
                                       int32_t* state);
using GetCustomizeDefaultKeyFn = int32_t (*)(int32_t capacity, uint16_t* keys, int32_t* shift,
                                             int32_t* ctrl, int32_t* alt, int32_t* ids);

// A key with its modifiers (code 0 is no key).
struct KeyStroke {
  uint16_t code = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool operator==(const KeyStroke& o) const {
    return code == o.code && shift == o.shift && ctrl == o.ctrl && alt == o.alt;
  }
};

// "Alt+Shift+Ctrl+F8", "Ctrl+S".
std::string key_text(const KeyStroke& k);
// The prefixes only in the order Alt, Shift, Ctrl; anything else gives code 0.
KeyStroke parse_key_text(const std::string& text);

class KeyTable {
 public:
  static constexpr int kRows = 50;
  static constexpr int kColumns = 6;
  static constexpr int32_t kFree = -1;
  static constexpr int32_t kFixed = -2;

  KeyTable();  // the built-in defaults; current holds only the fixed cells

  // The row of a key code (-1 outside F1-F24 and A-Z; lower case as upper).
  static int row_of(uint16_t code);
  // The column of given modifiers (-1 for an unsupported combination).
  static int column_of(bool shift, bool ctrl, bool alt);
  // The column of the keys held now: Alt with Shift or Ctrl counts as them.
  static int held_column(bool shift, bool ctrl, bool alt);

  // The command of a key under held modifiers; 0 for none.
  int32_t lookup_current(uint32_t code, bool shift, bool ctrl, bool alt) const;
  int32_t lookup_flags(uint32_t code, bool shift, bool ctrl, bool alt) const;
  int set_default(uint32_t code, bool shift, bool ctrl, bool alt, int32_t id);
  // ask: a callback that answers the overwrite question (true = rewrite).
  int set_current(uint32_t code, bool shift, bool ctrl, bool alt, int32_t id,
                  const std::function<bool()>& ask = {});
  void reset_to_defaults();
  int32_t current(int row, int column) const { return current_[row][column]; }
  int32_t default_cell(int row, int column) const { return default_[row][column]; }

  // Keys of a command in the columns none, Shift, Ctrl, Shift+Ctrl, row by row.
  std::vector<KeyStroke> keys_of(int32_t id) const;
  int count_keys_of(int32_t id) const { return static_cast<int>(keys_of(id).size()); }
  // The text cut at its first tab, a tab, the first key's text.
  std::string menu_text_with_key(int32_t id, const std::string& text) const;
  // Changed cells of those columns: (key, command id).
  std::vector<std::pair<KeyStroke, int32_t>> changed() const;

  static KeyStroke stroke_of(int row, int column);

 private:
  int32_t default_[kRows][kColumns];
  int32_t current_[kRows][kColumns];
};

class CustomizeTable {
 public:
  static constexpr int kKinds = 7;
  static constexpr int kShellCounts[kKinds] = {14, 34, 9, 25, 38, 10, 4};
  static constexpr int kDefaultKeyCapacity = 50;

  struct Function {
    int32_t kind_or_slot = 0;
    int32_t id = 0;
    int32_t state = 0;
    std::string name;
    std::string prompt;
  };
  struct AddinMenu {
    int32_t slot = 0;
    std::string title;
  };

  CustomizeTable();
  // The key dispatch's Escape/Return words: while the watch word is nonzero,
  // Escape sets the answer word to 0 and Return sets it to 1. They are words
  // of their own, so a key press never touches the kind counts.
  int32_t key_watch() const { return key_watch_; }
  int32_t key_answer() const { return key_answer_; }
  void set_key_watch(int32_t on) { key_watch_ = on; }
  void note_key(uint32_t code) {
    if (key_watch_ == 0) return;
    if (code == 0x1B) key_answer_ = 0;
    else if (code == 0x0D) key_answer_ = 1;
  }
  int32_t count(int kind) const { return counts_[kind]; }
  int32_t addin_count() const { return addin_count_; }
  void add_count(int kind, int32_t n) { counts_[kind] += n; }
  void add_addin_count(int32_t n) { addin_count_ += n; }
  void add_addin_menu(int32_t slot, std::string title) { menus_.push_back({slot, std::move(title)}); }
  const std::vector<AddinMenu>& addin_menus() const { return menus_; }

  // Sizes both arrays from the counts and enters the shell's own functions.
  void size_and_fill();
  int add_function(int kind, int32_t id, const std::string& name, const std::string& prompt,
                   int32_t state);
  int add_addin_function(int32_t slot, int32_t id, const std::string& name, const std::string& prompt,
                         int32_t state);
  const std::vector<Function>& functions() const { return functions_; }
  const std::vector<Function>& addin_functions() const { return addins_; }
  size_t function_capacity() const { return function_capacity_; }
  size_t addin_capacity() const { return addin_capacity_; }

  // The first entry of that kind (slot) at or after pos; pos moves behind it.
  bool next_function(int kind, size_t& pos, Function& out) const;
  bool next_addin_function(int32_t slot, size_t& pos, Function& out) const;
  std::string name_of_command(int32_t id) const;
  int32_t command_of_name(const std::string& name) const;  // 0 when none
  int32_t state_of_command(int32_t id) const;

  void clear();

 private:
  int32_t key_watch_ = 0;
  int32_t key_answer_ = 0;
  int32_t counts_[kKinds];
  int32_t addin_count_ = 0;
  std::vector<AddinMenu> menus_;
  std::vector<Function> functions_;
  std::vector<Function> addins_;
  size_t function_capacity_ = 0;
  size_t addin_capacity_ = 0;
};

// The lines of the key definition list: "%-15s : %s\r\n" with the key's text
// and the command's explanation (explain(id) of the id, +1 for a built-in
// function in English), function keys in the columns none, Shift, Ctrl,
// Shift+Ctrl, letters without the no-modifier column; Shift+Ctrl+Alt only
// with all.
// The string id of a command's explanation: in English a function's twin
// is the next id and a hidden command's (33700-33711) is 1000 above.
int32_t explanation_id(int32_t id, int32_t state, bool english);
std::string key_list_text(const KeyTable& keys, const CustomizeTable& table, bool english, bool all,
                          const std::function<std::string(int32_t)>& explain);

// The function list of a kind entry (value v: a kind, or minus a module's
// slot): name and id of each entry the dialogs show.
std::vector<std::pair<std::string, int32_t>> function_list(const CustomizeTable& table, int32_t v, bool all,
                                                           bool english);

// The shell command table: true for the Japanese or English id of a row.
bool is_shell_command(uint32_t id);

// Looks an export up in a slot (null when the slot is empty or lacks it).
using ExportLookup = std::function<void*(int slot, const char* name)>;

// The menu and customise walk of the start-up (slots 0 .. count-1).
void build_customise(CustomizeTable& table, int count, const ExportLookup& lookup);
// The modules' default keys, then current := defaults.
void load_default_keys(KeyTable& keys, int count, const ExportLookup& lookup);
// "Key%d" values of "Debugger\Device" from 0 until the first empty one.
void load_key_assignments(kzsettings::Profile& profile, KeyTable& keys, const CustomizeTable& table);
// The changed cells as "Key%d", then the stale values after them deleted.
void save_key_assignments(kzsettings::Profile& profile, const KeyTable& keys,
                          const CustomizeTable& table);

}  // namespace kzshell

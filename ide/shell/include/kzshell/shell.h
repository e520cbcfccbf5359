// benchshell's host core: the application object that starts and ends the
// IDE (command line, profile, settings, main frame, module slots, wrappers,
// entry tables), the fan-outs over the module slots, the pending message,
// version texts, the About report and the help search. bin/benchshell and
// the test aid ideprobe both run it; the aid only chooses where lines go.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kzshell/names.h"
#include "kzsys/module.h"
#include "kzsys/wrap.h"

class QRect;

namespace kzsettings {
class Profile;
class Registry;
}  // namespace kzsettings

namespace kzshell {

KZ_WRAP_TABLE(CmnWrap, KZ_CMN_NAMES);
KZ_WRAP_TABLE(ManWrap, KZ_MAN_NAMES);
KZ_WRAP_TABLE(DebWrap, KZ_DEB_NAMES);

// The three wrappers. Each answers with an unbound table (its names' unbound
// values, the debugger's "absent" values) while its wrapper does not exist.
CmnWrap& cmn();
ManWrap& man();
DebWrap& deb();
bool cmn_exists();
bool man_exists();
bool deb_exists();

class ShellFrame;
class ShellApp;
class KeyTable;
class CustomizeTable;

// Module version record (the numbers are -1 without a "ProductVersion").
struct VersionRecord {
  int32_t v[4] = {-1, -1, -1, -1};
  std::string path;
  std::string product_name;
  std::string internal_name;
};
VersionRecord read_version(const std::string& path);
// "V01L06R00", or "V03L00" when the fourth number is not 0.
std::string version_text(const VersionRecord& r);
// "%d, %d, %d, %d" read as far as it goes (the rest -1); the count read.
int scan_version_numbers(const std::string& text, int32_t out[4]);

// A history list with its length limit, order and equality.
class HistoryList {
 public:
  HistoryList(size_t max, bool newest_first, bool ignore_case)
      : max_(max), newest_first_(newest_first), ignore_case_(ignore_case) {}
  void add(const std::string& text);
  // -1 past the end; else length + 1, the text copied when it fits.
  int32_t get(int32_t index, char* buffer, int32_t size) const;
  const std::vector<std::string>& items() const { return items_; }
  std::vector<std::string>& items() { return items_; }

 private:
  size_t max_;
  bool newest_first_;
  bool ignore_case_;
  std::vector<std::string> items_;
};

// Steps of the start-up and exit that later parts of the shell fill in (the
// splash window, menus, keys, the DDE server); an empty hook does nothing.
struct ShellHooks {
  std::function<void(ShellApp&, bool on)> splash;             // steps 2 and 11
  std::function<void(ShellApp&)> build_menus;                 // step 14
  std::function<void(ShellApp&)> default_keys;                // step 15
  std::function<void(ShellApp&)> start_dde;                   // step 21
  std::function<void(ShellApp&)> load_key_assignments;        // step 23
  std::function<void(ShellApp&)> stop_dde;                    // exit step 1
  std::function<void(ShellApp&, const char*)> dde_output;     // request 11: the debugger's output
  std::function<void(ShellApp&, const char*)> dde_status;     // request 12: "^C"
  std::function<void(ShellApp&)> dde_execute;                 // WM_DDEEXECUTE
  std::function<void(ShellApp&)> save_key_assignments;        // with the settings
};

// Fills the empty hooks with the shell's own: menus and the customise table
// (14), the modules' default keys (15), the saved key assignments (23, exit).
void install_default_hooks(ShellHooks& hooks);

// What a run of the shell takes from outside.
struct ShellConfig {
  std::string program_path;        // the program's own file (version data, help search)
  kzsettings::Registry* registry = nullptr;  // null: the user's
  int language_override = -1;      // 0x11 or 9 in place of the user's locale
  std::string held_keys;           // "Shift,End"; empty: KZSUITE_HELD_KEYS
  bool keyboard = true;            // also ask the keyboard (with a display)
  // The file loaded for a module's registered path (a test aid's own build
  // of the module, with its probe entries); empty: the registered file.
  std::function<std::string(const std::string&)> module_file;
  ShellHooks hooks;
};

// Start-up options of the command line.
struct StartOptions {
  bool minimised = false;
  std::string debugger_suffix;
  bool english = false;
  bool japanese = false;
  bool euc = false;
  bool recover = false;
  bool make_after_open = false;
  bool build_after_open = false;
  bool end_held = false;
  bool project_argument = false;
};

struct FileArgument {
  std::string path;
  int kind = 4;  // 0 project or workspace, 2 no extension, 4 other
};

class ShellApp {
 public:
  static constexpr int kSlots = 256;
  static constexpr int kProduct = 604;

  explicit ShellApp(ShellConfig config);
  ~ShellApp();
  ShellApp(const ShellApp&) = delete;
  ShellApp& operator=(const ShellApp&) = delete;

  static ShellApp* current();

  // The start-up; false ends the process.
  bool init_instance(const std::vector<std::string>& args);
  int exit_instance();
  bool initialised() const { return initialised_; }
  // Posted requests that have not run yet.
  int pending_requests() const { return pending_requests_; }
  // While held (the DDE server waits for its client), the frame's requests
  // wait in order and run when the last hold ends.
  void hold_requests(bool on);

  // Language.
  bool english() const { return english_; }
  uint16_t language_id() const { return language_; }
  const std::string& product_code() const { return product_; }
  std::string frame_class_name() const;
  // A text of the shell's string table ("" when it lacks the id).
  std::string text(uint32_t id) const;
  // id, or id + 1 in the English user interface.
  std::string ui_text(uint32_t even_id) const { return text(even_id + (english_ ? 1 : 0)); }

  // Profile and settings.
  kzsettings::Profile& profile();
  kzsettings::Registry& registry();
  const std::string& tool_root() const { return tool_root_; }
  void load_settings();
  void save_settings();
  HistoryList& find_strings() { return find_strings_; }
  HistoryList& find_dirs() { return find_dirs_; }
  HistoryList& find_types() { return find_types_; }
  HistoryList& recent_sources() { return recent_sources_; }
  std::vector<std::string> recent_projects();
  const std::string& help_dir() const { return help_dir_; }
  int32_t window_state() const { return window_state_; }
  const int32_t* window_rect() const { return rect_; }
  bool tab_flag() const { return tab_; }
  // The tab workspace's state as the user last set it (saved at exit).
  void set_tab_flag(bool on) { tab_ = on; }
  // The screen size pair ("Resolution"): a maximised window's width and height.
  const int32_t* resolution() const { return resolution_; }
  // Takes the maximised window's size from the screen again (display change).
  void renew_resolution();
  // The frame's placement as it closes (state 1 normal, 2 minimised, 3
  // maximised; the rectangle is kept only for a normal window).
  void store_placement(int32_t state, const QRect& r);

  // Command line.
  int parse_command_line(const std::vector<std::string>& args);
  void add_file_argument(const std::string& path);
  int process_file_arguments();
  const StartOptions& options() const { return options_; }
  StartOptions& options() { return options_; }

  // Modules.
  int count() const { return count_; }
  const kzsys::ModuleHandle* slot(int i) const { return i >= 0 && i < kSlots ? slots_[i] : nullptr; }
  // The slot of a fixed subkey name, -1 for the others.
  static int slot_of_name(const std::string& name);
  static const char* slot_name(int slot);
  // What the walk did with each subkey: slot, registry name, state.
  struct SlotReport {
    int slot;
    std::string name;
    std::string state;  // loaded, missing, skipped
  };
  const std::vector<SlotReport>& slot_reports() const { return reports_; }

  // Fan-outs (each export looked up by name in every occupied slot).
  int pre_translate_message(const void* record);
  int on_cmd_msg(uint32_t id, int32_t code, void* extra, void* info);
  int can_close_modules();
  void on_close_modules();
  void ready_for_init_instance();
  int edit_fanout(const char* name, int32_t value);
  void save_all_files();
  // Every module's AddMenuItem(kind, list), slot 0 upwards.
  void add_menu_items(int32_t kind, void* list);
  void close_all_windows();
  int find_replace_cmd(intptr_t a, intptr_t b);
  int dispose_file_parameter(const char* path);
  int about_msg_count(int slot);
  void about_msg(int slot, int32_t index, char* buffer);
  void set_statusbar_modules();
  void refresh_statusbar_modules();
  // Every module's OnCopyData(sender, record), slot 0 upwards.
  void copy_data(void* sender, void* data);
  // The export of a slot (null when empty or absent).
  void* export_of(int slot, const char* name) const;
  // Cached look-up of a fan-out export (modules never unload).
  void* cached_export(int slot, int name_index, const char* name);

  // Pending message.
  uint32_t set_pending(uint32_t code) { return set_pending(code, std::string()); }
  uint32_t set_pending(uint32_t code, const std::string& arg);
  uint32_t pending_code() const { return pending_code_; }
  std::string format_pending(bool suppress_warnings, uint32_t* resource_id = nullptr);
  int show_pending();
  // The shell's "not supported" box (8112/8113), for a command whose module
  // lacks what it needs: the command then says so instead of doing nothing.
  void show_not_supported();
  // false after showing that box when the module does not export the name.
  template <class F>
  bool supported(const F& f) {
    if (f.bound()) return true;
    show_not_supported();
    return false;
  }

  // Versions, About, help.
  const VersionRecord& own_version() const { return own_version_; }
  std::string program_title() const;
  // Path, version text, product name, internal name; false for an empty slot.
  bool module_info(int slot, std::string& path, std::string& version, std::string& product,
                   std::string& internal) const;
  std::vector<std::string> about_report(int option);
  // The About box, modal (option 1: the full report).
  int show_about(int option);
  // The same as a shell dialog (the commands' About and internal information).
  int run_about(int option);
  bool full_report() const { return full_report_; }
  void set_full_report(bool on) { full_report_ = on; }
  void find_help_files();
  const std::string& main_help() const { return main_help_; }
  const std::string& command_help() const { return command_help_; }
  std::string find_support_text() const;
  std::string program_folder() const;
  void update_cpu_info();
  const std::string& cpu_info_path() const { return cpu_path_; }
  const std::string& cpu_info_version() const { return cpu_version_; }

  // Shell commands used by start-up.
  int open_workspace(int flags, const char* text, int32_t value);
  int new_workspace();
  int active_project_name(std::string& out);
  int workspace_name(std::string& out);

  ShellHooks& hooks() { return config_.hooks; }

  // Key tables and the customise table (filled at start-up steps 14, 15, 23).
  KeyTable& keys() { return *keys_; }
  CustomizeTable& customise() { return *customise_; }
  // Looks an export up in a slot, for the customise walk.
  std::function<void*(int, const char*)> export_lookup() const;
  // The English user-interface flag (the language command toggles it).
  void set_english(bool on);
  // The End-held option (the automatic-start questions).
  bool end_held() const { return options_.end_held; }
  void set_end_held(bool on) { options_.end_held = on; }

  // Main frame.
  ShellFrame* frame() const { return frame_.get(); }
  bool main_window_shown() const;
  // WM_SHELLREQUEST: the request code in the low byte of wparam, the
  // argument of code 5 in its higher bits; lparam a number or a text.
  void post_request(uint32_t wparam, intptr_t lparam = 0);
  // The answer of a sent request (0 for the others).
  intptr_t handle_request(uint32_t wparam, intptr_t lparam);
  void update_title();
  void refresh_statusbar();
  // Closes the main window as the frame's exit does; false when refused.
  bool close_main_window();

  // The frame and debugger entry tables.
  static const FrameEntryTable& frame_entries();
  static const DebuggerEntryTable& debugger_entries();

 private:
  void choose_language();
  void read_held_keys();
  bool choose_profile();
  bool load_modules();
  void unload_modules();
  bool init_module(int slot, const kzsys::ModuleHandle* cmnmod_handle);
  const kzsys::ModuleHandle* load_gated(int slot, const std::string& path);
  std::string module_path(const std::string& subkey, int slot);
  bool help_search(const std::string& name, std::string& found) const;

  ShellConfig config_;
  std::string product_ = "604";
  bool english_ = false;
  uint16_t language_ = 0x11;
  bool held_shift_ = false;
  std::unordered_map<uint32_t, std::string> strings_;
  std::unique_ptr<kzsettings::Profile> profile_;
  std::array<const kzsys::ModuleHandle*, kSlots> slots_{};
  int count_ = 0;
  std::vector<SlotReport> reports_;
  std::vector<std::array<void*, kSlots>> export_cache_;
  uint32_t pending_code_ = 0;
  std::string pending_arg_;
  StartOptions options_;
  std::vector<FileArgument> files_;
  int project_count_ = 0;
  int other_count_ = 0;
  std::string program_path_;
  VersionRecord own_version_;
  bool full_report_ = false;
  bool initialised_ = false;
  bool started_ = false;
  std::string tool_root_;
  int32_t rect_[4] = {0, 0, 0, 0};
  int32_t window_state_ = 1;
  bool tab_ = true;
  int32_t resolution_[2] = {0, 0};
  std::string help_dir_;
  HistoryList find_strings_{16, true, false};
  HistoryList find_dirs_{16, true, true};
  HistoryList find_types_{16, true, true};
  HistoryList recent_sources_{5, false, true};
  std::string main_help_;
  std::string command_help_;
  std::string cpu_path_;
  std::string cpu_version_;
  std::unique_ptr<ShellFrame> frame_;
  std::unique_ptr<KeyTable> keys_;
  std::unique_ptr<CustomizeTable> customise_;
  std::atomic<int> pending_requests_{0};
  int requests_held_ = 0;
  std::vector<std::pair<uint32_t, intptr_t>> held_requests_;
  bool profile_chosen_ = false;
};

// Runs a whole shell session as bin/benchshell does: the application
// object's start-up, the event loop while the main window lives, the exit.
int run_benchshell(int argc, char** argv);

}  // namespace kzshell

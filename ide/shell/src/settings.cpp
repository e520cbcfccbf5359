// The shell's own settings and history lists, and the command line with its
// file arguments.
#include <strings.h>
#include <unistd.h>

#include <QScreen>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzshell/shell.h"

namespace kzshell {

namespace {

// With ignore_case set, "Foo" and "foo" count as the same text; otherwise every character must
// match.
bool same_text(const std::string& a, const std::string& b, bool ignore_case) {
  return ignore_case ? strcasecmp(a.c_str(), b.c_str()) == 0 : a == b;
}

constexpr const char* kFindSections[3] = {"Common\\Find\\String", "Common\\Find\\Directory", "Common\\Find\\FileType"};

}  // namespace

// Adding a text that is already listed moves it to the newest place instead of storing it twice,
// and the new spelling wins. With newest_first_ and ignore_case_ set, adding "a" to {"b", "A"}
// gives {"a", "b"}.
void HistoryList::add(const std::string& text) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (same_text(*it, text, ignore_case_)) {
      // The erase makes the iterator invalid, so the loop has to end here; one removal is enough
      // for a list filled through add().
      items_.erase(it);
      break;
    }
  if (newest_first_) {
    items_.insert(items_.begin(), text);
    // The oldest entry is the last one here: with max_ 3, a fourth entry pushes the one now at
    // index 3 out.
    if (items_.size() > max_) items_.erase(items_.begin() + static_cast<ptrdiff_t>(max_));
  } else {
    items_.push_back(text);
    // In this order the oldest entry stands at the front, so that is the one dropped.
    if (items_.size() > max_) items_.erase(items_.begin());
  }
}

// Returns the bytes needed including the final NUL, or -1 for an index outside the list. A caller
// can ask with a null buffer first: "abc" returns 4. A buffer of 3 bytes also returns 4 but holds
// an empty string, as a text is never cut short.
int32_t HistoryList::get(int32_t index, char* buffer, int32_t size) const {
  // Done before the index check, so that a failed call also leaves a terminated, empty string.
  if (buffer && size > 0) buffer[0] = 0;
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return -1;
  const std::string& t = items_[static_cast<size_t>(index)];
  const int32_t need = static_cast<int32_t>(t.size()) + 1;
  if (buffer && size >= need) std::memcpy(buffer, t.c_str(), t.size() + 1);
  return need;
}

// Refills the members from the profile. The lists are filled through items() rather than add(), so
// the stored order is kept whatever the list's own order is.
void ShellApp::load_settings() {
  kzsettings::Profile& p = profile();
  rect_[0] = rect_[1] = rect_[2] = rect_[3] = 0;
  {
    const std::string size = p.get_string("Settings\\Window", "Size");
    int32_t r[4];
    char tail;
    // The extra %c catches anything after the fourth number: "10 20 800 600" converts 4 items and
    // is taken, "10 20 800 600x" converts 5 and is refused. A refused text leaves rect_ at the
    // zeros set above, never half filled.
    if (std::sscanf(size.c_str(), "%d %d %d %d%c", &r[0], &r[1], &r[2], &r[3], &tail) == 4)
      for (int i = 0; i < 4; ++i) rect_[i] = r[i];
  }
  window_state_ = p.get_int("Settings\\Window", "State", 1);
  if (window_state_ == -1) window_state_ = 1;
  // The tool root comes from the registry whatever the profile is.
  tool_root_.clear();
  kzsettings::Value v;
  // Any other status or value type leaves tool_root_ empty, which help_search() and
  // find_support_text() take as "no tool root". An expand_sz value is stored as read, with no
  // expansion here.
  if (registry().get(kzsettings::Root::current_user, text(1202) + "\\60", "Kvtool", v) == kzsettings::Status::ok &&
      (v.type == kzsettings::ValueType::sz || v.type == kzsettings::ValueType::expand_sz))
    tool_root_ = v.data;
  resolution_[0] = resolution_[1] = 0;
  const std::string res = p.get_string("Debugger\\Device", "Resolution");
  if (res.empty()) {
    // The screen is measured only when no resolution is stored. save_settings() then writes the
    // result, so later starts read that text instead.
    renew_resolution();
  } else {
    // A number that is missing from the text keeps the 0 set above: "1920" gives 1920 and 0.
    std::sscanf(res.c_str(), "%d %d", &resolution_[0], &resolution_[1]);
  }
  recent_sources_.items().clear();
  for (int i = 0; i < 5; ++i) {
    const std::string f = p.get_string("Debugger\\File", "MRU Source File" + std::to_string(i));
    // The first empty entry ends this list, so names stored after a gap are not read.
    if (f.empty()) break;
    recent_sources_.items().push_back(f);
  }
  help_dir_ = p.get_string("Debugger\\File", "HelpPath");
  HistoryList* lists[3] = {&find_strings_, &find_dirs_, &find_types_};
  for (HistoryList* l : lists) l->items().clear();
  // Here an empty entry is only skipped: with Index#0 and Index#2 stored, the list closes up to
  // two items.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 16; ++i) {
      const std::string t = p.get_string(kFindSections[k], "Index#" + std::to_string(i));
      if (!t.empty()) lists[k]->items().push_back(t);
    }
  tab_ = p.get_int("Settings\\Window", "Tab", 1) > 0;
}

void ShellApp::renew_resolution() {
  // qGuiApp is tested first because the screen can be asked for only once the application object
  // exists. Without one, or without a screen, resolution_ keeps its values.
  if (QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr) {
    resolution_[0] = s->availableGeometry().width();
    resolution_[1] = s->availableGeometry().height();
  }
}

// Writes under the same sections and keys that load_settings() reads, so the two must change
// together. The tool root is only read, never written here.
void ShellApp::save_settings() {
  kzsettings::Profile& p = profile();
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%d %d %d %d", rect_[0], rect_[1], rect_[2], rect_[3]);
  p.write_string("Settings\\Window", "Size", buffer);
  p.write_int("Settings\\Window", "State", window_state_);
  std::snprintf(buffer, sizeof buffer, "%d %d", resolution_[0], resolution_[1]);
  p.write_string("Debugger\\Device", "Resolution", buffer);
  if (config_.hooks.save_key_assignments) config_.hooks.save_key_assignments(*this);
  const auto& mru = recent_sources_.items();
  for (size_t i = 0; i < mru.size(); ++i)
    p.write_string("Debugger\\File", ("MRU Source File" + std::to_string(i)).c_str(), mru[i].c_str());
  p.write_string("Debugger\\File", "HelpPath", help_dir_.c_str());
  HistoryList* lists[3] = {&find_strings_, &find_dirs_, &find_types_};
  for (int k = 0; k < 3; ++k) {
    const auto& items = lists[k]->items();
    for (size_t i = 0; i < items.size(); ++i)
      p.write_string(kFindSections[k], ("Index#" + std::to_string(i)).c_str(), items[i].c_str());
  }
  p.write_int("Settings\\Window", "Tab", tab_ ? 1 : 0);
}

// Asks for index 4 down to 0 and skips null and empty names, so the result runs from the highest
// index to the lowest and may hold fewer than five.
std::vector<std::string> ShellApp::recent_projects() {
  std::vector<std::string> out;
  for (int i = 4; i >= 0; --i) {
    const char* t = man().YciManGetRecentPrjFile(i);
    if (t && *t) out.emplace_back(t);
  }
  return out;
}

// The command line.

namespace {

// The match is exact, including case. parse_command_line() uses this table to tell options from
// files and its apply lambda to set them, so a new option belongs in both.
bool is_option_name(const std::string& o) {
  static const char* const kNames[] = {"I", "M", "T2", "@E", "@SM", "@SB", "@XE", "@J", "@XJ", "@KS", "@KE", "@RC"};
  for (const char* n : kNames)
    if (o == n) return true;
  return false;
}

}  // namespace

// Skips args[0], the program itself. An unknown option makes the result -1 but does not stop the
// loop, so later options still take effect and later files are still collected.
int ShellApp::parse_command_line(const std::vector<std::string>& args) {
  project_count_ = other_count_ = 0;
  files_.clear();
  // Sets the option o; false when o names none.
  auto apply = [this](const std::string& o) {
    // Accepted without any effect; the empty branch keeps it from being reported as unknown.
    if (o == "I") {
    } else if (o == "M") {
      options_.minimised = true;
    } else if (o == "T2") {
      options_.debugger_suffix = "2";
    } else if (o == "@E") {
      options_.english = true;
    } else if (o == "@SM") {
      options_.make_after_open = true;
    } else if (o == "@SB") {
      options_.build_after_open = true;
    } else if (o == "@XE") {
      options_.english = false;
    } else if (o == "@J") {
      options_.japanese = true;
    } else if (o == "@XJ") {
      options_.japanese = false;
    } else if (o == "@KS") {
      options_.euc = false;
    } else if (o == "@KE") {
      options_.euc = true;
    } else if (o == "@RC") {
      options_.recover = true;
    } else {
      return false;
    }
    return true;
  };
  bool bad = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An "@" option is also taken without its "-" ("benchshell @SB x.wsp"),
    // unless a file of that name lies here.
    if (a.size() > 1 && a[0] == '@' && is_option_name(a) && ::access(a.c_str(), F_OK) != 0) {
      apply(a);
      continue;
    }
    if (!a.empty() && (a[0] == '-' || a[0] == '/')) {
      // A lone "-" leaves an empty name here, which apply() refuses as unknown. "/M" is the option
      // M, while "/home/x.prj" has a further slash and goes to the files.
      const std::string o = a.substr(1);
      // On this platform "/" also begins an absolute path: it is an option
      // only when the rest is an option name, else a file argument; a
      // single "/NAME" that names no file stays an unknown option.
      if (a[0] == '/' && !is_option_name(o) && (o.find('/') != std::string::npos || ::access(a.c_str(), F_OK) == 0)) {
        add_file_argument(a);
        continue;
      }
      if (!apply(o)) {
        set_pending(2, a);
        bad = true;
      }
      continue;
    }
    // A relative file argument names a file of the current folder; the
    // modules see it absolute, before anything changes the folder.
    if (!a.empty() && a[0] != '/') {
      char cwd[4096];
      if (::getcwd(cwd, sizeof cwd)) {
        // cwd[1] is NUL only when the folder is "/" itself: "x.prj" then becomes "/x.prj" and not
        // "//x.prj".
        add_file_argument(std::string(cwd) + (cwd[1] ? "/" : "") + a);
        continue;
      }
    }
    // Reached by an empty argument, or by a relative one when getcwd() fails; it is then added as
    // given.
    add_file_argument(a);
  }
  return bad ? -1 : 0;
}

// Sorts the path by its extension: kind 0 for .PRJ and .WSP in any case, 2 for none, 4 for any
// other.
void ShellApp::add_file_argument(const std::string& path) {
  FileArgument f;
  f.path = path;
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.rfind('.');
  // A dot before the last separator belongs to a folder: in "/a.b/file" the dot is at 2 and the
  // slash at 4, so the file has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    f.kind = 2;
  } else {
    const std::string ext = path.substr(dot);
    f.kind = strcasecmp(ext.c_str(), ".PRJ") == 0 || strcasecmp(ext.c_str(), ".WSP") == 0 ? 0 : 4;
  }
  if (f.kind == 0) {
    ++project_count_;
    options_.project_argument = true;
  } else {
    ++other_count_;
  }
  files_.push_back(f);
}

// Opens at most one workspace, the last one named, and then the files of kind 4. A path without an
// extension is counted but not opened. A workspace that fails to open shows its message and does
// not stop the files.
int ShellApp::process_file_arguments() {
  if (project_count_) {
    const FileArgument* last = nullptr;
    for (const FileArgument& f : files_)
      if (f.kind == 0) last = &f;
    if (last && open_workspace(0x01, last->path.c_str(), 0) != 0) show_pending();
  }
  if (other_count_)
    for (const FileArgument& f : files_)
      if (f.kind == 4 && dispose_file_parameter(f.path.c_str()) != 1) cmn().YciCmnOpenFile(f.path.c_str());
  // Cleared so that a second call opens nothing again; options_.project_argument stays set.
  project_count_ = other_count_ = 0;
  files_.clear();
  return 0;
}

}  // namespace kzshell

// The console runner over runcon, vermgr's settings, and the start-menu
// shortcuts as .desktop files.
#include "kzversions/runner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kzsettings/registry.h"
#include "kzsys/cmdline.h"
#include "kzsys/event.h"
#include "kzsys/files.h"
#include "kzsys/process.h"
#include "kzversions/toolset.h"

namespace kzver {

namespace {
using kzsettings::Root;
using kzsettings::Status;
using kzsettings::Value;
using kzsettings::ValueType;

std::string& program_path_store() {
  static std::string p;
  return p;
}

std::string own_program() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string folder_of(const std::string& path) {
  const size_t at = path.rfind('/');
  return at == std::string::npos ? std::string(".") : path.substr(0, at);
}

bool executable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// runcon beside the program, else along PATH; "" with where it was looked.
std::string find_runcon(std::string& looked) {
  looked = folder_of(program_path()) + "/runcon";
  if (executable(looked)) return looked;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');) {
    if (d.empty()) continue;
    const std::string p = d + "/runcon";
    if (executable(p)) return p;
  }
  return "";
}

void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= size_t(w);
  }
}
}  // namespace

void set_program_path(const std::string& path) { program_path_store() = path; }
std::string program_path() { return program_path_store().empty() ? own_program() : program_path_store(); }

int RunConsoleCommand(const std::vector<std::string>& argv, const std::string& redirect, const std::string&) {
  std::string looked;
  const std::string runcon = find_runcon(looked);
  if (runcon.empty()) {
    show_message(text_of(kStrRunconNotFound), looked);
    return -1;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  int file = -1;
  if (!redirect.empty()) {
    file = ::open(redirect.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      return -1;
    }
  }
  // A fresh, unsignalled stop event for each run (runcon watches it).
  auto stop = kzsys::NamedEvent::create("YciTee", false);
  if (stop) stop->reset();
  std::vector<std::string> args{runcon};
  args.insert(args.end(), argv.begin(), argv.end());
  kzsys::ProcessOptions o;
  o.stdin_path = "/dev/null";
  o.output_fd = fds[1];
  o.close_other_fds = true;
  pid_t pid = -1;
  const bool started = kzsys::spawn_process(args, o, pid);
  ::close(fds[1]);
  if (!started) {
    ::close(fds[0]);
    if (file >= 0) ::close(file);
    return -1;
  }
  // Drained until the pipe ends: every writer (the command and anything it
  // left running) has closed it, so nothing written is lost.
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n > 0) {
      if (file >= 0) write_all(file, buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  ::close(fds[0]);
  if (file >= 0) ::close(file);
  return kzsys::wait_process(pid);
}

int RunToolCommand(const std::string& folder, const std::string& program, const std::string& params,
                   std::string* command) {
  const std::string text = folder.empty() ? program + " " + params : "\"" + folder + program + "\" " + params;
  if (command) *command = text;
  return RunConsoleCommand(kzsys::SplitCommandLine(text), "", text);
}

int OpenWithShell(const std::string& folder, const std::string& program, const std::string& params,
                  std::string* command) {
  std::vector<std::string> argv{folder.empty() ? program : AddTrailingSeparator(folder) + program};
  for (auto& p : kzsys::SplitCommandLine(params)) argv.push_back(std::move(p));
  kzsys::ProcessOptions o;
  o.cwd = folder;
  o.stdin_path = "/dev/null";
  pid_t pid = -1;
  if (!kzsys::spawn_process(argv, o, pid)) {
    if (command) *command = "\"" + program + "\" " + params;
    return -1;
  }
  kzsys::release_process(pid);
  return 0;
}

// ---- Settings -------------------------------------------------------------

void LoadProgramSettings(kzsettings::Registry& reg, ProgramSettings& s) {
  if (s.program_path.empty()) s.program_path = program_path();
  reg.create_key(Root::current_user, kSettingsKey);
  Value v;
  std::string directory;
  if (reg.get(Root::current_user, kSettingsKey, "Directory", v) == Status::ok && v.type == ValueType::sz)
    directory = v.data;
  if (reg.get(Root::current_user, kSettingsKey, "ChangeIcon", v) == Status::ok && v.type == ValueType::sz) {
    std::string t = v.data;
    for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
    s.change_icon = t == "TRUE" ? 1 : 0;
  }
  s.data_folder = directory.empty() ? folder_of(s.program_path) : directory;
  const std::string base = s.data_folder + "/" + s.program_name;
  s.data_file = base + ".rgd";
  s.glt_file = base + ".glt";
  s.apn_file = base + ".apn";
  if (reg.set(Root::current_user, kSettingsKey, "Directory", Value::sz(s.data_folder)) != Status::ok)
    show_message(reg.error());
}

void LoadDialogPlacement(kzsettings::Registry& reg, ProgramSettings& s) {
  s.dialog_x = s.dialog_y = -1;
  s.dialog_page = 0;
  const std::string key = std::string(kSettingsKey) + "\\Dialog";
  if (reg.key_exists(Root::current_user, key) != Status::ok) return;
  Value v;
  if (reg.get(Root::current_user, key, "Position", v) == Status::ok && v.type == ValueType::sz) {
    const size_t comma = v.data.find(',');
    if (comma != std::string::npos) {
      s.dialog_x = std::atoi(v.data.substr(0, comma).c_str());
      s.dialog_y = std::atoi(v.data.substr(comma + 1).c_str());
    }
  }
  if (reg.get(Root::current_user, key, "Page", v) == Status::ok)
    s.dialog_page = v.type == ValueType::sz ? std::atoi(v.data.c_str()) : 0;
}

void SaveDialogPlacement(kzsettings::Registry& reg, const ProgramSettings& s, int used_slots) {
  const std::string key = std::string(kSettingsKey) + "\\Dialog";
  kzsettings::Registry::Batch batch(reg);
  reg.set(Root::current_user, key, "Position",
          Value::sz(std::to_string(s.dialog_x) + "," + std::to_string(s.dialog_y)));
  reg.set(Root::current_user, key, "Page", Value::sz(std::to_string(s.dialog_page)));
  reg.set(Root::current_user, key, "UseID", Value::sz(std::to_string(used_slots)));
}

// ---- Shortcuts ------------------------------------------------------------

namespace {
const char* const kProductFolders[] = {"Veltrix V3", "Veltrix V5", "Veltrix V6", "Veltrix V7"};
const char* const kShortcuts[] = {"HALD-8L Family Veltrix Dadurizev.desktop", "HALD-16 Family Veltrix Dadurizev.desktop",
                                  "KZ Family Veltrix Dadurizev.desktop",      "KZ-V Family Veltrix Dadurizev.desktop",
                                  "Veltrix C++ Analyzer.desktop",             "Veltrix C++ Checker.desktop"};
const char* const kToolFolders[] = {"HALD-8L Family Veltrix Dadurizev Tool", "HALD-16 Family Veltrix Dadurizev Tool",
                                    "KZ Family Veltrix Dadurizev Tool", "KZ-V Family Veltrix Dadurizev Tool"};

std::string xdg_data_home() {
  const char* x = std::getenv("XDG_DATA_HOME");
  if (x && *x) return x;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

// A .desktop Exec= word: quoted when it holds a blank, a quote, a backslash,
// a dollar sign or a backquote.
std::string exec_word(const std::string& w) {
  if (w.find_first_of(" \t\"'\\$`") == std::string::npos && !w.empty()) return w;
  std::string q = "\"";
  for (char c : w) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}
}  // namespace

std::string ProgramsFolder() { return xdg_data_home() + "/applications"; }
std::string GetInstallerDataFolder() { return xdg_data_home() + "/kzsuite/installer"; }

std::string ReadShortcutTarget(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Exec=", 0) != 0) continue;
    const std::string exec = line.substr(5);
    // The first word, unquoted.
    std::string word;
    if (!exec.empty() && exec[0] == '"') {
      for (size_t i = 1; i < exec.size() && exec[i] != '"'; ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
        word += exec[i];
      }
    } else {
      word = exec.substr(0, exec.find(' '));
    }
    return word;
  }
  return "";
}

bool WriteShortcut(const std::string& path, const std::string& target, const std::string& description,
                   const std::string& arguments, const std::string& folder, const std::string& icon) {
  std::string name = KeepFileName(path);
  const size_t dot = name.rfind(".desktop");
  if (dot != std::string::npos) name.resize(dot);
  std::string text = "[Desktop Entry]\nType=Application\nName=" + name + "\n";
  if (!description.empty()) text += "Comment=" + description + "\n";
  text += "Exec=" + exec_word(target) + (arguments.empty() ? "" : " " + arguments) + "\n";
  if (!folder.empty()) text += "Path=" + folder + "\n";
  if (!icon.empty()) text += "Icon=" + icon + "\n";
  return kzsys::write_file_atomic(path, text);
}

std::vector<std::string> RepointDadurizevShortcuts(const std::string& target) {
  std::vector<std::string> done;
  const std::string p = ProgramsFolder();
  for (const char* v : kProductFolders)
    for (const char* l : kShortcuts) {
      const std::string s = p + "/" + v + "/" + l;
      if (FileExists(s) && WriteShortcut(s, target)) done.push_back(s);
    }
  for (const char* v : kProductFolders)
    for (const char* t : kToolFolders) {
      const std::string dir = p + "/" + v + "/" + t;
      std::vector<std::string> names;
      ListFiles(dir + "/*.desktop", names);
      for (const auto& n : names) {
        const std::string s = dir + "/" + n;
        if (FileExists(s) && WriteShortcut(s, target)) done.push_back(s);
      }
    }
  return done;
}

std::vector<std::string> RepointHelpShortcuts(const std::string& folder) {
  std::vector<std::string> done;
  const std::string p = ProgramsFolder();
  for (const char* v : kProductFolders)
    for (const char* sub : {"Help", "Readme"}) {
      const std::string dir = p + "/" + v + "/" + sub;
      std::vector<std::string> names;
      ListFiles(dir + "/*.desktop", names);
      for (const auto& n : names) {
        const std::string s = dir + "/" + n;
        if (!FileExists(s)) continue;
        const std::string target = AddTrailingSeparator(folder) + KeepFileName(ReadShortcutTarget(s));
        if (WriteShortcut(s, target)) done.push_back(s);
      }
    }
  return done;
}

}  // namespace kzver

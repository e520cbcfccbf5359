// Version texts of the program and its modules, the About report, the help
// file search and the CPU information file.
#include <unistd.h>

#include <QCoreApplication>
#include <QVariant>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "kzshell/shell.h"
#include "kzsys/version.h"

namespace kzshell {

namespace {

// The first four hex digits of each block name are the language number that query_either() checks
// before it uses the block.
constexpr char kJapaneseBlock[] = "\\StringFileInfo\\041104b0\\";
constexpr char kEnglishBlock[] = "\\StringFileInfo\\040904b0\\";

// The value of a key from the Japanese block, else the English one.
bool query_either(const kzsys::VersionInfo& info, const char* key, std::string& out) {
  // The language decides, not the key: once the Japanese block is present its answer is final,
  // even an empty one. A true result therefore does not promise a text, and callers that need one
  // test for it.
  for (const char* block : {kJapaneseBlock, kEnglishBlock}) {
    const uint16_t lang = block == kJapaneseBlock ? 0x0411 : 0x0409;
    if (!info.has_language(lang)) continue;
    out = info.query(std::string(block) + key);
    return true;
  }
  out.clear();
  return false;
}

// Replaces the first occurrence only. version_text() depends on this: its three passes over "%s"
// each fill the next one.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  size_t pos = text.find(from);
  if (pos != std::string::npos) text.replace(pos, from.size(), to);
  return text;
}

// Two digits are the least, not the most: 6 gives "06" and 123 gives "123".
std::string two_digits(int32_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

bool file_exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// An empty folder stays empty, since adding the slash would turn it into the root folder.
std::string with_slash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

// Numbers not found stay -1, and the result is how many were read: "6, 4" gives {6, 4, -1, -1} and
// 2. A comma must follow each number directly, so "6.4" yields only the 6. For an empty text
// sscanf returns a negative count, reported as 0.
int scan_version_numbers(const std::string& text, int32_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = -1;
  int32_t v[4];
  const int n = std::sscanf(text.c_str(), "%d, %d, %d, %d", &v[0], &v[1], &v[2], &v[3]);
  for (int i = 0; i < n && i < 4; ++i) out[i] = v[i];
  return n < 0 ? 0 : n;
}

// A file without version information still gives a record with its path; the other fields keep
// their initial values.
VersionRecord read_version(const std::string& path) {
  VersionRecord r;
  r.path = path;
  kzsys::VersionInfo info;
  if (!kzsys::read_version_info(path, info) || !info.present) return r;
  std::string t;
  if (query_either(info, "ProductVersion", t) && !t.empty()) scan_version_numbers(t, r.v);
  query_either(info, "ProductName", r.product_name);
  query_either(info, "InternalName", r.internal_name);
  return r;
}

std::string version_text(const VersionRecord& r) {
  ShellApp* app = ShellApp::current();
  // A fourth number of 0 selects the form with three numbers: {6, 4, 2, 0} gives "V06L04R02" with
  // the built-in format. Any other value, including the -1 of a number not found, selects the
  // two-number form, so {6, 4, 2, 1} gives "V06L04".
  if (r.v[3] != 0) {
    const std::string f = app ? app->text(8002) : "V%1L%2";
    return replace_all(replace_all(f, "%1", two_digits(r.v[0])), "%2", two_digits(r.v[1]));
  }
  std::string f = app ? app->text(8003) : "V%sL%sR%s";
  for (int i = 0; i < 3; ++i) f = replace_all(f, "%s", two_digits(r.v[i]));
  return f;
}

std::string ShellApp::program_title() const {
  return replace_all(text(8004), "%1", version_text(own_version_));
}

// Returns false for an empty slot and leaves the four outputs untouched. The version information
// is read from the module's file on each call.
bool ShellApp::module_info(int s, std::string& path, std::string& version, std::string& product,
                           std::string& internal) const {
  const kzsys::ModuleHandle* m = slot(s);
  if (!m) return false;
  const VersionRecord r = read_version(m->path());
  path = m->path();
  version = version_text(r);
  product = r.product_name;
  internal = r.internal_name;
  return true;
}

// The result keeps its final slash, so names can be appended directly: "/opt/b/ide" gives
// "/opt/b/".
std::string ShellApp::program_folder() const {
  const size_t slash = program_path_.rfind('/');
  return slash == std::string::npos ? std::string("./") : program_path_.substr(0, slash + 1);
}

// Collects the folders in order of precedence and takes the first that holds the name. found is
// written only on success, which lets find_help_files() supply its own fallback.
bool ShellApp::help_search(const std::string& name, std::string& found) const {
  std::vector<std::string> dirs;
  // 1. The folders of "HelpPath"; an empty element ends the list.
  size_t pos = 0;
  while (pos < help_dir_.size()) {
    size_t semi = help_dir_.find(';', pos);
    if (semi == std::string::npos) semi = help_dir_.size();
    // With "a;b;;c" the folders a and b are taken and the search list ends before c.
    if (semi == pos) break;
    dirs.push_back(help_dir_.substr(pos, semi - pos));
    pos = semi + 1;
  }
  // 2. The tool root's lib/604 (none without a tool root), 3. the program's
  // ../lib/604, 4. the program's own folder.
  if (!tool_root_.empty()) dirs.push_back(with_slash(tool_root_) + "lib/" + product_);
  dirs.push_back(program_folder() + "../lib/" + product_);
  dirs.push_back(program_folder());
  for (const std::string& d : dirs) {
    const std::string p = with_slash(d) + name;
    if (file_exists(p)) {
      found = p;
      return true;
    }
  }
  return false;
}

void ShellApp::find_help_files() {
  const std::string base = text(8020);
  const std::string main_name = base + ui_text(8026);
  // When no folder has the file, the bare name is kept, so the About report and the application
  // property still name it.
  if (!help_search(main_name, main_help_)) main_help_ = main_name;
  // The application's help file, for the modules' windows (Qt's
  // application object is the one object they share with the host).
  if (QCoreApplication* a = QCoreApplication::instance())
    a->setProperty("kzHelpFilePath", QString::fromStdString(main_help_));
  std::string cmd;
  // On a miss command_help_ keeps its value and the debugger module is not called.
  if (help_search(base + ui_text(8028), cmd)) {
    command_help_ = cmd;
    deb().YiDebSetCommandHelpPath(command_help_.c_str());
  }
}

std::string ShellApp::find_support_text() const {
  const std::string name = text(8020) + ui_text(8032);
  // The empty first element stands for a missing tool root. It is skipped below, as testing the
  // name alone would look in the current folder.
  for (const std::string& d : {tool_root_.empty() ? std::string() : with_slash(tool_root_), program_folder() + "../"}) {
    if (d.empty()) continue;
    if (file_exists(d + name)) return d + name;
  }
  return std::string();
}

void ShellApp::update_cpu_info() {
  char buffer[520] = {0};
  // If the module gives no path, the one from an earlier call stays in use.
  if (man().YciManDLLGetCsvfile(buffer, sizeof buffer)) cpu_path_ = buffer;
  if (cpu_path_.empty()) return;
  std::ifstream in(cpu_path_, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) {
    cpu_version_ = "---";
    return;
  }
  // The loop that follows cuts trailing characters below '0', such as CR, spaces and commas:
  // "V1.2,,\r" becomes "V1.2". Read as signed, bytes from 0x80 up are negative and are cut too.
  if (line.size() > 10000) line.resize(10000);
  while (!line.empty() && static_cast<signed char>(line.back()) < '0') line.pop_back();
  cpu_version_ = line;
}

std::vector<std::string> ShellApp::about_report(int option) {
  std::vector<std::string> out;
  const std::string eq(55, '='), dash(55, '-');
  std::string sep;
  // One dash and 27 times " -" make 55 characters, the width of the other two rules.
  for (int i = 0; i < 28; ++i) sep += i ? " -" : "-";
  auto module_lines = [&](int s) {
    const int n = about_msg_count(s);
    if (n <= 0) return;
    out.push_back(sep);
    for (int i = 0; i < n; ++i) {
      // Zeroed for each message, so one that writes nothing is seen as empty and left out instead
      // of repeating the text before it.
      char buffer[2049] = {0};
      about_msg(s, i, buffer);
      buffer[sizeof buffer - 1] = 0;
      if (buffer[0]) out.emplace_back(buffer);
    }
  };
  // Comes first because the lines below print the cpu_path_ and cpu_version_ it sets.
  update_cpu_info();
  out.push_back(program_title());
  out.push_back(text(8005));
  out.push_back(text(8006));
  out.push_back(eq);
  out.push_back("Cpu information file path    = " + cpu_path_);
  out.push_back("Cpu information file version = " + cpu_version_);
  // The short report ends here with the messages of slot 6; option 1 or full_report_ goes on to
  // list every filled slot.
  if (!full_report_ && option != 1) {
    module_lines(6);
    return out;
  }
  out.push_back(eq);
  out.push_back("Add in DLLs");
  for (int s = 0; s < count_; ++s) {
    std::string path, version, product, internal;
    if (!module_info(s, path, version, product, internal)) continue;
    out.push_back(dash);
    out.push_back(" " + internal);
    out.push_back(" Product name : " + product);
    out.push_back(" File Path    : " + path);
    out.push_back(" Version      : " + version);
    module_lines(s);
  }
  out.push_back(eq);
  char cwd[257] = {0};
  // getcwd() fails when the path does not fit in the buffer; the line is then printed with an
  // empty path.
  if (!::getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  out.push_back(std::string("Current path   = ") + cwd);
  out.push_back(std::string("Language       = ") + (english_ ? "English" : "Japanese"));
  out.push_back("Help file path = " + main_help_);
  return out;
}

}  // namespace kzshell

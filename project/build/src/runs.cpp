// The tool runs of a build: Customize Build steps, the translators, the
// linker, the librarian, the converter and the dependency listing.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kzbld/build.h"
#include "kzbld/texts.h"
#include "kzopt/command.h"
#include "kzopt/cpl.h"
#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/messages.h"
#include "kzopt/paths.h"
#include "kzopt/toolopt.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"
#include "kzprj/object.h"
#include "kzprj/project.h"
#include "kzsys/drives.h"
#include "kzsys/process.h"
#include "kzsys/toolroot.h"
#include "build_util.h"

namespace kzbld {

using kzprj::CPrjConfig;
using kzprj::CPrjMember;
using kzprj::CPrjProject;

namespace {

// The project's folder as a full path text ending with "\".
std::string project_dir(CPrjProject* p) {
  // Split as CP932 text: a trail byte 0x5C is no separator.
  const std::string f = p->GetProjectFilePath();
  const std::string d = kzopt::SplitPathParts(f, kzopt::kPartDrive | kzopt::kPartDir);
  return d.empty() ? p->GetProjectDirText() : d;
}

// Step list numbers.
enum { kAsmBefore = 0, kAsmAfter, kCcBefore, kCcAfter, kLnkBefore, kLnkAfter, kLibBefore, kLibAfter, kCnvBefore,
       kCnvAfter };

std::string name_of(const std::string& path) {
  return kzopt::SplitPathParts(path, kzopt::kPartName | kzopt::kPartExt);
}

// A path shown in the output window: native.
std::string shown_path(const std::string& windows) {
  const std::string n = kzsys::to_native(windows);
  std::string out;
  return n.empty() ? windows : (kzsys::utf8_to_sjis(n, out) ? out : n);
}

// A stored path text resolved against the project folder.
std::string resolve(CPrjProject* p, const std::string& s) {
  if (s.empty() || s[0] == '\\' || (s.size() > 1 && s[1] == ':')) return s;
  return project_dir(p) + s;
}

}  // namespace

std::vector<std::string> BuildEngine::NativeArguments(const std::string& command) {
  std::vector<std::string> argv = kzopt::SplitCommandLine(command);
  for (std::string& a : argv) {
    std::string n;
    if (a.find('\\') != std::string::npos && kzsys::to_native(a, n) == kzsys::NativeStatus::ok)
      a = ResolveCase(n);
    else
      a = Utf8(a);
  }
  return argv;
}

int BuildEngine::Execute(CPrjConfig* config, const std::string& command, const std::string& out_file,
                         const std::string& directory) {
  if (state_.IsAbortRequested()) return -1;
  CPrjProject* p = project_of(config);
  std::vector<std::string> argv = NativeArguments(command);
  if (argv.empty()) return -1;
  std::string cwd;
  if (!directory.empty()) {
    // A step's or Tools entry's own folder; one that cannot be entered is
    // reported and the project folder (or ours) is used instead.
    std::string n;
    cwd = kzsys::to_native(directory, n) == kzsys::NativeStatus::ok ? ResolveCase(n) : Utf8(directory);
    if (::access(cwd.c_str(), X_OK) != 0) {
      BuildLog(msg::kChdir, "", "");
      cwd.clear();
    }
  }
  if (cwd.empty() && p) {
    cwd = kzsys::to_native(project_dir(p));
    if (cwd.empty() || ::access(cwd.c_str(), X_OK) != 0) {
      BuildLog(msg::kChdir, "", "");
      return -1;
    }
  }
  const kzsys::ChildEnvironment env = settings_.ChildEnvironment();
  // The program is looked up along the list's PATH, not ours.
  if (argv[0].find('/') == std::string::npos) {
    const std::string found = FindOnToolPath(argv[0]);
    if (!found.empty()) argv[0] = found;
  }
  return kzopt::host().exec_command(argv, cwd, env.entries(), out_file.empty() ? "" : kzsys::to_native(out_file),
                                    true);
}

std::string BuildEngine::FindOnToolPath(const std::string& name) const {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  return FindInDirectories(ToolPathDirectories(), name);
}

std::vector<std::string> BuildEngine::ToolPathDirectories() const {
  std::string path;
  settings_.ChildEnvironment().get("PATH", path);
  return SplitToolPath(path);
}

std::vector<std::string> BuildEngine::SplitToolPath(const std::string& path) {
  std::vector<std::string> dirs;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find(':', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) dirs.emplace_back(path, i, j - i);
    i = j + 1;
  }
  return dirs;
}

std::string BuildEngine::FindInDirectories(const std::vector<std::string>& dirs, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  // One buffer for every candidate; a miss costs one stat.
  std::string cand;
  struct stat st;
  for (const std::string& dir : dirs) {
    cand.assign(dir).append(1, '/').append(name);
    if (::stat(cand.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(cand.c_str(), X_OK) != 0) continue;
    // A relative folder is found from our own folder: the program is run
    // by that folder's absolute path, since the tool starts in another.
    if (cand[0] != '/') {
      char here[PATH_MAX];
      if (!::getcwd(here, sizeof here)) return {};
      cand.insert(0, std::string(here) + "/");
    }
    return cand;
  }
  return {};
}

std::string BuildEngine::OptionFileOf(CPrjConfig* config, int tool, CPrjMember* member) {
  auto o = config->PrepareToolOption(tool, tool <= 1 ? member : nullptr, tool == 4 ? 1 : 0);
  std::string f;
  if (o) config->GetToolFileName(o.get(), tool <= 1 ? member : nullptr, f, 4);
  return f;
}

int BuildEngine::CheckToolExecutable(int tool, int converterKind) {
  const std::string path = kzopt::KzFamily::GetToolExecutablePath(tool, converterKind);
  if (path.find('/') != std::string::npos || path.find('\\') != std::string::npos) return 1;
  BuildLog(msg::kNoExecutable, "", "(" + path + ")");
  return 0;
}

void BuildEngine::ShowToolCommand(const std::string& command, const std::string& optionFile) {
  BuildLog(0, "", "");
  std::string shown;
  for (const std::string& a : NativeArguments(command)) {
    std::string s;
    if (!kzsys::utf8_to_sjis(a, s)) s = a;
    if (!shown.empty()) shown += ' ';
    shown += a.find(' ') != std::string::npos ? "\"" + s + "\"" : s;
  }
  BuildLog(0, "( Command Line: " + shown + ")", "");
  if (!optionFile.empty()) {
    BuildLog(0, "( Option File )", "");
    std::ifstream in(kzsys::to_native(optionFile), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      BuildLog(0, line.substr(0, 512), "");
    }
  }
  BuildLog(0, "-----", "");
}

std::string ProfileStepTrust::Digest(CPrjProject* project) {
  uint64_t h = 1469598103934665603ull;
  auto add = [&](const std::string& t) {
    for (unsigned char c : t + '\0') h = (h ^ c) * 1099511628211ull;
  };
  for (int i = 0; i < kzprj::kStepListCount; ++i) {
    add(std::to_string(i));
    if (kzprj::ToolStepList* l = project->GetToolStepList(i))
      for (const auto& s : *l)
        if (s) {
          add(s->GetToolExeName());
          add(s->GetToolOption());
          add(s->GetToolDirectory());
          add(s->GetToolFileData());
          add(std::to_string(s->GetToolDisable()));
          // Each of these changes what runs or with which arguments.
          add(s->GetToolAddOption());
          add(std::to_string(s->GetToolAddOptDialog()));
          add(std::to_string(s->GetToolUseOutput()));
        }
  }
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

bool ProfileStepTrust::Ask(CPrjProject*) { return false; }

bool ProfileStepTrust::TrustProjectSteps(CPrjProject* project) {
  static const char kSection[] = "Manager\\TrustedSteps";
  const std::string key = project->GetProjectFilePath();
  const std::string digest = Digest(project);
  if (profile_.get_string(kSection, key) == digest) return true;
  if (!Ask(project)) return false;
  profile_.write_string(kSection, key.c_str(), digest.c_str());
  return true;
}

bool ProfileStepTrust::TrustProjectPrograms(CPrjProject* project, const std::string& named) {
  return Remembered("Manager\\TrustedPrograms", project, project->GetProjectFilePath(), named);
}

bool ProfileStepTrust::TrustProjectTarget(CPrjProject* project, const std::string& target) {
  // One answer for each output (a target and its converted file).
  return Remembered("Manager\\TrustedTargets", project, project->GetProjectFilePath() + "|" + target, target);
}

bool ProfileStepTrust::Remembered(const char* kSection, CPrjProject* project, const std::string& key,
                                  const std::string& named) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : named) h = (h ^ c) * 1099511628211ull;
  char digest[20];
  std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(h));
  if (profile_.get_string(kSection, key) == digest) return true;
  if (!Ask(project)) return false;
  profile_.write_string(kSection, key.c_str(), digest);
  return true;
}

namespace {

// The program folder an option's value names: "C,<dir>" (a tool letter and
// the folder), else the value itself.
std::string program_folder_of(const std::string& value) {
  const size_t comma = value.find(',');
  return comma == std::string::npos ? value : value.substr(comma + 1);
}

// How the driver reads its option files: a name without an extension gets
// ".opt", a relative name is the run's folder's, and files nest nine deep.
constexpr int kOptionFileNesting = 9;

// The files a tool may read for an option file's name: the name, and the
// name with ".opt" when it has no extension (both read: a tool other than
// the driver may take the name as it is).
std::vector<std::string> option_file_paths(std::string file, const std::string& base) {
  if (file.find('\\') != std::string::npos) file = kzsys::to_native(file);
  if (!file.empty() && file[0] != '/' && !base.empty()) file = base + (base.back() == '/' ? "" : "/") + file;
  const size_t name = file.rfind('/');
  if (file.find('.', name == std::string::npos ? 0 : name + 1) == std::string::npos) return {file, file + ".opt"};
  return {file};
}

// The program folders (-Y) that a tool run's arguments and option files
// name, following nested option files (-f) as deep as the driver does; a
// folder inside one of `own` (the tool root, the folders the person set in
// the manager's own settings) is the person's and is not named. An option
// starts with '-' or the byte 0xFF, as the driver takes it.
void collect_program_options(const std::vector<std::string>& args, int depth, const std::vector<std::string>& own,
                             const std::string& base, std::string& named) {
  auto add = [&](const std::string& shown, const std::string& value) {
    std::string folder = program_folder_of(value);
    if (folder.size() > 1 && folder.front() == '"' && folder.back() == '"') folder = folder.substr(1, folder.size() - 2);
    // The folder itself or one below it (a name inside it is inside
    // exactly when the folder is the same or below).
    const std::string child = folder + (folder.find('\\') != std::string::npos ? "\\x" : "/x");
    for (const std::string& o : own)
      if (!o.empty() && !folder.empty() && kzprj::InsideFolder(o, child)) return;
    named += shown + '\n';
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || (a[0] != '-' && static_cast<unsigned char>(a[0]) != 0xFF)) continue;
    const std::string o = a.substr(1);
    if (o == "Y" || o == "@Y") {
      const std::string v = i + 1 < args.size() ? args[++i] : std::string();
      add(v, v);
    } else if (o[0] == 'Y' || o.compare(0, 2, "@Y") == 0) {
      add(a, o.substr(o[0] == 'Y' ? 1 : 2));
    } else if (o[0] == 'f' && depth < kOptionFileNesting) {
      const std::string file = o == "f" ? (i + 1 < args.size() ? args[++i] : std::string()) : o.substr(1);
      if (file.empty()) continue;
      for (const std::string& path : option_file_paths(file, base)) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::string> inner;
        std::string line;
        for (int lines = 0; lines < 100000 && std::getline(in, line); ++lines) {
          if (!line.empty() && line.back() == '\r') line.pop_back();
          for (std::string& t : kzopt::SplitCommandLine(line)) inner.push_back(std::move(t));
        }
        collect_program_options(inner, depth + 1, own, base, named);
      }
    }
  }
}

}  // namespace

bool BuildEngine::ToolProgramsAllowed(CPrjConfig* config, const std::string& command, const std::string& optionFile) {
  std::vector<std::string> args = kzopt::SplitCommandLine(command);
  if (!optionFile.empty()) {
    args.push_back("-f");
    args.push_back(optionFile);
  }
  // The person's own folders: the tool root and the folders of the
  // manager's own tool lists and editors.
  std::vector<std::string> own = {kzsys::tool_root()};
  for (const kzprj::ToolStepList& list : settings_.toolLists)
    for (const auto& t : list)
      if (t && !t->GetToolDirectory().empty()) own.push_back(t->GetToolDirectory());
  for (const EditorInfo& e : settings_.editors)
    if (!e.Directory.empty()) own.push_back(e.Directory);
  // The driver runs in the project's folder (Execute): its relative option
  // files are that folder's.
  CPrjProject* p = project_of(config);
  std::string named;
  collect_program_options(args, 0, own, p ? kzsys::to_native(project_dir(p)) : std::string(), named);
  if (named.empty()) return true;
  // A program folder came from the project's option data: it runs only
  // with the project's trust answer.
  if (p && trust_ && trust_->TrustProjectPrograms(p, named)) return true;
  BuildLog(msg::kToolStartFailed, "", "");
  return false;
}

bool BuildEngine::OutputFoldersAllowed(CPrjConfig* config) {
  CPrjProject* p = project_of(config);
  if (!p) return true;
  for (const std::string& dir : {config->GetConfigDirPath(1), config->GetObjDirPath(1), config->GetLstDirPath(1),
                                 config->GetOptDirPath(1)}) {
    if (dir.empty()) continue;
    // A name inside the folder: inside exactly when the folder is the
    // project's or below it.
    const std::string child = dir + (dir.back() == '\\' ? "x" : "\\x");
    if (kzprj::InsideProjectFolder(p, child)) continue;
    if (trust_ && trust_->TrustProjectTarget(p, dir)) {
      // The option files may go there now; the open left the folder
      // unmade.
      p->outsideFoldersTrusted = true;
      if (kzopt::CheckDirectoryPath(dir) == 0 && !kzopt::CreateDirectoryPath(dir)) {
        BuildLog(msg::kChdir, "", "");
        return false;
      }
      continue;
    }
    BuildLog(msg::kToolStartFailed, "", "");
    return false;
  }
  return true;
}

bool BuildEngine::StepsAllowed(CPrjProject* project) {
  if (trusted_.count(project)) return true;
  if (refused_.count(project)) return false;
  const bool ok = trust_ && trust_->TrustProjectSteps(project);
  (ok ? trusted_ : refused_).insert(project);
  return ok;
}

int BuildEngine::ExecTool(int n, const std::vector<kzprj::CPrjFileItem*>& selected, const std::string& activeFile) {
  const kzprj::ToolStepList& tools = settings_.toolLists[0];
  if (n < 0 || static_cast<size_t>(n) >= tools.size() || !tools[static_cast<size_t>(n)]) return 0;
  kzprj::CManTool* entry = tools[static_cast<size_t>(n)].get();
  if (selected.empty()) return RunTool(entry, activeFile, 0, nullptr, nullptr);
  int r = 0;
  for (kzprj::CPrjFileItem* item : selected) {
    if (!item) continue;
    const std::string file = item->GetItemFullPath();
    if (file.empty()) continue;
    // The item's project: the nearest project among its owners.
    CPrjProject* project = nullptr;
    for (kzprj::CPrjObject* o = item->GetParentObject(); o && !project; o = o->GetParentObject())
      project = dynamic_cast<CPrjProject*>(o);
    r = RunTool(entry, file, 0, project ? project->GetActiveConfig() : nullptr, item);
    if (r == -1) break;
  }
  return r;
}

BuildResult BuildEngine::RunBuildSteps(int stepList, const std::string& file, CPrjConfig* config) {
  CPrjProject* p = project_of(config);
  kzprj::ToolStepList* list = p ? p->GetToolStepList(stepList) : nullptr;
  if (!list || list->empty()) return 0;
  // Steps come from the project file: they run only when the user trusts it.
  if (!StepsAllowed(p)) return 0;
  BuildResult combined = 0;
  for (const auto& step : *list) {
    if (!step) continue;
    const int r = RunTool(step.get(), file, 1, config, nullptr);
    if (r < 0 || r >= settings_.ErrorLevel) return r;
    combine(combined, r);
  }
  return combined;
}

AdditionalOptionAsker::~AdditionalOptionAsker() = default;
int AdditionalOptionAsker::AskAdditionalOption(const std::string&, std::string&) { return 1; }

int BuildEngine::RunTool(kzprj::CManTool* entry, const std::string& file, int mode, CPrjConfig* config,
                         void* folderItem) {
  if (!entry || entry->GetToolDisable() || entry->GetToolExeName().empty()) return 0;
  // %(TEMPFILE) names a fresh file of ours (in the option directory, else
  // the tool environment's TMP) that holds the entry's FileData; it lives
  // for this run only.
  std::string option = entry->GetToolOption(), temp;
  if (option.find("%(TEMPFILE)") != std::string::npos) {
    std::string made;
    int fd = -1;
    if (!kzopt::MakeTempFileName(made, fd)) {
      kzopt::host().message_box(kzopt::msg::kFileCannotCreate, "", "", false, kzopt::kMbOk);
      return -1;
    }
    // Line by line: the token expansion makes a white-space run one blank,
    // which would join the lines.
    std::string data;
    const std::string& raw = entry->GetToolFileData();
    for (size_t at = 0; at < raw.size();) {
      size_t end = raw.find("\r\n", at);
      const bool last = end == std::string::npos;
      if (last) end = raw.size();
      data += kzprj::ExpandModelToolCommand(raw.substr(at, end - at), file, 0, config, folderItem);
      if (!last) data += "\r\n";
      at = last ? end : end + 2;
    }
    const bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    ::close(fd);
    temp = kzsys::to_native(made);
    if (!ok) {
      ::unlink(temp.c_str());
      kzopt::host().message_box(kzopt::msg::kFileCannotCreate, "", "", false, kzopt::kMbOk);
      return -1;
    }
    const std::string& shown = made;
    for (size_t at; (at = option.find("%(TEMPFILE)")) != std::string::npos;) option.replace(at, 11, shown);
  }
  auto drop_temp = [&] {
    if (!temp.empty()) ::unlink(temp.c_str());
  };
  std::string options = kzprj::ExpandModelToolCommand(option, file, 0, config, folderItem);
  if (entry->GetToolAddOptDialog()) {
    std::string add = entry->GetToolAddOption();
    AdditionalOptionAsker fallback;
    const int answer = (asker_ ? asker_ : &fallback)
                           ->AskAdditionalOption(entry->GetToolExeName() + " " + options, add);
    // Cancel abandons the run and keeps the stored text; otherwise the
    // edited text (the box holds 255 characters, a double-byte character
    // never split) is stored and appended.
    if (answer == 2) {
      drop_temp();
      return -1;
    }
    size_t keep = 0;
    while (keep < add.size()) {
      const auto c = static_cast<unsigned char>(add[keep]);
      const size_t w = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
      if (keep + w > 255) break;
      keep += w;
    }
    add.resize(std::min(keep, add.size()));
    entry->SetToolAddOption(add);
    options += kzprj::ExpandModelToolCommand(add, file, 0, config, folderItem);
  }
  const std::string dir = kzprj::ExpandModelToolCommand(entry->GetToolDirectory(), file, 0, config, folderItem);
  const std::string command = "\"" + entry->GetToolExeName() + "\" " + options;
  if (!entry->GetToolUseOutput()) {
    // A detached start: the program alone, from its argument vector, in
    // its own process group, reaped when it ends; the temporary file stays
    // for it to read until then.
    std::vector<std::string> argv = NativeArguments(command);
    kzsys::ProcessOptions opts;
    opts.env = settings_.ChildEnvironment().entries();
    opts.inherit_env = false;
    opts.new_process_group = true;
    if (!dir.empty()) {
      std::string n;
      opts.cwd = kzsys::to_native(dir, n) == kzsys::NativeStatus::ok ? ResolveCase(n) : Utf8(dir);
    } else if (CPrjProject* p = project_of(config)) {
      opts.cwd = kzsys::to_native(project_dir(p));
    }
    pid_t pid = 0;
    if (argv.empty() || (!opts.cwd.empty() && ::access(opts.cwd.c_str(), X_OK) != 0) ||
        !kzsys::spawn_process(argv, opts, pid)) {
      kzprj::ManMessageBoxText(msg::kToolStartFailed, Text(msg::kToolStartFailed) + command, kzprj::kMbOk);
      drop_temp();
      return -1;
    }
    if (temp.empty()) kzsys::release_process(pid);
    else kzsys::release_process(pid, [temp] { ::unlink(temp.c_str()); });
    return 0;
  }
  if (mode == 0 && !state_.BeginExecution(6)) {
    kzprj::ManMessageBoxText(msg::kToolRunning, Text(msg::kToolRunning), kzprj::kMbOk);
    drop_temp();
    return -1;
  }
  if (mode == 1 && settings_.DisplayOption) ShowToolCommand(command, temp.empty() ? "" : kzsys::from_native(temp));
  const int r = Execute(config, command, "", dir);
  if (r == -1) {
    if (state_.IsAbortRequested())
      BuildLog(msg::kAborted, "", "");
    else
      kzprj::ManMessageBoxText(msg::kToolStartFailed, Text(msg::kToolStartFailed) + command, kzprj::kMbOk);
  }
  if (mode == 0) state_.EndExecution();
  drop_temp();
  return r;
}

// The compiler writes the assembler list file it was asked for into its
// working folder (the project folder) under the member's base name; it is
// moved to where the options name it. True when the copy failed.
bool BuildEngine::MoveAssemblerList(CPrjConfig* config, CPrjMember* member) {
  CPrjProject* p = project_of(config);
  auto o = config->PrepareToolOption(0, member, 1);
  auto* cpl = dynamic_cast<kzopt::CTolOptCpl*>(o.get());
  std::string named;
  if (!p || !cpl || cpl->source_list.empty() || !config->GetToolListFileName(o.get(), member, named, 260, 0))
    return false;
  const std::string base = name_of(member->GetItemFullPath());
  const size_t dot = base.rfind('.');
  const std::string ext = name_of(named);
  const size_t edot = ext.rfind('.');
  const std::string written = project_dir(p) + base.substr(0, dot) + (edot == std::string::npos ? "" : ext.substr(edot));
  if (kzopt::EqualNoCase(written, named) || !kzopt::CheckFileExists(written, 0)) return false;
  std::error_code ec;
  std::filesystem::copy_file(kzsys::to_native(written), kzsys::to_native(named),
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    BuildLog(msg::kListMove, "", "");
    return true;
  }
  kzopt::DeleteFileReported(written, 1);
  return false;
}

// The command line shown: the visible one unless DisplayHideOption asks
// for the full one (or there is no visible one).
std::string BuildEngine::ShownCommand(const std::string& full, const std::string& visible) {
  return ModeValue(9) || visible.empty() ? full : visible;
}

BuildResult BuildEngine::RunTranslator(CPrjConfig* config, CPrjMember* member, int rewrite, int tool) {
  CPrjProject* p = project_of(config);
  if (!config || !member || !p) return -1;
  const std::string file = member->GetItemFullPath();
  BuildResult combined = RunBuildSteps(tool ? kAsmBefore : kCcBefore, file, config);
  if (combined < 0 || combined >= settings_.ErrorLevel) return combined;
  // The object, list and option files go into the configuration's folders.
  if (!OutputFoldersAllowed(config)) return -1;
  std::string command, out_name;
  if (!config->PrepareToolRun(member, tool, command, 32768, out_name, rewrite)) {
    BuildLog(msg::kCommandLine, "", "");
    return -1;
  }
  if (settings_.DisplayOption) {
    auto o = config->PrepareToolOption(tool, member, 0);
    if (!o) return -1;
    std::string data_file;
    config->GetToolFileName(o.get(), member, data_file, 4);
    ShowToolCommand(ShownCommand(command, out_name), kzopt::CheckFileExists(data_file, 0) ? data_file : "");
  }
  if (!ToolProgramsAllowed(config, command, OptionFileOf(config, tool, member))) return -1;
  BuildLog(0, name_of(file), "");
  int r = Execute(config, command);
  if (tool == 0 && MoveAssemblerList(config, member)) r = 3;
  if (r < 0 || r >= settings_.ErrorLevel) return r;
  combine(combined, r);
  std::string list_file;
  {
    auto o = config->PrepareToolOption(tool, member, 0);
    if (o) config->GetToolFileName(o.get(), member, list_file, 2);
  }
  const std::string tpi = resolve(p, member->GetMemberAnalysisFile(config, 2));
  if (!tpi.empty() && kzopt::CheckFileExists(tpi, 0)) {
    std::vector<std::string> includes, messages;
    kzopt::ReadIncludeListFile(tpi, includes, messages, project_dir(p));
    kzopt::DeleteFileReported(tpi, 0);
    if (!config->UpdateMemberDependencies(member, includes, 1)) return 3;
  }
  combine(combined, RunBuildSteps(tool ? kAsmAfter : kCcAfter, file, config));
  return combined;
}

BuildResult BuildEngine::RunCompiler(CPrjConfig* config, CPrjMember* member, int rewrite) {
  return RunTranslator(config, member, rewrite, 0);
}

BuildResult BuildEngine::RunAssembler(CPrjConfig* config, CPrjMember* member, int rewrite) {
  return RunTranslator(config, member, rewrite, 1);
}

BuildResult BuildEngine::RunFinal(CPrjConfig* config, int rewrite, int tool) {
  CPrjProject* p = project_of(config);
  if (!config || !p) return -1;
  const std::string target = config->GetTargetItem()->GetItemFullPath();
  const int before = tool == 2 ? kLnkBefore : tool == 3 ? kLibBefore : kCnvBefore;
  BuildResult combined = RunBuildSteps(before, target, config);
  if (combined < 0 || combined >= settings_.ErrorLevel) return combined;
  if (!OutputFoldersAllowed(config)) return -1;
  if (tool == 3) config->DeleteDerivedFile(target, 1);
  std::string command, out_name;
  if (!config->PrepareToolRun(nullptr, tool, command, 32768, out_name, rewrite)) {
    BuildLog(msg::kCommandLine, "", "");
    return -1;
  }
  std::string converted;
  if (tool == 4 || settings_.DisplayOption) {
    auto o = config->PrepareToolOption(tool, nullptr, 1);
    if (!o) return -1;
    if (tool == 4) config->GetToolFileName(o.get(), nullptr, converted, 1);
    if (settings_.DisplayOption) {
      std::string data_file;
      config->GetToolFileName(o.get(), nullptr, data_file, 4);
      ShowToolCommand(ShownCommand(command, out_name), kzopt::CheckFileExists(data_file, 0) ? data_file : "");
    }
  }
  BuildLog(tool == 2 ? msg::kLinking : tool == 3 ? msg::kLibrary : msg::kConverting, "", "");
  if (!ToolProgramsAllowed(config, command, OptionFileOf(config, tool, nullptr))) return -1;
  // An output outside the project's folder is written there only with the
  // person's answer for this project.
  const std::string& output = tool == 4 ? converted : target;
  if (!output.empty() && !kzprj::InsideProjectFolder(p, output) && !(trust_ && trust_->TrustProjectTarget(p, output))) {
    BuildLog(msg::kToolStartFailed, "", "");
    return -1;
  }
  if (tool == 2) config->DeleteDerivedFile(target, 0);
  if (tool == 4) config->DeleteDerivedFile(converted, 0);
  const int r = Execute(config, command);
  if (r < 0 || r >= settings_.ErrorLevel) return r;
  combine(combined, r);
  BuildLog(0, shown_path(tool == 4 ? converted : target), "");
  combine(combined, RunBuildSteps(before + 1, target, config));
  return combined;
}

BuildResult BuildEngine::RunLinker(CPrjConfig* config, int rewrite) { return RunFinal(config, rewrite, 2); }
BuildResult BuildEngine::RunLibrarian(CPrjConfig* config, int rewrite) { return RunFinal(config, rewrite, 3); }
BuildResult BuildEngine::RunConverter(CPrjConfig* config, int rewrite) { return RunFinal(config, rewrite, 4); }

BuildResult BuildEngine::AnalyzeConfigIncludes(CPrjConfig* config) {
  CPrjProject* p = project_of(config);
  if (!p) return -1;
  BuildResult result = -1;
  const int index = config->GetConfigIndex();
  const int keep = GetManagerMode(settings_.profile(), 8, 0);
  for (auto pos = config->GetFirstConfigMemberPosition(); pos;) {
    CPrjMember* m = CPrjConfig::GetNextConfigMember(pos);
    if (!m || !m->IsLinkedIn(index)) continue;
    const int kind = m->GetFileKind();
    if (kind != 1 && kind != 14 && kind != 2) continue;
    const int tool = kind == 2 ? 1 : 0;
    std::string command;
    if (!OutputFoldersAllowed(config)) return -1;
    if (!config->PrepareDependencyRun(m, tool, command, 32768)) {
      BuildLog(msg::kCommandLine, "", "");
      return -1;
    }
    if (!ToolProgramsAllowed(config, command, OptionFileOf(config, tool, m))) return -1;
    BuildLog(0, shown_path(m->GetItemFullPath()), "");
    const std::string tpi = resolve(p, m->GetMemberAnalysisFile(config, 2));
    result = Execute(config, command, tpi);
    std::vector<std::string> includes, messages;
    kzopt::ReadIncludeListFile(tpi, includes, messages, project_dir(p));
    if (!keep) {
      kzopt::DeleteFileReported(tpi, 0);
      const std::string second = resolve(p, m->GetMemberAnalysisFile(config, 4));
      if (!second.empty()) kzopt::DeleteFileReported(second, 0);
      if (tool == 1 && second.size() > 4) kzopt::DeleteFileReported(second.substr(0, second.size() - 4) + ".as", 0);
    }
    for (const std::string& f : includes) BuildLog(0, " - " + shown_path(f), "");
    if (!config->UpdateMemberDependencies(m, includes, 1)) return result;
    for (const std::string& l : messages) BuildLog(0, l, "");
    if (result < 0 || result >= 3) return result;
  }
  return result;
}

}  // namespace kzbld

// prjbuild: starts as the project manager module does (first-start mark,
// settings), runs one request headless and stores the settings again.
// Standard output is the output window; boxes go to standard error as
// "message ID ANSWER TEXT"; a request ends with "result N" on standard
// error.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kzbld/build.h"
#include "kzbld/console.h"
#include "kzbld/cpuinfo.h"
#include "kzbld/family.h"
#include "kzbld/setup.h"
#include "kzbld/settings.h"
#include "kzbld/texts.h"
#include "kzprj/message.h"
#include "kzprj/project.h"
#include "kzprj/config.h"
#include "kzprj/workspace.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/string_table.h"
#include "kzsys/toolroot.h"

namespace {

using namespace kzbld;

int usage(const std::string& why) {
  std::cerr << "prjbuild: " << why << "\n"
            << "use: prjbuild [-trust] [-lang en|ja] [-answer ID=BUTTON[,BUTTON...]]... [-mode N=V]...\n"
               "                [-abort-after K] ACTION ARG...\n"
               "  compile PATH MEMBER | make PATH | build PATH | link PATH | depend PATH\n"
               "  settings | setmode N V | getmode N [DEFAULT] | env | def FILE [CHIPKEY] | chip PATH\n"
               "  sup-read FILE... | sup-comm FILE | sup-write FILE [COND:TEXT...]\n"
               "    (-project PATH: \"Mcu Name\" from its active project; -debugger-type TEXT)\n"
               "  runinfo PATH [load | commit | text TEXT | set N VALUE | item N WHICH]...\n"
               "  tool PATH N [FILE]   (-add-option TEXT | -add-option-cancel answer dialog 5200)\n"
               "  exectool PATH N [-active FILE] [SELECTED-FILE...]\n"
               "  envdesc NAME...   (each entry's description, or \"none\")\n"
               "  setenv PATH NAME VALUE   (as another module sets a variable)\n"
               "  -configurator PROGRAM: kernel steps run \"PROGRAM -header [-force] FILE\" and\n"
               "                        \"PROGRAM -build [-force] FILE\"; -building: each child's\n"
               "                        start prints \"building PROJECT CONFIG\" on standard error\n"
               "  icedef | families FILE | csvlist | csvfiles [FILE...] | dlgdirs [DIR...]\n"
               "  editors [TITLE|NAME|OPTION|DIRECTORY[|*]...]   (replaced when given; * current)\n"
               "  chip-reset PATH   (-run-info-default TEXT: the family's default run information)\n"
               "  sup-check PATH FILE | sup-convert PATH FILE   (-debugger-type TEXT)\n"
               "  sup-select PATH [FILE...]   (-setup-choice N|cancel answers dialog 5261)\n"
               "  -pump-abort K: the Abort command arrives at the K-th turn of the event pump\n"
               "                (before each member)\n"
               "  toollist [copy STEP | store STEP | clear STEP | remove-all |\n"
               "            add TITLE|PROGRAM|OPTION|ADDOPTION|DIRECTORY|USEOUTPUT|ADDOPTDIALOG|DISABLE]...\n";
  return 2;
}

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

int button_of(const std::string& s) {
  static const std::map<std::string, int> m = {{"ok", kzprj::kIdOk},   {"cancel", kzprj::kIdCancel},
                                               {"yes", kzprj::kIdYes}, {"no", kzprj::kIdNo},
                                               {"retry", kzprj::kIdRetry}};
  auto it = m.find(s);
  return it == m.end() ? 0 : it->second;
}

class Boxes : public kzprj::MessageUi {
 public:
  std::map<uint32_t, std::deque<int>> answers;
  int show(const std::string& text, int style, int help) override { return show_message(0, text, style, help); }
  int show_message(uint32_t id, const std::string& text, int style, int) override {
    int a;
    auto& q = answers[id];
    if (!q.empty()) {
      a = q.front();
      q.pop_front();
    } else {
      switch (style & 0xF) {
        case kzprj::kMbYesNo:
        case kzprj::kMbYesNoCancel: a = kzprj::kIdYes; break;
        case kzprj::kMbRetryCancel: a = ++retries_[id] > 3 ? kzprj::kIdCancel : kzprj::kIdRetry; break;
        default: a = kzprj::kIdOk; break;
      }
    }
    std::string t;
    for (char c : Utf8(text)) t += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    std::cerr << "message " << id << " " << button_name(a) << " " << t << "\n";
    return a;
  }
  void output(const std::string& text) override { kzopt::host().display_string(text, 0); }

 private:
  std::map<uint32_t, int> retries_;
};

class Trust : public ProfileStepTrust {
 public:
  using ProfileStepTrust::ProfileStepTrust;
  bool yes = false;
  bool Ask(kzprj::CPrjProject*) override {
    std::cerr << "message trust " << (yes ? "yes" : "no") << " " << Utf8(Text(msg::kTrustSteps)) << "\n";
    return yes;
  }
};

// Dialog 5200: prints "message 5200 ok|cancel COMMAND" and gives the
// answer set on the command line (OK with the stored text by default).
class AddOption : public AdditionalOptionAsker {
 public:
  bool set = false, cancel = false;
  std::string text;
  int AskAdditionalOption(const std::string& line, std::string& option) override {
    if (set) option = text;
    std::cerr << "message 5200 " << (cancel ? "cancel" : "ok") << " " << Utf8(line) << " | " << Utf8(option) << "\n";
    return cancel ? 2 : 1;
  }
};

bool number(const std::string& s, int& out) {
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 0);
  if (s.empty() || *end) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

// A configurator of our own for kernel projects: its commands name the
// program given with -configurator and the kernel configuration file.
struct AidConfigurator : KernelConfigurator {
  std::string program;
  void make(const char* what, const std::string& file, std::string& command, std::string& shown,
            std::string& progress, int forced) {
    command = program + " -" + what + (forced ? " -force" : "") + (file.empty() ? "" : " \"" + file + "\"");
    shown = program + " -" + what;
    progress = std::string("configurator ") + what;
  }
  void GetMakeHeaderCommandLine(kzprj::CPrjConfig*, const std::string& file, std::string& command,
                                std::string& shown, std::string& progress, int forced) override {
    make("header", file, command, shown, progress, forced);
  }
  void GetExecuteCommandLine(kzprj::CPrjConfig*, const std::string& file, std::string& command, std::string& shown,
                             std::string& progress, int forced) override {
    make("build", file, command, shown, progress, forced);
  }
};

// The family layer with the default run information given.
struct AidFamily : FamilyLayer {
  std::string runInfo;
  std::string DefaultRunInfoText() const override { return runInfo; }
};

// Dialog 5261 answered from -setup-choice (cancel when none is left).
struct AidSetupDialogs : SetupDialogs {
  std::deque<int> answers;
  int ChooseSetup(const std::vector<std::string>& names, int& selected) override {
    std::cerr << "dialog 5261 selected " << selected;
    for (const std::string& n : names) std::cerr << " " << n;
    const int a = answers.empty() ? -1 : answers.front();
    if (!answers.empty()) answers.pop_front();
    std::cerr << " answer " << (a < 0 ? std::string("cancel") : std::to_string(a)) << "\n";
    if (a < 0) return 0;
    selected = a;
    return 1;
  }
};

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool trust = false, ja = false, building = false, english_asked = false;
  int pump_abort = 0;
  std::string project_path;
  AidConfigurator configurator;
  AidFamily family;
  AidSetupDialogs setupDialogs;
  std::string debuggerType;
  int abort_after = 0;
  Boxes boxes;
  AddOption add_option;
  std::vector<std::pair<int, int>> modes;
  size_t i = 0;
  for (; i < args.size() && args[i].size() > 1 && args[i][0] == '-'; ++i) {
    const std::string& a = args[i];
    auto value = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
    if (a == "-trust") {
      trust = true;
    } else if (a == "-lang") {
      const std::string v = value();
      if (v != "en" && v != "ja") return usage("-lang takes en or ja");
      ja = v == "ja";
      english_asked = !ja;
    } else if (a == "-answer") {
      const std::string v = value();
      const size_t eq = v.find('=');
      int id;
      if (eq == std::string::npos || !number(v.substr(0, eq), id)) return usage("bad -answer " + v);
      size_t p = eq + 1;
      while (p <= v.size()) {
        size_t c = v.find(',', p);
        if (c == std::string::npos) c = v.size();
        const int b = button_of(v.substr(p, c - p));
        if (!b) return usage("bad button in " + v);
        boxes.answers[static_cast<uint32_t>(id)].push_back(b);
        p = c + 1;
      }
    } else if (a == "-mode") {
      const std::string v = value();
      const size_t eq = v.find('=');
      int n, m;
      if (eq == std::string::npos || !number(v.substr(0, eq), n) || !number(v.substr(eq + 1), m))
        return usage("bad -mode " + v);
      modes.emplace_back(n, m);
    } else if (a == "-add-option") {
      add_option.set = true;
      add_option.text = value();
    } else if (a == "-add-option-cancel") {
      add_option.cancel = true;
    } else if (a == "-configurator") {
      configurator.program = value();
    } else if (a == "-run-info-default") {
      family.runInfo = value();
    } else if (a == "-debugger-type") {
      debuggerType = value();
    } else if (a == "-setup-choice") {
      const std::string v = value();
      int n;
      if (v == "cancel") setupDialogs.answers.push_back(-1);
      else if (number(v, n) && n >= 0) setupDialogs.answers.push_back(n);
      else return usage("-setup-choice takes a number or cancel");
    } else if (a == "-project") {
      project_path = value();
    } else if (a == "-pump-abort") {
      if (!number(value(), pump_abort) || pump_abort < 1) return usage("-pump-abort takes a count");
    } else if (a == "-building") {
      building = true;
    } else if (a == "-abort-after") {
      if (!number(value(), abort_after) || abort_after < 1) return usage("-abort-after takes a count");
    } else {
      return usage("unknown option " + a);
    }
  }
  if (i >= args.size()) return usage("no action");
  const std::string action = args[i];
  const std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
  static const std::map<std::string, std::pair<size_t, size_t>> arity = {
      {"compile", {2, 2}}, {"make", {1, 1}},    {"build", {1, 1}},  {"link", {1, 1}},     {"depend", {1, 1}},
      {"settings", {0, 0}}, {"setmode", {2, 2}}, {"getmode", {1, 2}}, {"env", {0, 0}},    {"def", {1, 2}},
      {"chip", {1, 1}},     {"sup-read", {1, 99}}, {"sup-comm", {1, 1}}, {"sup-write", {1, 99}},
      {"tool", {2, 3}}, {"runinfo", {1, 99}}, {"toollist", {0, 99}}, {"exectool", {2, 99}}, {"envdesc", {1, 99}}, {"setenv", {3, 3}},
      {"icedef", {0, 0}}, {"families", {1, 1}}, {"csvlist", {0, 0}}, {"csvfiles", {0, 99}}, {"dlgdirs", {0, 13}},
      {"editors", {0, 99}}, {"chip-reset", {1, 1}}, {"sup-check", {2, 2}}, {"sup-convert", {2, 2}},
      {"sup-select", {1, 99}}};
  auto ar = arity.find(action);
  if (ar == arity.end()) return usage("unknown action " + action);
  if (rest.size() < ar->second.first || rest.size() > ar->second.second) return usage("wrong arguments for " + action);

  kzprj::SetMessageUi(&boxes);
  kzsettings::Registry registry(kzsettings::Registry::default_folder());
  kzsettings::Profile profile(registry, kProfileRoot);
  for (auto [n, v] : modes) SetManagerMode(profile, n, v);
  std::string root = GetRegistryToolRoot(registry);
  if (!root.empty()) root = kzsys::to_native(root);
  if (root.empty())
    if (const char* k = std::getenv("KVTOOL")) root = k;
  if (root.empty()) root = kzsys::tool_root();
  ExecutionState state;
  // The host first: the settings expand ${KVTOOL} with its tool root.
  auto settings_holder = std::unique_ptr<CManSetting>();
  InitializeSettings(profile);
  struct Rooted : kzopt::Host {
    std::string r;
    std::string tool_root() override { return r; }
  } early;
  early.r = root.back() == '/' ? root : root + "/";
  kzopt::set_host(&early);
  settings_holder = std::make_unique<CManSetting>(profile, ja);
  // In English the project manager's own English texts, as the IDE shows them.
  static std::map<int, std::string> english;
  if (english_asked) {
    std::string data, error;
    const std::string table = early.r + "lib/strings/prjmod.en.txt";
    if (kzsys::read_file(table, data) &&
        !kzsys::parse_string_table(
            data, table, [](uint32_t id, const std::string& t) { return english.emplace(int(id), t).second; }, &error))
      std::cerr << "prjbuild: " << error << "\n";
    kzprj::SetMessageTextSource([](int id) {
      auto it = english.find(id);
      return it == english.end() ? std::string() : it->second;
    });
  }
  CManSetting& settings = *settings_holder;
  ConsoleHost host(settings, state, root);
  kzopt::set_host(&host);

  SetFamilyLayer(&family);
  SetSetupDialogs(&setupDialogs);
  if (!debuggerType.empty()) SetDebuggerTypeQuery([&]() { return debuggerType; });
  // The debugger module's folder: its PathName in the module list, else
  // the tool root's bin folder.
  auto debugger_dir = [&]() {
    std::string dir = kzsys::to_native(profile.get_string("AddinDLL\\Debugger", "PathName"));
    return dir.empty() ? host.tool_root() + "bin/" : dir.substr(0, dir.find_last_of('/') + 1);
  };
  // The active configuration of the workspace at PATH (none after a
  // message and status 1).
  auto open_active = [&](kzprj::CPrjModel& model, const std::string& at, int& st) -> kzprj::CPrjConfig* {
    std::error_code ec;
    const std::string path = std::filesystem::absolute(at, ec).lexically_normal().string();
    if (model.OpenWorkspace(path) && model.GetWorkspace() && model.GetWorkspace()->GetActiveProject())
      if (kzprj::CPrjConfig* c = model.GetWorkspace()->GetActiveProject()->GetActiveConfig()) return c;
    std::cerr << "prjbuild: " << at << " cannot be opened\n";
    st = 1;
    return nullptr;
  };
  auto chip_state = [](kzprj::CPrjConfig* c) {
    std::cout << "runinfo " << c->GetCpuRunInfo() << " busmode " << c->GetBusMode() << " modepin " << c->GetModePin()
              << " buswidth " << c->GetBusWidth() << " items " << c->GetChipInfoList().size() << " modified "
              << (c->GetProject() && dynamic_cast<kzprj::CPrjProject*>(c->GetProject())->IsModified() ? 1 : 0)
              << "\n";
  };

  int status = 0;
  if (action == "icedef") {
    std::cout << "file " << GetIceDefinitionFile({host.tool_root(), ""}) << "\n";
  } else if (action == "families") {
    std::vector<std::string> list;
    ReadFamilyList(rest[0], list);
    for (const std::string& f : list) std::cout << "family " << f << "\n";
  } else if (action == "csvlist") {
    std::vector<std::string> list;
    ListChipCsvFiles(settings, list);
    for (const std::string& f : list) std::cout << "csv " << f << "\n";
  } else if (action == "csvfiles") {
    // Native paths are handed over as the Windows texts the list keeps.
    std::vector<std::string> files;
    for (const std::string& f : rest) files.push_back(f.empty() || f[0] != '/' ? f : kzsys::from_native(f));
    if (!files.empty()) settings.WriteCsvFileList(files);
    for (int n = 0;; ++n) {
      const std::string v = profile.get_string("Manager", "csvfile" + std::to_string(n));
      if (v.empty()) break;
      std::cout << "csvfile" << n << " " << v << "\n";
    }
    std::vector<std::string> list;
    settings.ReadCsvFileList(list);
    for (const std::string& f : list) std::cout << "csv " << f << "\n";
  } else if (action == "dlgdirs") {
    if (!rest.empty()) settings.WriteCommonDlgDirs(rest);
    std::vector<std::string> list;
    settings.ReadCommonDlgDirs(list);
    for (size_t n = 0; n < list.size(); ++n) std::cout << "Dir" << n << " " << list[n] << "\n";
  } else if (action == "editors") {
    if (!rest.empty()) {
      std::vector<EditorInfo> entries;
      int current = -1;
      for (const std::string& e : rest) {
        std::vector<std::string> f;
        size_t at = 0;
        for (size_t bar; (bar = e.find('|', at)) != std::string::npos; at = bar + 1) f.push_back(e.substr(at, bar - at));
        f.push_back(e.substr(at));
        if (f.size() == 5 && f[4] == "*") current = static_cast<int>(entries.size());
        f.resize(4);
        entries.push_back({f[0], f[1], f[2], f[3]});
      }
      settings.ReplaceEditors(entries, current);
    }
    std::cout << "current " << settings.GetCurrentEditor() << "\n";
    for (size_t pos = settings.GetFirstEditorPosition(); pos;) {
      const EditorInfo* e = settings.GetNextEditor(pos);
      std::cout << "editor " << e->Title << "|" << e->Name << "|" << e->Option << "|" << e->Directory
                << (settings.IsCurrentEditor(*e) ? " current" : "") << "\n";
    }
  } else if (action == "chip-reset") {
    kzprj::CPrjModel model;
    if (kzprj::CPrjConfig* c = open_active(model, rest[0], status)) {
      chip_state(c);
      ResetChipSetting(c);
      chip_state(c);
    }
    model.CloseWorkspace();
  } else if (action == "sup-check" || action == "sup-convert") {
    kzprj::CPrjModel model;
    if (kzprj::CPrjConfig* c = open_active(model, rest[0], status)) {
      const SetupContext context{{host.tool_root(), ""}, debugger_dir()};
      std::cout << "result "
                << (action == "sup-check" ? CheckSetupFile(c, rest[1], context) : ConvertSetupFile(c, rest[1], context))
                << "\n";
    }
    model.CloseWorkspace();
  } else if (action == "sup-select") {
    kzprj::CPrjModel model;
    if (kzprj::CPrjConfig* c = open_active(model, rest[0], status)) {
      for (size_t k = 1; k < rest.size(); ++k)
        if (!c->FindSupFile(kzsys::from_native(rest[k]))) c->AddSupFile(kzsys::from_native(rest[k]));
      std::string chosen;
      const int n = SelectSetupFile(model.GetWorkspace()->GetActiveProject(), chosen, 260);
      kzprj::CPrjFileItem* cur = c->GetCurrentSupfile();
      std::cout << "result " << n << " path " << chosen << " current " << (cur ? cur->GetItemFileName() : "none")
                << "\n";
    }
    model.CloseWorkspace();
  } else if (action == "settings") {
    std::cout << "init " << profile.get_int("Manager", "Init", 0) << "\n";
    std::cout << "errorlevel " << settings.ErrorLevel << "\n";
    for (int n = 1; n <= 16; ++n)
      std::cout << "mode " << n << " " << ManagerModeName(n) << " " << GetManagerMode(profile, n, 0) << "\n";
    static const char* const colours[] = {"AbortColor", "NoErrColor", "WarningColor", "ErrColor", "FatalErrColor",
                                          "FailColor"};
    for (int n = 0; n < 6; ++n) std::cout << "color " << colours[n] << " " << settings.colours[n] << "\n";
    for (const CManEnvVar& v : settings.EnvVars())
      std::cout << "env " << Utf8(v.Name) << "|" << Utf8(v.Value) << "|" << Utf8(v.Type) << "|" << Utf8(v.OnePoint)
                << "\n";
    std::cout << "editors " << settings.editors.size() << "\n";
    std::cout << "errjump " << (settings.errJumps ? settings.errJumps->entries().size() : 0) << "\n";
    for (int l = 0; l < 13; ++l) {
      std::cout << "tools " << kToolListSections[l] << " " << settings.toolLists[l].size() << "\n";
      for (const auto& t : settings.toolLists[l]) {
        std::string data;
        for (char ch : t->GetToolFileData()) data += ch == '\r' ? std::string("\\r") : ch == '\n' ? "\\n" : std::string(1, ch);
        std::cout << "tool " << Utf8(t->GetToolTitle()) << "|" << Utf8(t->GetToolExeName()) << "|"
                  << Utf8(t->GetToolOption()) << "|" << Utf8(t->GetToolAddOption()) << "|"
                  << Utf8(t->GetToolDirectory()) << "|" << t->GetToolUseOutput() << "|" << t->GetToolAddOptDialog()
                  << "|" << t->GetToolDisable() << "|" << Utf8(data) << "\n";
      }
    }
  } else if (action == "envdesc") {
    for (const std::string& name : rest) {
      const CManEnvVar* v = settings.FindEnvVar(name);
      std::string t;
      if (v)
        for (char c : Utf8(v->GetEnvDescription()))
          t += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
      std::cout << "desc " << name << " " << (v ? t : "none") << "\n";
    }
  } else if (action == "setenv") {
    kzprj::CPrjModel model;
    std::error_code ec;
    const std::string path = std::filesystem::absolute(rest[0], ec).lexically_normal().string();
    if (!model.OpenWorkspace(path) || !model.GetWorkspace()) {
      std::cerr << "prjbuild: " << rest[0] << " cannot be opened\n";
      status = 1;
    } else {
      std::string name, value;
      if (!kzsys::convert_encoding(rest[1], "UTF-8", "CP932", name)) name = rest[1];
      if (!kzsys::convert_encoding(rest[2], "UTF-8", "CP932", value)) value = rest[2];
      std::cout << "setenv " << settings.SetEnvFromModule(name, value, model.GetWorkspace()) << "\n";
      kzprj::CPrjWorkspace* w = model.GetWorkspace();
      for (int i = 0; i < w->GetProjectCount(); ++i)
        std::cout << "optiondata " << w->GetProjectAt(i)->GetProjectFileName() << " "
                  << w->GetProjectAt(i)->optionDataChanged << "\n";
      model.CloseWorkspace();
    }
  } else if (action == "toollist") {
    // The dialogs' list operations on the manager's lists, step by step,
    // through one held list (as the Customize Build dialog holds its copy);
    // each step prints "OP RESULT held N". The lists are stored at exit.
    kzprj::ToolStepList held;
    for (size_t k = 0; k < rest.size(); ++k) {
      const std::string& op = rest[k];
      const std::string a = k + 1 < rest.size() ? rest[k + 1] : std::string();
      int n = 0, r = 1;
      if ((op == "copy" || op == "store" || op == "clear") && number(a, n)) {
        ++k;
        if (op == "copy")
          r = settings.CopyToolList(n, &held);
        else if (op == "store")
          r = settings.StoreToolList(n, &held);
        else
          settings.ClearToolList(n);
      } else if (op == "remove-all") {
        settings.RemoveAllTools();
      } else if (op == "add" && k + 1 < rest.size()) {
        ++k;
        std::vector<std::string> f;
        for (size_t i = 0, e; i <= a.size(); i = e + 1) {
          e = a.find('|', i);
          if (e == std::string::npos) e = a.size();
          std::string cp;
          if (!kzsys::convert_encoding(a.substr(i, e - i), "UTF-8", "CP932", cp)) cp = a.substr(i, e - i);
          f.push_back(cp);
        }
        ToolInfoRecord rec;
        f.resize(8);
        rec.Title = f[0], rec.ExeName = f[1], rec.Option = f[2], rec.AddOption = f[3], rec.Directory = f[4];
        if ((!f[5].empty() && !number(f[5], rec.UseOutput)) || (!f[6].empty() && !number(f[6], rec.AddOptDialog)) ||
            (!f[7].empty() && !number(f[7], rec.Disable))) {
          status = usage("add takes numbers for its flags");
          break;
        }
        r = settings.AddTool(rec);
      } else {
        status = usage("bad toollist step " + op);
        break;
      }
      std::cout << op << " " << r << " held " << held.size() << "\n";
    }
    // The Tools menu as the shell builds it.
    for (size_t pos = settings.GetFirstToolPosition(); pos;)
      if (const kzprj::CManTool* t = settings.GetNextTool(pos)) std::cout << "menu " << Utf8(t->GetToolTitle()) << "\n";
  } else if (action == "setmode" || action == "getmode") {
    int n, v = 0;
    if (!number(rest[0], n) || (rest.size() > 1 && !number(rest[1], v))) return usage("modes take numbers");
    if (action == "setmode")
      SetManagerMode(profile, n, v);
    else
      std::cout << "mode " << GetManagerMode(profile, n, v) << "\n";
  } else if (action == "def") {
    // The debugger module's folder: its PathName in the module list, else
    // the tool root's bin folder.
    std::string dir = kzsys::to_native(profile.get_string("AddinDLL\\Debugger", "PathName"));
    if (dir.empty()) {
      dir = host.tool_root() + "bin/";
    } else {
      dir = dir.substr(0, dir.find_last_of('/') + 1);
    }
    CpuDebugInfo info;
    const int r = ReadCpuInfoFile(rest.size() > 1 ? rest[1] : "", rest[0], dir, info);
    std::cout << "result " << r << "\n";
    std::cout << "kinds " << info.kindNames.size() << " debuggers " << info.debuggers.size() << " libraries "
              << info.libraries.size() << " monitors " << info.monitors.size() << " combinations "
              << info.combinations.size() << "\n";
    for (const auto& l : info.libraries) std::cout << "library " << l.kind << " " << l.variant << " " << l.file << "\n";
  } else if (action == "chip") {
    kzprj::CPrjModel model;
    std::error_code ec;
    const std::string path = std::filesystem::absolute(rest[0], ec).lexically_normal().string();
    kzprj::CPrjConfig* c = nullptr;
    if (model.OpenWorkspace(path) && model.GetWorkspace() && model.GetWorkspace()->GetActiveProject())
      c = model.GetWorkspace()->GetActiveProject()->GetActiveConfig();
    if (!c) {
      std::cerr << "prjbuild: " << rest[0] << " cannot be opened\n";
      status = 1;
    } else {
      int freq = 0;
      std::cout << "key " << GetCpuInfoKey(c) << "\nemulator " << GetEmulatorModel(c) << "\nfreq "
                << (GetChipItemNumber(freq, c) ? std::to_string(freq) : std::string("none")) << "\n";
    }
    model.CloseWorkspace();
  } else if (action == "runinfo") {
    // The active configuration's run information, edited step by step;
    // each step prints "stored TEXT" and "edited TEXT" (or "item ...").
    kzprj::CPrjModel model;
    std::error_code ec;
    const std::string path = std::filesystem::absolute(rest[0], ec).lexically_normal().string();
    kzprj::CPrjConfig* c = nullptr;
    if (model.OpenWorkspace(path) && model.GetWorkspace() && model.GetWorkspace()->GetActiveProject())
      c = model.GetWorkspace()->GetActiveProject()->GetActiveConfig();
    if (!c) {
      std::cerr << "prjbuild: " << rest[0] << " cannot be opened\n";
      status = 1;
    }
    for (size_t k = 1; c && k < rest.size(); ++k) {
      const std::string& op = rest[k];
      int n = 0, which = 0;
      auto arg = [&]() -> std::string { return k + 1 < rest.size() ? rest[++k] : std::string(); };
      if (op == "load") {
        LoadCpuRunInfo(c);
      } else if (op == "commit") {
        CommitCpuRunInfo(c);
      } else if (op == "text") {
        SetCpuRunInfoText(c, arg());
      } else if (op == "set" && number(arg(), n)) {
        SetCpuRunInfoItem(n, arg(), c);
      } else if (op == "item" && number(arg(), n) && number(arg(), which)) {
        std::string v;
        const int r = GetCpuRunInfoItem(n, v, which, c);
        std::cout << "item " << r << " " << v << "\n";
        continue;
      } else {
        status = usage("bad runinfo step " + op);
        break;
      }
      std::cout << "stored " << GetCpuRunInfoText(c, 0) << "\nedited " << GetCpuRunInfoText(c, 1) << "\n";
    }
    model.CloseWorkspace();
  } else if (action == "sup-read") {
    for (const std::string& f : rest) {
      SupSetupData d;
      std::cout << "result " << ReadSetupFile(f, d) << "\n";
      std::cout << "record version=" << d.version << "." << d.level << "." << d.revision << " type=" << d.debugType
                << " vcpu=" << d.virtualCpuFile << " comm=" << d.commKind << " port=" << d.port << " rate=" << d.rate
                << " host=" << d.host << " pid=" << d.productId << " protocol=" << d.protocol
                << " autoload=" << d.autoLoad << " freq=" << d.mainFreq << " clockup=" << d.clockUp
                << " combinations=" << d.combinations.size() << "\n";
    }
  } else if (action == "sup-comm") {
    int32_t kind;
    std::string port, rate;
    ReadSetupCommunication(rest[0], kind, port, rate);
    std::cout << "comm " << kind << " port " << port << " rate " << rate << "\n";
  } else if (action == "sup-write") {
    SupSetupData d;
    ReadSetupFile(rest[0], d);
    if (rest.size() > 1) {
      d.connectConditions.clear();
      d.combinations.clear();
      for (size_t k = 1; k < rest.size(); ++k) {
        const size_t colon = rest[k].find(':');
        int cond;
        if (colon == std::string::npos || !number(rest[k].substr(0, colon), cond))
          return usage("combinations are COND:TEXT");
        d.connectConditions.push_back(static_cast<uint16_t>(cond));
        d.combinations.push_back(rest[k].substr(colon + 1));
      }
    }
    // "Mcu Name" is the chip of the active project given with -project.
    if (!project_path.empty()) {
      kzprj::CPrjModel model;
      if (kzprj::CPrjConfig* c = open_active(model, project_path, status)) d.mcuName = c->GetCpuName();
      model.CloseWorkspace();
    }
    if (status == 0) std::cout << "result " << WriteSetupFile(rest[0], d, YiDebGetDebuggerDLLType()) << "\n";
  } else if (action == "env") {
    for (const CManEnvVar& v : settings.EnvVars()) std::cout << v.Name << "=" << settings.ChildValue(v) << "\n";
  } else {
    Trust asker(profile);
    asker.yes = trust;
    BuildEngine engine(settings, state);
    engine.SetStepTrust(&asker);
    engine.SetAdditionalOptionAsker(&add_option);
    if (!configurator.program.empty()) engine.SetKernelConfigurator(&configurator);
    // The Abort command arriving through the event pump at its K-th turn.
    int pumped = 0;
    if (pump_abort)
      engine.SetMessagePump([&]() {
        if (++pumped != pump_abort) return;
        host.display_string(Text(msg::kAborting) + "\r\n", 0);
        state.RequestAbort();
      });
    kzprj::CPrjModel model;
    host.onStarted = [&](int k) {
      if (building) {
        kzprj::CPrjConfig* c = model.GetWorkspace() ? model.GetWorkspace()->GetBuildingConfig() : nullptr;
        kzprj::CPrjProject* bp = model.GetWorkspace() ? model.GetWorkspace()->GetBuildingProject() : nullptr;
        std::cerr << "building " << (bp ? bp->GetProjectFileName() : "none") << " "
                  << (c ? c->GetConfigName(1) : "none") << "\n";
      }
      if (k != abort_after) return;
      host.display_string(Text(msg::kAborting) + "\r\n", 0);
      state.RequestAbort();
      host.stop_command();
    };
    std::error_code ec;
    const std::string path = std::filesystem::absolute(rest[0], ec).lexically_normal().string();
    if (!model.OpenWorkspace(path) || !model.GetWorkspace() || !model.GetWorkspace()->GetActiveProject()) {
      std::cerr << "prjbuild: " << rest[0] << " cannot be opened\n";
      status = 1;
    } else {
      kzprj::CPrjProject* p = model.GetWorkspace()->GetActiveProject();
      BuildResult r = 0;
      if (action == "compile") {
        // The member whose stored path text (or full path) is MEMBER.
        kzprj::CPrjMember* member = nullptr;
        // A file on disk is taken as the active editor window's file.
        if (std::filesystem::is_regular_file(rest[1], ec)) {
          CompileSelection sel;
          sel.activeFile = kzsys::from_native(std::filesystem::absolute(rest[1], ec).lexically_normal().string());
          member = FindCompileTarget(model.GetWorkspace(), sel);
        }
        if (kzprj::CPrjConfig* c = p->GetActiveConfig(); c && !member)
          for (auto pos = c->GetFirstConfigMemberPosition(); pos && !member;) {
            kzprj::CPrjMember* m = kzprj::CPrjConfig::GetNextConfigMember(pos);
            if (m && (m->GetItemPathText() == rest[1] || m->GetItemFullPath() == rest[1] ||
                      m->GetItemDirText() + m->GetItemFileName() == rest[1]))
              member = m;
          }
        if (!member) {
          std::cerr << "prjbuild: no member " << rest[1] << "\n";
          status = 1;
        } else {
          r = engine.Compile(p, member);
        }
      } else if (action == "tool") {
        // Entry N of the Tools menu for FILE, as the menu command runs it.
        int n = -1;
        if (!number(rest[1], n) || n < 0 || static_cast<size_t>(n) >= settings.toolLists[0].size()) {
          std::cerr << "prjbuild: no Tools entry " << rest[1] << "\n";
          status = 1;
        } else {
          std::string file;
          if (rest.size() > 2)
            file = kzsys::from_native(std::filesystem::absolute(rest[2], ec).lexically_normal().string());
          r = engine.RunTool(settings.toolLists[0][static_cast<size_t>(n)].get(), file, 0, p->GetActiveConfig(),
                             nullptr);
        }
      } else if (action == "exectool") {
        // The project window's selection: the members of the given files.
        int n = -1;
        std::string active;
        std::vector<kzprj::CPrjFileItem*> selected;
        auto full = [&](const std::string& f) {
          return kzsys::from_native(std::filesystem::absolute(f, ec).lexically_normal().string());
        };
        for (size_t k = 2; k < rest.size() && status == 0; ++k) {
          if (rest[k] == "-active" && k + 1 < rest.size()) {
            active = full(rest[++k]);
            continue;
          }
          const std::string f = full(rest[k]);
          kzprj::CPrjFileItem* item = p->FindMember(f, nullptr, -1, 1, nullptr, kzprj::GetFileKindByPath(f));
          if (!item) {
            std::cerr << "prjbuild: " << rest[k] << " is no member\n";
            status = 1;
          }
          selected.push_back(item);
        }
        if (!number(rest[1], n)) status = usage("exectool takes an entry number");
        if (status == 0) r = engine.ExecTool(n, selected, active);
      } else if (action == "make") {
        r = engine.Make(p);
      } else if (action == "build") {
        r = engine.Build(p);
      } else if (action == "link") {
        r = engine.Link(p);
      } else {
        r = engine.Depend(p);
      }
      model.CloseWorkspace();
      if (status == 0) std::cerr << "result " << r << "\n";
    }
  }
  settings_holder.reset();
  kzopt::set_host(nullptr);
  kzprj::SetMessageUi(nullptr);
  return status;
}

// The command line's walk and the actions of one start.
#include "kzversions/engine.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "kzsettings/registry.h"
#include "kzsys/cmdline.h"
#include "kzsys/toolroot.h"
#include "kzsys/trusted.h"
#include "snapshot_util.h"

namespace kzver {

namespace {

constexpr size_t kPathLimit = 260;

const char* const kVerbs[] = {"SET", "COPY", "MOVE", "DEL", "EXE", "INSTALL", "UNINSTALL", "EXECUTE"};

bool all_digits(const std::string& t) {
  if (t.empty()) return false;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// A drive path ("C:...") keeps the backslash; a native one the slash.
char separator_of(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' ? '\\' : '/';
}

std::string strip_braces(std::string g) {
  if (!g.empty() && g.front() == '{') g.erase(0, 1);
  if (!g.empty() && g.back() == '}') g.pop_back();
  return g;
}

bool invalid_slot(VersionEngine& e, int n) {
  if (n >= 0 && n < kSlotCount) return false;
  e.last_error = 0;
  ShowEngineError(e, "Invalid ID number");
  return true;
}

void block_70_note(const VersionEngine& e) {
  if (e.version == 70)
    std::fprintf(stderr,
                 "vermgr: the V7 blocks (slots 160 and 180) have no -FAMILY/-ID form; name their slots by number\n");
}

// Builds the store of an action and loads its files.
struct Action {
  VersionEngine& e;
  SnapshotStore store;
  int prepared;
  explicit Action(VersionEngine& eng)
      : e(eng),
        store(kzsettings::Registry::user(), eng.version, kSlotCount, eng.multi != 0,
              eng.options.settings.program_path),
        prepared(PrepareStore(eng, store)) {}
  bool stopped() const { return prepared == -1 || prepared == -2; }
};

std::string first_match(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  ListFiles(AddTrailingSeparator(folder) + "bin/" + pattern, names);
  return names.empty() ? "" : names.front();
}

int uninstall_list(VersionEngine& e, SnapshotStore& s, const std::string& guids) {
  std::vector<std::string> list;
  SplitList(guids, list);
  int r = 0;
  for (const auto& g : list) {
    if (g.empty()) continue;
    r = UninstallProduct(e, s, g);
    if (r == -1) break;
  }
  s.CaptureCurrentSlot();
  s.SaveSnapshotFile();
  return r;
}

}  // namespace

std::string VersionEngine::text_of(int id) const {
  if (text) {
    std::string t = text(id);
    if (!t.empty()) return t;
  }
  switch (id) {
    case kStrNotRegistered: return "Not Registered";
    case kStrNoVersionInfo: return "CD has no version information.  Continue?";
    case kStrOtherChip: return "Chip for tool on CD is different.";
    case kStrOtherVersion: return "Version of tool on CD is different.";
    case kStrSwitchCompleted: return "The last switch of the tool version was interrupted. It has now been completed.";
    case kStrInstallInterrupted:
      return "The last setup program was interrupted; its installation was not recorded. Please install again.";
  }
  return kzver::text_of(id);
}

void ApplyProgramName(LaunchOptions& o, const std::string& argv0) {
  ProgramSettings& s = o.settings;
  s.program_path = !argv0.empty() && argv0[0] == '/' ? argv0 : kzsys::program_path();
  const size_t slash = s.program_path.rfind('/');
  o.program_folder = slash == std::string::npos ? "." : s.program_path.substr(0, slash == 0 ? 1 : slash);
  std::string name = KeepFileName(argv0);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  if (equal_nocase(name, "vermgrSet")) {
    name = "vermgr";
    o.update = 0;
    o.no_update = 1;
  } else if (equal_nocase(name, "vermgrClear")) {
    name = "vermgr";
    o.cleanup = 1;
  }
  s.program_name = name.empty() ? "vermgr" : name;
  kzsettings::Registry& reg = kzsettings::Registry::user();
  LoadProgramSettings(reg, s);
  LoadDialogPlacement(reg, s);
}

int ParseCommandLine(LaunchOptions& o, const std::vector<std::string>& argv) {
  o = LaunchOptions{};
  ApplyProgramName(o, argv.empty() ? std::string() : argv[0]);
  o.args = argv;
  o.verb = 0;
  o.cursor = int(argv.size());
  const size_t n = argv.size();
  for (size_t i = 1; i < n; ++i) {
    const std::string& a = argv[i];
    const bool has_value = i + 1 < n;
    auto value = [&]() -> const std::string& { return argv[++i]; };
    if (a.empty() || a[0] != '-') {
      for (int v = 0; v < 8; ++v)
        if (equal_nocase(a, kVerbs[v])) {
          o.verb = v + 1;
          o.cursor = int(i + 1);
        }
      continue;
    }
    auto is = [&](const char* name) { return equal_nocase(a, name); };
    if (is("-V3") || is("-V30")) o.version = 30;
    else if (is("-V5") || is("-V50")) o.version = 50;
    else if (is("-V6") || is("-V60")) o.version = 60;
    else if (is("-V7") || is("-V70")) o.version = 70;
    else if (is("-MULTI")) o.multi = 1;
    else if (is("-AUTOCOMMENT")) o.auto_comment = 1;
    else if (is("-CLEANUP")) o.cleanup = 1;
    else if (is("-NOREMOVEINSTALL")) {
    } else if (is("-RESTOREINSTALL")) {
      if (!has_value) return -3;
      o.restore_install = 1;
      o.restore_slot = std::atoi(value().c_str());
    } else if (is("-CHIP")) {
      if (!has_value) return -3;
      o.chip = GetFamilyCode(value());
    } else if (is("-UPDATE")) {
      o.update = 1;
      o.no_update = 0;
    } else if (is("-NOUPDATE")) {
      o.update = 0;
      o.no_update = 1;
    } else if (is("-MAXID")) {
      if (has_value) o.max_id = std::atoi(value().c_str());
    } else if (is("-DATA")) {
      if (has_value) o.settings.data_file = value();
    } else if (is("-OLDSTYLE")) o.old_style = 1;
    else if (is("-FAMILY")) {
      if (!has_value) return -3;
      static const char* const families[] = {"HALDA-8L", "HALDA-16", "KZ", "KZ-V"};
      const std::string& w = value();
      o.family = -1;
      for (int f = 0; f < 4; ++f)
        if (equal_nocase(w, families[f])) o.family = f;
      if (o.family < 0) return -3;
    } else if (is("-ID")) {
      if (!has_value) return -3;
      const std::string& w = value();
      if (!all_digits(w) || w.size() > 2 || std::atoi(w.c_str()) >= 4) return -1;
      o.id = std::atoi(w.c_str());
    } else if (is("-TITLE")) {
      if (!has_value) return -3;
      o.title = value();
    } else if (is("-SPATH")) {
      if (!has_value) return -3;
      std::string p = value().substr(0, kPathLimit);
      const char sep = separator_of(p);
      if (p.empty() || p.back() != sep) p += sep;
      o.source_path = p;
    } else if (is("-DPATH")) {
      if (!has_value) return -3;
      std::string p = value().substr(0, kPathLimit);
      while (!p.empty() && (p.back() == '/' || p.back() == '\\')) p.pop_back();
      o.dest_path = p;
    } else if (is("-GUID")) {
      if (!has_value) return -3;
      o.guid = value();
    } else if (is("-GUIDFILE")) {
      if (!has_value) return -3;
      o.settings.glt_file = value();
    } else if (is("-PARAM")) {
      while (i + 1 < n) {
        const std::string& p = argv[++i];
        o.params += p.find(' ') != std::string::npos ? " \"" + p + "\"" : " " + p;
      }
    } else {
      return -1;
    }
  }
  return 0;
}

bool NextArgument(LaunchOptions& o, std::string& out) {
  if (o.cursor >= int(o.args.size())) return false;
  out = o.args[size_t(o.cursor++)];
  return true;
}

void ShowEngineError(VersionEngine& e, const std::string& text) {
  show_message(e.last_error ? text + "(" + std::to_string(e.last_error) + ")" : text);
}

int RunCommandLine(VersionEngine& e, const std::vector<std::string>& argv) {
  e.product_root = kProductRoot;
  LaunchOptions& o = e.options;
  int r = ParseCommandLine(o, argv);
  // -UPDATE captures the current slot into the file; a verb would then
  // save nothing, so the pair is refused.
  if (r == 0 && o.update && o.verb) r = -1;
  if (r != 0) {
    e.last_error = 1;
    ShowEngineError(e, "Invalid parameter");
    return -1;
  }
  set_program_path(o.settings.program_path);
  if (o.settings.change_icon) RepointDadurizevShortcuts(o.settings.program_path);
  e.version = o.version;
  e.multi = o.multi;
  if (e.version == 50) e.product_root += "\\50";
  else if (e.version == 60) e.product_root += "\\60";
  else if (e.version == 70) e.product_root += "\\70";
  if (o.cleanup) {
    CleanupRegistry(e);
    return 0;
  }
  if (o.restore_install) return RestoreInstallEntries(e);
  std::string a, b;
  switch (o.verb) {
    case 1:
      return NextArgument(o, a) ? DoSetVerb(e, std::atoi(a.c_str())) : 0;
    case 2:
    case 3:
      if (!NextArgument(o, a) || !NextArgument(o, b)) return 0;
      return o.verb == 2 ? DoCopyVerb(e, std::atoi(a.c_str()), std::atoi(b.c_str()))
                         : DoMoveVerb(e, std::atoi(a.c_str()), std::atoi(b.c_str()));
    case 4: {
      int last = 0;
      while (NextArgument(o, a)) last = DoDelVerb(e, std::atoi(a.c_str()));
      return last;
    }
    case 5: {
      std::string program, params, p;
      if (!NextArgument(o, a) || !NextArgument(o, program)) return 0;
      while (NextArgument(o, p)) params += p + " ";
      return DoExeVerb(e, std::atoi(a.c_str()), program, params);
    }
    case 6:
    case 7:
      return DoInstallVerb(e, o.verb == 6);
    case 8:
      return DoExecuteVerb(e);
  }
  return RunDefaultStart(e);
}

int PrepareStore(VersionEngine& e, SnapshotStore& s) {
  LaunchOptions& o = e.options;
  const int loaded = s.LoadSnapshotFile(o.settings.data_file);
  s.LoadWindowList(o.settings.apn_file);
  // What the last run left in hand when it was ended: a switch is
  // completed, an installation named.
  if (loaded == 0) {
    const int from = s.current(), to = s.pending_switch();
    if (s.CompleteInterruptedSwitch() == 1)
      show_message(e.text_of(kStrSwitchCompleted), "ID " + std::to_string(from) + " -> " + std::to_string(to));
    std::string program;
    if (const int slot = s.TakeInterruptedInstall(program); slot >= 0)
      show_message(e.text_of(kStrInstallInterrupted),
                   "ID " + std::to_string(slot) + (program.empty() ? "" : ", " + program));
  }
  if (o.no_update) {
    s.ReapplySlot(s.current());
    return -1;
  }
  if (loaded == 0) {
    if (s.file_slot_count() <= kSlotCount) s.CaptureCurrentSlot();
  } else {
    s.set_current(0);
    s.CaptureCurrentSlot();
  }
  return o.update ? -2 : 0;
}

int DoSetVerb(VersionEngine& e, int n) {
  if (invalid_slot(e, n)) return -1;
  Action a(e);
  if (a.stopped()) return 0;
  const bool other = a.store.current() != n;
  if (const int r = a.store.SwitchToSlot(n)) return r;
  // A switch to another slot has saved the file itself once it was done.
  if (!other) a.store.SaveSnapshotFile();
  return 0;
}

int DoCopyVerb(VersionEngine& e, int from, int to) {
  if (invalid_slot(e, from) || invalid_slot(e, to)) return -1;
  Action a(e);
  if (a.stopped()) return 0;
  a.store.CopySlot(from, to);
  a.store.SaveSnapshotFile();
  return 0;
}

int DoMoveVerb(VersionEngine& e, int from, int to) {
  if (invalid_slot(e, from) || invalid_slot(e, to)) return -1;
  Action a(e);
  if (a.stopped()) return 0;
  a.store.MoveSlot(from, to);
  a.store.SaveSnapshotFile();
  return 0;
}

int DoDelVerb(VersionEngine& e, int n) {
  if (invalid_slot(e, n)) return -1;
  Action a(e);
  if (a.stopped()) return 0;
  a.store.ClearSlot(n);
  a.store.SaveSnapshotFile();
  return 0;
}

int DoExeVerb(VersionEngine& e, int n, const std::string& program, const std::string& params) {
  if (invalid_slot(e, n)) return -1;
  Action a(e);
  if (a.stopped()) return 0;
  const bool other = a.store.current() != n;
  if (const int r = a.store.SwitchToSlot(n)) return r;
  if (!other) a.store.SaveSnapshotFile();
  return RunToolOfSlot(e, a.store, program, params);
}

const char* IdeProgramPattern(int family) {
  switch (family) {
    case 0: return "benchshell352*";
    case 1: return "benchshell733*";
    case 2: return "benchshell";
  }
  return "benchshell817*";
}

int DoExecuteVerb(VersionEngine& e) {
  LaunchOptions& o = e.options;
  const int slot = GetToolsetId(o);
  if (slot < 0) {
    block_70_note(e);
    ShowEngineError(e, "Missing parameter");
    return -1;
  }
  if (invalid_slot(e, slot)) return -1;
  Action a(e);
  if (a.stopped()) return 0;
  if (const int r = a.store.SwitchToSlot(slot)) return r;
  a.store.SaveSnapshotFile();
  const std::string folder = a.store.slot(slot).folder;
  const std::string ide = folder.empty() ? "" : first_match(folder, IdeProgramPattern(o.family));
  if (ide.empty()) {
    ShowEngineError(e, "Tool not registered");
    return -1;
  }
  return RunToolOfSlot(e, a.store, ide, o.params);
}

int DoInstallVerb(VersionEngine& e, bool install) {
  LaunchOptions& o = e.options;
  const int slot = GetToolsetId(o);
  if (slot < 0) {
    e.last_error = o.error;
    block_70_note(e);
    ShowEngineError(e, "Missing parameter");
    return -1;
  }
  if (invalid_slot(e, slot)) return -1;
  if (install) {
    const int missing = o.title.empty() ? -4 : o.source_path.empty() ? -5 : o.dest_path.empty() ? -6 : 0;
    if (missing) {
      e.last_error = missing;
      ShowEngineError(e, "Missing parameter");
      return -1;
    }
  }
  Action a(e);
  if (a.stopped()) return 0;
  if (const int r = a.store.SwitchToSlot(slot)) return r;
  a.store.SaveSnapshotFile();
  if (!install) return uninstall_list(e, a.store, a.store.slot(slot).guids);
  std::string guid;
  const int r = PrepareInstall(e, a.store, guid);
  if (r == 0) return RunSetupAndRegister(e, a.store, o.source_path, "setup", "", guid);
  if (r == -1) {
    // The codes of what was refused, by name.
    const char* what = e.last_error == -14   ? "Invalid parameter: the setup program names no product GUID"
                       : e.last_error == -11 ? "Invalid parameter: the destination folder is another slot's"
                       : e.last_error == -12 ? "Invalid parameter: the slot holds another folder"
                       : e.last_error == -13 ? "Invalid parameter: the title is reserved"
                                             : "Invalid parameter";
    ShowEngineError(e, what);
  }
  return r == 0 ? 0 : r < 0 ? r : -1;
}

int PrepareInstall(VersionEngine& e, SnapshotStore& s, std::string& guid) {
  LaunchOptions& o = e.options;
  const int slot = GetToolsetId(o), block = GetToolsetBase(o);
  if (slot < 0 || block < 0 || o.dest_path.empty() || o.source_path.empty() || o.title.empty()) {
    e.last_error = -3;
    return -1;
  }
  if (const int r = s.SwitchToSlot(slot)) {
    e.last_error = -15;
    return r;
  }
  Slot& x = s.slot(slot);
  if (!x.folder.empty() && !equal_nocase(x.folder, o.dest_path)) {
    e.last_error = -12;
    return -1;
  }
  if (x.folder.empty() && s.IsFolderRegistered(o.dest_path)) {
    e.last_error = -11;
    return -1;
  }
  std::string found;
  const int media = CheckInstallMedia(o.source_path, block, found);
  if (media == -2 || media == -3) {
    show_message(e.text_of(media == -2 ? kStrOtherChip : kStrOtherVersion) + " -> " + found);
    e.last_error = 0;
    return -1;
  }
  if (media == -1 && ask(e.text_of(kStrNoVersionInfo), kAskYesNo) != kAnswerYes) {
    e.last_error = 0;
    return -1;
  }
  if (o.title == e.text_of(kStrNotRegistered)) {
    e.last_error = -13;
    return -1;
  }
  // Nothing is recorded until the setup program has installed.
  guid = strip_braces(o.guid);
  if (guid.empty()) guid = strip_braces(ReadSetupProductGuid(o.source_path));
  if (guid.empty()) {
    e.last_error = -14;
    return -1;
  }
  return 0;
}

int RunCheckedProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  const std::string& path = argv[0];
  if (path.empty() || path[0] != '/' || !kzsys::trusted_file(path)) {
    show_message(text_of(kStrNotTrusted), path);
    return -1;
  }
  if (ask(text_of(kStrRunProgram, path), kAskYesNo) != kAnswerYes) return -1;
  return RunConsoleCommand(argv, "", path);
}

int RunSetupAndRegister(VersionEngine& e, SnapshotStore& s, const std::string& folder, const std::string& program,
                        const std::string& params, const std::string& guid) {
  std::vector<std::string> argv{AddTrailingSeparator(folder) + program};
  for (auto& p : kzsys::SplitCommandLine(params)) argv.push_back(std::move(p));
  // A setup program that was refused or failed records nothing: the slot
  // list and the registry stay as they were. While it runs the data file
  // marks it, so that a start after a kill says what was not recorded.
  s.set_pending_install(s.current(), argv[0]);
  s.SaveSnapshotFile();
  const int run = RunCheckedProgram(argv);
  s.set_pending_install(-1);
  if (run != 0) {
    s.SaveSnapshotFile();
    show_message(text_of(kStrSetupFailed, std::to_string(run)), argv[0]);
    return run < 0 ? run : -1;
  }
  const LaunchOptions& o = e.options;
  const int cur = s.current();
  Slot& x = s.slot(cur);
  if (!guid.empty()) {
    x.folder = o.dest_path;
    x.comment = o.title;
    s.RegisterSlotToolRoot(o.version);
    s.AddSlotGuid(cur, guid);
  }
  if (!x.folder.empty() && !first_match(x.folder, "benchshell*").empty()) {
    s.PruneSlotGuids(cur);
    s.CaptureCurrentSlot();
  } else {
    x.folder.clear();
    x.comment.clear();
    s.UnregisterSlotToolRoot();
    x.guids.clear();
  }
  s.SaveSnapshotFile();
  return 0;
}

int UninstallProduct(VersionEngine& e, SnapshotStore& s, const std::string& guid) {
  std::string uninstall, log_file;
  GetProductUninstallData(kzsettings::Registry::user(), guid, uninstall, log_file);
  const int r = uninstall.empty() ? -1 : RunCheckedProgram(kzsys::SplitCommandLine(uninstall));
  if (r != 0) {
    if (ask("An error occurred with uninstall. Cancel?", kAskOkCancel) == kAnswerOk) {
      e.last_error = 0;
      return -1;
    }
    return 0;
  }
  if (log_file.empty() || !FileExists(log_file)) s.RemoveCurrentGuid(guid);
  return 0;
}

int RunToolOfSlot(VersionEngine& e, SnapshotStore& s, const std::string& program, const std::string& params) {
  std::string root;
  s.ReadToolRoot("", root);
  if (e.version == 0 && root.empty())
    for (const char* sub : {"50", "60", "70"})
      if (s.ReadToolRoot(sub, root) == 0 && !root.empty()) break;
  if (root.empty()) return -1;
  const std::string bin = AddTrailingSeparator(root) + "bin";
  // Only a plain program name of the slot's own bin folder, and only a file
  // no other user can have put there.
  if (program.empty() || program.find('/') != std::string::npos || program == "." || program == ".." ||
      !kzsys::trusted_file(bin + "/" + program)) {
    std::printf("\"%s\" %s\n", program.c_str(), params.c_str());
    return -1;
  }
  std::string command;
  if (OpenWithShell(bin, program, params, &command) != 0) {
    std::printf("%s\n", command.c_str());
    return -1;
  }
  return 0;
}

int CleanupRegistry(VersionEngine& e) {
  (void)e;
  if (ask("Do you erase registry information using with VELTRIX tools?", kAskOkCancel) != kAnswerOk) return -1;
  SnapshotStore s(kzsettings::Registry::user(), 0, kSlotCount, false, e.options.settings.program_path);
  s.ClearLiveProductKeys(s.current());
  return 0;
}

int RestoreInstallEntries(VersionEngine& e) {
  RestoreUninstallEntries(kzsettings::Registry::user(), e.options.program_folder, e.options.restore_slot);
  return 0;
}

int RunDefaultStart(VersionEngine& e) {
  LaunchOptions& o = e.options;
  Action a(e);
  if (a.prepared == -1) return 0;
  if (a.prepared == -2) {
    a.store.SaveSnapshotFile();
    return 0;
  }
  SnapshotStore& s = a.store;
  const std::string folder = s.slot(s.current()).folder;
  if (o.settings.change_icon) RepointHelpShortcuts(GetProductLibFolder(s.current(), folder));
  DialogOutcome out;
  if (o.old_style) {
    if (!e.slot_list_dialog || e.slot_list_dialog(e, s, out) != kAnswerOk) return 0;
    s.SaveSnapshotFile();
    if (out.action != 1) return 0;
    std::string command;
    if (OpenWithShell(out.folder, out.program, out.text, &command) != 0) {
      show_message(command);
      return -1;
    }
    return 0;
  }
  if (!e.family_tab_dialog) return 0;
  out.page = o.settings.dialog_page;
  out.x = o.settings.dialog_x;
  out.y = o.settings.dialog_y;
  const int answer = e.family_tab_dialog(e, s, out);
  o.settings.dialog_page = out.page;
  o.settings.dialog_x = out.x;
  o.settings.dialog_y = out.y;
  SaveDialogPlacement(kzsettings::Registry::user(), o.settings, s.CountUsedSlots());
  if (answer != kAnswerOk) return 0;
  s.SaveSnapshotFile();
  if (out.action == 1) RunSetupAndRegister(e, s, out.folder, out.program, out.text);
  else if (out.action == 2) uninstall_list(e, s, out.text);
  else if (out.action == 3) OpenWithShell(out.folder, out.program, out.text);
  return 0;
}

}  // namespace kzver

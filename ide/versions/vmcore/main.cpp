// vmcore: the tool-version manager's engine from a shell, for the tests.
//   vmcore [--program PATH] [--version V] [--multi] [--apn FILE] [--windows FILE] COMMAND ARG...
// The registry is KZSUITE_REGISTRY's; boxes print box "TEXT".
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kzsettings/registry.h"
#include "kzsys/wildcard.h"
#include "kzversions/runner.h"
#include "kzversions/snapshot.h"
#include "kzversions/toolset.h"

namespace {

using namespace kzver;

int usage(const std::string& why) {
  std::fprintf(stderr, "vmcore: %s\n", why.c_str());
  return 2;
}

bool number(const std::string& s, int& v) {
  char* end = nullptr;
  v = int(std::strtol(s.c_str(), &end, 10));
  return !s.empty() && *end == 0;
}

void quoted(const char* word, const std::string& text) { std::printf("%s \"%s\"\n", word, text.c_str()); }

struct Options {
  int version = 0;
  bool multi = false;
  std::string apn;
};

int store_command(const Options& o, const std::vector<std::string>& a) {
  if (a.size() < 3) return usage("store FILE OP ARG...");
  kzsettings::Registry& reg = kzsettings::Registry::user();
  SnapshotStore s(reg, o.version, kSlotCount, o.multi, program_path());
  std::printf("load %d\n", s.LoadSnapshotFile(a[1]));
  if (!o.apn.empty()) s.LoadWindowList(o.apn);
  const std::string& op = a[2];
  std::vector<int> n;
  for (size_t i = 3; i < a.size(); ++i) {
    int v;
    if (number(a[i], v)) n.push_back(v);
  }
  auto need = [&](size_t k) { return n.size() >= k; };
  int r = 0;
  bool changed = true;
  if (op == "show") {
    changed = false;
    std::printf("current %d\nversion %d.%d.%d\nfile-slots %d\n", s.current(), s.file_version()[0],
                s.file_version()[1], s.file_version()[2], s.file_slot_count());
    for (int i = 0; i < s.slot_count(); ++i) {
      const Slot& x = s.slot(i);
      if (x.folder.empty() && x.comment.empty() && x.guids.empty() && x.hkcu.empty() && x.hklm.empty() &&
          x.inst.empty())
        continue;
      std::printf("slot %d folder \"%s\" comment \"%s\" guid \"%s\" hkcu %zu hklm %zu inst %zu\n", i,
                  x.folder.c_str(), x.comment.c_str(), x.guids.c_str(), x.hkcu.size(), x.hklm.size(), x.inst.size());
    }
  } else if (op == "switch" && need(1)) r = s.SwitchToSlot(n[0]);
  else if (op == "capture") r = s.CaptureCurrentSlot();
  else if (op == "reapply" && need(1)) r = s.ReapplySlot(n[0]);
  else if (op == "copy" && need(2)) r = s.CopySlot(n[0], n[1]);
  else if (op == "move" && need(2)) r = s.MoveSlot(n[0], n[1]);
  else if (op == "clear" && need(1)) r = s.ClearSlot(n[0]);
  else if ((op == "folder" || op == "comment") && a.size() == 5 && need(1) && n[0] >= 0 && n[0] < s.slot_count()) {
    std::string t = a[4];
    if (op == "comment")
      for (char& c : t)
        if (c == '\n') c = '|';
    (op == "folder" ? s.slot(n[0]).folder : s.slot(n[0]).comment) = t;
  } else if (op == "guid" && a.size() == 5 && need(1)) s.AddSlotGuid(n[0], a[4]);
  else if (op == "unguid" && a.size() == 4) s.RemoveCurrentGuid(a[3]);
  else if (op == "prune" && need(1)) s.PruneSlotGuids(n[0]);
  else if (op == "register" && need(1)) r = s.RegisterSlotToolRoot(n[0]);
  else if (op == "unregister") r = s.UnregisterSlotToolRoot();
  else if (op == "clear-live" && need(1)) s.ClearLiveProductKeys(n[0]);
  else if (op == "refresh" && need(1)) r = s.RefreshSlotFolder(n[0]);
  else if (op == "root" && a.size() <= 4) {
    changed = false;
    std::string root;
    r = s.ReadToolRoot(a.size() == 4 ? a[3] : "", root);
    if (r == 0) quoted("root", root);
  } else if (op == "running") {
    changed = false;
    r = s.IsToolsetRunning();
  } else if (op == "registered" && a.size() == 4) {
    changed = false;
    r = s.IsFolderRegistered(a[3]);
  } else if (op == "restore-install" && need(1)) {
    changed = false;
    r = RestoreUninstallEntries(reg, program_path().substr(0, program_path().rfind('/')), n[0]);
  } else {
    return usage("store: unknown or incomplete operation " + op);
  }
  std::printf("result %d\n", r);
  // A failed operation changed nothing to save.
  if (changed && r >= 0) std::printf("saved %d\n", s.SaveSnapshotFile());
  return r < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv + 1, argv + argc);
  Options o;
  std::string windows;
  while (!a.empty() && a[0].rfind("--", 0) == 0) {
    const std::string opt = a[0];
    if (opt == "--multi") {
      o.multi = true;
      a.erase(a.begin());
      continue;
    }
    if (a.size() < 2) return usage("option " + opt + " needs a value");
    const std::string v = a[1];
    a.erase(a.begin(), a.begin() + 2);
    if (opt == "--program") set_program_path(v);
    else if (opt == "--version" && number(v, o.version)) {
    } else if (opt == "--apn") o.apn = v;
    else if (opt == "--windows") windows = v;
    else return usage("unknown option " + opt);
  }
  if (a.empty()) return usage("no command");
  host().message = [](const std::string& t) {
    std::printf("box \"%s\"\n", t.c_str());
    std::fflush(stdout);
  };
  if (!windows.empty()) {
    auto bus = host().windows;
    host().windows = [bus, windows] {
      std::vector<Window> w = bus ? bus() : std::vector<Window>{};
      std::ifstream in(windows);
      for (std::string l; std::getline(in, l);) {
        const size_t br = l.find('[');
        if (br == std::string::npos) w.push_back({l, ""});
        else w.push_back({l.substr(0, br), l.substr(br + 1, l.size() - br - 2)});
      }
      return w;
    };
  }
  const std::string& c = a[0];
  const size_t n = a.size();
  int v1 = 0, v2 = 0, v3 = 0;
  if (c == "slot" && n == 2 && number(a[1], v1)) {
    const std::string code = GetProductCode(v1), key = GetProductRegistryKey(v1);
    std::printf("slot %d code %s key \"%s\"\n", v1, code.empty() ? "none" : code.c_str(),
                key.substr(std::string(kProductRoot).size()).c_str());
    return 0;
  }
  if (c == "toolset" && n == 4 && number(a[1], v1) && number(a[2], v2) && number(a[3], v3)) {
    LaunchOptions lo;
    lo.family = v1;
    lo.version = v2 < 0 ? 0 : v2;
    lo.id = v3;
    const int id = GetToolsetId(lo);
    if (id < 0) {
      std::printf("error %d\n", lo.error);
      return 1;
    }
    std::printf("toolset %d\n", id);
    return 0;
  }
  if (c == "chip" && n == 2) {
    std::printf("chip %d\n", GetFamilyCode(a[1]));
    return 0;
  }
  if (c == "products" && n == 3 && number(a[2], v1)) {
    const auto list = ProductList(a[1], v1);
    for (const auto& p : list) std::printf("product %d %d \"%s\" \"%s\"\n", p.kind, p.family, p.key.c_str(), p.label.c_str());
    return list.empty() ? 1 : 0;
  }
  if (c == "describe" && (n == 2 || n == 3)) {
    if (n == 3 && !number(a[2], v1)) return usage("describe FOLDER [FILTER]");
    quoted("tools", DescribeToolsInFolder(a[1], n == 3 ? v1 : -1));
    return 0;
  }
  if (c == "program" && n == 4 && number(a[2], v1) && number(a[3], v2)) {
    const std::string p = GetToolProgramPath(a[1], v1, v2);
    if (p.empty()) std::printf("program none\n");
    else quoted("program", p);
    return p.empty() ? 1 : 0;
  }
  if ((c == "version" || c == "banner") && n == 3 && (a[2] == "short" || a[2] == "long")) {
    std::string t;
    const int r = c == "version" ? FormatResourceVersion(a[1], t, 1024, a[2] == "short")
                                 : FormatBannerVersion(a[1], t, 1024, a[2] == "short");
    if (r) quoted("version", t);
    else std::printf("version none\n");
    return r ? 0 : 1;
  }
  if (c == "versionini" && n == 2) {
    std::string p, code, v, rev;
    if (!ReadVersionIni(a[1], p, code, v, rev)) {
      std::printf("ini none\n");
      return 1;
    }
    std::printf("ini \"%s\" \"%s\" \"%s\" \"%s\"\n", p.c_str(), code.c_str(), v.c_str(), rev.c_str());
    return 0;
  }
  if (c == "media" && n == 3 && number(a[2], v1)) {
    std::string found;
    const int r = CheckInstallMedia(a[1], v1, found);
    std::printf("media %d \"%s\"\n", r, found.c_str());
    return r < 0 ? 1 : 0;
  }
  if (c == "hex" && n == 2) {
    std::printf("hex %u\n", ParseHexText(a[1].c_str()));
    return 0;
  }
  if (c == "regline" && n == 2) {
    std::string name;
    kzsettings::Value v;
    if (!ParseRegValueLine(a[1], name, v)) {
      std::printf("value none\n");
      return 1;
    }
    const std::string line = FormatRegValueLine("", "", v);
    std::printf("value \"%s\" %c \"%s\"\n", name.c_str(), line[3], line.substr(5, line.size() - 6).c_str());
    return 0;
  }
  if (c == "split" && n == 2) {
    std::vector<std::string> tokens;
    SplitList(a[1], tokens);
    for (const auto& p : tokens) quoted("item", p);
    return 0;
  }
  if (c == "list" && n == 2) {
    std::vector<std::string> names;
    ListFiles(a[1], names);
    for (const auto& f : names) quoted("file", f);
    return names.empty() ? 1 : 0;
  }
  if (c == "store") return store_command(o, a);
  if (c == "run" && n >= 2) {
    std::string redirect;
    size_t at = 1;
    if (a[1] == "--redirect" && n >= 4) redirect = a[2], at = 3;
    const int r = RunConsoleCommand(std::vector<std::string>(a.begin() + long(at), a.end()), redirect);
    std::printf("exit %d\n", r);
    return r < 0 ? 1 : 0;
  }
  if (c == "toolcmd" && n == 4) {
    std::string cmd;
    const int r = RunToolCommand(a[1], a[2], a[3], &cmd);
    quoted("command", cmd);
    std::printf("exit %d\n", r);
    return r < 0 ? 1 : 0;
  }
  if (c == "settings" && n == 1) {
    ProgramSettings s;
    s.program_path = program_path();
    kzsettings::Registry& reg = kzsettings::Registry::user();
    LoadProgramSettings(reg, s);
    LoadDialogPlacement(reg, s);
    quoted("data-folder", s.data_folder);
    quoted("data-file", s.data_file);
    quoted("glt", s.glt_file);
    quoted("apn", s.apn_file);
    std::printf("change-icon %d\nplacement %d %d %d\n", s.change_icon, s.dialog_x, s.dialog_y, s.dialog_page);
    return 0;
  }
  if ((c == "shortcuts" || c == "help-shortcuts") && n == 2) {
    const auto done = c == "shortcuts" ? RepointDadurizevShortcuts(a[1]) : RepointHelpShortcuts(a[1]);
    for (const auto& f : done) std::printf("shortcut \"%s\" \"%s\"\n", f.c_str(), ReadShortcutTarget(f).c_str());
    return 0;
  }
  return usage("unknown command or bad arguments: " + c);
}

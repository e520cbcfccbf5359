// The service stand-ins and verbs of prjmodprobe.
#include "probe_services.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include "kzbld/settings.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/ddx.h"
#include "kzopt/cpl.h"
#include "kzopt/lnk.h"
#include "kzopt/host.h"
#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/workspace.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzsettings/ini.h"
#include "kzsys/process.h"
#include "kzsys/text.h"

using namespace kzprjmod;

namespace {

// Runs the probe's script verbs against the project module and answers, from script settings, the
// questions it would otherwise put to a user or the desktop. InstallServiceStandIns puts lambdas
// into Seams(); they print what they were asked and answer from the globals below, which verbs
// such as "select", "active" and "recent0" fill. Child processes are counted per script line, so
// BeginScriptLine and EndScriptLine must bracket each line of the script for "during" to meet the
// right child. ServiceVerb does the rest: it checks the words, calls start() where a verb needs
// it, and prints plain text results.
std::function<void(std::string)> g_run_line;
// Filled by the "during" verb, read by run_child, and emptied by EndScriptLine after the next line
// that is not itself a "during".
std::map<int, std::vector<std::string>> g_during;  // child number -> lines
int g_children = 0;
// Holds the text behind the pointer that the "active" verb puts in the answers map, so it has to
// live as long as that map entry.
std::string g_active;
std::string g_recent0;
std::vector<std::string> g_selected;
// Borrowed from the caller of InstallServiceStandIns; the map must outlive every verb and seam
// call that looks into it.
std::map<std::string, intptr_t>* g_service_answers = nullptr;

// Quotes text for the output. Shift-JIS is turned into UTF-8, and bytes that do not convert are
// shown as they are. CR and LF become the two-character forms \r and \n, so that one value stays
// on one output line.
std::string shown(const std::string& s) {
  std::string u, o;
  if (!kzsys::sjis_to_utf8(s, u)) u = s;
  for (char c : u) o += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
  return "\"" + o + "\"";
}

// Prints the options that go with the tool number: 0 gives the compiler fields and the include
// paths, 1 the include paths alone, 2 the linker fields. The casts guard against an option object
// of another class, for which those fields are left out.
void show_items(int tool, kzopt::CTolOpt& o) {
  auto item = [](const char* name, const std::string& v) { std::cout << "item " << name << " " << shown(v) << "\n"; };
  if (tool == 0)
    if (auto* c = dynamic_cast<kzopt::CTolOptCpl*>(&o)) {
      item("K", c->kerniva);
      item("model", c->model);
    }
  if (tool == 0 || tool == 1)
    for (int i = 0; i < o.GetIncludeCount(); ++i) item("I", o.GetIncludeAt(i));
  if (tool == 2)
    if (auto* l = dynamic_cast<kzopt::CTolOptLnk*>(&o)) {
      for (const std::string& sc : l->sections) item("sc", sc);
      // rfind with position 0 tests for a prefix: an entry starting with "-ra " is labelled "ra",
      // any other entry "ro". The whole entry is printed, prefix included.
      for (const std::string& a : l->areas) item(a.rfind("-ra ", 0) == 0 ? "ra" : "ro", a);
      item(l->GetMapList() ? "m" : "Xm", "");
      item("e", l->GetEntry());
      item("AL", l->auto_locate);
      item("rg", l->GetRegisterBanks());
    }
}

// The stand-in runner: each child is counted; the lines given for it run
// once it has started, then it is waited for and its output shown.
int run_child(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
              const std::string& out_file, bool) {
  // Counted before the spawn, so a child that fails to start uses up a number too. A child started
  // from a "during" line through this runner takes the next number of the same count.
  const int k = ++g_children;
  // Has to be a writable array, because mkstemp replaces the XXXXXX in place; the finished name is
  // used again below for reading and unlinking.
  char tmp[] = "/tmp/prjmodprobe_child_XXXXXX";
  const int fd = out_file.empty() ? mkstemp(tmp) : -1;
  kzsys::ProcessOptions o;
  o.cwd = cwd;
  o.env = env;
  // An empty list means that the child takes over the probe's own environment; otherwise it gets
  // the given one.
  o.inherit_env = env.empty();
  // With an output file, both streams go there and nothing is displayed here. Without one, the
  // child writes to the temporary file.
  if (!out_file.empty()) o.stdout_path = o.stderr_path = out_file;
  else o.output_fd = fd;
  pid_t pid = 0;
  const bool started = kzsys::spawn_process(argv, o, pid);
  // Runs between spawn and wait, so that a line can act while the child is still going, for
  // example to cancel it. A failed spawn does not skip these lines; the status is then -1.
  for (const std::string& l : g_during[k]) g_run_line(l);
  const int status = started ? kzsys::wait_process(pid) : -1;
  if (fd >= 0) {
    close(fd);
    // Opened afresh by name to read from the start, since the position of fd is shared with the
    // child and has moved with its writing.
    std::ifstream in(tmp, std::ios::binary);
    for (std::string l; std::getline(in, l);) {
      // A CR at the end is dropped before CR LF is added, so that "x\r\n" and "x\n" are both
      // displayed as "x\r\n".
      if (!l.empty() && l.back() == '\r') l.pop_back();
      kzopt::host().display_string(l + "\r\n", 0);
    }
    unlink(tmp);
  }
  return status;
}

// Null when no workspace is open, so callers test the result before using it.
kzprj::CPrjProject* active_project() {
  kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
  return w ? w->GetActiveProject() : nullptr;
}

}  // namespace

// Called before a line runs, which makes its first child number 1.
void BeginScriptLine() { g_children = 0; }

// Keeps the stored lines after a "during", so that several can be stacked up. With "during 1 A",
// "during 2 B" and then a build line, both are still there for the build and are dropped after it.
void EndScriptLine(const std::string& line) {
  if (line.rfind("during ", 0) != 0) g_during.clear();
}

// Call this before any verb that goes through the seams or the answers map. The seams print each
// call, which makes the order of the questions part of the output.
void InstallServiceStandIns(const std::function<void(std::string)>& run_line, const std::string& open_answer,
                            const std::string& saveas, std::map<std::string, intptr_t>* answers) {
  g_run_line = run_line;
  g_service_answers = answers;
  ServiceSeams& s = Seams();
  // Captures copies of both answers, since the seam is called long after the reference parameters
  // are gone.
  s.choose_file = [open_answer, saveas](const FileChooserRequest& r, FileChooserAnswer& a,
                                        const FileNameRefusal& refused) {
    std::cout << "chooser " << shown(r.title) << "\n";
    const std::string answer = r.open ? open_answer : saveas;
    // No answer given counts as the user cancelling the chooser.
    if (answer.empty()) return false;
    // The answer has the form PATH[,FILTER]. "a.prj,2" gives the path "a.prj" and filter 2; with
    // no comma, find returns npos, the whole text is the path and the filter is 1.
    a.path = answer.substr(0, answer.find(','));
    // Several files: the paths separated by ";".
    if (r.multi) {
      std::istringstream list(a.path);
      for (std::string one; std::getline(list, one, ';');) a.paths.push_back(one);
      // The first path doubles as the single path: "a.c;b.c,2" gives the paths "a.c" and "b.c",
      // with path set to "a.c".
      a.path = a.paths.empty() ? std::string() : a.paths.front();
    }
    a.filter_index = answer.find(',') == std::string::npos ? 1 : std::atoi(answer.c_str() + answer.find(',') + 1);
    // Asked last, because the callback looks at the filled-in answer. A refusal ends the chooser
    // as a cancel would; there is no second try.
    if (refused && refused(a)) {
      std::cout << "refused\n";
      return false;
    }
    return true;
  };
  // The editor really starts; the probe waits for it so that what it did
  // can be looked at.
  s.launch_editor = [](const std::vector<std::string>& argv, const std::string& folder) {
    std::cout << "launch";
    for (const std::string& a : argv) std::cout << " " << shown(a);
    std::cout << " in " << shown(folder) << "\n";
    kzsys::ProcessOptions o;
    o.cwd = folder;
    pid_t pid = 0;
    // Zero means started, so a failure has to give something else: errno, or 2 when errno is 0.
    // The editor's own exit status is not passed on.
    if (!kzsys::spawn_process(argv, o, pid)) return errno ? errno : 2;
    kzsys::wait_process(pid);
    return 0;
  };
  s.run_child = &run_child;
  s.recent_project = [](int n) {
    // The map key "recent0" is the switch and g_recent0 the text. Entries after the first are
    // always empty.
    const std::string r = n == 0 && g_service_answers->count("recent0") ? g_recent0 : std::string();
    std::cout << "recent " << n << " " << shown(r) << "\n";
    return r;
  };
  // A null member means that the options were applied to the project as a whole.
  s.applied = [](int tool, kzprj::CPrjFileItem* member, kzopt::CTolOpt& o) {
    std::cout << "apply " << tool << " " << (member ? shown(member->GetItemPathText()) : std::string("project")) << "\n";
    show_items(tool, o);
  };
  s.selection = []() {
    std::vector<kzprj::CPrjFileItem*> out;
    kzprj::CPrjProject* p = active_project();
    // Names are looked up at the time of the call, in the project active then. Names that are not
    // members are left out, and without a project the selection is empty.
    for (const std::string& name : g_selected)
      if (kzprj::CPrjFileItem* m = p ? p->FindMember(name, nullptr, -1, 0, nullptr, -1) : nullptr) out.push_back(m);
    return out;
  };
}

// Returns true for each verb it knows, even when that verb failed; the failure is told through
// error. The form "return error = TEXT, true" sets the message and returns true in one statement.
bool ServiceVerb(const std::string& verb, const std::vector<std::string>& args, const std::string& line,
                 std::string& error, const std::function<void()>& start) {
  // Checks the number of words after the verb. It reports success by error being empty, so error
  // must be empty on entry.
  auto need = [&](size_t lo, size_t hi) {
    if (args.size() < lo || args.size() > hi) error = "wrong arguments for " + verb;
    return error.empty();
  };
  if (verb == "during") {
    // during K LINE: LINE runs once the K-th child has started.
    const size_t a = line.find(' ');
    // The second blank ends K, and the rest of the raw line is kept with its spacing. In "during 2
    // cat out.txt" the blanks are at 6 and 8, so "cat out.txt" is stored for child 2.
    const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (!need(2, 1000) || b == std::string::npos) return error = "during K LINE", true;
    g_during[std::atoi(args[0].c_str())].push_back(line.substr(b + 1));
  } else if (verb == "errscan") {
    start();
    if (!need(1, 1)) return true;
    // Starts with null pointers, which are replaced by "" when printed, as a std::string cannot be
    // made from null.
    ErrScanResult r{nullptr, 0, nullptr};
    const int f = YciManDLLErrScan(args[0].c_str(), &r);
    std::cout << "scan " << f;
    if (f) std::cout << " " << shown(r.file ? r.file : "") << " " << r.line << " " << shown(r.help ? r.help : "");
    std::cout << "\n";
  } else if (verb == "area") {
    start();
    // The count is tested first, so args[0] is not read from an empty list. The usage text
    // replaces the message set by need.
    if (!need(5, 5) || (args[0] != "rom" && args[0] != "ram")) return error = "area rom|ram NAME START END NOTIFY", true;
    const AreaRecord r{args[1].c_str(), args[2].c_str(), args[3].c_str()};
    if (args[0] == "rom") YciManDLLSetRomAreaOption(&r, std::atoi(args[4].c_str()));
    else YciManDLLSetRamAreaOption(&r, std::atoi(args[4].c_str()));
  } else if (verb == "tools") {
    start();
    intptr_t pos = YciManDLLGetFirstTool();
    ToolInfoRecord r{};
    while (YciManDLLGetNextTool(&pos, &r))
      std::cout << "tool " << shown(r.Title) << " " << shown(r.ExeName) << " " << shown(r.Option) << " "
                << shown(r.AddOption) << " " << shown(r.Directory) << " " << r.UseOutput << " " << r.AddOptDialog << " "
                << r.Disable << "\n";
  } else if (verb == "saveas-ok") {
    start();
    if (!need(2, 2)) return true;
    int convert = 0;
    const int r = SaveAsFileNameOK(args[0], std::atoi(args[1].c_str()), convert);
    std::cout << "result " << r << " convert " << convert << "\n";
  } else if (verb == "saveas") {
    start();
    const int r = SaveActiveProjectAs();
    std::cout << "result " << r << "\n";
  } else if (verb == "active") {
    // The active editor's file ("none": no editor).
    if (!need(1, 1)) return true;
    // The string is assigned before its c_str() is stored, since an assignment can move the buffer
    // and leave an older pointer dangling.
    g_active = args[0];
    if (args[0] == "none") g_service_answers->erase("YciCmnGetActiveFilename");
    else (*g_service_answers)["YciCmnGetActiveFilename"] = reinterpret_cast<intptr_t>(g_active.c_str());
  } else if (verb == "recent0") {
    // The recent list's first entry ("none": an empty list).
    if (!need(1, 1)) return true;
    g_recent0 = args[0];
    if (args[0] == "none") g_service_answers->erase("recent0");
    else (*g_service_answers)["recent0"] = 1;
  } else if (verb == "select") {
    g_selected = args;
  } else if (verb == "linked") {
    // The member's membership in each configuration of the active project.
    start();
    kzprj::CPrjProject* p = active_project();
    kzprj::CPrjFileItem* m = p && need(1, 1) ? p->FindMember(args[0], nullptr, -1, 0, nullptr, -1) : nullptr;
    // Without an active project, need was never called, so args may be empty here and error unset.
    // A word count error found by need is kept.
    if (!m) return error.empty() ? (error = "no member " + (args.empty() ? "" : args[0]), true) : true;
    // GetNextConfig moves pos on, so the loop has no step of its own.
    for (kzprj::ListPos pos = p->GetFirstConfigPosition(); pos;)
      if (kzprj::CPrjConfig* c = kzprj::CPrjProject::GetNextConfig(pos))
        std::cout << "config " << c->GetConfigName(0) << " " << m->IsLinkedIn(c->GetConfigIndex()) << "\n";
  } else if (verb == "members") {
    // The active project's members: kind and stored path.
    start();
    kzprj::CPrjProject* p = active_project();
    for (int kind : {1, 2, 3, 4, 5, 6, 8, 11, 14, 16}) {
      for (kzprj::ListPos pos = p ? p->GetMemberListOfKind(kind) : nullptr; pos;)
        if (kzprj::CPrjFileItem* m = p->GetNextMemberOfKind(pos, kind))
          if (m->GetFileKind() == kind) std::cout << "member " << kind << " " << shown(m->GetItemPathText()) << "\n";
    }
  } else if (verb == "cat") {
    if (!need(1, 1)) return true;
    std::ifstream in(args[0], std::ios::binary);
    if (!in) std::cout << "missing\n";
    // Does nothing for a missing file, as the stream has already failed. Reading is binary, so a
    // CR before the line end stays in the output.
    for (std::string l; std::getline(in, l);) std::cout << "| " << l << "\n";
  } else if (verb == "exists") {
    if (!need(1, 1)) return true;
    std::cout << (access(args[0].c_str(), F_OK) == 0 ? "exists\n" : "missing\n");
  } else if (verb == "remove") {
    // The result of unlink is not looked at: removing a file that is not there is no error for the
    // script.
    if (need(1, 1)) unlink(args[0].c_str());
  } else if (verb == "ini") {
    // ini FILE SECTION KEY VALUE: one key of an INI file.
    if (need(4, 4) && !kzsettings::write_private_profile_string(args[1], args[2].c_str(), args[3].c_str(), args[0]))
      error = "cannot write " + args[0];
  } else if (verb == "chmod") {
    // The mode is read as octal: "chmod 444 FILE" passes 0444, read permission for all.
    if (need(2, 2) && ::chmod(args[1].c_str(), static_cast<mode_t>(std::strtol(args[0].c_str(), nullptr, 8))) != 0)
      error = "cannot chmod " + args[1];
  } else if (verb == "modified") {
    // The workspace's and each project's modified marks.
    start();
    kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
    if (!w) return std::cout << "no workspace\n", true;
    std::cout << "workspace " << w->IsModified() << "\n";
    for (int i = 0; i < w->GetProjectCount(); ++i)
      std::cout << "project " << w->GetProjectAt(i)->GetProjectFileName() << " " << w->GetProjectAt(i)->IsModified()
                << "\n";
  } else if (verb == "lists") {
    // The settings lists as their dialogs walk them.
    start();
    // The three walks share one cursor, which is set anew from the first position of each list.
    intptr_t pos = ErrJumpListGetFirst();
    ErrJumpRecord j{};
    while (ErrJumpListGetNext(&pos, &j))
      std::cout << "errjmp " << shown(j.kind) << " " << shown(j.syntax) << " " << shown(j.comment) << "\n";
    pos = GetFirstEditorPosition();
    EditorInfoRecord e{};
    while (GetNextEditorInfo(&pos, &e))
      std::cout << "editor " << e.current << " " << shown(e.Title) << " " << shown(e.Name) << " " << shown(e.Option)
                << " " << shown(e.Directory) << "\n";
    pos = GetFirstEnvVarPosition();
    // Deliberately small sizes are passed along: the value buffer holds 7 characters and the
    // closing null, and r shows what the call returned for the entry.
    char n[32], v[8];
    // Ends on the cursor and not on r, because r is part of what is printed.
    while (pos) {
      const int r = GetNextEnvVarInfo(&pos, n, sizeof n, v, sizeof v);
      std::cout << "env " << r << " " << shown(n) << " " << shown(v) << "\n";
    }
  } else if (verb == "lists-set") {
    // Replaces the lists as the dialogs do on OK.
    start();
    ErrJumpListClear();
    const ErrJumpRecord j{"*** %f(%l) %h:", "mine", "ON"};
    ErrJumpListAdd(&j);
    const EditorInfoRecord e1{0, "One", "/bin/one", "%(FILE)", ""}, e2{1, "Two", "/bin/two", "", "$DIR"};
    ReplaceEditorList({e1, e2});
    ClearToolMenuList();
    ToolInfoRecord t{"  Tool  ", "/bin/true", "", "", "", 1, 0, 1};
    // The operands of << are evaluated from left to right since C++17, so Disable is read after
    // AddToolMenuEntry, which gets a pointer to t and may change it.
    std::cout << "added " << AddToolMenuEntry(&t) << " disable " << t.Disable << "\n";
  } else if (verb == "ddx") {
    // ddx value|list RADIX "TEXT" [MIN MAX] [off] / ddx text MAX "TEXT":
    // saved through an offscreen edit control, then loaded back.
    static int argc = 1;
    // Static like argc, because QApplication keeps referring to both for as long as it lives.
    static char name[] = "prjmodprobe";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the probe's other statics go first.
    if (!QApplication::instance()) new QApplication(argc, argv);
    std::vector<std::string> a = args;
    const bool off = !a.empty() && a.back() == "off";
    // Taken off before the words are counted: "value 16 1F 0 0xFF off" has six words, and the
    // remaining five are the form with a range.
    if (off) a.pop_back();
    const bool text = !a.empty() && a[0] == "text";
    if (a.size() != 3 && !(a.size() == 5 && !text)) return error = "ddx value|list RADIX TEXT [MIN MAX] [off] | text MAX TEXT", true;
    QWidget host;
    auto* edit = new QLineEdit(&host);
    kzui::set_control_id(edit, 100);
    edit->setText(QString::fromStdString(a[2]));
    edit->setEnabled(!off);
    // The second word serves two purposes: the radix for value and list, the greatest length for
    // text.
    const int n = std::atoi(a[1].c_str());
    RadixValue value(n);
    RadixValueList list(n);
    // A starting value, so that a save which stores nothing can be told from one that does by what
    // is loaded back.
    list.values = {7};
    LimitedText limited{"", static_cast<size_t>(n), true};
    // Base 0 lets the limits be written in decimal, as 0x hexadecimal or with a leading 0 as
    // octal, whatever the radix of the field.
    if (a.size() == 5) value.SetRange(static_cast<uint32_t>(std::strtoul(a[3].c_str(), nullptr, 0)),
                                      static_cast<uint32_t>(std::strtoul(a[4].c_str(), nullptr, 0)));
    // One pass in either direction: saving moves the control's text into the variable, otherwise
    // the variable goes into the control. The variables live outside, so the second pass shows
    // what the first one stored.
    auto pass = [&](bool saving) {
      kzui::DataExchange dx(&host, saving);
      if (text) DDX_LimitedText(dx, 100, limited);
      else if (a[0] == "list") DDX_RadixValueList(dx, 100, list);
      else if (value.ranged()) DDX_RadixValueRange(dx, 100, value);
      else DDX_RadixValue(dx, 100, value);
      return !dx.failed();
    };
    std::cout << "saved " << (pass(true) ? 1 : 0) << "\n";
    // Enabled again after the save, so "off" affects the saving pass alone.
    edit->setEnabled(true);
    pass(false);
    std::cout << "loaded \"" << edit->text().toStdString() << "\"\n";
  } else if (verb == "areas") {
    // The chip's internal areas of the current configuration.
    start();
    kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
    kzprj::CPrjConfig* c = w ? w->GetConfigAt() : nullptr;
    ApplyToConfig(nullptr, c);
    for (bool rom : {true, false}) {
      std::cout << (rom ? "rom" : "ram") << " count " << (rom ? GetRomAreaCount(c) : GetRamAreaCount(c)) << "\n";
      // The index and bounds start afresh for ROM and for RAM; the getter moves the index on and
      // returns false at the end.
      int i = 0;
      uint32_t a = 0, b = 0;
      while (rom ? GetNextRomArea(i, a, b, c) : GetNextRamArea(i, a, b, c)) {
        char t[64];
        std::snprintf(t, sizeof t, "area %08X %08X", a, b);
        std::cout << t << "\n";
      }
    }
  } else if (verb == "range") {
    start();
    if (!need(3, 3)) return true;
    kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
    kzprj::CPrjConfig* c = w ? w->GetConfigAt() : nullptr;
    const auto lo = static_cast<uint32_t>(std::strtoul(args[1].c_str(), nullptr, 0));
    const auto hi = static_cast<uint32_t>(std::strtoul(args[2].c_str(), nullptr, 0));
    // Any first word other than "rom" asks about RAM.
    std::cout << "in " << ((args[0] == "rom" ? IsRangeInRomArea(lo, hi, c) : IsRangeInRamArea(lo, hi, c)) ? 1 : 0)
              << "\n";
  } else if (verb == "modes") {
    // The controller's settings values, set then read back.
    start();
    SetAskSaveOnClose(1);
    SetAskSaveOnCompile(0);
    SetUseMsgColor(1);
    SetWsDebugExec(2);
    // Six of these ten values are not set above, so they show whatever is in force.
    std::cout << "display " << GetDisplayOption() << " autoprj " << GetAutoPrjOpen() << " askclose "
              << GetAskSaveOnClose() << " askcompile " << GetAskSaveOnCompile() << " relpath " << GetRelPath()
              << " msgcolor " << GetUseMsgColor() << " closedbg " << GetCloseDbgStart() << " exec " << GetWsDebugExec()
              << " autosave " << GetWsAutoSave() << " autoload " << GetWsAutoLoad() << "\n";
  } else if (verb == "setenv-value") {
    start();
    if (need(2, 2)) std::cout << "changed " << (SetEnvValue(args[0], args[1]) ? 1 : 0) << "\n";
  } else if (verb == "own-options") {
    // own-options PATH TOOL: the member gets its own copy of the common
    // options of the tool in the current configuration.
    start();
    kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
    kzprj::CPrjConfig* c = w ? w->GetConfigAt() : nullptr;
    kzprj::CPrjProject* p = active_project();
    kzprj::CPrjFileItem* m = p && need(2, 2) ? p->FindMember(args[0], nullptr, -1, 0, nullptr, -1) : nullptr;
    std::string text, extra;
    const int tool = args.size() > 1 ? std::atoi(args[1].c_str()) : 0;
    // The steps depend on each other and stop at the first failure: the texts are read with a null
    // member, which gives the common options, and then stored for the member.
    if (!m || !c || !c->GetToolOptionTexts(nullptr, tool, text, extra) || !c->SetToolOptionData(m, text, tool, extra, -1))
      return error.empty() ? (error = "no own options", true) : true;
    // Reads back from the configuration instead of trusting the setter's result.
    std::cout << "own " << (m->GetMemberToolOption(c->GetConfigIndex()) ? 1 : 0) << "\n";
  } else if (verb == "getenv") {
    if (!need(1, 1)) return true;
    // Looks at the probe's own process environment; "settings-env" shows the settings list and
    // what a child would get.
    const char* v = std::getenv(args[0].c_str());
    std::cout << "env " << (v ? shown(v) : std::string("unset")) << "\n";
  } else if (verb == "settings-env") {
    start();
    if (!need(1, 1)) return true;
    kzbld::CManSetting* s = ManagerSettings();
    const kzbld::CManEnvVar* v = s ? s->FindEnvVar(args[0]) : nullptr;
    std::cout << "list " << (v ? shown(v->Value) : std::string("none")) << "\n";
    // Asked separately from the list, because the child environment may hold a variable that the
    // list lacks.
    std::string child;
    if (s && s->ChildEnvironment().get(args[0], child)) std::cout << "child " << shown(child) << "\n";
    else std::cout << "child none\n";
  } else {
    return false;
  }
  return true;
}

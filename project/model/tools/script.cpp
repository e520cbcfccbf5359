// prjmodel run: drives one project of the model from a script, a command a
// line; each line is echoed ("> line") and followed by its output.
#include "script.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "kzopt/lnk.h"
#include "kzopt/paths.h"
#include "kzopt/toolopt.h"
#include "kzprj/datfile.h"
#include "kzprj/message.h"
#include "kzprj/project.h"
#include "kzprj/sections.h"
#include "kzprj/prjfile.h"
#include "kzprj/workspace.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kztest/script_words.h"

namespace kzprj::aid {
namespace {

// Texts print in UTF-8 with CR and LF written as \r and \n.
std::string shown(const std::string& cp932) {
  // A text that does not convert from CP932 is printed with its own bytes. The assignment also
  // replaces whatever the failed call may have left in u.
  std::string u;
  if (!kzsys::sjis_to_utf8(cp932, u)) u = cp932;
  std::string out;
  // Writing line ends as escapes keeps one text on one output line, so a text "a", CR, LF, "b"
  // prints as a\r\nb.
  for (char c : u) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// Ends the line without a flush; RunScript flushes once a command has run or failed.
void say(const std::string& line) { std::cout << line << '\n'; }

// These are the same five words that parse_button accepts, so a printed answer can be copied into
// an -answer option. Another id prints as "?".
const char* button_name(int id) {
  switch (id) {
    case kIdOk: return "ok";
    case kIdCancel: return "cancel";
    case kIdYes: return "yes";
    case kIdNo: return "no";
    case kIdRetry: return "retry";
    default: return "?";
  }
}

// Stands in for the user at message boxes: an answer queued for the message id is used first, then
// a default chosen from the box's buttons. It also prints output texts and state notices, and
// RunScript installs one object for both roles.
class ScriptUi : public MessageUi, public ManagerInfoSink {
 public:
  // Keyed by message id and filled by RunScript from -answer. Each box shown takes one button from
  // the front, so with 12=no,yes the first box 12 gets no, the second yes and later ones the
  // default.
  std::map<uint32_t, std::deque<int>> answers;
  // A box without an id counts as id 0, so -answer 0=... serves all such boxes from one queue.
  int show(const std::string& text, int style, int help) override { return show_message(0, text, style, help); }
  int show_message(uint32_t id, const std::string& text, int style, int) override {
    int a;
    // Indexing creates an empty queue for an id that has no scripted answers, which then falls
    // through to the defaults below.
    auto& q = answers[id];
    if (!q.empty()) {
      a = q.front();
      q.pop_front();
    } else {
      // Only the low four bits of the style choose the default; the other bits are ignored.
      switch (style & 0xF) {
        case kMbYesNo:
        case kMbYesNoCancel: a = kIdYes; break;
        // Retry is the first button, but a box that keeps coming back is
        // cancelled in the end so that a script always finishes.
        case kMbRetryCancel: a = ++retries_[id] > 3 ? kIdCancel : kIdRetry; break;
        // A box with any other set of buttons is answered ok, also when it offers cancel.
        default: a = kIdOk; break;
      }
    }
    // The line is printed after the choice is made, because it holds the id, the button given and
    // the text together.
    say("message " + std::to_string(id) + " " + button_name(a) + " " + shown(text));
    return a;
  }
  void output(const std::string& text) override {
    // Works on a copy, since the text is const. Line ends at the tail are dropped; those inside
    // the text stay and print as escapes.
    std::string t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    say("output " + shown(t));
  }
  void ProjectStateChanged(int kind) override { say("notice " + std::to_string(kind)); }

 private:
  // Default answers given per id to retry/cancel boxes, counted over the whole script and not
  // reset between commands. Counts 1 to 3 give retry, the fourth and later give cancel; scripted
  // answers do not count.
  std::map<uint32_t, int> retries_;
};

// The IDE's side of the workspace: the editor windows' states as the
// script sets them, the recent list printed, file dialogs and choosers
// cancelled, the new-project sheet confirmed unless told otherwise.
class ScriptHost : public WorkspaceHost, public ProjectFileUi {
 public:
  // Replaced as a whole by each "editors" command, with the texts already converted by
  // from_native.
  std::vector<std::string> states;
  // Either empty or the five texts read from -old-options, the index being the tool number.
  std::vector<std::string> old_options;
  // Cleared by -answer sheet=cancel and then valid for the whole run.
  bool sheet = true;
  std::vector<std::string> GetEditStates() override { return states; }
  void AddRecentWorkspace(const std::string& path) override { say("recent " + shown(path)); }
  int ShowNewProjectSheet(const std::string&, const std::string&, const std::string&) override {
    say(std::string("sheet ") + (sheet ? "ok" : "cancel"));
    return sheet ? 1 : 0;
  }
  int ReadOldToolOptions(const std::string&, std::vector<std::string>& texts) override {
    // With no texts given the answer is 0 and the caller's list stays untouched. Otherwise the
    // same five texts are returned for whatever path is asked, as the path is not looked at.
    if (old_options.empty()) return 0;
    texts = old_options;
    return 1;
  }
};

// Thrown by a command that cannot be carried out. RunScript prints the reason after "error: ",
// sets the exit status to 1 and goes on with the next line; what the command did before the throw
// is not undone.
struct Failure {
  std::string why;
};

// Takes a decimal number that fills the whole word: "-1" is accepted and "010" is 10, while "12x"
// fails because end stops at the x. The test for an empty word is separate, since there strtol
// leaves end on the terminator and *end alone would pass it as 0.
int number(const std::string& s) {
  char* end;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end) throw Failure{"not a number: " + s};
  return static_cast<int>(v);
}

// Executes one split line at a time and keeps the state between lines: the workspace model, the
// name chosen by "use" and a project made outside the workspace. Commands are tried in three
// groups: workspace verbs, then those that make a project, then those that need one.
class Runner {
 public:
  explicit Runner(ScriptHost& host) : host_(host) {}
  // The active project pointer is global, so it has to be cleared before the project it points to
  // goes away with the runner.
  ~Runner() { drop(); }

  void run(const std::vector<std::string>& w) {
    const std::string& c = w[0];
    // Checks the number of words after the command, both limits included. The subtraction relies
    // on w having at least one word, which RunScript ensures by skipping empty lines.
    auto need = [&](size_t lo, size_t hi, const char* use) {
      if (w.size() - 1 < lo || w.size() - 1 > hi) throw Failure{std::string("use: ") + use};
    };
    // Goes first because these verbs must work before there is any project; true means the line
    // has been dealt with.
    if (workspace_verb(w, need)) return;
    if (c == "project") {
      need(4, 6, "project DIR FILE CPU CSV [MODE [TYPE]]");
      // The previous project is released before the new one is made, so it is gone even when the
      // creation below fails.
      drop();
      std::string dir = kzsys::from_native(w[1]);
      kzopt::AppendBackslash(dir);
      project_ = std::make_unique<CPrjProject>();
      project_->InitProject(nullptr, dir + w[2]);
      // Made active before CreateNewProject, so the new project is already the active one while it
      // is being set up.
      SetActiveProject(project_.get());
      // With four arguments w has five words and both defaults apply, mode 2 and type 1. TYPE can
      // only be given together with MODE.
      const int mode = w.size() > 5 ? number(w[5]) : 2;
      const int type = w.size() > 6 ? number(w[6]) : 1;
      const std::string target = kzopt::SplitPathParts(w[2], kzopt::kPartName) + ".abs";
      if (!project_->CreateNewProject(0, dir, w[2], target, w[3], kzsys::from_native(w[4]), 0, type))
        throw Failure{"the project cannot be created"};
      project_->SetConfigurationMode(mode);
      return;
    }
    if (c == "read") {
      need(1, 1, "read FILE");
      drop();
      project_ = std::make_unique<CPrjProject>();
      // Stays -1 in the printed line if the reader does not set it.
      int version = -1;
      // The code is printed and not turned into an error, and the project object is kept and made
      // active whatever the code is, so later lines can look at what was read.
      const int r = ReadProjectSections(*project_, w[1], version);
      SetActiveProject(project_.get());
      say("version " + std::to_string(version));
      say("result " + std::to_string(r));
      return;
    }
    // Everything below needs a project. Without one this call throws, so even a misspelt command
    // is then reported as "no project".
    CPrjProject* p = project();
    if (c == "config") {
      need(1, 2, "config NAME [SOURCE]");
      // The source is looked up before anything is added, so an unknown name leaves the project as
      // it was. Without SOURCE a null is passed.
      CPrjConfig* source = w.size() > 2 ? config(w[2]) : nullptr;
      if (!p->AddConfig(w[1], source)) throw Failure{"the configuration cannot be added"};
    } else if (c == "remove-config") {
      need(1, 1, "remove-config NAME");
      // config() throws on an unknown name, so no null pointer reaches the removal; "activate"
      // relies on the same.
      p->RemoveConfig(config(w[1]));
    } else if (c == "activate") {
      need(1, 1, "activate NAME");
      p->ActivateConfig(config(w[1]));
    } else if (c == "modified") {
      need(0, 0, "modified");
      say("modified " + std::to_string(p->IsModified()));
    } else if (c == "unmodify") {
      p->ClearProjectModified();
    } else if (c == "add") {
      need(1, 3, "add PATH [KIND|-] [FOLDER]");
      // The script is UTF-8: a name beyond ASCII is stored (and its kind
      // read) in its CP932 form; a text that is no UTF-8 is taken as stored.
      std::string stored;
      if (kzsys::from_native(w[1], stored) != kzsys::NativeStatus::ok) stored = w[1];
      // A "-" keeps the place of KIND so that a folder can follow: "add a.c - Src" takes the kind
      // from the path, "add a.c 3 Src" uses 3 as given.
      const int kind = w.size() > 2 && w[2] != "-" ? number(w[2]) : GetFileKindByPath(stored);
      CPrjFolder* f = w.size() > 3 ? folder(w[3]) : nullptr;
      CPrjFilePath path(stored, p->GetProjectDirText(), 1, p);
      say(std::string("result ") + (p->AddMember(path, kind, 1, 0, f) ? "1" : "0"));
    } else if (c == "remove") {
      need(1, 1, "remove PATH");
      say("result " + std::to_string(p->RemoveMember(member(w[1]))));
    } else if (c == "folder") {
      need(1, 1, "folder TREEPATH");
      // Only the last part of the tree path is new: the part before it must name an existing
      // folder, or folder() throws. A path without that part passes a null parent.
      const std::string dir = kzopt::SplitPathParts(w[1], kzopt::kPartDir);
      CPrjFolder* parent = dir.empty() ? nullptr : folder(dir);
      CPrjFilePath path(w[1], "", 0, nullptr);
      say(std::string("result ") + (p->AddMember(path, kKindFolder, 1, 0, parent) ? "1" : "0"));
    } else if (c == "adddir") {
      need(4, 5, "adddir DIR PATTERNS 0|1 KIND [FOLDER]");
      // Resolved before the directory is read, so an unknown folder fails with no member added.
      CPrjFolder* f = w.size() > 5 ? folder(w[5]) : nullptr;
      say("bits " + std::to_string(AddDirectoryMembers(p, kzsys::from_native(w[1]), f, w[2], number(w[3]),
                                                       number(w[4]), 14)));
    } else if (c == "outname") {
      need(2, 2, "outname PATH NAME");
      // member() returns the general item type, while the output name is set on a CPrjMember; an
      // item of another class gives null here and ends in the error below.
      auto* m = dynamic_cast<CPrjMember*>(member(w[1]));
      if (!m) throw Failure{"no output name for " + w[1]};
      m->SetOutputName(w[2]);
      p->SetProjectModified();
    } else if (c == "target") {
      need(1, 1, "target NAME");
      active()->SetTargetFileName(w[1]);
    } else if (c == "linked") {
      need(3, 3, "linked PATH CONFIG 0|1");
      // The flag is kept per configuration and addressed by index, so the name is first turned
      // into its index.
      member(w[1])->SetLinkedIn(config(w[2])->GetConfigIndex(), number(w[3]));
    } else if (c == "deps") {
      // Checked by hand as the number of files has no upper limit. With just PATH and CONFIG the
      // list is empty and is passed on like that.
      if (w.size() < 3) throw Failure{"use: deps PATH CONFIG FILE..."};
      auto* m = dynamic_cast<CPrjMember*>(member(w[1]));
      std::vector<std::string> files(w.begin() + 3, w.end());
      // The null test comes first, so UpdateMemberDependencies is called only with a real member.
      // An unknown configuration throws its own message from config().
      if (!m || !config(w[2])->UpdateMemberDependencies(m, files, 0)) throw Failure{"no dependencies for " + w[1]};
    } else if (c == "step") {
      need(6, 6, "step LIST TITLE EXE OPTION DIR FILEDATA");
      // A word that is a number but no valid list passes step_list and is caught by the null test
      // on the next line.
      ToolStepList* l = p->GetToolStepList(step_list(w[1]));
      if (!l) throw Failure{"no step list " + w[1]};
      auto s = std::make_unique<CPrjToolStep>(p);
      s->SetToolTitle(w[2]);
      s->SetToolExeName(w[3]);
      s->SetToolOption(w[4]);
      s->SetToolDirectory(w[5]);
      s->SetToolFileData(w[6]);
      // The list takes ownership of the step and s is empty afterwards, so all fields are set
      // before this line.
      l->push_back(std::move(s));
      p->SetProjectModified();
    } else if (c == "notify") {
      need(1, 2, "notify KIND [CONFIG|-]");
      NotifyManagerInfo(w.size() > 2 && w[2] != "-" ? config(w[2]) : nullptr, number(w[1]));
    } else if (c == "toolrun") {
      need(2, 4, "toolrun TOOL SIZE [MEMBER|-] [ALWAYS]");
      // Here "-" means no member and makes room for ALWAYS, as in "toolrun 1 256 - 1".
      CPrjFileItem* m = w.size() > 3 && w[3] != "-" ? member(w[3]) : nullptr;
      std::string command, out_name;
      const int r = active()->PrepareToolRun(m, number(w[1]), command, number(w[2]), out_name,
                                             w.size() > 4 ? number(w[4]) : 0);
      say("result " + std::to_string(r));
      // The command and the name are printed whatever the result is; they show as empty when the
      // call has not filled them.
      say("command " + shown(command));
      say("outname " + shown(out_name));
    } else if (c == "deprun") {
      need(2, 2, "deprun MEMBER SIZE");
      CPrjFileItem* m = member(w[1]);
      std::string command;
      const int r =
          active()->PrepareDependencyRun(m, m->GetFileKind() == kKindAsm ? 1 : 0, command, number(w[2]));
      say("result " + std::to_string(r));
      say("command " + shown(command));
    } else if (c == "lists") {
      need(1, 1, "lists MEMBER|target");
      // The word target is tested before members are looked up and selects the active
      // configuration's target item.
      CPrjFileItem* item = w[1] == "target" ? active()->GetTargetItem() : member(w[1]);
      std::vector<std::string> names;
      active()->CollectListFileNames(item, item->GetFileKind(), names);
      for (const auto& n : names) say("list " + shown(n));
    } else if (c == "converters") {
      std::vector<std::string> names;
      active()->CollectConverterFileNames(names);
      for (const auto& n : names) say("file " + shown(n));
    } else if (c == "edit") {
      edit(w);
    } else if (c == "option") {
      need(1, 2, "option TOOL [MEMBER]");
      CPrjFileItem* m = w.size() > 2 ? member(w[2]) : nullptr;
      std::unique_ptr<kzopt::CTolOpt> o = active()->PrepareToolOption(number(w[1]), m, 1);
      if (!o) throw Failure{"no option set"};
      std::string text = o->GetOptionText(0, 0, 0);
      // Prints one line for each CR LF separated part. For "a\r\nb" the first part ends at 1 and b
      // moves to 3; the second ends at the size, 4, and b becomes 6, which stops the loop. A CR LF
      // at the very end adds no empty line, and an empty text prints nothing.
      for (size_t b = 0; b < text.size();) {
        size_t e = text.find("\r\n", b);
        if (e == std::string::npos) e = text.size();
        say("option " + shown(text.substr(b, e - b)));
        b = e + 2;
      }
    } else if (c == "setopt") {
      need(3, 4, "setopt TOOL TEXT SECOND [MEMBER]");
      CPrjFileItem* m = w.size() > 4 ? member(w[4]) : nullptr;
      if (!active()->SetToolOptionData(m, w[2], number(w[1]), w[3], -1)) throw Failure{"not stored"};
      // Reached only when the data was stored. The first argument follows the target of the edit:
      // 2 with a member, 1 for the configuration as a whole.
      active()->WriteToolOptionFiles(m ? 2 : 1, number(w[1]), m);
    } else if (c == "optdata") {
      need(1, 2, "optdata TOOL [MEMBER]");
      CPrjFileItem* m = w.size() > 2 ? member(w[2]) : nullptr;
      const CPrjToolOptionData* r = active()->FindToolOptionData(m, number(w[1]));
      if (!r) throw Failure{"no option data"};
      say("text " + shown(r->optionText));
      say("second " + shown(r->extraText));
      say("time " + std::to_string(r->updateTime));
    } else if (c == "members") {
      need(0, 1, "members [full]");
      // full: each member's full path and output name as well.
      const bool full = w.size() > 1 && w[1] == "full";
      ListPos pos = p->GetMemberListOfKind(13);
      // The call moves pos on by itself and its null result ends the list. The kind filter is
      // given again at each step, the same as at the start.
      while (CPrjFileItem* m = p->GetNextMemberOfKind(pos, 13))
        say("member " + std::to_string(m->GetFileKind()) + " " + shown(m->GetItemPathText()) +
            (full ? " | " + shown(m->GetItemFullPath()) + " | " + shown(m->GetOutputName()) : std::string()));
    } else if (c == "tree") {
      tree(nullptr, 0);
    } else if (c == "cmembers") {
      need(1, 1, "cmembers CONFIG");
      CPrjConfig* cfg = config(w[1]);
      // The index selects this configuration's link flag and dependency list within each member.
      const int i = cfg->GetConfigIndex();
      // GetNextConfigMember advances pos before the null test, so the continue below skips an
      // empty entry and does not repeat it.
      for (ListPos pos = cfg->GetFirstConfigMemberPosition(); pos;) {
        CPrjMember* m = CPrjConfig::GetNextConfigMember(pos);
        if (!m) continue;
        say("cmember " + std::to_string(m->IsLinkedIn(i)) + " " + std::to_string(m->GetFileKind()) + " " +
            shown(m->GetItemPathText()));
        for (ListPos d = m->GetFirstDependencyPosition(i); d;)
          if (CPrjConfigItem* dep = m->GetNextDependency(i, d)) say("  dep " + shown(dep->GetItemPathText()));
      }
    } else if (c == "steps") {
      // Goes through the lists by index and labels each step with StepListName, the name that
      // "step" accepts as LIST.
      for (int i = 0; i < kStepListCount; ++i)
        for (const auto& s : *p->GetToolStepList(i))
          say(std::string("step ") + StepListName(i) + " " + shown(s->GetToolTitle()) + "|" +
              shown(s->GetToolExeName()) + "|" + shown(s->GetToolOption()) + "|" + shown(s->GetToolDirectory()) +
              "|" + shown(s->GetToolFileData()));
    } else if (c == "write") {
      // The whole project file as a save writes it, and its option data
      // file (the project's own, or the .dat beside another path).
      need(1, 1, "write FILE");
      const std::string path = kzsys::from_native(w[1]);
      const int mode = p->GetConfigurationMode();
      // Mode 1 has a writer of its own for a single configuration; other modes use the general
      // one. The flag passed to WriteOptionDataFile below follows the same distinction.
      if (!(mode == 1 ? WriteSingleConfigProjectFile(p, path, "") : WriteProjectFile(p, path)))
        throw Failure{"cannot write " + w[1]};
      // The comparison ignores case, so the project's own path in other capitals still selects its
      // own data file. For another path such as out/copy.prj the data goes to out/copy.dat.
      const std::string dat = kzopt::EqualNoCase(path, p->GetProjectFilePath())
                                  ? p->GetDataFileFullPath()
                                  : kzopt::ChangeFileExtension(path, ".dat");
      // Written second: if this fails, the project file from the step above is already on disk.
      if (!WriteOptionDataFile(p, dat, mode != 1)) throw Failure{"cannot write " + dat};
    } else if (c == "write-sections") {
      need(1, 1, "write-sections FILE");
      if (!WriteProjectSections(p, w[1])) throw Failure{"cannot write " + w[1]};
    } else if (c == "dat-write") {
      need(1, 1, "dat-write FILE");
      say("result " + std::to_string(
                          WriteOptionDataFile(p, kzsys::from_native(w[1]), p->GetConfigurationMode() != 1)));
    } else if (c == "dat-read") {
      need(1, 1, "dat-read FILE");
      // ReadOptionDataFile takes no file name, so the path is set in the project first. The
      // project keeps it after the command, whatever the result.
      p->SetDataFilePath(kzsys::from_native(w[1]));
      say("result " + std::to_string(ReadOptionDataFile(p, 1)));
    } else {
      throw Failure{"unknown command " + c};
    }
  }

 private:
  // The order matters: the global pointer is cleared while the project still exists. A project of
  // the workspace that is active is left alone, because only a pointer equal to project_ is
  // cleared.
  void drop() {
    if (GetActiveProject() == project_.get()) SetActiveProject(nullptr);
    project_.reset();
  }
  // The used project: the last "use", else the workspace's active one,
  // else the one "project" made.
  CPrjProject* project() {
    if (CPrjWorkspace* ws = model_.GetWorkspace()) {
      // The name is looked up at each call. If the project has left the workspace since "use", the
      // search fails and the active project is taken.
      if (!used_.empty())
        if (CPrjProject* p = ws->FindProject(used_)) return p;
      // As long as the workspace has an active project, one made by "project" or "read" is not
      // reached from here.
      if (ws->GetActiveProject()) return ws->GetActiveProject();
    }
    if (!project_) throw Failure{"no project"};
    return project_.get();
  }
  // For verbs that cannot do without a workspace: callers may use the result without a null test.
  CPrjWorkspace* workspace() {
    if (!model_.GetWorkspace()) throw Failure{"no workspace"};
    return model_.GetWorkspace();
  }
  // Prints the code and judges nothing, so a failing model call shows in the output but does not
  // change the exit status.
  void result(int r) { say("result " + std::to_string(r)); }

  // A template because need is a lambda, whose type has no name to write here. Returns false with
  // nothing done when the first word is not one of these verbs, and run() then tries its own
  // commands.
  template <class Need>
  bool workspace_verb(const std::vector<std::string>& w, Need need) {
    const std::string& c = w[0];
    if (c == "ws-create") {
      need(2, 2, "ws-create DIR NAME");
      result(model_.CreateWorkspace(w[1], w[2]));
    } else if (c == "ws-open") {
      need(1, 1, "ws-open PATH");
      result(model_.OpenWorkspace(w[1]));
    } else if (c == "ws-close") {
      need(0, 0, "ws-close");
      result(model_.CloseWorkspace());
    } else if (c == "ws-query") {
      need(0, 0, "ws-query");
      say("decision " + std::to_string(model_.QuerySaveWorkspace()));
    } else if (c == "ws-write") {
      need(0, 1, "ws-write [PATH]");
      CPrjWorkspace* ws = workspace();
      // Without PATH the directory text and the name are joined as they are, so the directory text
      // has to bring its own separator.
      result(ws->WriteWorkspaceFile(w.size() > 1 ? w[1] : ws->GetWorkspaceDirText() + ws->GetWorkspaceName()));
    } else if (c == "ws-new") {
      need(4, 5, "ws-new DIR NAME CPU CSV [TYPE]");
      result(model_.NewProjectInWorkspace(0, w[1], w[2], w[3], w[4], w.size() > 5 ? number(w[5]) : 1, 1));
    } else if (c == "ws-add") {
      need(1, 1, "ws-add PATH");
      result(model_.OpenProjectInWorkspace(w[1], 1, 0));
    } else if (c == "ws-remove") {
      need(1, 1, "ws-remove NAME");
      CPrjProject* p = workspace()->FindProject(w[1]);
      if (!p) throw Failure{"no project " + w[1]};
      result(workspace()->RemoveProject(p));
    } else if (c == "ws-activate") {
      need(1, 1, "ws-activate NAME");
      model_.ActivateProjectByName(w[1]);
    } else if (c == "ws-config") {
      need(2, 2, "ws-config NAME CONFIG");
      model_.SetActiveConfigByName(w[1], w[2]);
    } else if (c == "sub") {
      need(2, 2, "sub PARENT SUB");
      result(model_.AddProjectToWorkspace(w[1], w[2]));
    } else if (c == "unsub") {
      need(2, 2, "unsub PARENT SUB");
      result(model_.RemoveSubProjectLink(w[1], w[2]));
    } else if (c == "use") {
      need(1, 1, "use NAME");
      if (!workspace()->FindProject(w[1])) throw Failure{"no project " + w[1]};
      // Only the name is kept, not the pointer, so removing the project later leaves nothing
      // dangling.
      used_ = w[1];
    } else if (c == "save") {
      need(0, 1, "save [NAME]");
      // With NAME the project must belong to an open workspace; without it, project() chooses and
      // may return one made outside. As project() throws when it finds nothing, p can be null only
      // when w[1] exists, and the message below may use it.
      CPrjProject* p = w.size() > 1 ? workspace()->FindProject(w[1]) : project();
      if (!p) throw Failure{"no project " + w[1]};
      // The manager's save, as its Save command makes it.
      result(SaveProject(p));
    } else if (c == "write-project") {
      need(1, 1, "write-project PATH");
      result(WriteProjectFile(project(), w[1]));
    } else if (c == "write-single") {
      need(1, 1, "write-single PATH");
      result(WriteSingleConfigProjectFile(project(), w[1], ""));
    } else if (c == "editors") {
      // Replaces the earlier states; "editors" with no further words leaves the list empty.
      host_.states.assign(w.begin() + 1, w.end());
      for (auto& t : host_.states) t = kzsys::from_native(t);
    } else if (c == "cwd") {
      need(0, 0, "cwd");
      char buf[4096];
      // getcwd returns null on failure, for instance when the path and its terminator do not fit
      // in the buffer, and the line then shows "?".
      say(std::string("cwd ") + (::getcwd(buf, sizeof buf) ? buf : "?"));
    } else if (c == "workspace") {
      need(0, 0, "workspace");
      show_workspace();
    } else if (c == "dump") {
      need(0, 0, "dump");
      dump(project());
    } else {
      return false;
    }
    return true;
  }

  void show_workspace() {
    CPrjWorkspace* ws = model_.GetWorkspace();
    // Having no workspace is a normal state to print here, whereas workspace() would make it an
    // error.
    if (!ws) {
      say("no workspace");
      return;
    }
    say("workspace " + shown(ws->GetWorkspaceName()) + " dir " + shown(ws->GetWorkspaceDirText()) + " modified " +
        std::to_string(ws->IsModified()) + " projects-modified " + std::to_string(ws->projectsModified));
    for (int i = 0; i < ws->GetProjectCount(); ++i) {
      CPrjProject* p = ws->GetProjectAt(i);
      say("project " + shown(p->GetProjectFileName()) + " type " + std::to_string(p->GetProjectType()) + " mode " +
          std::to_string(p->GetConfigurationMode()) + " modified " + std::to_string(p->IsModified()) +
          (p == ws->GetActiveProject() ? " active" : ""));
      for (int j = 0; j < p->GetSubProjectCount(); ++j)
        say("  sub " + shown(p->GetSubProject(j)->GetProjectFileName()));
      // Tries each configuration against each subproject and prints only the pairs that are
      // linked: two configurations and three subprojects give at most six link lines.
      for (ListPos pos = p->GetFirstConfigPosition(); pos;)
        if (CPrjConfig* config = CPrjProject::GetNextConfig(pos))
          for (int j = 0; j < p->GetSubProjectCount(); ++j)
            if (CPrjConfig* l = config->GetLinkedConfig(p->GetSubProject(j)))
              say("  link " + shown(config->GetConfigName(0)) + " " +
                  shown(p->GetSubProject(j)->GetProjectFileName()) + " " + shown(l->GetConfigName(0)));
    }
    // The three values carry no labels, so their order is part of the output: autoSave, exec,
    // autoLoad.
    say("debstate " + std::to_string(ws->switches.autoSave) + " " + std::to_string(ws->switches.exec) + " " +
        std::to_string(ws->switches.autoLoad));
    for (const auto& e : ws->editStates) say("editstate " + shown(e));
  }

  void dump(CPrjProject* p) {
    say("layout " + std::to_string(p->GetConfigurationMode()));
    say("datafile " + shown(p->GetDataFilePathText()));
    for (ListPos pos = p->GetFirstConfigPosition(); pos;) {
      CPrjConfig* c = CPrjProject::GetNextConfig(pos);
      if (!c) continue;
      say("config " + shown(c->GetConfigName(0)) + (c == p->GetActiveConfig() ? " active" : ""));
      say("  dir CONFIG " + shown(c->GetConfigDirPath(0)));
      say("  dir OBJ " + shown(c->GetObjDirPath(0)));
      say("  dir LST " + shown(c->GetLstDirPath(0)));
      say("  dir OPT " + shown(c->GetOptDirPath(0)));
      say("  target " + shown(c->GetReferencedFileDir(0) + c->GetReferencedFileName()));
      say("  csv " + shown(c->GetCsvFile(0)));
      say("  cpu " + shown(c->GetCpuName()));
      // Counts unchanged entries too, so the printed number is the place in the whole list: with
      // only the first and fourth changed, the lines are "chg 0" and "chg 3".
      int i = 0;
      for (const CPrjChipInfo& e : c->GetChipInfoList()) {
        if (e.changed) say("  chg " + std::to_string(i) + " " + shown(e.text));
        ++i;
      }
      say("  bus " + std::to_string(c->GetBusMode()) + " " + std::to_string(c->GetBusWidth()) + " " +
          std::to_string(c->GetModePin()));
      say("  build " + std::to_string(c->GetConfigNumber()) + " " + std::to_string(c->GetAbi()));
      say("  run " + std::to_string(c->GetConvert()) + " " + std::to_string(c->GetConvertKind()));
      for (ListPos s = c->GetFirstSupFilePosition(); s;)
        if (CPrjFileItem* f = c->GetNextSupFile(s))
          say("  sup " + shown(f->GetItemRelativePath(0)) + (f == c->GetCurrentSupfile() ? " current" : ""));
      say("  alias " + shown(c->GetAliasFile()));
      say("  runmode " + shown(c->GetCpuRunMode()));
    }
  }
  // Like config(), folder() and member() below, throws where nothing is found, so callers can use
  // the pointer directly.
  CPrjConfig* active() {
    CPrjConfig* c = project()->GetActiveConfig();
    if (!c) throw Failure{"no active configuration"};
    return c;
  }
  CPrjConfig* config(const std::string& name) {
    CPrjConfig* c = project()->FindConfigByName(name);
    if (!c) throw Failure{"no configuration " + name};
    return c;
  }
  CPrjFolder* folder(const std::string& tree_path) {
    CPrjFolder* f = project()->FindFolder(tree_path);
    if (!f) throw Failure{"no folder " + tree_path};
    return f;
  }
  CPrjFileItem* member(const std::string& path) {
    CPrjProject* p = project();
    // The word is combined with the project directory by CPrjFilePath, and the search uses the
    // full path that comes out, not the word itself.
    CPrjFilePath fp(path, p->GetProjectDirText(), 1, p);
    CPrjFileItem* m = p->FindMember(fp.GetFullFilePath(), nullptr, -1, 1, nullptr, -1);
    if (!m) throw Failure{"no member " + path};
    return m;
  }
  // For the edit operations, where "-" passes a null member in place of a member's path.
  CPrjFileItem* optional_member(const std::string& w) { return w == "-" ? nullptr : member(w); }
  // Tries the list names first, ignoring case, and then takes the word as a number; a misspelt
  // name therefore ends as "not a number".
  static int step_list(const std::string& w) {
    for (int i = 0; i < kStepListCount; ++i)
      if (kzopt::EqualNoCase(w, StepListName(i))) return i;
    return number(w);
  }

  // Prints the children of f, or the top level for null, and calls itself for each folder before
  // going on to the next child. The indent is two spaces a level, so level 2 starts after four.
  void tree(CPrjFolder* f, int level) {
    const std::string indent(static_cast<size_t>(level) * 2, ' ');
    for (CPrjFileItem* i : project()->GetFolderChildren(f)) {
      if (i->GetFileKind() == kKindFolder) {
        say(indent + "folder " + shown(i->GetItemFileName()));
        // The cast is unchecked and relies on items of kind kKindFolder being CPrjFolder objects.
        tree(static_cast<CPrjFolder*>(i), level + 1);
      } else {
        say(indent + "file " + std::to_string(i->GetFileKind()) + " " + shown(i->GetItemPathText()));
      }
    }
  }

  // edit OP ARGS...: a single option edit, its arguments in the order of
  // the operation without notify (always 1).
  void edit(const std::vector<std::string>& w) {
    // Must come before args is used: with fewer than two words, w[1] would not exist and the size
    // minus 2 would wrap around.
    if (w.size() < 2) throw Failure{"use: edit OP ARGS..."};
    CPrjConfig* c = active();
    const std::string& op = w[1];
    // Counts the words after OP and wants exactly n: "edit itron - 1" has four words, so 4 - 2 = 2
    // matches. A member that is not wanted still needs its "-".
    auto args = [&](size_t n) {
      if (w.size() - 2 != n) throw Failure{"edit " + op + " takes " + std::to_string(n) + " arguments"};
    };
    // Left unset here because each branch either assigns it or throws before the result is
    // printed.
    int r;
    if (op == "itron") {
      args(2);
      r = c->SetItronOption(optional_member(w[2]), number(w[3]), 1);
    } else if (op == "model") {
      args(2);
      r = c->SetMemoryModelOption(optional_member(w[2]), number(w[3]), 1);
    } else if (op == "include") {
      args(4);
      r = c->SetIncludeList(optional_member(w[2]), number(w[3]), w[4], 1, number(w[5]));
    } else if (op == "move-include") {
      args(4);
      r = c->MoveIncludeEntryBefore(optional_member(w[2]), number(w[3]), w[4], w[5], 1);
    } else if (op == "remove-include") {
      args(3);
      // The script gives the entry first and the member after it, the reverse of the other include
      // operations.
      r = c->RemoveIncludeEntry(w[2], 1, nullptr, optional_member(w[3]), number(w[4]));
    } else if (op == "section") {
      args(2);
      r = c->SetSectionArea(w[2], w[3], 1);
    } else if (op == "del-section") {
      args(1);
      r = c->DeleteSectionArea(w[2], 1);
    } else if (op == "rom" || op == "ram") {
      args(3);
      // One branch serves both areas: the last field is 1 for rom and 0 for ram, and has to agree
      // with the setter chosen on the next line.
      kzopt::LinkerArea a{w[2], w[3], w[4], op == "rom" ? 1 : 0};
      r = op == "rom" ? c->SetRomArea(a, 1) : c->SetRamArea(a, 1);
    } else if (op == "maplist") {
      args(1);
      r = c->SetMapList(number(w[2]), 1);
    } else if (op == "entry") {
      args(1);
      r = c->SetEntryPoint(w[2], 1);
    } else if (op == "autolocate") {
      args(1);
      r = c->SetAutoLocate(number(w[2]), 1);
    } else if (op == "bank-new") {
      args(1);
      r = c->NewRegisterBank(number(w[2]));
    } else if (op == "bank-set") {
      args(2);
      // A static call that does not use c; the command still needs an active configuration because
      // active() has run above.
      r = CPrjConfig::SetRegisterBank(number(w[2]), number(w[3]));
    } else if (op == "bank-free") {
      args(1);
      // Filled by the call and printed before the common result line, even when it is empty.
      std::string banks;
      r = c->FreeRegisterBank(number(w[2]), 1, &banks);
      say("banks " + shown(banks));
    } else {
      throw Failure{"unknown edit " + op};
    }
    say("result " + std::to_string(r));
  }

  // Owned by RunScript and outlives the runner; "editors" writes its states through this
  // reference.
  ScriptHost& host_;
  CPrjModel model_;
  // Empty until the first "use", which project() takes as no choice made.
  std::string used_;
  // Owned here and independent of the workspace; filled by "project" and "read", emptied by
  // drop().
  std::unique_ptr<CPrjProject> project_;
};

// Accepts exactly these lower-case words and leaves id untouched for any other.
bool parse_button(const std::string& b, int& id) {
  static const std::map<std::string, int> k = {
      {"ok", kIdOk}, {"cancel", kIdCancel}, {"yes", kIdYes}, {"no", kIdNo}, {"retry", kIdRetry}};
  auto it = k.find(b);
  if (it == k.end()) return false;
  id = it->second;
  return true;
}

}  // namespace

// Returns 0 when all lines ran, 1 when at least one failed, and the value of Usage for bad
// arguments. All arguments are checked before the handlers are installed, so these early returns
// have nothing to restore.
int RunScript(const std::vector<std::string>& args) {
  ScriptUi ui;
  ScriptHost host;
  std::string script;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-old-options") {
      if (i + 1 >= args.size()) return Usage("-old-options FILE");
      std::ifstream f(args[++i], std::ios::binary);
      if (!f) return Usage(("cannot read " + args[i]).c_str());
      std::string line;
      while (std::getline(f, line)) {
        // The file is opened in binary, so a CR before the line feed is still there and is removed
        // by hand.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        host.old_options.push_back(line);
      }
      if (host.old_options.size() != 5) return Usage("-old-options FILE: five lines, the texts of tools 0 to 4");
    } else if (args[i] == "-answer" && i + 1 < args.size() && args[i + 1] == "sheet=cancel") {
      // Handled ahead of the general -answer form, which would reject it because "sheet" is not a
      // numeric id.
      host.sheet = false;
      ++i;
    } else if (args[i] == "-answer") {
      if (i + 1 >= args.size()) return Usage("-answer ID=BUTTON[,BUTTON...]");
      const std::string& a = args[++i];
      const size_t eq = a.find('=');
      char* end;
      const unsigned long id = std::strtoul(a.c_str(), &end, 10);
      // The number must end exactly at the equals sign. In "12=yes" both are at 2; "12x=ok" stops
      // at 2 while the sign is at 3; "=ok" would match at 0 and needs the last test.
      if (eq == std::string::npos || end != a.c_str() + eq || eq == 0) return Usage("-answer ID=BUTTON[,BUTTON...]");
      std::vector<std::string> buttons;
      kzopt::SplitTokens(a.substr(eq + 1), ",", buttons);
      if (buttons.empty()) return Usage("-answer ID=BUTTON[,BUTTON...]");
      for (const auto& b : buttons) {
        int button;
        if (!parse_button(b, button)) return Usage(("unknown button " + b).c_str());
        // Appended, so several -answer options for one id add up in the order given.
        ui.answers[static_cast<uint32_t>(id)].push_back(button);
      }
    } else if (script.empty()) {
      // The first word that is no known option becomes the script; another one is an error. The
      // name "-" selects standard input.
      script = args[i];
    } else {
      return Usage("run [-old-options FILE] [-answer ID=BUTTON[,BUTTON...]|sheet=cancel]... SCRIPT");
    }
  }
  if (script.empty()) return Usage("run [-old-options FILE] [-answer ID=BUTTON[,BUTTON...]|sheet=cancel]... SCRIPT");
  std::ifstream file;
  std::istream* in = &std::cin;
  if (script != "-") {
    file.open(script, std::ios::binary);
    if (!file) return Usage(("cannot read " + script).c_str());
    in = &file;
  }
  // The handlers are global, so the former ones are kept and put back at the end. ui and host are
  // locals of this function and must not stay installed after it returns.
  MessageUi* old_ui = SetMessageUi(&ui);
  WorkspaceHost* old_host = SetWorkspaceHost(&host);
  ProjectFileUi* old_file_ui = SetProjectFileUi(&host);
  ManagerInfoSink* old_sink = SetManagerInfoSink(&ui);
  ResetManagerInfo();
  int status = 0;
  {
    // Lives in an inner block so that its model and project are destroyed while the script's
    // handlers are still installed.
    Runner runner(host);
    std::string line;
    while (std::getline(*in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Echoed before it is split, so a syntax error also appears below the line it belongs to;
      // comments and blank lines are echoed too.
      say("> " + line);
      std::vector<std::string> words;
      std::string why;
      // Unknown escapes stay as written: quoted Windows paths keep their backslashes.
      if (!kztest::split_script_words(line, &words, &why, {kztest::ScriptEscapes::c_kept, true})) {
        say("error: " + why);
        status = 1;
        continue;
      }
      // Also keeps run() from getting an empty list, on which its w[0] relies.
      if (words.empty() || words[0][0] == '#') continue;
      try {
        runner.run(words);
      } catch (const Failure& f) {
        say("error: " + f.why);
        status = 1;
      }
      // Brings out the command's output before the next line is read, which matters when the lines
      // come from a pipe or a terminal.
      std::cout.flush();
    }
  }
  SetManagerInfoSink(old_sink);
  SetProjectFileUi(old_file_ui);
  SetWorkspaceHost(old_host);
  SetMessageUi(old_ui);
  return status;
}

}  // namespace kzprj::aid

// anaprobe's shared parts: the output and word helpers, the one step
// runner of the dialogs, the prompts that print the program's boxes, and the
// probe's state with its verb groups (each group in a file of its own:
// commands.cpp the plain verbs and the dispatch, app_verbs.cpp the start-up,
// project and runs, model_verbs.cpp the analysis model and reports,
// frame_verbs.cpp the main frame and its bars, trees and panes,
// view_verbs.cpp and class_verbs.cpp the analysis and class windows,
// opt_verbs.cpp and editor_verbs.cpp the option sets and the editor side,
// wrapper_verb.cpp the editor control wrapper).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPoint>

#include "kzanalyser/app.h"
#include "kzanalyser/call_tree_view.h"
#include "kzanalyser/class_view_hosts.h"
#include "kzanalyser/classes.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/ide_env.h"
#include "kzanalyser/layout.h"
#include "kzanalyser/main_frame.h"
#include "kzanalyser/messages.h"
#include "kzanalyser/model.h"
#include "kzanalyser/namespaces.h"
#include "kzanalyser/project.h"
#include "kzanalyser/runs.h"
#include "kzanalyser/settings.h"
#include "kzanalyser/stack_run.h"
#include "kzanalyser/tool_output.h"
#include "kzanalyser/view_hosts.h"
#include "kzprint/print.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzui/modal_limit.h"

namespace anaprobe {

using namespace kzanalyser;

// One output line: fields separated by tabs, control and non-ASCII bytes as \xHH.
void out(const std::vector<std::string>& fields);
std::string shown(std::string_view t);
inline std::string cp(const QString& s) { return s.toStdString(); }
// A whole decimal word within +-1000000.
bool to_int(const std::string& s, int& v);
// A script line's words: split at blanks, "..." with \\ \" \n \r \t \xHH.
bool split_words(const std::string& line, std::vector<std::string>& words, std::string& error);
// The lines of a file (LF each); false when it cannot be written.
bool write_lines(const std::string& path, const std::vector<std::string>& lines);
// "print FILE [HORZ VERT CW LH DPI]" (w from FILE on): the pages print draws
// on a recording surface (4800 x 6600 dots, 10 x 20 a character, 600 dpi
// unless given), written to FILE as lines, then "printed N"; "" or the
// error (none when print gives no pages: the window does not print).
std::string record_print(const std::vector<std::string>& w,
                         const std::function<std::optional<int>(kzprint::RecordingSurface&)>& print, const std::string& none);

// --shots DIR: a shot named without a folder or extension goes there as
// NAME.png (and is reported with its size); --max-extent N: a picture wider
// or taller than N pixels is scaled down to fit, and N is the program-wide
// maximum extent of the class hierarchy's picture (300000 without it).
extern std::string g_shots;
extern int g_max_extent;
// Saves a picture by the options above; false when it cannot be written.
bool save_shot(QPixmap shot, const std::string& name, std::string& reported);

// The steps of a dialog (steps.cpp). A step list is the words of a line cut
// after each word ending in ";" (or "," inside "sub ID:" and "modeless").
// Every verb's dialogs run through one runner; the forms differ only in
// what they print and in the few steps the option dialogs take their own
// way (type key by key, a radio group's check by index, items as fields):
// plain the "dialog" and "modeless" verbs' (nothing echoed), option the
// option dialogs' (">> STEP" echoed, ">>>" inside "sub ID:", the
// "dialog ID TITLE" and "closed ID R" lines), editor the editor side's (the
// option forms, its dialogs announced as the plain ones).
enum class StepForm { plain, option, editor };
std::vector<std::vector<std::string>> split_steps(const std::vector<std::string>& words, char sep = ';');
// The steps on an open dialog: the error of the step that failed, else "".
std::string run_steps(QDialog* d, const std::vector<std::vector<std::string>>& steps, StepForm form, int depth = 0);
// A dialog shown, run by the steps and closed (cancelled when left open).
void run_dialog(QDialog* d, const std::vector<std::vector<std::string>>& steps, StepForm form, int depth = 0);
// The steps of the next modal dialog the program runs.
void queue_steps(std::vector<std::vector<std::string>> steps, StepForm form);
// The "dialog" verb: the steps of the next dialog; dialogs with no steps
// queued are cancelled unseen (the prompts' own form) while none is queued.
void queue_dialog_steps(const std::vector<std::string>& words);
extern int queued_dialogs;
// Answers the next folder chooser with the path ("-" cancels).
void queue_folder_answer(const std::string& path);

class PrintSink : public AnaMessageSink {
 public:
  void append_line(const ToolOutputLine& l) override { out({"message", std::to_string(l.jump), l.text}); }
};

// Boxes and the message list dialog as lines; each answered by the
// preceding "answer N" (else OK, or Yes for a question) (prompts.cpp).
class PrintPrompts : public AnaModelPrompts, public AnaPrompts, public AnaMessageListDialog {
 public:
  AnaStrings strings;
  int answer = 0;
  std::map<int, int> by_id;  // "answer N ID": every later box of ID
  int next_answer(int kind, int id = -1);
  void ShowMessage(int id, const std::string& arg) override;
  int Box(int kind, int id, const std::string& text) override;
  // Dialog 726 as "dialog 726 KIND ID check=shown|hidden", then a "line L"
  // for each of its lines; "answer N ID" answers it as it does a box.
  int Run(int kind, int id, const std::string&, const std::string& lines, bool show_check, bool& checked) override;
};
// The boxes of the option dialogs' "answer N" step.
extern PrintPrompts* opt_prompts;

// The project code's boxes through PrintPrompts; dialog 762 answered by
// "answer choose NAME" (else by "answer 2" cancelled, else the first
// name), the file dialog by "answer file PATH".
class ProjectPrompts : public AnaProjectUi {
 public:
  explicit ProjectPrompts(PrintPrompts& p) : p_(p) {}
  std::string choose, file;
  QWidget* parent = nullptr;
  int Box(int kind, int id, const std::string& text) override { return p_.Box(kind, id, text); }
  int Run(int kind, int id, const std::string& text, const std::string& lines, bool show_check, bool& checked) override {
    return p_.Run(kind, id, text, lines, show_check, checked);
  }
  int ChooseProject(const std::vector<std::string>& names, const std::string& active, std::string& chosen) override;
  int ChooseFile(const std::string& filter, std::string& path) override;
  // The save names of the windows: the "answer file" path (native), once.
  bool take_file(std::string& path);

 private:
  PrintPrompts& p_;
};

// The later dialogs of the frame (prompts.cpp): "answer files K PATH..."
// gives the add-files dialog its answer once, "answer name FOLDER NAME"
// the new project's folder dialog (709); the others run the queued steps,
// else they are cancelled.
struct ProbeDialogs : QtAnaDialogs {
  ProjectPrompts* prompts = nullptr;
  std::string name_folder, name_name;
  std::vector<std::string> files;
  int kind = 0;
  bool given = false;
  int NewProject(std::string& folder, std::string& name) override;
  int SaveMessages(std::string& path) override;
  int AddFiles(std::vector<std::string>& paths, int& k, int first_filter) override;
  int AddFiles(std::vector<std::string>& paths, int& k) override;
  int AnalysisOptions() override;
  int FileProperties(const CSourcePathInfo* member) override;
};

// A tree of the tree base whose items drag (all but "fixed"), for the
// drag verbs: a drop is accepted on another item (copy with Ctrl) and
// printed.
class ProbeDragTree : public CTreeCtrlView {
 protected:
  bool CanBeginDrag(QTreeWidgetItem* item) override { return item->text(0) != "fixed"; }
  int QueryDrop(bool copy, QPoint screen) override;
  void Drop(bool copy) override;
};

// The editor side's "opt" verbs (editor_verbs.cpp): w the words after
// "opt"; taken is false when w names none of them; the result is "" when
// the line ran, else its error.
std::string EditorOptVerb(CMainFrame* frame, const std::vector<std::string>& w, bool& taken);

struct Probe {
  PrintSink sink;
  ToolOutputCollector collector{sink};
  PrintPrompts prompts;
  ClassModel classes;
  NamespaceModel namespaces;
  ClassModelLoaderHooks class_hooks{classes};
  AnalysisModel model{&class_hooks, &prompts};
  CallLevelLayout layout{model, &prompts};
  GlobalsIndex globals;
  Probe() { classes.SetNamespaceModel(&namespaces); }
  AnaProjectApp app;
  ProjectPrompts project_prompts{prompts};
  static std::string win(const std::string& p) { return p.find('\\') != std::string::npos ? p : kzsys::from_native(p); }
  std::string project_set(const std::vector<std::string>& w);
  // The application's start-up ("app start"), its histories and runs.
  AnaApplication application;
  uint16_t user_language = 0x0409, system_language = 0x0409;
  std::vector<uint8_t> last_signature;
  static const char* flag(bool b) { return b ? "1" : "0"; }
  std::string app_verb(const std::vector<std::string>& w);
  std::string history_verb(const std::vector<std::string>& w);
  AnaRunSetup run_setup();
  std::string run_verb(const std::vector<std::string>& w);
  std::string signature_verb(const std::vector<std::string>& w);
  std::string project_verb(const std::vector<std::string>& w);
  // Application state the reports and runs read ("state KEY=VALUE").
  uint32_t inline_limit = 3;
  StackRunSettings stack;
  bool show_external = false;
  AnaFunction* selected = nullptr;
  AnaFunction* second = nullptr;
  std::string text_of(int id) { return prompts.strings.LoadResString(id, prompts).value_or(""); }
  std::string report_verb(const std::vector<std::string>& w);
  std::string state_verb(const std::vector<std::string>& w);
  LayoutTarget layout_target;
  // A function by its display name, NAME@DB when two records share it (DB
  // "-" for an external record); null with the error text set.
  AnaFunction* find_function(const std::string& text, std::string& error);
  std::string class_verb(const std::vector<std::string>& w);
  std::string layout_verb(const std::vector<std::string>& w);
  // The window mode: the application's start-up, then the main frame
  // in-process (offscreen unless QT_QPA_PLATFORM or DISPLAY say otherwise).
  std::unique_ptr<QApplication> qt;
  // Every modal dialog, hooked or not: one no step answers is closed after
  // the limit and fails the line that showed it.
  int modal_limit_ms = 10000;
  std::unique_ptr<kzui::ModalLimit> modal_limit;
  std::unique_ptr<kzsettings::Profile> profile;
  ProbeDialogs dialogs;
  // The editor of the window mode: what it would open.
  struct PrintEditor : AnaFrameEditor {
    void Open(const std::optional<std::string>& file, int32_t line) override {
      out({"open " + file.value_or("-") + " " + std::to_string(line) + " mark=" + (from_message ? "1" : "0")});
    }
  } editor;
  std::unique_ptr<CMainFrame> frame;
  std::vector<std::string> last_menu;  // the last context menu as shown
  // Print previews are recorded (4800 x 6600 dots at 600 dpi).
  // "previewclose": the next preview, open as a modal window, gets a
  // close of the main window first ("close frame=F preview=P printing=R").
  struct ProbePreviews : kzprint::ScriptedPrintPreviews {
    using kzprint::ScriptedPrintPreviews::ScriptedPrintPreviews;
    std::function<void()> during;
    bool run(QWidget* owner, const kzprint::PrintRequest& request,
             const std::function<void(kzprint::PrintSurface&)>& paint) override {
      if (std::function<void()> d = std::move(during)) {
        during = nullptr;
        d();
      }
      return kzprint::ScriptedPrintPreviews::run(owner, request, paint);
    }
  } previews{4800, 6600, 24, 48, 600};
  std::unique_ptr<ProbeDragTree> drag_tree;
  // dragtree N | press ROW [right] | move ROW|top|bottom [ctrl] | key Escape | release [ctrl] | state
  std::string dragtree_verb(const std::vector<std::string>& w);
  QPoint last_drag_point_;
  Qt::MouseButton drag_button_ = Qt::LeftButton;
  int qt_argc = 1;
  char qt_name[16] = "anaprobe";
  char* qt_argv[2] = {qt_name, nullptr};
  std::string frame_verb(const std::vector<std::string>& w);
  static std::string flag_of(bool b) { return b ? "1" : "0"; }
  void print_messages();
  std::string msgappend(const std::vector<std::string>& w);
  std::string wrapper_verb(const std::vector<std::string>& w);
  // msgmouse N [shift|right|double] and msgkey KEY: real input on the
  // message pane (line N in view, at its first character).
  std::string pane_verb(const std::string& verb, const std::vector<std::string>& w);
  // rows, rowclick and rowkey on the project or the stack tree.
  std::string tree_verb(const std::string& verb, const std::vector<std::string>& w);
  // The "opt" verb (the working option sets of the frame's project).
  std::map<std::string, std::unique_ptr<AnaFunction>> call_model;
  std::vector<std::string> tree_lines;
  int tree_counter = 0;
  std::unique_ptr<CallTreeTextNode> tree_root;
  AnaFunction* model_function(const std::string& name);
  static std::string opt_text(const std::optional<std::string>& t) { return t ? *t : "-"; }
  void ensure_qt();
  std::string opt_verb(const std::vector<std::string>& w);
  std::string window_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken);
  // The analysis windows over the probe's model (made with the frame).
  std::unique_ptr<AnalysisViews> views;
  std::string second_function;
  void make_views();
  // tiles, zoom (no window); graph..., rows list, rowclick list, colclick,
  // print, view (the window's analysis views).
  // The text reports and the call tree: view tree|report KIND, text,
  // textkey, textformat, textsel, textclick, rows calltree, rowclick calltree, activate.
  std::string text_view_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken);
  std::string graph_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken);
  // The class windows over the probe's class and namespace models (made
  // with the frame).
  std::unique_ptr<ClassViews> class_views;
  void make_class_views();
  // The list of the active class window: the child of that id, else its
  // first list.
  QTreeWidget* class_list_of(QWidget* view, const std::string& id);
  bool is_class_window(QWidget* v) const;
  // view hier|classlist|namespaces, hier, hierclick, hierrec, ctl,
  // columns, colwidth, closeview; rows, rowclick and colclick of a class
  // window's lists; print of the hierarchy and the ruled lists.
  std::string class_window_verb(const std::string& verb, const std::vector<std::string>& w, bool& taken);
  // "" when the line ran; else the error text.
  std::string run(std::vector<std::string> w);
  AnaState state;
  IdeContext ide;
  static bool kind_of(const std::string& t, int& kind) { return to_int(t, kind) && kind >= 0 && kind < kCompilerKinds; }
  std::string options_verb(const std::vector<std::string>& w);
  // The settings of the profile, as SECTION\NAME=VALUE lines.
  std::string settings_verb(const std::vector<std::string>& w);
  std::string compiler_verb(const std::vector<std::string>& w);
  std::string path(const std::vector<std::string>& w);
  std::string one(const std::string& r);
  std::string model_verb(const std::vector<std::string>& w);
};

}  // namespace anaprobe

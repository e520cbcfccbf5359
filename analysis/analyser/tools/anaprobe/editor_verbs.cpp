// anaprobe's "opt" verbs of the editor side: the outside editor dialog and
// list, previews, the opener, the report list, the internal editor's sheet,
// settings, views and control, the compile's stop notice. Their dialogs run
// the steps in the editor form (steps.cpp).
#include "probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <memory>

#include "kzanaexted/ext_editor_list.h"
#include "kzanaexted/report_list.h"
#include "kzanaintedit/editor_view.h"
#include "kzanalyser/frame_editors.h"
#include "kzanalyser/main_frame.h"
#include "kzanalyser/yiied2.h"
#include "kzsettings/profile.h"
#include "kzui/dialog.h"
#include "kzui/linelist.h"
#include "kzui/services.h"
#include "kzui/sheet.h"

namespace anaprobe {

namespace {

using kzanalyser::CMainFrame;

// Pairs each printed name with a pointer to the member of that name, so that "edsettings" can
// print the whole table in one loop. The rows' order is the order of the output, and a setting
// without a row here is not printed.
const std::pair<const char*, int32_t kzanalyser::IntEditorSettings::*> kFields[] = {
    {"bEOF", &kzanalyser::IntEditorSettings::bEOF},
    {"colEOF", &kzanalyser::IntEditorSettings::colEOF},
    {"bLine", &kzanalyser::IntEditorSettings::bLine},
    {"colLine", &kzanalyser::IntEditorSettings::colLine},
    {"bReturn", &kzanalyser::IntEditorSettings::bReturn},
    {"colReturn", &kzanalyser::IntEditorSettings::colReturn},
    {"bRuler", &kzanalyser::IntEditorSettings::bRuler},
    {"colRuler", &kzanalyser::IntEditorSettings::colRuler},
    {"bWideSpace", &kzanalyser::IntEditorSettings::bWideSpace},
    {"colWideSpace", &kzanalyser::IntEditorSettings::colWideSpace},
    {"bComment", &kzanalyser::IntEditorSettings::bComment},
    {"colComment", &kzanalyser::IntEditorSettings::colComment},
    {"bTab", &kzanalyser::IntEditorSettings::bTab},
    {"colTab", &kzanalyser::IntEditorSettings::colTab},
    {"colErrorTag", &kzanalyser::IntEditorSettings::colErrorTag},
    {"bAuto", &kzanalyser::IntEditorSettings::bAuto},
    {"nTabNum", &kzanalyser::IntEditorSettings::nTabNum},
    {"bCKey", &kzanalyser::IntEditorSettings::bCKey},
    {"colCKey", &kzanalyser::IntEditorSettings::colCKey},
    {"bCppKey", &kzanalyser::IntEditorSettings::bCppKey},
    {"colCppKey", &kzanalyser::IntEditorSettings::colCppKey},
    {"bAsmKey", &kzanalyser::IntEditorSettings::bAsmKey},
    {"colAsmKey", &kzanalyser::IntEditorSettings::colAsmKey},
    {"bExtKey", &kzanalyser::IntEditorSettings::bExtKey},
    {"colExtKey", &kzanalyser::IntEditorSettings::colExtKey},
    {"bUserFunc", &kzanalyser::IntEditorSettings::bUserFunc},
    {"colUserFunc", &kzanalyser::IntEditorSettings::colUserFunc},
    {"colSearchResult", &kzanalyser::IntEditorSettings::colSearchResult},
};

// Accepts a word only when strtol consumes all of it: "12" gives 12, while "12x" stops at the x
// and fails. An empty word also leaves *end at the terminator, so the empty() test is what refuses
// it. On failure v keeps its old value.
bool number(const std::string& s, int& v) {
  char* end = nullptr;
  const long x = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end) return false;
  v = static_cast<int>(x);
  return true;
}

}  // namespace

// Runs one "opt" verb: w[0] is its name, the rest its arguments. An empty result means success and
// any other text is the error to report. With taken set to false the verb was not handled here,
// and the empty result then says nothing about success.
std::string EditorOptVerb(CMainFrame* frame, const std::vector<std::string>& w, bool& taken) {
  taken = true;
  if (w.empty()) return taken = false, std::string();
  const std::string& v = w[0];
  const std::vector<std::string> rest(w.begin() + 1, w.end());
  int n = 0;
  // Without the frame.
  if (v == "preview" && rest.size() == 1)
    return out({"preview " + kzexted::PreviewCommandLine(rest[0] == "-" ? std::string() : rest[0])}), std::string();
  // Width and offset are counted in characters, because the measuring function handed over returns
  // the text's length. The result therefore does not depend on a font.
  if (v == "shorten" && rest.size() == 3) {
    int width = 0, offset = 0;
    if (!number(rest[0], width) || !number(rest[1], offset)) return "opt shorten WIDTH OFFSET TEXT";
    const QString s = kzexted::MakeShortString([](const QString& t) { return static_cast<int>(t.size()); },
                                               QString::fromStdString(rest[2]), width, offset);
    return out({"short " + s.toStdString()}), std::string();
  }
  // The names that need the frame. A name absent from this list is handed back as not taken before
  // the branches below are reached, so a new branch needs its name here as well. "preview" and
  // "shorten" with a wrong number of words also leave this way.
  static const char* const kFrameVerbs[] = {"extedit", "extlist",  "open", "saveall", "reportlist", "edsheet", "edsettings",
                                            "edview",  "edtype",   "edsave", "ctl",   "shot",       "stop",    "state",
                                            "waitrun", "waitmsg", "compilerun", "noticeshot", "compiler", "compenv"};
  bool known = false;
  for (const char* k : kFrameVerbs) known = known || v == k;
  if (!known) return taken = false, std::string();
  if (!frame) return "no frame: run frame first";
  kzanalyser::FrameEditors& eds = frame->editors();
  // Sends a command through the frame's router and then handles the pending events, so that what
  // the command posted has been dealt with before the verb goes on to print or return.
  auto command = [&](uint32_t id) {
    frame->router().execute(id);
    QApplication::processEvents();
  };
  if (v == "extedit" || v == "edsheet") {
    // The sheet's command is given an editor view to work on: when none is active, a new document
    // is made first.
    if (v == "edsheet" && !eds.ActiveView()) eds.documents().NewDocument();
    // The steps are queued before the command, since the dialog which the command opens is what
    // runs them.
    queue_steps(split_steps(rest), StepForm::editor);
    command(v == "extedit" ? 32945 : 33021);
    return {};
  }
  // The last tests fill n and keep it within 0 to 4 before it indexes the compilers. "opt compiler
  // 5" fails here, matches no later branch and ends as "bad arguments".
  if ((v == "compiler" || v == "compenv") && !rest.empty() && number(rest[0], n) && n >= 0 && n < 5) {
    // A reference into the application's state, so the assignments below change the settings in
    // use and not a copy.
    kzanalyser::CompilerSet& set = frame->application().state.compilers[n];
    const std::vector<std::string> args(rest.begin() + 1, rest.end());
    if (v == "compenv") {
      // The project's compiler is switched before the command runs, and it stays switched after
      // the verb returns.
      frame->project_app().compiler = n;
      queue_steps(split_steps(args), StepForm::editor);
      command(33004);
      return {};
    }
    // "folder" needs exactly one value, whereas "includes" and "env" take any number. Either of
    // these two words alone assigns an empty range and so clears its list.
    if (args.size() == 2 && args[0] == "folder") set.compiler_dir = args[1];
    else if (!args.empty() && args[0] == "includes") set.include_dirs.assign(args.begin() + 1, args.end());
    else if (!args.empty() && args[0] == "env") set.tool_env.assign(args.begin() + 1, args.end());
    else if (!args.empty()) return "opt compiler F [folder P | includes P... | env N=V...]";
    // Setting something prints nothing. Only the form with F alone goes on to print the four
    // groups below.
    if (!args.empty()) return {};
    out({"folder " + set.compiler_dir});
    // The count goes before the entries: two folders A and B give the fields includes, 2, A, B,
    // and an empty list still prints includes, 0.
    std::vector<std::string> inc{"includes", std::to_string(set.include_dirs.size())};
    inc.insert(inc.end(), set.include_dirs.begin(), set.include_dirs.end());
    out(inc);
    std::vector<std::string> env{"env", std::to_string(set.tool_env.size())};
    env.insert(env.end(), set.tool_env.begin(), set.tool_env.end());
    out(env);
    out({"stdinclude " + set.default_include});
    return {};
  }
  if (v == "extlist" && rest.empty()) {
    const kzexted::CExtEditorList& l = eds.ext_editors();
    // Num is printed as it is stored, while the entries that follow are walked by count().
    out({"extlist use " + std::to_string(l.Use) + " num " + std::to_string(l.Num) + " selected " +
         std::to_string(l.SelectedEditor)});
    for (int i = 0; i < l.count(); ++i) {
      const kzexted::ExtEditorEntry& e = l.GetAt(i);
      out({"entry " + std::to_string(i), e.Name, e.Path, e.Dir, e.CommandLine});
    }
    return {};
  }
  if (v == "open" && rest.size() == 2 && number(rest[1], n)) {
    // "-" stands for no file at all, which is passed as nullopt and is thus distinct from a file
    // name.
    eds.opener().Open(rest[0] == "-" ? std::nullopt : std::optional<std::string>(rest[0]), n);
    QApplication::processEvents();
    return {};
  }
  if (v == "saveall" && rest.empty()) return eds.SaveAtExit(), std::string();
  if (v == "reportlist" && rest.size() >= 2) {
    // The list is used without being shown, just to take widths through SaveColumnWidths into the
    // frame's profile. "reportlist S 100 50" makes two columns, column 0 of width 100 and column 1
    // of width 50.
    auto list = std::make_unique<kzexted::CReportListCtrl>();
    list->setColumnCount(static_cast<int>(rest.size()) - 1);
    for (size_t i = 1; i < rest.size(); ++i) {
      // A bad width leaves before the save below, so nothing of a half-read line reaches the
      // profile.
      if (!number(rest[i], n)) return "opt reportlist SECTION WIDTH...";
      list->setColumnWidth(static_cast<int>(i) - 1, n);
    }
    list->SetSection(rest[0]);
    list->SaveColumnWidths(frame->profile(), list->columnCount());
    return {};
  }
  if (v == "edsettings" && rest.empty()) {
    const kzanalyser::IntEditorSettings& s = frame->application().state.colours;
    // The member pointer of each row is applied to the current settings, which yields the value
    // that belongs to the name.
    for (const auto& [name, field] : kFields) out({std::string(name) + " " + std::to_string(s.*field)});
    out({"UserFuncFile " + eds.user_func_file()});
    return {};
  }
  if (v == "edview" && rest.empty()) {
    const auto& views = eds.documents().views();
    // May be null when no view is active; then no line gets the " active" mark.
    kzanaintedit::CIntEditorView* active = eds.ActiveView();
    for (size_t i = 0; i < views.size(); ++i)
      out({"doc " + std::to_string(i) + " " + views[i]->document().title().toStdString() + " modified " +
           (views[i]->document().modified() ? "1" : "0") + (views[i] == active ? " active" : "")});
    return {};
  }
  // May be null. The branches below that use it test it first, and those that do not use it work
  // without an open editor.
  kzanaintedit::CIntEditorView* view = eds.ActiveView();
  if (v == "edtype" && rest.size() == 1) {
    if (!view) return "no editor view";
    QWidget* target = view->control().window();
    view->ActivateEditor();
    QApplication::processEvents();
    // Activating the editor can move the focus to a child of the control's window. The keys go to
    // that child when it lies inside the window, otherwise to the window itself.
    if (QWidget* f = QApplication::focusWidget(); f && target && (f == target || target->isAncestorOf(f))) target = f;
    // Each character is sent as a press and a release with key code 0 and the character as text,
    // so "ab" makes four events. The receiver has to read the text, not the key code. The loop
    // goes by UTF-16 units, so a character beyond 16 bits arrives as two.
    for (QChar ch : QString::fromStdString(rest[0])) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(target, &release);
    }
    QApplication::processEvents();
    return {};
  }
  if (v == "edsave" && rest.empty()) {
    if (!view) return "no editor view";
    // A document without a path is refused here, so the save below is called with the path the
    // document already has.
    if (view->document().path().empty()) return "the document has no file";
    view->document().OnSaveDocument(view->document().path());
    return {};
  }
  if (v == "ctl" && !rest.empty()) {
    if (!view || !view->control().object()) return "no editor view";
    kzui::ControlObject* o = view->control().object();
    int32_t id = 0;
    if (!o->id_of_name(rest[0], &id)) return "no member " + rest[0];
    const kzui::MemberInfo* m = o->member(id);
    // An id without member information is treated as a method, because m is tested before its kind
    // is read.
    const bool property = m && m->kind == kzui::MemberKind::property;
    std::vector<kzui::Variant> args;
    // The arguments are passed on as text, numbers included.
    for (size_t i = 1; i < rest.size(); ++i) args.push_back(kzui::Variant::Text(rest[i]));
    kzui::Variant r;
    // A property without arguments is read and with arguments is written; anything else is called
    // as a method, with or without arguments.
    const kzui::InvokeKind kind =
        property ? (args.empty() ? kzui::InvokeKind::get : kzui::InvokeKind::put) : kzui::InvokeKind::method;
    if (const int32_t rc = o->invoke(id, kind, args, &r); rc != kzui::kSOk) return "call failed " + std::to_string(rc);
    QApplication::processEvents();
    // A result of any type but text is printed from its number field.
    out({"ctl " + (r.type == kzui::VarType::text ? r.text : std::to_string(r.number))});
    return {};
  }
  if (v == "shot" && rest.size() == 1) {
    // Pending layout and paint events are handled first, so that the picture shows the frame's
    // present state.
    QApplication::processEvents();
    if (!frame->grab().save(QString::fromStdString(rest[0]), "PNG")) return "cannot write " + rest[0];
    return {};
  }
  if (v == "noticeshot" && rest.size() == 1) {
    // The notice exists only for a time, so its absence is an ordinary error for the script and
    // has to be tested before the grab.
    if (!eds.stop_notice()) return "no stop notice";
    QApplication::processEvents();
    if (!eds.stop_notice()->grab().save(QString::fromStdString(rest[0]), "PNG")) return "cannot write " + rest[0];
    return {};
  }
  // Asks the router for the state of command 33003, without running it. "stop" and "state" share
  // this, so both report the same condition.
  auto stop_enabled = [&] { return frame->router().query(33003).enabled(); };
  if (v == "compilerun" && rest.empty()) return command(32788), std::string();
  if (v == "stop" && rest.empty()) {
    // The state is read and printed before the command, since the command itself may change it. A
    // greyed command is reported but not sent.
    const bool on = stop_enabled();
    out({std::string("stop ") + (on ? "enabled" : "greyed")});
    if (on) command(33003);
    return {};
  }
  if (v == "state" && rest.empty()) {
    out({std::string("compile ") + (frame->compile_running.load() ? "running" : "idle") + " stop " +
         (stop_enabled() ? "enabled" : "greyed") + " notice " + (eds.stop_notice() ? "shown" : "none")});
    return {};
  }
  if (v == "waitrun" && rest.empty()) {
    // At most a minute: a limit for a run that never ends, not a pause.
    bool expired = false;
    // Declared after expired, so it is destroyed first and its handler cannot touch a flag that is
    // gone. The timeout is also an event, which wakes the waiting loop below when nothing else
    // happens.
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&expired] { expired = true; });
    limit.start(60000);
    while (frame->compile_running.load() && !expired) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The flag is read afresh instead of expired, so a run that ends just at the limit still
    // counts as ended.
    out({frame->compile_running.load() ? "compile still running" : "compile ended"});
    return {};
  }
  if (v == "waitmsg" && !rest.empty()) {
    // Until the message pane holds TEXT (the worker shows a tool's command
    // line before it starts the tool); at most a minute, as above.
    std::string want = rest[0];
    // The words are joined again with single spaces: the words a, b and c look for "a b c". A text
    // with double spaces has to come as one word.
    for (size_t i = 1; i < rest.size(); ++i) want += " " + rest[i];
    const QString text = QString::fromStdString(want);
    bool expired = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&expired] { expired = true; });
    limit.start(60000);
    // Searches the whole pane, with case. Text left there by an earlier run also matches and ends
    // the wait at once.
    auto shown = [&] { return frame->message_pane()->text().contains(text); };
    while (!shown() && !expired) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    out({shown() ? "message shown" : "message not shown"});
    return {};
  }
  // Reached by a name from the list above whose arguments fitted none of its branches.
  return "opt " + v + ": bad arguments";
}

}  // namespace anaprobe

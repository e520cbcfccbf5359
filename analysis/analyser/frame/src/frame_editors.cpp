// The main frame's editors: outside editor list and dialog, internal editor
// documents and settings sheet, the opener, the compile's stop notice.
#include "kzanalyser/frame_editors.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "kzanaexted/ext_editor_dlg.h"
#include "kzanaintedit/editor_sheet.h"
#include "kzanalyser/compiler_env_dlg.h"
#include "kzanalyser/editor.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/settings.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzui/dialog.h"

namespace kzanalyser {

// The container side of the editor control: its boxes are the program's
// boxes (a driver sees and answers them), its modal dialogs run as the
// program's.
class FrameEditors::Site : public kzui::ControlSite {
 public:
  // japanese is true when the interface is not English; the control's box texts are then taken as
  // code page 932 and turned into UTF-8 before they are shown.
  Site(AnaPrompts& prompts, bool japanese) : prompts_(prompts), japanese_(japanese) {}
  int message(int id, const std::string& text, uint32_t type) override {
    std::string shown = text;
    if (japanese_) kzsys::sjis_to_utf8(text, shown);
    // The two interfaces order their arguments differently: the control gives the id first, the
    // prompts take the type first.
    return prompts_.Box(static_cast<int>(type), id, shown);
  }
  void modal(int, QDialog* dialog) override { kzui::apply_next_modal_hook(dialog); }

 private:
  AnaPrompts& prompts_;
  bool japanese_;
};

// The host given to the documents points at user_func_, at the site and at the application's
// colours instead of holding copies. So user_func_ and site_ are filled before docs_ is made, and
// they must live as long as it does.
FrameEditors::FrameEditors(CMainFrame& frame) : frame_(frame) {
  AnaApplication& app = frame.application();
  list_.Load(frame.profile());
  user_func_ = kzsys::to_native(app.user_func_file);
  site_ = std::make_unique<Site>(frame.prompts(), !app.language.english_ui);
  kzanaintedit::IntEditorViewHost host;
  host.settings = &app.state.colours;
  host.tool_root = kzsys::to_native(app.tool_root);
  host.user_func_file = &user_func_;
  host.english = app.language.english_ui;
  host.site = site_.get();
  host.add_child = [this](QWidget* view) {
    QMdiSubWindow* sub = frame_.add_child(view, view->windowTitle());
    // CMainFrame::CloseDocumentsExcept reads this property to decide which windows stay; without
    // it an editor window would count as a document of no class.
    sub->setProperty("docClass", QStringLiteral("CIntEditorDoc"));
    frame_.place_new_child(sub);
    frame_.mdi()->setActiveSubWindow(sub);
    return sub;
  };
  host.rebuild_project = [this] {
    if (frame_.project_open()) frame_.RefreshProjectState();
  };
  host.text = [this](int id) { return frame_.text(id); };
  host.warn = [this](const QString& t) { frame_.prompts().Box(0x30, 2670, t.toStdString()); };
  docs_ = std::make_unique<kzanaintedit::CIntEditorDocs>(std::move(host));
}

FrameEditors::~FrameEditors() = default;

// The mask keeps the icon bits and drops the button bits: type 0x34 arrives as 0x30, a warning
// with OK alone. A question, 0x20, still gets Yes and No, because QtProjectUi::Box adds them to a
// bare 0x20.
int FrameEditors::Box(uint32_t type, int id, const QString& text) {
  return frame_.prompts().Box(static_cast<int>(type & 0xF0), id, text.toStdString());
}

// With no entry selected, outside stays empty and the flag e != nullptr tells OpenFileAtLine so.
void FrameEditors::Opener::Open(const std::optional<std::string>& file, int32_t line) {
  ExternalEditor outside;
  const kzexted::ExtEditorEntry* e = e_.list_.Selected();
  if (e) outside = {e->Name, e->Path, e->Dir, e->CommandLine};
  // from_message is raised by CMainFrame::MessageDoubleClick around its call, so a line is marked
  // for an opening from the message window and not for one from the project tree.
  e_.docs_->mark_lines = from_message;
  // In test mode each opening is shown in the message window as well.
  AnaTestView view;
  // Set outside test mode too, since view.text is also the last argument of the call below.
  view.text = [this](int id) { return e_.frame_.text(id).toStdString(); };
  view.show = [this](const std::string& l) { e_.frame_.AppendMessage(l); };
  OpenFileAtLine(e_.frame_.application().state, e != nullptr, outside, file, line, e_.frame_.prompts(),
                 e_.launcher_, *e_.docs_, e_.frame_.application().command_line.test ? &view : nullptr, view.text);
  e_.docs_->mark_lines = false;
}

int FrameEditors::ExternalEditorSettings() {
  // Entries whose program is gone leave the list before the dialog is filled from it; one warning
  // names them all, a path to a line.
  const std::vector<std::string> removed = list_.RemoveMissingPrograms();
  if (!removed.empty()) {
    std::string t = frame_.text(2833).toStdString();
    for (const std::string& p : removed) t += p + "\r\n";
    frame_.prompts().Box(0x30, 2833, t);
  }
  kzexted::CExtEditorDlg dlg(&frame_, list_, [this](int id) { return frame_.text(id); }, &frame_.profile());
  dlg.box = [this](uint32_t type, int id, const QString& t) { return Box(type, id, t); };
  dlg.PresetFromList();
  const int r = dlg.do_modal();
  // An empty list cannot stay in use: with the box ticked and no entry left, Use becomes false.
  if (r == kzui::kIdOk) list_.Use = dlg.Use && list_.count() > 0;
  return r;
}

int FrameEditors::EditorSettingsSheet() {
  kzanaintedit::IntEditorHost host;
  host.settings = &frame_.application().state.colours;
  host.tool_root = kzsys::to_native(frame_.application().tool_root);
  host.user_func_file = user_func_;
  host.profile = &frame_.profile();
  host.text = [this](int id) { return frame_.text(id); };
  host.box = [this](uint32_t type, int id, const QString& t) { return Box(type, id, t); };
  int r;
  {
    // The inner block ends the sheet's life before host is read again.
    kzanaintedit::CIntEditorSheet sheet(&frame_, host);
    r = sheet.do_modal();
  }
  if (r == kzui::kIdOk) {
    // Changing user_func_ is enough for the documents, which hold its address; the views are
    // updated afterwards so that they work with the new file.
    user_func_ = host.user_func_file;
    frame_.application().user_func_file = kzsys::from_native(user_func_);
    docs_->UpdateAllViews();
  }
  return r;
}

int FrameEditors::CompilerEnvironment() {
  AnaApplication& app = frame_.application();
  const int kind = frame_.project_app().compiler;
  // The kind indexes the table of compilers below, so a value outside it ends the command with 0,
  // as a cancelled dialog would.
  if (kind < 0 || kind >= kCompilerKinds) return 0;
  CompilerSet& set = app.state.compilers[kind];
  CCompEnvDlg dlg(&frame_);
  dlg.folder = kzui::stored_path_to_qstring(set.compiler_dir);
  // The dialog gets the addresses of the set's own lists, so these need no copying back; the
  // folder comes back through dlg.stored, after OK alone.
  dlg.includes = &set.include_dirs;
  dlg.environment = &set.tool_env;
  dlg.kind = kind;
  dlg.english = app.language.english_ui;
  dlg.text = [this](int id) { return frame_.text(id); };
  dlg.box = [this](uint32_t type, int id, const QString& t) { return Box(type, id, t); };
  const int r = dlg.do_modal();
  if (r != kzui::kIdOk) return r;
  set.compiler_dir = dlg.stored;
  std::string inc = set.compiler_dir;
  if (!HasTrailingBackslash(inc)) inc += '\\';
  // The default include folder follows the compiler folder: with C:\QCC, kind 4 gives
  // C:\QCC\lib\817\include and every other kind C:\QCC\lib\604\include.
  set.default_include = inc + "lib\\" + (kind == 4 ? "817" : "604") + "\\include";
  return r;
}

void FrameEditors::SaveAtExit() {
  SaveEditorSettings(frame_.application().state.colours, frame_.profile());
  list_.Save(frame_.profile());
}

kzanaintedit::CIntEditorView* FrameEditors::ActiveView() const {
  // activeSubWindow is null while the main window lacks the focus; currentSubWindow still names
  // the last one then. The cast gives null for a window that holds some other view.
  QMdiSubWindow* sub = frame_.mdi()->activeSubWindow() ? frame_.mdi()->activeSubWindow() : frame_.mdi()->currentSubWindow();
  return sub ? dynamic_cast<kzanaintedit::CIntEditorView*>(sub->widget()) : nullptr;
}

void FrameEditors::ShowStopNotice() {
  notice_ = std::make_unique<CStopNoticeDlg>(&frame_);
  // A notice that did not show is dropped at once, so notice_ is set only while there is one to
  // take away.
  if (!notice_->ShowStopNotice()) notice_.reset();
}

// Runs at the end of each compile, stopped or not; with no notice the reset does nothing.
void FrameEditors::EndStopNotice() { notice_.reset(); }

}  // namespace kzanalyser

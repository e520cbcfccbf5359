// chkview's source documents (template 101): CCHKVIEWOleDoc, one source
// file read and written through the editor control, and CCHKVIEWView, the
// window that hosts the control (CYiiEd, child 59515), gives it the user's
// editor settings, routes the edit, find, bookmark and print commands to
// it, counts the edits so that Undo knows when the text is back to its
// saved state, and marks the caption with " *". CSourceDocs is the
// template: it makes documents in the main frame's MDI area, keeps them in
// order, asks before closing and before a run, checks for files changed
// outside when the program is activated again, and fills the frame's
// document seams.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzchkui/yiied.h"
#include "kzchkui/frame.h"
#include "kzui/commands.h"

class QMdiSubWindow;

namespace kzchk {
class CheckerApp;
class Jobs;
}

namespace kzchkui {

struct FrameSeams;
class FindEditor;
class SourceFrameWatch;

// The editor settings of the application profile: fonts of "Window" by
// language (J or E values), the rest of "Editor".
struct EditorSettings {
  std::string font_name;  // code page 932
  int font_size = 0;
  int view_number = 0, view_ruler = 0, view_return = 0, view_eof = 0, auto_indent = 0, view_tab = 0;
  int tab_cnt = 0, view_dspace = 0;
  int c_key = 0, a_key = 0, u_key = 0, cpp_key = 0, comment = 0, u_fun = 0;
  uint32_t color_c_key = 0, color_a_key = 0, color_u_key = 0, color_cpp_key = 0, color_n_tag = 0, color_f_tag = 0,
           color_e_tag = 0, color_u_fun = 0;
  std::string u_fun_file;  // Windows text, empty for the default
};
// Reads them (defaults for missing values; "ViewDSpace" only with a
// Japanese user interface, else 0).
EditorSettings ReadEditorSettings(kzchk::CheckerApp& app);
// The control's tab width for "TabCnt": 0 -> 2, 1 -> 4, 2 -> 8; 0 for any
// other value (no change).
int16_t TabColumns(int tab_cnt);

// A file's status as the document records it at open and save.
struct SourceFileStatus {
  bool valid = false;
  timespec mtime{};
  int64_t size = 0;
  bool read_only = false;
};
SourceFileStatus ReadFileStatus(const std::string& windows_path);

class CCHKVIEWView;
class CSourceDocs;

class CCHKVIEWOleDoc {
 public:
  explicit CCHKVIEWOleDoc(CSourceDocs& docs) : docs_(docs) {}
  bool OnNewDocument();
  // False when no document is to be made (external editor, no view).
  bool OnOpenDocument(const std::string& windows_path);
  bool OnSaveDocument(const std::string& windows_path);
  // The save command (57603) and Save As (57604); false when nothing was
  // saved.
  bool SaveCommand();
  bool SaveAsCommand();
  // The question before a close; false stops the close.
  bool SaveModified();
  // A close request: the question, then the window goes (unless skip next
  // close was set, which it clears).
  bool Close();

  const std::string& path() const { return path_; }
  const std::string& title() const { return title_; }
  bool modified() const { return modified_; }
  void SetModifiedFlag(bool m);
  bool has_file() const { return has_file_; }
  bool skip_next_close() const { return skip_next_close_; }
  const SourceFileStatus& status() const { return status_; }
  CCHKVIEWView* view() const { return view_; }
  void set_view(CCHKVIEWView* v) { view_ = v; }
  void SetPathName(const std::string& windows_path);
  void SetTitle(const std::string& t) { title_ = t; }
  // Every view updates from the document.
  void UpdateAllViews();
  bool closing() const { return closing_; }

 private:
  CSourceDocs& docs_;
  CCHKVIEWView* view_ = nullptr;
  std::string path_, title_;
  bool modified_ = false;
  bool has_file_ = false;
  bool skip_next_close_ = false;
  bool closing_ = false;
  SourceFileStatus status_;
};

class CCHKVIEWView : public QWidget {
 public:
  explicit CCHKVIEWView(CSourceDocs& docs);
  ~CCHKVIEWView() override;
  // The control as child 59515; false (after the box "Editor is not
  // created !\n") when it cannot be made.
  bool Create();
  CYiiEd& control() { return ed_; }
  CCHKVIEWOleDoc& document() { return *doc_; }
  QMdiSubWindow* child() const { return child_; }
  void set_child(QMdiSubWindow* c) { child_ = c; }

  void OnInitialUpdate();
  void OnUpdate();
  // Message 2038: the configured settings become the applied ones.
  void SettingsApplied();
  void SetModifiedMark(bool mark);
  QString caption() const;
  void OnActivate(bool active);

  // The view's commands and their rules.
  kzui::CommandMap& commands() { return commands_; }
  // The control's events.
  void OnChange();
  void OnKeyDown(int16_t& key, int16_t shift);
  // The pre-translation of one key or button record; true when it is
  // swallowed.
  bool PreTranslate(uint32_t message, uint32_t vk, bool non_client);

  // The find-in-files dialog's side of the control (made on first use).
  FindEditor* find_editor() const { return find_editor_.get(); }
  int edit_count() const { return edit_count_; }
  void ResetEditCount() { edit_count_ = 0; }
  const EditorSettings& applied() const { return applied_; }
  const EditorSettings& configured() const { return configured_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Events;
  void BuildCommands();
  void ApplyLater();
  void ApplyKeywords(bool initial);
  void ApplyColours();
  void ApplySwitches();
  void CountEdit(bool deletion);
  void UndoCommand();
  void RedoCommand();
  void UpdateUndo(kzui::CmdUI& ui);
  void FindAgain(bool forward);
  void WatchInput(QObject* o);
  std::string LibraryFolder() const;

  CSourceDocs& docs_;
  std::unique_ptr<CCHKVIEWOleDoc> doc_;
  CYiiEd ed_;
  QMdiSubWindow* child_ = nullptr;
  bool ctrl_down_ = false, shift_down_ = false;
  bool selection_not_empty_ = false, clipboard_has_text_ = false;
  bool after_undo_ = false, can_undo_ = false, last_edit_deleted_ = false, undo_boundary_ = false;
  bool unregistered_change_ = true;
  EditorSettings applied_, configured_;
  std::string find_text_;
  bool find_word_ = false, find_caps_ = false, find_seiki_ = false, find_aimai_ = false;
  int edit_count_ = 0;
  kzui::CommandMap commands_;
  std::unique_ptr<Events> events_;
  uint32_t cookie_ = 0;
  std::unique_ptr<FindEditor> find_editor_;
};

// Template 101 and the frame's side of it: the document commands of the
// active window go to its document and view.
class CSourceDocs : public kzui::CommandTarget {
 public:
  explicit CSourceDocs(kzchk::CheckerApp& app);
  ~CSourceDocs() override;
  // The frame's seams for new and opened documents and the document part
  // of the frame (routing, menus, activation, the run's question).
  void FillSeams(FrameSeams& seams);
  void Attach(CMainFrame& frame);

  CCHKVIEWOleDoc* NewDocument();
  CCHKVIEWOleDoc* OpenDocument(const std::string& windows_path);
  // The open document of a path (exact), null when none.
  CCHKVIEWOleDoc* Find(const std::string& windows_path) const;
  const std::vector<CCHKVIEWOleDoc*>& documents() const { return docs_; }
  CCHKVIEWView* active_view() const;
  void Activate(CCHKVIEWOleDoc* doc);
  // Before a run: 1 to go on, 0 when the user cancelled.
  int SaveAllModifiedDocuments();
  void ApplyEditorSettingsToAllViews();
  // The change check of the main frame's activation: true when a changed
  // file was found (each asked with 65350, Yes reloads it).
  bool CheckChangedFiles();

  // The save dialog of a document (CExYiiFileDlg with the 65349 check);
  // empty when cancelled.
  std::string ChooseSavePath(const CCHKVIEWOleDoc& doc);
  // A box of the documents (string id for drivers), the button pressed.
  int Box(const QString& text, uint32_t type);

  bool on_cmd_msg(uint32_t id, int32_t code, void* extra, kzui::HandlerInfo* info) override;

  // The module registered before a control is made (native; default the
  // tool root's bin/editctl.so).
  std::string control_module;
  // The external editor: whether it is in use, and its start (unset: the
  // application's external editor list, its selected entry while "Use" is
  // set).
  std::function<bool()> external_in_use;
  std::function<void(const std::string& windows_path, int line)> run_external;
  bool ExternalInUse();
  void RunExternal(const std::string& windows_path, int line);
  // Each view created (drivers connect to its control).
  std::function<void(CCHKVIEWView&)> view_created;
  // The find-in-files dialog of the active view (command 32913; unset:
  // CFindInFilesDlg over the view's control).
  std::function<void(CCHKVIEWView&)> find_in_files;

  kzchk::CheckerApp& app() { return app_; }
  // The attached frame; null without one and from the moment it starts to
  // go (its windows still signal while they are taken down).
  CMainFrame* frame() const;
  // The frame's run jobs (null when frame() is).
  kzchk::Jobs* jobs() const;
  // The process-wide "settings settled" flag.
  static bool settled;
  void Closed(CCHKVIEWOleDoc* doc);
  // A view that goes without a close (its window taken down with the
  // frame): the document leaves the template's list.
  void Forget(CCHKVIEWOleDoc* doc);
  void SyncActive();

 private:
  CCHKVIEWOleDoc* Make(bool open, const std::string& windows_path);
  friend class SourceFrameWatch;
  kzchk::CheckerApp& app_;
  // Compared with main_frame() before any use, never dereferenced while
  // the frame goes; the watch (a child of the frame) holds the frame's
  // connections and clears it when the frame is gone.
  CMainFrame* frame_ = nullptr;
  QPointer<QObject> watch_;
  std::vector<CCHKVIEWOleDoc*> docs_;
  CCHKVIEWOleDoc* active_ = nullptr;
  kzui::CommandMap own_;
  int untitled_ = 0;
};

// The template of the running program (null before it exists).
CSourceDocs* source_docs();

}  // namespace kzchkui

// chkview's windows: the main frame with its four toolbars, the target
// bar, the project, message and log bars and the status panes; the project
// bar's frame with the source, summary and declaration pages; the splash,
// tip, summary, file information and project dialogs. The frame is the
// checker core's windows (its UiHooks) and the run jobs' output.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QTreeWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kzanalyser/project_pane.h"
#include "kzchk/app.h"
#include "kzchk/jobs.h"
#include "kzui/frame.h"
#include "kzui/strings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QCheckBox;
class QToolBar;
class QDockWidget;
class QMdiSubWindow;
class QMimeData;

namespace kzsettings {
class Profile;
class RecentFileList;
}
namespace kzanalyser {
class CResizeBar;
}

namespace kzchkui {

// Bar and child ids.
inline constexpr uint32_t kSecondToolBarId = 59500, kMainToolBarId = 59501, kTargetBarId = 59502,
                          kBottomToolBarId = 59503, kPrjBarId = 59504, kMsgBarId = 59505, kLogBarId = 59506;
inline constexpr uint32_t kLogFrameId = 59507, kMsgFrameId = 59509, kPrjFrameId = 59511, kSourcePageId = 59512,
                          kSummaryPageId = 59513, kDeclarationPageId = 59514;
inline constexpr int kTargetListId = 396;

// The texts of the windows: their own table, then the core's.
class FrameTexts {
 public:
  void Load(const std::string& tool_root, bool japanese, const kzchk::CheckerApp* app);
  QString Text(int id) const;
  // The first line of a text, at most 79 characters (tooltips).
  QString Tip(int id) const;

 private:
  kzui::StringTable table_;
  const kzchk::CheckerApp* app_ = nullptr;
};
FrameTexts& texts();
inline QString T(int id) { return texts().Text(id); }

// A help request: the checker's or the compiler's help file, by context or
// by keyword. The last one is kept; the default shows no help.
struct HelpCall {
  std::string file;
  long context = -1;
  std::string keyword;
};

// What other parts of chkview give the frame. Each unset seam is a gap:
// the command it serves stays disabled.
struct FrameSeams {
  // A source opened as an editor document (the document template).
  std::function<void(const std::string& windows_path)> open_document;
  // A new, empty source document.
  std::function<void()> new_document;
  // The external editor: whether it is in use, and its start (file or
  // empty, line).
  std::function<bool()> external_editor_in_use;
  std::function<void(const std::string& windows_path, int line)> run_external_editor;
  // A source opened at a line (the editor or the external editor).
  std::function<void(const std::string& windows_path, int line)> open_document_at;
  // The project operations of the main frame that live elsewhere.
  std::function<void()> add_files_to_project, rename_project, update_project;
  std::function<void(const std::string& windows_path)> import_ide_project, open_message_file;
  // The option dialogs (they write the option files themselves).
  std::function<void()> checker_options, compiler_options, customize, include_env, external_editor_settings;
  // The editor settings applied to every editor view (after the customise
  // sheet's OK).
  std::function<void()> apply_editor_settings;
  // A help call (the default records it and shows no help).
  std::function<void(const HelpCall&)> help;
  // The active child window's source editor: its cursor position text
  // (line in the first ten characters, column in the next ten); false when
  // the active child shows no source document.
  std::function<bool(std::string& position)> cursor_position;
  // The open source documents, and the check of their files for changes
  // made outside (true when a changed file was found).
  std::function<int()> source_documents;
  std::function<bool()> check_changed_sources;
  // The frame of the message list document's first view (null: none).
  std::function<QMdiSubWindow*()> message_list_child;
  // Print (57607), sent on to the message list view.
  std::function<void()> print_messages;
};

class CFloatingFrame;
class CLogFrame;
class CPrjFrame;
class CPrjSrcTree;
class CTipDialog;
class CNewProjectDlg;

// The tree base of the project bar's pages, with the checker's keys:
// Ctrl+Page Down and Ctrl+Page Up (without Shift or Alt) go to the project
// frame as its page commands; command 32891 opens or closes the caret item.
class CTreeCtrlView : public kzanalyser::CTreeCtrlView {
 public:
  explicit CTreeCtrlView(CPrjFrame& frame);
  // 32891 and its update (only for an item below the root with children).
  void ToggleCaret();
  void UpdateToggle(kzui::CmdUI& ui) const;
  // The page's context menu: these commands, through the project frame
  // first (0 a separator).
  std::vector<uint32_t> menu_ids;
  void RunMenu(const std::vector<uint32_t>& ids, const QPoint& global);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  CPrjFrame& frame_;
};

// The project bar's source page: the members of the open project under
// SRC and INCLUDE, with their marks in the images (its own image role).
class CPrjSrcTree : public CTreeCtrlView {
 public:
  CPrjSrcTree(kzchk::CheckerApp& app, CPrjFrame& frame);
  // The project item, SRC and INCLUDE.
  void InitPage(const std::string& project_name);
  void ClearPage();
  // The files of the member model, in its order.
  void LoadFiles();
  void UnmarkAll();
  void MarkFirstFile();
  // The image of an item, the item's entry (null for a folder).
  static int Image(const QTreeWidgetItem* item);
  kzchk::ProjectFileEntry* Entry(const QTreeWidgetItem* item) const;
  bool IsFile(const QTreeWidgetItem* item) const;
  bool several_marked() const { return several_; }
  QTreeWidgetItem* anchor() const { return anchor_; }
  QTreeWidgetItem* src() const { return src_; }
  QTreeWidgetItem* inc() const { return inc_; }
  QTreeWidgetItem* project_item() const { return project_; }

  // The marking rules (the page's mouse and keys).
  void LeftClick(QTreeWidgetItem* item, Qt::KeyboardModifiers mods);
  void RightClick(QTreeWidgetItem* item);
  void DoubleClick(QTreeWidgetItem* item);
  bool ArrowKey(bool up, bool shift);
  // The context menu's submenu for the caret item (0 to 5).
  int ContextSubmenu();
  void ShowFileInfo(QTreeWidgetItem* item);
  void RemoveMarkedFiles();
  void OpenMarkedFiles();
  void OpenFile(const kzchk::ProjectFileEntry& e);
  // The file information window, once it exists; its OK lets it go
  // (message 2039).
  QDialog* file_info() const { return info_; }
  void FileInfoClosed();
  // The page's font from the settings (again on message 2037).
  void LoadFont();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void SetImage(QTreeWidgetItem* item, int image);
  void Mark(QTreeWidgetItem* item, bool on);
  bool IsMarked(const QTreeWidgetItem* item) const;
  std::vector<QTreeWidgetItem*> Files() const;
  QTreeWidgetItem* Insert(kzchk::ProjectFileEntry& e, bool source, size_t index, QList<QTreeWidgetItem*>& batch);
  void SyncMarks();
  void RefreshInfo();
  kzchk::CheckerApp& app_;
  QTreeWidgetItem* project_ = nullptr;
  QTreeWidgetItem* src_ = nullptr;
  QTreeWidgetItem* inc_ = nullptr;
  QTreeWidgetItem* anchor_ = nullptr;
  bool several_ = false;
  QDialog* info_ = nullptr;
};

// The window inside the project bar: three pages above a strip of picture
// tabs.
class CPrjFrame : public QWidget {
 public:
  CPrjFrame(kzchk::CheckerApp& app, FrameSeams& seams);
  void InitPages(const std::string& project_name);
  void ClearPages();
  void SelectPage(int index);
  int current_page() const { return current_; }
  int tabs() const { return tabs_; }
  // The page commands 32895 (next), 32896 and 32897 (previous).
  void PageCommand(uint32_t id);
  int HitTest(int x, int y) const;
  CPrjSrcTree* source() const { return source_; }
  CTreeCtrlView* summary() const { return summary_; }
  CTreeCtrlView* declarations() const { return decl_; }
  QTreeWidget* page(int i) const;
  void LoadFileLists();
  void BuildDeclarationTree();
  void BuildSummaryTree();
  FrameSeams& seams() { return seams_; }
  // The project summary dialog and a file's; the project's fields (the
  // summary recomputed first).
  void ShowProjectSummary();
  std::vector<std::pair<int, QString>> ProjectSummaryFields();
  void ShowFileSummary();
  // 32908 and 32912: the selected declaration's file at its line.
  void OpenDeclaration();
  kzui::CommandMap& commands() { return commands_; }
  // The commands of the file submenus that act on the marked member (the
  // option dialogs): asked before the routing chain by the page's menu.
  kzui::CommandMap& file_menu_commands() { return file_menu_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void Layout();
  kzchk::CheckerApp& app_;
  FrameSeams& seams_;
  CPrjSrcTree* source_;
  CTreeCtrlView* summary_;
  CTreeCtrlView* decl_;
  int current_ = 0;
  int tabs_ = 1;
  kzui::CommandMap commands_;
  kzui::CommandMap file_menu_;
};

class CMainFrame : public kzui::MainFrame, public kzchk::UiHooks, public kzchk::JobOutput {
 public:
  CMainFrame(kzchk::CheckerApp& app, kzsettings::Profile& profile, FrameSeams seams);
  ~CMainFrame() override;

  // The window creation; false when a bar could not be made.
  bool Create();
  // "Window"/"MainWindowPos" applied and the window shown; false when
  // there was none (the caller shows the window).
  bool RestoreWindowPlacement();
  // The close steps before the window goes (bar state, flags, placement,
  // the project closed).
  void SaveAtClose();

  // --- the core's windows ------------------------------------------------
  int MessageBox(int id, const std::string& text, kzchk::BoxIcon icon, kzchk::BoxButtons buttons) override;
  void InitPages(const std::string& project_name) override;
  void LoadFileLists() override;
  void SaveFileLists() override;
  void BuildDeclarationTree() override;
  void OpenDocument(const std::string& kind, const std::string& path) override;
  void* GetProjectFrame() override { return prj_frame_; }
  void* GetSourcePage() override;
  void* GetSummaryPage() override;
  void* GetDeclarationPage() override;
  void* GetMessageFrame() override { return msg_view_; }
  void* GetLogFrame() override;
  // The project operations' dialogs: the add and file dialogs, the
  // rename, conversion and workspace dialogs, the import notice, the
  // new-project command, a source at a line and the external editors.
  bool ChooseFiles(std::vector<std::string>& paths) override;
  bool ChooseFile(int filter_id, std::string& path) override;
  bool ProjectDialog(int id, std::string& folder, std::string& name) override;
  void ImportNotice() override;
  void RunNewProject() override;
  void OpenSourceAt(const std::string& path, int line, bool set_error) override;
  bool ExternalEditorDialog(kzexted::CExtEditorList& list) override;
  // --- the runs' output --------------------------------------------------
  void Log(int string_id, const std::string& line) override;
  void ClearLog() override;

  // --- commands ----------------------------------------------------------
  bool Command(uint32_t id);
  kzui::CmdUI Query(uint32_t id);
  // Shows or hides a docking bar (view-state flag kept when remember).
  void ShowBar(uint32_t id, bool remember);
  void DockOrFloat(uint32_t id);
  // SetActiveBar: the bar whose window holds w (0: none).
  void SetActiveBar(uint32_t bar, QWidget* w = nullptr);
  uint32_t active_bar() const { return active_bar_; }
  // Dropped files (Windows texts), one after the other.
  void DropFiles(const std::vector<std::string>& paths);
  // The project commands. The new-project dialog starts in the person's
  // home folder; the conversion's in the older project's own folder (never
  // the installation, which is read-only).
  std::unique_ptr<CNewProjectDlg> MakeNewProjectDlg();
  std::unique_ptr<CNewProjectDlg> MakeConvertProjectDlg(const std::string& old_name);
  void NewProject();
  void OpenProjectCommand();
  void CloseProjectCommand();
  void SaveMessagesAs();
  void MessageHelp(int number, const std::string& code);
  void Help(const HelpCall& call);
  const HelpCall& last_help() const { return last_help_; }

  // The target bar's list, and its update at idle.
  QComboBox* target_list() const { return target_; }
  void TargetSelected(int index);
  void TargetIdle();
  int target_shown() const { return target_shown_; }
  // One idle pass: the toolbars and the target bar follow the state.
  void IdlePass();

  CPrjFrame* project_frame() const { return prj_frame_; }
  kzanalyser::CResizeBar* resize_bar(uint32_t id) const;
  QListWidget* log_list() const;
  CLogFrame* log_frame() const { return log_; }
  // The log's context menu (menu 104): submenu 0 for an empty log, 1 when
  // it holds lines; its commands, 0 a separator.
  static std::vector<uint32_t> LogMenuCommands(int submenu);
  void RunLogMenu(int submenu, const QPoint& global);
  // A context menu of main-window commands (0 a separator), each enabled
  // and checked as the window's update says.
  void RunCommandMenu(const std::vector<uint32_t>& ids, const QPoint& global);
  kzchk::Jobs& jobs() { return *jobs_; }
  kzchk::CheckerApp& app() { return app_; }
  bool view_state(uint32_t bar) const;
  // The message list's selected number and code (from the message view).
  int selected_message = 0;
  std::string selected_code;
  // A message file shown in the message list (its run's copy made).
  void OpenMessageFile(const std::string& windows_path);
  // The views 32905 (0 all), 32906 (1 only the selected number), 32907
  // (2 without the hidden numbers) of the run's message file.
  void ShowMessages(int mode);
  int view_mode() const { return view_mode_; }
  const std::string& message_file() const { return message_file_; }
  // The compiler help file of the current target.
  std::string compiler_help_file;
  // Each dropped file as it is taken ("project", "import", "messages",
  // "document" or "external").
  std::function<void(const char* kind, const std::string& path)> drop_trace;

  // The focus came from another program while source documents are open:
  // the next input first checks the sources for changes made outside, and
  // is taken by that check when it found one.
  void ApplicationActivated();
  // Also while the input that ended it is delivered (the windows it goes
  // to see the flag as their pre-translation did before the frame's).
  bool activation_click() const { return activation_click_ || ending_activation_; }
  // The File menu's recent files (57616 on): the items as the menu shows
  // them (text, enabled), an opened document's path, an entry opened.
  std::vector<std::pair<QString, bool>> RecentMenuItems();
  void AddToRecentFileList(const std::string& windows_path);
  void OpenRecentFile(int index);
  // The floating frame of a docking bar.
  CFloatingFrame* floating_frame(uint32_t bar) const;
  // The cursor pane (32834) from the active editor, at idle.
  void UpdateCursorPane();
  // The message bar's list is the active view while the focus is within
  // the bar; its commands then come before a source view's: close, save
  // and save as (57602-57604) are not its, so they are disabled.
  bool MessageListActive() const;
  kzui::CommandTarget& message_list_commands() { return msg_list_target_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  void UpdateRecentMenu(QMenu* file);
  // The input after an activation from another program (see above).
  bool PreTranslate(QEvent* event);
  void BuildCommands();
  void SaveBarLists();
  bool NotRunning() const;
  bool DockingBar(uint32_t id) const { return id >= kPrjBarId && id <= kLogBarId; }
  bool AskCloseProject();
  // The project operations of the checker's core, then the pages again.
  void InstallProjectCommands();
  void AfterMembersChanged();
  void FillMessageView(bool force = false);
  kzchk::CheckerApp& app_;
  // Asks the message list's commands only while it is the active view.
  class ActiveMsgList : public kzui::CommandTarget {
   public:
    explicit ActiveMsgList(CMainFrame& f) : f_(f) {}
    bool on_cmd_msg(uint32_t id, int32_t code, void* extra, kzui::HandlerInfo* info) override {
      return f_.MessageListActive() && f_.msg_list_commands_.on_cmd_msg(id, code, extra, info);
    }

   private:
    CMainFrame& f_;
  };
  kzui::CommandMap msg_list_commands_;
  ActiveMsgList msg_list_target_{*this};
  kzsettings::Profile& profile_;
  FrameSeams seams_;
  kzchk::UiCalls calls_;
  std::unique_ptr<kzchk::Jobs> jobs_;
  CPrjFrame* prj_frame_ = nullptr;
  QWidget* msg_view_ = nullptr;
  CLogFrame* log_ = nullptr;
  QComboBox* target_ = nullptr;
  int target_shown_ = -1;
  kzanalyser::CResizeBar* bars_[3] = {nullptr, nullptr, nullptr};
  uint32_t active_bar_ = 0;
  int view_state_[3] = {1, 1, 1};
  bool docked_[3] = {true, true, true};
  bool msg_first_float_ = true;
  bool log_has_output_ = false;
  bool closing_done_ = false;
  HelpCall last_help_;
  QTimer* pump_ = nullptr;
  std::string message_file_;
  int view_mode_ = 0;
  bool activation_click_ = false, ending_activation_ = false;
  bool changed_file_ = false;
  bool filtering_app_ = false;
  std::unique_ptr<kzsettings::RecentFileList> recent_;
  QList<QAction*> recent_actions_;
  CFloatingFrame* floating_[3] = {nullptr, nullptr, nullptr};
};

// --- small windows ------------------------------------------------------------

// The splash: picture 120, after a second 121 (English) or 122 (Japanese);
// timers only, so the event loop runs all the while.
class CSplashWnd : public QWidget {
 public:
  CSplashWnd(QWidget* parent, bool japanese);
  // Destroys itself ms after it was shown.
  void ShowFor(int ms);
  int picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int picture_ = 120;
  bool japanese_;
};

// The tip of the day (829).
class CTipDialog : public QDialog {
 public:
  CTipDialog(kzsettings::Profile& profile, const std::string& tool_root, bool japanese, QWidget* parent);
  ~CTipDialog() override;
  void NextTip();
  QString tip() const;
  bool startup() const;
  bool next_enabled() const;
  void SetStartup(bool on);
  void Ok();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  kzsettings::Profile& profile_;
  std::string file_;
  long pos_ = 0;
  bool open_ = false;
  QLabel* text_;
  QCheckBox* startup_;
  QWidget* next_;
  QWidget* art_;
};

// The project dialogs (822, 831, 823) and the file information window
// (820). Their results are Windows texts.
class CNewProjectDlg : public QDialog {
 public:
  // conversion: the conversion dialog 831 (name 405, checks 1 to 7).
  CNewProjectDlg(kzchk::CheckerApp& app, bool conversion, const std::string& base_folder,
                 const std::string& preset_name, QWidget* parent);
  std::string folder, name, cpj, ide_file;
  bool import = false;
  // The folder browse (341): the chosen folder becomes the base folder.
  void Browse();
  void BrowseIde();
  void accept() override;

 private:
  void NameChanged();
  kzchk::CheckerApp& app_;
  bool conversion_;
  std::string base_;
  bool follows_ = false;
  QLineEdit* folder_;
  QLineEdit* name_;
  QCheckBox* import_ = nullptr;
  QLineEdit* ide_ = nullptr;
  QWidget* ide_browse_ = nullptr;
};

class CRenameProjectDlg : public QDialog {
 public:
  CRenameProjectDlg(const std::string& old_name, QWidget* parent);
  std::string name;
  void accept() override;

 private:
  QLineEdit* name_;
};

// The choice of one project of an IDE workspace (839): the entries of
// "PrjInfo" of the workspace image; OK puts the chosen one into the main
// frame's import project name.
class CWorkspaceProjectDlg : public QDialog {
 public:
  CWorkspaceProjectDlg(kzchk::CheckerApp& app, const kzchk::CIniKey& workspace, QWidget* parent);
  void accept() override;
  QListWidget* list() const { return list_; }

 private:
  kzchk::CheckerApp& app_;
  QListWidget* list_;
};

// The notice after an IDE project was imported (824): its text on white,
// and the check box whose state OK keeps as "StartUp"/"PrjVelMsg" (the
// notice shows only while that is 0).
class CPrjNoticeDlg : public QDialog {
 public:
  CPrjNoticeDlg(kzsettings::Profile& profile, QWidget* parent);
  void accept() override;

 private:
  kzsettings::Profile& profile_;
  QCheckBox* again_;
};

class CFileInfoDialog : public QDialog {
 public:
  explicit CFileInfoDialog(QWidget* parent);
  void Show(const QString& path, const QString& time);
  QString path() const;
  QString time() const;

 private:
  QLineEdit* path_;
  QLabel* time_;
};

// A dialog of labelled read-only values (the summaries 827 and 828).
class CSummaryDialog : public QDialog {
 public:
  CSummaryDialog(int title, const std::vector<std::pair<int, QString>>& fields, QWidget* parent);
};

// The folder a file dialog's answer names (CDirectoryDialog): null when
// cancelled.
std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& start);

// The images of the pages (bitmap 125, drawn): 15 pictures 16 x 16.
QIcon PageImage(int index);

// The frame of the running program (null when none).
CMainFrame* main_frame();
// The local files of a drop, in the form the drop handling takes.
std::vector<std::string> DroppedFilePaths(const QMimeData& data);

}  // namespace kzchkui

namespace kzchkui {

// The start-up of chkview with this frame in it: the core's steps, the
// frame made in their middle, its splash (timers only), placement and tip.
struct StartOptions {
  bool splash = true;
  // The tip dialog when the start-up opens it; the default runs it modally.
  std::function<void(std::unique_ptr<CTipDialog>)> tips;
  FrameSeams seams;
  // The frame as soon as its windows exist (before any document opens).
  std::function<void(CMainFrame&)> frame_made;
};
// The frame (null when the start-up failed; ok tells which step).
std::unique_ptr<CMainFrame> StartChkview(kzchk::CheckerApp& app, const std::vector<std::string>& args,
                                         uint16_t user_lang, uint16_t system_lang, StartOptions options, bool& ok);

}  // namespace kzchkui

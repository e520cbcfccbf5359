// The editor windows: CYiiEdDoc (one open text file and its control),
// CYiiEdView (the window that hosts the control and takes its events) and
// CYiiEdChildFrm (the MDI child with its five status panes). The documents
// are kept in template order; the other modules reach them only through
// the exports.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "editor/yiied.h"
#include "kzui/services.h"

class QLabel;
class QMenu;
class QMdiSubWindow;
class QStatusBar;

namespace kzcmn {

// Texts between the module's code page and Qt's.
inline QString local(const std::string& s) { return kzui::cp932_to_qstring(s); }
inline std::string bytes(const QString& s) { return kzui::qstring_to_cp932(s); }

class CYiiEdView;
class CYiiEdChildFrm;

// The editor's Open and Save As filter: all the suite's source kinds first,
// then the kinds of the C or C++ mode and all files.
QString source_file_filter();

// A file's status as the reload check compares it.
struct FileStatus {
  bool valid = false;
  timespec mtime{};
  int64_t size = 0;
  bool readOnly = false;
  std::string path;
};
FileStatus file_status(const std::string& path);
bool later(const timespec& a, const timespec& b);

class CYiiEdDoc {
 public:
  CYiiEdDoc();
  ~CYiiEdDoc();
  CYiiEd editCtl;
  FileStatus loadStatus;
  int32_t checkingFile = 0;
  int32_t readOnly = 0;
  int32_t insertMode = 1;
  CYiiEdView* view = nullptr;
  CYiiEdChildFrm* frame = nullptr;
  QMdiSubWindow* sub = nullptr;
  QMetaObject::Connection subWatch;

  const std::string& GetPathName() const { return path_; }
  const QString& GetTitle() const { return title_; }
  void SetTitle(const QString& t);
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool m) { modified_ = m; }
  // The title marker " *".
  void MarkModified();
  void CutMarker();

  bool OnOpenDocument(const std::string& path);
  bool OnSaveDocument(const std::string& path);
  void SetPathName(const std::string& path);
  // The framework's save: under the own path, or (none, or save-as) the
  // name the file dialog gives.
  int32_t DoSave(bool save_as);
  // The framework's question before closing a modified document; false
  // when the user cancelled.
  bool SaveModified();
  // Loads the file again as on opening (steps 3 and 4).
  bool Load(const std::string& path);

 private:
  std::string path_;
  QString title_;
  bool modified_ = false;
};

class CYiiEdView : public QWidget, public kzui::EventSink {
 public:
  CYiiEdView(CYiiEdDoc* doc, QWidget* parent);
  ~CYiiEdView() override;
  bool created() const { return created_; }
  CYiiEdDoc* GetDocument() const { return doc_; }
  void OnInitialUpdate();
  // The reload check trigger of gaining the focus.
  void CheckFile();
  // The view's commands (context menu and host menus); false when not one.
  bool OnCommand(uint32_t id);
  // Help on the selection (help command 0x105); the last keyword asked.
  void ContextHelp();
  static std::string& help_keyword();
  void on_event(int32_t dispid, const std::string& name, const std::vector<kzui::Variant>& args) override;
  // The context menu at a screen point (a hook takes it instead of
  // showing it, for test drivers).
  void ContextMenu(const QPoint& global);
  static void set_popup_hook(std::function<void(QMenu*)> hook) { popupHook_ = std::move(hook); }
  // The bookmark harvest of the destruction (run once).
  void Harvest();
  // Harvests and lets go of the document (before it is deleted).
  void Detach();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  CYiiEdDoc* doc_;
  bool created_ = false;
  bool harvested_ = false;
  bool panesPending_ = false;
  uint32_t cookie_ = 0;
  int refreshTimer_ = 0;
  static inline std::function<void(QMenu*)> popupHook_;
};

class CYiiEdChildFrm : public QWidget {
 public:
  CYiiEdChildFrm(CYiiEdDoc* doc);
  ~CYiiEdChildFrm() override;
  CYiiEdView* view() const { return view_; }
  QStatusBar* statusBar() const { return bar_; }
  // Pane updates (36099, 59140, 36100, 36098).
  void UpdatePanes();
  bool updating_ = false;
  // The five panes: id, shown, text.
  struct Pane {
    uint32_t id;
    bool shown;
    QString text;
  };
  std::vector<Pane> Panes() const;
  void ToggleStatusBar();

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  CYiiEdDoc* doc_;
  CYiiEdView* view_ = nullptr;
  QStatusBar* bar_ = nullptr;
  std::vector<std::pair<uint32_t, QLabel*>> panes_;
};

// The template's documents, in order.
const std::vector<CYiiEdDoc*>& editor_documents();
CYiiEdDoc* active_document();
// The open document of a path (made canonical first), or null.
CYiiEdDoc* find_document(const std::string& path);
// The editor windows' control site: boxes through the platform's service
// and modal dialogs to the hook (a test driver) when one is set.
kzui::ControlSite& editor_site();
void set_editor_modal_hook(std::function<void(int, QDialog*)> hook);
// A new editor window: of the file (opened), or empty and untitled for
// an empty path; null when it cannot be made or read.
CYiiEdDoc* new_document_for(const std::string& path);
// Closes every editor window without asking (module exit).
void close_all_documents();
// Applies the store to every open control.
void apply_options_to_all();
// A message box of cmnmod (code page 932 text), the button id.
int cmn_box(const std::string& text, uint32_t type);
// A message of the id with a native path (UTF-8) as its insert, the name
// shown as the file system spells it.
int cmn_box_path(uint32_t id, const std::string& native, uint32_t type);

}  // namespace kzcmn

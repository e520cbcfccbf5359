// kzramlens/window.h: the viewer's windows: the timing chart (channel
// names, a time ruler, per channel one value lane or one lane per bit, the
// eight operation and eight data event lanes, the stop and valid lanes, the
// cursor), the find and export dialogs and the main window with its menus,
// file list, recent files and drag and drop of a log.
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "kzramlens/log.h"

class QComboBox;
class QLineEdit;
class QScrollBar;
class QMenu;
class QLabel;
class QRadioButton;
class QMimeData;

namespace kzsettings {
class Profile;
}

namespace ramlens {

// The viewer's settings (recent files).
inline constexpr const char* kProfileKey = "Software\\Korvane\\Veltrix\\50\\RAM Checker Viewer";

// The interface text of id in the user's language.
QString Text(int id);
// The text of a refusal reason of Log::Open or Log::Export.
QString ReasonText(const std::string& reason);

class Chart : public QWidget {
 public:
  explicit Chart(const Log& log, QWidget* parent = nullptr);
  // The log was opened or closed: lanes rebuilt, view at the start.
  void Reset();
  void SetFirst(uint64_t first);
  uint64_t First() const { return first_; }
  // The last sample shown (First() when there is none).
  uint64_t Last() const;
  uint64_t Visible() const;
  void SetCursor(uint64_t k);
  int64_t Cursor() const { return cursor_; }
  // Zoom steps: pixels per sample from 1/8 to 128.
  void Zoom(bool in);
  double Scale() const;
  // Shows channel ch as one lane per bit (true) or one value lane.
  void SetBits(int ch, bool bits);
  void SetTop(int row) { top_ = row, update(); }
  int Rows() const;
  int VisibleRows() const;

  // Called when the view (first sample, zoom, lanes) or the cursor moved.
  std::function<void()> onView, onCursor;
  // Asked before the samples are painted: false when the log was closed.
  std::function<bool()> intact;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  struct Lane {
    int kind;  // 0 value, 1 bit, 2 event, 3 stop, 4 valid
    int channel, bit;
    QString name;
  };
  void buildLanes();
  int sampleAt(int x) const;
  int xOf(uint64_t k) const;

  const Log& log_;
  std::vector<Lane> lanes_;
  std::vector<bool> bits_;
  uint64_t first_ = 0;
  int64_t cursor_ = -1;
  int zoom_ = 5;  // index into the scales
  int top_ = 0;
};

// The find dialog: what to look for, then next or previous.
class FindDialog : public QDialog {
 public:
  FindDialog(const Log& log, QWidget* parent = nullptr);
  void Reset();
  // The search of the fields; false with a message when malformed.
  bool Current(Match* out, QString* error) const;
  // Next (true) or Previous pressed.
  std::function<void(bool forward)> onFind;

 private:
  void kindChanged();
  const Log& log_;
  QRadioButton *value_, *bits_, *event_;
  QComboBox *channel_, *events_;
  QLineEdit* text_;
};

class ExportDialog : public QDialog {
 public:
  explicit ExportDialog(QWidget* parent = nullptr);
  void Set(uint64_t from, uint64_t to, const QString& path);
  bool Values(uint64_t* from, uint64_t* to, std::string* path, QString* error) const;

 private:
  QLineEdit *from_, *to_, *path_;
};

class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(kzsettings::Profile* profile = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens a log: true, else the refusal shown in a box and the window empty.
  bool OpenLog(const std::string& path, std::string* reason = nullptr);
  const Log& log() const { return log_; }
  Chart* chart() const { return chart_; }
  FindDialog* findDialog() const { return find_; }
  ExportDialog* exportDialog() const { return export_; }
  // The last search: the hit (the cursor moves) or kNoSample (it stays).
  int64_t Find(const Match& m, bool forward);
  void GotoTime(uint64_t time);
  bool Export(uint64_t from, uint64_t to, const std::string& path, uint64_t* written, std::string* reason);
  // The message of a refused export to path: a failed write names the file
  // and its cause.
  QString ExportFailed(const std::string& reason, const std::string& path) const;
  // The files of the viewer list of the open log (empty without one).
  const std::vector<std::string>& Related() const { return related_; }
  const std::vector<std::string>& Recent() const { return recent_; }
  // Opens the first local file of dropped data (what a drop does).
  void DropData(const QMimeData& data);
  // False (the log closed, a message shown) when a file of the open log
  // was cut since it was opened.
  bool Intact();

  // Messages for the user; a message box unless replaced (the probe prints them).
  std::function<void(const QString&)> box;

 protected:
  void dragEnterEvent(QDragEnterEvent*) override;
  void dropEvent(QDropEvent*) override;

 private:
  void buildMenus();
  void updateScroll();
  void updateStatus();
  void updateFileMenus();
  void findFromDialog(bool forward);
  void findAgain(bool forward);
  void exportFromDialog();
  void openDialog();
  void gotoDialog();
  void remember(const std::string& path);

  Log log_;
  Chart* chart_;
  QScrollBar *hbar_, *vbar_;
  FindDialog* find_;
  ExportDialog* export_;
  QMenu *related_menu_, *recent_menu_;
  QLabel* status_;
  kzsettings::Profile* profile_;
  std::vector<std::string> related_, recent_;
  int exportError_ = 0;  // the cause of the last export's failed write
  Match last_;
  bool has_last_ = false;
};

}  // namespace ramlens

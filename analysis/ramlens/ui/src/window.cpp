// The main window: menus, the chart with its scroll bars, the dialogs, the
// file list of the open log, recent files and dropped logs.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cstring>

#include "kzramlens/window.h"
#include "kzsettings/profile.h"
#include "kzui/strings.h"

namespace ramlens {

namespace {

// Ties one open log to the chart, the scroll bars, the find and export dialogs and the file menus.
// A log comes in through OpenLog from the menus, the open dialog or a drop; each change of log
// resets the chart and the find dialog, since both keep state sized to its channels. Chart
// callbacks drive the scroll bars and status line, and the bars drive the chart. Searches, jumps
// and exports first pass Intact, which closes a log whose file has shrunk. Messages go through
// box, after the window's state is settled.
const kzui::ModuleStrings& strings() {
  // Loaded at the first call and kept until the process ends. A failed load is only printed; the
  // object is used all the same.
  static const kzui::ModuleStrings* s = [] {
    auto* m = new kzui::ModuleStrings("ramlens");
    std::string error;
    if (!m->load(std::string(), &error)) std::fprintf(stderr, "ramlens: %s\n", error.c_str());
    return m;
  }();
  return *s;
}

constexpr const char* kRecentSection = "Recent File List";
constexpr int kRecentFiles = 4;

}  // namespace

QString Text(int id) { return strings().current().text(uint32_t(id)); }

// Maps the log code's short reason words to display texts. A word that is not in the table is
// shown as it is, so a new reason still reaches the user.
QString ReasonText(const std::string& reason) {
  static const std::pair<const char*, int> table[] = {{"open", 21},    {"notice", 22},    {"version", 23},
                                                      {"header", 24},  {"channels", 25},  {"range", 59},
                                                      {"open file", 60}, {"write", 61}};
  for (const auto& [name, id] : table)
    if (reason == name) return Text(id);
  return QString::fromStdString(reason);
}

MainWindow::MainWindow(kzsettings::Profile* profile, QWidget* parent) : QMainWindow(parent), profile_(profile) {
  // Kept as a callable member, so that replacing it sends the window's messages elsewhere.
  box = [this](const QString& text) { QMessageBox::information(this, Text(1), text); };
  setWindowTitle(Text(1));
  auto* central = new QWidget;
  auto* grid = new QGridLayout(central);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  chart_ = new Chart(log_);
  hbar_ = new QScrollBar(Qt::Horizontal);
  vbar_ = new QScrollBar(Qt::Vertical);
  grid->addWidget(chart_, 0, 0);
  grid->addWidget(vbar_, 0, 1);
  grid->addWidget(hbar_, 1, 0);
  setCentralWidget(central);
  status_ = new QLabel;
  statusBar()->addWidget(status_);
  find_ = new FindDialog(log_, this);
  export_ = new ExportDialog(this);
  // Moving the bar calls SetFirst, which calls back into updateScroll; the signals blocked there
  // keep the two from calling each other in turn.
  connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) { chart_->SetFirst(uint64_t(v)); });
  connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) { chart_->SetTop(v); });
  chart_->onView = [this] { updateScroll(); };
  chart_->onCursor = [this] { updateStatus(); };
  // A paint only notices the cut log; the message comes after it.
  chart_->intact = [this] {
    if (!log_.IsOpen() || !log_.Shrunk()) return true;
    // Several paints may each queue this call before it runs. The first closes the log, and the
    // later ones find none open and show nothing.
    QTimer::singleShot(0, this, [this] { Intact(); });
    return false;
  };
  find_->onFind = [this](bool forward) { findFromDialog(forward); };
  setAcceptDrops(true);
  // Without a profile the recent list still works, but lasts only as long as the window. Empty
  // entries are skipped.
  if (profile_)
    for (int i = 1; i <= kRecentFiles; ++i) {
      const std::string p = profile_->get_string(kRecentSection, "File" + std::to_string(i));
      if (!p.empty()) recent_.push_back(p);
    }
  buildMenus();
  resize(900, 560);
  // Comes last, as it fires onView and onCursor, which need the bars, status_ and both callbacks
  // in place.
  chart_->Reset();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus() {
  QMenu* file = menuBar()->addMenu(Text(2));
  file->addAction(Text(3), QKeySequence::Open, this, [this] { openDialog(); });
  file->addAction(Text(4), this, [this] { exportFromDialog(); });
  related_menu_ = file->addMenu(Text(5));
  recent_menu_ = file->addMenu(Text(6));
  file->addSeparator();
  file->addAction(Text(7), QKeySequence::Quit, this, &QWidget::close);
  QMenu* search = menuBar()->addMenu(Text(8));
  search->addAction(Text(9), QKeySequence::Find, this, [this] {
    find_->show();
    find_->raise();
  });
  search->addAction(Text(10), QKeySequence::FindNext, this, [this] { findAgain(true); });
  search->addAction(Text(11), QKeySequence::FindPrevious, this, [this] { findAgain(false); });
  QMenu* view = menuBar()->addMenu(Text(12));
  view->addAction(Text(13), QKeySequence::ZoomIn, this, [this] { chart_->Zoom(true); });
  view->addAction(Text(14), QKeySequence::ZoomOut, this, [this] { chart_->Zoom(false); });
  view->addAction(Text(15), this, [this] { gotoDialog(); });
  updateFileMenus();
}

// Builds both lists anew from related_ and recent_, so it must follow each change to either. An
// empty list gets one disabled entry in place of an empty menu.
void MainWindow::updateFileMenus() {
  related_menu_->clear();
  for (const std::string& p : related_) {
    // Files that already belong to the open log are left out, as opening them would offer nothing
    // new.
    const bool inLog = std::any_of(log_.Files().begin(), log_.Files().end(), [&](const FileInfo& f) { return f.path == p; });
    if (inLog) continue;
    // The path is captured by value, because OpenLog replaces related_ while the entry's own call
    // is running.
    related_menu_->addAction(QString::fromStdString(p), this, [this, p] { OpenLog(p); });
  }
  if (related_menu_->isEmpty()) related_menu_->addAction(Text(16))->setEnabled(false);
  recent_menu_->clear();
  for (const std::string& p : recent_) recent_menu_->addAction(QString::fromStdString(p), this, [this, p] { OpenLog(p); });
  if (recent_menu_->isEmpty()) recent_menu_->addAction(Text(16))->setEnabled(false);
}

// Opens the log and brings everything that depends on it in line, whether or not it succeeds:
// after a failure the window shows no log, not the previous one. Returns the result, with the
// reason in reasonOut if the caller wants it.
bool MainWindow::OpenLog(const std::string& path, std::string* reasonOut) {
  std::string reason;
  const bool ok = log_.Open(path, &reason);
  if (!ok) log_.Close();
  related_ = ok ? RelatedFiles(path) : std::vector<std::string>();
  chart_->Reset();
  find_->Reset();
  // The last search may name a channel number of the previous log, so it must not be repeated on
  // this one.
  has_last_ = false;
  setWindowTitle(ok ? Text(1) + QStringLiteral(" - ") + QFileInfo(QString::fromStdString(path)).fileName() : Text(1));
  if (ok) {
    remember(path);
    const QString dir = QFileInfo(QString::fromStdString(path)).absolutePath();
    // Offers the times of the samples in view as the export range. This needs the chart reset
    // first, or the indices would belong to the previous log; an empty log gives 0 to 0.
    export_->Set(chart_->Last() >= chart_->First() && log_.Samples() ? log_.TimeOf(chart_->First()) : 0,
                 log_.Samples() ? log_.TimeOf(chart_->Last()) : 0, dir + QStringLiteral("/export.CSV"));
  }
  updateFileMenus();
  if (reasonOut) *reasonOut = reason;
  // The message comes after all updates, since the default box waits for the user while the window
  // behind it stays visible.
  if (!ok) box(Text(20).arg(QString::fromStdString(path), ReasonText(reason)));
  else if (!log_.Note().empty()) box(Text(26).arg(QString::fromStdString(log_.Note())));
  return ok;
}

void MainWindow::remember(const std::string& path) {
  // Made absolute, so that the entry still works from another working folder and the same file
  // compares equal.
  const std::string full = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
  // Moves a known path to the front without doubling it: from A, B, C, D, opening C gives C, A, B,
  // D, and opening E gives E, A, B, C.
  recent_.erase(std::remove(recent_.begin(), recent_.end(), full), recent_.end());
  recent_.insert(recent_.begin(), full);
  if (recent_.size() > size_t(kRecentFiles)) recent_.resize(size_t(kRecentFiles));
  if (profile_)
    for (size_t i = 0; i < recent_.size(); ++i)
      profile_->write_string(kRecentSection, ("File" + std::to_string(i + 1)).c_str(), recent_[i].c_str());
}

// Sets the bars to the chart's present view. With 10000 samples and 800 visible, the range is 0 to
// 9200, the same limit SetFirst keeps, and one arrow click moves 80 samples.
void MainWindow::updateScroll() {
  const uint64_t n = log_.Samples(), v = chart_->Visible();
  // Changing range or value would otherwise send valueChanged back into the chart in the middle of
  // the update.
  const QSignalBlocker hb(hbar_), vb(vbar_);
  // A scroll bar counts in int, so sample counts beyond that are cut to its largest value.
  hbar_->setRange(0, int(n > v ? std::min<uint64_t>(n - v, INT32_MAX) : 0));
  hbar_->setPageStep(int(std::min<uint64_t>(v, INT32_MAX)));
  hbar_->setSingleStep(int(std::max<uint64_t>(1, v / 10)));
  hbar_->setValue(int(chart_->First()));
  vbar_->setRange(0, std::max(0, chart_->Rows() - chart_->VisibleRows()));
  vbar_->setPageStep(chart_->VisibleRows());
}

void MainWindow::updateStatus() {
  const int64_t k = chart_->Cursor();
  status_->setText(k < 0 ? QString() : Text(70).arg(k).arg(log_.TimeOf(uint64_t(k))));
}

// True means the caller may go on, which includes having no log open. On a shrunk file it closes
// the log, clears everything taken from it, tells the user and returns false.
bool MainWindow::Intact() {
  if (!log_.IsOpen() || !log_.Shrunk()) return true;
  // Closed before the message, so that paints behind the box find no log and do not report the
  // same cut again.
  log_.Close();
  related_.clear();
  chart_->Reset();
  find_->Reset();
  has_last_ = false;
  setWindowTitle(Text(1));
  updateFileMenus();
  box(Text(27));
  return false;
}

int64_t MainWindow::Find(const Match& m, bool forward) {
  if (!Intact()) return kNoSample;
  // Stored before the search, so that a search without a hit can also be repeated, for instance in
  // the other direction.
  last_ = m, has_last_ = true;
  const int64_t hit = log_.Find(m, chart_->Cursor(), forward);
  if (hit != kNoSample) chart_->SetCursor(uint64_t(hit));
  return hit;
}

void MainWindow::findFromDialog(bool forward) {
  Match m;
  QString error;
  // The dialog's own error text is shown, and the last search stays as it was.
  if (!find_->Current(&m, &error)) return box(error);
  if (Find(m, forward) == kNoSample) box(Text(42));
}

void MainWindow::findAgain(bool forward) {
  // With nothing searched in this log yet, the dialog opens instead.
  if (!has_last_) {
    find_->show();
    return;
  }
  if (Find(last_, forward) == kNoSample) box(Text(42));
}

void MainWindow::GotoTime(uint64_t time) {
  // An empty log leaves here, as Samples() - 1 below would wrap.
  if (!Intact() || log_.Samples() == 0) return;
  // The index found for a time after the end of the log is brought back to the last sample.
  chart_->SetCursor(std::min(log_.IndexAtTime(time), log_.Samples() - 1));
}

// Writes the samples between two times. A log cut short gives 0 written and the reason "range"; in
// other cases the results are those of the log's own Export.
bool MainWindow::Export(uint64_t from, uint64_t to, const std::string& path, uint64_t* written, std::string* reason) {
  if (!Intact()) return *written = 0, *reason = "range", false;
  // Cleared first, so that ExportFailed does not show the system error of an earlier export.
  exportError_ = 0;
  return log_.Export(from, to, path, written, reason, &exportError_);
}

QString MainWindow::ExportFailed(const std::string& reason, const std::string& path) const {
  // Only "write" has a system error behind it; the other reasons are explained by their own text.
  if (reason != "write") return Text(58).arg(ReasonText(reason));
  return Text(58).arg(Text(63).arg(QString::fromStdString(path), QString::fromLocal8Bit(std::strerror(exportError_))));
}

void MainWindow::exportFromDialog() {
  if (!log_.IsOpen() || !Intact()) return;
  // The range of the view, the path kept from the last export.
  uint64_t from = 0, to = 0, written = 0;
  std::string path, reason;
  QString error;
  // Called only for the path; the result is ignored because the fields are still empty before a
  // first log was opened.
  export_->Values(&from, &to, &path, &error);
  if (log_.Samples())
    export_->Set(log_.TimeOf(chart_->First()), log_.TimeOf(chart_->Last()), QString::fromStdString(path));
  if (export_->exec() != QDialog::Accepted) return;
  // The second read takes what the user entered, and this time a bad field ends the export with a
  // message.
  if (!export_->Values(&from, &to, &path, &error)) return box(error);
  if (!Export(from, to, path, &written, &reason)) return box(ExportFailed(reason, path));
  box(Text(57).arg(written).arg(QString::fromStdString(path)));
}

void MainWindow::openDialog() {
  const QString p = QFileDialog::getOpenFileName(this, Text(76), QString(), Text(77));
  if (!p.isEmpty()) OpenLog(p.toStdString());
}

void MainWindow::gotoDialog() {
  if (!log_.Samples()) return;
  bool ok = false;
  const QString t = QInputDialog::getText(this, Text(79), Text(80), QLineEdit::Normal, QString(), &ok);
  // ok first tells whether the dialog was accepted, then whether the text was a decimal number; an
  // empty entry fails the second test.
  if (!ok) return;
  const uint64_t time = t.trimmed().toULongLong(&ok, 10);
  if (!ok) return box(Text(62));
  GotoTime(time);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) { DropData(*e->mimeData()); }

// Opens the first local file and ignores the others, since the window holds one log. Links that
// are not local are passed over.
void MainWindow::DropData(const QMimeData& data) {
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) {
      OpenLog(url.toLocalFile().toStdString());
      return;
    }
}

}  // namespace ramlens

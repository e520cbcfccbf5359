// The new project folder dialog (709), the workspace's project choice
// (762) and the splash window.
#include <sys/stat.h>
#include <unistd.h>

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "kzanalyser/editor.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzsys/drives.h"
#include "kzui/services.h"

namespace kzanalyser {

namespace {
// Asks for a new project's name and folder and creates that folder, lets the user pick one project
// from a list, and shows a timed two-step splash window. In the dialogs, build() makes the
// controls and gives them ids, and the later methods find them again by those ids, so the ids must
// match in both places. The folder dialog keeps a parent in base and the full result in folder,
// and both stay in the stored form until a path is shown or handed to the system. Results stay in
// members for the caller to read after done(kIdOk). The splash is driven by its own single-shot
// timer and reports its end through on_closed.
constexpr int kNameEdit = 906, kFolderEdit = 0x38B, kBrowse = 904, kProjectList = 1277;
constexpr int kNameLimit = 200;
QString qtext(const std::string& s) { return QString::fromStdString(s); }
// The folders are kept in the stored form and shown as the person's paths.
QString shown(const std::string& folder) { return qtext(kzsys::shown_path(folder)); }
// Adds a separator only where one is needed: "C:\" and "demo" give "C:\demo", while "C:\work" and
// "demo" give "C:\work\demo". An empty base returns the name alone.
std::string joined(const std::string& base, const std::string& name) {
  if (base.empty() || base.back() == '\\') return base + name;
  return base + "\\" + name;
}
}  // namespace

CNewProjectFolderDlg::CNewProjectFolderDlg(QWidget* parent, AnaPrompts& prompts,
                                           const std::function<QString(int)>& text, std::string default_folder)
    : kzui::Dialog(parent), prompts_(prompts), text_(text), default_folder_(std::move(default_folder)) {
  setObjectName("709");
  setWindowTitle(ui_text("New Project", "新規プロジェクト"));
}

void CNewProjectFolderDlg::build() {
  auto* layout = new QGridLayout(this);
  auto* name = new QLineEdit(this);
  kzui::set_control_id(name, kNameEdit);
  name->setMaxLength(kNameLimit);
  auto* folder = new QLineEdit(this);
  kzui::set_control_id(folder, kFolderEdit);
  folder->setMinimumWidth(360);
  auto* browse = new QPushButton(ui_text("&Browse...", "参照(&B)..."), this);
  kzui::set_control_id(browse, kBrowse);
  layout->addWidget(new QLabel(ui_text("Project &name:", "プロジェクト名(&N):"), this), 0, 0);
  layout->addWidget(name, 0, 1);
  layout->addWidget(new QLabel(ui_text("&Folder to create:", "作成するフォルダ(&F):"), this), 1, 0);
  layout->addWidget(folder, 1, 1);
  layout->addWidget(browse, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  layout->addLayout(buttons, 2, 0, 1, 3);
  // textEdited fires for the user's typing only, not for setText or clear, so the handlers can
  // change the fields without calling themselves again.
  connect(name, &QLineEdit::textEdited, this, [this](const QString& t) { NameEdited(t); });
  connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
}

bool CNewProjectFolderDlg::on_init_dialog() {
  char cwd[4096];
  // getcwd fails when the directory has been removed or its path does not fit the buffer. The
  // dialog still opens then, after a message, with the default folder.
  if (::getcwd(cwd, sizeof cwd)) {
    folder = kzsys::from_native(cwd);
  } else {
    prompts_.Box(0x30, 2206, text_(2206).toStdString());
    folder = default_folder_;
  }
  // base remains the parent while folder gains the typed name, so each keystroke rebuilds the path
  // from base instead of appending to the last result.
  base = folder;
  name.clear();
  kzui::find_control_as<QLineEdit>(this, kFolderEdit)->setText(shown(folder));
  auto* edit = kzui::find_control_as<QLineEdit>(this, kNameEdit);
  edit->clear();
  edit->setFocus();
  return true;
}

void CNewProjectFolderDlg::NameEdited(const QString& typed) {
  auto* edit = kzui::find_control_as<QLineEdit>(this, kNameEdit);
  // The field itself stops at 200 characters, so this test is met exactly when the 200th arrives.
  // The longest name that survives typing is 199 characters.
  if (typed.size() >= kNameLimit) {
    prompts_.Box(0x30, 2207, text_(2207).toStdString());
    edit->clear();
    return;
  }
  last_name = typed.toStdString();
  // Any text the user typed into the folder field by hand is replaced here, because the path is
  // built from base and the name alone.
  folder = joined(base, last_name);
  kzui::find_control_as<QLineEdit>(this, kFolderEdit)->setText(shown(folder));
}

void CNewProjectFolderDlg::Browse() {
  const std::optional<QString> chosen =
      kzui::common_dialogs().choose_folder(this, text_(2028), qtext(kzsys::to_native(base)));
  // A cancelled chooser leaves base, folder and both fields as they were.
  if (!chosen) return;
  base = kzsys::from_native(chosen->toStdString());
  const QString typed = kzui::find_control_as<QLineEdit>(this, kNameEdit)->text();
  // With no name yet the parent is shown alone; joining an empty name would leave a trailing
  // backslash.
  folder = typed.isEmpty() ? base : joined(base, typed.toStdString());
  kzui::find_control_as<QLineEdit>(this, kFolderEdit)->setText(shown(folder));
}

// Checks the two fields, creates the folder and closes only once mkdir has succeeded; each failure
// shows a message and leaves the dialog open. The folder field decides what is created, so its
// last part may differ from the project name.
void CNewProjectFolderDlg::on_ok() {
  name = kzui::find_control_as<QLineEdit>(this, kNameEdit)->text().toStdString();
  // A Linux path, absolute or relative to the folder the dialog named, in
  // the stored form; one the project file cannot hold makes no folder.
  const std::string typed = kzui::find_control_as<QLineEdit>(this, kFolderEdit)->text().toStdString();
  // folder is the output of this call and is written before the name is checked, so it may already
  // have changed when the dialog refuses and stays open. A relative entry is resolved against
  // base, not against the previous folder.
  const bool storable = kzsys::stored_from_typed(typed, kzsys::shown_path(base), folder) == kzsys::NativeStatus::ok;
  auto refuse = [this](int id) {
    prompts_.Box(0x30, id, text_(id).toStdString());
    ok_button()->setFocus();
  };
  // The name must be a single path component, so both kinds of slash are refused along with the
  // other listed characters. Name errors are reported ahead of a folder that cannot be stored.
  if (name.find_first_of("/*?\"<>|\\:") != std::string::npos) return refuse(2493);
  if (name.empty()) return refuse(2204);
  if (!storable) {
    prompts_.Box(0x10, 2205, text_(2205).toStdString());
    return;
  }
  // mkdir makes the last component only. It fails if the parent is missing or the folder already
  // exists, so an existing folder is not accepted as a new project. The process umask reduces the
  // 0777 mode.
  if (::mkdir(kzsys::to_native(folder).c_str(), 0777) != 0) {
    prompts_.Box(0x10, 2205, text_(2205).toStdString());
    return;
  }
  done(kzui::kIdOk);
}

CSelectIdeProjectDlg::CSelectIdeProjectDlg(QWidget* parent, std::vector<std::string> names, std::string active)
    : kzui::Dialog(parent), names_(std::move(names)), active_(std::move(active)) {
  setObjectName("762");
  setWindowTitle(ui_text("Select Project", "プロジェクトの選択"));
}

void CSelectIdeProjectDlg::build() {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(ui_text("&Projects of the workspace:", "ワークスペースのプロジェクト(&P):"), this));
  auto* list = new QListWidget(this);
  kzui::set_control_id(list, kProjectList);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(list);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  layout->addLayout(buttons);
}

// Fills the list in the given order and preselects the active project. If the active name is not
// among them, no row is made current here; if it occurs twice, the later row wins.
bool CSelectIdeProjectDlg::on_init_dialog() {
  auto* list = kzui::find_control_as<QListWidget>(this, kProjectList);
  for (const std::string& n : names_) {
    list->addItem(qtext(n));
    if (n == active_) list->setCurrentRow(list->count() - 1);
  }
  return true;
}

void CSelectIdeProjectDlg::on_ok() {
  auto* list = kzui::find_control_as<QListWidget>(this, kProjectList);
  const QList<QListWidgetItem*> chosen = list->selectedItems();
  // OK with nothing selected still closes with kIdOk and leaves selected_ empty, so a caller has
  // to test for the empty string as well as the dialog's result.
  selected_ = chosen.isEmpty() ? std::string() : chosen.front()->text().toStdString();
  done(kzui::kIdOk);
}

CSplash::CSplash(bool japanese_ui, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), japanese_(japanese_ui) {
  setObjectName("splash");
  // Closing the window must not delete the object: its owner keeps it, and the timer is a member.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(640, 480);
  timer_.setSingleShot(true);
  // Steps picture_ from 300 to 321 or 322 and then to 0. The timer is single-shot, so the first
  // step has to start it again; at 1500 ms each, the window stays up for about three seconds.
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (picture_ == 300) {
      picture_ = japanese_ ? 321 : 322;
      repaint();
      timer_.start(1500);
      return;
    }
    picture_ = 0;
    hide();
    // Called last, when the window is already hidden and picture_ is back to 0, so the callback
    // sees a finished splash.
    if (on_closed) on_closed();
  });
}

void CSplash::Start() {
  picture_ = 300;
  // Centres the window on the primary screen: on a 1920x1080 screen at the origin, (959,539) minus
  // (319,239) gives (640,300). Without a screen the position is left alone.
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());
  show();
  // repaint() draws at once instead of queuing an update, so the picture does not have to wait for
  // the next pass of the event loop.
  repaint();
  timer_.start(1500);
}

void CSplash::paintEvent(QPaintEvent*) {
  // Pictures 300 (the product), then 321 or 322 (the same in the
  // interface's language).
  QPainter p(this);
  QLinearGradient sky(0, 0, 0, 480);
  sky.setColorAt(0, QColor(16, 40, 96));
  sky.setColorAt(1, QColor(8, 120, 160));
  p.fillRect(rect(), sky);
  p.setPen(Qt::white);
  QFont big = font();
  big.setPixelSize(48);
  big.setBold(true);
  p.setFont(big);
  // The text rectangles are written for the fixed 640x480 size, so a change to setFixedSize needs
  // a change here too.
  p.drawText(QRect(0, 140, 640, 80), Qt::AlignCenter, QStringLiteral("C/C++ Analyzer"));
  // Starts again from the widget's font so that the bold set for the title does not carry over.
  QFont small = font();
  small.setPixelSize(20);
  p.setFont(small);
  if (picture_ == 321)
    p.drawText(QRect(0, 240, 640, 40), Qt::AlignCenter, QString::fromUtf8("C/C++ ソース解析ツール"));
  else if (picture_ == 322)
    p.drawText(QRect(0, 240, 640, 40), Qt::AlignCenter, QStringLiteral("Source analysis for the KZ family"));
  // The rectangle ends at 620, which leaves 20 pixels free at the right edge. This line and the
  // title appear with every picture; only the subtitle depends on picture_.
  p.drawText(QRect(0, 420, 620, 40), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Korvane"));
}

}  // namespace kzanalyser

// chkview's small windows: texts, splash, tip of the day, the project
// dialogs, file information and summaries, the folder chooser.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

#include "kzchkui/frame.h"
#include "kzchkui/frame_rules.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzchkui {

// --- texts ---------------------------------------------------------------------

FrameTexts& texts() {
  // One instance for the whole program, made on first use. Load has to run before its texts can be
  // found.
  static FrameTexts t;
  return t;
}

void FrameTexts::Load(const std::string& tool_root, bool japanese, const kzchk::CheckerApp* app) {
  app_ = app;
  // Starts from an empty table, so no text of a previously loaded language remains.
  table_ = kzui::StringTable();
  std::string root = tool_root;
  if (!root.empty() && root.back() != '/') root += '/';
  // The file is chosen by language, for example lib/strings/chkframe.ja.txt under the tool root;
  // the slash added above makes a root with or without one work.
  table_.load_file(root + "lib/strings/chkframe." + (japanese ? "ja" : "en") + ".txt", nullptr);
}

// The frame's own table wins; an id it lacks is looked up in the application's strings. Before an
// application is set, such an id gives a null string.
QString FrameTexts::Text(int id) const {
  bool found = false;
  QString t = table_.text(static_cast<uint32_t>(id), &found);
  if (found) return t;
  return app_ ? QString::fromStdString(app_->String(id)) : QString();
}

QString FrameTexts::Tip(int id) const {
  QString t = Text(id);
  // Keeps the part before the line break, at most 79 characters: "Save", a line break and "Saves
  // the file" gives "Save".
  const int nl = t.indexOf('\n');
  if (nl >= 0) t.truncate(nl);
  return t.left(79);
}

namespace {
QPushButton* button(int id, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  kzui::set_control_id(b, id);
  // The decimal id doubles as the object name, so a control can be found by either.
  b->setObjectName(QString::number(id));
  return b;
}
QLineEdit* edit(int id, QWidget* parent) {
  auto* e = new QLineEdit(parent);
  kzui::set_control_id(e, id);
  e->setObjectName(QString::number(id));
  return e;
}
void box(int id, const QString& text, bool exclamation) {
  kzui::message_box(text, T(57344), kzui::kMbOk | (exclamation ? kzui::kMbIconExclamation : 0));
  (void)id;
}
}  // namespace

// --- splash --------------------------------------------------------------------

CSplashWnd::CSplashWnd(QWidget* parent, bool japanese)
    : QWidget(parent, Qt::SplashScreen | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint), japanese_(japanese) {
  setObjectName("splash");
  // The window deletes itself once the timer in ShowFor closes it. It must be made with new, and
  // the maker must not use the pointer after that.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(480, 300);
  // rect().center() is half the window's own size: with the parent's centre at (800, 500) the 480
  // by 300 window moves to (561, 351).
  if (parent) move(parent->geometry().center() - rect().center());
}

void CSplashWnd::ShowFor(int ms) {
  show();
  // The second picture a second after the first, the end by the caller's
  // time; the event loop runs meanwhile.
  QTimer::singleShot(1000, this, [this] {
    picture_ = japanese_ ? 122 : 121;
    update();
  });
  QTimer::singleShot(ms, this, [this] { close(); });
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient g(0, 0, 0, height());
  g.setColorAt(0, QColor(24, 56, 120));
  g.setColorAt(1, QColor(8, 20, 48));
  p.fillRect(rect(), g);
  p.setPen(Qt::white);
  QFont f = font();
  f.setPointSize(22);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 60, width(), 60), Qt::AlignCenter, "C/C++ Checker");
  f.setPointSize(11);
  f.setBold(false);
  p.setFont(f);
  // Picture 120 is the first one and has no subtitle; 121 and 122 add the English or the Japanese
  // line.
  if (picture_ != 120)
    p.drawText(QRect(0, 140, width(), 40), Qt::AlignCenter,
               picture_ == 122 ? QString::fromUtf8("ソースチェッカ") : QString("Source checker for the KZ family"));
  p.drawText(QRect(0, height() - 40, width(), 30), Qt::AlignCenter, "Korvane Veltrix");
}

// --- tip of the day --------------------------------------------------------------

CTipDialog::CTipDialog(kzsettings::Profile& profile, const std::string& tool_root, bool japanese, QWidget* parent)
    : QDialog(parent), profile_(profile) {
  setObjectName("829");
  kzui::set_control_id(this, 829);
  setWindowTitle(T(829));
  art_ = new QWidget(this);
  art_->setObjectName("160");
  art_->setMinimumSize(360, 150);
  text_ = new QLabel(art_);
  text_->setObjectName("376");
  kzui::set_control_id(text_, 376);
  text_->setWordWrap(true);
  text_->setGeometry(60, 44, 290, 100);
  startup_ = new QCheckBox(T(356), this);
  kzui::set_control_id(startup_, 356);
  startup_->setObjectName("356");
  auto* next = button(267, T(267), this);
  next_ = next;
  auto* ok = button(kzui::kIdOk, "OK", this);
  ok->setDefault(true);
  auto* lay = new QGridLayout(this);
  lay->addWidget(art_, 0, 0, 1, 3);
  lay->addWidget(startup_, 1, 0);
  lay->addWidget(next, 1, 1);
  lay->addWidget(ok, 1, 2);
  connect(next, &QPushButton::clicked, this, [this] { NextTip(); });
  connect(ok, &QPushButton::clicked, this, [this] { Ok(); });

  bool startup = true;
  // The very first showing has no stored choice, so the box starts checked and the marker is
  // written. From then on "StartUp" decides.
  if (profile_.get_int("Tip", "ColdStart", 0) != 0) {
    startup = profile_.get_int("Tip", "StartUp", 0) != 0;
  } else {
    profile_.write_int("Tip", "ColdStart", 1);
  }
  startup_->setChecked(startup);
  pos_ = profile_.get_int("Tip", "FilePos", 0);
  file_ = FindTipsFile(tool_root, japanese);
  // Opened merely to learn whether it can be read; NextTip works from the path. Without a readable
  // file the dialog still opens, with a notice and the Next button off.
  std::FILE* f = file_.empty() ? nullptr : std::fopen(file_.c_str(), "rb");
  if (!f) {
    text_->setText(T(13));
    next->setEnabled(false);
    return;
  }
  std::fclose(f);
  // Must be set before the NextTip call at the end, which returns at once while it is false.
  open_ = true;
  const std::string stamp = FileTimeText(file_);
  // The stored position belongs to one state of the file. After a change it could point into the
  // middle of a tip, so reading starts again at 0.
  if (stamp != profile_.get_string("Tip", "TimeStamp", "")) {
    profile_.write_string("Tip", "TimeStamp", stamp.c_str());
    pos_ = 0;
  }
  NextTip();
}

CTipDialog::~CTipDialog() {
  // Saved however the dialog is closed, so the next showing goes on from here. If no file was
  // opened the stored position is left alone. The profile must still exist at this point.
  if (open_) profile_.write_int("Tip", "FilePos", static_cast<int32_t>(pos_));
}

void CTipDialog::NextTip() {
  if (!open_) return;
  std::string tip;
  // The qualified name calls the free function; the plain name would call this method again. When
  // it yields no tip, the message replaces the text and Next goes off for good.
  if (!kzchkui::NextTip(file_, pos_, tip)) {
    text_->setText(T(14));
    next_->setEnabled(false);
    return;
  }
  text_->setText(QString::fromStdString(tip));
}

QString CTipDialog::tip() const { return text_->text(); }
bool CTipDialog::startup() const { return startup_->isChecked(); }
bool CTipDialog::next_enabled() const { return next_->isEnabled(); }
void CTipDialog::SetStartup(bool on) { startup_->setChecked(on); }

void CTipDialog::Ok() {
  // The choice is stored by OK alone; closing the dialog otherwise leaves the old value.
  profile_.write_int("Tip", "StartUp", startup_->isChecked() ? 1 : 0);
  accept();
}

void CTipDialog::paintEvent(QPaintEvent* e) {
  QDialog::paintEvent(e);
  QPainter p(this);
  // art_ is a plain widget that paints no background, so what the dialog draws in its area shows
  // through, with the tip's label on top.
  const QRect r = art_->geometry();
  p.fillRect(r, Qt::white);
  // Picture 124: a light bulb.
  p.setPen(QColor(120, 100, 0));
  p.setBrush(QColor(255, 230, 90));
  p.drawEllipse(r.left() + 10, r.top() + 10, 28, 28);
  p.fillRect(r.left() + 18, r.top() + 38, 12, 8, QColor(150, 150, 150));
  QFont f = font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 3);
  p.setFont(f);
  p.setPen(Qt::black);
  p.drawText(r.left() + 48 + 15, r.top() + 30, T(12));
}

// --- the project dialogs -----------------------------------------------------------

CNewProjectDlg::CNewProjectDlg(kzchk::CheckerApp& app, bool conversion, const std::string& base_folder,
                               const std::string& preset_name, QWidget* parent)
    : QDialog(parent), app_(app), conversion_(conversion), base_(base_folder) {
  // The conversion variant shares the code but has its own dialog id, name control (405 instead of
  // 320) and help topic, and leaves out the import fields.
  const int id = conversion ? 831 : 822;
  setObjectName(QString::number(id));
  kzui::set_control_id(this, id);
  setWindowTitle(T(id));
  folder_ = edit(319, this);
  name_ = edit(conversion ? 405 : 320, this);
  auto* form = new QGridLayout(this);
  form->addWidget(new QLabel(T(320), this), 0, 0);
  form->addWidget(name_, 0, 1, 1, 2);
  form->addWidget(new QLabel(T(319), this), 1, 0);
  form->addWidget(folder_, 1, 1);
  auto* browse = button(341, T(341), this);
  form->addWidget(browse, 1, 2);
  connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
  int row = 2;
  // The import controls are made in this branch alone, which is why accept tests their pointers
  // before it uses them.
  if (!conversion) {
    import_ = new QCheckBox(T(234), this);
    kzui::set_control_id(import_, 234);
    import_->setObjectName("234");
    ide_ = edit(349, this);
    auto* ide_browse = button(255, T(255), this);
    ide_browse_ = ide_browse;
    form->addWidget(import_, row++, 0, 1, 3);
    form->addWidget(new QLabel(T(349), this), row, 0);
    form->addWidget(ide_, row, 1);
    form->addWidget(ide_browse, row++, 2);
    // Off until the import box is checked; the toggled handler below then switches the field and
    // its button together.
    ide_->setEnabled(false);
    ide_browse->setEnabled(false);
    connect(import_, &QCheckBox::toggled, this, [this](bool on) {
      ide_->setEnabled(on);
      ide_browse_->setEnabled(on);
    });
    connect(ide_browse, &QPushButton::clicked, this, [this] { BrowseIde(); });
  }
  auto* buttons = new QHBoxLayout;
  auto* ok = button(kzui::kIdOk, "OK", this);
  auto* cancel = button(kzui::kIdCancel, T(950), this);
  auto* help = button(conversion ? 404 : 236, T(236), this);
  ok->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  form->addLayout(buttons, row, 0, 1, 3);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [conversion] {
    if (CMainFrame* f = main_frame())
      f->Help({f->app().help_file + ">SUBW2", 131072 + (conversion ? 831 : 822), {}});
  });
  name_->setText(QString::fromStdString(preset_name));
  // The folders show as the person's paths; the stored form is made once,
  // when the dialog is accepted.
  folder_->setText(QString::fromStdString(kzsys::shown_path(base_) + preset_name));
  // A folder field that starts filled is rewritten whenever the name changes; one that starts
  // empty is left to the person.
  follows_ = !folder_->text().isEmpty();
  // Connected after the preset name is in, so that presetting it does not run NameChanged.
  connect(name_, &QLineEdit::textChanged, this, [this] { NameChanged(); });
  kzui::bind_label_mnemonics(this);
  resize(460, sizeHint().height());
  name_->setFocus();
}

void CNewProjectDlg::NameChanged() {
  if (follows_) folder_->setText(QString::fromStdString(kzsys::shown_path(base_)) + name_->text());
}

void CNewProjectDlg::Browse() {
  std::optional<std::string> f = ChooseFolder(this, {});
  if (!f) return;
  // The trailing backslash lets NameChanged append the project name directly.
  base_ = WithBackslash(*f);
  if (follows_) folder_->setText(QString::fromStdString(kzsys::shown_path(base_)) + name_->text());
}

void CNewProjectDlg::BrowseIde() {
  kzui::FileDialogRequest r;
  r.open = true;
  r.filter = T(65341);
  r.title = T(65334);
  kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
  // A cancelled chooser keeps what was typed.
  if (res.ok && !res.paths.isEmpty()) ide_->setText(res.paths[0]);
}

void CNewProjectDlg::accept() {
  NewProjectInput in;
  // A typed Linux path, absolute or relative to the folder the dialog
  // named, in the stored form; a character that form cannot hold refuses
  // the folder.
  const std::string base = kzsys::shown_path(base_);
  // Blanks around the path are removed, and a relative path is resolved against the base folder.
  // On failure nothing is stored, and the focus goes back to the field.
  if (kzsys::stored_from_typed(Trim(folder_->text().toStdString()), base, in.folder) != kzsys::NativeStatus::ok) {
    box(65284, T(65284), false);
    folder_->setFocus();
    return;
  }
  in.name = name_->text().toStdString();
  in.import = import_ && import_->isChecked();
  // An IDE path that cannot be converted is handed on as typed, so that CheckNewProject still gets
  // a value to judge.
  if (ide_ && kzsys::stored_from_typed(Trim(ide_->text().toStdString()), base, in.ide_file) != kzsys::NativeStatus::ok)
    in.ide_file = ide_->text().toStdString();
  in.name_control = conversion_ ? 405 : 320;
  in.conversion = conversion_;
  // Tells whether a folder already holds a project file. One that cannot be opened, such as a
  // folder not made yet, counts as holding none.
  auto cpj_in = [](const std::string& folder) {
    DIR* d = ::opendir(kzchk::native(folder).c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
      const size_t n = std::strlen(e->d_name);
      // The length test keeps the pointer inside the name. The comparison ignores case, so "A.CPJ"
      // counts too.
      if (n >= 4 && ::strcasecmp(e->d_name + n - 4, ".cpj") == 0) found = true;
    }
    ::closedir(d);
    return found;
  };
  auto exists = [](const std::string& p) { return kzchk::file_exists(p); };
  const DialogCheck c = CheckNewProject(in, cpj_in, exists);
  // Shows the person the full folder the check worked on: a typed "abc" under "/work/" appears as
  // "/work/abc".
  folder_->setText(QString::fromStdString(kzsys::shown_path(in.folder)));
  name_->setText(QString::fromStdString(in.name));
  // Zero means the input passed. Otherwise c names the message, its icon and the control that gets
  // the focus, and the dialog stays open.
  if (c.message != 0) {
    QString text = T(c.message);
    if (c.message == 65152) text.replace("%1", QString::fromStdString(kzsys::shown_path(in.ide_file)));
    box(c.message, text, c.exclamation);
    if (QWidget* w = kzui::find_control(this, c.control)) w->setFocus();
    return;
  }
  // The results are filled in just before closing with success, so the caller reads them after an
  // accepted dialog and not after a cancelled one.
  folder = in.folder;
  name = in.name;
  cpj = ProjectFilePath(in.folder, in.name);
  import = in.import;
  ide_file = in.ide_file;
  QDialog::accept();
}

CRenameProjectDlg::CRenameProjectDlg(const std::string& old_name, QWidget* parent) : QDialog(parent) {
  setObjectName("823");
  kzui::set_control_id(this, 823);
  setWindowTitle(T(823));
  auto* form = new QFormLayout(this);
  auto* old = edit(321, this);
  old->setText(QString::fromStdString(old_name));
  // The old name is there for reference; accept reads the new one alone.
  old->setReadOnly(true);
  name_ = edit(320, this);
  form->addRow(T(321), old);
  form->addRow(T(320), name_);
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  form->addRow(bb);
  connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(bb, &QDialogButtonBox::helpRequested, this, [] {
    if (CMainFrame* f = main_frame()) f->Help({f->app().help_file + ">SUBW2", 131072 + 823, {}});
  });
  bb->button(QDialogButtonBox::Cancel)->setText(T(950));
  bb->button(QDialogButtonBox::Help)->setText(T(236));
  kzui::set_control_id(bb->button(QDialogButtonBox::Help), 32833);
  kzui::bind_label_mnemonics(this);
  name_->setFocus();
}

void CRenameProjectDlg::accept() {
  const std::string n = name_->text().toStdString();
  const DialogCheck c = CheckRename(n);
  // A refused name keeps the dialog open, and the public name member is not touched until the
  // check passes.
  if (c.message != 0) {
    box(c.message, T(c.message), true);
    name_->setFocus();
    return;
  }
  name = n;
  QDialog::accept();
}

CWorkspaceProjectDlg::CWorkspaceProjectDlg(kzchk::CheckerApp& app, const kzchk::CIniKey& workspace, QWidget* parent)
    : QDialog(parent), app_(app) {
  setObjectName("839");
  kzui::set_control_id(this, 839);
  setWindowTitle(T(839));
  auto* lay = new QVBoxLayout(this);
  auto* caption = new QLabel(T(299), this);
  caption->setObjectName("299");
  kzui::set_control_id(caption, 299);
  list_ = new QListWidget(this);
  list_->setObjectName("454");
  kzui::set_control_id(list_, 454);
  lay->addWidget(caption);
  lay->addWidget(list_);
  const int count = workspace.GetInt("PrjInfo", "Count", 0);
  const std::string active = workspace.GetString("PrjInfo", "Active", "", 4096);
  int longest = 0;
  // Entries are numbered from 0: a count of 2 reads "PrjInfo-0" and "PrjInfo-1". A missing entry
  // becomes an empty row, so rows and numbers stay in step.
  for (int i = 0; i < count; ++i) {
    const std::string name = workspace.GetString("PrjInfo", "PrjInfo-" + std::to_string(i), "", 4096);
    list_->addItem(QString::fromStdString(name));
    longest = std::max(longest, static_cast<int>(name.size()));
    // The active project is preselected; if the name occurs twice, the later row wins.
    if (name == active) list_->setCurrentRow(i);
  }
  // The longest entry in the widest characters of the caption's font.
  const int extent = longest * QFontMetrics(caption->font()).maxWidth();
  if (extent > list_->viewport()->width()) list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  bb->button(QDialogButtonBox::Cancel)->setText(T(950));
  lay->addWidget(bb);
  connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(bb, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CWorkspaceProjectDlg::accept() {
  // With no row selected the application's import name keeps its former value, though the dialog
  // still closes as accepted.
  if (QListWidgetItem* it = list_->currentItem()) app_.import_prj_name = it->text().toStdString();
  QDialog::accept();
}

CPrjNoticeDlg::CPrjNoticeDlg(kzsettings::Profile& profile, QWidget* parent) : QDialog(parent), profile_(profile) {
  setObjectName("824");
  kzui::set_control_id(this, 824);
  setWindowTitle(T(824));
  auto* lay = new QVBoxLayout(this);
  auto* text = new QLabel(T(65336), this);
  text->setObjectName("401");
  kzui::set_control_id(text, 401);
  text->setWordWrap(true);
  text->setMinimumWidth(320);
  text->setMargin(8);
  // A label does not paint its own background by default, so the white set in the palette below
  // needs this to show.
  text->setAutoFillBackground(true);
  QPalette white = text->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  text->setPalette(white);
  lay->addWidget(text);
  again_ = new QCheckBox(T(266), this);
  again_->setObjectName("266");
  kzui::set_control_id(again_, 266);
  lay->addWidget(again_);
  auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  lay->addWidget(bb);
  connect(bb, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void CPrjNoticeDlg::accept() {
  // Written when the notice is accepted: 1 with the box checked, 0 without. Closing it another way
  // leaves the stored value.
  profile_.write_int("StartUp", "PrjVelMsg", again_->isChecked() ? 1 : 0);
  QDialog::accept();
}

// --- file information and summaries --------------------------------------------------

CFileInfoDialog::CFileInfoDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("820");
  kzui::set_control_id(this, 820);
  setWindowTitle(T(820));
  // The window stays open beside the page, so it is filled and shown again by Show instead of
  // being made for each file.
  setModal(false);
  auto* form = new QFormLayout(this);
  path_ = edit(226, this);
  path_->setReadOnly(true);
  time_ = new QLabel(this);
  kzui::set_control_id(time_, 225);
  time_->setObjectName("225");
  form->addRow(T(226), path_);
  form->addRow(T(225), time_);
  auto* ok = button(kzui::kIdOk, "OK", this);
  form->addRow(ok);
  // OK tells the page, which lets the window go (message 2039).
  connect(ok, &QPushButton::clicked, this, [this] {
    hide();
    // The parent is told after the window is hidden. A parent that is not a CPrjSrcTree is left
    // out, and the window is then merely hidden.
    if (auto* page = dynamic_cast<CPrjSrcTree*>(parentWidget())) page->FileInfoClosed();
  });
  resize(420, sizeHint().height());
}

void CFileInfoDialog::Show(const QString& path, const QString& time) {
  path_->setText(path);
  time_->setText(time);
  show();
  // The window may already be open behind others, where show alone would change nothing to be
  // seen.
  raise();
}

QString CFileInfoDialog::path() const { return path_->text(); }
QString CFileInfoDialog::time() const { return time_->text(); }

CSummaryDialog::CSummaryDialog(int title, const std::vector<std::pair<int, QString>>& fields, QWidget* parent)
    : QDialog(parent) {
  // The title's number serves as object name, control id and text id at once; each field's id
  // below does the same for its value and row label.
  setObjectName(QString::number(title));
  kzui::set_control_id(this, title);
  setWindowTitle(T(title));
  auto* form = new QFormLayout(this);
  for (const auto& [id, value] : fields) {
    auto* v = new QLabel(value, this);
    v->setObjectName(QString::number(id));
    kzui::set_control_id(v, id);
    // Lets the person mark a value with the mouse and copy it, which a plain label does not allow.
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(T(id), v);
  }
  auto* ok = button(kzui::kIdOk, "OK", this);
  form->addRow(ok);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<std::string> ChooseFolder(QWidget* parent, const std::string& start) {
  std::optional<QString> f = kzui::common_dialogs().choose_folder(parent, QString(), QString::fromStdString(start));
  // An empty result means no folder was chosen, and callers must test for it before using the
  // path.
  if (!f) return std::nullopt;
  const std::string native = f->toStdString();
  // The chooser may answer in either form. A path containing a backslash is passed on unchanged;
  // one like "/work/abc" goes through from_native, so callers receive the stored form.
  return native.find('\\') != std::string::npos ? native : kzsys::from_native(native);
}

}  // namespace kzchkui

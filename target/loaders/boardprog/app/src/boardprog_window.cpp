// boardprog's window on Qt.
#include "kzboardprog/boardprog_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QCloseEvent>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QMenu>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kzsettings/registry.h"
#include "kzsys/clock.h"
#include "kzsys/language.h"
#include "kztgtboot/boot_dialogs.h"
#include "kzui/dialog.h"
#include "kzui/lockkeys.h"
#include "kzui/services.h"

namespace kzboardprog {
namespace {

constexpr const char* kKey = "Software\\Korvane\\Veltrix\\boardprog\\";

template <class W>
W* Id(W* w, int id) {
  kzui::set_control_id(w, id);
  return w;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

bool EqualNoCase(const std::string& a, const std::string& b) { return QString::compare(Q(a), Q(b), Qt::CaseInsensitive) == 0; }

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

}  // namespace

BoardprogWindow::BoardprogWindow(TextOf text, std::string root, const CommandLine& line, BoardUi& ui,
                                 kzsys::Sleeper& sleeper)
    : text_(std::move(text)), root_(std::move(root)), line_(line), ui_(ui) {
  engine_ = std::make_unique<CLoadEngine>(*this, *this, *this, sleeper, text_);
  engine_->SetProtocol(line.protocol);
  if (line.writeRequested)
    engine_->SetWriteByte(true, uint32_t(std::stoul(line.writeAddress, nullptr, 16)),
                          uint8_t(std::stoul(line.writeValue, nullptr, 16)));
  setWindowTitle(Q(text_(9008)));
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  // The placement kept at the last exit, when both values are there.
  {
    const std::string x = Setting("POSITION", "X"), y = Setting("POSITION", "Y");
    char* end = nullptr;
    const long left = x.empty() ? 0 : std::strtol(x.c_str(), &end, 10);
    const bool x_ok = !x.empty() && *end == 0;
    const long top = y.empty() ? 0 : std::strtol(y.c_str(), &end, 10);
    if (x_ok && !y.empty() && *end == 0) move(int(left), int(top));
  }
  auto action = [&](int textId, std::function<void()> run, int command = 0) {
    QString t = Q(text_(textId));
    const int tab = t.indexOf('\t');
    auto* a = new QAction(tab >= 0 ? t.left(tab) : t, this);
    if (tab >= 0) a->setShortcut(QKeySequence(t.mid(tab + 1)));
    if (command) {
      a->setData(command);
      a->setStatusTip(Q(text_(command)).section('\n', 0, 0));
    }
    connect(a, &QAction::triggered, this, std::move(run));
    return a;
  };
  QAction* select = action(32773, [this] { ChooseFile(); }, 32769);
  QAction* start = action(32774, [this] { Start(); }, 32768);
  QAction* about = action(32779, [this] { About(); }, 57664);
  QMenu* file = menuBar()->addMenu(Q(text_(32770)));
  file->addAction(select);
  file->addAction(start);
  file->addSeparator();
  file->addAction(action(32775, [this] { QMainWindow::close(); }));
  QToolBar* bar = addToolBar(QString());
  QMenu* view = menuBar()->addMenu(Q(text_(32771)));
  QAction* showBar = view->addAction(Q(text_(32776)));
  showBar->setCheckable(true);
  showBar->setChecked(true);
  connect(showBar, &QAction::toggled, bar, &QToolBar::setVisible);
  QAction* showStatus = view->addAction(Q(text_(32777)));
  showStatus->setCheckable(true);
  showStatus->setChecked(true);
  connect(showStatus, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
  QMenu* help = menuBar()->addMenu(Q(text_(32772)));
  help->addAction(action(32778, [] { kzui::show_help(0); }));
  help->addAction(about);
  bar->addAction(select);
  bar->addAction(start);
  bar->addSeparator();
  bar->addAction(about);
  statusBar()->showMessage(QString());
  kzui::add_lock_panes(statusBar());

  auto* form = Id(new QWidget, 1002);
  auto* layout = new QVBoxLayout(form);
  auto remember = [this](QWidget* w, int id) {
    controls_[id] = Id(w, id);
    return w;
  };
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(remember(new QLabel(Q(text_(2030))), 2030));
  file_ = static_cast<QComboBox*>(remember(new QComboBox, 2003));
  file_->setEditable(true);
  fileRow->addWidget(file_, 1);
  auto* refer = static_cast<QPushButton*>(remember(new QPushButton(Q(text_(2000))), 2000));
  fileRow->addWidget(refer);
  layout->addLayout(fileRow);
  auto* monitor = new QGroupBox(Q(text_(2040)));
  auto* mg = new QGridLayout(monitor);
  mg->addWidget(remember(new QLabel(Q(text_(2019))), 2019), 0, 0);
  ice_ = static_cast<QComboBox*>(remember(new QComboBox, 2018));
  mg->addWidget(ice_, 0, 1, 1, 3);
  mg->addWidget(remember(new QLabel(Q(text_(2022))), 2022), 1, 0);
  area_ = static_cast<QLineEdit*>(remember(new QLineEdit("0"), 2026));
  mg->addWidget(area_, 1, 1);
  mg->addWidget(remember(new QLabel(Q(text_(2020))), 2020), 1, 2);
  port_ = static_cast<QLineEdit*>(remember(new QLineEdit("0"), 2023));
  mg->addWidget(port_, 1, 3);
  mg->addWidget(remember(new QPushButton(Q(text_(2033))), 2033), 2, 0, 1, 4);
  layout->addWidget(monitor);
  auto* link = new QGroupBox(Q(text_(2041)));
  auto* lg = new QVBoxLayout(link);
  auto* kinds = new QGroupBox(Q(text_(2042)));
  auto* kg = new QHBoxLayout(kinds);
  rs_ = static_cast<QRadioButton*>(remember(new QRadioButton(Q(text_(2001))), 2001));
  lan_ = static_cast<QRadioButton*>(remember(new QRadioButton(Q(text_(2002))), 2002));
  usb_ = static_cast<QRadioButton*>(remember(new QRadioButton(Q(text_(2010))), 2010));
  usb_->hide();
  kg->addWidget(rs_);
  kg->addWidget(lan_);
  kg->addWidget(usb_);
  lg->addWidget(kinds);
  auto* rsGroup = remember(new QGroupBox(Q(text_(2005))), 2005);
  auto* rg = new QGridLayout(rsGroup);
  rg->addWidget(remember(new QLabel(Q(text_(2025))), 2025), 0, 0);
  baud_ = static_cast<QComboBox*>(remember(new QComboBox, 545));
  rg->addWidget(baud_, 0, 1);
  rg->addWidget(remember(new QLabel(Q(text_(2024))), 2024), 1, 0);
  com_ = static_cast<QComboBox*>(remember(new QComboBox, 544));
  com_->setEditable(true);
  rg->addWidget(com_, 1, 1);
  lg->addWidget(rsGroup);
  auto* lanGroup = remember(new QGroupBox(Q(text_(2007))), 2007);
  auto* ng = new QGridLayout(lanGroup);
  ng->addWidget(remember(new QLabel(Q(text_(2004))), 2008), 0, 0);
  host_ = static_cast<QComboBox*>(remember(new QComboBox, 2004));
  host_->setEditable(true);
  ng->addWidget(host_, 0, 1);
  lg->addWidget(lanGroup);
  layout->addWidget(link);
  auto* buttons = new QHBoxLayout;
  auto* startButton = static_cast<QPushButton*>(remember(new QPushButton(Q(text_(2006))), 2006));
  startButton->setDefault(true);
  buttons->addWidget(startButton);
  auto* erase = static_cast<QPushButton*>(remember(new QPushButton(Q(text_(2012))), 2012));
  buttons->addWidget(erase);
  layout->addLayout(buttons);
  setCentralWidget(form);
  // The labels' mnemonics lead to their controls.
  for (auto [label, control] : {std::pair{2030, 2003}, {2019, 2018}, {2022, 2026}, {2020, 2023}, {2025, 545},
                                {2024, 544}, {2008, 2004}})
    static_cast<QLabel*>(C(label))->setBuddy(C(control));

  connect(static_cast<QPushButton*>(C(2033)), &QPushButton::clicked, this, [this] { Detail(); });
  connect(refer, &QPushButton::clicked, this, [this] { ChooseFile(); });
  connect(startButton, &QPushButton::clicked, this, [this] { Start(); });
  connect(erase, &QPushButton::clicked, this, [this] { AllErase(); });
  connect(rs_, &QRadioButton::clicked, this, [this] { ChangeLink(0); });
  connect(lan_, &QRadioButton::clicked, this, [this] { ChangeLink(1); });
  connect(usb_, &QRadioButton::clicked, this, [this] { ChangeLink(2); });
  connect(ice_, &QComboBox::textActivated, this, [this](const QString& t) { ChangeIce(t); });
  connect(file_, &QComboBox::textActivated, this, [this](const QString& t) { ChangeFile(t); });
}

BoardprogWindow::~BoardprogWindow() = default;

void BoardprogWindow::SavePlacement() {
  if (isMinimized()) return;
  const QPoint at = frameGeometry().topLeft();
  WriteSettings([&] {
    WriteSetting("POSITION", "X", std::to_string(at.x()));
    WriteSetting("POSITION", "Y", std::to_string(at.y()));
  });
}

void BoardprogWindow::closeEvent(QCloseEvent* e) {
  SavePlacement();
  QMainWindow::closeEvent(e);
}

std::string FrameworkHelpPath(const std::string& program) {
  const size_t slash = program.find_last_of('/');
  const size_t dot = program.find_last_of('.');
  const bool has_ext = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_ext ? program.substr(0, dot) : program) + ".HLP";
}

std::string HelpFilePath(const std::string& framework_help, uint16_t language_id) {
  const size_t n = framework_help.size();
  if (n < 4 || QString::compare(Q(framework_help.substr(n - 4)), ".hlp", Qt::CaseInsensitive) != 0)
    return framework_help;
  if (kzsys::primary_language(language_id) == kzsys::primary_language(kzsys::kLangJapanese)) return framework_help;
  return framework_help.substr(0, n - 4) + "e" + framework_help.substr(n - 4);
}

std::string DocumentArgument(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (!a.empty() && a[0] != '-' && a[0] != '/') return a;
  return std::string();
}

bool BoardprogWindow::OpenDocument(const std::string& path) {
  std::error_code ec;
  const std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
  std::ifstream in(path, std::ios::binary);
  if (!in || std::filesystem::is_directory(path, ec)) {
    ui_.message(9022, Q(text_(9022)).arg(Q(path)).toStdString());
    return false;
  }
  std::vector<std::string> recent{full};
  for (int i = 1; i <= 4; ++i) {
    const std::string old = Setting("Recent File List", "File" + std::to_string(i));
    if (!old.empty() && old != full) recent.push_back(old);  // file names are case-sensitive here
  }
  WriteSettings([&] {
    for (size_t i = 0; i < 4 && i < recent.size(); ++i)
      WriteSetting("Recent File List", "File" + std::to_string(i + 1), recent[i]);
  });
  return true;
}

std::string BoardprogWindow::Setting(const char* section, const std::string& key) const {
  kzsettings::Value v;
  if (kzsettings::Registry::user().get(kzsettings::Root::current_user, std::string(kKey) + section, key, v) !=
      kzsettings::Status::ok)
    return std::string();
  return v.data;
}

void BoardprogWindow::WriteSetting(const char* section, const std::string& key, const std::string& value) {
  kzsettings::Registry& reg = kzsettings::Registry::user();
  if (reg.set(kzsettings::Root::current_user, std::string(kKey) + section, key, kzsettings::Value::sz(value)) !=
          kzsettings::Status::ok &&
      settingError_.empty())
    settingError_ = reg.error();
}

void BoardprogWindow::WriteSettings(const std::function<void()>& writes) {
  kzsettings::Registry& reg = kzsettings::Registry::user();
  settingError_.clear();
  {
    // One write of the store for the group, through its temporary and
    // rename: a failure keeps the settings file as it was.
    kzsettings::Registry::Batch batch(reg);
    writes();
    if (batch.commit() != kzsettings::Status::ok && settingError_.empty()) settingError_ = reg.error();
  }
  if (!settingError_.empty()) ui_.message(9024, Q(text_(9024)).arg(Q(settingError_)).toStdString());
  settingError_.clear();
}

void BoardprogWindow::History(QComboBox* box, const QString& text) {
  for (int i = box->count() - 1; i >= 0; --i)
    if (box->itemText(i) == text) box->removeItem(i);
  box->insertItem(0, text);
  box->setCurrentIndex(0);
}

const IceListEntry* BoardprogWindow::Ice() const {
  for (const IceListEntry& e : tables_.ices)
    if (Q(e.name) == ice_->currentText()) return &e;
  return nullptr;
}

bool BoardprogWindow::FirstDisplay() {
  for (int i = 1;; ++i) {
    const std::string f = Setting("File Name", "File" + std::to_string(i));
    if (f.empty()) break;
    file_->addItem(Q(f));
  }
  if (!line_.startFile.empty()) History(file_, Q(line_.startFile));
  tables_ = ReadDefinitionTables(root_);
  if (!tables_.missing.empty()) {
    startFailure_ = Q(text_(9023)).arg(Q(tables_.missing)).toStdString();
    ui_.message(9023, startFailure_);
    return false;
  }
  if (!tables_.complete()) {
    startFailure_ = text_(8018);
    ui_.message(8018, startFailure_);
    return false;
  }
  known_ = BuildKnownFiles(tables_);
  const std::string number = Setting("ICE", "ICENum");
  int chosen = -1;
  for (const IceListEntry& e : tables_.ices) {
    if (!e.name.empty() && e.name[0] == '*') continue;
    ice_->addItem(Q(e.name));
    if (!number.empty() && e.kind == std::atoi(number.c_str())) chosen = ice_->count() - 1;
  }
  ice_->setCurrentIndex(chosen >= 0 ? chosen : 0);
  if (const IceListEntry* e = Ice())
    for (const QString& r : Q(e->baudRates).split('/', Qt::SkipEmptyParts)) baud_->addItem(r);
  const std::string rate = Setting("RS232C", "Baudrate");
  baud_->setCurrentText(Q(rate.empty() ? "9600" : rate));
  for (const char* c : {"COM1", "COM2", "COM3", "COM4"}) com_->addItem(c);
  com_->setCurrentIndex(std::atoi(Setting("RS232C", "PortNum").c_str()) & 3);
  for (int i = 1;; ++i) {
    const std::string h = Setting("LAN Host Name", "HostName" + std::to_string(i));
    if (h.empty()) break;
    host_->addItem(Q(h));
  }
  linkKind_ = std::atoi(Setting("Commu Kind", "Kind").c_str());
  if (linkKind_ < 0 || linkKind_ > 2) linkKind_ = 0;
  LinkRule();
  port_->setText(Q(std::to_string(std::atoi(Setting("ICE", "PortNum").c_str()))));
  area_->setText(Q(std::to_string(std::atoi(Setting("ICE", "FPGAAreaNum").c_str()))));
  IceRule(false);
  LinkRule();
  KnownPreset();
  if (!file_->currentText().isEmpty()) FileRule();
  if (const IceListEntry* e = Ice()) engine_->SetIceKind(e->kind);
  return true;
}

void BoardprogWindow::LinkRule() {
  rs_->setChecked(linkKind_ == 0);
  lan_->setChecked(linkKind_ == 1);
  usb_->setChecked(linkKind_ == 2);
  for (int id : {545, 544, 2005, 2025, 2024}) C(id)->setEnabled(linkKind_ == 0);
  for (int id : {2004, 2007, 2008}) C(id)->setEnabled(linkKind_ == 1);
}

void BoardprogWindow::PortAreaVisible(bool shown, bool enabled) {
  for (int id : {2023, 2026, 2020, 2022}) {
    C(id)->setVisible(shown);
    C(id)->setEnabled(enabled);
  }
}

void BoardprogWindow::IceRule(bool change) {
  const std::string ice = ice_->currentText().toStdString();
  const bool flash = ice == "QE7320" || ice == "QE7250-01";
  const bool noLan = ice == "QE7250-05" || ice == "QE7330";
  const bool usb = flash || noLan;
  usb_->setVisible(usb);
  lan_->setVisible(!noLan);
  if (noLan && linkKind_ == 1) linkKind_ = 0;
  if (!usb && linkKind_ == 2) linkKind_ = 0;
  C(2033)->setEnabled(flash || ice == "QE7250-05");
  C(2012)->setVisible(flash || ice == "QE7250-05");
  if (change) {
    if (!usb) fileKind_ = 0;
    if (flash)
      PortAreaVisible(true, true);
    else if (noLan)
      PortAreaVisible(true, false);
    else
      PortAreaVisible(false, false);
  }
}

void BoardprogWindow::KnownPreset() {
  PortAreaVisible(false, C(2023)->isEnabled());
  const std::string file = file_->currentText().toStdString();
  if (file.empty()) return;
  const std::string name = BaseName(file);
  for (const KnownLoadFile& k : known_)
    if (EqualNoCase(k.file, name)) {
      area_->setText(Q(std::to_string(k.area)));
      port_->setText(Q(std::to_string(k.port)));
      return;
    }
}

void BoardprogWindow::FileRule() {
  const std::string ice = ice_->currentText().toStdString();
  const std::string file = file_->currentText().toStdString();
  if (file.empty()) return;
  if (ice != "QE7320" && ice != "QE7250-01" && ice != "QE7250-05") {
    PortAreaVisible(false, false);
    return;
  }
  engine_->SetFilePath(file);
  History(file_, Q(file));
  LoadFileInfo info;
  engine_->ReadFileInformation(info);
  fileKind_ = info.type == "MON" ? 1 : info.type == "FPGA" ? 2 : 0;
  if (fileKind_ == 0) {
    PortAreaVisible(false, false);
    return;
  }
  const std::string name = BaseName(file);
  for (const KnownLoadFile& k : known_) {
    if (k.file.empty()) break;
    if (!EqualNoCase(k.file, name)) continue;
    const bool mine = k.ice == ice;
    for (int id : {2026, 2022}) {
      C(id)->setVisible(true);
      C(id)->setEnabled(mine);
    }
    for (int id : {2023, 2020}) {
      C(id)->setVisible(fileKind_ == 2);
      C(id)->setEnabled(fileKind_ == 2 && mine);
    }
    return;
  }
}

void BoardprogWindow::ChangeIce(const QString& name) {
  ice_->setCurrentText(name);
  const QString rate = baud_->currentText();
  baud_->clear();
  if (const IceListEntry* e = Ice())
    for (const QString& r : Q(e->baudRates).split('/', Qt::SkipEmptyParts)) baud_->addItem(r);
  const int keep = baud_->findText(rate);
  baud_->setCurrentIndex(keep);
  IceRule(true);
  LinkRule();
  KnownPreset();
  if (!file_->currentText().isEmpty()) FileRule();
  if (const IceListEntry* e = Ice()) engine_->SetIceKind(e->kind);
}

void BoardprogWindow::ChangeLink(int kind) {
  linkKind_ = kind;
  LinkRule();
}

void BoardprogWindow::ChangeFile(const QString& path) {
  file_->setCurrentText(path);
  if (path.isEmpty()) return;
  KnownPreset();
  FileRule();
}

void BoardprogWindow::ChooseFile() {
  const std::string last = Setting("PATH INF", "Path");
  const size_t slash = last.find_last_of("/\\");
  const std::string chosen = ui_.openFile(slash == std::string::npos ? std::string() : last.substr(0, slash));
  if (!chosen.empty()) {
    engine_->SetFilePath(chosen);
    WriteSettings([&] { WriteSetting("PATH INF", "Path", chosen); });
    History(file_, Q(chosen));
    KnownPreset();
  }
  if (file_->currentText().isEmpty()) {
    PortAreaVisible(false, false);
    fileKind_ = 0;
    return;
  }
  FileRule();
}

void BoardprogWindow::ApplyLink() {
  if (linkKind_ == 0) {
    engine_->SetLink(Link::kSerial);
    engine_->SetBaudRate(baud_->currentText().toInt());
    engine_->SetComNumber(com_->currentIndex() + 1);
  } else if (linkKind_ == 1) {
    engine_->SetLink(Link::kLan);
    engine_->SetHostName(host_->currentText().toStdString());
    if (!host_->currentText().isEmpty()) History(host_, host_->currentText());
  } else {
    engine_->SetLink(Link::kUsb);
  }
}

void BoardprogWindow::Start() {
  ApplyLink();
  const QString file = file_->currentText();
  if (file.isEmpty()) {
    ui_.message(8003, text_(8003));
    ChooseFile();
    return;
  }
  engine_->SetFilePath(file.toStdString());
  History(file_, file);
  if (const IceListEntry* e = Ice()) engine_->SetIceKind(e->kind);
  engine_->SetPort(port_->text().toInt());
  engine_->SetArea(area_->text().toInt());
  engine_->SetFlashArea(area_->text().toInt());
  // A running load (or its 10 s initialisation wait) refuses another Start.
  if (busy_) return;
  busy_ = true;
  if (engine_->RunLoad() == 0) Save();
  busy_ = false;
}

void BoardprogWindow::Save() {
  WriteSettings([this] { SaveForm(); });
}

void BoardprogWindow::SaveForm() {
  for (int i = 0; i < file_->count() && i < 10; ++i)
    WriteSetting("File Name", "File" + std::to_string(i + 1), file_->itemText(i).toStdString());
  for (int i = 0; i < host_->count() && i < 10; ++i)
    WriteSetting("LAN Host Name", "HostName" + std::to_string(i + 1), host_->itemText(i).toStdString());
  WriteSetting("Commu Kind", "Kind", std::to_string(linkKind_));
  WriteSetting("RS232C", "Baudrate", baud_->currentText().toStdString());
  WriteSetting("RS232C", "PortNum", std::to_string(com_->currentIndex()));
  if (const IceListEntry* e = Ice()) WriteSetting("ICE", "ICENum", std::to_string(e->kind));
  WriteSetting("ICE", "PortNum", port_->text().toStdString());
  WriteSetting("ICE", "FPGAAreaNum", area_->text().toStdString());
}

void BoardprogWindow::AllErase() {
  ApplyLink();
  if (!ui_.ask(9015, text_(9015))) return;
  for (int flags : {8, 1, 2}) engine_->Erase(flags, 0);
}

void BoardprogWindow::About() {
  QDialog d(this);
  kzui::set_control_id(&d, 1000);
  d.setWindowTitle(Q(text_(1000)));
  auto* l = new QVBoxLayout(&d);
  l->addWidget(new QLabel(Q(text_(1011))));
  auto* ok = Id(new QPushButton(QStringLiteral("OK")), kzui::kIdOk);
  connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
  l->addWidget(ok);
  d.exec();
}

int BoardprogWindow::area() const { return area_->text().toInt(); }
void BoardprogWindow::setArea(int a) { area_->setText(QString::number(a)); }
void BoardprogWindow::setPort(int p) { port_->setText(QString::number(p)); }
std::string BoardprogWindow::iceName() const { return ice_->currentText().toStdString(); }
std::string BoardprogWindow::loadFile() const { return file_->currentText().toStdString(); }

void BoardprogWindow::Detail() {
  if (file_->currentText().isEmpty()) {
    ui_.message(8003, text_(8003));
    ChooseFile();
    return;
  }
  DetailDialog d(*this, text_);
  d.exec();
}

// ------------------------------------------------------------ dialog 1006
DetailDialog::DetailDialog(BoardprogWindow& w, TextOf text) : QDialog(&w), w_(w), text_(std::move(text)) {
  kzui::set_control_id(this, 1006);
  setWindowTitle(Q(text_(1006)));
  auto* l = new QVBoxLayout(this);
  auto* info = Id(new QGroupBox(Q(text_(2032))), 2032);
  auto* il = new QGridLayout(info);
  il->addWidget(Id(new QPushButton(Q(text_(2031))), 2031), 0, 0, 1, 3);
  il->addWidget(Id(new QLabel("Type"), 2028), 1, 0);
  il->addWidget(Id(new QLabel("FileID"), 2029), 1, 1);
  il->addWidget(Id(new QLabel("Version"), 2030), 1, 2);
  l->addWidget(info);
  auto* entries = Id(new QGroupBox(Q(text_(2021))), 2021);
  auto* el = new QVBoxLayout(entries);
  auto* get = Id(new QPushButton(Q(text_(2027))), 2027);
  el->addWidget(get);
  list_ = Id(new QTreeWidget, 2034);
  list_->setRootIsDecorated(false);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  QStringList headings;
  for (const auto& h : DetailHeadings(w_.fileKind())) headings << Q(h);
  list_->setHeaderLabels(headings);
  el->addWidget(list_);
  l->addWidget(entries);
  auto* close = Id(new QPushButton(Q(text_(2039))), kzui::kIdOk);
  l->addWidget(close);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(kzui::find_control_as<QPushButton>(this, 2031), &QPushButton::clicked, this, [this] { GetFileInformation(); });
  connect(get, &QPushButton::clicked, this, [this] { GetEntryInformation(); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    const auto items = list_->selectedItems();
    Select(items.isEmpty() ? -1 : list_->indexOfTopLevelItem(items.front()));
  });
  connect(list_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { DoubleClick(list_->indexOfTopLevelItem(item)); });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const DetailMenuState s = MenuState();
    QMenu menu(this);
    auto add = [&](int id, int textId, bool on) {
      QAction* a = menu.addAction(Q(text_(textId)));
      a->setEnabled(on);
      connect(a, &QAction::triggered, this, [this, id] { Menu(id); });
    };
    add(35774, 35774, s.erase);
    add(35775, 35775, s.allErase);
    menu.addSeparator();
    add(35776, 35776, s.changeMonitor);
    add(35779, 35779, s.configuration);
    menu.exec(list_->viewport()->mapToGlobal(at + QPoint(27, 9)));
  });
  GetFileInformation();
}

void DetailDialog::GetFileInformation() {
  const std::string ice = w_.iceName();
  const std::string file = w_.loadFile();
  if (file.empty()) return;
  QWidget* group = kzui::find_control(this, 2032);
  auto* type = kzui::find_control_as<QLabel>(this, 2028);
  auto* id = kzui::find_control_as<QLabel>(this, 2029);
  auto* version = kzui::find_control_as<QLabel>(this, 2030);
  if (ice != "QE7320" && ice != "QE7250-01" && ice != "QE7250-05") {
    for (QWidget* c : {group, static_cast<QWidget*>(type), static_cast<QWidget*>(id), static_cast<QWidget*>(version)})
      c->setEnabled(false);
    return;
  }
  w_.engine().SetFilePath(file);
  LoadFileInfo info;
  w_.engine().ReadFileInformation(info);
  w_.setFileKind(info.type == "FPGA" ? 2 : 1);
  group->setEnabled(true);
  type->setEnabled(true);
  type->setText("Type:" + Q(info.type));
  const bool fpga = w_.fileKind() == 2;
  id->setEnabled(!fpga);
  version->setEnabled(!fpga);
  if (!fpga) {
    id->setText(QString::asprintf("ID:%04x", unsigned(info.id) & 0xFFFF));
    version->setText(QString::asprintf("Version:%02d.%02d.%02d", info.major, info.minor, info.level));
  }
}

void DetailDialog::GetEntryInformation() {
  w_.ApplyLinkSettings();
  Registration r;
  if (w_.engine().ReadRegistrationLists(r) != 0) return;
  const std::string ice = w_.iceName();
  if (ice != "QE7320" && ice != "QE7250-01" && ice != "QE7250-05") return;
  const auto headings = DetailHeadings(w_.fileKind());
  QStringList labels;
  for (const auto& h : headings) labels << Q(h);
  list_->clear();
  list_->setHeaderLabels(labels);
  const int widths[2][4] = {{70, 50, 50, 100}, {50, 50, 70, 100}};
  for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, widths[w_.fileKind() == 2][c]);
  rows_ = DetailRows(w_.fileKind(), ice, r);
  for (const DetailRow& row : rows_) {
    QStringList cells;
    for (const auto& c : row) cells << Q(c);
    list_->addTopLevelItem(new QTreeWidgetItem(cells));
  }
  selected_ = -1;
}

std::vector<DetailRow> DetailDialog::Rows() const { return rows_; }

const DetailRow* DetailDialog::Selected() const {
  return selected_ >= 0 && selected_ < int(rows_.size()) ? &rows_[size_t(selected_)] : nullptr;
}

void DetailDialog::Select(int row) {
  selected_ = row;
  const DetailRow* r = Selected();
  if (!r) return;
  if (w_.fileKind() == 2) {
    w_.setArea(std::atoi((*r)[0].c_str()));
    w_.setPort(std::atoi((*r)[1].c_str()));
  } else if ((*r)[0] == "MON") {
    w_.setArea(std::atoi((*r)[1].c_str()));
  }
}

DetailMenuState DetailDialog::MenuState() const { return DetailMenu(w_.fileKind(), Selected()); }

void DetailDialog::DoubleClick(int row) {
  Select(row);
  const DetailRow* r = Selected();
  if (!r) return;
  const DetailRow copy = *r;
  CLoadEngine& e = w_.engine();
  w_.ApplyLinkSettings();
  if (w_.fileKind() == 2) e.SetArea(std::atoi(copy[0].c_str()));
  if (w_.ui().ask(9009, text_(9009))) {
    if (w_.fileKind() == 2) e.Erase(16, 0);
    else if (copy[0] == "CMN") e.Erase(1, 0);
    else if (copy[0] == "SUB") e.Erase(32, 0);
    else if (copy[0] == "MON") e.Erase(4, uint16_t(std::stoul(copy[2], nullptr, 16)));
  } else if (copy[0] == "MON" && w_.ui().ask(9012, text_(9012))) {
    e.ChangeMonitor(uint16_t(std::stoul(copy[2], nullptr, 16)));
  }
  GetEntryInformation();
}

void DetailDialog::Menu(int command) {
  const DetailRow* r = Selected();
  const DetailRow copy = r ? *r : DetailRow{};
  CLoadEngine& e = w_.engine();
  w_.ApplyLinkSettings();
  switch (command) {
    case 35774:
      if (!r) return;
      if (w_.fileKind() == 2) e.SetArea(std::atoi(copy[0].c_str()));
      if (w_.ui().ask(9009, text_(9009))) {
        if (w_.fileKind() == 2) e.Erase(16, 0);
        else if (copy[0] == "CMN") e.Erase(1, 0);
        else if (copy[0] == "SUB") e.Erase(32, 0);
        else if (copy[0] == "MON") e.Erase(4, uint16_t(std::stoul(copy[2], nullptr, 16)));
      }
      GetEntryInformation();
      return;
    case 35775:
      if (w_.fileKind() == 2) {
        if (w_.ui().ask(9013, text_(9013))) e.Erase(8, 0);
      } else if (w_.ui().ask(9014, text_(9014))) {
        e.Erase(1, 0);
        e.Erase(2, 0);
      }
      GetEntryInformation();
      return;
    case 35776:
      if (r && copy[0] == "MON" && w_.ui().ask(9012, text_(9012))) e.ChangeMonitor(uint16_t(std::stoul(copy[2], nullptr, 16)));
      return;
    case 35779:
      if (r && w_.ui().ask(9016, text_(9016))) {
        e.SetArea(std::atoi(copy[0].c_str()));
        e.Configure();
      }
      GetEntryInformation();
      return;
    default:
      return;
  }
}

// ------------------------------------------------------------ the engine's windows
void BoardprogWindow::open(const std::string& text) {
  auto dialog = std::make_unique<kztgtboot::ProgressDialog>(Q(text_(1004)), Q(text_(2011)), this);
  dialog->SetText(Q(text));
  bar_ = dialog.get();
  progress_ = std::move(dialog);
  progress_->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::processEvents();
}
void BoardprogWindow::set(int percent) {
  if (bar_) bar_->SetPercent(percent);
}
// The engine asks once a record line or block; one pass of the event loop
// costs about what a line's exchange does (1.5 us), so the window's events
// (the Abort button, the bar's repaint) are taken at most every 10 ms.
bool BoardprogWindow::abortPressed() {
  const uint64_t now = kzsys::monotonic_ms();
  if (now - lastEvents_ >= kEventsEveryMs) {
    QApplication::processEvents();
    lastEvents_ = now;
  }
  return bar_ && bar_->TakeAbort();
}
void BoardprogWindow::close() {
  if (!progress_) return;
  progress_.reset();
  bar_ = nullptr;
  QApplication::restoreOverrideCursor();
}
void BoardprogWindow::initWaitOpen() {
  initWait_ = std::make_unique<QDialog>(this);
  kzui::set_control_id(initWait_.get(), 1005);
  auto* l = new QVBoxLayout(initWait_.get());
  l->addWidget(new QLabel(Q(text_(1005))));
  initWait_->show();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::processEvents();
}
void BoardprogWindow::initWaitClose() {
  if (!initWait_) return;
  initWait_.reset();
  QApplication::restoreOverrideCursor();
}

}  // namespace kzboardprog

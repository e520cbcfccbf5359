// lanset's window on Qt.
#include "kzlanset/lanset_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "kzsys/files.h"
#include "kztargetdef/targetdef.h"
#include "kzsys/string_table.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzlanset {
namespace {

// Builds lanset's windows in code and moves values between their controls and one LanSettings,
// which LansetWindow owns and CommDialog edits by reference. SetModels fills the model list, Read
// stores the chosen name, calls ReadSettings and has ShowRecord fill the fields, and Set checks
// the fields with CheckForm before WriteSettings sends them. Set does nothing until a read has
// succeeded. Controls and commands are found by number through two maps that the constructor
// fills, so an id has to be entered there before other methods use it. The window keeps a
// reference to its LansetTexts, which must outlive it.
template <class W>
W* Id(W* w, int id) {
  // Handing back the same pointer with its own type lets a control be created, numbered and put in
  // a layout in one expression.
  kzui::set_control_id(w, id);
  return w;
}

}  // namespace

// 3023, 3024 and 3026 are command numbers as well as text ids: the text under a command's own
// number is its status bar prompt, while its captions have other ids. In 8010 the %1 marks where
// LoadModels puts the path.
LansetTexts::LansetTexts()
    : texts_{{100, "設定(&F)"},
             {101, "表示(&V)"},
             {102, "ﾍﾙﾌﾟ(&H)"},
             {103, "設定状態の読み出し(&R)"},
             {104, "設定(&S)"},
             {105, "通信の設定(&C)..."},
             {106, "アプリケーションの終了(&X)"},
             {107, "ツールバー(&T)"},
             {108, "ステータスバー(&S)"},
             {109, "トピックの検索(&H)"},
             {110, "バージョン情報(&A)..."},
             {111, "通信の設定(&M)..."},
             {112, "読み出し(&R)"},
             {113, "設定(&S)"},
             {1000, "バージョン情報"},
             {1001, "LANアドレスの設定"},
             {1002, "通信の設定"},
             {3002, "RS232C"},
             {3004, "LAN"},
             {3008, "Universal"},
             {3009, "シリアル"},
             {3010, "Local"},
             {3012, "MAC address"},
             {3013, "LAN"},
             {3014, "Kind(&K)"},
             {3016, "ユニバーサルアドレス"},
             {3017, "ローカルアドレス"},
             {3018, "IPアドレス"},
             {3019, "PORTアドレス"},
             {3021, "ICE"},
             {3023, "通信の設定を行います"},
             {3024, "現在の設定状態をｴﾐｭﾚｰﾀから読み出します"},
             {3025, "ICEの設定"},
             {3026, "ｴﾐｭﾚｰﾀへ設定します"},
             {3028, "USB"},
             {3030, "サブネットマスク"},
             {3032, "ポート"},
             {3033, "ボーレート"},
             {3035, "ホスト名"},
             {8002, "ローカルアドレスの指定に誤りがあります。"},
             {8003, "IPアドレスの指定に誤りがあります。"},
             {8004, "PORTアドレスの指定に誤りがあります。"},
             {8005, "設定が終了しました。エミュレータをリセットすると設定値が有効となります。"},
             {8006, "通信エラーが発生しました。"},
             {8007, "サブネットマスクの指定に誤りがあります。"},
             {8008, "ロードに失敗しました\n"},
             {8009, "デバッグ環境定義ファイルの読み込みに失敗しました。"},
             {8010, "%1\nファイルが見つかりません。"},
             {32768, "LANｱﾄﾞﾚｽの設定状態をｴﾐｭﾚｰﾀから読み出します"},
             {32769, "LANｱﾄﾞﾚｽをｴﾐｭﾚｰﾀへ設定します"},
             {32770, "通信の設定を行います"},
             {57344, "LAN Address"},
             {57345, "lanset バージョン 6.0.0.0"}} {}

// Either the whole file is taken or nothing changes: the lines go to a map of their own, and
// texts_ is replaced after reading and parsing have both succeeded. After a failure the Japanese
// texts still stand, so main can show message 8008 from this same object.
bool LansetTexts::LoadEnglish(const std::string& path) {
  std::string data;
  if (!kzsys::read_file(path, data)) return false;
  std::map<int, std::string> english = texts_;
  std::map<int, std::string> read;
  // emplace keeps the first text of a repeated id and returns false for the second, which tells
  // the parser of the duplicate.
  auto add = [&](uint32_t id, const std::string& text) { return read.emplace(int(id), text).second; };
  if (!kzsys::parse_string_table(data, path, add, nullptr)) return false;
  // Laid over a copy of the current texts, so an id that the file lacks keeps its Japanese text.
  for (const auto& [id, text] : read) english[id] = text;
  texts_ = std::move(english);
  return true;
}

// An unknown id gives an empty string, not an error; a command without a text under its own number
// thus gets an empty prompt.
QString LansetTexts::Text(int id) const {
  const auto it = texts_.find(id);
  return it == texts_.end() ? QString() : QString::fromStdString(it->second);
}

// Keeps the folder with its slash and replaces the program's name: "/opt/kv/bin/lanset" has its
// last slash at 11, so 12 characters stay and "lanset.HLP" follows. Without a slash the bare file
// name is returned, relative to the current directory.
std::string LansetHelpFile(const std::string& program, bool english) {
  const size_t slash = program.find_last_of('/');
  return (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) +
         (english ? "lansetE.HLP" : "lanset.HLP");
}

// ------------------------------------------------------------ dialog 1002
CommDialog::CommDialog(const LansetTexts& t, LanSettings& s, const LanModelEntry* model, QWidget* parent)
    : QDialog(parent), settings_(s), kind_(s.linkKind) {
  kzui::set_control_id(this, 1002);
  setWindowTitle(t.Text(1002));
  // The tests run in order, so the first that fits decides: no model or no serial gives 1, serial
  // with LAN gives 0 whatever USB says, serial with USB alone gives 2, and serial alone gives 3.
  const int capability = !model || !model->serial ? 1 : model->lan ? 0 : model->usb ? 2 : 3;
  auto* layout = new QVBoxLayout(this);
  auto* links = new QHBoxLayout;
  serial_ = Id(new QRadioButton(t.Text(3002)), 3002);
  usb_ = Id(new QRadioButton(t.Text(3028)), 3028);
  lan_ = Id(new QRadioButton(t.Text(3004)), 3004);
  lan_->hide();  // the TCP link is never chosen here
  links->addWidget(serial_);
  links->addWidget(usb_);
  links->addWidget(lan_);
  // The inner layout and its buttons had no parent until now; adding it gives them to the dialog,
  // which deletes them. Sharing that parent also makes the radio buttons exclude each other.
  layout->addLayout(links);
  auto* serialGroup = Id(new QGroupBox(t.Text(3009)), 3009);
  auto* sg = new QGridLayout(serialGroup);
  sg->addWidget(Id(new QLabel(t.Text(3033)), 3033), 0, 0);
  baud_ = Id(new QComboBox, 545);
  sg->addWidget(baud_, 0, 1);
  sg->addWidget(Id(new QLabel(t.Text(3032)), 3032), 1, 0);
  port_ = Id(new QComboBox, 544);
  sg->addWidget(port_, 1, 1);
  serialGroup_ = serialGroup;
  layout->addWidget(serialGroup);
  auto* hostGroup = Id(new QGroupBox(t.Text(3013)), 3013);
  auto* hg = new QGridLayout(hostGroup);
  hg->addWidget(Id(new QLabel(t.Text(3035)), 3035), 0, 0);
  // Choose keeps this field's group hidden, but accept still reads the field, so it has to start
  // with the present host for OK to leave that unchanged.
  host_ = Id(new QLineEdit(QString::fromStdString(s.host)), 3007);
  hg->addWidget(host_, 0, 1);
  hostGroup_ = hostGroup;
  layout->addWidget(hostGroup);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Id(buttons->button(QDialogButtonBox::Ok), kzui::kIdOk);
  Id(buttons->button(QDialogButtonBox::Cancel), kzui::kIdCancel);
  // accept is virtual, so this connection reaches CommDialog::accept and the settings are stored
  // before the dialog closes.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  const QString rates = QString::fromStdString(model ? model->baudRates : std::string());
  // "9600/19200" becomes two items. Empty parts are skipped, so an empty list of rates leaves the
  // box empty.
  for (const QString& r : rates.split('/', Qt::SkipEmptyParts)) baud_->addItem(r);
  const int current = baud_->findText(QString::fromStdString(s.baud));
  // A rate the model does not offer falls back to the last one listed: with "9600/19200" and a
  // stored 115200, findText gives -1 and index 1, 19200, is chosen. For an empty box the result is
  // -1, which means no selection.
  baud_->setCurrentIndex(current >= 0 ? current : baud_->count() - 1);
  for (const char* p : {"COM1", "COM2", "COM3", "COM4"}) port_->addItem(p);
  const int port = port_->findText(QString::fromStdString(s.serialPort));
  // A port that is not in the list leaves COM1 selected, because a combo box selects the first
  // item it receives.
  if (port >= 0) port_->setCurrentIndex(port);
  if (capability == 3) usb_->setEnabled(false);
  // A stored link that can't be picked here becomes serial before Choose runs, so the buttons, the
  // visible group and the value that accept stores agree.
  if (kind_ == kLinkUsb && capability == 3) kind_ = kLinkSerial;
  if (kind_ == kLinkTcp) kind_ = kLinkSerial;
  Choose(kind_);
  // clicked is sent for the user's clicks and not for setChecked, so Choose can set the buttons
  // without calling itself again.
  connect(serial_, &QRadioButton::clicked, this, [this] { Choose(kLinkSerial); });
  connect(usb_, &QRadioButton::clicked, this, [this] { Choose(kLinkUsb); });
}

void CommDialog::Choose(int kind) {
  kind_ = kind;
  // Qt ignores unchecking the checked button of an exclusive set. Going from serial to USB, this
  // line has no effect and the next one, by checking USB, clears serial.
  serial_->setChecked(kind == kLinkSerial);
  usb_->setChecked(kind == kLinkUsb);
  serialGroup_->setVisible(kind == kLinkSerial);
  hostGroup_->setVisible(false);
}

// The one place where the dialog changes the shared settings. Cancel goes to reject and leaves
// them as they were, even after Choose has changed kind_.
void CommDialog::accept() {
  settings_.linkKind = kind_;
  settings_.baud = baud_->currentText().toStdString();
  settings_.serialPort = port_->currentText().toStdString();
  settings_.host = host_->text().toStdString();
  QDialog::accept();
}

// ------------------------------------------------------------ main window
LansetWindow::LansetWindow(const LansetTexts& t, std::string root, std::string usbLibrary, LansetMessage message)
    : texts_(t), root_(std::move(root)), message_(std::move(message)) {
  settings_.usbLibrary = std::move(usbLibrary);
  setWindowTitle(t.Text(57344));
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  // Makes a command from its number and its caption's text id. The number is also stored as the
  // action's data, by which the tests find it, and as its key in actions_. For example (3024, 103)
  // shows text 103 in the menu and text 3024 as the prompt.
  auto action = [&](int id, int text, std::function<void()> run) {
    auto* a = new QAction(t.Text(text), this);
    a->setData(id);
    a->setStatusTip(t.Text(id));
    connect(a, &QAction::triggered, this, std::move(run));
    actions_[id] = a;
    return a;
  };
  QMenu* file = menuBar()->addMenu(t.Text(100));
  file->addAction(action(3024, 103, [this] { Read(); }));
  file->addAction(action(3026, 104, [this] { Set(); }));
  file->addAction(action(3023, 105, [this] { Communication(); }));
  file->addSeparator();
  file->addAction(action(57665, 106, [this] { close(); }));
  QMenu* view = menuBar()->addMenu(t.Text(101));
  QToolBar* bar = addToolBar(QString());
  QAction* showBar = view->addAction(t.Text(107));
  showBar->setCheckable(true);
  showBar->setChecked(true);
  connect(showBar, &QAction::toggled, bar, &QToolBar::setVisible);
  QAction* showStatus = view->addAction(t.Text(108));
  showStatus->setCheckable(true);
  showStatus->setChecked(true);
  connect(showStatus, &QAction::toggled, statusBar(), &QStatusBar::setVisible);
  QMenu* help = menuBar()->addMenu(t.Text(102));
  help->addAction(action(57667, 109, [] { kzui::show_help(0); }));
  help->addAction(action(57664, 110, [this] { About(); }));
  // The tool bar gets the same QAction objects as the menu, so enabling or disabling a command
  // acts on both at once.
  bar->addAction(actions_[3023]);
  bar->addAction(actions_[3024]);
  bar->addAction(actions_[3026]);
  bar->addSeparator();
  bar->addAction(actions_[57664]);
  statusBar()->showMessage(QString());

  auto* form = Id(new QWidget, 1001);
  auto* layout = new QVBoxLayout(form);
  auto* ice = Id(new QGroupBox(t.Text(3025)), 3025);
  auto* ig = new QHBoxLayout(ice);
  ig->addWidget(Id(new QLabel(t.Text(3021)), 3021));
  models_ = Id(new QComboBox, 3031);
  ig->addWidget(models_, 1);
  layout->addWidget(ice);
  auto* mac = Id(new QGroupBox(t.Text(3012)), 3012);
  auto* mg = new QGridLayout(mac);
  auto* kind = Id(new QGroupBox(t.Text(3014)), 3014);
  auto* kg = new QHBoxLayout(kind);
  universalKind_ = Id(new QRadioButton(t.Text(3008)), 3008);
  localKind_ = Id(new QRadioButton(t.Text(3010)), 3010);
  kg->addWidget(universalKind_);
  kg->addWidget(localKind_);
  mg->addWidget(kind, 0, 0, 1, 2);
  // Enters the label and the field in controls_ under their own ids, which lets Edit find the
  // field and lets both be enabled by number.
  auto row = [&](QGridLayout* g, int r, int label, int edit) {
    auto* l = Id(new QLabel(t.Text(label)), label);
    auto* e = Id(new QLineEdit, edit);
    g->addWidget(l, r, 0);
    g->addWidget(e, r, 1);
    controls_[label] = l;
    controls_[edit] = e;
  };
  row(mg, 1, 3016, 3001);
  // Has to follow the row that creates 3001, since Edit looks it up in controls_. The universal
  // address is shown for information; Set does not read it.
  Edit(3001)->setReadOnly(true);
  row(mg, 2, 3017, 3003);
  layout->addWidget(mac);
  auto* address = new QGridLayout;
  row(address, 0, 3018, 3005);
  row(address, 1, 3019, 3006);
  row(address, 2, 3030, 3022);
  layout->addLayout(address);
  auto* buttons = new QHBoxLayout;
  for (const auto& [id, caption] : {std::pair{3023, 111}, {3024, 112}, {3026, 113}}) {
    auto* b = Id(new QPushButton(t.Text(caption)), id);
    // A click triggers the menu's action, so button, menu and tool bar run the same code. actions_
    // must therefore be filled before this loop.
    connect(b, &QPushButton::clicked, actions_[id], &QAction::trigger);
    buttons->addWidget(b);
    controls_[id] = b;
  }
  layout->addLayout(buttons);
  // These four were built without row and are entered by hand. The loop below uses each id without
  // a check, and operator[] would add a null pointer for one that is not there.
  controls_[3012] = mac;
  controls_[3014] = kind;
  controls_[3008] = universalKind_;
  controls_[3010] = localKind_;
  setCentralWidget(form);
  connect(universalKind_, &QRadioButton::clicked, this, [this] { ChooseKind(0); });
  connect(localKind_, &QRadioButton::clicked, this, [this] { ChooseKind(1); });
  // Until a read: only the model, the communication and the read.
  for (int id : {3012, 3014, 3008, 3010, 3016, 3001, 3017, 3003, 3018, 3005, 3019, 3006, 3030, 3022, 3026})
    controls_[id]->setEnabled(false);
  // The loop above disabled the push button 3026 alone; with readDone_ still false this disables
  // its action too.
  UpdateCommands();
  // The frame is created 700 by 400 larger than it needs, then shrunk to
  // fit the form, and has no sizing border.
  resize(sizeHint() + QSize(700, 400));
  // boundedTo takes the smaller width and height: for a hint of 400 by 300 the frame is first 1100
  // by 700, then 400 by 300 again. A fixed size sets minimum and maximum alike, so the whole form
  // must be in place by now.
  setFixedSize(size().boundedTo(sizeHint()));
}

// The cast is unchecked, so the id must be one that row created as a field: 3001, 3003, 3005, 3006
// or 3022.
QLineEdit* LansetWindow::Edit(int id) { return static_cast<QLineEdit*>(controls_[id]); }

// The push button is a widget apart from the action, so both have to be switched.
void LansetWindow::UpdateCommands() {
  actions_[3026]->setEnabled(readDone_);
  controls_[3026]->setEnabled(readDone_);
}

// Looks for the definition files before reading them, so that a missing file can be named by its
// path in 8010; 8009 is left for files that are there but yield no model. startFailure_ is set
// before the message goes out.
bool LansetWindow::LoadModels() {
  const std::string missing = kztargetdef::MissingDefinitionFile(root_, {"352", "733", "604"});
  if (!missing.empty()) {
    startFailure_ = texts_.Text(8010).arg(QString::fromStdString(missing));
    message_(8010, startFailure_);
    return false;
  }
  std::vector<LanModelEntry> models = ReadModelList(root_);
  if (models.empty()) {
    startFailure_ = texts_.Text(8009);
    message_(8009, startFailure_);
    return false;
  }
  SetModels(std::move(models));
  return true;
}

// Entries without a name stay in settings_.models but not in the list, so a row number in the box
// is no index into the vector. With no named model the index becomes -1, no selection.
void LansetWindow::SetModels(std::vector<LanModelEntry> models) {
  settings_.models = std::move(models);
  models_->clear();
  for (const LanModelEntry& e : settings_.models)
    if (!e.name.empty()) models_->addItem(QString::fromStdString(e.name));
  models_->setCurrentIndex(models_->count() - 1);
}

// Stores the name, not the row. Communication and Read call this, so a new pick in the list
// reaches the settings with the next of these two commands.
void LansetWindow::ChooseModel() { settings_.chosen = models_->currentText().toStdString(); }

void LansetWindow::Communication() {
  // The choice is stored first because chosenEntry below has to give the dialog the model now
  // shown.
  ChooseModel();
  CommDialog d(texts_, settings_, settings_.chosenEntry(), this);
  d.exec();
}

void LansetWindow::Read() {
  ChooseModel();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = ReadSettings(settings_);
  // Restored before any message box opens, or the wait cursor would stay over it.
  QApplication::restoreOverrideCursor();
  if (!ok) {
    message_(8006, texts_.Text(8006));
    return;
  }
  // Set after success and not cleared by a later failing read, which leaves the fields, the last
  // record and the set command as they were.
  readDone_ = true;
  ShowRecord();
  UpdateCommands();
}

void LansetWindow::ShowRecord() {
  const LanAddressRecord& r = settings_.read;
  // Protocol 1 is the one whose record has a choice of MAC kind but no mask to edit; in the other
  // case the mask is live and the kind is fixed to universal.
  const bool command = settings_.protocol() == 1;
  Edit(3001)->setText(QString::fromStdString(FormatMac(r.universal)));
  Edit(3003)->setText(QString::fromStdString(FormatMac(r.local)));
  Edit(3005)->setText(QString::fromStdString(FormatDotted(r.ip)));
  Edit(3006)->setText(QString::fromStdString(FormatPort(r.port)));
  Edit(3022)->setText(QString::fromStdString(FormatDotted(r.mask)));
  for (int id : {3005, 3006, 3016, 3018, 3019, 3012, 3014, 3008}) controls_[id]->setEnabled(true);
  if (command) {
    universalKind_->setChecked(r.macKind == 0);
    localKind_->setChecked(r.macKind == 1);
    controls_[3010]->setEnabled(true);
    // Just the address of the kind in force is enabled: with macKind 1 the local field can be
    // edited and the universal one is greyed.
    controls_[3001]->setEnabled(r.macKind == 0);
    controls_[3003]->setEnabled(r.macKind == 1);
    controls_[3017]->setEnabled(true);
    Edit(3022)->clear();
    controls_[3022]->setEnabled(false);
    controls_[3030]->setEnabled(false);
  } else {
    // Checking this clears a local kind left from an earlier read, so Set sends macKind 0.
    universalKind_->setChecked(true);
    controls_[3010]->setEnabled(false);
    controls_[3001]->setEnabled(true);
    Edit(3003)->clear();
    controls_[3003]->setEnabled(false);
    controls_[3017]->setEnabled(false);
    controls_[3022]->setEnabled(true);
    controls_[3030]->setEnabled(true);
  }
}

// Choosing local puts back the address from the last read, so text typed there before is lost.
// Choosing universal leaves the local text and just disables its field.
void LansetWindow::ChooseKind(int kind) {
  controls_[3001]->setEnabled(kind == 0);
  if (kind == 1) Edit(3003)->setText(QString::fromStdString(FormatMac(settings_.read.local)));
  controls_[3003]->setEnabled(kind == 1);
}

void LansetWindow::Set() {
  if (!readDone_) return;
  FormTexts t;
  t.local = Edit(3003)->text().toStdString();
  t.ip = Edit(3005)->text().toStdString();
  t.port = Edit(3006)->text().toStdString();
  t.mask = Edit(3022)->text().toStdString();
  t.macKind = localKind_->isChecked() ? 1 : 0;
  int field = 0;
  // CheckForm returns 0 when the texts are good and has then filled settings_.write, which
  // WriteSettings sends. Otherwise it returns the message's id and puts the faulty field's id in
  // field: "12x" as the port gives 8004, and nothing is sent.
  if (const int bad = CheckForm(t, settings_.protocol(), settings_.write, field)) {
    message_(bad, texts_.Text(bad));
    controls_[field]->setFocus();
    Edit(field)->selectAll();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool ok = WriteSettings(settings_);
  QApplication::restoreOverrideCursor();
  message_(ok ? 8005 : 8006, texts_.Text(ok ? 8005 : 8006));
}

// exec blocks until the box closes, so lansetshot queues its picture before calling this and finds
// the box by its title, text 1000.
void LansetWindow::About() {
  QDialog d(this);
  kzui::set_control_id(&d, 1000);
  d.setWindowTitle(texts_.Text(1000));
  auto* l = new QVBoxLayout(&d);
  l->addWidget(new QLabel(texts_.Text(57345)));
  auto* ok = Id(new QPushButton(QStringLiteral("OK")), kzui::kIdOk);
  connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
  l->addWidget(ok);
  d.exec();
}

}  // namespace kzlanset

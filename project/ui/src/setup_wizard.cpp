// The setup wizard and its session dialog.
#include "kzprjmod/setup_wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <set>

#include "kzbld/cpuinfo.h"
#include "kzbld/setup.h"
#include "kzbld/texts.h"
#include "kzopt/paths.h"
#include "kzprj/message.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "kzui/dialog.h"
#include "svc_common.h"
#include "dialog_rows.h"

namespace kzprjmod {

namespace {

// Leads the user through a chain of pages that edit one setup record, then writes that record back
// to its file. RunSetupWizard reads the record and opens the sheet on it; go_next and go_back
// choose the next page from the debugger kind and the feature bits of the CPU information, and
// activate shows it and loads its controls. Some choices reach the record on Next already, the
// rest when finish calls store_pages and then apply_variant. The file is written only after the
// sheet ends with OK, so Cancel drops whatever the pages changed in the record.
bool wiz_japanese() { return CManagerModule::instance().language() == 17; }
QString wiz_text(const char* ja, const char* en) { return QString::fromUtf8(wiz_japanese() ? ja : en); }
// A text of the module's table; without the table, the fallback of the
// interface's language.
QString wiz_string(uint32_t id, const char* ja, const char* en) {
  return QString::fromStdString(ModuleText(id, wiz_japanese() ? ja : en));
}

// The values are also the page indexes in the stack, so build_pages must create the pages in this
// order. Next and Back step by one from them unless a case says otherwise, activate and finish
// compare them as ranges, and kPgPages sizes shown_.
enum WizPage { kPgStart, kPgKind, kPgVariant, kPgMonitor, kPgDevice, kPgClock, kPgStartBatch, kPgTarget, kPgSession, kPgEnd, kPgPages };
// The pages still to be completed: kind, variant, device, monitor.
constexpr int kPendKind = 1, kPendVariant = 2, kPendDevice = 4, kPendMonitor = 8;


// The session dialog's boxes in their order, with the setup record's flag
// each one is bound to.
struct WizSessionBox {
  const char* ja;
  const char* en;
  int flag;
};
// The box order differs from the flag order: the third box, Execution at index 2, reads and writes
// flag 5. The ten entries cover flags 0 to 9 once each; flag 10 has no box.
const WizSessionBox kSessionBoxes[10] = {
    {"ｳｨﾝﾄﾞｳ(&W)", "&Window", 0},        {"ﾏｯﾌﾟ(&M)", "&Map", 2},          {"実行(&E)", "&Execution", 5},
    {"ｳｫｯﾁ(&A)", "W&atch", 4},           {"基数(&D)", "Ra&dix", 3},        {"ﾓﾆﾀﾘﾝｸﾞ(&O)", "M&onitoring", 8},
    {"ﾊﾟｽ(&P)", "&Path", 1},             {"ﾌﾞﾚｰｸ(&B)", "&Break", 6},       {"ｴﾐｭﾚｰｼｮﾝ(&U)", "Em&ulation", 7},
    {"ｴﾗｰ(&R)", "E&rror", 9}};

// Dialog 5263: the ten session flags of a copy.
class CWizSessionDialog : public kzui::Dialog {
 public:
  CWizSessionDialog(const bool* flags, QWidget* parent) : kzui::Dialog(parent) {
    // Eleven flags are copied although ten have a box, so that flag 10 goes back to the caller
    // with the value it came with.
    for (int i = 0; i < 11; ++i) flags_[i] = flags[i];
  }
  const bool* flags() const { return flags_; }

 protected:
  void build() override {
    kzui::set_control_id(this, 5263);
    setWindowTitle(wiz_text("ｾｯｼｮﾝの設定", "Session Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(wiz_text("起動直後に復元するｾｯｼｮﾝを選択してください",
                                          "Choose the sessions restored right after start"),
                                 this));
    auto* grid = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
      boxes_[i] = new QCheckBox(wiz_text(kSessionBoxes[i].ja, kSessionBoxes[i].en), this);
      kzui::set_control_id(boxes_[i], kWizSessionBox + i);
      // Two columns, filled row by row: box 5 lands in row 2, column 1.
      grid->addWidget(boxes_[i], i / 2, i % 2);
    }
    layout->addLayout(grid);
    layout->addLayout(ok_cancel_row(this, wiz_text("ｷｬﾝｾﾙ", "Cancel")));
  }
  bool on_init_dialog() override {
    for (int i = 0; i < 10; ++i) boxes_[i]->setChecked(flags_[kSessionBoxes[i].flag]);
    return true;
  }
  void on_ok() override {
    // Writes to the dialog's own copy; the wizard takes it over only when the dialog ends with OK.
    for (int i = 0; i < 10; ++i) flags_[kSessionBoxes[i].flag] = boxes_[i]->isChecked();
    kzui::Dialog::on_ok();
  }

 private:
  bool flags_[11];
  QCheckBox* boxes_[10] = {};
};

// Works on the caller's record by reference: moving between the pages already changes it, and
// nothing here undoes that on Cancel. The caller therefore has to discard the record unless
// do_modal returns OK.
class CWizSheet : public kzui::Dialog {
 public:
  CWizSheet(const kzbld::CpuDebugInfo& info, kzbld::SupSetupData& record, QWidget* parent)
      : kzui::Dialog(parent), info_(info), rec_(record) {}

  // Each shown page's values into the record, in the order of the wizard's pages.
  void store_pages() {
    // A page never shown still has the empty controls of its creation. Storing those would
    // overwrite good values, for instance clear a start batch that the user never looked at, hence
    // the test of shown_ for each page.
    if (shown_[kPgKind] && kind_list_->currentIndex() >= 0)
      rec_.debugType = static_cast<uint32_t>(kind_list_->currentData().toInt());
    if (shown_[kPgVariant] && variant_list_->currentIndex() >= 0)
      rec_.selectedDebugger = variant_list_->currentText().toStdString();
    if (shown_[kPgMonitor]) rec_.monitorLoadCondition = monitor_->isChecked();
    if (shown_[kPgDevice]) store_device();
    if (shown_[kPgClock]) store_clock();
    if (shown_[kPgStartBatch]) rec_.startBatch = start_batch_->text().toStdString();
    if (shown_[kPgTarget]) store_target();
    if (shown_[kPgSession]) store_session();
  }

 protected:
  void build() override {
    kzui::set_control_id(this, 5270);
    setWindowTitle(wiz_string(8349, "ｾｯﾄｱｯﾌﾟｳｨｻﾞｰﾄﾞ", "Setup Wizard"));
    // The stack must exist before build_pages, which adds its pages to it.
    stack_ = new QStackedWidget(this);
    build_pages();
    back_ = new QPushButton(wiz_text("< 戻る(&B)", "< &Back"), this);
    next_ = new QPushButton(wiz_text("次へ(&N) >", "&Next >"), this);
    finish_ = new QPushButton(wiz_text("完了", "Finish"), this);
    kzui::set_control_id(back_, kWizBack);
    kzui::set_control_id(next_, kWizNext);
    kzui::set_control_id(finish_, kWizFinish);
    cancel_button()->setText(wiz_text("ｷｬﾝｾﾙ", "Cancel"));
    next_->setDefault(true);
    connect(back_, &QPushButton::clicked, this, [this] { go_back(); });
    connect(next_, &QPushButton::clicked, this, [this] { go_next(); });
    connect(finish_, &QPushButton::clicked, this, [this] { finish(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(back_);
    buttons->addWidget(next_);
    buttons->addWidget(finish_);
    buttons->addWidget(cancel_button());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stack_, 1);
    layout->addLayout(buttons);
    resize(520, 340);
  }

  bool on_init_dialog() override {
    // The start page's creation turns the change flag off.
    rec_.changeFlag = false;
    // Stays off until update_finish finds the needed pages completed; the start page itself does
    // not touch the button.
    finish_->setEnabled(false);
    activate(kPgStart);
    return true;
  }

 private:
  QWidget* new_page(int id, const QString& heading) {
    // Appends the page to the stack, so the order of the calls decides the page index. The heading
    // label is the first item of the layout, where build_pages finds it again for the variant
    // page.
    auto* p = new QWidget(stack_);
    kzui::set_control_id(p, id);
    auto* layout = new QVBoxLayout(p);
    auto* h = new QLabel(heading, p);
    h->setWordWrap(true);
    layout->addWidget(h);
    stack_->addWidget(p);
    return p;
  }
  // The cast holds because new_page gives its pages a QVBoxLayout; a page made in another way
  // would need the same.
  static QVBoxLayout* layout_of(QWidget* p) { return static_cast<QVBoxLayout*>(p->layout()); }
  // A non-null browse asks for a button beside the field and receives its pointer. The button
  // takes the control id after the field's, so id + 1 must be free.
  QLineEdit* add_edit(QWidget* p, const QString& label, int id, QPushButton** browse = nullptr) {
    auto* row = new QHBoxLayout;
    auto* l = new QLabel(label, p);
    auto* e = new QLineEdit(p);
    kzui::set_control_id(e, id);
    l->setBuddy(e);
    row->addWidget(l);
    row->addWidget(e, 1);
    if (browse) {
      *browse = new QPushButton(wiz_text("参照(&R)...", "B&rowse..."), p);
      kzui::set_control_id(*browse, id + 1);
      row->addWidget(*browse);
      // The field pointer is captured by value, so one handler serves whichever field the button
      // was made for.
      connect(*browse, &QPushButton::clicked, this, [this, e] { browse_batch(e); });
    }
    layout_of(p)->addLayout(row);
    return e;
  }
  // Takes a label made by the caller, because some labels are kept and later change their text or
  // visibility with the choice.
  QComboBox* add_combo(QWidget* p, QLabel* l, int id) {
    auto* row = new QHBoxLayout;
    auto* c = new QComboBox(p);
    kzui::set_control_id(c, id);
    l->setBuddy(c);
    row->addWidget(l);
    row->addWidget(c, 1);
    layout_of(p)->addLayout(row);
    return c;
  }

  void build_pages() {
    QWidget* p = new_page(5271, wiz_text("ｾｯﾄｱｯﾌﾟｳｨｻﾞｰﾄﾞを使うと、ﾃﾞﾊﾞｯｶﾞ起動に必要な最小限の設定項目を簡単に設定することができます。",
                                         "The setup wizard sets the few items the debugger needs to start."));
    layout_of(p)->addWidget(new QLabel(wiz_text("設定を始めるには、「次へ」を押してください。", "Press Next to begin."), p));

    p = new_page(5266, wiz_text("ﾃﾞﾊﾞｯｶﾞ種別を選んでください", "Choose the debugger kind"));
    kind_list_ = new QComboBox(p);
    kzui::set_control_id(kind_list_, kWizKindList);
    layout_of(p)->addWidget(kind_list_);
    // Follows the list at once, while the record's debugType waits for Next. An index of -1, sent
    // when the list has no current row, leaves the last kind in place.
    connect(kind_list_, &QComboBox::currentIndexChanged, this, [this](int i) {
      if (i >= 0) kind_ = kind_list_->itemData(i).toInt();
    });

    p = new_page(5304, QString());
    // This heading depends on the kind, so the page starts with an empty label that load_variants
    // fills on each showing.
    variant_heading_ = static_cast<QLabel*>(layout_of(p)->itemAt(0)->widget());
    variant_label_ = new QLabel(wiz_string(8679, "ICE種別(&I)", "&ICE kind"), p);
    variant_list_ = add_combo(p, variant_label_, kWizVariantList);
    core_label_ = new QLabel(QStringLiteral("Debug core ID(0-99):"), p);
    core_label_->setMinimumWidth(core_label_->sizeHint().width());
    kzui::set_control_id(core_label_, kWizCoreLabel);
    core_list_ = add_combo(p, core_label_, kWizCoreList);
    // A change of variant can change the number of cores, so the core list is rebuilt with it.
    connect(variant_list_, &QComboBox::currentIndexChanged, this, [this] { show_cores(); });

    p = new_page(5306, QString());
    monitor_ = new QCheckBox(wiz_text("ﾓﾆﾀﾌﾟﾛｸﾞﾗﾑ自動ﾛｰﾄﾞ(&M)", "Load the &monitor program automatically"), p);
    kzui::set_control_id(monitor_, kWizMonitorCheck);
    layout_of(p)->addWidget(monitor_);

    p = new_page(5267, QString());
    device_list_ = add_combo(p, new QLabel(wiz_text("ﾃﾞﾊﾞｲｽ名(&D):", "&Device:"), p), kWizDeviceList);
    port_label_ = new QLabel(wiz_string(8348, "ﾎﾟｰﾄ名(&P):", "&Port:"), p);
    port_list_ = add_combo(p, port_label_, kWizPortList);
    for (const char* c : {"COM1", "COM2", "COM3", "COM4"}) port_list_->addItem(QString::fromLatin1(c));
    rate_label_ = new QLabel(wiz_text("ﾎﾞｰﾚｰﾄ(&A):", "B&it rate:"), p);
    rate_list_ = add_combo(p, rate_label_, kWizRateList);
    auto* row = new QHBoxLayout;
    host_label_ = new QLabel(wiz_string(8347, "ﾎｽﾄ名(&H):", "&Host name:"), p);
    host_ = new QLineEdit(p);
    kzui::set_control_id(host_, kWizHostEdit);
    host_label_->setBuddy(host_);
    row->addWidget(host_label_);
    row->addWidget(host_, 1);
    layout_of(p)->addLayout(row);
    // activated is sent for a choice by the user, not for one made by code. Filling the list in
    // load_device therefore cannot overwrite the comm_ that it works out itself.
    connect(device_list_, &QComboBox::activated, this, [this](int i) {
      comm_ = device_list_->itemData(i).toInt();
      show_comm();
    });
    // These fields decide whether Next is allowed, so a change in one of them runs the check
    // again.
    for (QComboBox* c : {port_list_, rate_list_})
      connect(c, &QComboBox::currentTextChanged, this, [this] { device_next(); });
    connect(host_, &QLineEdit::textChanged, this, [this] { device_next(); });

    p = new_page(5309, QString());
    freq_ = add_edit(p, wiz_text("原発振周波数(ﾒｲﾝ)(&F):", "Main oscillator &frequency (MHz):"), kWizFreqEdit);
    auto* g = new QGroupBox(p);
    auto* gl = new QHBoxLayout(g);
    clock_on_ = new QRadioButton(wiz_text("有効(&E)", "&Enabled"), g);
    clock_off_ = new QRadioButton(wiz_text("無効(&D)", "&Disabled"), g);
    kzui::set_control_id(clock_on_, kWizClockOn);
    kzui::set_control_id(clock_off_, kWizClockOff);
    gl->addWidget(clock_on_);
    gl->addWidget(clock_off_);
    layout_of(p)->addWidget(g);

    p = new_page(5305, QString());
    // The pointer is only a place for add_edit to put the button and is reused for three fields;
    // the page owns the buttons as their parent.
    QPushButton* b = nullptr;
    start_batch_ = add_edit(p, wiz_text("ﾊﾞｯﾁﾌｧｲﾙ(&B):", "&Batch file:"), kWizStartBatch, &b);

    p = new_page(5272, QString());
    auto_load_ = new QCheckBox(wiz_text("ﾃﾞﾊﾞｯｸﾞ開始時に自動ﾛｰﾄﾞ(&L)", "&Load when debugging starts"), p);
    kzui::set_control_id(auto_load_, kWizAutoLoad);
    layout_of(p)->addWidget(auto_load_);
    before_ = add_edit(p, wiz_text("ﾛｰﾄﾞ前(&E):", "B&efore a load:"), kWizBeforeBatch, &b);
    after_ = add_edit(p, wiz_text("ﾛｰﾄﾞ後(&A):", "&After a load:"), kWizAfterBatch, &b);

    p = new_page(5269, QString());
    session_all_ = new QRadioButton(wiz_text("全て選択(&A)", "&All"), p);
    session_chosen_ = new QRadioButton(wiz_text("指定する(&S)", "&Chosen"), p);
    session_button_ = new QPushButton(wiz_text("指定(&E)...", "Choos&e..."), p);
    kzui::set_control_id(session_all_, kWizSessionAll);
    kzui::set_control_id(session_chosen_, kWizSessionChosen);
    kzui::set_control_id(session_button_, kWizSessionButton);
    layout_of(p)->addWidget(session_all_);
    layout_of(p)->addWidget(session_chosen_);
    layout_of(p)->addWidget(session_button_);
    connect(session_chosen_, &QRadioButton::toggled, session_button_, &QWidget::setEnabled);
    connect(session_button_, &QPushButton::clicked, this, [this] {
      // The dialog gets the flags to copy, so its Cancel leaves session_flags_ untouched.
      CWizSessionDialog d(session_flags_, this);
      if (d.do_modal() == kzui::kIdOk)
        for (int i = 0; i < 11; ++i) session_flags_[i] = d.flags()[i];
    });

    p = new_page(5268, wiz_text("「完了」ﾎﾞﾀﾝをｸﾘｯｸすると設定を終了します", "Press Finish to end the setup."));
    // The stretch comes last on each page and pushes the controls to the top; anything added to a
    // page later would stand below it.
    for (int i = 0; i < stack_->count(); ++i) layout_of(static_cast<QWidget*>(stack_->widget(i)))->addStretch(1);
  }

  // The entries of the CPU debug information.
  const kzbld::DebuggerEntry* first_debugger(auto pred) const {
    // The first match in the order of the information wins. The pointer leads into info_, which
    // must outlive its use; null means that no entry fits.
    for (const auto& d : info_.debuggers)
      if (pred(d)) return &d;
    return nullptr;
  }
  int library_count(int kind) const {
    // Counts entries, not different names: two libraries of one variant give 2, and the caller
    // then does not treat the kind as having a single library.
    int n = 0;
    for (const auto& l : info_.libraries) n += l.kind == kind;
    return n;
  }
  const kzbld::DebuggerEntry* variant_entry() const {
    // Compares the variant name alone, not the kind, and takes the first entry that bears it.
    const std::string v = rec_.selectedDebugger;
    return first_debugger([&v](const kzbld::DebuggerEntry& d) { return d.variant == v; });
  }
  bool simulator_back_to_variant() const {
    // With more than one library of kind 1, go_next always stops at the variant page after the
    // kind page, so Back has to return there; otherwise the callers go to the kind page.
    return first_debugger([](const kzbld::DebuggerEntry& d) { return d.kind == 1; }) && library_count(1) > 1;
  }

  void update_finish() {
    // Finish needs all four bits cleared, except that kind 1 may end with the device page still
    // open. Example: with 4 left in pending_, kind 1 can finish and kind 0 cannot.
    finish_->setEnabled(pending_ == 0 || (pending_ == kPendDevice && kind_ == 1));
  }

  // Sets the buttons to their general state first; the cases below may then narrow Next for their
  // own page. Controls are mostly loaded on the first showing, so that what the user typed
  // survives going back and forth.
  void activate(int page) {
    page_ = page;
    stack_->setCurrentIndex(page);
    // Must be read before the flag is set in the next step, which also marks the page for
    // store_pages.
    const bool first = !shown_[page];
    shown_[page] = true;
    back_->setEnabled(page != kPgStart);
    next_->setEnabled(page != kPgEnd);
    switch (page) {
      case kPgKind:
        if (first) load_kinds();
        break;
      case kPgVariant:
        // Loaded on each showing, as the kind may have changed on the page before. With an empty
        // list there is nothing to go on with, so Next is turned off.
        load_variants(first);
        next_->setEnabled(variant_list_->count() > 0);
        break;
      case kPgMonitor:
        // Leaving the kind or variant page may have changed the record's value, so the box is then
        // read anew; otherwise the user's tick stays.
        if (first || reload_monitor_) monitor_->setChecked(rec_.monitorLoadCondition);
        reload_monitor_ = false;
        break;
      case kPgDevice:
        if (first || reload_device_) load_device();
        reload_device_ = false;
        // Next was enabled above for every page but the last, so the check must run even when the
        // controls were not reloaded.
        device_next();
        break;
      case kPgClock:
        if (first) {
          freq_->setText(QString::number(rec_.mainFreq));
          (rec_.clockUp ? clock_on_ : clock_off_)->setChecked(true);
        }
        break;
      case kPgStartBatch:
        if (first) start_batch_->setText(QString::fromStdString(rec_.startBatch));
        break;
      case kPgTarget:
        if (first) {
          auto_load_->setChecked(rec_.autoLoad);
          before_->setText(QString::fromStdString(rec_.beforeBatch));
          after_->setText(QString::fromStdString(rec_.afterBatch));
        }
        break;
      case kPgSession:
        if (first) {
          bool all = true;
          // The flags are copied first, so that the choice dialog starts from the record's values.
          for (int i = 0; i < 11; ++i) session_flags_[i] = rec_.flags[i];
          for (const auto& b : kSessionBoxes) all = all && rec_.flags[b.flag];
          (all ? session_all_ : session_chosen_)->setChecked(true);
          // Set by hand because the toggled signal does not come when All is the first choice: the
          // other button was unchecked and stays so, and the push button would remain enabled.
          session_button_->setEnabled(!all);
        }
        break;
      default:
        break;
    }
    // From kind to clock, Finish depends on pending_; from the start batch to the session page it
    // is simply on. The start and end pages are in neither range and leave the button as it was.
    if (page >= kPgKind && page <= kPgClock) update_finish();
    if (page >= kPgStartBatch && page <= kPgSession) {
      next_->setEnabled(true);
      finish_->setEnabled(true);
    }
  }

  void load_kinds() {
    for (int k = 0; k <= 2; ++k) {
      // A kind without a debugger entry is not offered.
      if (!first_debugger([k](const kzbld::DebuggerEntry& d) { return static_cast<int>(d.kind) == k; })) continue;
      // The number itself serves as the text when the information has no name for the kind.
      std::string name = std::to_string(k);
      for (const auto& [n, t] : info_.kindNames)
        if (static_cast<int>(n) == k) name = t;
      // The kind goes along as item data because rows and kinds can differ: with kinds 0 and 2
      // present, row 1 stands for kind 2.
      kind_list_->addItem(QString::fromStdString(name), k);
    }
    const int at = kind_list_->findData(static_cast<int>(rec_.debugType));
    kind_list_->setCurrentIndex(at >= 0 ? at : (kind_list_->count() ? 0 : -1));
    // Set here as well, because selecting the row that is already current sends no signal.
    if (kind_list_->currentIndex() >= 0) kind_ = kind_list_->currentData().toInt();
  }

  void load_variants(bool first) {
    // Uses the kind in the record, not kind_; go_next stores it before this page is shown.
    const int k = static_cast<int>(rec_.debugType);
    if (first)
      for (const auto& l : info_.libraries)
        if (l.kind == k && l.file == rec_.virtualCpuFile) {
          // On the first showing, the library file named in the record decides the variant and
          // overrides the recorded name.
          rec_.selectedDebugger = l.variant;
          break;
        }
    variant_heading_->setText(k == 1 ? wiz_string(8680, "ｼﾐｭﾚｰﾀ種別を選んでください", "Choose the simulator kind")
                                     : wiz_string(8678, "ICE種別を選んでください", "Choose the ICE kind"));
    variant_label_->setText(k == 1 ? wiz_string(8681, "ｼﾐｭﾚｰﾀ種別(&I)", "S&imulator kind")
                                   : wiz_string(8679, "ICE種別(&I)", "&ICE kind"));
    variant_label_->setMinimumWidth(variant_label_->sizeHint().width());
    // Without the blocker, clearing and filling the list would call show_cores for half-filled
    // states. It also holds back the signal of the final selection, hence the direct call at the
    // end.
    const QSignalBlocker hold(variant_list_);
    variant_list_->clear();
    std::string last;
    bool any = false;
    for (const auto& l : info_.libraries) {
      // Drops repeats only when they follow each other: A, A, B gives A, B, but A, B, A keeps
      // three rows. The flag any keeps the first entry from being compared with a name that no
      // entry has set.
      if (l.kind != k || (any && l.variant == last)) continue;
      variant_list_->addItem(QString::fromStdString(l.variant));
      last = l.variant;
      any = true;
    }
    const int at = variant_list_->findText(QString::fromStdString(rec_.selectedDebugger));
    // A recorded variant that this kind lacks falls back to the first row, an empty list to no
    // row.
    variant_list_->setCurrentIndex(at >= 0 ? at : (variant_list_->count() ? 0 : -1));
    show_cores();
  }

  // Debug cores: a variant name with "*" whose library's first chip key
  // holds "*N" offers 0 to N-1.
  void show_cores() {
    int n = 0;
    const std::string v = variant_list_->currentText().toStdString();
    if (v.find('*') != std::string::npos)
      for (const auto& l : info_.libraries)
        if (l.kind == static_cast<int>(rec_.debugType) && l.variant == v) {
          const size_t star = l.chips.empty() ? std::string::npos : l.chips.front().find('*');
          // Example: a key "AB*4" gives 4 and the list 0 to 3. Text without a leading number after
          // the star gives 0, which hides the core controls.
          if (star != std::string::npos) n = std::atoi(l.chips.front().c_str() + star + 1);
          break;
        }
    cores_ = n > 0 ? n : 0;
    core_label_->setVisible(cores_ > 0);
    core_list_->setVisible(cores_ > 0);
    core_list_->clear();
    // The list is already empty here, so no core of the former variant can remain; go_next then
    // stores core 0.
    if (!cores_) return;
    core_label_->setText(QStringLiteral("Debug core ID(0-%1):").arg(cores_ - 1));
    core_label_->setMinimumWidth(core_label_->sizeHint().width());
    for (int i = 0; i < cores_; ++i) core_list_->addItem(QString::number(i));
    // A recorded core beyond the list becomes 0: with 4 cores, 2 is kept and 7 is not.
    core_list_->setCurrentIndex(static_cast<int>(rec_.coreId) < cores_ ? static_cast<int>(rec_.coreId) : 0);
  }

  void load_device() {
    // Reads the variant from the record, so go_next has to store it before the device page is
    // activated.
    const std::string v = rec_.selectedDebugger;
    device_list_->clear();
    std::set<int> comms;
    int count = 0, only = 0;
    // Kind 2 starts from 0; the other kinds start from the communication in the record.
    int c = kind_ == 2 ? 0 : rec_.commKind;
    for (const auto& d : info_.debuggers) {
      if (static_cast<int>(d.kind) != kind_ || d.variant != v) continue;
      device_list_->addItem(QString::fromStdString(d.device), d.comm);
      comms.insert(d.comm);
      only = d.comm;
      ++count;
    }
    // A single matching entry settles the communication whatever the record says; with several, a
    // recorded value that none of them offers becomes 0.
    if (count == 1) c = only;
    else if (!comms.count(c)) c = 0;
    // Example: entries with 1 and 2 and a record with 0. The value 0 is not offered, so the result
    // is 1.
    if (c == 0 && !comms.count(0)) c = 1;
    else if (c == 1 && !comms.count(1)) c = 0;
    else if (c == 2 && !comms.count(2)) c = 0;
    // show_comm, device_next and store_device know the values 0 to 2; a value outside them is
    // taken as 0.
    comm_ = c < 0 || c > 2 ? 0 : c;
    const int at = device_list_->findData(comm_);
    device_list_->setCurrentIndex(at >= 0 ? at : (device_list_->count() ? 0 : -1));
    // The list is not editable, so a port name it does not hold selects nothing new.
    port_list_->setCurrentText(QString::fromStdString(rec_.port.empty() ? "COM1" : rec_.port));
    rate_list_->clear();
    // The rates come from the first entry of this kind and variant whose communication is 0;
    // without one the list stays empty.
    if (const kzbld::DebuggerEntry* rs = first_debugger([this, &v](const kzbld::DebuggerEntry& d) {
          return static_cast<int>(d.kind) == kind_ && d.variant == v && d.comm == 0;
        }))
      for (const std::string& r : rs->rates) rate_list_->addItem(QString::fromStdString(r));
    const int r = rate_list_->findText(QString::number(rec_.rate));
    // A recorded rate that is not listed gives -1, so no rate is shown and Next waits until the
    // user picks one.
    rate_list_->setCurrentIndex(r);
    host_->setText(QString::fromStdString(rec_.host));
    show_comm();
  }

  void show_comm() {
    // Port and rate belong to communication 0, the host name to 1; with 2 all of them are hidden.
    // Hidden fields keep their contents, so switching back loses nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{port_label_, port_list_, rate_label_, rate_list_})
      w->setVisible(comm_ == 0);
    host_label_->setVisible(comm_ == 1);
    host_->setVisible(comm_ == 1);
    device_next();
  }

  void device_next() {
    // The signals of these controls can also come while another page is shown, whose Next button
    // must not change through them.
    if (page_ != kPgDevice) return;
    // With communication 2 a device name is enough; 0 also needs a port and a rate, and 1 a host
    // name that is more than blanks.
    bool ok = device_list_->currentIndex() >= 0 && !device_list_->currentText().isEmpty();
    if (comm_ == 0) ok = ok && !port_list_->currentText().isEmpty() && !rate_list_->currentText().isEmpty();
    if (comm_ == 1) ok = ok && !host_->text().trimmed().isEmpty();
    next_->setEnabled(ok);
  }

  void store_device() {
    // Writes just the fields of the chosen communication; those of the others keep their recorded
    // values.
    rec_.commKind = comm_;
    if (comm_ == 0) {
      rec_.port = port_list_->currentText().toStdString();
      rec_.rate = rate_list_->currentText().toInt();
    } else if (comm_ == 1) {
      rec_.host = host_->text().toStdString();
    }
  }
  bool clock_value(uint32_t& v) const {
    bool ok = false;
    // Whole decimal numbers only: " 25 " gives 25, while "12.5" fails. On failure v is left alone.
    const int f = freq_->text().trimmed().toInt(&ok, 10);
    // 1 to 256 MHz, as the setup file's frequency allows.
    if (!ok || f < 1 || f > 256) return false;
    v = static_cast<uint32_t>(f);
    return true;
  }
  void store_clock() {
    uint32_t v = 0;
    // A frequency that does not parse keeps the recorded one. This matters when the user left a
    // bad text here by going back and finishes from another page.
    if (clock_value(v)) rec_.mainFreq = v;
    rec_.clockUp = clock_on_->isChecked();
  }
  void store_target() {
    rec_.autoLoad = auto_load_->isChecked();
    rec_.beforeBatch = before_->text().toStdString();
    rec_.afterBatch = after_->text().toStdString();
  }
  void store_session() {
    // All sets the ten flags that have a box; otherwise the working copy supplies them. Flag 10 is
    // not written here.
    for (const auto& b : kSessionBoxes) rec_.flags[b.flag] = session_all_->isChecked() || session_flags_[b.flag];
  }

  void browse_batch(QLineEdit* field) {
    // Does nothing while no file chooser has been installed in the seams.
    if (!Seams().choose_file) return;
    FileChooserRequest r;
    r.open = true;
    r.title = ModuleText(8632, "ﾌﾟﾛｼｼﾞｬﾌｧｲﾙを開く");
    r.filter = ModuleText(8631, "ﾌﾟﾛｼｼﾞｬﾌｧｲﾙ(*.prc)|*.prc|すべて(*.*)|*.*||");
    r.name = field->text().toStdString();
    r.parent = this;
    FileChooserAnswer a;
    // A cancelled or empty choice keeps the field's text.
    if (Seams().choose_file(r, a, nullptr) && !a.path.empty()) field->setText(QString::fromStdString(a.path));
  }

  void go_next() {
    // The page after this one is the default; the cases change it where the kind or the feature
    // bits make a page needless. A case that returns keeps the user on the page. Record values
    // that the next page loads from must be set before activate at the end.
    int to = page_ + 1;
    switch (page_) {
      case kPgKind: {
        if (kind_list_->currentIndex() < 0) return;
        const int k = kind_;
        // Looks for the first debugger entry of this kind that also has a library under the same
        // variant name; an entry without one is passed over.
        const kzbld::DebuggerEntry* d = first_debugger([this, k](const kzbld::DebuggerEntry& e) {
          if (static_cast<int>(e.kind) != k) return false;
          for (const auto& l : info_.libraries)
            if (l.kind == k && l.variant == e.variant) return true;
          return false;
        });
        to = kPgVariant;
        // With a single library there is no variant to choose, so its page can be left out: an
        // entry without a device goes to the start batch, one without feature bit 1 to the device
        // page. With bit 1 set the variant page is still shown. Example: features 16 leads to the
        // device page, 17 to the variant page.
        if (d && library_count(k) == 1) {
          rec_.selectedDebugger = d->variant;
          to = d->device.empty() ? kPgStartBatch : !(d->features & 1) ? kPgDevice : kPgVariant;
          for (const auto& l : info_.libraries)
            if (l.kind == k) {
              rec_.virtualCpuFile = l.file;
              break;
            }
        }
        if (d && k != 0) {
          // The kinds other than 0 preset the variant even when several libraries exist, and
          // switch the monitor load off.
          rec_.selectedDebugger = d->variant;
          rec_.monitorLoadCondition = false;
        }
        rec_.debugType = static_cast<uint32_t>(k);
        // Both pages depend on the kind, so controls loaded for an earlier choice must be filled
        // again.
        reload_device_ = reload_monitor_ = true;
        // Example: pending_ starts at 15 and becomes 14 here. If the path goes straight to the
        // device page, variant and monitor are cleared too and 4 remains, which leaving the device
        // page brings to 0.
        pending_ &= ~kPendKind;
        // The pages the path passes over are no longer to be completed.
        if (to == kPgStartBatch) pending_ &= ~(kPendVariant | kPendMonitor | kPendDevice);
        else if (to == kPgDevice) pending_ &= ~(kPendVariant | kPendMonitor);
        break;
      }
      case kPgVariant: {
        if (variant_list_->currentIndex() < 0) return;
        const std::string v = variant_list_->currentText().toStdString();
        const int k = static_cast<int>(rec_.debugType);
        // The rows run from 0 without gaps, so the row number is the core number.
        rec_.coreId = cores_ > 0 ? static_cast<uint32_t>(core_list_->currentIndex()) : 0;
        if (const kzbld::DebuggerEntry* d = first_debugger([k, &v](const kzbld::DebuggerEntry& e) {
              return static_cast<int>(e.kind) == k && e.variant == v;
            })) {
          // Kind 1, or a clear bit 1, means no monitor load. Kind 0 with bits 1 and 16 loads it
          // without asking, and the remaining entries let the user decide on the monitor page.
          // Examples for kind 0: features 16 switches it off, 17 switches it on, 1 asks.
          if (d->kind == 1 || !(d->features & 1)) {
            rec_.monitorLoad = 0;
            rec_.monitorLoadCondition = false;
            to = d->kind == 1 ? kPgStartBatch : kPgDevice;
          } else if (d->kind == 0 && (d->features & 16)) {
            rec_.monitorLoad = 1;
            rec_.monitorLoadCondition = true;
            to = kPgDevice;
          } else {
            rec_.monitorLoad = 1;
            to = kPgMonitor;
          }
        }
        // Stored before activate, because load_device filters its entries by this name.
        rec_.selectedDebugger = v;
        reload_device_ = reload_monitor_ = true;
        pending_ &= ~kPendVariant;
        if (to == kPgStartBatch) pending_ &= ~(kPendMonitor | kPendDevice);
        else if (to == kPgDevice) pending_ &= ~kPendMonitor;
        break;
      }
      case kPgMonitor:
        rec_.monitorLoadCondition = monitor_->isChecked();
        pending_ &= ~kPendMonitor;
        to = kPgDevice;
        break;
      case kPgDevice: {
        // Compares with the value read from the file: commKind itself is not written until
        // store_device runs at Finish. The flag is not taken back if the user later returns to the
        // old choice.
        if (comm_ != rec_.commKind) rec_.changeFlag = true;
        if (kind_ == 0) {
          const kzbld::DebuggerEntry* e = variant_entry();
          // An entry with bit 16 clear skips the clock page; a variant without an entry shows it.
          to = e && !(e->features & 16) ? kPgStartBatch : kPgClock;
        } else if (kind_ == 2) {
          to = first_debugger([](const kzbld::DebuggerEntry& e) { return !(e.features & 16); }) ? kPgStartBatch : kPgClock;
        } else {
          to = kPgClock;
        }
        pending_ &= ~kPendDevice;
        break;
      }
      case kPgClock: {
        uint32_t v = 0;
        if (!clock_value(v)) {
          // Stays on the page and selects the text, so that the next typing replaces the refused
          // value.
          freq_->setFocus();
          freq_->selectAll();
          return;
        }
        store_clock();
        break;
      }
      case kPgStartBatch:
        rec_.startBatch = start_batch_->text().toStdString();
        break;
      case kPgTarget:
        store_target();
        break;
      default:
        break;
    }
    if (page_ == kPgKind || page_ == kPgVariant || page_ == kPgDevice) update_finish();
    activate(to);
  }

  void go_back() {
    // No history of the pages is kept: each case works out again, from the kind and the feature
    // bits, where the user came from. A changed path in go_next therefore needs its counterpart
    // here. Pages without a case step back by one.
    int to = page_ - 1;
    switch (page_) {
      case kPgDevice:
        if (kind_ == 0) {
          const kzbld::DebuggerEntry* e = variant_entry();
          if (!e) {
            to = kPgMonitor;
          } else if (e->features & 1) {
            // Going back sets the monitor fields of the record as well, by the same bits that
            // go_next uses on the variant page.
            rec_.monitorLoad = 1;
            if (e->kind == 0 && (e->features & 16)) {
              rec_.monitorLoadCondition = true;
              to = kPgVariant;
            } else {
              to = kPgMonitor;
            }
          } else {
            rec_.monitorLoad = 0;
            rec_.monitorLoadCondition = false;
            // With one library of kind 0 and bit 1 clear, go_next passed over the variant page, so
            // Back passes over it too.
            to = library_count(0) != 1 ? kPgVariant : kPgKind;
          }
        } else {
          to = kind_ == 2 ? kPgKind : kPgMonitor;
        }
        break;
      case kPgClock:
        to = kind_ == 1 ? (simulator_back_to_variant() ? kPgVariant : kPgKind) : kPgDevice;
        break;
      case kPgStartBatch:
        if (kind_ == 1) {
          to = simulator_back_to_variant() ? kPgVariant : kPgKind;
        } else if (kind_ == 0) {
          const kzbld::DebuggerEntry* e = variant_entry();
          // The reverse of the choice on leaving the device page: a clear bit 16 means that the
          // clock page was not shown.
          to = e && !(e->features & 16) ? kPgDevice : kPgClock;
        } else {
          to = kPgDevice;
        }
        break;
      default:
        break;
    }
    // The start page would give -1, which is no page.
    if (to >= 0) activate(to);
  }

  // Applies the chosen variant: its library, product id and protocol, and
  // the monitor combinations' texts.
  void apply_variant() {
    const kzbld::TargetLibraryEntry* lib = nullptr;
    // Only the first 32 libraries are searched; a match further on counts as none.
    for (size_t i = 0; i < info_.libraries.size() && i < 32; ++i) {
      const auto& l = info_.libraries[i];
      if (l.kind == static_cast<int>(rec_.debugType) && l.variant == rec_.selectedDebugger) {
        lib = &l;
        break;
      }
    }
    // Without a library nothing is applied, and the record keeps its former file, ids and
    // combinations.
    if (!lib) return;
    rec_.virtualCpuFile = lib->file;
    // The communication has to match too, as one variant can have an entry for each. If none
    // matches, product id and protocol stay as they were.
    if (const kzbld::DebuggerEntry* d = first_debugger([this, lib](const kzbld::DebuggerEntry& e) {
          return static_cast<int>(e.kind) == lib->kind && e.variant == lib->variant && e.comm == rec_.commKind;
        })) {
      rec_.productId = static_cast<uint32_t>(d->productId);
      rec_.protocol = static_cast<uint32_t>(d->protocol);
    }
    // The two lists go in step: position i of one belongs to position i of the other. Both are
    // emptied first, so that a second run cannot append to old entries, and a combination without
    // parts is left out of both.
    rec_.connectConditions.clear();
    rec_.combinations.clear();
    for (const auto& m : info_.combinations) {
      if (m.parts.empty()) continue;
      rec_.connectConditions.push_back(static_cast<uint16_t>(m.condition));
      std::string text;
      for (size_t p = 0; p < m.parts.size(); ++p) {
        // Parts are joined by commas, the fields of a part by colons and its values by slashes.
        // Example: a part with values 1 and 2 and texts a and b, then one with 3, c and d, gives
        // "1/2:a:b,3:c:d".
        if (p) text += ',';
        std::string values;
        for (const auto& b : m.parts[p].b) {
          // A negative value ends the list, so whatever follows it is ignored: 1, -1, 5 gives "1".
          if (b.value < 0) break;
          if (!values.empty()) values += '/';
          values += std::to_string(b.value);
        }
        text += values + ':' + m.parts[p].text1 + ':' + m.parts[p].text2;
      }
      rec_.combinations.push_back(text);
    }
  }

  void finish() {
    // A bad frequency holds Finish back only while its page is in view; from another page
    // store_clock just skips it.
    if (page_ == kPgClock) {
      uint32_t v = 0;
      if (!clock_value(v)) {
        freq_->setFocus();
        freq_->selectAll();
        return;
      }
    }
    // The shown pages' values go into the record before the variant is
    // applied, so that its product id follows the communication chosen.
    store_pages();
    // Finishing from the kind, variant or monitor page, possible after going back, stores the
    // controls but does not apply the variant.
    if (page_ >= kPgDevice) {
      // Kept so that a different library file can be noticed and marked in the change flag.
      const std::string before = rec_.virtualCpuFile;
      apply_variant();
      if (rec_.virtualCpuFile != before) rec_.changeFlag = true;
    }
    end_dialog(kzui::kIdOk);
  }

  // Both references must stay valid for the life of the sheet; RunSetupWizard keeps them alive
  // over do_modal.
  const kzbld::CpuDebugInfo& info_;
  kzbld::SupSetupData& rec_;
  QStackedWidget* stack_ = nullptr;
  QPushButton *back_ = nullptr, *next_ = nullptr, *finish_ = nullptr;
  QComboBox *kind_list_ = nullptr, *variant_list_ = nullptr, *core_list_ = nullptr;
  QLabel *variant_heading_ = nullptr, *variant_label_ = nullptr, *core_label_ = nullptr;
  QCheckBox* monitor_ = nullptr;
  QComboBox *device_list_ = nullptr, *port_list_ = nullptr, *rate_list_ = nullptr;
  QLabel *port_label_ = nullptr, *rate_label_ = nullptr, *host_label_ = nullptr;
  QLineEdit *host_ = nullptr, *freq_ = nullptr, *start_batch_ = nullptr, *before_ = nullptr, *after_ = nullptr;
  QRadioButton *clock_on_ = nullptr, *clock_off_ = nullptr, *session_all_ = nullptr, *session_chosen_ = nullptr;
  QCheckBox* auto_load_ = nullptr;
  QPushButton* session_button_ = nullptr;
  // Working copy for the choice dialog, filled on the first showing of the session page; it
  // reaches the record through store_session.
  bool session_flags_[11] = {};
  // Set by activate and never cleared, so a page that the user has left by Back is still stored at
  // Finish.
  bool shown_[kPgPages] = {};
  // kind_ and comm_ follow the controls and can run ahead of debugType and commKind in the record,
  // which change on Next or Finish.
  int page_ = kPgStart, kind_ = 0, comm_ = 0, cores_ = 0;
  // Bits are only ever cleared: a page once completed stays so, even if the user goes back to it.
  int pending_ = kPendKind | kPendVariant | kPendDevice | kPendMonitor;
  bool reload_device_ = false, reload_monitor_ = false;
};

}  // namespace

// Returns 1 only when both parts of the setup were written; a read-only file, Cancel and a failed
// write all give 0.
int RunSetupWizard(const std::string& file, const kzbld::CpuDebugInfo& info, int frequency) {
  const std::string setup_file = svc::Native(file);
  kzbld::SupSetupData rec;
  kzbld::ReadSetupFile(setup_file, rec);
  kzbld::ReadSetupFlags(setup_file, rec);
  // A positive frequency from the caller replaces the one in the file and becomes the clock page's
  // first value; 0 or less keeps the file's.
  if (frequency > 0) rec.mainFreq = static_cast<uint32_t>(frequency);
  // The option model's file checks take the stored form (CP932); the
  // person reads the Linux path.
  const std::string stored = svc::Stored(setup_file);
  const std::string shown = kzprj::MessagePath(stored);
  // Tested before the sheet opens, so that nobody fills in the pages for a file that cannot take
  // them.
  if (!kzopt::CanWriteFile(stored)) {
    kzprj::ManMessageBoxText(kzbld::msg::kSetupReadOnly, kzbld::Text(kzbld::msg::kSetupReadOnly) + "\r" + shown,
                             kzprj::kMbOk | kzprj::kIconExclamation);
    return 0;
  }
  CWizSheet sheet(info, rec, nullptr);
  // The changed record is local and goes away here, leaving the file untouched.
  if (sheet.do_modal() != kzui::kIdOk) return 0;
  // (The pages stored their values when Finish was pressed.)
  if (kzbld::WriteSetupFile(setup_file, rec) != 0 || kzbld::WriteSetupFlags(setup_file, rec) != 0) {
    // Reached when either write fails. The flags are not tried after a failed first write; if only
    // they fail, the first part is already in the file.
    svc::ModuleMessage(8052, "E4133W: ﾌｧｲﾙが書き込めません。", "\r" + shown, kzprj::kMbOk | kzprj::kIconExclamation);
    return 0;
  }
  return 1;
}

}  // namespace kzprjmod

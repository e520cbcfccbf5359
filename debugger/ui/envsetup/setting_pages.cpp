// The debugger's own environment pages: watch, radix, directories, tab
// size, error output, load, and the monitoring page. Values live in
// CDebSetting and CEnvSetting; the radix, the source display, the search
// path and the tab size take effect when applied.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "../breaks/break_controls.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/choosers.h"
#include "kzdbgui/env_sheet.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"

namespace {

constexpr uint32_t kWndSourceKind = 0x2000;

void markOnClick(kzui::PropertyPage* page, std::initializer_list<int> ids) {
  for (int id : ids)
    if (auto* b = kzui::find_control_as<QAbstractButton>(page, id))
      QObject::connect(b, &QAbstractButton::clicked, page, [page] { page->set_modified(); });
}

bool equalNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

CDebSetting* settings() {
  CDebCore* core = GetDebCore();
  return core ? &core->debSetting : nullptr;
}

}  // namespace

// ---- Watch ----

CSetupEnvWatchPage::CSetupEnvWatchPage() : CSetupEnvPage(8231, 2271) {
  m_count.ExprValueReset(0);
  m_count.ExprValueSetPrefixFlag(1);
  m_count.ExprValueSetRadix(10);
  m_count.ExprValueSetRange(1, 0xFFFFFFFF);
  CDebSetting* s = settings();
  m_count.ExprValueSetWord(s ? s->GetArrayCount() : 256);
}

int CSetupEnvWatchPage::SizeIndexOfCode(uint32_t code, bool wide) {
  switch (code & 0xF) {
    case 0: case 1: case 2: return int(code & 0xF);
    case 3: return wide ? 3 : 0;
    case 5: return wide ? 4 : 3;
    case 6: return wide ? 5 : 4;
    default: return 0;
  }
}

uint32_t CSetupEnvWatchPage::SizeCodeOfIndex(int index, bool wide) {
  switch (index) {
    case 0: case 1: case 2: return uint32_t(index);
    case 3: return wide ? 3 : 5;
    case 4: return wide ? 5 : 6;
    case 5: return wide ? 6 : 0;
    default: return 0;
  }
}

void CSetupEnvWatchPage::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(brkui::radioGroup(this, 3720, "ｳｫｯﾁﾓｰﾄﾞ", 3721, {"自動(&A)", "Ｃ言語(&C)", "ｱｾﾝﾌﾞﾗ(&S)"}));
  auto* row = new QHBoxLayout;
  row->addWidget(brkui::label(this, 3811, "ﾃﾞｰﾀｻｲｽﾞ(&D):"));
  row->addWidget(brkui::combo(this, 3812), 1);
  v->addLayout(row);
  v->addWidget(brkui::radioGroup(this, 3824, "ﾒﾓﾘﾊﾞｯﾌｧﾘﾝｸﾞ", 3825, {"有効(&E)", "無効(&L)"}));
  auto* arr = brkui::group(this, 5001, "配列要素数指定");
  auto* ag = new QGridLayout(arr);
  ag->addWidget(brkui::check(arr, 5002, "有効(&N)"), 0, 0, 1, 2);
  ag->addWidget(brkui::label(arr, 5003, "要素数(&T):"), 1, 0);
  ag->addWidget(brkui::edit(arr, 5004), 1, 1);
  v->addWidget(arr);
  v->addStretch(1);
  markOnClick(this, {3721, 3722, 3723, 3825, 3826});
  connect(kzui::find_control_as<QComboBox>(this, 3812), qOverload<int>(&QComboBox::activated), this,
          [this] { set_modified(); });
  connect(kzui::find_control_as<QCheckBox>(this, 5002), &QCheckBox::toggled, this, [this](bool on) {
    m_check = on ? 1 : 0;
    brkui::enable(kzui::find_control(this, 5003), on);
    brkui::enable(kzui::find_control(this, 5004), on);
  });
}

bool CSetupEnvWatchPage::Exchange(bool save) {
  kzui::DataExchange dx(this, save);
  kzui::ddx_radio(dx, 3721, m_mode);
  kzui::ddx_combo_index(dx, 3812, m_size);
  kzui::ddx_radio(dx, 3825, m_buffer);
  kzui::ddx_check(dx, 5002, m_check);
  if (dx.failed()) return false;
  CDataExchange cx{this, save};
  return DDX_ExprValueEx(cx, 5004, m_count) && !cx.failed;
}

bool CSetupEnvWatchPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  DlgEngine& e = DlgEng();
  m_wide = e.PqdiArchWord3() > 32;
  const bool names16 = e.ueGetAddressBits() == 16;
  if (CDebSetting* s = settings()) {
    m_mode = s->GetWatchMode() <= 2 ? int(s->GetWatchMode()) : 0;
    m_check = s->GetWatchCheck() ? 1 : 0;
    if (m_check && s->GetWatchCharSize() != 0) m_count.ExprValueSetWord(s->GetWatchCharSize());
    m_size = SizeIndexOfCode(s->GetWatchDataSize(), m_wide);
    m_buffer = s->GetWatchBuffer() <= 1 ? int(s->GetWatchBuffer()) : 0;
  }
  auto* c = kzui::find_control_as<QComboBox>(this, 3812);
  c->clear();
  std::vector<uint32_t> names = {9004, names16 ? 9008u : 9006u, names16 ? 9074u : 9008u};
  if (m_wide) names.push_back(9009);
  names.push_back(9011);
  names.push_back(9012);
  for (uint32_t id : names) c->addItem(brkui::str(id));
  brkui::enable(kzui::find_control(this, 5003), m_check != 0);
  brkui::enable(kzui::find_control(this, 5004), m_check != 0);
  Exchange(false);
  return true;
}

bool CSetupEnvWatchPage::on_apply() {
  if (!Exchange(true)) return false;
  CDebSetting* s = settings();
  if (!s) return kzui::PropertyPage::on_apply();
  s->SetWatchMode(uint32_t(m_mode));
  s->SetWatchDataSize(SizeCodeOfIndex(m_size, m_wide));
  s->SetMemoryBuffering(uint32_t(m_buffer));
  s->SetArrayCountFlag(uint32_t(m_check));
  if (m_check && m_count.ExprValueGetLowWord() == 0) {
    ErrorPush(6);
    ErrorsShow();
    if (QWidget* w = kzui::find_control(this, 5004)) w->setFocus();
    return false;
  }
  s->SetArrayCount(m_count.ExprValueGetLowWord());
  return kzui::PropertyPage::on_apply();
}

// ---- Radix ----

void CSetupEnvRadixPage::build() {
  auto* v = new QVBoxLayout(this);
  v->addWidget(brkui::radioGroup(this, 3730, "基数", 3731, {"16進数(&H)", "10進数(&D)", "8進数(&O)", "2進数(&B)"}));
  v->addWidget(brkui::radioGroup(this, 3735, "ｿｰｽ行表示", 3736, {"表示(&S)", "非表示(&N)"}));
  v->addStretch(1);
  markOnClick(this, {3731, 3732, 3733, 3734, 3736, 3737});
}

bool CSetupEnvRadixPage::Exchange(bool save) {
  kzui::DataExchange dx(this, save);
  kzui::ddx_radio(dx, 3731, m_radix);
  kzui::ddx_radio(dx, 3736, m_source);
  return !dx.failed();
}

bool CSetupEnvRadixPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  const int32_t r = settings() ? settings()->GetRadix() : 16;
  m_radix = r == 10 ? 1 : r == 8 ? 2 : r == 2 ? 3 : 0;
  m_source = DlgEng().utGetSourceDisplay() ? 0 : 1;
  Exchange(false);
  return true;
}

bool CSetupEnvRadixPage::on_apply() {
  if (!Exchange(true)) return false;
  static const int32_t kRadix[] = {16, 10, 8, 2};
  if (CDebSetting* s = settings()) s->SetRadix(kRadix[m_radix >= 0 && m_radix < 4 ? m_radix : 0]);
  if (DlgEng().utSetSourceDisplay(m_source != 1 ? 1 : 0) != 0) return ErrorsShow(), false;
  return kzui::PropertyPage::on_apply();
}

// ---- Directory ----

std::vector<std::string> CSetupEnvDirPage::SplitPathList(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find(';', at), text.size());
    if (end > at) out.push_back(text.substr(at, std::min<size_t>(end - at, 2047)));
    at = end + 1;
  }
  return out;
}

std::string CSetupEnvDirPage::JoinPathList(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& p : paths) out += p + ";";
  return out;
}

void CSetupEnvDirPage::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(brkui::label(this, 3745, "表示するﾊﾟｽ情報(&D):"), 0, 0);
  g->addWidget(brkui::combo(this, 3746), 0, 1, 1, 2);
  g->addWidget(brkui::label(this, 3747, "追加するﾊﾟｽ(&P):"), 1, 0);
  g->addWidget(brkui::edit(this, 3748), 1, 1);
  g->addWidget(brkui::button(this, 3749, "参照(&R)..."), 1, 2);
  g->addWidget(brkui::label(this, 3750, "ﾃﾞｨﾚｸﾄﾘ(&I):"), 2, 0, 1, 3);
  m_pList = brkui::with(new QListWidget(this), 3751);
  m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  g->addWidget(m_pList, 3, 0, 1, 2);
  auto* side = new QVBoxLayout;
  side->addWidget(brkui::button(this, 3752, "追加(&A)"));
  side->addWidget(brkui::button(this, 3753, "削除(&E)"));
  side->addStretch(1);
  g->addLayout(side, 3, 2);
  connect(kzui::find_control_as<QPushButton>(this, 3752), &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(kzui::find_control_as<QPushButton>(this, 3753), &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(kzui::find_control_as<QPushButton>(this, 3749), &QPushButton::clicked, this, [this] {
    std::string dir;
    BrowseReferDir(&dir, "");
    auto* e = kzui::find_control_as<QLineEdit>(this, 3748);
    e->setText(QString::fromStdString(dir));
    e->setFocus();
    e->selectAll();
  });
  connect(kzui::find_control_as<QLineEdit>(this, 3748), &QLineEdit::textChanged, this, [this] { UpdateDefaultButton(); });
  connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] {
    const auto items = m_pList->selectedItems();
    if (!items.isEmpty()) kzui::find_control_as<QLineEdit>(this, 3748)->setText(items.front()->text());
    brkui::enable(kzui::find_control(this, 3753), !items.isEmpty());
  });
}

void CSetupEnvDirPage::RefreshPathList() {
  m_pList->clear();
  for (const std::string& p : m_paths) m_pList->addItem(QString::fromStdString(p));
  auto* e = kzui::find_control_as<QLineEdit>(this, 3748);
  e->setFocus();
  e->selectAll();
}

void CSetupEnvDirPage::UpdateDefaultButton() {
  const bool any = !kzui::find_control_as<QLineEdit>(this, 3748)->text().isEmpty();
  auto* add = kzui::find_control_as<QPushButton>(this, 3752);
  add->setEnabled(any);
  add->setDefault(any);
  if (sheet())
    if (QPushButton* ok = sheet()->button(kzui::kIdOk)) ok->setDefault(!any);
}

bool CSetupEnvDirPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  m_paths = SplitPathList(settings() ? settings()->GetSrcSearchPath() : std::string());
  auto* c = kzui::find_control_as<QComboBox>(this, 3746);
  c->clear();
  c->addItem(brkui::str(9042));
  c->setCurrentIndex(0);
  RefreshPathList();
  brkui::enable(kzui::find_control(this, 3753), false);
  UpdateDefaultButton();
  return true;
}

void CSetupEnvDirPage::OnAdd() {
  const std::string text = kzui::find_control_as<QLineEdit>(this, 3748)->text().toStdString();
  if (text.empty()) return;
  if (std::none_of(m_paths.begin(), m_paths.end(), [&](const std::string& p) { return equalNoCase(p, text); }))
    m_paths.push_back(text.substr(0, 2047));
  RefreshPathList();
  brkui::enable(kzui::find_control(this, 3753), false);
  set_modified();
}

void CSetupEnvDirPage::OnDelete() {
  for (QListWidgetItem* item : m_pList->selectedItems()) {
    const std::string t = item->text().toStdString();
    auto it = std::find_if(m_paths.begin(), m_paths.end(), [&](const std::string& p) { return equalNoCase(p, t); });
    if (it != m_paths.end()) m_paths.erase(it);
  }
  RefreshPathList();
  brkui::enable(kzui::find_control(this, 3753), false);
  set_modified();
}

bool CSetupEnvDirPage::on_apply() {
  if (CDebSetting* s = settings()) s->SetSrcSearchPath(JoinPathList(m_paths));
  brkui::enable(kzui::find_control(this, 3753), false);
  return kzui::PropertyPage::on_apply();
}

// ---- Tab ----

void CSetupEnvTabPage::build() {
  auto* row = new QHBoxLayout;
  row->addWidget(brkui::label(this, 3754, "ﾀﾌﾞ(&T):"));
  m_pCombo = brkui::combo(this, 3755);
  row->addWidget(m_pCombo, 1);
  auto* v = new QVBoxLayout(this);
  v->addLayout(row);
  v->addStretch(1);
}

bool CSetupEnvTabPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  static const int kChoices[] = {4, 8};
  m_pCombo->clear();
  for (int n : kChoices) m_pCombo->addItem(QString("D'%1").arg(n), n);
  const int stored = settings() ? settings()->GetTabSize() : 8;
  int at = m_pCombo->findData(stored);
  if (at < 0) at = m_pCombo->findData(8);
  m_pCombo->setCurrentIndex(at);
  return true;
}

bool CSetupEnvTabPage::on_apply() {
  if (m_pCombo->currentIndex() >= 0) {
    const int size = m_pCombo->currentData().toInt();
    if (CDebCore* core = GetDebCore()) {
      core->debSetting.SetTabSize(size);
      DebWndRequest r;
      r.nCode = 23;
      r.nValue = uint32_t(size);
      core->winUpdater.WinMgrSendToKind(kWndSourceKind, &r);
    }
  }
  return kzui::PropertyPage::on_apply();
}

// ---- Error output ----

void CSetupEnvErrPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  const struct {
    int group;
    const char* title;
    int dialog, output;
    const char *dialogText, *outputText;
  } kGroups[] = {{3756, "GUI操作時", 3757, 3758, "ﾀﾞｲｱﾛｸﾞ(&D)", "出力ｳｨﾝﾄﾞｳ(&O)"},
                 {3759, "ｺﾏﾝﾄﾞ操作時", 3760, 3761, "ﾀﾞｲｱﾛｸﾞ(&I)", "出力ｳｨﾝﾄﾞｳ(&U)"},
                 {3762, "ﾊﾞｯﾁ操作時", 3763, 3764, "ﾀﾞｲｱﾛｸﾞ(&A)", "出力ｳｨﾝﾄﾞｳ(&T)"}};
  for (const auto& k : kGroups) {
    auto* g = brkui::group(this, k.group, k.title);
    auto* gv = new QVBoxLayout(g);
    gv->addWidget(brkui::check(g, k.dialog, k.dialogText));
    gv->addWidget(brkui::check(g, k.output, k.outputText));
    row->addWidget(g);
  }
  v->addLayout(row);
  v->addWidget(brkui::radioGroup(this, 3765, "ｴﾗｰ出力ﾚﾍﾞﾙ", 3766, {"全て(&L)", "ｴﾗｰのみ(&N)", "最後に起きたｴﾗｰ(&S)"}));
  v->addStretch(1);
}

bool CSetupEnvErrPage::Exchange(bool save) {
  static const int kIds[] = {3757, 3760, 3763, 3758, 3761, 3764};
  kzui::DataExchange dx(this, save);
  for (int i = 0; i < 6; ++i) kzui::ddx_check(dx, kIds[i], m_flags[i]);
  kzui::ddx_radio(dx, 3766, m_level);
  return !dx.failed();
}

bool CSetupEnvErrPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  if (CDebSetting* s = settings()) {
    const int32_t words[3] = {s->GetGuiErrorOutput(), s->GetCommandErrorOutput(), s->GetBatchErrorOutput()};
    for (int i = 0; i < 3; ++i) m_flags[i] = (words[i] & 2) ? 1 : 0, m_flags[i + 3] = (words[i] & 1) ? 1 : 0;
    m_level = s->GetErrorOutputLevel() > 2 ? 0 : s->GetErrorOutputLevel();
  }
  Exchange(false);
  return true;
}

bool CSetupEnvErrPage::on_apply() {
  // The fields were read when the page was last left.
  if (CDebSetting* s = settings()) {
    int32_t w[3];
    for (int i = 0; i < 3; ++i) w[i] = (m_flags[i] > 0 ? 2 : 0) | (m_flags[i + 3] ? 1 : 0);
    s->SetGuiErrorOutput(w[0]);
    s->SetCommandErrorOutput(w[1]);
    s->SetBatchErrorOutput(w[2]);
    s->SetErrorLevel(m_level);
  }
  return kzui::PropertyPage::on_apply();
}

// ---- Load ----

void CSetupEnvLoadPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* g = brkui::group(this, 3834, "ﾛｰﾄﾞ前後のﾊﾞｯﾁﾌｧｲﾙ指定");
  auto* grid = new QGridLayout(g);
  grid->addWidget(brkui::label(g, 3835, "ﾛｰﾄﾞ前(&E):"), 0, 0);
  grid->addWidget(brkui::edit(g, 3836), 0, 1);
  grid->addWidget(brkui::button(g, 3837, "参照(&R)..."), 0, 2);
  grid->addWidget(brkui::label(g, 3832, "ﾛｰﾄﾞ後(&A):"), 1, 0);
  grid->addWidget(brkui::edit(g, 3831), 1, 1);
  grid->addWidget(brkui::button(g, 3833, "参照(&O)..."), 1, 2);
  v->addWidget(g);
  v->addWidget(brkui::check(this, 3838, "ﾃﾞﾊﾞｯｸﾞ情報のみ(&D)"));
  v->addWidget(brkui::check(this, 3839, "自動ﾏｯﾌﾟ設定(&M)"));
  v->addWidget(brkui::check(this, 3840, "ｵﾝﾃﾞﾏﾝﾄﾞﾛｰﾄﾞ(&N)"));
  v->addStretch(1);
  for (const auto& [buttonId, editId] : {std::pair{3837, 3836}, std::pair{3833, 3831}}) {
    const int target = editId;
    connect(kzui::find_control_as<QPushButton>(this, buttonId), &QPushButton::clicked, this, [this, target] {
      std::string path;
      if (SelectProcedureFile(&path) == 0 && !path.empty())
        kzui::find_control_as<QLineEdit>(this, target)->setText(QString::fromStdString(path));
    });
  }
}

bool CSetupEnvLoadPage::Exchange(bool save) {
  kzui::DataExchange dx(this, save);
  kzui::ddx_text(dx, 3836, m_before);
  kzui::ddx_text(dx, 3831, m_after);
  kzui::ddv_max_chars(dx, m_before, 520);
  kzui::ddv_max_chars(dx, m_after, 520);
  kzui::ddx_check(dx, 3838, m_infoOnly);
  kzui::ddx_check(dx, 3839, m_autoMap);
  kzui::ddx_check(dx, 3840, m_onDemand);
  return !dx.failed();
}

bool CSetupEnvLoadPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  CDebSetting* s = settings();
  DlgEngine& e = DlgEng();
  if (s) {
    m_before = QString::fromStdString(s->GetPreLoadBatch());
    m_after = QString::fromStdString(s->GetPostLoadBatch());
    m_infoOnly = s->GetDebugInfoOnly();
  }
  const bool simulator = e.PqdiGetDebugType() == 1;
  brkui::show(kzui::find_control(this, 3839), simulator);
  if (simulator && s) m_autoMap = s->GetAutoMap();
  const bool demand = (e.PqdiEnvGetMonitorIDW() & 0x60) == 0x60;
  brkui::show(kzui::find_control(this, 3840), demand);
  m_onDemand = demand && s ? s->GetOnDemandLoad() : 0;
  Exchange(false);
  return true;
}

bool CSetupEnvLoadPage::on_apply() {
  if (!Exchange(true)) return false;
  DlgEngine& e = DlgEng();
  if (CDebSetting* s = settings()) {
    s->SetPreLoadBatch(m_before.toStdString());
    s->SetPostLoadBatch(m_after.toStdString());
    s->SetDebugInfoOnly(m_infoOnly);
    if (e.PqdiGetDebugType() == 1) s->SetAutoMap(m_autoMap);
    s->SetOnDemandLoad((e.PqdiEnvGetMonitorIDW() & 0x60) == 0x60 ? m_onDemand : 0);
  }
  return kzui::PropertyPage::on_apply();
}

// ---- Monitoring ----

CSetupEnvMonPage::CSetupEnvMonPage() : CSetupEnvPage(8236, 2273) {
  m_sampling.ExprValueReset(0);
  m_sampling.ExprValueSetRadix(10);
  m_sampling.ExprValueSetPrefixFlag(0);
  m_sampling.ExprValueSetWord(0);
}

bool CSetupEnvMonPage::isEmulator() const { return DlgEng().PqdiGetDebugType() == 0; }

void CSetupEnvMonPage::build() {
  auto* v = new QVBoxLayout(this);
  auto* win = brkui::group(this, 3739, "ｳｨﾝﾄﾞｳ制御");
  auto* wv = new QVBoxLayout(win);
  wv->addWidget(brkui::check(win, 3754, "ﾒﾓﾘｳｨﾝﾄﾞｳ(&M)"));
  wv->addWidget(brkui::check(win, 3756, "ｳｫｯﾁｳｨﾝﾄﾞｳ(&W)"));
  wv->addWidget(brkui::check(win, 3750, "ﾘｱﾙﾀｲﾑﾒﾓﾘｳｨﾝﾄﾞｳ(&E)"));
  v->addWidget(win);
  auto* smp = brkui::group(this, 3740, "ｻﾝﾌﾟﾘﾝｸﾞ制御");
  auto* sh = new QHBoxLayout(smp);
  sh->addWidget(brkui::label(smp, 3757, "ｻﾝﾌﾟﾘﾝｸﾞ時間(&T):"));
  sh->addWidget(brkui::edit(smp, 3758), 1);
  sh->addWidget(brkui::label(smp, 3759, "ms"));
  v->addWidget(smp);
  auto* rt = brkui::group(this, 3738, "ﾘｱﾙﾀｲﾑ制御");
  auto* rv = new QVBoxLayout(rt);
  rv->addWidget(brkui::radio(rt, 3753, "ﾓﾆﾀﾘﾝｸﾞ(&O)"));
  rv->addWidget(brkui::radio(rt, 3752, "ﾘｱﾙﾀｲﾑﾓﾆﾀﾘﾝｸﾞ(&R)"));
  v->addWidget(rt);
  v->addStretch(1);
  for (int id : {3753, 3752})
    connect(kzui::find_control_as<QRadioButton>(this, id), &QRadioButton::clicked, this, [this] { OnRealtimeControl(); });
}

bool CSetupEnvMonPage::Exchange(bool save) {
  kzui::DataExchange dx(this, save);
  kzui::ddx_check(dx, 3754, m_memory);
  kzui::ddx_check(dx, 3756, m_watch);
  kzui::ddx_check(dx, 3750, m_realtimeWindow);
  // The real-time radios run 3753 (monitoring), 3752 (real-time).
  auto* mon = kzui::find_control_as<QRadioButton>(this, 3753);
  auto* rt = kzui::find_control_as<QRadioButton>(this, 3752);
  if (save) m_realtime = rt->isChecked() ? 1 : mon->isChecked() ? 0 : -1;
  else mon->setChecked(m_realtime == 0), rt->setChecked(m_realtime == 1);
  if (dx.failed()) return false;
  // The range is checked when saved (a value of 0 gives error 6 there).
  CDataExchange cx{this, save};
  return DDX_ExprValue(cx, 3758, m_sampling) && !cx.failed;
}

bool CSetupEnvMonPage::on_init_dialog() {
  kzui::PropertyPage::on_init_dialog();
  CDebCore* core = GetDebCore();
  if (core) {
    m_memory = core->debSetting.GetMemoryMonitoring() ? 1 : 0;
    m_watch = core->debSetting.GetWatchMonitoring() ? 1 : 0;
    m_further = core->debSetting.GetObjectMonitoring();
    m_sampling.ExprValueSetWord(core->debSetting.GetSamplingTime());
    m_realtime = core->envSetting.GetMonitorMode();
  }
  DlgEngine& e = DlgEng();
  bool realtime = false;
  if (isEmulator()) {
    uint32_t ext = 0;
    realtime = e.PqdiKZEnvCheckExtTraceW(&ext) == 0 && ext == 1;
  }
  for (int id : {3738, 3753, 3752, 3750}) brkui::show(kzui::find_control(this, id), realtime);
  if (!realtime) m_realtime = 0;
  else if (core) m_realtimeWindow = core->envSetting.GetRealtimeMemoryWindow() ? 1 : 0;
  brkui::enable(kzui::find_control(this, 3754), m_realtime != 1);
  if ((e.PqdiEnvGetMonitorIDW() & 0xFFF) == 354)
    for (int id : {3754, 3756, 3757, 3758}) brkui::enable(kzui::find_control(this, id), false);
  Exchange(false);
  return true;
}

void CSetupEnvMonPage::OnRealtimeControl() {
  Exchange(true);
  brkui::enable(kzui::find_control(this, 3754), m_realtime != 1);
  Exchange(false);
  set_modified();
}

int CSetupEnvMonPage::SaveSettings() {
  if (!Exchange(true)) return 0;
  const uint32_t sampling = m_sampling.ExprValueGetLowWord();
  if (sampling < 1) {
    if (sheet())
      for (int i = 0; i < sheet()->page_count(); ++i)
        if (sheet()->page(i) == this) sheet()->set_active_page(i);
    ErrorPush(6);
    ErrorsShow();
    if (auto* e = kzui::find_control_as<QLineEdit>(this, 3758)) e->setFocus(), e->selectAll();
    return 0;
  }
  CDebCore* core = GetDebCore();
  DlgEngine& e = DlgEng();
  const uint32_t monitor = e.PqdiEnvGetMonitorIDW() & 0xFFF;
  if (isEmulator() && (monitor == 354 || monitor == 356)) {
    if (core) core->envSetting.SetMonitorMode(m_realtime);
    e.PqdiKZMemSetRealtimeMonFlagW(uint32_t(m_realtime == 1 ? 1 : 0));
  } else if (core) {
    core->envSetting.SetMonitorMode(0);
  }
  const uint32_t floor = monitor == 356 ? 100 : 1000;
  if (core) {
    core->envSetting.SetRealtimeMemoryWindow(m_realtimeWindow);
    core->debSetting.SetMonitoring(uint32_t(m_memory), m_further, uint32_t(m_watch), std::max(sampling, floor));
  }
  brkui::updateWindows();
  return 1;
}

bool CSetupEnvMonPage::on_apply() { return SaveSettings() == 1 && kzui::PropertyPage::on_apply(); }

// The edit-property sheet and its pages.
#include "kzdbgui/edit_property.h"
#include "kzdbgui/ui_texts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "kzdbg/core_strings.h"
#include "deb_settings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/choosers.h"
#include "kzdbgui/file_dialogs.h"
#include "kzdbgui/frames.h"
#include "kzdbgui/srcwnd.h"
#include "kzdbgui/utilities.h"
#include "kzdbgui/wnd_template.h"
#include "kzui/frame.h"
#include "symbols/sources.h"

namespace {

constexpr uint16_t kPropErrWrong = 6, kPropErrNoSource = 286;
// The tab sizes the settings offer.
constexpr uint16_t kPropTabChoices[] = {4, 8};
// The data size names of the variable page (a target that is not wide)
// and the type index of each position.
constexpr uint32_t kPropSizeNames[] = {9004, 9006, 9008, 9011, 9012};
constexpr int kPropSizeIndex[] = {0, 1, 2, 4, 5};

QString propText(uint32_t id) { return QString::fromStdString(CoreString(id)); }
QString propUtf8(const std::string& s) { return QString::fromStdString(s); }

template <class W>
W* propControl(W* w, int id) {
  kzui::set_control_id(w, id);
  w->setObjectName(QString::number(id));
  return w;
}

// A label and a value static (or edit) in one row of the page's grid.
QLabel* propRow(QGridLayout* grid, QWidget* page, int row, int labelId, const char* label, int valueId,
                const QString& value) {
  grid->addWidget(propControl(new QLabel(DebUiText(label), page), labelId), row, 0);
  QLabel* v = propControl(new QLabel(value, page), valueId);
  v->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(v, row, 1, 1, 2);
  return v;
}

std::string propDirOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}
std::string propNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The size (decimal, then the unit text) and time of a file; false with
// the errors shown when they cannot be read.
bool propSizeAndTime(const std::string& path, const std::string& unit, std::string* size, std::string* time) {
  uint32_t high = 0, low = 0;
  std::string stamp;
  if (GetFileSizeAndTime(path, &high, &low, &stamp) != 0) {
    ErrorsShow();
    return false;
  }
  *size = std::to_string((uint64_t(high) << 32) | low) + " " + unit;
  *time = stamp;
  return true;
}

}  // namespace

int AskDirByFile(const std::string& name, std::string* dir) {
  if (dir) dir->clear();
  CFileReferDlg dlg(0, "", name + "|" + name + "|", name);
  dlg.SetInitialDir(GetInitDir(kDirRefer));
  if (dlg.DoModal() != 1) return 0;
  if (dir) *dir = propDirOf(dlg.GetPathName());
  return 0;
}

// ---- Source and file pages -------------------------------------------------------------------

CEditPropertySourcePage::CEditPropertySourcePage(bool filePage)
    : kzui::PropertyPage(propText(8200)), filePage_(filePage) {
  kzui::set_control_id(this, 2124);
}

void CEditPropertySourcePage::build() {
  auto* grid = new QGridLayout(this);
  name_ = propRow(grid, this, 0, 2700, "ﾌｧｲﾙ名:", 2701, QString());
  grid->addWidget(propControl(new QLabel(DebUiText("ﾃﾞｨﾚｸﾄﾘ(&D):"), this), 2702), 1, 0);
  dir_ = propControl(new QLineEdit(this), 2703);
  dir_->setMaxLength(520);
  grid->addWidget(dir_, 1, 1);
  auto* browse = propControl(new QPushButton(DebUiText("参照(&R)..."), this), 2704);
  grid->addWidget(browse, 1, 2);
  grid->addWidget(propControl(new QLabel(DebUiText("ﾀﾌﾞ(&T):"), this), 2705), 2, 0);
  tab_ = propControl(new QComboBox(this), 2706);
  grid->addWidget(tab_, 2, 1);
  size_ = propRow(grid, this, 3, 2707, "ｻｲｽﾞ", 2708, DebUiText("%d ﾊﾞｲﾄ"));
  time_ = propRow(grid, this, 4, 2709, "更新日時:", 2710, QString::fromUtf8("12:00:00 95/01/01"));
  grid->setRowStretch(5, 1);
  connect(tab_, QOverload<int>::of(&QComboBox::activated), this, [this](int) { OnTabChanged(); });
  connect(dir_, &QLineEdit::textEdited, this, [this](const QString&) { OnDirChanged(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowseDir(); });
}

void CEditPropertySourcePage::do_data_exchange(kzui::DataExchange& dx) {
  if (dx.saving()) {
    m_strDirectory = dir_->text().left(520).toStdString();
    return;
  }
  loading_ = true;
  name_->setText(propUtf8(m_strFileName));
  dir_->setText(propUtf8(m_strDirectory));
  if (!m_strSize.empty()) size_->setText(propUtf8(m_strSize));
  if (!m_strTime.empty()) time_->setText(propUtf8(m_strTime));
  loading_ = false;
}

bool CEditPropertySourcePage::on_init_dialog() {
  // 1. The tab sizes.
  m_tabSizes.clear();
  tab_->clear();
  for (uint16_t size : kPropTabChoices) {
    m_tabSizes.push_back(size);
    tab_->addItem(QString::asprintf("D'%d", size));
  }
  CDebSetting* s = DebSettings();
  const int stored = s ? s->GetTabSize() : 8;
  int item = 0;
  for (size_t i = 0; i < m_tabSizes.size(); ++i)
    if (m_tabSizes[i] == stored) item = int(i);
  const std::string unit = CoreString(9004);
  if (!filePage_) {
    // 2. The last active source window's file.
    CSrcView* v = GetLastActiveSrcView();
    if (!v || !v->GetDocument()) {
      tab_->setEnabled(false);
      return update_data(false);
    }
    tab_->setCurrentIndex(item);
    CSrcDoc* doc = v->GetDocument();
    m_strFullPath = doc->FullPath();
    m_strFileName = doc->FileName().empty() ? propNameOf(m_strFullPath) : propNameOf(doc->FileName());
    m_strDirectory = propDirOf(m_strFullPath);
    propSizeAndTime(m_strFullPath, unit, &m_strSize, &m_strTime);
  } else {
    // 3. The caller's file.
    tab_->setCurrentIndex(item);
    if (!m_strFullPath.empty()) {
      m_strFileName = propNameOf(m_strFullPath);
      m_strDirectory = propDirOf(m_strFullPath);
      propSizeAndTime(m_strFullPath, unit, &m_strSize, &m_strTime);
    }
  }
  return update_data(false);
}

void CEditPropertySourcePage::OnTabChanged() {
  m_bTabChanged = 1;
  set_modified(true);
}

void CEditPropertySourcePage::OnDirChanged() {
  if (loading_) return;
  m_bDirChanged = 1;
  set_modified(true);
}

void CEditPropertySourcePage::OnBrowseDir() {
  std::string dir;
  if (AskDirByFile(m_strFileName, &dir) != 0) ErrorsShow();
  if (dir.empty()) return;
  m_strDirectory = dir;
  dir_->setText(propUtf8(dir));
  m_bDirChanged = 1;
  set_modified(true);
}

// The file in the new directory opened at the caret line; false when the
// file cannot be read.
bool CEditPropertySourcePage::applyDirectory() {
  std::string path = m_strDirectory;
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '/';
  path += m_strFileName;
  uint32_t high = 0, low = 0;
  std::string stamp;
  if (GetFileSizeAndTime(path, &high, &low, &stamp) != 0) {
    ErrorClear();
    return false;
  }
  CDebWndTemplateQt* t = DebWndTemplateOf(kWndSource);
  if (!t) return false;
  CSrcView* v = GetLastActiveSrcView();
  if (filePage_) {
    // A window open on the path moves with its frame's place; without one
    // the engine remembers the new path for the file.
    auto* doc = dynamic_cast<CSrcDoc*>(t->FindDocument(path.c_str()));
    if (!doc) doc = dynamic_cast<CSrcDoc*>(t->FindDocument(m_strFileName.c_str()));
    if (!doc) {
      EngineLockGuard engine(EngineLock());
      srcCloseFile();
      return true;
    }
    doc->ActivateFrames();
    v = doc->GetView(0);
  }
  DebWndRequest q;
  q.nCode = 3;
  const uint32_t line = t->Query(&q) == 1 ? q.nValue : 1;
  QRect place;
  CCmnFrame* old = v && v->GetDocument() ? v->GetDocument()->FirstFrame() : nullptr;
  if (old) {
    place = old->geometry();
    old->CloseFrame();
  }
  {
    EngineLockGuard engine(EngineLock());
    srcCloseFile();
  }
  DebWndRequest param;
  param.nCode = 2;
  param.addr2.offset = line;
  if (!t->Open(1, path.c_str(), &param)) return false;
  if (filePage_ && old)
    if (CCmnFrame* f = t->FindFrame(path.c_str())) f->setGeometry(place);
  m_bDirChanged = 0;
  return true;
}

bool CEditPropertySourcePage::on_apply() {
  if (!update_data(true)) return false;
  const bool dirOk = !m_bDirChanged || applyDirectory();
  bool tabOk = true;
  if (m_bTabChanged) {
    const int index = tab_->currentIndex();
    const bool haveView = filePage_ || GetLastActiveSrcView();
    if (index >= 0 && size_t(index) < m_tabSizes.size() && haveView) {
      CDebSetting* s = DebSettings();
      if (s) s->SetTabSize(m_tabSizes[size_t(index)]);
      DebWndRequest r;
      r.nCode = 23;
      r.nValue = m_tabSizes[size_t(index)];
      if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrSendToKind(kWndSource, &r);
      m_bTabChanged = 0;
    } else {
      tabOk = false;
    }
  }
  if (!dirOk) {
    ErrorPush(kPropErrNoSource);
    ErrorsShow();
    dir_->setFocus();
    dir_->selectAll();
    return false;
  }
  if (!tabOk) {
    ErrorPush(kPropErrWrong);
    ErrorsShow();
    tab_->setFocus();
    return false;
  }
  return kzui::PropertyPage::on_apply();
}

// ---- The display pages -----------------------------------------------------------------------

CEditPropertyAbsolutePage::CEditPropertyAbsolutePage() : kzui::PropertyPage(propText(8200)) {
  kzui::set_control_id(this, 2125);
}

void CEditPropertyAbsolutePage::build() {
  auto* grid = new QGridLayout(this);
  grid->addWidget(propControl(new QLabel(DebUiText("ﾌｧｲﾙ名:"), this), 2711), 0, 0);
  auto* name = propControl(new QLineEdit(propUtf8(m_strFileName), this), 2712);
  name->setReadOnly(true);
  grid->addWidget(name, 0, 1);
  propRow(grid, this, 1, 2713, "ｻｲｽﾞ", 2714, DebUiText("%d ﾊﾞｲﾄ"));
  propRow(grid, this, 2, 2715, "更新日時:", 2716, QString::fromUtf8("12:00:00 95/01/01"));
  grid->setRowStretch(3, 1);
}

bool CEditPropertyAbsolutePage::on_init_dialog() {
  CDebCore* core = GetDebCore();
  if (m_strFileName.empty() && core) m_strFileName = core->varEngine.GetLoadModuleName();
  if (m_strFileName.empty()) {
    m_strFileName = "???";
  } else if (m_strSize.empty()) {
    uint32_t high = 0, low = 0;
    std::string stamp;
    if (GetFileSizeAndTime(m_strFileName, &high, &low, &stamp) == 0) {
      m_strSize = std::to_string((uint64_t(high) << 32) | low) + " byte";
      m_strTime = stamp;
    } else {
      ErrorsShow();
    }
  }
  kzui::find_control_as<QLineEdit>(this, 2712)->setText(propUtf8(m_strFileName));
  if (!m_strSize.empty()) kzui::find_control_as<QLabel>(this, 2714)->setText(propUtf8(m_strSize));
  if (!m_strTime.empty()) kzui::find_control_as<QLabel>(this, 2716)->setText(propUtf8(m_strTime));
  return true;
}

CEditPropertySymbolPage::CEditPropertySymbolPage() : kzui::PropertyPage(propText(8200)) {
  kzui::set_control_id(this, 2126);
}

void CEditPropertySymbolPage::build() {
  auto* grid = new QGridLayout(this);
  grid->addWidget(propControl(new QLabel(DebUiText("ｼﾝﾎﾞﾙ名:"), this), 2717), 0, 0);
  auto* name = propControl(new QLineEdit(this), 2718);
  name->setReadOnly(true);
  grid->addWidget(name, 0, 1);
  propRow(grid, this, 1, 2719, "ｽｺｰﾌﾟ:", 2720, QString());
  propRow(grid, this, 2, 2721, "記憶ｸﾗｽ:", 2722, QString());
  propRow(grid, this, 3, 2723, "ｱﾄﾞﾚｽ:", 2724, QString());
  grid->setRowStretch(4, 1);
}

bool CEditPropertySymbolPage::on_init_dialog() {
  kzui::find_control_as<QLineEdit>(this, 2718)->setText(propUtf8(m_strName));
  kzui::find_control_as<QLabel>(this, 2720)->setText(propUtf8(m_strScope));
  kzui::find_control_as<QLabel>(this, 2722)->setText(propUtf8(m_strStorage));
  kzui::find_control_as<QLabel>(this, 2724)->setText(propUtf8(m_strAddress));
  return true;
}

CEditPropertyVariablePage::CEditPropertyVariablePage() : kzui::PropertyPage(propText(8200)) {
  kzui::set_control_id(this, 2127);
}

void CEditPropertyVariablePage::SetType(int code) {
  m_nType = code >= 1 && code <= 3 ? code : code == 5 ? 4 : code == 6 ? 5 : 0;
}

int CEditPropertyVariablePage::GetType() const {
  return m_nType >= 1 && m_nType <= 3 ? m_nType : m_nType == 4 ? 5 : m_nType == 5 ? 6 : 0;
}

void CEditPropertyVariablePage::build() {
  auto* grid = new QGridLayout(this);
  grid->addWidget(propControl(new QLabel(DebUiText("式:"), this), 2725), 0, 0);
  auto* expr = propControl(new QLineEdit(this), 2726);
  expr->setReadOnly(true);
  grid->addWidget(expr, 0, 1);
  propRow(grid, this, 1, 2727, "値:", 2728, QString());
  propRow(grid, this, 2, 2729, "基数:", 2730, QString());
  grid->addWidget(propControl(new QLabel(DebUiText("型:"), this), 2731), 3, 0);
  type_ = propControl(new QComboBox(this), 2732);
  grid->addWidget(type_, 3, 1);
  propRow(grid, this, 4, 2735, "ｱﾄﾞﾚｽ:", 2736, QString());
  grid->setRowStretch(5, 1);
}

bool CEditPropertyVariablePage::on_init_dialog() {
  const uint32_t radixId = m_nRadix == 2 ? 9014 : m_nRadix == 8 ? 9016 : m_nRadix == 10 ? 9018 : 9020;
  kzui::find_control_as<QLineEdit>(this, 2726)->setText(propUtf8(m_strExpression));
  kzui::find_control_as<QLabel>(this, 2728)->setText(propUtf8(m_strValue));
  kzui::find_control_as<QLabel>(this, 2730)->setText(propText(radixId));
  kzui::find_control_as<QLabel>(this, 2736)->setText(propUtf8(m_strAddress));
  type_->clear();
  if (!m_bTypeFixed) {
    for (size_t i = 0; i < std::size(kPropSizeNames); ++i) {
      type_->addItem(propText(kPropSizeNames[i]));
      if (kPropSizeIndex[i] == m_nType) type_->setCurrentIndex(int(i));
    }
    if (type_->count() && kPropSizeIndex[std::max(0, type_->currentIndex())] != m_nType) type_->setCurrentIndex(-1);
  }
  type_->setEnabled(!m_bTypeFixed);
  return true;
}

bool CEditPropertyVariablePage::on_apply() {
  const int position = type_->currentIndex();
  if (!m_bTypeFixed && position >= 0 && size_t(position) < std::size(kPropSizeIndex))
    m_nType = kPropSizeIndex[size_t(position)];
  return true;
}

CEditPropertyModulePage::CEditPropertyModulePage() : kzui::PropertyPage(propText(8200)) {
  kzui::set_control_id(this, 2128);
}

void CEditPropertyModulePage::build() {
  auto* grid = new QGridLayout(this);
  propRow(grid, this, 0, 2733, "ﾓｼﾞｭｰﾙ名:", 2734, QString());
  grid->setRowStretch(1, 1);
}

bool CEditPropertyModulePage::on_init_dialog() {
  kzui::find_control_as<QLabel>(this, 2734)->setText(propUtf8(m_strModule));
  return true;
}

// ---- The sheet -------------------------------------------------------------------------------

CEditPropertySheet::CEditPropertySheet(int kind, uint32_t captionId, QWidget* parent)
    : kzui::PropertySheet(propText(captionId), parent) {
  m_bCloseOnly = kind == kPropAbsolute || kind == kPropSymbol || kind == kPropModule;
  kzui::PropertyPage* page = nullptr;
  switch (kind) {
    case kPropSource: page = &m_source; break;
    case kPropAbsolute: page = &m_absolute; break;
    case kPropSymbol: page = &m_symbol; break;
    case kPropVariable: page = &m_variable; break;
    case kPropModule: page = &m_module; break;
    case kPropFile: page = &m_file; break;
    default: break;
  }
  if (page) add_page(page);
  // Help and Apply are never shown; a display page has Close alone.
  set_no_apply(true);
  if (m_bCloseOnly) set_ok_as_close(propText(9050));
}

CEditPropertySheet::~CEditPropertySheet() = default;

std::function<int(CEditPropertySheet& sheet)>& EditPropertySheetAnswer() {
  static std::function<int(CEditPropertySheet& sheet)> answer;
  return answer;
}

int RunEditPropertySheet(CEditPropertySheet& sheet) {
  const auto& answer = EditPropertySheetAnswer();
  return answer ? answer(sheet) : sheet.do_modal() == kzui::kIdOk ? 1 : 0;
}

int RunEditPropertySheet(int kind, uint32_t captionId, const std::string& fullPath) {
  CEditPropertySheet sheet(kind, captionId, kzui::main_frame());
  sheet.m_file.m_strFullPath = fullPath;
  return RunEditPropertySheet(sheet);
}

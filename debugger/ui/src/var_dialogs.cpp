// The variable edit, array expansion and watch setting dialogs.
#include "kzdbgui/var_dialogs.h"
#include "kzdbgui/ui_texts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "kzdbg/core_strings.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/value_exchange.h"
#include "kzui/dialog.h"

namespace {

constexpr uint16_t kVarErrMissing = 5, kVarErrWrong = 6;
constexpr uint32_t kStrModeAuto = 9032, kStrModeC = 9028, kStrModeAsm = 9030;

int CoreExecuting() {
  CDebCore* core = GetDebCore();
  return core ? core->IsExecuting() : 0;
}

}  // namespace

CVarDialogBase::CVarDialogBase(uint32_t id, uint32_t captionId, const char* caption) {
  (void)captionId;
  DebNameControl(this, int(id));
  setWindowTitle(DebUiText(caption));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  auto* layout = new QVBoxLayout(this);
  form_ = new QFormLayout;
  layout->addLayout(form_);
  auto* buttons = buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  DebNameControl(buttons->button(QDialogButtonBox::Ok), 1);
  DebNameControl(buttons->button(QDialogButtonBox::Cancel), 2);
  buttons->button(QDialogButtonBox::Cancel)->setText(DebUiText("ｷｬﾝｾﾙ"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { EndDialog(2); });
}

QLineEdit* CVarDialogBase::addEdit(uint32_t labelId, const char* label, uint32_t editId) {
  auto* l = new QLabel(DebUiText(label), this);
  DebNameControl(l, int(labelId));
  auto* e = new QLineEdit(this);
  DebNameControl(e, int(editId));
  e->setMaxLength(kExchangeTextMax);
  form_->addRow(l, e);
  return e;
}

void CVarDialogBase::EndDialog(int result) {
  ended_ = result;
  done(result);
}

// The first field of the form has the focus when the dialog shows, and Tab
// walks the fields (made in the order the form shows them) before OK and
// Cancel. The base makes the buttons before any field, so the order of
// creation put OK first: keys typed at once went to the button and Enter
// ended the dialog with the field untouched. A widget given a parent joins
// its window's focus chain at the end, so the button box is given the
// dialog again once the fields exist.
void CVarDialogBase::OrderFocus() {
  if (!buttonsLast_) {
    buttonsLast_ = true;
    QLayout* outer = layout();
    outer->removeWidget(buttons_);
    buttons_->setParent(nullptr);
    buttons_->setParent(this);
    outer->addWidget(buttons_);
    buttons_->show();
  }
  for (int row = 0; row < form_->rowCount(); ++row)
    for (QFormLayout::ItemRole role : {QFormLayout::SpanningRole, QFormLayout::FieldRole}) {
      QLayoutItem* item = form_->itemAt(row, role);
      QWidget* w = item ? item->widget() : nullptr;
      if (w && (w->focusPolicy() & Qt::TabFocus)) {
        w->setFocus(Qt::TabFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
        return;
      }
    }
}

int CVarDialogBase::DoModal() {
  ended_ = 0;
  if (!OnInitDialog()) return 2;
  OrderFocus();
  const int r = kzui::run_modal(this);
  if (!ended_) ended_ = r == 1 ? 1 : 2;
  return ended_;
}

// ---- Variable edit (2144) ----

CVarEditDlg::CVarEditDlg() : CVarDialogBase(2144, 0, "変数の編集") {
  m_value = CExprValueEx(0, 1);
  auto* name = new QLabel(QString::fromUtf8("variable:"), this);
  DebNameControl(name, 2830);
  form_->addRow(name);
  auto* value = new QLineEdit(this);
  DebNameControl(value, 2831);
  value->setMaxLength(kExchangeTextMax);
  form_->addRow(value);
}

bool CVarEditDlg::OnInitDialog() {
  if (auto* name = findChild<QLabel*>("2830")) name->setText(QString::fromStdString(m_name + " :"));
  CDataExchange dx{this, false};
  DDX_ExprValueEx(dx, 2831, m_value);
  return true;
}

void CVarEditDlg::OnOK() {
  CDataExchange dx{this, true};
  if (DDX_ExprValueEx(dx, 2831, m_value)) EndDialog(1);
}

// ---- Array expansion (2150) ----

CArrayRangeDlg::CArrayRangeDlg(int (*running)())
    : CVarDialogBase(2150, 0, "配列の展開"), running_(running ? running : CoreExecuting) {
  m_start = CExprValueEx(0, 0);
  m_end = CExprValueEx(0, 0);
  m_start.ExprValueSetRadix(10);
  m_end.ExprValueSetRadix(10);
  auto* text = new QLabel(this);
  DebNameControl(text, 3064);
  text->setWordWrap(true);
  form_->addRow(text);
  addEdit(3065, "開始要素番号(&S):", 3067);
  addEdit(3066, "終了要素番号(&E):", 3068);
}

bool CArrayRangeDlg::OnInitDialog() {
  const uint32_t last = m_count ? m_count - 1 : 0;
  m_start.ExprValueSetRange(0, last);
  m_end.ExprValueSetRange(0, last);
  m_running = running_();
  if (auto* text = findChild<QLabel*>("3064")) text->setText(QString::fromStdString(m_text));
  CDataExchange dx{this, false};
  DDX_ExprValueEx(dx, 3067, m_start);
  DDX_ExprValueEx(dx, 3068, m_end);
  return true;
}

void CArrayRangeDlg::OnOK() {
  // A target that started or stopped meanwhile makes the range stale.
  if (running_() != m_running) return EndDialog(2);
  const uint32_t last = m_count ? m_count - 1 : 0;
  {
    CDataExchange dx{this, true};
    if (!DDX_ExprValueEx(dx, 3067, m_start) || !DDX_ExprValueEx(dx, 3068, m_end)) {
      if (running_() != m_running) EndDialog(2);
      return;
    }
  }
  // A start above the end fails the start field's range (error 6).
  m_start.ExprValueSetRange(0, m_end.ExprValueGetLowWord());
  CDataExchange dx{this, true};
  const bool ok = DDX_ExprValueEx(dx, 3067, m_start) && DDX_ExprValueEx(dx, 3068, m_end);
  if (!ok) {
    m_start.ExprValueSetRange(0, last);
    if (running_() != m_running) EndDialog(2);
    return;
  }
  m_start.ExprValueSetRange(0, last);
  EndDialog(1);
}

bool VarAskElementRange(const std::string& text, uint32_t count, int32_t* start, int32_t* end) {
  CArrayRangeDlg dlg;
  dlg.m_text = text;
  dlg.m_count = count;
  dlg.m_start.ExprValueSetWord(uint32_t(*start));
  dlg.m_end.ExprValueSetWord(uint32_t(*end));
  if (dlg.DoModal() != 1) return false;
  *start = int32_t(dlg.m_start.ExprValueGetLowWord());
  *end = int32_t(dlg.m_end.ExprValueGetLowWord());
  return true;
}

bool VarAskValue(const std::string& name, int sizeIndex, int radix, const uint32_t* raw, std::string* value) {
  static const uint32_t kSize[7] = {1, 2, 4, 8, 16, 4, 8};
  CVarEditDlg dlg;
  dlg.m_name = name;
  const bool floating = sizeIndex == 5 || sizeIndex == 6;
  dlg.m_value.ExprValueSetKind(floating ? EXPR_KIND_FLOAT : EXPR_KIND_INTEGER);
  if (sizeIndex >= 0 && sizeIndex <= 6) dlg.m_value.ExprValueSetSize(kSize[sizeIndex]);
  if (radix || floating) dlg.m_value.ExprValueSetRadix(uint32_t(radix ? radix : 10));
  if (raw) {
    dlg.m_value.ExprValueSetWord(*raw);
  } else if (!value->empty() && dlg.m_value.ExprValueSetText(value->c_str()) != 0) {
    // A value the engine cannot read back still opens the dialog.
    ErrorsShow();
  }
  if (dlg.DoModal() != 1) return false;
  *value = dlg.m_value.ExprValueGetText();
  return true;
}

// ---- Watch setting (2147) ----

CWatchSetDlg::CWatchSetDlg() : CVarDialogBase(2147, 0, "ｳｫｯﾁ設定") {
  // The expression first: it is what the dialog asks for.
  addEdit(2843, "変数名(&N):", 2844);
  mode_ = new QComboBox(this);
  DebNameControl(mode_, 2846);
  auto* modeLabel = new QLabel(DebUiText("ﾓｰﾄﾞ(&M):"), this);
  DebNameControl(modeLabel, 2845);
  form_->addRow(modeLabel, mode_);
  watch_ = new QComboBox(this);
  DebNameControl(watch_, 2848);
  auto* watchLabel = new QLabel(DebUiText("ｳｫｯﾁ(&W):"), this);
  DebNameControl(watchLabel, 2847);
  form_->addRow(watchLabel, watch_);
  m_expression.limit = 2048;
}

bool CWatchSetDlg::OnInitDialog() {
  mode_->clear();
  for (uint32_t id : {kStrModeAuto, kStrModeC, kStrModeAsm}) mode_->addItem(QString::fromStdString(CoreString(id)));
  // The settings' mode, whatever the caller prepared.
  CDebCore* core = GetDebCore();
  const uint32_t mode = core ? core->debSetting.GetWatchMode() : 0;
  mode_->setCurrentIndex(mode <= 2 ? int(mode) : -1);
  watch_->clear();
  for (int n = 1; n <= 4; ++n) watch_->addItem(QString::number(n));
  watch_->setCurrentIndex(m_watch <= 3 ? int(m_watch) : -1);
  CDataExchange dx{this, false};
  DDX_RequiredText(dx, 2844, m_expression);
  return true;
}

void CWatchSetDlg::OnOK() {
  CDataExchange dx{this, true};
  if (!DDX_RequiredText(dx, 2844, m_expression)) return;
  if (m_expression.text.empty()) {
    ErrorPush(kVarErrMissing);
  } else if (mode_->currentIndex() < 0 || watch_->currentIndex() < 0) {
    ErrorPush(kVarErrWrong);
  } else {
    m_mode = uint32_t(mode_->currentIndex());
    m_watch = uint32_t(watch_->currentIndex());
    return EndDialog(1);
  }
  ErrorsShow();
  if (QLineEdit* e = ExchangeEdit(this, 2844)) e->setFocus();
}

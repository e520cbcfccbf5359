// The register window's dialogs: which registers the window shows, and
// the value of one register.
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "kzdbg/deb_core.h"
#include "kzdbg/engine.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbgui/memdlgs.h"
#include "kzdbgui/ui_texts.h"
#include "kzdbgui/regwnd.h"
#include "run/registers.h"

namespace {

QString regText(const char* utf8) { return DebUiText(utf8); }

const UrRegDesc* regDesc(const void* d) { return static_cast<const UrRegDesc*>(d); }

QListWidget* regList(QWidget* parent, int id) {
  auto* l = DebControl(new QListWidget(parent), id);
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The entries in columns, five of them visible.
  l->setFlow(QListView::TopToBottom);
  l->setWrapping(true);
  l->setResizeMode(QListView::Adjust);
  return l;
}

}  // namespace

// ---- Displayed-register setting ------------------------------------------------------------

CRegSelectDlg::CRegSelectDlg() {
  setWindowTitle(regText("表示ﾚｼﾞｽﾀ設定"));
  DebControl(this, 2145);
}

void CRegSelectDlg::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(regText("ﾚｼﾞｽﾀ一覧(&R)"), this), 0, 0);
  g->addWidget(regList(this, 2833), 1, 0);
  auto* mid = new QVBoxLayout;
  auto* add = DebControl(new QPushButton(regText("追加(&A)"), this), 2834);
  auto* del = DebControl(new QPushButton(regText("削除(&D)"), this), 2837);
  auto* reset = DebControl(new QPushButton(regText("ﾘｾｯﾄ(&E)"), this), 2838);
  mid->addWidget(add);
  mid->addWidget(del);
  mid->addWidget(reset);
  mid->addStretch(1);
  mid->addWidget(ok_button());
  mid->addWidget(cancel_button());
  g->addLayout(mid, 1, 1);
  g->addWidget(new QLabel(regText("現在の表示ﾚｼﾞｽﾀ(&L)"), this), 2, 0);
  g->addWidget(regList(this, 2836), 3, 0);
  QObject::connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  QObject::connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
  QObject::connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
  resize(460, 360);
}

bool CRegSelectDlg::on_init_dialog() {
  auto* all = kzui::find_control_as<QListWidget>(this, 2833);
  auto* shown = kzui::find_control_as<QListWidget>(this, 2836);
  m_desc.clear();
  m_shown.clear();
  m_rowMap.clear();
  EngineLockGuard engine(EngineLock());
  const int count = urGetRegisterCount();
  for (int i = 0; i < count; ++i) {
    const UrRegDesc* d = urGetRegDesc(i);
    if (!d || !d->name) break;
    m_desc.push_back(d);
    m_shown.push_back(urIsRegisterShown(i) ? 1 : 0);
    if (m_shown.back()) shown->addItem(QString::fromLatin1(d->name));
    if (urGetRegisterFlag3(i)) {
      m_rowMap.push_back(i);
      all->addItem(QString::fromLatin1(d->name));
    }
  }
  // Five columns of the widest name in view.
  for (QListWidget* l : {all, shown}) {
    const int column = l->fontMetrics().horizontalAdvance(QStringLiteral("MMMM")) + 8;
    l->setGridSize(QSize(column, l->fontMetrics().height() + 2));
    l->setMinimumWidth(5 * column + l->verticalScrollBar()->sizeHint().width() + 2 * l->frameWidth());
  }
  return true;
}

void CRegSelectDlg::refillShown() {
  auto* shown = kzui::find_control_as<QListWidget>(this, 2836);
  shown->clear();
  for (size_t i = 0; i < m_desc.size(); ++i)
    if (m_shown[i]) shown->addItem(QString::fromLatin1(regDesc(m_desc[i])->name));
}

void CRegSelectDlg::OnAdd() {
  auto* all = kzui::find_control_as<QListWidget>(this, 2833);
  const QList<QListWidgetItem*> picked = all->selectedItems();
  if (picked.isEmpty()) return;
  for (QListWidgetItem* item : picked) {
    const int row = all->row(item);
    if (row >= 0 && size_t(row) < m_rowMap.size()) m_shown[size_t(m_rowMap[size_t(row)])] = 1;
  }
  refillShown();
  all->clearSelection();
}

void CRegSelectDlg::OnDelete() {
  auto* shown = kzui::find_control_as<QListWidget>(this, 2836);
  for (int row = shown->count() - 1; row >= 0; --row) {
    QListWidgetItem* item = shown->item(row);
    if (!item->isSelected()) continue;
    const std::string name = item->text().toStdString();
    for (size_t i = 0; i < m_desc.size(); ++i)
      if (name == regDesc(m_desc[i])->name) {
        m_shown[i] = 0;
        break;
      }
    delete shown->takeItem(row);
  }
}

void CRegSelectDlg::OnReset() {
  EngineLockGuard engine(EngineLock());
  for (size_t i = 0; i < m_desc.size(); ++i) m_shown[i] = urIsRegisterListed(int(i)) ? 1 : 0;
  refillShown();
}

void CRegSelectDlg::on_ok() {
  {
    EngineLockGuard engine(EngineLock());
    for (size_t i = 0; i < m_desc.size(); ++i) urSetRegisterShown(int(i), m_shown[i]);
  }
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrSendToKind(kRegWndKind, nullptr);
  end_dialog(kzui::kIdOk);
}

// ---- Register edit -------------------------------------------------------------------------

CRegEditDlg::CRegEditDlg() : m_value(0, 1) {
  setWindowTitle(regText("ﾚｼﾞｽﾀ編集"));
  DebControl(this, 2146);
}

void CRegEditDlg::build() {
  auto* g = new QGridLayout(this);
  g->addWidget(new QLabel(regText("ﾚｼﾞｽﾀ名(&R):"), this), 0, 0);
  auto* names = DebControl(new QComboBox(this), 2840);
  g->addWidget(names, 0, 1);
  g->addWidget(new QLabel(regText("ﾚｼﾞｽﾀ値(&V):"), this), 1, 0);
  g->addWidget(DebControl(new QLineEdit(this), 2842), 1, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_button());
  buttons->addWidget(cancel_button());
  g->addLayout(buttons, 0, 2, 2, 1);
  QObject::connect(names, qOverload<int>(&QComboBox::activated), this, [this] { OnRegisterChanged(); });
}

void CRegEditDlg::readSelected() {
  auto* names = kzui::find_control_as<QComboBox>(this, 2840);
  const int row = names->currentIndex();
  if (row >= 0 && size_t(row) < m_desc.size()) {
    const UrRegDesc* d = regDesc(m_desc[size_t(row)]);
    uint32_t v = 0;
    int r = 0;
    {
      EngineLockGuard engine(EngineLock());
      r = urGetRegisterValue(d->id, &v);
    }
    if (r != 0) {
      ErrorsShow();
    } else {
      // The 8-bit condition registers and their fields in radix 2.
      const bool narrow = d->width == 1;
      m_value.ExprValueSetRadix(narrow ? 2 : 0);
      m_value.ExprValueSetSize(narrow ? 1 : 4);
      m_value.ExprValueSetWord(v);
      m_value.ExprValueSetSize(narrow ? 1 : 4);
    }
  }
  CDataExchange dx{this, false};
  DDX_ValueFieldEx(dx, 2842, m_value);
  if (QLineEdit* e = ExchangeEdit(this, 2842)) {
    e->setFocus();
    e->selectAll();
  }
}

bool CRegEditDlg::on_init_dialog() {
  auto* names = kzui::find_control_as<QComboBox>(this, 2840);
  m_desc.clear();
  {
    EngineLockGuard engine(EngineLock());
    const int count = urGetRegisterCount();
    for (int i = 0; i < count; ++i) {
      const UrRegDesc* d = urGetRegDesc(i);
      if (!d || !d->name) break;
      m_desc.push_back(d);
      names->addItem(QString::fromLatin1(d->name));
    }
  }
  if (m_desc.empty()) {
    readSelected();
    return true;
  }
  int index = 0;
  if (CRegDoc* doc = OpenRegDoc())
    if (CRegView* v = doc->GetView()) {
      const int at = v->EntryAtCaret();
      index = at >= 0 ? at : v->m_nCurEntry;
    }
  names->setCurrentIndex(index >= 0 && size_t(index) < m_desc.size() ? index : 0);
  readSelected();
  return true;
}

void CRegEditDlg::OnRegisterChanged() { readSelected(); }

void CRegEditDlg::on_ok() {
  CDataExchange dx{this, true};
  if (!DDX_ValueFieldEx(dx, 2842, m_value)) return;
  auto* names = kzui::find_control_as<QComboBox>(this, 2840);
  const int row = names->currentIndex();
  if (row < 0 || size_t(row) >= m_desc.size()) return;
  int r = 0;
  {
    EngineLockGuard engine(EngineLock());
    r = urSetRegisterValue(regDesc(m_desc[size_t(row)])->id, m_value.ExprValueGetLowWord());
  }
  if (r != 0) {
    ErrorsShow();
    return;
  }
  if (CDebCore* core = GetDebCore()) core->winUpdater.WinMgrUpdateAll(0);
  end_dialog(kzui::kIdOk);
}

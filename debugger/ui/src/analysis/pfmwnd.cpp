// The performance window and the sequencer window (see the header).
#include "kzdbgui/pfmwnd.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>

#include "../../breaks/break_controls.h"
#include "kzdbg/deb_core.h"
#include "kzdbg/deb_setting.h"
#include "kzdbg/error_sink.h"
#include "kzdbgui/dlg_engine.h"
#include "../deb_settings.h"

namespace {

constexpr double kWndMaxTime = 281474976710655.0;  // 2^48 - 1
constexpr uint16_t kWndErrNoMemory = 264;
constexpr uint32_t kStrCountDisplay = 8916, kStrTimeDisplay = 8918, kStrAreaEntry = 8920;
constexpr uint32_t kStrMinimum = 9078, kStrMaximum = 9080, kStrAverage = 9082;
// The areas listed: half of the event stub's four events.
constexpr int kWndAreasListed = 2;

std::function<int()>& settingsRoute() {
  static std::function<int()> r;
  return r;
}

void resetColumns(QTreeWidget* list, const QStringList& heads) {
  list->clear();
  list->setColumnCount(int(heads.size()));
  list->setHeaderLabels(heads);
}

void addRow(QTreeWidget* list, std::initializer_list<std::string> cells) {
  auto* item = new QTreeWidgetItem(list);
  int c = 0;
  for (const std::string& s : cells) item->setText(c++, QString::fromStdString(s));
}

}  // namespace

void SetPfmSettingsRoute(std::function<int()> route) { settingsRoute() = std::move(route); }

// ---- The document ----

CPfmDoc::CPfmDoc() { SetKind(kPfmWndKind); }

CPfmView* CPfmDoc::View() const {
  for (QWidget* w : Views())
    if (auto* v = dynamic_cast<CPfmView*>(w)) return v;
  return nullptr;
}

PfmSettings PfmSettingsFromOpenParams(const PfmWindowOpenParams& params) {
  PfmSettings s;
  const uint32_t* w = params.words;
  if (w[0] & 1) s.displayType = w[1] <= 2 ? int32_t(w[1]) : 1;
  if (w[0] & 32) {
    const auto real = [](const uint32_t* at) {
      const uint64_t bits = uint64_t(at[0]) | uint64_t(at[1]) << 32;
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    };
    s.classMode = int32_t(w[8]);
    s.area = int32_t(w[9]);
    s.lowerLimit = real(w + 10);
    s.interval = real(w + 12);
  }
  return s;
}

int CPfmDoc::OnNewDocument() {
  if (!CCmnDoc::OnNewDocument()) return 0;
  if (DlgEng().utCheckEventMode(2) != 0) {
    ErrorsShow();
    return 0;
  }
  // An open with the record stores its settings, which the view then shows.
  const DebWndRequest* open = Template() ? Template()->OpenParam() : nullptr;
  if (open && open->pExtra)
    if (CDebCore* core = GetDebCore()) {
      const PfmSettings s = PfmSettingsFromOpenParams(*static_cast<const PfmWindowOpenParams*>(open->pExtra));
      core->envSetting.SetPerformance(s.displayType, s.classMode, s.area, s.lowerLimit, s.interval);
    }
  return 1;
}

int CPfmDoc::Update(DebWndRequest* r) {
  DlgEngine& e = DlgEng();
  if (e.PqdiGetDebugType() == 0) {
    uint32_t mode = 0;
    // A mode that cannot be read keeps the window.
    if (e.utReadEventMode(&mode) == 0 && mode != 2) {
      ErrorClear();
      for (CCmnFrame* f : Frames()) QMetaObject::invokeMethod(f, [f] { f->CloseFrame(); }, Qt::QueuedConnection);
      return 1;
    }
    ErrorClear();
  }
  CPfmView* v = View();
  switch (r ? r->nCode : 0) {
    case 0: case 8: case 9: case 11:
      if (v) v->OnUpdate(0);
      return 1;
    case 7:
      if (v) v->OnUpdate(1);
      return 1;
    case 28:
      if (v) v->LoadSettings(), v->OnUpdate(0);
      return 1;
    default:
      return 0;
  }
}

int CPfmDoc::Execute(DebWndRequest* r) {
  if (!r || r->nCode != 6) return 0;
  CDebSetting* s = DebSettings();
  if (s && r->pszText) s->SetWndFont(kPfmWndKind, int(r->nValue2), r->pszText, nullptr);
  m_nFontSize = int32_t(r->nValue2);
  m_szFontFace = r->pszText ? r->pszText : "";
  if (CPfmView* v = View()) {
    QFont* font = m_szFontFace.empty() ? nullptr : CreateViewFont();
    v->SetListFont(font ? *font : QFont());
    v->OnUpdate(0);
  }
  return 1;
}

// ---- The view ----

CPfmView::CPfmView(CPfmDoc* doc) : doc_(doc) {
  kzui::set_control_id(this, 2245);
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(5, 5, 5, 5);
  QLabel* typeLabel = brkui::label(this, 3512, "表示ﾀｲﾌﾟ(&T):");
  v->addWidget(typeLabel);
  m_type = brkui::combo(this, 3513);
  v->addWidget(m_type);
  QLabel* areaLabel = brkui::label(this, 3514, "表示ｲﾍﾞﾝﾄ(&E):");
  v->addWidget(areaLabel);
  m_area = brkui::combo(this, 3515);
  v->addWidget(m_area);
  QLabel* resultLabel = brkui::label(this, 3516, "測定結果(&R):");
  v->addWidget(resultLabel);
  m_summaryList = brkui::list(this, 3518);
  m_resultList = brkui::list(this, 3517);
  // The labels' keys reach their controls.
  typeLabel->setBuddy(m_type), areaLabel->setBuddy(m_area), resultLabel->setBuddy(m_resultList);
  for (QTreeWidget* l : {m_summaryList, m_resultList}) {
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->header()->setSectionsClickable(false);
    l->header()->setSectionResizeMode(QHeaderView::Stretch);
  }
  m_summaryList->setFocusPolicy(Qt::NoFocus);
  if (QFont* font = doc ? doc->CreateViewFont() : nullptr) SetListFont(*font);
  else SetListFont(m_resultList->font());
  v->addWidget(m_summaryList);
  v->addWidget(m_resultList, 1);
  connect(m_type, &QComboBox::activated, this, [this] { Refill(); });
  connect(m_area, &QComboBox::activated, this, [this] { Refill(); });
  m_rcInitial = sizeHint();
}

void CPfmView::SetListFont(const QFont& font) {
  for (QTreeWidget* l : {m_summaryList, m_resultList}) l->setFont(font);
  // The summary shows its header and one row.
  const QFontMetrics m(font);
  m_summaryList->setFixedHeight(2 * (m.height() + 6) + 2 * m_summaryList->frameWidth());
}

void CPfmView::LoadSettings() {
  int32_t mode = 1, word1 = 1, word2 = 0;
  double lower = 0, interval = 0;
  if (CDebCore* core = GetDebCore()) core->envSetting.GetPerformance(&mode, &word1, &word2, &lower, &interval);
  m_displayType = mode, m_classMode = word1, m_displayArea = word2, m_lowerLimit = lower, m_interval = interval;
}

void CPfmView::ShowChoices() {
  m_type->setCurrentIndex(m_displayType == 0 ? 0 : 1);
  m_area->setCurrentIndex(m_displayArea >= 0 && m_displayArea < m_area->count() ? m_displayArea : 0);
  const bool time = m_displayType != 0;
  for (int id : {3514, 3515}) brkui::show(kzui::find_control(this, id), time);
  brkui::show(m_summaryList, time);
  if (layout()) layout()->activate();
}

void CPfmView::OnInitialUpdate() {
  m_type->addItem(brkui::str(kStrCountDisplay));
  m_type->addItem(brkui::str(kStrTimeDisplay));
  const std::string format = CoreString(kStrAreaEntry);
  for (int n = 1; n <= kWndAreasListed; ++n) {
    char entry[64];
    std::snprintf(entry, sizeof entry, format.c_str(), n);
    m_area->addItem(QString::fromStdString(entry));
  }
  LoadSettings();
  ShowChoices();
  Refill();
  m_initialised = 1;
}

void CPfmView::OnUpdate(int hint) {
  if (hint == 0) {
    m_cachedMin.clear(), m_cachedMax.clear(), m_cachedAvg.clear();
    m_cachedArea = -1;
    m_cachedClassLabels.clear(), m_cachedClassCounts.clear(), m_cachedEventCounts.clear();
  }
  if (m_initialised) Refill();
}

bool CPfmView::ReadCounts(std::vector<std::string>* counts) {
  if (!m_cachedEventCounts.empty()) return *counts = m_cachedEventCounts, true;
  DlgEngine& e = DlgEng();
  const int n = e.utGetExtCodeEventMax();
  for (int i = 1; i <= n; ++i) {
    uint32_t count = 0;
    if (e.pfmReadItem(uint32_t(i), &count) != 0) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(count));
    counts->push_back(text);
    m_cachedEventCounts.push_back(text);
  }
  return true;
}

bool CPfmView::ReadTimes(int area) {
  if (m_cachedArea == area && !m_cachedMin.empty() && !m_cachedMax.empty() && !m_cachedAvg.empty() &&
      !m_cachedClassLabels.empty() && !m_cachedClassCounts.empty())
    return true;
  DlgEngine& e = DlgEng();
  const uint32_t event = uint32_t(2 * area + 1);
  double minimum = 0, maximum = 0, average = 0;
  uint32_t measured = 0, overflow = 0;
  if (e.pfmReadTimes(event, &minimum, &maximum, &average, &measured, &overflow) != 0) return false;
  m_cachedMin = e.pfmFormatTime(minimum), m_cachedMax = e.pfmFormatTime(maximum), m_cachedAvg = e.pfmFormatTime(average);
  const int classes = m_lowerLimit != 0 ? 10 : 11;
  double limit = classes * m_interval + m_lowerLimit;
  if (limit < m_lowerLimit) limit = m_lowerLimit + m_interval;
  if (limit > kWndMaxTime) limit = kWndMaxTime;
  uint32_t n = 0;
  if (e.pfmApplySetting(uint32_t(m_classMode), event, m_lowerLimit, limit, m_interval, &n) != 0) return false;
  std::vector<double> lower, upper;
  std::vector<uint32_t> counts;
  try {
    lower.resize(n), upper.resize(n), counts.resize(n);
  } catch (const std::bad_alloc&) {
    ErrorPush(kWndErrNoMemory);
    return false;
  }
  if (e.pfmReadSetting(uint32_t(m_classMode), event, m_lowerLimit, limit, m_interval, &n, lower.data(), upper.data(),
                       counts.data()) != 0)
    return false;
  m_cachedClassLabels.clear(), m_cachedClassCounts.clear();
  for (uint32_t i = 0; i < n && i < lower.size(); ++i) {
    char label[64], count[32];
    const std::string low = e.pfmFormatTime(lower[i]);
    if (upper[i] == kWndMaxTime) std::snprintf(label, sizeof label, " %12.12s - ", low.c_str());
    else std::snprintf(label, sizeof label, " %12.12s - %12.12s", low.c_str(), e.pfmFormatTime(upper[i]).c_str());
    std::snprintf(count, sizeof count, "%6lu", static_cast<unsigned long>(counts[i]));
    m_cachedClassLabels.push_back(label), m_cachedClassCounts.push_back(count);
  }
  m_cachedArea = area;
  return true;
}

void CPfmView::Refill() {
  m_displayType = std::max(0, m_type->currentIndex());
  m_displayArea = std::max(0, m_area->currentIndex());
  resetColumns(m_summaryList, {brkui::str(kStrMinimum), brkui::str(kStrMaximum), brkui::str(kStrAverage)});
  m_summaryColumns = 3;
  resetColumns(m_resultList, {QString::fromLatin1(m_displayType != 0 ? "Time (us)" : "Event No"), QStringLiteral("Count")});
  m_resultColumns = 2;
  if (m_displayType == 0) {
    std::vector<std::string> counts;
    if (!ReadCounts(&counts)) ErrorsShow();
    else
      for (size_t j = 0; j < counts.size(); ++j) addRow(m_resultList, {std::to_string(j + 1), counts[j]});
  } else if (!ReadTimes(m_displayArea)) {
    ErrorsShow();
  } else {
    addRow(m_summaryList, {m_cachedMin, m_cachedMax, m_cachedAvg});
    for (size_t i = 0; i < m_cachedClassLabels.size(); ++i)
      addRow(m_resultList, {m_cachedClassLabels[i], m_cachedClassCounts[i]});
  }
  ShowChoices();
}

bool CPfmView::OnViewCommand(uint32_t id) {
  if (id == 35473 && settingsRoute()) return settingsRoute()(), true;
  return false;
}

// ---- The frame ----

bool CPfmFrm::Create(QMdiArea* area, QWidget* view, const QString& title) {
  if (!CCmnFrame::Create(area, view, title)) return false;
  if (auto* v = dynamic_cast<CPfmView*>(view); v && !v->m_rcInitial.isEmpty()) {
    const int cx = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this);
    const int cap = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    setMinimumSize(v->m_rcInitial.width() + 3 * cx, v->m_rcInitial.height() + 3 * cx + cap);
  }
  return true;
}

int CPfmFrm::CommandEnabled(uint32_t id) {
  auto* v = dynamic_cast<CPfmView*>(View());
  if (id == 35474 && v && v->m_displayType == 0) return 0;
  return -1;
}

// ---- Registration ----

namespace {

// The sequencer's view: it paints nothing.
class CSeqView : public QWidget {
 public:
  CSeqView() { kzui::set_control_id(this, int(kSeqWndKind)); }
};

}  // namespace

DebWndClasses PfmWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CPfmDoc; };
  c.frame = [] { return new CPfmFrm; };
  c.view = [](CCmnDoc* d, CCmnFrame*) -> QWidget* {
    auto* view = new CPfmView(dynamic_cast<CPfmDoc*>(d));
    view->OnInitialUpdate();
    return view;
  };
  return c;
}

DebWndClasses SeqWndClasses() {
  DebWndClasses c;
  c.document = [] { return new CSeqDoc; };
  c.frame = [] { return new CSeqFrm; };
  c.view = [](CCmnDoc*, CCmnFrame*) -> QWidget* { return new CSeqView; };
  return c;
}

// The window's pop-up menu (2372).
static const bool g_pfmPopup = (RegisterDebPopupMenu(kPfmWndMenu, {{35780, "更新"},
                                                                   {0, nullptr},
                                                                   {35473, "設定..."},
                                                                   {35474, "表示範囲..."},
                                                                   {0, nullptr},
                                                                   {35475, "ｸﾘｱ"}}),
                               true);

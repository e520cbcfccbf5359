// kzdbgui/pfmwnd.h: the performance window (kind 0x100c), a form with the
// count display (the pass count of every extended code event) and the
// time display (one area's minimum, maximum and average and its time
// classes), kept in caches so that a rebuild reads nothing; it works only
// in event mode 2 and closes itself when the mode changes. And the
// sequencer window (kind 0x100e), which shows nothing. Engine calls go
// through DlgEng().
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kzdbgui/frames.h"
#include "kzdbgui/wnd_template.h"

class QComboBox;
class QTreeWidget;

inline constexpr uint32_t kPfmWndKind = 0x100c, kPfmWndMenu = 2372, kSeqWndKind = 0x100e;

class CPfmView;

// The record a performance window may be opened with (the open request's
// pExtra): word 0 the flags (bit 0 word 1 given, bit 5 words 8 to 13
// given), 1 the display type, 8 the class mode, 9 the area, 10-11 the
// lower limit and 12-13 the interval (doubles, low word first).
struct PfmWindowOpenParams {
  uint32_t words[14] = {};
};
struct PfmSettings {
  int32_t displayType = 1, classMode = 1, area = 0;
  double lowerLimit = 0.0, interval = 0.0;
};
// The five settings the record gives; those its flags do not give take
// their defaults, a display type outside 0-2 is 1.
PfmSettings PfmSettingsFromOpenParams(const PfmWindowOpenParams& params);

class CPfmDoc : public CCmnDoc {
 public:
  CPfmDoc();
  int OnNewDocument() override;
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  CPfmView* View() const;
};

class CPfmView : public QWidget, public DebViewCommandTarget {
 public:
  explicit CPfmView(CPfmDoc* doc);
  // Hint 0 empties the caches first; then, once initialised, the refill.
  void OnUpdate(int hint);
  void OnInitialUpdate();
  void Refill();
  // The five settings from the environment settings.
  void LoadSettings();
  // The lists' font (the kind's, else the default).
  void SetListFont(const QFont& font);
  bool OnViewCommand(uint32_t id) override;

  int m_displayType = 1;  // 0 count display, else time display
  int m_displayArea = 0;
  int m_classMode = 1;    // 1 automatic
  double m_lowerLimit = 0.0, m_interval = 0.0;
  QSize m_rcInitial;
  int m_summaryColumns = 0, m_resultColumns = 0;
  int m_initialised = 0;
  std::string m_cachedMin, m_cachedMax, m_cachedAvg;
  int m_cachedArea = -1;
  std::vector<std::string> m_cachedClassLabels, m_cachedClassCounts, m_cachedEventCounts;

 private:
  bool ReadCounts(std::vector<std::string>* counts);
  bool ReadTimes(int area);
  void ShowChoices();
  CPfmDoc* doc_;
  QComboBox* m_type = nullptr;
  QComboBox* m_area = nullptr;
  QTreeWidget* m_summaryList = nullptr;
  QTreeWidget* m_resultList = nullptr;
};

class CPfmFrm : public CCmnFrame {
 public:
  CPfmFrm() { SetKind(kPfmWndKind); }
  bool Create(QMdiArea* area, QWidget* view, const QString& title) override;
  // 35474 only in the time display.
  int CommandEnabled(uint32_t id) override;
};

// Where the view's 35473 goes (the performance settings of the command
// side); without one the frame passes the command on.
void SetPfmSettingsRoute(std::function<int()> route);

DebWndClasses PfmWndClasses();

// The sequencer window: a document of the base behaviour (an update
// answers 1) and a view that paints nothing.
class CSeqDoc : public CCmnDoc {
 public:
  CSeqDoc() { SetKind(kSeqWndKind); }
};
class CSeqFrm : public CSplitFrame {
 public:
  CSeqFrm() { SetKind(kSeqWndKind); }
};
DebWndClasses SeqWndClasses();

// kzdbgui/objwnd.h: the object window (kind 0x1008): the real-time
// kernel's objects and queues of the program on the target, one kind at a
// time, picked in a selector above a report list. CObjWndTemplate is the
// registration (it opens an object's detail dialog), CObjDoc the document
// (its requests), CObjView the form with the selector and the list, and
// CObjFrm the frame that keeps the form's design size as its least.
// Every figure comes from the engine's kernel awareness (uo*), read through
// ObjKernel, which counts its calls by name.
#pragma once

#include <QTreeWidget>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kzdbgui/frames.h"
#include "kzdbgui/wnd_template.h"
#include "run/kernel_objects.h"

class QComboBox;
class QLabel;

inline constexpr uint32_t kObjWndKind = 0x1008;
inline constexpr uint32_t kObjWndMenu = 2364;
inline constexpr int kObjKinds = 12;
// The menu commands of the window.
inline constexpr uint32_t kObjCmdMonitoring = 34000, kObjCmdProperties = 35320;
inline constexpr uint32_t kObjCmdSysCallFirst = 34014, kObjCmdSysCallLast = 34034;

// The kernel awareness the window and its dialogs read, under the engine's
// lock; each call counted by its name.
class ObjKernel {
 public:
  uint32_t Count(int kind);
  int ReadTask(uint32_t id, UoTaskInfo* out);
  int ReadObject(int kind, uint32_t id, UoObjectInfo* out);
  int ReadQueue(int kind, uint32_t number, UoQueueInfo* out);
  // The calls since the last Take, by name.
  std::map<std::string, int> Take();

 private:
  // Names are the readers' own literals: counted by address.
  void note(const char* name) { ++reads_[name]; }
  std::map<const char*, int> reads_;
};

// The system-call commands of the menu: command, function code.
struct ObjSysCallCommand {
  uint32_t command;
  uint16_t code;
};
extern const ObjSysCallCommand kObjSysCallCommands[20];

class CObjView;

class CObjDoc : public CCmnDoc {
 public:
  CObjDoc();
  int Update(DebWndRequest* request) override;
  int Execute(DebWndRequest* request) override;
  int Query(DebWndRequest* request) override;
  CObjView* GetObjView() const;
};

// The report list: a double click opens the row under the point (the last
// row below the rows, nothing above the first).
class CObjListCtrl : public QTreeWidget {
 public:
  explicit CObjListCtrl(QWidget* parent);
  // The row a double click at a viewport point opens, -1 for none.
  int HitRow(const QPoint& point) const;
  void OnLButtonDblClk(const QPoint& point);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class CObjView : public QWidget, public DebViewCommandTarget {
 public:
  CObjView(CObjDoc* doc, QWidget* parent = nullptr);
  ~CObjView() override;
  CObjDoc* Doc() const { return doc_; }

  void OnInitialUpdate();
  // hint 0: the target may have changed (the text cache emptied).
  void OnUpdate(int hint);
  void RefreshList();
  void ClearTextCache();
  void Layout();
  void ApplyFont();
  // The kind chosen as a user does (the selection handler runs).
  void ChooseKind(int kind);

  bool OnViewCommand(uint32_t id) override;
  int ViewCommandChecked(uint32_t id) override;
  // The menu rules: 0 greyed, 1 enabled.
  int CommandEnabled(uint32_t id) const;
  // The menu's state after an update pass: lines of "popup", "item",
  // "separator", two blanks a level.
  std::string MenuText() const;
  // The list as "kind", "heading" and "row" lines.
  std::string DumpText() const;
  std::string KindsText() const;
  int SelectedRow() const;

  CObjListCtrl* m_list = nullptr;
  QComboBox* m_combo = nullptr;
  QRect m_rcInitial;
  int m_nKind = -1;
  int m_nColumns = 0;
  std::array<std::vector<std::string>, 16> m_textCache;
  ObjKernel kernel;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  bool buildRow(int kind, uint32_t n, std::string cells[3]);
  bool buildTimeouts(std::vector<std::string>* out);
  bool buildTimerHandlers(std::vector<std::string>* out);
  bool buildWaitTimeouts(std::vector<std::string>* tasks, std::vector<std::string>* times);
  void OnIssueSysCall(uint32_t command);
  CObjDoc* doc_;
  QLabel* m_objectLabel = nullptr;
  QLabel* m_stateLabel = nullptr;
};

class CObjFrm : public CCmnFrame {
 public:
  CObjFrm() { SetKind(kObjWndKind); }
  // The form's design size plus three frame widths and the caption: the
  // least the frame can be made.
  QSize minimumSizeHint() const override;
  bool Create(QMdiArea* area, QWidget* view, const QString& title) override;
  int CommandEnabled(uint32_t id) override;
  bool OwnsCommandState(uint32_t id) const override;
};

class CObjWndTemplate : public CDebWndTemplateQt {
 public:
  CObjWndTemplate();
  // Opens the detail dialog of an object (kind -1: the open window's kind).
  void ShowObjectDetail(uint16_t number, int kind);
};

DebWndClasses ObjWndClasses();
// The registration of the core, or null.
CObjWndTemplate* ObjWndTemplate();
// The open window's view, or null.
CObjView* OpenObjView();

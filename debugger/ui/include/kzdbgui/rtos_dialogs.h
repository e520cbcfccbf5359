// kzdbgui/rtos_dialogs.h: the real-time kernel's dialogs: the system-call
// dialog "ｼｽﾃﾑｺｰﾙの発行" (2160), the eight object detail dialogs (2161-2169)
// and the four queue dialogs (2170-2173). The detail dialogs only show the
// record the object window read, through the engine's short-form field
// texts; a field whose text fails shows the engine's errors and stays
// empty.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "kzdbg/value_field.h"
#include "kzui/dialog.h"
#include "run/kernel_objects.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QVBoxLayout;
class ObjKernel;

// The common form: value statics beside labels, list boxes under labels,
// one close button "閉じる(&C)" (Cancel) at the top right.
class CObjDetailDlg : public kzui::Dialog {
 public:
  CObjDetailDlg(int idd, const char* caption, QWidget* parent);
  // The text of a value control, the lines of a list box.
  QString Value(int id) const;
  std::vector<std::string> Lines(int id) const;
  int Idd() const { return idd_; }
  // The template's rows, in filling order, and its list boxes.
  struct Row {
    int id;
    const char* label;
  };
  struct ListBox {
    int id;
    const char* label;
  };

 protected:
  void build() override;
  bool on_init_dialog() override;
  virtual std::vector<Row> Rows() const = 0;
  virtual std::vector<ListBox> Lists() const { return {}; }
  virtual void Fill() = 0;
  // A formatter's result: 0 the text, else the errors shown and an empty text.
  void Set(int id, int result, const char* text);
  void Set(int id, const std::string& text) { Set(id, 0, text.c_str()); }
  // A list: a line per entry, "NONE" when the record's list has no entry
  // (a list ended by a failed line shows the lines before it).
  void AddLine(int id, const std::string& line);
  void EndList(int id, uint32_t entries);

 private:
  int idd_;
  const char* caption_;
  std::vector<std::pair<int, QLabel*>> values_;
  std::vector<std::pair<int, QListWidget*>> lists_;
};

class CObjTaskDlg : public CObjDetailDlg {
 public:
  CObjTaskDlg(uint16_t id, const UoTaskInfo* info, QWidget* parent);

 protected:
  std::vector<Row> Rows() const override;
  void Fill() override;

 private:
  uint16_t id_;
  const UoTaskInfo* info_;
};

// The seven dialogs of one UoObjectInfo each, by the object window's kind
// (1 semaphore ... 7 alarm handler).
class CObjInfoDlg : public CObjDetailDlg {
 public:
  CObjInfoDlg(int kind, uint16_t id, const UoObjectInfo* info, QWidget* parent);

 protected:
  std::vector<Row> Rows() const override;
  std::vector<ListBox> Lists() const override;
  void Fill() override;

 private:
  int kind_;
  uint16_t id_;
  const UoObjectInfo* info_;
};
// The dialog of one kind, constructed as the object window constructs it.
template <int Kind>
class CObjKindDlg : public CObjInfoDlg {
 public:
  CObjKindDlg(uint16_t id, const UoObjectInfo* info, QWidget* parent) : CObjInfoDlg(Kind, id, info, parent) {}
};
using CObjSemDlg = CObjKindDlg<1>;
using CObjFlgDlg = CObjKindDlg<2>;
using CObjMbxDlg = CObjKindDlg<3>;
using CObjMplDlg = CObjKindDlg<4>;
using CObjMpfDlg = CObjKindDlg<5>;
using CObjCycDlg = CObjKindDlg<6>;
using CObjAlmDlg = CObjKindDlg<7>;

// The four queue dialogs by the window's kind (8 ready, 9 timeout, 10
// timer handler, 11 object-wait timeout queue); the timeout queue reads
// each queued task through the kernel reader given.
class CObjQueueDlg : public CObjDetailDlg {
 public:
  CObjQueueDlg(int kind, uint16_t priority, const UoQueueInfo* queue, ObjKernel* kernel, QWidget* parent);

 protected:
  std::vector<Row> Rows() const override;
  std::vector<ListBox> Lists() const override;
  void Fill() override;

 private:
  int kind_;
  uint16_t priority_;
  const UoQueueInfo* queue_;
  ObjKernel* kernel_;
};
class CObjRdyqDlg : public CObjQueueDlg {
 public:
  CObjRdyqDlg(uint16_t priority, const UoQueueInfo* q, ObjKernel* k, QWidget* p) : CObjQueueDlg(8, priority, q, k, p) {}
};
class CObjTmoqDlg : public CObjQueueDlg {
 public:
  CObjTmoqDlg(const UoQueueInfo* q, ObjKernel* k, QWidget* p) : CObjQueueDlg(9, 0, q, k, p) {}
};
class CObjTmhqDlg : public CObjQueueDlg {
 public:
  CObjTmhqDlg(const UoQueueInfo* q, QWidget* p) : CObjQueueDlg(10, 0, q, nullptr, p) {}
};
class CObjWobjTmoqDlg : public CObjQueueDlg {
 public:
  CObjWobjTmoqDlg(const UoQueueInfo* q, QWidget* p) : CObjQueueDlg(11, 0, q, nullptr, p) {}
};

// The detail dialog of a read object (kinds 1-7) or queue (8-11), modal.
void RunObjectDialog(int kind, uint16_t number, const UoObjectInfo* info);
void RunQueueDialog(int kind, uint16_t number, const UoQueueInfo* queue, ObjKernel* kernel);

// The entry labels of the issuable calls (code 0 ends the table).
struct SysCallParamLabel {
  uint16_t code;
  uint32_t first, second;  // string ids, 0 none
};
extern const SysCallParamLabel SysCallParamLabels[21];

// "ｼｽﾃﾑｺｰﾙの発行" (2160): a call picked, up to two entries, issued on the
// target (the kernel's stub runs until the call returns), its result shown.
class CObjSysCallDlg : public kzui::Dialog {
 public:
  // preset: a function code (low 16 bits), or -1 for none.
  CObjSysCallDlg(uint32_t preset, QWidget* parent);
  // 0, or the engine's error code.
  int IssueSysCall();
  void OnSelchangeName();

  CExprValueEx m_first, m_second;
  QString m_labels[3];

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  bool Exchange(bool save);
  uint16_t SelectedCode() const;
  uint32_t preset_;
  QComboBox* m_pName = nullptr;
};

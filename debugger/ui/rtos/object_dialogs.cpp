// The kernel's object and queue detail dialogs: a column of labels with
// the value texts beside them and list boxes of waiters, messages or queue
// entries, all by the engine's field texts.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbgui/cmd_dialogs.h"
#include "kzdbgui/objwnd.h"
#include "kzdbgui/rtos_dialogs.h"
#include "kzdbgui/ui_texts.h"

namespace {

// Shows kernel objects and queues in modal detail dialogs driven by control ids. A derived dialog
// names its rows and list boxes, build() creates the widgets, and on_init_dialog() calls Fill(),
// which sends texts to them by id through Set, AddLine and EndList. Field texts come from the
// engine's formatters, called under the engine lock, while widgets are updated after it is
// released. The info and queue structures are held by pointer, not copied, so they must outlive
// the dialog.
constexpr uint32_t kDlgText = 256;
using Field = int (*)(uint32_t, char*, uint32_t, int);

// A short-form field text: the formatter's result and the text.
int fmt(Field f, uint32_t v, std::string* out) {
  // Starts as an empty string, so the copy below is valid even when the formatter writes nothing.
  char b[kDlgText] = "";
  // Held until the return, so it covers both the formatter and the copy of its text.
  EngineLockGuard engine(EngineLock());
  const int r = f(v, b, kDlgText, 1);
  *out = b;
  return r;
}

}  // namespace

// ---- The common form ----

CObjDetailDlg::CObjDetailDlg(int idd, const char* caption, QWidget* parent)
    : kzui::Dialog(parent), idd_(idd), caption_(caption) {
  kzui::set_control_id(this, idd);
}

// Fills values_ and lists_, the tables that Set and AddLine search. Before this has run, they find
// no widget and drop their text silently.
void CObjDetailDlg::build() {
  setWindowTitle(DebUiText(caption_));
  auto* top = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* grid = new QGridLayout;
  int r = 0;
  for (const Row& row : Rows()) {
    // The caption takes the id just below its value's, such as 2908 beside 2909, so a new row or
    // list must leave the number under its own id free.
    grid->addWidget(DebWithId(new QLabel(DebUiText(row.label), this), row.id - 1), r, 0);
    auto* value = DebWithId(new QLabel(this), row.id);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Reserves room for 24 digits, so the column does not start out narrow while the values are
    // still empty.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QString(24, '0')));
    grid->addWidget(value, r++, 1);
    values_.push_back({row.id, value});
  }
  left->addLayout(grid);
  for (const ListBox& l : Lists()) {
    left->addWidget(DebWithId(new QLabel(DebUiText(l.label), this), l.id - 1));
    // As wide as the longest line (an event flag's waiter) without a scroll.
    auto* list = DebWithId(new QListWidget(this), l.id);
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QString(50, '0')));
    left->addWidget(list, 1);
    lists_.push_back({l.id, list});
  }
  top->addLayout(left, 1);
  auto* side = new QVBoxLayout;
  // The button has the cancel id and ends the dialog with the same code; there is nothing to
  // accept, as the dialog only displays.
  auto* close = DebWithId(new QPushButton(DebUiText("閉じる(&C)"), this), kzui::kIdCancel);
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, [this] { end_dialog(kzui::kIdCancel); });
  side->addWidget(close);
  side->addStretch(1);
  top->addLayout(side);
}

bool CObjDetailDlg::on_init_dialog() {
  kzui::Dialog::on_init_dialog();
  // AddLine appends, so initialising the dialog again without this would show the entries twice.
  // Value labels need no clearing because setText replaces their text.
  for (auto& l : lists_) l.second->clear();
  Fill();
  return true;
}

// A nonzero result shows the pending errors and blanks the field, so no half-formatted or earlier
// text stays visible. An id without a widget is ignored, though its error is still shown.
void CObjDetailDlg::Set(int id, int result, const char* text) {
  if (result != 0) ErrorsShow();
  for (auto& v : values_)
    if (v.first == id) v.second->setText(result != 0 ? QString() : QString::fromUtf8(text));
}

void CObjDetailDlg::AddLine(int id, const std::string& line) {
  for (auto& l : lists_)
    if (l.first == id) l.second->addItem(QString::fromStdString(line));
}

// The count is the one from the kernel data, not the number of lines added. A list whose first
// line failed therefore stays empty and does not claim NONE.
void CObjDetailDlg::EndList(int id, uint32_t entries) {
  if (entries == 0) AddLine(id, "NONE");
}

// Reads back the displayed text. An unknown id gives an empty string, the same as a field that
// failed.
QString CObjDetailDlg::Value(int id) const {
  for (const auto& v : values_)
    if (v.first == id) return v.second->text();
  return QString();
}

// An unknown id gives an empty result, which looks the same as a list without lines; a kernel list
// with no entries gives the line NONE.
std::vector<std::string> CObjDetailDlg::Lines(int id) const {
  std::vector<std::string> out;
  for (const auto& l : lists_)
    if (l.first == id)
      for (int i = 0; i < l.second->count(); ++i) out.push_back(l.second->item(i)->text().toStdString());
  return out;
}

// ---- Task ----

CObjTaskDlg::CObjTaskDlg(uint16_t id, const UoTaskInfo* info, QWidget* parent)
    : CObjDetailDlg(2161, "ﾀｽｸ", parent), id_(id), info_(info) {}

// These ids are repeated in Fill(), which has to change with them: a value sent to an id missing
// here would vanish without a message.
std::vector<CObjDetailDlg::Row> CObjTaskDlg::Rows() const {
  return {{2909, "ID:"},           {2911, "ｱﾄﾞﾚｽ:"},         {2913, "拡張情報:"},         {2915, "優先度(現在):"},
          {2917, "優先度(起動):"}, {2919, "ｽﾃｰﾀｽ:"},         {2921, "起床要求ｶｳﾝﾄ:"},     {2923, "SUSPEND要求ｶｳﾝﾄ:"},
          {2925, "ﾀｲﾑｱｳﾄ管理ﾃﾞｰﾀ:"}, {2927, "ｽﾀｯｸﾎﾟｲﾝﾀ:"}, {2929, "ｽﾀｯｸ領域:"}};
}

void CObjTaskDlg::Fill() {
  const UoTaskInfo& t = *info_;
  std::string s;
  // Covers the formatters that take a single value. Status, timeout and stack area need more
  // arguments and are called one by one below.
  const struct {
    int id;
    Field f;
    uint32_t v;
  } plain[] = {{2909, uoFormatTaskId, id_},          {2911, uoFormatTcbAddress, t.block},
               {2913, uoFormatExtInfo, t.exinf},      {2915, uoFormatTaskPriority, t.priority},
               {2917, uoFormatInitPriority, t.initPriority}};
  for (const auto& p : plain) Set(p.id, fmt(p.f, p.v, &s), s.c_str());
  char b[kDlgText] = "";
  int r;
  {
    // The inner block releases the engine lock before Set, which may bring up the error display
    // and touches widgets.
    EngineLockGuard engine(EngineLock());
    r = uoFormatTaskStatus(id_, t.state, b, kDlgText, 1);
  }
  Set(2919, r, b);
  Set(2921, fmt(uoFormatWakeupCount, t.wakeups, &s), s.c_str());
  Set(2923, fmt(uoFormatSuspendCount, t.suspends, &s), s.c_str());
  {
    EngineLockGuard engine(EngineLock());
    uoFormatTimeoutCount(t.state, t.timeout, b, kDlgText, 1);
  }
  Set(2925, b);
  Set(2927, fmt(uoFormatStackPointer, t.stackPointer, &s), s.c_str());
  {
    EngineLockGuard engine(EngineLock());
    // Takes the task id and the whole structure, since the area cannot be described by one value.
    r = uoFormatStackArea(id_, &t, b, kDlgText, 1);
  }
  Set(2929, r, b);
}

// ---- Objects ----

namespace {

// The fixed part of one object dialog: its dialog id, caption, value rows and list boxes.
struct InfoForm {
  int idd;
  const char* caption;
  std::vector<CObjDetailDlg::Row> rows;
  std::vector<CObjDetailDlg::ListBox> lists;
};

const InfoForm& infoForm(int kind) {
  // Indexed directly by object kind, with an empty entry at 0 so that kinds 1 to 7 need no shift.
  // There is no range check here; RunObjectDialog turns other kinds away first. The table is built
  // on the first call and shared by all dialogs after that.
  static const InfoForm kForms[8] = {
      {},
      {2162, "ｾﾏﾌｫ", {{2932, "ID:"}, {2934, "ｱﾄﾞﾚｽ:"}, {2936, "拡張情報:"}, {2938, "ｶｳﾝﾄ:"}, {2940, "最大値:"}},
       {{2944, "待ちﾀｽｸ:"}}},
      {2163, "ｲﾍﾞﾝﾄ", {{2947, "ID:"}, {2949, "ｱﾄﾞﾚｽ:"}, {2951, "拡張情報:"}, {2955, "ﾌﾗｸﾞ値:"}}, {{2957, "待ちﾀｽｸ:"}}},
      {2164, "ﾒｲﾙﾎﾞｯｸｽ", {{2960, "ID:"}, {2962, "ｱﾄﾞﾚｽ:"}, {2964, "拡張情報:"}},
       {{2966, "ﾒｯｾｰｼﾞ状態:"}, {2968, "待ちﾀｽｸ:"}}},
      {2166, "可変長ﾒﾓﾘﾌﾟｰﾙ",
       {{2971, "ID:"}, {2973, "ｱﾄﾞﾚｽ:"}, {2975, "拡張情報:"}, {2977, "全体ｻｲｽﾞ:"}, {2979, "空き領域:"}, {2981, "連続空き領域:"}},
       {{2989, "待ちﾀｽｸ:"}}},
      {2167, "固定長ﾒﾓﾘﾌﾟｰﾙ",
       {{3050, "ID:"}, {3052, "ｱﾄﾞﾚｽ:"}, {3054, "拡張情報:"}, {3056, "全体ﾌﾞﾛｯｸ数:"}, {3058, "ﾌﾞﾛｯｸｻｲｽﾞ:"}, {3060, "空きﾌﾞﾛｯｸ数:"}},
       {{3062, "待ちﾀｽｸ:"}}},
      {2168, "周期起動ﾊﾝﾄﾞﾗ",
       {{2992, "ID:"}, {2994, "ｱﾄﾞﾚｽ:"}, {2996, "拡張情報:"}, {2998, "動作ﾓｰﾄﾞ:"}, {3000, "ｴﾝﾄﾘｱﾄﾞﾚｽ:"}, {3002, "残り時間:"}, {3004, "起動間隔:"}},
       {}},
      {2169, "ｱﾗｰﾑﾊﾝﾄﾞﾗ", {{3007, "ID:"}, {3009, "ｱﾄﾞﾚｽ:"}, {3011, "拡張情報:"}, {3013, "ｴﾝﾄﾘｱﾄﾞﾚｽ:"}, {3015, "残り時間:"}}, {}},
  };
  return kForms[kind];
}

}  // namespace

// The kind selects the form for the base class here and the branch in Fill() later, and the ids in
// both have to agree.
CObjInfoDlg::CObjInfoDlg(int kind, uint16_t id, const UoObjectInfo* info, QWidget* parent)
    : CObjDetailDlg(infoForm(kind).idd, infoForm(kind).caption, parent), kind_(kind), id_(id), info_(info) {}

std::vector<CObjDetailDlg::Row> CObjInfoDlg::Rows() const { return infoForm(kind_).rows; }
std::vector<CObjDetailDlg::ListBox> CObjInfoDlg::Lists() const { return infoForm(kind_).lists; }

void CObjInfoDlg::Fill() {
  const UoObjectInfo& o = *info_;
  std::string s;
  auto field = [&](int id, Field f, uint32_t v) { Set(id, fmt(f, v, &s), s.c_str()); };
  // For formatters of times held in two 32-bit words, which do not fit the single-value Field
  // signature.
  auto times = [&](int id, int (*f)(uint32_t, uint32_t, char*, uint32_t, int), uint32_t high, uint32_t low) {
    char b[kDlgText] = "";
    int r;
    {
      EngineLockGuard engine(EngineLock());
      r = f(high, low, b, kDlgText, 1);
    }
    Set(id, r, b);
  };
  // The waiting tasks of a plain list; stop: a failed line ends the list.
  auto taskList = [&](int id, Field f) {
    // If the count is nonzero but the array is null, nothing is added and EndList stays quiet too,
    // so the box is simply empty.
    for (uint16_t i = 0; i < o.waiterCount && o.waiters; ++i) {
      if (fmt(f, o.waiters[i], &s) != 0) {
        ErrorsShow();
        break;
      }
      AddLine(id, s);
    }
    EndList(id, o.waiterCount);
  };
  switch (kind_) {
    case 1:
      field(2932, uoFormatSemId, id_), field(2934, uoFormatSemAddress, o.block), field(2936, uoFormatExtInfo, o.exinf);
      field(2938, uoFormatSemCount, o.count), field(2940, uoFormatMaxSem, o.maxCount);
      taskList(2944, uoFormatTaskId);
      break;
    case 2: {
      field(2947, uoFormatFlagId, id_), field(2949, uoFormatFlagAddress, o.block), field(2951, uoFormatExtInfo, o.exinf);
      field(2955, uoFormatFlagPattern, o.pattern);
      char b[kDlgText];
      // Flag waiters are structures with more than a task id, so they cannot go through taskList.
      for (uint16_t i = 0; i < o.waiterCount && o.flagWaiters; ++i) {
        {
          EngineLockGuard engine(EngineLock());
          uoFormatFlagWaiter(&o.flagWaiters[i], b, kDlgText, 1);
        }
        AddLine(2957, b);
      }
      EndList(2957, o.waiterCount);
      break;
    }
    case 3:
      field(2960, uoFormatMbxId, id_), field(2962, uoFormatFlagAddress, o.block), field(2964, uoFormatExtInfo, o.exinf);
      for (uint16_t i = 0; i < o.messageCount && o.messages; ++i) {
        // A message that cannot be formatted leaves an empty line and the loop goes on, unlike
        // taskList, which stops. The line positions thus still match the entries.
        if (fmt(uoFormatMsgAddress, o.messages[i], &s) != 0) ErrorsShow(), s.clear();
        AddLine(2966, s);
      }
      EndList(2966, o.messageCount);
      for (uint16_t i = 0; i < o.waiterCount && o.waiters; ++i) {
        if (fmt(uoFormatTaskId, o.waiters[i], &s) != 0) ErrorsShow(), s.clear();
        AddLine(2968, s);
      }
      EndList(2968, o.waiterCount);
      break;
    case 4: {
      field(2971, uoFormatMplId, id_), field(2973, uoFormatMplAddress, o.block), field(2975, uoFormatExtInfo, o.exinf);
      field(2977, uoFormatMplSize, o.poolSize), field(2979, uoFormatFreeSize, o.freeSize);
      field(2981, uoFormatMaxSize, o.largest);
      char b[kDlgText];
      for (uint16_t i = 0; i < o.waiterCount && o.mplWaiters; ++i) {
        int r;
        {
          EngineLockGuard engine(EngineLock());
          r = uoFormatMplWaiter(&o.mplWaiters[i], b, kDlgText, 1);
        }
        // Same rule as for the mailbox: show the error, keep an empty line in the entry's place
        // and continue.
        if (r != 0) ErrorsShow(), b[0] = 0;
        AddLine(2989, b);
      }
      EndList(2989, o.waiterCount);
      break;
    }
    case 5:
      field(3050, uoFormatMpfId, id_), field(3052, uoFormatMpfAddress, o.block), field(3054, uoFormatExtInfo, o.exinf);
      field(3056, uoFormatBlockCount, o.blockCount), field(3058, uoFormatBlockSize, o.blockSize);
      field(3060, uoFormatFreeBlockCount, o.freeBlocks);
      for (uint16_t i = 0; i < o.waiterCount && o.waiters; ++i) {
        if (fmt(uoFormatWaitTaskId, o.waiters[i], &s) != 0) ErrorsShow(), s.clear();
        AddLine(3062, s);
      }
      EndList(3062, o.waiterCount);
      break;
    case 6: {
      field(2992, uoFormatCycNo, id_), field(2994, uoFormatCycAddress, o.block);
      // A handler of all ones has no further details to format. The remaining fields get dashes, 8
      // for the single values and 12 for the times, and their formatters are not called, so they
      // cannot raise errors.
      if (o.handler == 0xFFFFFFFFu) {
        for (int id : {2996, 2998, 3000}) Set(id, "--------");
        for (int id : {3002, 3004}) Set(id, "------------");
        break;
      }
      field(2996, uoFormatExtInfo, o.exinf);
      field(2998, uoFormatCycActivation, o.activation);
      field(3000, uoFormatCycHandler, o.handler);
      times(3002, uoFormatLeftTime, o.leftHigh, o.leftLow);
      times(3004, uoFormatCycTime, o.timeHigh, o.timeLow);
      break;
    }
    case 7: {
      field(3007, uoFormatAlmNo, id_), field(3009, uoFormatAlmAddress, o.block);
      // The same shortcut as for the cyclic handler, with one time field instead of two.
      if (o.handler == 0xFFFFFFFFu) {
        for (int id : {3011, 3013}) Set(id, "--------");
        Set(3015, "------------");
        break;
      }
      field(3011, uoFormatExtInfo, o.exinf);
      field(3013, uoFormatAlmHandler, o.handler);
      times(3015, uoFormatLeftTime, o.leftHigh, o.leftLow);
      break;
    }
    default: break;
  }
}

// ---- Queues ----

namespace {

// The fixed part of one queue dialog; address and list are the control ids of the queue's address
// row and its list box.
struct QueueForm {
  int idd;
  const char* caption;
  int address, list;
};
constexpr QueueForm kQueueForms[4] = {{2170, "ﾚﾃﾞｨｷｭｰ", 3020, 3022},
                                      {2171, "ﾀｲﾑｱｳﾄｷｭｰ", 3025, 3027},
                                      {2172, "ﾀｲﾑﾊﾝﾄﾞﾗｷｭｰ", 3030, 3032},
                                      {2173, "ｵﾌﾞｼﾞｪｸﾄ待ちﾀｲﾑｱｳﾄｷｭｰ", 3035, 3037}};
// Queue kinds start at 8, so kind 10 uses entry 2. Any other kind falls back to the first form,
// which keeps the constructor's lookup inside the table; Fill() then adds no entries for it.
const QueueForm& queueForm(int kind) { return kQueueForms[kind >= 8 && kind <= 11 ? kind - 8 : 0]; }

}  // namespace

CObjQueueDlg::CObjQueueDlg(int kind, uint16_t priority, const UoQueueInfo* queue, ObjKernel* kernel, QWidget* parent)
    : CObjDetailDlg(queueForm(kind).idd, queueForm(kind).caption, parent), kind_(kind), priority_(priority),
      queue_(queue), kernel_(kernel) {}

// The ready queue alone has a priority row, as there is one such queue per priority.
std::vector<CObjDetailDlg::Row> CObjQueueDlg::Rows() const {
  const QueueForm& f = queueForm(kind_);
  if (kind_ == 8) return {{3018, "優先度:"}, {f.address, "ｱﾄﾞﾚｽ:"}};
  return {{f.address, "ｱﾄﾞﾚｽ:"}};
}

std::vector<CObjDetailDlg::ListBox> CObjQueueDlg::Lists() const { return {{queueForm(kind_).list, "ｷｭｰｲﾝｸﾞされているﾀｽｸ:"}}; }

void CObjQueueDlg::Fill() {
  const QueueForm& f = queueForm(kind_);
  const UoQueueInfo& q = *queue_;
  std::string s;
  char b[kDlgText];
  switch (kind_) {
    case 8: {
      Set(3018, fmt(uoFormatPriority, priority_, &s), s.c_str());
      Set(f.address, fmt(uoFormatRdyqAddress, q.head, &s), s.c_str());
      // The elements pointer has no type, and the kind decides how it is read: 16-bit task ids for
      // kinds 8 and 9, UoTimerEntry for 10, UoWaitEntry for 11. A queue passed with the wrong kind
      // would be read as the wrong type.
      const auto* ids = static_cast<const uint16_t*>(q.elements);
      for (uint16_t i = 0; i < q.count && ids; ++i) {
        if (fmt(uoFormatTaskId, ids[i], &s) != 0) {
          // The first failure ends the list, and the lines already added stay.
          ErrorsShow();
          break;
        }
        AddLine(f.list, s);
      }
      break;
    }
    case 9: {
      Set(f.address, fmt(uoFormatTmooqAddress, q.head, &s), s.c_str());
      const auto* ids = static_cast<const uint16_t*>(q.elements);
      // A running total, because each timeout counts from the entry before it: stored values of
      // 10, 5 and 20 are shown as 10, 15 and 35.
      uint32_t left = 0;
      ObjKernel own;
      // The caller may pass no kernel, in which case a local one does the reading for this call.
      ObjKernel& k = kernel_ ? *kernel_ : own;
      for (uint16_t i = 0; i < q.count && ids; ++i) {
        UoTaskInfo t{};
        // The queue holds bare ids, so each task is read again for its state and timeout. A failed
        // read has to end the list, since every later total would lack this task's share.
        if (k.ReadTask(ids[i], &t) != 0) {
          ErrorsShow();
          break;
        }
        left += t.timeout;
        {
          EngineLockGuard engine(EngineLock());
          uoFormatTimeoutEntry(ids[i], t.state, left, b, kDlgText, 0);
        }
        AddLine(f.list, b);
      }
      break;
    }
    case 10: {
      Set(f.address, fmt(uoFormatTmhqAddress, q.head, &s), s.c_str());
      const auto* e = static_cast<const UoTimerEntry*>(q.elements);
      for (uint16_t i = 0; i < q.count && e; ++i) {
        int r;
        {
          EngineLockGuard engine(EngineLock());
          r = uoFormatTimerQueueEntry(&e[i], b, kDlgText, 0);
        }
        // Stops at the first entry that cannot be formatted, as the ready queue does.
        if (r != 0) {
          ErrorsShow();
          break;
        }
        AddLine(f.list, b);
      }
      break;
    }
    case 11: {
      Set(f.address, fmt(uoFormatTmooqAddress, q.head, &s), s.c_str());
      const auto* e = static_cast<const UoWaitEntry*>(q.elements);
      uint32_t left = 0;
      for (uint16_t i = 0; i < q.count && e; ++i) {
        // Adds up relative times as for the timeout queue, but the entry carries its own share, so
        // no task has to be read.
        left += e[i].left;
        int r;
        {
          EngineLockGuard engine(EngineLock());
          r = uoFormatTimeoutTask(e[i].task, left, b, kDlgText, 1);
        }
        if (r != 0) {
          ErrorsShow();
          break;
        }
        AddLine(f.list, b);
      }
      break;
    }
    default: break;
  }
  // Reached after an early stop as well. It adds NONE for a count of zero, so a list cut short by
  // an error is not taken for an empty queue.
  EndList(f.list, q.count);
}

// Kinds outside 1 to 7 return without a dialog or a message, which protects the form table. The
// call lasts until the dialog is closed, and info must stay valid for that long.
void RunObjectDialog(int kind, uint16_t number, const UoObjectInfo* info) {
  if (kind < 1 || kind > 7) return;
  CObjInfoDlg dlg(kind, number, info, nullptr);
  dlg.do_modal();
}

// The number is passed on as the priority and is displayed for kind 8 alone. The kernel may be
// null; kind 9 is the one that uses it.
void RunQueueDialog(int kind, uint16_t number, const UoQueueInfo* queue, ObjKernel* kernel) {
  if (kind < 8 || kind > 11) return;
  CObjQueueDlg dlg(kind, number, queue, kernel, nullptr);
  dlg.do_modal();
}

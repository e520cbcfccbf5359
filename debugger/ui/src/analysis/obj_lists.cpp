// The object window's lists: the columns of every kind, the rows from the
// kernel's counts and queues, the cells by the engine's short-form field
// texts, and the text cache (16 arrays) that spares target reads until the
// target may have changed.
#include <cstdlib>
#include <vector>

#include "kzdbg/core_strings.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/exec_control.h"
#include "kzdbgui/objwnd.h"

namespace {

using IdFormatter = int (*)(uint32_t, char*, uint32_t, int);

// The kind number itself indexes the table, so the rows must keep the order of the kinds. The id
// formatter fills the first cell, which has no cache array and is formatted anew for each row.
struct KindColumns {
  uint32_t headings[3];  // 0: none
  IdFormatter id;
  // The indices need not rise: kind 3 has {4, 3}, so its second cell is kept in array 4 and its
  // third in array 3. Arrays 12 to 15 are used by the three timer lists and must not appear here.
  int cache[2];  // the arrays of the 2nd and 3rd cells (-1 none)
};

// Kinds 0 to 8.
constexpr KindColumns kKinds[9] = {
    {{8628, 8630, 0}, uoFormatTaskId, {0, -1}},    {{8632, 8634, 0}, uoFormatSemId, {1, -1}},
    {{8636, 8638, 0}, uoFormatFlagId, {2, -1}},    {{8640, 8642, 8650}, uoFormatMbxId, {4, 3}},
    {{8644, 8648, 8650}, uoFormatMplId, {5, 6}},   {{8646, 8648, 8650}, uoFormatMpfId, {7, 8}},
    {{8666, 8654, 0}, uoFormatCycNo, {9, -1}},     {{8666, 8658, 0}, uoFormatAlmNo, {10, -1}},
    {{8660, 8650, 0}, uoFormatPriority, {11, -1}}};

constexpr uint32_t kCellText = 256;

// The kind's columns (deleted and made again only when the headings differ).
void setColumns(QTreeWidget* list, std::initializer_list<uint32_t> ids) {
  // Equal headings return early, which leaves the columns untouched when the same kind is
  // refreshed. An empty id list never takes that way out and brings the column count to 0.
  QStringList heads;
  for (uint32_t id : ids) heads << QString::fromStdString(CoreString(id));
  QStringList shown;
  for (int i = 0; i < list->columnCount(); ++i) shown << list->headerItem()->text(i);
  if (shown == heads && !heads.isEmpty()) return;
  list->setColumnCount(int(heads.size()));
  if (!heads.isEmpty()) list->setHeaderLabels(heads);
  for (int i = 0; i < heads.size(); ++i) list->setColumnWidth(i, i == 0 ? 100 : 150);
}

// Runs one formatter under the engine lock. Its result goes to *r, which the caller has to test
// before using the text; the buffer starts empty, so the returned string is well formed even if
// nothing was written.
std::string locked(int (*f)(uint32_t, char*, uint32_t, int), uint32_t v, int* r) {
  char b[kCellText] = "";
  EngineLockGuard engine(EngineLock());
  *r = f(v, b, kCellText, 1);
  return b;
}

}  // namespace

// The cells of row n from the record (the target read only for a row whose
// texts are missing from the cache).
bool CObjView::buildRow(int kind, uint32_t n, std::string cells[3]) {
  // Object numbers count from 1 and the cache arrays from 0, hence n - 1 below. The kind's arrays
  // must already hold at least n entries, which RefreshList sees to before it calls. A false
  // return leaves the cache as it was.
  const KindColumns& k = kKinds[kind];
  int r = 0;
  cells[0] = locked(k.id, n, &r);
  if (r != 0) return false;
  const int arrays = k.cache[1] >= 0 ? 2 : 1;
  bool cached = true;
  // An empty string stands for a text not read yet, and one missing text is enough to read the
  // whole row again. With arrays 4 and 3 and n = 2, entry 1 of both must be filled.
  for (int i = 0; i < arrays; ++i) cached = cached && !m_textCache[size_t(k.cache[i])][n - 1].empty();
  if (cached) {
    for (int i = 0; i < arrays; ++i) cells[1 + i] = m_textCache[size_t(k.cache[i])][n - 1];
    return true;
  }
  char b[2][kCellText] = {"", ""};
  if (kind == 0) {
    UoTaskInfo t{};
    if (kernel.ReadTask(n, &t) != 0) return false;
    // Taken only now because kernel.ReadTask takes the engine lock itself.
    EngineLockGuard engine(EngineLock());
    if (uoFormatTaskStatus(n, t.state, b[0], kCellText, 1) != 0) return false;
  } else if (kind == 8) {
    UoQueueInfo q{};
    if (kernel.ReadQueue(8, n, &q) != 0) {
      std::free(q.elements);
      return false;
    }
    // Only the count is shown for a priority, so the element array is released before the
    // formatting, where an early return could otherwise lose it.
    std::free(q.elements);
    EngineLockGuard engine(EngineLock());
    if (uoFormatQueueTaskCount(q.count, b[0], kCellText, 1) != 0) return false;
  } else {
    UoObjectInfo o{};
    if (kernel.ReadObject(kind, n, &o) != 0) {
      uoFreeObject(&o);
      return false;
    }
    // Gathers the formatter's result instead of returning from the switch, so that the object
    // record is freed on success and failure alike before the result is tested.
    int f = 0;
    {
      EngineLockGuard engine(EngineLock());
      switch (kind) {
        case 1: f = uoFormatSemCount(o.count, b[0], kCellText, 1); break;
        case 2: f = uoFormatFlagPattern(o.pattern, b[0], kCellText, 1); break;
        case 3:
          f = uoFormatMsgCount(o.messageCount, b[0], kCellText, 1);
          if (!f) f = uoFormatMbxTaskCount(o.waiterCount, b[1], kCellText, 1);
          break;
        case 4:
          f = uoFormatFreeSize(o.freeSize, b[0], kCellText, 1);
          if (!f) f = uoFormatQueueTaskCount(o.waiterCount, b[1], kCellText, 1);
          break;
        case 5:
          f = uoFormatFreeBlockCount(o.freeBlocks, b[0], kCellText, 1);
          if (!f) f = uoFormatMpfTaskCount(o.waiterCount, b[1], kCellText, 1);
          break;
        case 6:
          // This handler value is shown as dashes without asking the formatter. f stays 0, so the
          // row succeeds and the dashes are cached like any other text.
          if (o.handler == 0xFFFFFFFFu) std::snprintf(b[0], kCellText, "--------");
          else f = uoFormatCycState(o.activation, o.leftHigh, o.leftLow, b[0], kCellText);
          break;
        case 7: uoFormatAlmState(&o, b[0], kCellText, 1); break;
        default: break;
      }
    }
    uoFreeObject(&o);
    if (f != 0) return false;
  }
  // Reached only when the record was read and formatted, so a failed row never leaves half its
  // texts in the cache.
  for (int i = 0; i < arrays; ++i) {
    cells[1 + i] = b[i];
    m_textCache[size_t(k.cache[i])][n - 1] = b[i];
  }
  return true;
}

// The timeout queue: each entry's task read for its state and its count,
// the time left the running sum.
bool CObjView::buildTimeouts(std::vector<std::string>* out) {
  out->clear();
  UoQueueInfo q{};
  if (kernel.ReadQueue(9, 0, &q) != 0) {
    std::free(q.elements);
    return false;
  }
  std::vector<std::string>& cache = m_textCache[12];
  // The cached lines are reused when their number equals the queue's present length; their
  // contents are not compared, so a change at equal length shows only after ClearTextCache. An
  // empty queue matches an empty cache. A list broken off by an error stays shorter than the queue
  // and is built again while the queue keeps its length.
  if (cache.size() == q.count) {
    *out = cache;
    std::free(q.elements);
    return true;
  }
  cache.clear();
  bool ok = true;
  uint32_t left = 0;
  const auto* ids = static_cast<const uint16_t*>(q.elements);
  for (uint16_t i = 0; i < q.count && ids; ++i) {
    UoTaskInfo t{};
    if (kernel.ReadTask(ids[i], &t) != 0) {
      ok = false;
      break;
    }
    // Each entry holds only its distance from the one before. Entries of 10, 5 and 20 are shown as
    // 10, 15 and 35, so the queue has to be walked from its head without skipping any entry.
    left += t.timeout;
    char b[kCellText] = "";
    {
      // The guard lives in its own block so that the lock is given up before the next turn's
      // kernel.ReadTask takes it.
      EngineLockGuard engine(EngineLock());
      uoFormatTimeoutEntry(ids[i], t.state, left, b, kCellText, 1);
    }
    out->push_back(b);
    cache.push_back(b);
  }
  std::free(q.elements);
  return ok;
}

// One line per entry of queue 10, with the same reuse by length as the timeout queue. The entries
// carry all that the formatter needs, so no task is read and no time is summed up. On failure the
// caller shows the errors and drops the lines gathered so far.
bool CObjView::buildTimerHandlers(std::vector<std::string>* out) {
  out->clear();
  UoQueueInfo q{};
  if (kernel.ReadQueue(10, 0, &q) != 0) {
    std::free(q.elements);
    return false;
  }
  std::vector<std::string>& cache = m_textCache[13];
  if (cache.size() == q.count) {
    *out = cache;
    std::free(q.elements);
    return true;
  }
  cache.clear();
  bool ok = true;
  const auto* e = static_cast<const UoTimerEntry*>(q.elements);
  for (uint16_t i = 0; i < q.count && e; ++i) {
    char b[kCellText] = "";
    int r;
    {
      EngineLockGuard engine(EngineLock());
      r = uoFormatTimerQueueEntry(&e[i], b, kCellText, 1);
    }
    if (r != 0) {
      ok = false;
      break;
    }
    out->push_back(b);
    cache.push_back(b);
  }
  std::free(q.elements);
  return ok;
}

// Fills two lists of equal length, one text for each column, from a single formatter call per
// entry. The cache is used only if both of its arrays have the queue's length.
bool CObjView::buildWaitTimeouts(std::vector<std::string>* tasks, std::vector<std::string>* times) {
  tasks->clear(), times->clear();
  UoQueueInfo q{};
  if (kernel.ReadQueue(11, 0, &q) != 0) {
    std::free(q.elements);
    return false;
  }
  std::vector<std::string>&a = m_textCache[14], &b = m_textCache[15];
  if (a.size() == q.count && b.size() == q.count) {
    *tasks = a, *times = b;
    std::free(q.elements);
    return true;
  }
  a.clear(), b.clear();
  bool ok = true;
  uint32_t left = 0;
  const auto* e = static_cast<const UoWaitEntry*>(q.elements);
  for (uint16_t i = 0; i < q.count && e; ++i) {
    // Distances again: the sum up to and including this entry is the time formatted for it.
    left += e[i].left;
    char t[kCellText] = "", l[kCellText] = "";
    int r;
    {
      EngineLockGuard engine(EngineLock());
      r = uoFormatTimeoutTaskSplit(e[i].task, left, t, l, kCellText, 1);
    }
    if (r != 0) {
      ok = false;
      break;
    }
    // All four lists grow in the same step, since RefreshList pairs tasks[i] with times[i] by
    // index.
    tasks->push_back(t), times->push_back(l);
    a.push_back(t), b.push_back(l);
  }
  std::free(q.elements);
  return ok;
}

// Builds the rows of the selected kind and puts them in the list. The selector's signal, OnUpdate
// and ChooseKind all end here; none of the cached texts are dropped except where their number no
// longer fits the kernel's count.
void CObjView::RefreshList() {
  // The rows are made apart and handed to the list at once, without a
  // repaint between them.
  m_list->setUpdatesEnabled(false);
  m_nKind = m_combo->currentIndex();
  m_nColumns = 0;
  // Must be read before setColumns changes it; it decides below whether the old items can be kept.
  const int shownColumns = m_list->columnCount();
  std::vector<QStringList> rows;
  // Looks at m_nColumns when called, so each branch sets the column count before adding its first
  // row.
  auto addRow = [this, &rows](const std::string& a, const std::string& b, const std::string& c) {
    QStringList cells{QString::fromLatin1(a.data(), int(a.size()))};
    if (m_nColumns > 1) cells << QString::fromLatin1(b.data(), int(b.size()));
    if (m_nColumns > 2) cells << QString::fromLatin1(c.data(), int(c.size()));
    rows.push_back(std::move(cells));
  };
  if (m_nKind >= 0 && m_nKind <= 8) {
    const KindColumns& k = kKinds[m_nKind];
    m_nColumns = k.headings[2] ? 3 : 2;
    if (m_nColumns == 3) setColumns(m_list, {k.headings[0], k.headings[1], k.headings[2]});
    else setColumns(m_list, {k.headings[0], k.headings[1]});
    const uint32_t count = kernel.Count(m_nKind);
    if (count == 0) {
      ErrorsShow();
    } else {
      // One array of the wrong size empties all arrays of the kind, so the cells of a row always
      // come from arrays of equal length. After ClearTextCache the size is 0, which brings any
      // kind with objects through here.
      for (int c : k.cache)
        if (c >= 0 && m_textCache[size_t(c)].size() != count) {
          for (int d : k.cache)
            if (d >= 0) m_textCache[size_t(d)].assign(count, std::string());
          break;
        }
      for (uint32_t n = 1; n <= count; ++n) {
        std::string cells[3];
        // The first row that fails ends the list; the rows built before it are still shown.
        if (!buildRow(m_nKind, n, cells)) {
          ErrorsShow();
          break;
        }
        addRow(cells[0], cells[1], cells[2]);
      }
    }
  } else if (m_nKind == 9 || m_nKind == 10) {
    m_nColumns = 1;
    setColumns(m_list, {m_nKind == 9 ? 8628u : 8666u});
    // Hides the outer rows within this block. addRow captured the outer one and keeps writing
    // there.
    std::vector<std::string> rows;
    if (!(m_nKind == 9 ? buildTimeouts(&rows) : buildTimerHandlers(&rows))) ErrorsShow();
    else
      for (const std::string& r : rows) addRow(r, "", "");
  } else if (m_nKind == 11) {
    m_nColumns = 2;
    setColumns(m_list, {8628, 8668});
    std::vector<std::string> tasks, times;
    if (!buildWaitTimeouts(&tasks, &times)) ErrorsShow();
    else
      for (size_t i = 0; i < tasks.size(); ++i) addRow(tasks[i], times[i], "");
  } else {
    setColumns(m_list, {});
  }
  // The list shows exactly the rows built: rows of the same shape take the
  // new texts in place (no selection kept), others are made anew.
  if (m_list->topLevelItemCount() == int(rows.size()) && m_list->columnCount() == shownColumns && !rows.empty()) {
    // SelectedRow gives -1 from here on, so the properties command stays greyed until a row is
    // picked again.
    m_list->clearSelection();
    for (int r = 0; r < int(rows.size()); ++r) {
      QTreeWidgetItem* item = m_list->topLevelItem(r);
      for (int c = 0; c < rows[size_t(r)].size(); ++c)
        if (item->text(c) != rows[size_t(r)][c]) item->setText(c, rows[size_t(r)][c]);
    }
  } else {
    // clear() deletes the old items; the new ones belong to the list once they are added.
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (const QStringList& cells : rows) items.push_back(new QTreeWidgetItem(cells));
    m_list->addTopLevelItems(items);
  }
  m_list->setUpdatesEnabled(true);
  // Comes last because the widths depend on the m_nColumns and the heading texts set above.
  Layout();
}

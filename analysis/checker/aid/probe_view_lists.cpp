// chkprobe's find in files and message list verbs:
//   view findfiles → find "S" folder "F" pattern "P" findbtn 0|1 (the
//     dialog as it opens over the editor control of the tool root);
//   view findrun S FOLDER PATTERN [B463 B464] → the log's lines, then the
//     dialog's fields;
//   view history string|dir|type → entry N "TEXT" (from the settings);
//   view entry string|dir|type N SIZE → result N "TEXT";
//   view msglist → rowheight, the columns and the rows as drawn;
//   view msgcol N W; view msgclick ROW [double] → selected N keyword "K";
//   view msgdrag ROW|leave|drop [PATH...] → drop highlight N selected S...
//   (a row past the end: below the rows); view short "TEXT" WIDTH OFFSET → text "T" (one unit
//   a character); view print FILE.pdf → pages N;
//   view shot FILE find|msglist|preview.
#include "probe_view_lists.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QUrl>
#include <QPrintPreviewDialog>
#include <QPushButton>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "kzanalyser/app.h"
#include "kzchk/app.h"
#include "kzchkui/find_in_files.h"
#include "kzchkui/frame.h"
#include "kzchkui/msg_list_view.h"
#include "kzedctl/identity.h"
#include "kzui/automation.h"
#include "kzui/services.h"

namespace chkprobe {

// Named, so that the unity batch keeps these apart from the other verbs'.
namespace view_lists {

// Escapes byte by byte: a"b comes out as "a\"b" in its quotes, and each backslash is doubled. A
// CP932 trail byte of 0x5C gets a backslash in front too, so a reader has to undo the escapes on
// bytes, not on characters. Line breaks pass through as they are.
std::string lq(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}
std::string lq(const QString& s) { return lq(kzui::qstring_to_cp932(s)); }

// The control's boxes print and take OK; its dialogs are cancelled.
struct ProbeSite : kzui::ControlSite {
  // The 1 is the OK answer, the same for every box whatever its flags; the printed line is the one
  // trace that a box came up.
  int message(int id, const std::string& text, uint32_t) override {
    std::printf("editor box %d %s\n", id, lq(text).c_str());
    return 1;
  }
  // Returns without running the dialog, so a verb can't get stuck in a nested event loop waiting
  // for a person.
  void modal(int, QDialog*) override {}
};

// Kept between verbs and filled on first need. Raw pointers run between the members: the find
// dialog holds the editor, the editor holds the control, and the control was made with the host
// widget and the site. The declaration order makes destruction run from user to used; keep it when
// adding a member.
struct ListsState {
  bool texts = false;
  ProbeSite site;
  std::unique_ptr<QWidget> editor_host;
  std::unique_ptr<kzui::ControlObject> control;
  std::unique_ptr<kzchkui::ControlFindEditor> editor;
  std::unique_ptr<kzchkui::CFindInFilesDlg> find;
  std::unique_ptr<kzchkui::CMsgFrame> msgs;
};
// The static lives until the process exits, but widgets have to go before the QApplication does.
// ViewListsShutdown therefore empties it earlier.
ListsState& lists_state() {
  static ListsState s;
  return s;
}

// Loads once per process: a later change of the tool root or the language in the app isn't picked
// up here.
void need_texts(ViewListsContext& c) {
  if (lists_state().texts) return;
  kzchkui::texts().Load(c.app->tool_root, c.app->japanese_resources, c.app);
  lists_state().texts = true;
}

// The tool root's editor control as the active view's.
kzchkui::FindEditor* active_editor(ViewListsContext& c) {
  ListsState& s = lists_state();
  if (s.editor) return s.editor.get();
  // The registration has to succeed before the object can be created. On either failure null is
  // returned and no editor is stored, so the next call tries again from here.
  if (kzui::call_registration(c.root + "bin/editctl.so", false) != kzui::kSOk) return nullptr;
  s.editor_host = std::make_unique<QWidget>();
  if (kzui::create_object(kzedctl::kClsid, s.editor_host.get(), &s.site, &s.control) != kzui::kSOk || !s.control)
    return nullptr;
  s.editor = std::make_unique<kzchkui::ControlFindEditor>(s.control.get());
  return s.editor.get();
}

// Reuses the dialog, with whatever its fields hold, until findfiles or the shutdown drops it. A
// missing editor doesn't stop it: the dialog is then built with a callback that returns null.
kzchkui::CFindInFilesDlg& find_dialog(ViewListsContext& c) {
  ListsState& s = lists_state();
  if (!s.find) {
    kzchkui::FindEditor* editor = active_editor(c);
    // The pointer is captured by value and not looked up again, so the editor must outlive this
    // dialog.
    s.find = std::make_unique<kzchkui::CFindInFilesDlg>(*c.app, [editor] { return editor; });
    s.find->show();
    s.find->adjustSize();
    QApplication::processEvents();
  }
  return *s.find;
}

void print_find(kzchkui::CFindInFilesDlg& d) {
  auto text = [&d](int id) { return kzui::find_control_as<QComboBox>(&d, id)->currentText(); };
  std::printf("find %s folder %s pattern %s findbtn %d\n", lq(text(kzchkui::kFifText)).c_str(),
              lq(text(kzchkui::kFifFolder)).c_str(), lq(text(kzchkui::kFifPattern)).c_str(),
              kzui::find_control(&d, kzchkui::kFifFind)->isEnabled() ? 1 : 0);
}

// Callers test for -1 before they cast the number to a history kind.
int list_of(const std::string& name) {
  if (name == "string") return kzanalyser::FindHistory::kText;
  if (name == "dir") return kzanalyser::FindHistory::kFolder;
  if (name == "type") return kzanalyser::FindHistory::kType;
  return -1;
}

// The fixed 900 by 300 gives clicks, drags and shots the same area on each run. The frame is shown
// and its events handled before use, since row rectangles depend on the layout.
kzchkui::CMsgFrame& msg_frame(ViewListsContext& c) {
  ListsState& s = lists_state();
  if (!s.msgs) {
    s.msgs = std::make_unique<kzchkui::CMsgFrame>(*c.app);
    s.msgs->resize(900, 300);
    s.msgs->show();
    QApplication::processEvents();
  }
  return *s.msgs;
}

}  // namespace view_lists

using namespace view_lists;  // NOLINT

// The return value says only whether the verb belongs here; success goes to ok. On false, ok is
// left untouched so the caller can offer the words to another handler.
bool ViewListsVerb(const std::vector<std::string>& w, ViewListsContext& c, bool& ok) {
  static const char* const verbs[] = {"findfiles", "findrun", "history", "entry",    "msglist",
                                      "msgcol",    "short",   "print",   "msgclick", "shot", "msgdrag"};
  if (w.size() < 2 || w[0] != "view") return false;
  bool mine = false;
  for (const char* v : verbs) mine = mine || w[1] == v;
  // The shot verb is shared with other handlers and told apart by its target word. This test also
  // guarantees four words, which the shot code at the end relies on when it reads w[3].
  if (w[1] == "shot" && (w.size() < 4 || (w[3] != "find" && w[3] != "msglist" && w[3] != "preview"))) mine = false;
  if (!mine) return false;
  // Comes after the verb is claimed, so foreign verbs don't trigger it, and before any widget is
  // made.
  c.need_qt();
  need_texts(c);
  ok = true;
  // Returns true so that "return fail(...)" means handled but failed.
  auto fail = [&ok](const char* usage) {
    std::printf("! %s\n", usage);
    ok = false;
    return true;
  };
  const std::string& v = w[1];
  if (v == "findfiles") {
    // Dropping the old dialog makes the printed fields those of a fresh opening, not leftovers of
    // an earlier findrun.
    lists_state().find.reset();
    print_find(find_dialog(c));
    return true;
  }
  if (v == "findrun") {
    // Both check box words or neither: with five words the boxes keep the state an earlier run
    // gave them.
    if (w.size() != 5 && w.size() != 7) return fail("view findrun S FOLDER PATTERN [B463 B464]");
    kzchkui::CFindInFilesDlg& d = find_dialog(c);
    kzui::find_control_as<QComboBox>(&d, kzchkui::kFifText)->setEditText(kzui::cp932_to_qstring(w[2]));
    kzui::find_control_as<QComboBox>(&d, kzchkui::kFifFolder)->setEditText(kzui::cp932_to_qstring(w[3]));
    kzui::find_control_as<QComboBox>(&d, kzchkui::kFifPattern)->setEditText(kzui::cp932_to_qstring(w[4]));
    if (w.size() == 7) {
      kzui::find_control_as<QCheckBox>(&d, kzchkui::kFifMatchWord)->setChecked(w[5] == "1");
      kzui::find_control_as<QCheckBox>(&d, kzchkui::kFifMatchCase)->setChecked(w[6] == "1");
    }
    // The log's lines as they arrive.
    kzchk::LogModel& log = c.app->log;
    size_t shown = 0;
    std::function<void()> before = log.changed;
    // The hook refers to locals of this block and replaces the earlier one for the length of the
    // click. It must be put back before returning, or the next log change would call into a dead
    // stack frame.
    log.changed = [&] {
      if (log.lines().size() < shown) shown = 0;
      for (; shown < log.lines().size(); ++shown) std::printf("log %s\n", lq(log.lines()[shown]).c_str());
    };
    auto* find = kzui::find_control_as<QPushButton>(&d, kzchkui::kFifFind);
    if (find->isEnabled()) find->click();
    log.changed = before;
    std::printf("result file %s\n", std::filesystem::exists(d.last_result_path()) ? "kept" : "gone");
    print_find(d);
    return true;
  }
  if (v == "history") {
    if (w.size() != 3 || list_of(w[2]) < 0) return fail("view history string|dir|type");
    kzchkui::CFindInFilesDlg& d = find_dialog(c);
    d.LoadHistory();
    const auto& l = kzchkui::FindHistories().entries(static_cast<kzanalyser::FindHistory::Kind>(list_of(w[2])));
    for (size_t n = 0; n < l.size(); ++n) std::printf("entry %zu %s\n", n, lq(l[n]).c_str());
    return true;
  }
  if (v == "entry") {
    if (w.size() != 5 || list_of(w[2]) < 0) return fail("view entry string|dir|type N SIZE");
    find_dialog(c).LoadHistory();
    const int size = std::atoi(w[4].c_str());
    // At least one byte is allocated even for a SIZE of 0 or less, while the call still gets the
    // SIZE as typed. For such sizes the text is printed as empty. For larger ones the buffer is
    // read as a C string, so the call has to terminate it; the x filling makes untouched bytes
    // show.
    std::vector<char> buffer(static_cast<size_t>(std::max(size, 1)), 'x');
    const int32_t r = kzchkui::GetFindHistoryEntry(list_of(w[2]), std::atoi(w[3].c_str()), buffer.data(), size);
    std::printf("result %d %s\n", r, lq(std::string(size > 0 ? buffer.data() : "")).c_str());
    return true;
  }
  if (v == "msglist") {
    kzchkui::CMsgListView& view = *msg_frame(c).view();
    QApplication::processEvents();
    const kzchkui::ListFont& f = view.list_font();
    std::printf("rowheight %d dpi %d font %s size %d\n", view.row_height(), view.dpi(), lq(f.face).c_str(), f.size);
    QAbstractItemModel* m = view.model();
    for (int i = 0; i < m->columnCount(); ++i) {
      // Anything without the right flag prints as left, centred headers included.
      const int align = m->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
      std::printf("column %d width %d %s %s\n", i, view.columnWidth(i), (align & Qt::AlignRight) ? "right" : "left",
                  lq(m->headerData(i, Qt::Horizontal).toString()).c_str());
    }
    for (int r = 0; r < m->rowCount(); ++r) {
      std::printf("row %d", r);
      for (const QString& t : view.DrawnTexts(r)) std::printf(" %s", lq(t).c_str());
      std::printf("\n");
    }
    return true;
  }
  if (v == "msgclick") {
    // A click (or double click) on a row's first column.
    if (w.size() < 3) return fail("view msgclick ROW [double]");
    kzchkui::CMsgListView& view = *msg_frame(c).view();
    const QModelIndex at = view.model()->index(std::atoi(w[2].c_str()), 0);
    // An invalid row, such as 99 in a list of 3, becomes a point two pixels above the viewport's
    // bottom edge. That is below the rows only while they don't fill the viewport.
    const QPoint point = at.isValid() ? view.visualRect(at).center() : QPoint(5, view.viewport()->height() - 2);
    if (w.size() > 3 && w[3] == "double") view.JumpAt(point);
    else view.SelectAt(point);
    std::printf("selected %d keyword %s\n", c.app->messages.selected_number(), lq(c.app->messages.keyword()).c_str());
    return true;
  }
  if (v == "msgdrag") {
    // Files dragged over a row (or below the rows: -1), away, or dropped;
    // then the drop-highlight row and each row's drawn selection. With a
    // frame started, its message bar's list (a drop reaches the frame).
    if (w.size() < 3) return fail("view msgdrag ROW|leave|drop [PATH...]");
    kzchkui::CMsgListView* view = nullptr;
    if (kzchkui::CMainFrame* f = kzchkui::main_frame())
      if (auto* mf = dynamic_cast<kzchkui::CMsgFrame*>(static_cast<QWidget*>(f->GetMessageFrame()))) view = mf->view();
    // Without a started frame, or when its message frame is of another class, the probe's own
    // window is used.
    if (!view) view = msg_frame(c).view();
    QMimeData data;
    QList<QUrl> urls;
    for (size_t i = 3; i < w.size(); ++i) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(w[i])));
    if (urls.isEmpty()) urls.push_back(QUrl::fromLocalFile("/tmp/dragged.c"));
    data.setUrls(urls);
    QWidget* port = view->viewport();
    // The default point below the rows also serves drop, which takes no row: it doesn't land on
    // the row of an earlier drag.
    QPoint at(5, port->height() - 2);
    if (w[2] != "leave" && w[2] != "drop") {
      const QModelIndex row = view->model()->index(std::atoi(w[2].c_str()), 0);
      if (row.isValid()) at = view->visualRect(row).center();
    }
    if (w[2] == "leave") {
      // Events go straight to the viewport and are handled before sendEvent returns, so they and
      // the mime data can live on the stack.
      QDragLeaveEvent e;
      QApplication::sendEvent(port, &e);
    } else if (w[2] == "drop") {
      QDropEvent e(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(port, &e);
    } else {
      // The drag comes in, then moves over the row.
      QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(port, &enter);
      QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(port, &move);
    }
    std::printf("drop highlight %d selected", view->drop_highlight());
    for (int r = 0; r < view->model()->rowCount(); ++r) std::printf(" %d", view->DrawnSelected(r) ? 1 : 0);
    std::printf("\n");
    return true;
  }
  if (v == "msgcol") {
    if (w.size() != 4) return fail("view msgcol N W");
    msg_frame(c).view()->setColumnWidth(std::atoi(w[2].c_str()), std::atoi(w[3].c_str()));
    return true;
  }
  if (v == "short") {
    if (w.size() != 5) return fail("view short TEXT WIDTH OFFSET");
    // The measuring function returns the string's size, so WIDTH counts UTF-16 units and the
    // result doesn't depend on a font. A character outside the basic plane counts as two.
    const QString t = kzchkui::MakeShortString(kzui::cp932_to_qstring(w[2]), std::atoi(w[3].c_str()),
                                               std::atoi(w[4].c_str()),
                                               [](const QString& s) { return static_cast<int>(s.size()); });
    std::printf("text %s\n", lq(t).c_str());
    return true;
  }
  if (v == "print") {
    if (w.size() != 3) return fail("view print FILE.pdf");
    std::printf("pages %d\n", msg_frame(c).view()->PrintToFile(w[2]));
    return true;
  }
  // view shot FILE find|msglist
  QWidget* target = nullptr;
  // Declared out here because target points into it: the preview has to live until the grab below
  // is done.
  std::unique_ptr<QPrintPreviewDialog> preview;
  if (w[3] == "find") {
    target = &find_dialog(c);
  } else if (w[3] == "preview") {
    preview = msg_frame(c).view()->MakePreview();
    preview->resize(800, 600);
    preview->show();
    target = preview.get();
  } else {
    target = &msg_frame(c);
  }
  QApplication::processEvents();
  const QPixmap pm = target->grab();
  // The format is fixed, so FILE gets PNG data whatever its extension.
  const bool saved = pm.save(QString::fromStdString(w[2]), "PNG");
  std::printf("shot %s %dx%d\n", saved ? "saved" : "failed", pm.width(), pm.height());
  ok = saved;
  return true;
}

void ViewListsShutdown() {
  ListsState& s = lists_state();
  // Users go before what they use: the dialog holds the editor, the editor holds the control, and
  // the control sits on the host. A second call does nothing, and a later verb would build the
  // windows anew.
  s.find.reset();
  s.msgs.reset();
  s.editor.reset();
  s.control.reset();
  s.editor_host.reset();
}

}  // namespace chkprobe

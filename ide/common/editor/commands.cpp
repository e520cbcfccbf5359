// The editor's commands in cmnmod's command map and cmnmod's answers in
// the edit-command protocol (find text and the bookmarks).
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QStatusBar>

#include "bars/output.h"
#include "cmnmod.h"
#include "editor/bookmarks.h"
#include "editor/docs.h"
#include "editor/exports.h"
#include "editor/find.h"
#include "editor/store.h"
#include "kzui/commands.h"
#include "kzui/frame.h"
#include "manwrap.h"

CMN_API int32_t YciFrmGetDebugMode();

namespace kzcmn {

namespace {

// The focus counts when it is on the control's window or on a descendant; isAncestorOf is false
// for the widget itself, hence the separate comparison.
bool in_control(CYiiEdDoc* d) {
  QWidget* f = QApplication::focusWidget();
  QWidget* w = d ? d->editCtl.window() : nullptr;
  return w && f && (f == w || w->isAncestorOf(f));
}

// The active editor when it qualifies for a pass.
CYiiEdDoc* qualifying(int32_t only_if_focused) {
  // Null tells the EditBookMark functions and the text search that the pass is not for the editor,
  // and they then answer 0.
  CYiiEdDoc* d = active_document();
  if (!d || !d->editCtl.IsWindow()) return nullptr;
  if (only_if_focused && !in_control(d)) return nullptr;
  return d;
}

// These ids need an active document with a view and are carried out by CYiiEdView::OnCommand. An
// id added here needs a case there as well, or the command is answered with 0.
constexpr uint32_t kViewCommands[] = {36125, 36126, 36160, 36161, 36121, 36122, 36124, 36123, 36129, 36130,
                                      36127, 36128, 36147, 36146, 36120, 36135, 4994, 36133, 36148, 36109,
                                      57607, 57608, 57609, 57670};
// These ids work without an open document; each has its case in the last switch of editor_cmd_msg.
constexpr uint32_t kGlobalCommands[] = {36132, 36162, 36163, 36164, 36165, 36166, 36167, 36168};

bool listed(uint32_t id, const uint32_t* b, const uint32_t* e) {
  for (; b != e; ++b)
    if (*b == id) return true;
  return false;
}

}  // namespace

// One entry serves three kinds of call, tested in this order: a state query, a probe for a
// handler, and the command itself. 0 means the id is not taken here, which includes a view command
// without a view.
int32_t editor_cmd_msg(uint32_t id, int32_t code, void* extra, void* info) {
  const bool view_cmd = listed(id, std::begin(kViewCommands), std::end(kViewCommands));
  const bool global = listed(id, std::begin(kGlobalCommands), std::end(kGlobalCommands));
  if (!view_cmd && !global) return 0;
  CYiiEdDoc* d = active_document();
  if (view_cmd && (!d || !d->view)) return 0;
  if (code == kzui::kCnUpdateCommandUi) {
    auto* ui = static_cast<kzui::CmdUI*>(extra);
    if (!ui) return 1;
    // Enabled is the starting point, and the cases below change it only for commands that depend
    // on some state.
    ui->enable(true);
    if (d) {
      CYiiEd& c = d->editCtl;
      switch (id) {
        case 36125: case 36160: ui->enable(c.UndoSts()); break;
        case 36126: case 36161: ui->enable(c.RedoSts()); break;
        case 36121: case 36122: case 36124: ui->enable(c.GetSelLength() != 0); break;
        case 36123: {
          const QMimeData* m = QApplication::clipboard()->mimeData();
          ui->enable(m && m->hasText());
          break;
        }
        case 36133: {
          char dir[260] = {0};
          ui->enable(man().YciManDLLCheckExecute() == 0 && man().YciManDLLGetProjectDir(dir, sizeof dir) != 0);
          break;
        }
        case 36148: ui->enable(YciFrmGetDebugMode() != 0); break;
        case 36135:
          if (d->frame) ui->set_check(d->frame->statusBar()->isVisible() ? 1 : 0);
          break;
        default: break;
      }
    }
    // The last argument 0 makes these functions answer whether the command could do something
    // without doing it. The first argument is the direction: 36163 and 36165 pass 1, 36164 and
    // 36166 pass 0.
    if (id >= 36162 && id <= 36167) {
      int32_t r = 0;
      if (id == 36162) r = YciCmnEditBookMarkSet(0);
      if (id == 36163 || id == 36164) r = YciCmnEditBookMarkNext(id == 36163 ? 1 : 0, 0);
      if (id == 36165 || id == 36166) r = YciCmnEditBookMarkCurNext(id == 36165 ? 1 : 0, 0);
      if (id == 36167) r = YciCmnEditBookMarkCurAllClear(0);
      ui->enable(r != 0);
    }
    return 1;
  }
  // With info given, the caller only asks whether a handler exists, so the command must not run.
  if (info) {
    static_cast<kzui::HandlerInfo*>(info)->found = true;
    return 1;
  }
  if (view_cmd) return d->view->OnCommand(id) ? 1 : 0;
  switch (id) {
    case 36132: show_bookmark_dialog(); break;
    case 36162: YciCmnEditBookMarkSet(1); break;
    case 36163: YciCmnEditBookMarkNext(1, 1); break;
    case 36164: YciCmnEditBookMarkNext(0, 1); break;
    case 36165: YciCmnEditBookMarkCurNext(1, 1); break;
    case 36166: YciCmnEditBookMarkCurNext(0, 1); break;
    case 36167: YciCmnEditBookMarkCurAllClear(1); break;
    case 36168: YciCmnYiiEdFindFile(); break;
  }
  return 1;
}

// The editor's side of EditFindText: a search from the caret with the
// stored settings; a failed search puts the selection back.
int32_t editor_find_text(const char* t, int32_t only_if_focused, int32_t down, int32_t match_case) {
  CYiiEdDoc* d = qualifying(only_if_focused);
  if (!d) return 0;
  // Empty text counts as handled although nothing is searched.
  if (!*t) return 1;
  QWidget* had = QApplication::focusWidget();
  CYiiEd& c = d->editCtl;
  const CDllManage* m = module().manage.get();
  const int32_t start = c.GetSelStart(), length = c.GetSelLength();
  // Direction and case come from the caller, the other settings from the manage object; without
  // that object the start position is 0 and the options are off.
  const int32_t r = c.StartFind(std::string(t), down != 0, static_cast<int16_t>(m ? m->findStartPos : 0),
                                m && m->findWord, match_case != 0, m && m->findReg, m && m->findAmbig);
  // The control answers -1 when nothing is found (else the hit's line).
  if (r == -1) {
    c.SetSelStart(start);
    c.SetSelLength(length);
  }
  // A miss is reported here and not in the return value, which says only that the editor took the
  // search.
  show_search_status(r != -1);
  // The focus goes back to the widget that had it when the call began.
  if (had) had->setFocus();
  return 1;
}

}  // namespace kzcmn

using namespace kzcmn;

// With 0 this only answers whether an editor window is active.
CMN_API int32_t EditBookMark(int32_t open_list) {
  if (!active_document()) return 0;
  if (open_list) show_bookmark_dialog();
  return 1;
}
CMN_API int32_t EditBookMarkSet(int32_t only_if_focused, int32_t do_it) {
  CYiiEdDoc* d = qualifying(only_if_focused);
  if (!d) return 0;
  // Without do_it the answer is only that an editor qualifies; the tag is left as it is.
  if (do_it) {
    d->editCtl.SetResetTag();
    rebuild_bookmarks_if_visible();
  }
  return 1;
}
CMN_API int32_t EditBookMarkCurNext(int32_t only_if_focused, int32_t direction, int32_t do_it) {
  CYiiEdDoc* d = qualifying(only_if_focused);
  if (!d) return 0;
  // A jump changes no tag, so the bookmark list needs no rebuild here.
  if (do_it) {
    d->editCtl.JumpTag(direction != 0);
    return 1;
  }
  return leading_number(d->editCtl.DispTagAll()) > 0 ? 1 : 0;
}
CMN_API int32_t EditBookMarkCurAllClear(int32_t only_if_focused, int32_t do_it) {
  CYiiEdDoc* d = qualifying(only_if_focused);
  if (!d) return 0;
  if (do_it) {
    d->editCtl.ResetTagAllLines();
    rebuild_bookmarks_if_visible();
    return 1;
  }
  // The text starts with the number of tags: a leading 3 answers 1, a leading 0 answers 0.
  return leading_number(d->editCtl.DispTagAll()) > 0 ? 1 : 0;
}

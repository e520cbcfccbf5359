// The editor windows for test drivers: CmnEditorReport takes a request of
// words separated by 0x1F and gives its lines, or null with the reason in
// CmnEditorError.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMdiSubWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/bookmarks.h"
#include "editor/docs.h"
#include "editor/exports.h"
#include "editor/find.h"
#include "probes/editor_dialogs.h"
#include "editor/steplist.h"
#include "editor/store.h"
#include "kzui/services.h"

namespace kzcmn {

namespace {

// Works on bytes, not characters: whatever is outside 0x20 to 0x7E and has no short escape becomes
// \xNN. The result is plain ASCII in any encoding; a tab gives \t and the byte 0x82 gives \x82.
std::string in_quotes(const std::string& s) {
  std::string out = "\"";
  // The bytes must be unsigned. As a signed char, 0x82 would be negative and print as FFFFFF82.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c >= 0x7F) {
          char b[8];
          std::snprintf(b, sizeof b, "\\x%02X", c);
          out += b;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// The one error string that fail() fills, CmnEditorReport clears and CmnEditorError returns.
std::string& error_text() {
  static std::string e;
  return e;
}

// Accepts a decimal, 0x or octal number that fills the whole word. Unlike to_number in the dialog
// steps it writes *v even when it fails: "12x" stores 12 and returns false, so callers use the
// value only on true.
bool number(const std::string& s, long* v) {
  char* end = nullptr;
  *v = std::strtol(s.c_str(), &end, 0);
  return !s.empty() && end && *end == 0;
}

std::string value_text(const kzui::Variant& v) {
  switch (v.type) {
    case kzui::VarType::empty: return "none";
    case kzui::VarType::text: return in_quotes(v.text);
    default: return std::to_string(v.number);
  }
}

}  // namespace

// The requests of the driver; lines into out, false with error_text().
bool editor_request(const std::vector<std::string>& all, std::string& out) {
  auto line = [&out](const std::string& l) { out += l + "\n"; };
  // Returns false so that a branch can store its reason and leave in one statement.
  auto fail = [](const std::string& e) {
    error_text() = e;
    return false;
  };
  if (all.empty()) return fail("editor open|list|activate|invoke|command|save|close|check|panes|options|euc|...");
  const std::string verb = all[0];
  // Read once, before the verb runs, and null when no document is active; the branches that need
  // it test it first.
  CYiiEdDoc* active = active_document();
  // A last word ok, cancel, yes or no is the answer of the line's boxes.
  std::vector<std::string> w = all;
  const std::string tail = w.back();
  // The size test keeps a lone word as the verb, so w never gets empty here.
  const bool answer = w.size() > 1 && (tail == "ok" || tail == "cancel" || tail == "yes" || tail == "no");
  // With "close no" the verb sees only "close". For dialog and modal a last ok or cancel is a step
  // and must stay. Other verbs can't take one of these four words as their last argument.
  if (answer && verb != "dialog" && verb != "modal") w.pop_back();
  if (verb == "open") {
    long l = 1;
    // number() is reached only with a third word; otherwise l keeps its 1 and the file opens at
    // the first line.
    if (w.size() < 2 || (w.size() > 2 && !number(w[2], &l))) return fail("editor open PATH [LINE]");
    line("opened " + std::to_string(YciCmnOpenFileLine(w[1].c_str(), static_cast<int32_t>(l))));
  } else if (verb == "new") {
    line("new " + std::to_string(YciCmnFileNew()));
  } else if (verb == "list") {
    for (CYiiEdDoc* d : editor_documents())
      line("doc " + in_quotes(d->GetPathName()) + " " + in_quotes(kzui::qstring_to_path(d->GetTitle())) + " modified " +
           std::to_string(d->IsModified() ? 1 : 0) + " readonly " + std::to_string(d->readOnly) + " insert " +
           std::to_string(d->insertMode));
  } else if (verb == "activate") {
    if (w.size() != 2) return fail("editor activate PATH");
    CYiiEdDoc* d = find_document(w[1]);
    if (!d || !d->sub) return fail("not open: " + w[1]);
    // A window that is in no MDI area is left as it is, and the request still succeeds.
    if (d->sub->mdiArea()) d->sub->mdiArea()->setActiveSubWindow(d->sub);
  } else if (verb == "invoke") {
    if (w.size() < 2) return fail("editor invoke MEMBER [ARG...]");
    if (!active || !active->editCtl.object()) return fail("no active editor");
    kzui::ControlObject* o = active->editCtl.object();
    int32_t id = 0;
    // A member is found in two stages, from name to id and from id to its description, whose kind
    // decides below how it is invoked.
    if (!o->id_of_name(w[1], &id)) return fail("no member " + w[1]);
    const kzui::MemberInfo* m = o->member(id);
    std::vector<kzui::Variant> args;
    for (size_t i = 2; i < w.size(); ++i) {
      long n = 0;
      // A word that reads as a number is passed as an integer, anything else as text: "0x10"
      // arrives as 16, "12a" as text.
      args.push_back(number(w[i], &n) ? kzui::Variant::I4(static_cast<int32_t>(n)) : kzui::Variant::Text(w[i]));
    }
    kzui::InvokeKind kind = kzui::InvokeKind::method;
    // A property is read when no argument follows its name and written when one does. Methods are
    // called either way.
    if (m->kind == kzui::MemberKind::property) kind = args.empty() ? kzui::InvokeKind::get : kzui::InvokeKind::put;
    kzui::Variant r;
    const int32_t hr = o->invoke(id, kind, args, &r);
    if (hr != kzui::kSOk) return fail("invoke failed: " + std::to_string(hr));
    line("result " + value_text(r));
  } else if (verb == "command") {
    long id = 0;
    if (w.size() != 2 || !number(w[1], &id)) return fail("editor command ID");
    if (!active || !active->view) return fail("no active editor");
    // False from OnCommand means the view doesn't handle the id, and this is reported as a
    // failure.
    if (!active->view->OnCommand(static_cast<uint32_t>(id))) return fail("not a view command: " + w[1]);
  } else if (verb == "save") {
    line("saved " + std::to_string(YciCmnFileSave()));
  } else if (verb == "saveas") {
    line("saved " + std::to_string(YciCmnFileSaveAs()));
  } else if (verb == "filter") {
    // The kinds the Open and Save As dialogs offer, the first chosen.
    for (const auto& [name, patterns] : kzui::parse_file_filter(source_file_filter()))
      line("kind " + in_quotes(kzui::qstring_to_path(name)) + " " + patterns.join(' ').toStdString());
  } else if (verb == "close") {
    if (!active || !active->sub) return fail("no active editor");
    QMdiSubWindow* s = active->sub;
    // The window may refuse to close, for instance when the user cancels. That gives "closed 0",
    // not an error.
    const bool closed = s->close();
    // Destroys now what was left to deleteLater, so the next request no longer meets the closed
    // window. After this line neither s nor active may be used; closed was saved before it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    line(std::string("closed ") + (closed ? "1" : "0"));
  } else if (verb == "popup") {
    if (!active || !active->view) return fail("no active editor");
    // The hook holds a reference to line, and through it to out, so it must be taken away before
    // this request returns. ContextMenu has to run between the two calls.
    CYiiEdView::set_popup_hook([&line](QMenu* m) {
      line("menu " + m->objectName().toStdString());
      for (QAction* a : m->actions())
        line(a->isSeparator() ? std::string("-") : in_quotes(kzui::qstring_to_cp932(a->text())) + (a->isEnabled() ? "" : " disabled"));
    });
    active->view->ContextMenu(QPoint(5, 5));
    CYiiEdView::set_popup_hook(nullptr);
  } else if (verb == "storebench") {
    // Load and save of a setting file by a store of its own, in microseconds.
    if (w.size() != 2) return fail("editor storebench PATH");
    CYiiEdDataBase s;
    QElapsedTimer t;
    t.start();
    // Without a manage object the first argument is false.
    s.Load(module().manage && module().manage->extKeywords, w[1]);
    const qint64 load = t.nsecsElapsed() / 1000;
    size_t n = 0;
    for (const auto& [k, l] : s.Bookmarks()) n += l.size();
    // The clock starts anew after the bookmarks are counted, so the count is in neither time.
    t.restart();
    s.Save();
    const qint64 save = t.nsecsElapsed() / 1000;
    line("bookmarks " + std::to_string(n) + " load " + std::to_string(load) + " save " + std::to_string(save));
  } else if (verb == "steplist") {
    // The arrow of 36125 or 36126 with N steps chosen by Enter (0: Escape).
    long id = 0, n = 0;
    if (w.size() != 3 || !number(w[1], &id) || !number(w[2], &n)) return fail("editor steplist 36125|36126 N");
    // Has to be in place before run_step_list, which brings up the list, and is cleared afterwards
    // because it refers to this call's line.
    CDropDownList::set_hook([n, &line](CDropDownList* l) {
      QListWidget* list = l->stepList();
      // N counts from 1 and rows from 0, so 3 steps make row 2 current.
      if (n > 0) list->setCurrentRow(static_cast<int>(n - 1));
      // Read before the key is sent, since the key may close the list.
      line("selected " + std::to_string(list->selectedItems().size()));
      QKeyEvent key(QEvent::KeyPress, n > 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(list, &key);
    });
    run_step_list(static_cast<uint32_t>(id), QPoint(10, 10));
    CDropDownList::set_hook(nullptr);
  } else if (verb == "refresh") {
    if (w.size() != 2) return fail("editor refresh PATH");
    if (!active) return fail("no active editor");
    YciCmnRefreshFile(w[1].c_str(), active);
  } else if (verb == "check") {
    if (!active || !active->view) return fail("no active editor");
    active->view->CheckFile();
  } else if (verb == "help") {
    line("help " + in_quotes(CYiiEdView::help_keyword()));
  } else if (verb == "panes") {
    if (!active || !active->frame) return fail("no active editor");
    // Brings the panes up to date first, so the lines don't show an earlier state.
    active->frame->UpdatePanes();
    for (const auto& p : active->frame->Panes())
      line("pane " + std::to_string(p.id) + (p.shown ? " shown " : " hidden ") +
           in_quotes(kzui::qstring_to_cp932(p.text)));
  } else if (verb == "options") {
    CYiiEdDataBase* s = editor_store();
    if (!s) return fail("no option store");
    for (int i = 0; i < kOptionCount; ++i) line(std::string(option_key(i)) + "=" + std::to_string(s->Get(i)));
    line("FontSize=" + std::to_string(s->GetFontSize()));
    line("FontName=" + s->GetFontName());
    line("StatusBar=" + std::to_string(s->GetStatusBar()));
    line("KwdColoring=" + std::to_string(s->GetKwdColoring()));
    line("Kanji=" + std::to_string(s->GetKanjiCode()));
  } else if (verb == "keywords") {
    CYiiEdDataBase* s = editor_store();
    if (!s) return fail("no option store");
    for (int k = 0; k < 4; ++k) line("keywords " + std::to_string(k) + " " + in_quotes(s->KeywordPath(k)));
  } else if (verb == "euc") {
    long f = 0;
    if (w.size() != 2 || !number(w[1], &f)) return fail("editor euc FLAG");
    YciCmnSetEucCode(static_cast<int32_t>(f));
    // Reads the code back from the store, so the line shows what the store now holds and not the
    // flag as given. Without a store it is 0.
    line("kanji " + std::to_string(editor_store() ? editor_store()->GetKanjiCode() : 0));
  } else if (verb == "bookmarks") {
    CYiiEdDataBase* s = editor_store();
    if (!s) return fail("no option store");
    // The order matters: the dialog must exist before it is used, and its list is rebuilt before
    // the items are read.
    s->ensure_bookmark_dialog();
    s->bookmarkDialog()->Rebuild();
    for (const std::string& t : s->bookmarkDialog()->Items()) line(in_quotes(t));
  } else if (verb == "pump") {
    long ms = 0;
    if (w.size() != 2 || !number(w[1], &ms)) return fail("editor pump MS");
    // Handles events until at least MS milliseconds have passed, in slices of about 10 so that the
    // clock is looked at often. With 0 or less no events are handled.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } else if (verb == "wait") {
    long ms = 10000;
    // The 10 seconds hold only when no time is given.
    if (w.size() > 2 || (w.size() == 2 && !number(w[1], &ms))) return fail("editor wait [MS]");
    QElapsedTimer t;
    t.start();
    while (find_in_files_busy() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Running out of time is no failure: the request succeeds and says "busy".
    line(find_in_files_busy() ? "busy" : "idle");
  } else {
    std::string error;
    // An empty error means that the verb isn't one of the dialogs' either. So "foo bar" gives
    // "unknown request foo", while "foo" alone gets the dialog usage text, because the word count
    // is checked there before the verb.
    return editor_dialog_request(w, out, error) ? true : fail(error.empty() ? "unknown request " + verb : error);
  }
  return true;
}

}  // namespace kzcmn

using namespace kzcmn;

// The result points into a static string and holds until the next call. An empty string is a
// success without lines; null is a failure, and lines gathered before it are not handed out.
CMN_API const char* CmnEditorReport(const char* request) {
  static std::string out;
  out.clear();
  error_text().clear();
  std::vector<std::string> w;
  // A null request leaves no words and gets the usage text as its error.
  if (request) {
    std::string cur;
    // The ending null closes the last word just as 0x1F closes the others, so "open", "a.c" and
    // "12" joined by 0x1F give three words. Two separators in a row give an empty word, which is
    // kept.
    for (const char* p = request;; ++p) {
      if (*p == '\x1f' || *p == 0) {
        w.push_back(cur);
        cur.clear();
        if (!*p) break;
      } else {
        cur += *p;
      }
    }
  }
  return kzcmn::editor_request(w, out) ? out.c_str() : nullptr;
}

// Empty after a successful request, as each request clears it first. The pointer is into the
// shared string, so copy the text before the next request.
CMN_API const char* CmnEditorError() { return error_text().c_str(); }

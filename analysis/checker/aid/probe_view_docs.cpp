// chkprobe's "view" verbs: the source documents (template 101) in
// chkview's real frame, offscreen, on the real editor control or, with
// --fake-editor, on the fake one registered for the run.
//   view open PATH | view new | view activate N -> doc N "PATH" caption "TEXT"
//   view state -> doc N "PATH" caption "TEXT" modified N count N
//   view close (the active one; its question prints as a box)
//   view key NAME [ctrl] [shift] (through the view's pre-translation)
//   view cmd ID -> done|disabled; view enabled ID... -> cmd ID enabled N
//   view calls -> call NAME ARG... (fake only, since the last view calls)
//   view fake caret N|upper N|sel N|seltext TEXT|undosts 0|1
//   view saveall -> the box and result N; view apply; view setting SECTION
//   KEY VALUE (the profile's value, as the customise sheet writes it)
//   view clipboard [TEXT] (empty: none); view appactive (the program got
//   the focus back; the next input runs the change check); view touch PATH
//   (the file's time moves on, as an outside edit leaves it)
//   view focus msglist|editor -> focus NAME msglist active N
//   view popup [ID] -> item ID "TEXT" enabled N per item of the context
//   menu, ID chosen (none: closed), popup shown N control focus N
//   view msgpopup ROW|none [ID] -> the same for menu 105 of the message list
//   view shot FILE editor
#include "probe_view_docs.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kzchk/app.h"
#include "kzchk/messages.h"
#include "kzchkui/frame.h"
#include "kzchkui/msg_list_view.h"
#include "kzchkui/source_doc.h"
#include "kzui/commands.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"

namespace chkprobe {

namespace {

struct Views {
  bool enabled = false;
  std::string fake_module;
  std::unique_ptr<kzchkui::CSourceDocs> docs;
};
Views& vs() {
  static Views v;
  return v;
}

std::string view_q(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string view_path(const std::string& a) { return !a.empty() && a[0] == '/' ? kzsys::from_native(a) : a; }

void view_settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

int index_of(const kzchkui::CCHKVIEWOleDoc* d) {
  const auto& all = vs().docs->documents();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == d) return static_cast<int>(i);
  return -1;
}

void print_doc(kzchkui::CCHKVIEWOleDoc* d, bool state) {
  if (!d) {
    std::printf("doc none\n");
    return;
  }
  kzchkui::CCHKVIEWView* v = d->view();
  std::printf("doc %d %s caption %s", index_of(d), view_q(d->path()).c_str(),
              view_q(v ? kzui::qstring_to_cp932(v->caption()) : std::string()).c_str());
  if (state) std::printf(" modified %d count %d", d->modified() ? 1 : 0, v ? v->edit_count() : 0);
  std::printf("\n");
}

struct KeyName {
  const char* name;
  int key;
};
constexpr KeyName kKeys[] = {{"Backspace", Qt::Key_Backspace}, {"Delete", Qt::Key_Delete}, {"Return", Qt::Key_Return},
                             {"Space", Qt::Key_Space},         {"Tab", Qt::Key_Tab},       {"Left", Qt::Key_Left},
                             {"Right", Qt::Key_Right},         {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
                             {"Home", Qt::Key_Home},           {"End", Qt::Key_End},       {"Escape", Qt::Key_Escape},
                             {"F5", Qt::Key_F5},               {"Insert", Qt::Key_Insert}};

int key_of(const std::string& n, QString& text) {
  if (n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9'))) {
    text = QString(QChar(n[0] >= 'A' && n[0] <= 'Z' ? n[0] - 'A' + 'a' : n[0]));
    return n[0] >= 'A' && n[0] <= 'Z' ? Qt::Key_A + (n[0] - 'A') : Qt::Key_0 + (n[0] - '0');
  }
  for (const KeyName& k : kKeys)
    if (n == k.name) {
      if (k.key == Qt::Key_Space) text = " ";
      else if (k.key == Qt::Key_Return) text = "\r";
      else if (k.key == Qt::Key_Tab) text = "\t";
      else if (k.key == Qt::Key_Backspace) text = QString(QChar(8));
      return k.key;
    }
  return 0;
}

void send_key(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text, bool press) {
  QKeyEvent e(press ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &e);
}

// Answers a context menu as it shows: its items print as "item ID "TEXT"
// enabled N" (separators as "item -"); then, from the event loop of the
// menu, it closes and the chosen item (none for 0) is triggered.
class ViewPopupAnswer : public QObject {
 public:
  explicit ViewPopupAnswer(uint32_t pick) : pick_(pick) {}
  int shown = 0;
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* menu = qobject_cast<QMenu*>(o);
    if (!menu || e->type() != QEvent::Show) return false;
    ++shown;
    QPointer<QAction> chosen;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) {
        std::printf("item -\n");
        continue;
      }
      // A bound item, or one of a menu built for one showing (its data).
      const uint32_t id = kzui::command_id(a) ? kzui::command_id(a) : a->data().toUInt();
      std::printf("item %u %s enabled %d\n", id, view_q(kzui::qstring_to_cp932(a->text())).c_str(),
                  a->isEnabled() ? 1 : 0);
      if (pick_ && id == pick_ && a->isEnabled()) chosen = a;
    }
    QMetaObject::invokeMethod(
        menu,
        [menu, chosen] {
          menu->close();
          if (chosen) chosen->trigger();
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  uint32_t pick_;
};

}  // namespace

void SetFakeEditor(const std::string& module) {
  vs().enabled = true;
  vs().fake_module = module;
}
void EnableViews() { vs().enabled = true; }

void ViewsAtStart(kzchk::CheckerApp& app, kzchkui::StartOptions& options) {
  Views& v = vs();
  if (!v.enabled) return;
  v.docs = std::make_unique<kzchkui::CSourceDocs>(app);
  if (!v.fake_module.empty()) v.docs->control_module = v.fake_module;
  v.docs->FillSeams(options.seams);
  kzchkui::CSourceDocs* d = v.docs.get();
  options.frame_made = [d](kzchkui::CMainFrame& f) { d->Attach(f); };
}

void ViewsShutdown() { vs().docs.reset(); }

bool ViewVerb(const std::vector<std::string>& w) {
  Views& v = vs();
  if (!v.docs || !kzchkui::main_frame())
    return std::printf("! view needs a frame started with --fake-editor or --editor\n"), false;
  if (w.size() < 2) return std::printf("! view needs a verb\n"), false;
  kzchkui::CSourceDocs& docs = *v.docs;
  kzchkui::CMainFrame& f = *kzchkui::main_frame();
  const std::string& verb = w[1];
  kzchkui::CCHKVIEWView* active = docs.active_view();
  if (verb == "open" && w.size() > 2) {
    kzchkui::CCHKVIEWOleDoc* d = docs.OpenDocument(view_path(w[2]));
    view_settle();
    print_doc(d, false);
    return d != nullptr;
  }
  if (verb == "new") {
    kzchkui::CCHKVIEWOleDoc* d = docs.NewDocument();
    view_settle();
    print_doc(d, false);
    return d != nullptr;
  }
  if (verb == "activate" && w.size() > 2) {
    const size_t n = std::strtoul(w[2].c_str(), nullptr, 10);
    if (n >= docs.documents().size()) return std::printf("! no document %zu\n", n), false;
    docs.Activate(docs.documents()[n]);
    view_settle();
    print_doc(docs.documents()[n], false);
    return true;
  }
  if (verb == "state") {
    print_doc(active ? &active->document() : nullptr, true);
    return true;
  }
  if (verb == "appactive") {
    f.ApplicationActivated();
    return std::printf("activation click %d\n", f.activation_click() ? 1 : 0), true;
  }
  if (verb == "touch" && w.size() > 2) {
    const std::string n = kzsys::to_native(view_path(w[2]));
    struct stat st;
    if (::stat(n.c_str(), &st) != 0) return std::printf("! no file %s\n", n.c_str()), false;
    timespec t[2] = {st.st_atim, st.st_mtim};
    t[1].tv_sec += 10;
    ::utimensat(AT_FDCWD, n.c_str(), t, 0);
    return std::printf("touched\n"), true;
  }
  if (verb == "clipboard") {
    QGuiApplication::clipboard()->setText(w.size() > 2 ? QString::fromStdString(w[2]) : QString());
    return std::printf("clipboard %d\n", w.size() > 2 ? 1 : 0), true;
  }
  if (verb == "saveall") {
    const int r = docs.SaveAllModifiedDocuments();
    view_settle();
    return std::printf("result %d\n", r), true;
  }
  if (verb == "setting" && w.size() > 4) {
    // A value of the profile as the customise sheet writes it.
    kzsettings::Profile& p = f.app().profile();
    const bool number = !w[4].empty() && w[4].find_first_not_of("-0123456789") == std::string::npos;
    if (number) p.write_int(w[2], w[3], std::atoi(w[4].c_str()));
    else p.write_string(w[2], w[3].c_str(), w[4].c_str());
    return std::printf("setting %s %s\n", w[3].c_str(), w[4].c_str()), true;
  }
  if (verb == "apply") {
    docs.ApplyEditorSettingsToAllViews();
    return std::printf("applied\n"), true;
  }
  if (verb == "enabled") {
    for (size_t i = 2; i < w.size(); ++i) {
      const uint32_t id = static_cast<uint32_t>(std::strtoul(w[i].c_str(), nullptr, 10));
      std::printf("cmd %u enabled %d\n", id, f.Query(id).enabled() ? 1 : 0);
    }
    return true;
  }
  if (verb == "cmd" && w.size() > 2) {
    const uint32_t id = static_cast<uint32_t>(std::strtoul(w[2].c_str(), nullptr, 10));
    const bool done = f.Command(id);
    view_settle();
    return std::printf("%s\n", done ? "done" : "disabled"), true;
  }
  if (verb == "focus" && w.size() > 2 && (w[2] == "msglist" || w[2] == "editor")) {
    // The focus into the message bar's list or the active source view's
    // control, as a click there leaves it.
    auto* msgs = static_cast<QWidget*>(f.GetMessageFrame());
    QWidget* target = w[2] == "msglist" ? msgs : (active ? active->control().window() : nullptr);
    if (auto* frame = dynamic_cast<kzchkui::CMsgFrame*>(msgs); frame && w[2] == "msglist") target = frame->view();
    if (!target) return std::printf("! nothing to focus\n"), false;
    f.activateWindow();
    target->setFocus(Qt::MouseFocusReason);
    view_settle();
    std::printf("focus %s msglist active %d\n", w[2].c_str(), f.MessageListActive() ? 1 : 0);
    return true;
  }
  if (verb == "msgpopup" && w.size() > 2) {
    // A right button on a row of the message bar's list (none: below the
    // rows): menu 105's submenu prints as it shows, then ID is chosen.
    auto* msgs = dynamic_cast<kzchkui::CMsgFrame*>(static_cast<QWidget*>(f.GetMessageFrame()));
    if (!msgs) return std::printf("! no message list\n"), false;
    kzchkui::CMsgListView* list = msgs->view();
    QPoint at(5, list->viewport()->height() - 2);
    if (w[2] != "none") {
      const QModelIndex row = list->model()->index(std::atoi(w[2].c_str()), 0);
      if (!row.isValid()) return std::printf("! no row %s\n", w[2].c_str()), false;
      at = list->visualRect(row).center();
    }
    const uint32_t pick = w.size() > 3 ? static_cast<uint32_t>(std::strtoul(w[3].c_str(), nullptr, 10)) : 0;
    ViewPopupAnswer answer(pick);
    qApp->installEventFilter(&answer);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), list->viewport()->mapToGlobal(QPointF(at)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menu);
    qApp->removeEventFilter(&answer);
    view_settle();
    std::printf("popup shown %d selected %d\n", answer.shown, f.app().messages.selected_number());
    return true;
  }
  if (!active) return std::printf("! no active source view\n"), false;
  if (verb == "popup") {
    // A right button on the control: the context menu's items print as it
    // shows, then ID is chosen, or the menu closes with nothing chosen.
    const uint32_t pick = w.size() > 2 ? static_cast<uint32_t>(std::strtoul(w[2].c_str(), nullptr, 10)) : 0;
    ViewPopupAnswer answer(pick);
    qApp->installEventFilter(&answer);
    QWidget* target = active->control().window();
    f.activateWindow();
    const QPointF at(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    qApp->removeEventFilter(&answer);
    view_settle();
    // The focus within the frame (offscreen, a closed popup leaves no
    // active window behind).
    QWidget* fw = target->window()->focusWidget();
    std::printf("popup shown %d control focus %d\n", answer.shown,
                fw && (fw == target || target->isAncestorOf(fw)) ? 1 : 0);
    return true;
  }
  if (verb == "close") {
    kzchkui::CCHKVIEWOleDoc& d = active->document();
    const bool closed = d.Close();
    view_settle();
    std::printf("%s docs %zu\n", closed ? "closed" : "kept", docs.documents().size());
    return true;
  }
  if (verb == "key" && w.size() > 2) {
    QString text;
    const int key = key_of(w[2], text);
    if (!key) return std::printf("! unknown key %s\n", w[2].c_str()), false;
    bool ctrl = false, shift = false;
    for (size_t i = 3; i < w.size(); ++i) {
      ctrl = ctrl || w[i] == "ctrl";
      shift = shift || w[i] == "shift";
    }
    QWidget* target = active->control().window();
    Qt::KeyboardModifiers mods;
    if (ctrl) {
      send_key(target, Qt::Key_Control, Qt::ControlModifier, {}, true);
      mods |= Qt::ControlModifier;
    }
    if (shift) {
      mods |= Qt::ShiftModifier;
      send_key(target, Qt::Key_Shift, mods, {}, true);
    }
    if (ctrl) text.clear();
    else if (shift) text = text.toUpper();
    send_key(target, key, mods, text, true);
    send_key(target, key, mods, text, false);
    if (shift) send_key(target, Qt::Key_Shift, mods & ~Qt::ShiftModifier, {}, false);
    if (ctrl) send_key(target, Qt::Key_Control, Qt::NoModifier, {}, false);
    view_settle();
    return std::printf("key %s\n", w[2].c_str()), true;
  }
  if (verb == "calls") {
    const std::string all = active->control().object()->query("calls");
    size_t at = 0;
    while (at < all.size()) {
      const size_t nl = all.find('\n', at);
      std::printf("call %s\n", all.substr(at, nl - at).c_str());
      if (nl == std::string::npos) break;
      at = nl + 1;
    }
    return true;
  }
  if (verb == "fake" && w.size() > 3) {
    const std::string r = active->control().object()->query(w[2] + " " + w[3]);
    if (r.empty()) return std::printf("! the control takes no %s\n", w[2].c_str()), false;
    return std::printf("fake %s %s\n", w[2].c_str(), w[3].c_str()), true;
  }
  if (verb == "shot" && w.size() > 3 && w[3] == "editor") {
    QMdiSubWindow* sub = active->child();
    f.resize(900, 640);
    view_settle();
    const bool ok = f.grab().save(QString::fromStdString(w[2]));
    (void)sub;
    return std::printf("shot %s %s\n", view_q(w[2]).c_str(), ok ? "saved" : "failed"), ok;
  }
  return std::printf("! unknown view verb %s\n", verb.c_str()), false;
}

}  // namespace chkprobe

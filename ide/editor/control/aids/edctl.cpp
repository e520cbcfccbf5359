// edctl: test aid that hosts editor controls in an 800x600 container and
// drives them from a script, as a host does: by ProgID or CLSID and by
// dispatch id.
//
//   edctl [--root KVTOOL] [--lang en|ja] [--shots DIR] [SCRIPT]
//
// Each line is echoed as "> LINE". Numbers are decimal, BOOL 1|0, texts in
// double quotes with the escapes \r \n \t \\ \" \xHH (code page 932 bytes).
// Fired events print "event NAME ARG...", raised messages "msg ID "TEXT""
// (UTF-8; answered OK). A failing line prints "fail REASON" and the script
// goes on; the status is then 1 (2 for bad use).
//
// Verbs: register | unregister (KVTOOL/bin/editctl.so; the result 0x%08X);
// create NAME PROGID|CLSID; use NAME; destroy; show (waits for the first
// paint); pump [MS]; idle [MS] (until no search runs: idle|busy); id NAME;
// get P; put P V; invoke M ARG...; state; answer ID STEP... (the next
// dialog ID: click CID, check CID 0|1, type CID "T", select CID N, key SEQ,
// state CID ("CID enabled|disabled [checked|unchecked] "TEXT""), items CID
// (one "TEXT" a line), ok, cancel, and shot NAME for a picture of the
// dialog); shot NAME [TITLE] (the container, or the visible window of that
// title); screen NAME (the container as the screen shows it, what its last
// paints left, not a fresh rendering); resize W H (container and control).
// Input: key SEQ... (press, character, release of "Ctrl+Delete",
// "Shift+Tab", "Return", "a"); type "T" (characters alone, flags 0);
// click|dclick|rclick POS (at the left edge of text position POS's cell);
// wheel DELTA; bar 0|1 VALUE (drags the horizontal or vertical scroll bar);
// send MSG (a window message by number; its answer); verb properties (the
// property frame, dialog 301).
// Painting: paint (repaints, lists the pieces); layout; fonts.
// Printing: printer HORZRES VERTRES CHARW LINEH (a recording surface) or
// printer pdf FILE; clock Y M D h m s; printset [FIELD=VALUE...]; print
// all|pages F T|selection|none|cancel [copies N] [collate] (the recorded
// calls); preview [next|prev|zoomin|zoomout|settings|print|close...] (then
// "page N of M zoom Z rows R"). dlg find|replace|taglist|jump STEP... runs
// answer steps on the open modeless dialog.
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QScrollBar>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kzsys/text.h"
#include "kztest/script_words.h"
#include "kzui/automation.h"
#include "kzui/dialog.h"

namespace {

using kzui::Variant;
using kzui::VarType;

using Arg = kztest::ScriptWord;

struct Failure {
  std::string reason;
};

std::string quote(std::string_view s, bool keep_high) { return kztest::quote_script_text(s, keep_high); }

std::vector<Arg> split(const std::string& line) {
  try {
    return kztest::split_script_line(line);
  } catch (const kztest::ScriptLineError& e) {
    throw Failure{e.what};
  }
}

int32_t number(const Arg& a) {
  if (a.quoted || a.text.empty()) throw Failure{"number expected"};
  char* end = nullptr;
  const long long v = std::strtoll(a.text.c_str(), &end, 10);
  if (*end) throw Failure{"number expected"};
  return static_cast<int32_t>(v);
}

std::string utf8(const std::string& sjis) {
  std::string out;
  return kzsys::sjis_to_utf8(sjis, out) ? out : sjis;
}

std::string show(const Variant& v) {
  switch (v.type) {
    case VarType::empty: return {};
    case VarType::text: return quote(v.text, false);
    default: return std::to_string(v.number);
  }
}

struct Events : kzui::EventSink {
  void on_event(int32_t, const std::string& name, const std::vector<Variant>& args) override {
    std::string line = "event " + name;
    for (const Variant& a : args) line += " " + show(a);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
};

// A key of a "key" step: modifiers joined by "+" before the key's name.
struct KeySpec {
  int key = 0;
  Qt::KeyboardModifiers mods;
  QString text;
};

KeySpec key_spec(const std::string& seq) {
  KeySpec k;
  std::string rest = seq;
  for (;;) {
    const size_t plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 >= rest.size()) break;
    const std::string m = rest.substr(0, plus);
    if (m == "Ctrl") k.mods |= Qt::ControlModifier;
    else if (m == "Shift") k.mods |= Qt::ShiftModifier;
    else if (m == "Alt") k.mods |= Qt::AltModifier;
    else throw Failure{"unknown key " + seq};
    rest = rest.substr(plus + 1);
  }
  static const std::map<std::string, std::pair<int, const char*>> names = {
      {"Return", {Qt::Key_Return, "\r"}}, {"Tab", {Qt::Key_Tab, "\t"}}, {"Backspace", {Qt::Key_Backspace, "\b"}},
      {"Delete", {Qt::Key_Delete, ""}}, {"Escape", {Qt::Key_Escape, "\x1b"}}, {"Esc", {Qt::Key_Escape, "\x1b"}},
      {"Insert", {Qt::Key_Insert, ""}}, {"Home", {Qt::Key_Home, ""}}, {"End", {Qt::Key_End, ""}},
      {"PageUp", {Qt::Key_PageUp, ""}}, {"PageDown", {Qt::Key_PageDown, ""}}, {"Left", {Qt::Key_Left, ""}},
      {"Right", {Qt::Key_Right, ""}}, {"Up", {Qt::Key_Up, ""}}, {"Down", {Qt::Key_Down, ""}},
      {"F1", {Qt::Key_F1, ""}}, {"Space", {Qt::Key_Space, " "}}, {"Ctrl", {Qt::Key_Control, ""}},
      {"Shift", {Qt::Key_Shift, ""}}};
  auto it = names.find(rest);
  if (it != names.end()) {
    k.key = it->second.first;
    k.text = QString::fromLatin1(it->second.second);
  } else if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    const char c = rest[0];
    k.key = std::isdigit(static_cast<unsigned char>(c)) ? Qt::Key_0 + (c - '0') : Qt::Key_A + (std::tolower(c) - 'a');
    if (k.mods & Qt::ControlModifier) k.text = QString(QChar(std::toupper(c) - 0x40));
    else k.text = QString(QChar((k.mods & Qt::ShiftModifier) ? std::toupper(c) : c));
  } else if (rest.size() == 1) {
    k.text = QString(QChar(rest[0]));
  } else {
    throw Failure{"unknown key " + seq};
  }
  return k;
}

struct Site : kzui::ControlSite {
  std::string shots;
  std::map<int, std::deque<std::vector<Arg>>> answers;
  std::string failure;  // a dialog the script did not answer

  int message(int id, const std::string& text, uint32_t) override {
    std::printf("msg %d %s\n", id, quote(utf8(text), true).c_str());
    std::fflush(stdout);
    return kzui::kIdOk;
  }
  void modal(int id, QDialog* d) override {
    auto it = answers.find(id);
    if (it == answers.end() || it->second.empty()) {
      failure = "unanswered " + std::to_string(id);
      return;
    }
    const std::vector<Arg> steps = std::move(it->second.front());
    it->second.pop_front();
    run_steps(d, steps);
  }

  // The steps of an answer or of a "dlg" line on a dialog.
  void run_steps(QDialog* d, const std::vector<Arg>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const std::string& s = steps[i].text;
      auto next = [&]() -> const Arg& {
        if (++i >= steps.size()) throw Failure{"step " + s + " needs an argument"};
        return steps[i];
      };
      try {
        if (s == "ok" || s == "cancel") {
          auto* b = kzui::find_control_as<QAbstractButton>(d, s == "ok" ? kzui::kIdOk : kzui::kIdCancel);
          if (b) b->click(); else d->done(s == "ok" ? kzui::kIdOk : kzui::kIdCancel);
        } else if (s == "click") {
          auto* b = kzui::find_control_as<QAbstractButton>(d, number(next()));
          if (!b) return void(failure = "no control");
          b->click();
        } else if (s == "check") {
          auto* b = kzui::find_control_as<QAbstractButton>(d, number(next()));
          const int on = number(next());
          if (!b) return void(failure = "no control");
          b->setChecked(on != 0);
        } else if (s == "shot") {  // the dialog as it stands, for a look
          const std::string name = next().text;
          if (shots.empty() || !d->grab().save(QString::fromStdString(shots + "/" + name + ".png")))
            return void(failure = "cannot write " + name);
        } else if (s == "select") {
          auto* c = kzui::find_control_as<QComboBox>(d, number(next()));
          const int n = number(next());
          if (!c) return void(failure = "no control");
          c->setCurrentIndex(n);
        } else if (s == "state" || s == "items") {
          const int cid = number(next());
          QWidget* w = kzui::find_control(d, cid);
          if (!w) return void(failure = "no control");
          if (s == "items") {
            auto* c = dynamic_cast<QComboBox*>(w);
            for (int k = 0; c && k < c->count(); ++k)
              std::printf("\"%s\"\n", c->itemText(k).toUtf8().constData());
            auto* l = dynamic_cast<QListWidget*>(w);
            for (int k = 0; l && k < l->count(); ++k)
              std::printf("\"%s\"\n", l->item(k)->text().toUtf8().constData());
          } else {
            std::string line = std::to_string(cid) + (w->isEnabled() ? " enabled" : " disabled");
            QString text;
            if (auto* b = dynamic_cast<QAbstractButton*>(w)) {
              if (b->isCheckable()) line += b->isChecked() ? " checked" : " unchecked";
              text = b->text();
            } else if (auto* e = dynamic_cast<QLineEdit*>(w)) {
              text = e->text();
            } else if (auto* c = dynamic_cast<QComboBox*>(w)) {
              text = c->currentText();
            }
            std::printf("%s \"%s\"\n", line.c_str(), text.toUtf8().constData());
          }
          std::fflush(stdout);
        } else if (s == "key") {
          const KeySpec k = key_spec(next().text);
          QWidget* target = d->focusWidget() ? d->focusWidget() : d;
          QKeyEvent press(QEvent::KeyPress, k.key, k.mods, 1, 0, 0, k.text);
          QApplication::sendEvent(target, &press);
          QKeyEvent release(QEvent::KeyRelease, k.key, k.mods, 1, 0, 0, k.text);
          QApplication::sendEvent(target, &release);
        } else if (s == "type") {
          auto* e = kzui::find_control_as<QLineEdit>(d, number(next()));
          const Arg& t = next();
          if (!e) return void(failure = "no control");
          std::u16string u;
          kzsys::sjis_to_utf16(t.text, u);
          e->setText(QString::fromStdU16String(u));
        } else {
          return void(failure = "unknown step " + s);
        }
      } catch (const Failure& f) {
        failure = f.reason;
        return;
      }
    }
  }
};

class Driver {
 public:
  Driver(std::string root, std::string shots) : root_(std::move(root)), shots_(std::move(shots)) {
    container_.resize(800, 600);
    container_.setWindowTitle("edctl");
    site_.shots = shots_;
  }
  ~Driver() {
    controls_.clear();
  }

  bool run_line(const std::string& line) {
    std::printf("> %s\n", line.c_str());
    std::fflush(stdout);
    try {
      const std::vector<Arg> a = split(line);
      if (a.empty()) return true;
      site_.failure.clear();
      command(a);
      if (!site_.failure.empty()) throw Failure{site_.failure};
    } catch (const Failure& f) {
      std::printf("fail %s\n", f.reason.c_str());
      std::fflush(stdout);
      return false;
    }
    return true;
  }

 private:
  struct Entry {
    std::unique_ptr<kzui::ControlObject> obj;
    uint32_t cookie = 0;
  };

  kzui::ControlObject& current() {
    auto it = controls_.find(current_);
    if (it == controls_.end()) throw Failure{"no control"};
    return *it->second.obj;
  }

  int32_t id_of(const Arg& a) {
    int32_t id = 0;
    if (!current().id_of_name(a.text, &id)) throw Failure{"unknown"};
    return id;
  }

  Variant value(const Arg& a) {
    if (a.quoted) return Variant::Text(a.text);
    return Variant::I4(number(a));
  }

  void pump(int ms) {
    QElapsedTimer t;
    t.start();
    do QApplication::processEvents(QEventLoop::AllEvents, 10);
    while (t.elapsed() < ms);
  }

  void command(const std::vector<Arg>& a) {
    const std::string& verb = a[0].text;
    auto need = [&](size_t n) {
      if (a.size() < n + 1) throw Failure{verb + " needs " + std::to_string(n) + " arguments"};
    };
    if (verb == "register" || verb == "unregister") {
      const int32_t hr = kzui::call_registration(root_ + "/bin/editctl.so", verb == "unregister");
      std::printf("0x%08X\n", static_cast<uint32_t>(hr));
      if (hr) throw Failure{"status"};
    } else if (verb == "create") {
      need(2);
      Entry e;
      const int32_t hr = kzui::create_object(a[2].text, &container_, &site_, &e.obj);
      if (hr) {
        char b[24];
        std::snprintf(b, sizeof b, "0x%08X", static_cast<uint32_t>(hr));
        throw Failure{b};
      }
      e.obj->widget()->setGeometry(0, 0, 800, 600);
      e.cookie = e.obj->events().connect(&events_);
      controls_.erase(a[1].text);
      controls_[a[1].text] = std::move(e);
      current_ = a[1].text;
      std::printf("created %s\n", a[1].text.c_str());
    } else if (verb == "use") {
      need(1);
      if (!controls_.count(a[1].text)) throw Failure{"no control"};
      current_ = a[1].text;
    } else if (verb == "destroy") {
      current();
      controls_.erase(current_);
    } else if (verb == "show") {
      kzui::ControlObject& c = current();
      container_.show();
      c.widget()->show();
      c.widget()->raise();
      QElapsedTimer t;
      t.start();
      while (c.describe_state().find("painted 1") == std::string::npos) {
        if (t.elapsed() > 5000) throw Failure{"not painted"};
        QApplication::processEvents(QEventLoop::AllEvents, 20);
      }
    } else if (verb == "pump") {
      pump(a.size() > 1 ? number(a[1]) : 0);
    } else if (verb == "idle") {
      kzui::ControlObject& c = current();
      int32_t id = 0;
      c.id_of_name("GetFindAtFilesProc", &id);
      const int ms = a.size() > 1 ? number(a[1]) : 10000;
      QElapsedTimer t;
      t.start();
      Variant busy;
      for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        c.invoke(id, kzui::InvokeKind::method, {}, &busy);
        if (!busy.number || t.elapsed() >= ms) break;
        usleep(1000);
      }
      QApplication::processEvents();
      std::printf("%s\n", busy.number ? "busy" : "idle");
    } else if (verb == "id") {
      need(1);
      std::printf("%d\n", id_of(a[1]));
    } else if (verb == "get" || verb == "put" || verb == "invoke") {
      need(1);
      const int32_t id = id_of(a[1]);
      std::vector<Variant> args;
      for (size_t i = 2; i < a.size(); ++i) args.push_back(value(a[i]));
      const auto kind = verb == "get" ? kzui::InvokeKind::get
                        : verb == "put" ? kzui::InvokeKind::put
                                        : kzui::InvokeKind::method;
      Variant r;
      const int32_t hr = current().invoke(id, kind, args, &r);
      if (hr) {
        char b[24];
        std::snprintf(b, sizeof b, "0x%08X", static_cast<uint32_t>(hr));
        throw Failure{b};
      }
      if (r.type != VarType::empty) std::printf("%s\n", show(r).c_str());
    } else if (verb == "state") {
      std::string top = current().query("top");
      if (!top.empty() && top.back() == '\n') top.pop_back();
      std::printf("%s%s\n", current().describe_state().c_str(), top.empty() ? "" : (" top " + top).c_str());
    } else if (verb == "key") {
      need(1);
      QWidget* w = current().widget();
      // The modifiers are pressed before the key and released after it.
      static const std::pair<Qt::KeyboardModifier, int> modifier_keys[] = {
          {Qt::ControlModifier, Qt::Key_Control}, {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::AltModifier, Qt::Key_Alt}};
      for (size_t i = 1; i < a.size(); ++i) {
        const KeySpec k = key_spec(a[i].text);
        Qt::KeyboardModifiers held;
        for (const auto& [m, key] : modifier_keys) {
          if (!(k.mods & m) || k.key == key) continue;
          held |= m;
          QKeyEvent e(QEvent::KeyPress, key, held, 1, 0, 0, QString());
          QApplication::sendEvent(w, &e);
        }
        QKeyEvent press(QEvent::KeyPress, k.key, k.mods, 1, 0, 0, k.text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, k.key, k.mods, 1, 0, 0, k.text);
        QApplication::sendEvent(w, &release);
        for (auto it = std::rbegin(modifier_keys); it != std::rend(modifier_keys); ++it) {
          if (!(held & it->first)) continue;
          held &= ~it->first;
          QKeyEvent e(QEvent::KeyRelease, it->second, held, 1, 0, 0, QString());
          QApplication::sendEvent(w, &e);
        }
      }
      QApplication::processEvents();
    } else if (verb == "type") {
      need(1);
      QWidget* w = current().widget();
      std::u16string u;
      if (!kzsys::sjis_to_utf16(a[1].text, u)) throw Failure{"not code page 932"};
      for (char16_t ch : u) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, 0, 0, 0, QString(QChar(ch)));
        QApplication::sendEvent(w, &press);
      }
      QApplication::processEvents();
    } else if (verb == "click" || verb == "dclick" || verb == "rclick") {
      need(1);
      QWidget* w = current().widget();
      int x = 0, y = 0;
      if (std::sscanf(current().query("xy " + std::to_string(number(a[1]))).c_str(), "%d %d", &x, &y) != 2)
        throw Failure{"no position"};
      const QPointF at(x, y), global = w->mapToGlobal(at);
      const Qt::MouseButton b = verb == "rclick" ? Qt::RightButton : Qt::LeftButton;
      auto send = [&](QEvent::Type t, Qt::MouseButtons held) {
        QMouseEvent e(t, at, global, b, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
      };
      send(QEvent::MouseButtonPress, b);
      send(QEvent::MouseButtonRelease, Qt::NoButton);
      if (verb == "dclick") {
        send(QEvent::MouseButtonDblClick, b);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
      }
      QApplication::processEvents();
    } else if (verb == "verb") {
      // An OLE verb of the control (properties).
      need(1);
      if (current().query("verb " + a[1].text) != "ok\n") throw Failure{"unknown verb"};
    } else if (verb == "send") {
      // A window message by number (0x.. or decimal); prints its answer.
      need(1);
      std::printf("%s", current().query("wm " + a[1].text).c_str());
    } else if (verb == "bar") {
      // A user drags a scroll bar of the control (0 horizontal, 1 vertical).
      need(2);
      const Qt::Orientation o = number(a[1]) ? Qt::Vertical : Qt::Horizontal;
      QScrollBar* found = nullptr;
      for (QScrollBar* b : current().widget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
        if (b->orientation() == o) found = b;
      if (!found) throw Failure{"no scroll bar"};
      found->setSliderPosition(number(a[2]));
      QApplication::processEvents();
    } else if (verb == "wheel") {
      need(1);
      QWidget* w = current().widget();
      const QPointF at(w->width() / 2, w->height() / 2);
      QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, number(a[1])), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(w, &e);
      QApplication::processEvents();
    } else if (verb == "printer" || verb == "clock" || verb == "printset" || verb == "print" ||
               verb == "preview") {
      std::string what = verb;
      for (size_t i = 1; i < a.size(); ++i) what += " " + a[i].text;
      std::string out = current().query(what);
      if (out.rfind("fail ", 0) == 0) throw Failure{out.substr(5, out.size() - 6)};
      if (out != "ok\n") std::printf("%s", out.c_str());
    } else if (verb == "dlg") {
      need(2);
      QDialog* d = current().widget()->findChild<QDialog*>(QString::fromStdString(a[1].text));
      if (!d || !d->isVisible()) throw Failure{"no dialog " + a[1].text};
      site_.run_steps(d, std::vector<Arg>(a.begin() + 2, a.end()));
      QApplication::processEvents();
    } else if (verb == "paint" || verb == "layout" || verb == "fonts") {
      const std::string out = current().query(verb);
      if (out.empty()) throw Failure{"unknown"};
      std::printf("%s", out.c_str());
    } else if (verb == "answer") {
      need(2);
      site_.answers[number(a[1])].push_back(std::vector<Arg>(a.begin() + 2, a.end()));
    } else if (verb == "screen") {
      need(1);
      if (shots_.empty()) throw Failure{"no --shots folder"};
      QApplication::processEvents();
      const QString path = QString::fromStdString(shots_ + "/" + a[1].text + ".png");
      QScreen* s = container_.screen();
      if (!s || !s->grabWindow(container_.winId()).save(path)) throw Failure{"cannot write " + path.toStdString()};
    } else if (verb == "resize") {
      need(2);
      container_.resize(number(a[1]), number(a[2]));
      current().widget()->setGeometry(0, 0, number(a[1]), number(a[2]));
      QApplication::processEvents();
    } else if (verb == "shot") {
      need(1);
      if (shots_.empty()) throw Failure{"no --shots folder"};
      QApplication::processEvents();
      const QString path = QString::fromStdString(shots_ + "/" + a[1].text + ".png");
      // With a title: that visible top-level window (the preview, say).
      QWidget* w = &container_;
      if (a.size() > 2) {
        w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
          if (t->isVisible() && t->windowTitle() == QString::fromUtf8(utf8(a[2].text).c_str())) w = t;
        if (!w) throw Failure{"no window " + utf8(a[2].text)};
      }
      if (!w->grab().save(path)) throw Failure{"cannot write " + path.toStdString()};
    } else {
      throw Failure{"unknown"};
    }
    std::fflush(stdout);
  }

  std::string root_, shots_;
  QWidget container_;
  Site site_;
  Events events_;
  std::map<std::string, Entry> controls_;
  std::string current_;
};

int usage(const std::string& why) {
  std::fprintf(stderr, "edctl: %s\nusage: edctl [--root KVTOOL] [--lang en|ja] [--shots DIR] [SCRIPT]\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, shots, script, lang;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--root" || a == "--lang" || a == "--shots") && i + 1 < argc) {
      (a == "--root" ? root : a == "--lang" ? lang : shots) = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (script.empty()) {
      script = a;
    } else {
      return usage("one script only");
    }
  }
  if (!lang.empty() && lang != "en" && lang != "ja") return usage("--lang takes en or ja");
  if (root.empty()) {
    const char* k = std::getenv("KVTOOL");
    if (k && *k) {
      root = k;
    } else {
      char buf[4096];
      const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
      std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : ".";
      root = exe.substr(0, exe.rfind('/')) + "/../kvtool";
    }
  }
  setenv("KVTOOL", root.c_str(), 1);  // the modules' tool root
  // The language the control module reads as the user's; an aid may set
  // its own environment before anything reads it.
  if (!lang.empty()) setenv("LC_ALL", lang == "ja" ? "ja_JP.UTF-8" : "C", 1);
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::ifstream file;
  if (!script.empty()) {
    file.open(script);
    if (!file) return usage("cannot read " + script);
  }
  std::istream& in = script.empty() ? std::cin : file;
  int qargc = 1;
  QApplication app(qargc, argv);
  int status = 0;
  {
    Driver d(root, shots);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      if (!d.run_line(line)) status = 1;
    }
  }
  return status;
}

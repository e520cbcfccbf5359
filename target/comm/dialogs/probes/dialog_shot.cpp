// The test aids' pictures of the debug device's dialogs (the aids' build of
// commdlg.so only):
//   int CommDlgShot(id, japanese, path)    a PNG of dialog id; 0 or -1
//   int CommDlgCheckTexts(id, japanese, buffer, size)
//                                          "ID TEXT" per check box of the
//                                          dialog (UTF-8), one a line; the
//                                          length, or -1
#include "dialogs.h"

#include <cstdio>
#include <string>

#define COMMDLG_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace kzcommdlg;

int Shoot(Dialog& d, const char* path) {
  d.show();
  QApplication::processEvents();
  return d.grab().save(QString::fromUtf8(path), "PNG") ? 0 : -1;
}

void ensureApplication() {
  static int argc = 1;
  static char name[] = "commdlg";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

std::string checkTexts(const Dialog& d) {
  std::string out;
  for (const QCheckBox* c : d.findChildren<QCheckBox*>())
    out += std::to_string(kzui::control_id(c)) + " " + c->text().toStdString() + "\n";
  return out;
}

}  // namespace

COMMDLG_EXPORT int CommDlgCheckTexts(int id, int japanese, char* buffer, int size) {
  ensureApplication();
  kzui::set_ui_language_override(japanese ? kzui::Language::japanese : kzui::Language::english);
  std::string text;
  bool known = true;
  switch (id) {
    case 10101: { Status s(StatusAnswer{}); text = checkTexts(s.d); break; }
    case 10102: { Entry e(1, 3); text = checkTexts(e.d); break; }
    default: known = false; break;
  }
  kzui::clear_ui_language_override();
  if (!known || size <= 0) return -1;
  std::snprintf(buffer, size_t(size), "%s", text.c_str());
  return int(text.size());
}

// Pictures dialog id in a language (a Qt application is made when the
// process has none).
COMMDLG_EXPORT int CommDlgShot(int id, int japanese, const char* path) {
  ensureApplication();
  kzui::set_ui_language_override(japanese ? kzui::Language::japanese : kzui::Language::english);
  int r = -1;
  switch (id) {
    case 10100: { TwoValues t(0x10, 0x20); r = Shoot(t.d, path); break; }
    case 10101: { Status s(StatusAnswer{}); r = Shoot(s.d, path); break; }
    case 10102: { Entry e(1, 3); r = Shoot(e.d, path); break; }
    case 10103: { TraceCount t; r = Shoot(t.d, path); break; }
    case 10104: { TraceValue t(2, 4, 0x101); r = Shoot(t.d, path); break; }
    case 10105: { Measurement m(300); r = Shoot(m.d, path); break; }
    default: break;
  }
  kzui::clear_ui_language_override();
  return r;
}

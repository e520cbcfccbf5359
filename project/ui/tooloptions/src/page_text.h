// Texts and numbered messages of the tool option pages: the module's
// table in its language, the Japanese or English fallback otherwise.
#pragma once
#include <QKeyEvent>
#include <QPushButton>
#include <QString>

#include <cstdint>
#include <string>

#include "dialog_rows.h"
#include "kzprj/message.h"
#include "kzprjmod/strings.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/text.h"

class QLabel;
class QLineEdit;

namespace kztolopt {

// The categories' controls: a button that Enter on it runs, a label with
// its id, the caret after the last character.
namespace list_ids {
QPushButton* make_button(QWidget* parent, const QString& text, int id);
QLabel* make_label(QWidget* parent, const QString& text, int id);
void caret_to_end(QLineEdit* e);
}  // namespace list_ids

// A stored Windows path as the file system names it (as it is when it has
// no native form), its components matched ignoring case as the files a
// project names are (the tool root's CPU information folder is stored as
// "Lib\604\cpu_info\" over a folder named "lib").
inline std::string native_of(const std::string& win) {
  const std::string n = kzsys::to_native(win);
  return kzsys::match_name_case(n.empty() ? win : n);
}

inline QString page_text(uint32_t id, const char* ja, const char* en) {
  return QString::fromStdString(kzprjmod::ModuleText(id, kzprjmod::ja() ? ja : en));
}

// A numbered message (the model's table first, else the module's) with a
// stored text after it; the button pressed.
inline int page_message(uint32_t id, const char* ja, const char* en, const std::string& after, int style) {
  if (!kzprj::MessageText(static_cast<int>(id)).empty()) return kzprj::ManMessageBox(id, "", after, 0, style);
  const std::string utf8 = kzprjmod::ModuleText(id, kzprjmod::ja() ? ja : en);
  std::string text;
  if (!kzsys::utf8_to_sjis(utf8, text)) text = utf8;
  return kzprj::ManMessageBoxText(id, text + after, style);
}

// Enter on a push button of a page runs that button instead of the
// dialog's default; on a disabled one the key is consumed only when asked.
inline bool click_on_enter(QObject* watched, QEvent* event, bool consume_disabled) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  auto* b = qobject_cast<QPushButton*>(watched);
  if (!b || (key != Qt::Key_Return && key != Qt::Key_Enter)) return false;
  if (b->isEnabled()) b->click();
  return b->isEnabled() || consume_disabled;
}

}  // namespace kztolopt

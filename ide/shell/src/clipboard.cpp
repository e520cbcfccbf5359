// The clipboard text of the shell.
#include <QClipboard>
#include <QGuiApplication>

#include "kzshell/pathtext.h"

namespace kzshell {

bool copy_text_to_clipboard(const std::string& text) {
  QClipboard* c = QGuiApplication::clipboard();
  if (!c) return false;
  c->setText(QString::fromUtf8(text.c_str()));
  return true;
}

}  // namespace kzshell

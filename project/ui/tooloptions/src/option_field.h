// The read-only option field of a page: a new text replaces only what
// differs from the shown one (typing changes the last line alone), so the
// field keeps its scroll position and lays out no more than changed.
#pragma once
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace kztolopt {

inline void show_option_text(QPlainTextEdit* field, const QString& text) {
  const QString old = field->toPlainText();
  if (old == text) return;
  const qsizetype n = std::min(old.size(), text.size());
  qsizetype same = 0;
  while (same < n && old[same] == text[same]) ++same;
  field->document()->setUndoRedoEnabled(false);
  QTextCursor c(field->document());
  c.setPosition(static_cast<int>(same));
  c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  c.insertText(text.mid(same));
}

}  // namespace kztolopt

// kzdbgui/ui_texts.h: the captions the debugger's windows and dialogs draw
// (labels, buttons, pages, pop-up items, titles), written in the code in
// their Japanese form and shown in the user interface's language: in
// English the caption's pair from the window texts' table.
#pragma once

#include <QFont>
#include <QString>

// The caption in the current user-interface language; a Japanese caption
// the table lacks stays as written (the English walk of the IDE finds it).
QString DebUiText(const char* japanese);
// The English caption of a Japanese one, null when the table lacks it.
const char* DebUiEnglish(const char* japanese);
// The debug settings' font of the list fields of dialogs (lists and their
// column headers): "ＭＳ ゴシック" at 9 points, a fixed-pitch face where the
// machine lacks it.
QFont DebDialogFont();

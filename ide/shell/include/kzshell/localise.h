// Dialog localisation: captions and control texts of the shell's dialogs in
// the current language, the dialog fonts, and the Cancel button's text.
#pragma once

#include <QFont>

class QWidget;

namespace kzshell {

// The proportional (dialog) and fixed fonts of a language: the platform's
// general and fixed faces at 9 points (Japanese) or 8 points (English).
QFont dialog_font(bool english);
QFont fixed_font(bool english);

// Sets the caption and the control texts of dialog id from the table, gives
// them the font, and turns button 2's text into the Japanese Cancel or
// Close text in the Japanese user interface. Returns 0.
int localise_dialog(QWidget* dialog, int id, bool english, bool use_fixed_font);

}  // namespace kzshell

// The option sheet of an add-in that starts an outside program: one page,
// dialog 1000 "Setup", with the program path (1501, Browse 1500 through the
// common file dialog) and its command-line options (1502), kept in the IDE
// profile. No Apply and no Help button; OK writes both values.
#pragma once

#include <QString>

#include <string>

namespace kzaddin {

struct ProgramOptions {
  QString caption;        // the sheet's
  QString program_label;  // above 1501
  QString options_label;  // above 1502
  QString filter;         // of the file dialog
  std::string section, program_key, options_key;
  // Proposed (and written at once, with empty options) when the profile
  // holds no program yet; empty: nothing proposed.
  std::string proposal;
};

// Runs the sheet modally; true when closed with OK.
bool run_program_options(const ProgramOptions& o);

}  // namespace kzaddin

// Tool command lines of the tools menu, the Customize Build steps and the
// external editors: %(...) macros, then the single-letter tokens %f, %l,
// %d, %F, %e, %a, %D, %A, %E, %x, %X and %%; and the checks of the dialogs
// that edit them. Expanded commands become argument vectors through
// SplitCommandLine (kzopt/command.h), never shell text.
#pragma once
#include <string>

#include "kzopt/macro.h"

namespace kzopt {

class ToolCommands {
 public:
  explicit ToolCommands(MacroExpander& expander, MacroContext& context) : exp_(expander), ctx_(context) {}
  void ExpandToolCommand(const std::string& text, std::string& out, const std::string& file, int line,
                         MacroConfig* config, void* folder_item);
  int CheckEditorCommand(const std::string& text);
  // 0 invalid, 1 valid and depending on macros, 2 valid and fixed.
  int CheckEditorDirectory(const std::string& text) { return check_directory(text, true); }
  int CheckToolOptions(const std::string& text);
  int CheckToolDirectory(const std::string& text) { return check_directory(text, false); }

 private:
  int check_directory(const std::string& text, bool editor);
  MacroExpander& exp_;
  MacroContext& ctx_;
};

}  // namespace kzopt

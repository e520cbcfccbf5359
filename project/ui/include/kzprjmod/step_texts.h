// The texts of the Customize Build steps: the 39 macro commands of the
// macro menu with the text each inserts, and the detail of a step whose
// program cannot be found.
#pragma once
#include <array>
#include <string>

namespace kzprjmod {

struct MacroCommand {
  int id;
  const char* text;
};
// Commands 37014 to 37052 and the macro text each inserts.
const std::array<MacroCommand, 39>& MacroCommands();
// The text of a command ("" for another id).
std::string MacroText(int command);
// "[TOOL] [LIST]\r    Title\t: TITLE\r    File\t: PROGRAM".
std::string StepCheckDetail(const std::string& tool, const std::string& list, const std::string& title,
                            const std::string& program);

}  // namespace kzprjmod

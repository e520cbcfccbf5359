// The texts of the Customize Build steps (kzprjmod/step_texts.h).
#include "kzprjmod/step_texts.h"

namespace kzprjmod {

const std::array<MacroCommand, 39>& MacroCommands() {
  static const std::array<MacroCommand, 39> t = {{
      {37014, "%(OBJPATH)"},
      {37015, "%(LSTPATH)"},
      {37016, "%(FILE)"},
      {37017, "%(FILE[PATH])"},
      {37018, "%(FILE[EXT])"},
      {37019, "%(FILE[SHORTFULLNAME])"},
      {37020, "%(FILE[SHORTPATH])"},
      {37021, "%(FILE[SHORTNAME])"},
      {37022, "%(FILE[NAME])"},
      {37023, "%(LOADMODULEFILE)"},
      {37024, "%(LOADMODULEFILE[PATH])"},
      {37025, "%(LOADMODULEFILE[NAME])"},
      {37026, "%(LOADMODULEFILE[EXT])"},
      {37027, "%(LOADMODULEFILE[SHORTFULLNAME])"},
      {37028, "%(LOADMODULEFILE[SHORTPATH])"},
      {37029, "%(LOADMODULEFILE[SHORTNAME])"},
      {37030, "%(PRJFILE)"},
      {37031, "%(PRJFILE[PATH])"},
      {37032, "%(PRJFILE[NAME])"},
      {37033, "%(PRJFILE[EXT])"},
      {37034, "%(PRJFILE[SHORTFULLNAME])"},
      {37035, "%(PRJFILE[SHORTPATH])"},
      {37036, "%(PRJFILE[SHORTNAME])"},
      {37037, "%(FILE[RELPATH])"},
      {37038, "%(LOADMODULEFILE[RELPATH])"},
      {37039, "%(PRJFILE[RELPATH])"},
      {37040, "%(ENV[])"},
      {37041, "%(TEMPFILE)"},
      {37042, "%(PRJPATH)"},
      {37043, "%(ABSPATH)"},
      {37044, "%(WSPFILE)"},
      {37045, "%(WSPFILE[PATH])"},
      {37046, "%(WSPFILE[RELPATH])"},
      {37047, "%(WSPFILE[NAME])"},
      {37048, "%(WSPFILE[EXT])"},
      {37049, "%(WSPFILE[SHORTFULLNAME])"},
      {37050, "%(WSPFILE[SHORTPATH])"},
      {37051, "%(WSPFILE[SHORTNAME])"},
      {37052, "%(PRJCONFIG)"},
  }};
  return t;
}

std::string MacroText(int command) {
  for (const MacroCommand& m : MacroCommands())
    if (m.id == command) return m.text;
  return "";
}

std::string StepCheckDetail(const std::string& tool, const std::string& list, const std::string& title,
                            const std::string& program) {
  return "[" + tool + "] [" + list + "]\r    Title\t: " + title + "\r    File\t: " + program;
}

}  // namespace kzprjmod

// The option sheet (command 40995): the emulator program and its
// parameters under "AddinDLL\Vida"; a first use with a known VIDA tool
// folder proposes the folder's emulator and writes the proposal at once.
#include "bridge.h"
#include "kzaddin/options.h"

namespace zipc {

void CDllManage::add_option_commands() {
  window_.commands().on(40995, [this] {
    kzaddin::ProgramOptions o;
    o.caption = text(8103);
    o.program_label = QStringLiteral("&VidaEmu program:");
    o.options_label = QStringLiteral("&Parameters:");
    o.filter = QStringLiteral("VidaEmu File (VidaEmu)|VidaEmu|All Files (*)|*||");
    o.section = text_local(8001);
    o.program_key = text_local(8002);
    o.options_key = text_local(8003);
    const std::string folder = vida_folder_native();
    if (!folder.empty()) o.proposal = folder + "/VidaEmu";
    kzaddin::run_program_options(o);
  });
}

}  // namespace zipc

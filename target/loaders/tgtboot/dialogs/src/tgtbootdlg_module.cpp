// bin/tgtbootdlg.so: tgtboot's windows, loaded by tgtboot only in a process
// that runs a Qt application.
//   kztgtboot::BootUi* TgtbootDlgUi(const kztgtboot::BootStrings*)
//   kzsys::Sleeper* TgtbootDlgSleeper()   waits that keep the windows painting
#include "kztgtboot/boot_dialogs.h"

#define TGTBOOTDLG_EXPORT extern "C" __attribute__((visibility("default")))

TGTBOOTDLG_EXPORT kztgtboot::BootUi* TgtbootDlgUi(const kztgtboot::BootStrings* strings) {
  static std::unique_ptr<kztgtboot::QtBootUi> ui;
  ui = std::make_unique<kztgtboot::QtBootUi>(*strings);
  return ui.get();
}

TGTBOOTDLG_EXPORT kzsys::Sleeper* TgtbootDlgSleeper() {
  static kztgtboot::PumpingSleeper sleeper(kzsys::system_clock());
  return &sleeper;
}

// The CPU information file dialogs of the project reader and of the
// new-project page: the MCU change dialog 5308 without its confirmations
// (the caller asks), and the file chooser for a CPU information file that
// the reader cannot use.
#include <QString>

#include <string>

#include "kzprj/message.h"
#include "kzprj/prjfile.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kztolopt/mcuchange.h"
#include "kzui/services.h"

namespace {

// 5308 on stored (Windows, CP932) texts; false unless OK.
bool change_mcu(std::string& csv, std::string& kind, std::string& mcu) {
  kztolopt::McuChangeDialog d(nullptr);
  d.confirm = 0;
  d.csvFile = csv;
  d.chipKind = kind;
  d.targetMcu = mcu;
  if (d.do_modal() != kzui::kIdOk) return false;
  csv = d.csvFile, kind = d.chipKind, mcu = d.targetMcu;
  return true;
}

class ReaderDialogs : public kzprj::ProjectFileUi {
 public:
  int ChooseCpuInfoFile(const std::string& dir, std::string& out) override {
    kzui::FileDialogRequest r;
    r.open = true;
    const std::string native = kzsys::to_native(dir);
    r.folder = QString::fromStdString(native.empty() ? dir : native);
    // "CPU information files (*.csv)|*.csv|All (*.*)|*.*||"
    r.filter = QString::fromStdString(kzprjmod::ModuleText(8532, "CPU情報ﾌｧｲﾙ(*.csv)|*.csv|すべて(*.*)|*.*||"));
    // A file the project cannot store is named and the choice asked again.
    for (;;) {
      const kzui::FileDialogResult a = kzui::common_dialogs().choose_file(nullptr, r);
      if (!a.ok || a.paths.isEmpty()) return 0;
      if (kzprj::StoredPathForm(a.paths.front().toStdString(), out)) return 1;
    }
  }
  int ChangeMcu(const std::string& csv, const std::string& chip, std::string& out_csv, std::string& out_chip) override {
    std::string file = csv, kind, mcu = chip;
    if (!change_mcu(file, kind, mcu)) return 0;
    out_csv = file, out_chip = mcu;
    return 1;
  }
};

ReaderDialogs g_reader_dialogs;

[[maybe_unused]] const bool kReaderDialogsHooked = (kzprj::SetProjectFileUi(&g_reader_dialogs), true);

// The new-project page holds the file as a native path, kind and MCU as
// stored names.
[[maybe_unused]] const bool kMcuChangeHooked =
    (kzprjmod::Seams().mcu_change_dialog =
         [](std::string& csv, std::string& kind, std::string& mcu) {
           std::string file = kzsys::from_native(csv);
           if (!change_mcu(file, kind, mcu)) return false;
           const std::string native = kzsys::to_native(file);
           csv = native.empty() ? file : native;
           return true;
         },
     true);

}  // namespace

// The module file's file chooser: kz_ui's file dialog, opened again after
// each name the check refuses, as a dialog that stays open would; the setup
// selection and workspace settings dialogs; and the event pump of a build.
#include <QCoreApplication>
#include <QString>

#include "kzprjmod/chip_sheet.h"
#include "kzprjmod/file_sheet.h"
#include "kzprjmod/member_dialog.h"
#include "kzprjmod/module.h"
#include "kzprjmod/new_sheet.h"
#include "kzprjmod/setup_wizard.h"
#include "kzprjmod/services.h"
#include "kzprjmod/setup_dialog.h"
#include "kzprjmod/wsp_dialog.h"
#include "kzui/services.h"
#include "kztolopt/dialog.h"
#include "kztolopt/sheet.h"

namespace {

bool choose(const kzprjmod::FileChooserRequest& r, kzprjmod::FileChooserAnswer& a,
            const kzprjmod::FileNameRefusal& refused) {
  kzui::FileDialogRequest q;
  q.open = r.open;
  q.title = QString::fromStdString(r.title);
  q.folder = QString::fromStdString(r.folder);
  q.file_name = QString::fromStdString(r.name);
  q.default_ext = QString::fromStdString(r.default_ext);
  q.filter = QString::fromStdString(r.filter);
  q.multi_select = r.multi;
  for (;;) {
    const kzui::FileDialogResult res = kzui::common_dialogs().choose_file(nullptr, q);
    if (!res.ok || res.paths.isEmpty()) return false;
    a.path = res.paths.front().toStdString();
    a.paths.clear();
    for (const QString& p : res.paths) a.paths.push_back(p.toStdString());
    a.filter_index = res.filter_index;
    if (!refused || !refused(a)) return true;
    q.file_name = res.paths.front();
    q.filter_index = res.filter_index;
  }
}

[[maybe_unused]] const bool kChooserHooked = (kzprjmod::Seams().choose_file = &choose, true);
// The setup selection is dialog 5261.
[[maybe_unused]] const bool kSetupHooked =
    (kzprjmod::Seams().choose_setup = [](const std::vector<std::string>& names,
                                         int& selected) { return kzprjmod::ChooseSetupInDialog(names, selected); },
     true);
// The family adapter's workspace settings dialog is dialog 5295.
[[maybe_unused]] const bool kSettingHooked =
    (kzprjmod::Seams().setting_dialog = [] { kzprjmod::RunWorkspaceSettingDialog(); }, true);
// The new-project sheet of a converted project file.
[[maybe_unused]] const bool kPresetSheetHooked =
    (kzprjmod::CManagerModule::instance().new_project_sheet_for = &kzprjmod::RunProjectSheetPreset, true);
// The add-members dialog 5205.
[[maybe_unused]] const bool kMemberDialogHooked = (kzprjmod::Seams().member_file_dialog = &kzprjmod::RunMemberFileDialogQt, true);
// The setup wizard.
[[maybe_unused]] const bool kWizardHooked =
    (kzprjmod::Seams().setup_wizard = [](kzprj::CPrjConfig*, const std::string& file, const kzbld::CpuDebugInfo& info,
                                         int frequency) { return kzprjmod::RunSetupWizard(file, info, frequency) == 1; },
     true);
// The family's chip setup sheet.
[[maybe_unused]] const bool kChipSheetHooked =
    (kzprjmod::Seams().chip_setup_sheet =
         [](void* parent, const std::vector<kzprj::CPrjConfig*>& configs) {
           return kzprjmod::RunKzSetupChipSheet(configs, static_cast<QWidget*>(parent));
         },
     true);
// The project window's Properties command opens the file property sheet.
[[maybe_unused]] const bool kFileSheetHooked =
    (kzprjmod::Seams().member_property_sheet =
         [](const std::vector<kzprj::CPrjFileItem*>& objects, int mask, int edit) {
           kzprjmod::RunFilePropertySheet(objects, mask, edit, nullptr);
         },
     true);
// The settings-target dialog 5284 and the family's tool option sheet in it.
[[maybe_unused]] const bool kToolOptionHooked =
    (kzprjmod::Seams().setting_target_dialog = [] { return kztolopt::RunToolOptionDialog(nullptr); },
     kzprjmod::Seams().tool_option_sheet = [] { return static_cast<void*>(kztolopt::CreateKzToolOptionSheet()); },
     true);
// A build serves the window events before each member (Abort arrives so).
[[maybe_unused]] const bool kPumpHooked = (kzprjmod::Seams().pump = [] { QCoreApplication::processEvents(); }, true);

}  // namespace

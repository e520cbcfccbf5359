// prjmodprobe's verbs over a project's creation, its setup files and its
// chip, and the stand-ins of the setup chooser and the setup wizard.
#include "probe_kernel.h"

#include <iostream>
#include <memory>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include "kzbld/cpuinfo.h"
#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/setup_dialog.h"
#include "kzprjmod/wsp_dialog.h"
#include "kzui/dialog.h"
#include "kzprjmod/supfiles.h"

using namespace kzprjmod;

namespace {

// Null when no workspace is open; the verbs that look into the configuration test for that first.
kzprj::CPrjConfig* kernel_current_config() {
  kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
  return w ? w->GetConfigAt() : nullptr;
}

}  // namespace

// Replaces the two interactive choices with fixed answers that also print what they were asked.
// The answers are captured by value and stay in force until "setup-dialog" or "wizard-dialog" puts
// a real dialog in the same seam.
void InstallKernelStandIns(const std::string& setup_answer, const std::string& wizard_answer) {
  Seams().choose_setup = [setup_answer](const std::vector<std::string>& names, int& selected) {
    std::cout << "setup-dialog";
    for (const std::string& n : names) std::cout << " " << n;
    std::cout << " selected " << selected << " answer " << setup_answer << "\n";
    // A cancel returns 0 and leaves selected as it was. Any other answer is read as an index: "2"
    // sets selected to 2 and returns 1.
    if (setup_answer == "cancel") return 0;
    selected = std::stoi(setup_answer);
    return 1;
  };
  Seams().setup_wizard = [wizard_answer](kzprj::CPrjConfig*, const std::string& file, const kzbld::CpuDebugInfo& info,
                                         int frequency) {
    std::cout << "wizard " << file << " debuggers " << info.debuggers.size() << " frequency " << frequency
              << " answer " << wizard_answer << "\n";
    // Any answer other than "ok" counts as the wizard being given up.
    return wizard_answer == "ok";
  };
}

// True means the verb was known, even if it failed; the failure is told through error.
// "setup-dialog", "wsp-dialog" and "pump-abort" do not call start: they only fill a seam, so they
// have to come before the verb whose work will use it.
bool KernelVerb(const std::string& verb, const std::vector<std::string>& args, std::string& error,
                const std::function<void()>& start) {
  // Both bounds are inclusive. The result depends on error being empty, so an error set before the
  // call stops the verb as well, even with the right number of arguments.
  auto need = [&](size_t lo, size_t hi) {
    if (args.size() < lo || args.size() > hi) error = "wrong arguments for " + verb;
    return error.empty();
  };
  CManagerModule& m = CManagerModule::instance();
  if (verb == "new-project") {
    // new-project DIR NAME CPU CSV TYPE: a workspace of that name made
    // first when none is open, then the project in it.
    start();
    if (!need(5, 5)) return true;
    // The && creates a workspace only when none is open. The comma expression in the return sets
    // error and still yields true, because the verb itself was recognised; later branches use the
    // same form.
    if (!m.model().GetWorkspace() && !m.model().CreateWorkspace(args[0], args[1]))
      return error = "no workspace made", true;
    const int made = m.model().NewProjectInWorkspace(0, args[0], args[1], args[2], args[3], std::stoi(args[4]), 1);
    std::cout << "result " << made << "\n";
  } else if (verb == "supfiles") {
    start();
    std::vector<kzprj::CPrjFileItem*> list;
    GetSupfileList(list, nullptr);
    kzprj::CPrjConfig* c = kernel_current_config();
    // The current entry is found by comparing pointers, so two entries with the same name are
    // still told apart.
    for (kzprj::CPrjFileItem* e : list)
      std::cout << "sup " << e->GetItemFileName() << (c && e == c->GetCurrentSupfile() ? " current" : "") << "\n";
    // Preset so that "none" is printed if the call leaves the path untouched.
    std::string path = "none";
    GetCurrentSupfilePath(path, nullptr);
    std::cout << "current " << path << "\n";
  } else if (verb == "sup-add") {
    start();
    if (need(1, 1)) std::cout << "result " << (ConfigAddSupfile(args[0], nullptr) ? 1 : 0) << "\n";
  } else if (verb == "sup-set") {
    start();
    // The whole argument list is the new set, which is why no count is checked; without arguments
    // an empty list is passed.
    SetSupfiles(args, nullptr);
  } else if (verb == "sup-current") {
    start();
    if (need(1, 1)) SetCurrentSupfileByName(args[0], nullptr);
  } else if (verb == "sup-remove") {
    // sup-remove NAME: the controller's RemoveMember of that setup entry.
    start();
    if (!need(1, 1)) return true;
    kzprj::CPrjConfig* c = kernel_current_config();
    // The entry is looked up by name in the current configuration. With no configuration or no
    // such entry, the removal is not attempted and error names the argument.
    kzprj::CPrjFileItem* e = c ? c->FindSupFile(args[0]) : nullptr;
    if (!e) return error = "no setup entry " + args[0], true;
    std::cout << "result " << svc::ControllerRemoveMember(nullptr, e, 0) << "\n";
  } else if (verb == "sup-clear") {
    start();
    ClearSupfiles(nullptr);
  } else if (verb == "chip-change") {
    // The MCU page's change of chip, then what the configuration holds.
    start();
    if (!need(1, 1)) return true;
    kzprj::CPrjConfig* c = kernel_current_config();
    // The change is called even without a configuration and its result printed; only the details
    // after it need one.
    std::cout << "result " << ChangeConfigChip(c, args[0]) << "\n";
    // Prints the state after the change, read back from the configuration. The third chip item is
    // shown as empty text when the list holds fewer than three.
    if (c)
      std::cout << "cpu " << c->GetCpuName() << " runinfo \"" << c->GetCpuRunInfo() << "\" bus " << c->GetBusMode()
                << " pin " << c->GetModePin() << " width " << c->GetBusWidth() << " item2 \""
                << (c->GetChipInfoList().size() > 2 ? c->GetChipInfoList()[2].text : std::string()) << "\"\n";
  } else if (verb == "member-dialog") {
    // The family adapter's add-members dialog (-answer open=PATH;PATH...).
    start();
    const int r = m.adapter()->RunMemberFileDialog(nullptr);
    std::cout << "result " << r << "\n";
  } else if (verb == "adapter-ops") {
    // The family adapter's operations beyond its constants.
    start();
    CFamilyAdapter* a = m.adapter();
    // The first three numbers are read without a length, so an adapter has to supply at least that
    // many.
    const uint32_t* n = a->GetNumberList();
    std::cout << "numbers " << n[0] << " " << n[1] << " " << n[2] << "\n";
    std::cout << "abi " << a->GetAbiCount() << " " << a->GetAbiNameId(0) << "\n";
    // Since C++17 the operands of a << chain are evaluated left to right, so these operations run
    // in the order they are printed. The option sheet is only tested for having been made.
    std::cout << "setting-target " << a->RunSettingTargetDialog() << " tool-option " << a->RunToolOptionDialog()
              << " setting " << a->RunSettingDialog() << " chip-sheet " << a->RunChipSetupSheet(nullptr)
              << " option-sheet " << (a->CreateToolOptionSheet() ? "made" : "none") << "\n";
    std::cout << "feature 1 " << a->HasFeature(1) << " 2 " << a->HasFeature(2) << " 3 " << a->HasFeature(3) << "\n";
  } else if (verb == "default-env") {
    start();
    // Without a profile there is nothing to write to, and the verb ends quietly.
    if (m.profile()) m.adapter()->WriteDefaultEnvironment(*m.profile());
  } else if (verb == "setup-dialog") {
    // setup-dialog N|cancel [SHOT]: the setup choice through dialog 5261
    // itself, its entries shown, saved as a picture when asked, entry N
    // taken with OK (or Cancel).
    if (!need(1, 2)) return true;
    // Static because QApplication refers to them for as long as it lives. If another verb has
    // already made the application, they go unused.
    static int argc = 1;
    static char name[] = "prjmodprobe";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    const std::string pick = args[0], shot = args.size() > 1 ? args[1] : "";
    // Takes the place of the fixed setup answer. The hook is pushed inside the function, right
    // before the dialog opens, so each setup question gets its own answer rather than the hook
    // waiting for some other dialog.
    Seams().choose_setup = [pick, shot](const std::vector<std::string>& names, int& selected) {
      kzui::push_modal_hook([pick, shot](QDialog* d) {
        auto* list = kzui::find_control_as<QListWidget>(d, kSetupNameList);
        std::cout << "dialog " << kzui::control_id(d) << " \"" << d->windowTitle().toStdString() << "\"\n";
        for (int r = 0; list && r < list->count(); ++r)
          std::cout << "entry " << r << " " << list->item(r)->text().toStdString()
                    << (r == list->currentRow() ? " selected" : "") << "\n";
        if (!shot.empty() && !d->grab().save(QString::fromStdString(shot))) std::cout << "! cannot write " << shot << "\n";
        // Without the name list no entry can be chosen, so the dialog is cancelled instead of
        // being left open.
        if (pick == "cancel" || !list) return d->done(kzui::kIdCancel);
        // The row has to be current before OK is clicked, as OK takes the selected entry.
        list->setCurrentRow(std::stoi(pick));
        if (auto* b = kzui::find_control_as<QPushButton>(d, kzui::kIdOk)) b->click();
      });
      return ChooseSetupInDialog(names, selected);
    };
  } else if (verb == "wsp-dialog") {
    // wsp-dialog STEP...: the next workspace settings dialog through dialog
    // 5295 itself: "shot FILE", "click ID" (a radio item), "ok", "cancel";
    // the items are shown first.
    static int argc = 1;
    static char name[] = "prjmodprobe";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    // Copied twice by value, into the seam and into its hook, as both run after this verb has
    // returned.
    const std::vector<std::string> steps = args;
    Seams().setting_dialog = [steps] {
      kzui::push_modal_hook([steps](QDialog* d) {
        std::cout << "dialog " << kzui::control_id(d) << " \"" << d->windowTitle().toStdString() << "\"\n";
        if (auto* tree = kzui::find_control_as<QTreeWidget>(d, kWspSettingTree))
          for (int g = 0; g < tree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = tree->topLevelItem(g);
            std::cout << "group " << group->text(0).toStdString() << "\n";
            // The choices are radio buttons placed on the child items as widgets, so they are
            // fetched with itemWidget from column 0. A child carrying no radio button is skipped.
            for (int i = 0; i < group->childCount(); ++i)
              if (auto* r = qobject_cast<QRadioButton*>(tree->itemWidget(group->child(i), 0)))
                std::cout << "  " << kzui::control_id(r) << " " << r->text().toStdString() << (r->isChecked() ? " on" : "")
                          << "\n";
          }
        for (size_t i = 0; i < steps.size(); ++i) {
          // "shot" and "click" need a following word; as the last word they fall to the else and
          // the dialog is cancelled.
          if (steps[i] == "shot" && i + 1 < steps.size()) {
            // The increment happens inside the condition, so steps[i] in the message is already
            // the file name.
            if (!d->grab().save(QString::fromStdString(steps[++i]))) std::cout << "! cannot write " << steps[i] << "\n";
          } else if (steps[i] == "click" && i + 1 < steps.size()) {
            if (auto* b = qobject_cast<QAbstractButton*>(kzui::find_control(d, std::stoi(steps[++i])))) b->click();
          } else if (steps[i] == "ok") {
            if (auto* b = kzui::find_control_as<QPushButton>(d, kzui::kIdOk)) b->click();
            // Leaves without calling done, so that the cancel below cannot overwrite the result OK
            // gave.
            return;
          } else {
            break;
          }
        }
        d->done(kzui::kIdCancel);
      });
      RunWorkspaceSettingDialog();
    };
  } else if (verb == "open-config") {
    // open-config NAME: the project tree's opening of that member.
    start();
    if (!need(1, 1)) return true;
    kzprj::CPrjWorkspace* w = m.model().GetWorkspace();
    kzprj::CPrjProject* p = w ? w->GetActiveProject() : nullptr;
    kzprj::CPrjFileItem* member = p ? p->FindMember(args[0], nullptr, -1, 0, nullptr, -1) : nullptr;
    // Covers three cases with one message: no workspace, no active project, or no member of that
    // name.
    if (!member) return error = "no member " + args[0], true;
    const int r = OpenKernelConfigFile(member);
    std::cout << "result " << r << "\n";
  } else if (verb == "pump-abort") {
    // pump-abort K: the event pump the build serves before each member
    // brings the Abort command at its K-th turn.
    if (!need(1, 1)) return true;
    const int k = std::stoi(args[0]);
    // The count is shared through a pointer because a copy of the function object would otherwise
    // count for itself, and a lambda's by-value captures are constant.
    auto turns = std::make_shared<int>(0);
    Seams().pump = [k, turns] {
      // Acts on exactly one turn. With K = 3, turns 1 and 2 return here, turn 3 aborts, and from
      // turn 4 on it returns again.
      if (++*turns != k) return;
      std::cout << "pump " << k << " abort\n";
      YciManAbort();
    };
  } else if (verb == "member-move" || verb == "member-drop") {
    // member-move NAME DIR: the member's folder changed (DIR relative to
    // the project folder); member-drop NAME: its own options of the
    // current configuration dropped.
    start();
    // The count must match exactly: two words for a move, one for a drop.
    if (!need(verb == "member-move" ? 2 : 1, verb == "member-move" ? 2 : 1)) return true;
    kzprj::CPrjWorkspace* w = m.model().GetWorkspace();
    kzprj::CPrjProject* p = w ? w->GetActiveProject() : nullptr;
    kzprj::CPrjFileItem* member = p ? p->FindMember(args[0], nullptr, -1, 0, nullptr, -1) : nullptr;
    if (!member) return error = "no member " + args[0], true;
    int r = 0;
    if (verb == "member-move") {
      // The new folder is resolved against the project's directory, so the argument can be given
      // relative to it.
      kzprj::CPrjPath to(args[1], p->GetProjectDirText(), 1, p);
      r = svc::ChangeMemberPath(member, to, 6, 1);
    } else {
      // Applies to the current configuration alone; the member's options in others are not named
      // in this call.
      r = svc::DropIndividualOptions(kernel_current_config(), member);
    }
    std::cout << "result " << r << "\n";
  } else if (verb == "csv-offered") {
    start();
    for (const std::string& f : OfferedChipListFiles()) std::cout << "csv " << f << "\n";
  } else {
    // No branch matched, so start has not been called and error is unchanged.
    return false;
  }
  return true;
}

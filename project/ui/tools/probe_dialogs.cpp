// prjmodprobe's verbs over the family adapter's dialogs and sheets.
#include "probe_dialogs.h"

#include <iostream>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "kzprj/config.h"
#include "kzprj/items.h"
#include "kzprj/project.h"
#include "kzprj/workspace.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/chip_sheet.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/member_dialog.h"
#include "kzprjmod/member_lists.h"
#include "kzprjmod/setup_wizard.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzui/dialog.h"
#include "kzui/sheet.h"

using namespace kzprjmod;

namespace {

// Makes the one QApplication of the process when none exists yet and leaves it alive to the end.
// The argument count and array are static because QApplication keeps a reference to them for its
// whole life; locals would dangle once this returns.
void dialogs_app() {
  static int argc = 1;
  static char name[] = "prjmodprobe";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

// Renders the widget into a pixmap, so nothing has to be on a real screen. The picture format
// follows the file name's extension; a failed save is printed and the steps go on.
void dialogs_shot(QWidget* w, const std::string& file) {
  if (!w->grab().save(QString::fromStdString(file))) std::cout << "! cannot write " << file << "\n";
}

// The controls of the chip setup sheet's page that is shown.
void chip_sheet_show(kzui::PropertySheet* s) {
  // Every lookup below is made on the active page alone and a control it does not find prints
  // nothing, so the output itself tells which page is up.
  std::cout << "page " << s->active_index() << " \"" << s->active_page()->title().toStdString() << "\"\n";
  QWidget* p = s->active_page();
  if (auto* dsu = kzui::find_control_as<QComboBox>(p, kChipDsuList))
    for (int i = 0; i < dsu->count(); ++i)
      std::cout << "  dsu " << dsu->itemText(i).toStdString() << " " << dsu->itemData(i).toInt()
                << (i == dsu->currentIndex() ? " selected" : "") << "\n";
  // The change button is reported inside this block, so it is printed only together with its list.
  if (auto* icr = kzui::find_control_as<QTreeWidget>(p, kChipIcrList)) {
    const QTreeWidgetItem* h = icr->headerItem();
    std::cout << "  columns " << h->text(0).toStdString() << " " << icr->columnWidth(0) << " " << h->text(1).toStdString()
              << " " << icr->columnWidth(1) << " rows " << icr->topLevelItemCount() << "\n";
    // Keeps long register lists short: the first two rows and the last. Ten rows print 0, 1 and 9;
    // two rows print 0 and 1 once each.
    for (int i = 0; i < icr->topLevelItemCount(); ++i)
      if (i < 2 || i + 1 == icr->topLevelItemCount())
        std::cout << "  row " << i << " " << icr->topLevelItem(i)->text(0).toStdString() << " "
                  << icr->topLevelItem(i)->text(1).toStdString() << "\n";
    if (auto* b = kzui::find_control(p, kChipIcrChange)) std::cout << "  change " << (b->isEnabled() ? "on" : "off") << "\n";
  }
  if (auto* e = kzui::find_control_as<QLineEdit>(p, kChipDelayEdit)) std::cout << "  delay " << e->text().toStdString() << "\n";
  // The ids are printed as numbers, the same numbers that a "type" step takes to address an edit.
  for (int id : {kChipIoStart, kChipIoEnd, kChipRamStart, kChipRamEnd, kChipExeRead, kChipExeWrite, kChipStbycEdit})
    if (auto* e = kzui::find_control_as<QLineEdit>(p, id))
      std::cout << "  edit " << id << " " << e->text().toStdString() << (e->isReadOnly() ? " read-only" : "")
                << (e->isEnabled() ? "" : " off") << "\n";
  if (auto* size = kzui::find_control_as<QComboBox>(p, kChipExeSize)) {
    // All sizes go on one line with the current one in brackets, so three entries with the second
    // chosen print as a [b] c.
    std::cout << "  size";
    for (int i = 0; i < size->count(); ++i)
      std::cout << " " << (i == size->currentIndex() ? "[" : "") << size->itemText(i).toStdString()
                << (i == size->currentIndex() ? "]" : "");
    std::cout << "\n";
  }
  for (int id : {kChipNativeOn, kChipNativeOff, kChipIiosNormal, kChipIiosExtended})
    if (auto* r = kzui::find_control_as<QAbstractButton>(p, id))
      std::cout << "  radio " << id << " " << r->text().toStdString() << (r->isChecked() ? " checked" : "") << "\n";
}

// A family of the given address width for the sheet's checks.
class ProbeChipFamily : public CKzFamilyAdapter {
 public:
  // The width is fixed for the life of the object and handed back unchanged by GetAddressBits.
  explicit ProbeChipFamily(int bits) : bits_(bits) {}
  int32_t GetAddressBits() const override { return bits_; }

 private:
  int bits_;
};

// The steps on the sheet: "page N", "dsu I", "row I", "change I|cancel"
// (dialog 5262 answered with entry I; "regshot FILE" before it saves its
// picture), "delay TEXT", "type ID TEXT" (an edit's text), "size I",
// "radio ID", "shot FILE", "ok", "cancel".
void chip_sheet_steps(QDialog* d, const std::vector<std::string>& steps) {
  // The modal hook hands over a plain QDialog. If it is not a property sheet no step can apply, so
  // it is cancelled at once rather than left waiting for input.
  auto* s = dynamic_cast<kzui::PropertySheet*>(d);
  if (!s) return d->done(kzui::kIdCancel);
  std::cout << "sheet \"" << s->windowTitle().toStdString() << "\" pages " << s->page_count() << "\n";
  chip_sheet_show(s);
  // Kept across steps: one "regshot" serves each later "change" until another "regshot" replaces
  // it.
  std::string register_shot;
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string& st = steps[i];
    // Empty when the step is the last word. Branches that use it advance i themselves, so the
    // loop's own increment lands on the next step. Numeric arguments go through std::stoi, which
    // throws on text that does not start with a number.
    const std::string arg = i + 1 < steps.size() ? steps[i + 1] : "";
    // Fetched anew for each step because a "page" step may have switched pages, and the control
    // lookups see only this page.
    QWidget* p = s->active_page();
    if (st == "page") {
      ++i;
      // The sheet may refuse to leave a page. The page shown afterwards is printed in both cases,
      // so a refusal appears as the old page again.
      const bool shown = s->set_active_page(std::stoi(arg));
      std::cout << "> page " << arg << (shown ? "" : " refused") << "\n";
      chip_sheet_show(s);
    } else if (st == "dsu") {
      ++i;
      if (auto* c = kzui::find_control_as<QComboBox>(p, kChipDsuList)) c->setCurrentIndex(std::stoi(arg));
    } else if (st == "row") {
      ++i;
      if (auto* t = kzui::find_control_as<QTreeWidget>(p, kChipIcrList)) {
        // Cleared first so that the wanted row ends up as the only selected one. A negative
        // number, as in "row -1", leaves nothing selected, which lets a script see the change
        // button's state without a selection.
        t->clearSelection();
        if (std::stoi(arg) >= 0) t->topLevelItem(std::stoi(arg))->setSelected(true);
      }
      std::cout << "> row " << arg << "\n";
      chip_sheet_show(s);
    } else if (st == "regshot") {
      ++i;
      register_shot = arg;
    } else if (st == "change") {
      ++i;
      // Registered before the click below, because that click opens the register dialog and does
      // not come back until it is closed. The answer and the picture's name are captured by value,
      // so the hook does not depend on this loop's variables.
      kzui::push_modal_hook([arg, shot = register_shot](QDialog* r) {
        if (!shot.empty()) dialogs_shot(r, shot);
        auto* list = kzui::find_control_as<QComboBox>(r, kIcrRegisterList);
        std::cout << "dialog " << kzui::control_id(r) << " \"" << r->windowTitle().toStdString() << "\" entries "
                  << (list ? list->count() : 0) << " selected " << (list ? list->currentText().toStdString() : "")
                  << "\n";
        // A dialog without the register list is cancelled too, since there is no entry to choose
        // and it would otherwise stay open.
        if (arg == "cancel" || !list) return r->done(kzui::kIdCancel);
        list->setCurrentIndex(std::stoi(arg));
        if (auto* b = kzui::find_control_as<QPushButton>(r, kzui::kIdOk)) b->click();
      });
      if (auto* b = kzui::find_control_as<QPushButton>(p, kChipIcrChange)) b->click();
      std::cout << "> change " << arg << "\n";
      chip_sheet_show(s);
    } else if (st == "delay") {
      ++i;
      // QLineEdit::setText raises textChanged but not textEdited, so only handlers of the former
      // see the typed text at this point.
      if (auto* e = kzui::find_control_as<QLineEdit>(p, kChipDelayEdit)) e->setText(QString::fromStdString(arg));
    } else if (st == "type" && i + 2 < steps.size()) {
      // This step takes two words, the edit's id and its text, hence the jump of two. When fewer
      // than two words follow, the branch is not entered and the final else ends the run with a
      // cancel.
      if (auto* e = kzui::find_control_as<QLineEdit>(p, std::stoi(arg))) e->setText(QString::fromStdString(steps[i + 2]));
      i += 2;
    } else if (st == "size") {
      ++i;
      if (auto* c = kzui::find_control_as<QComboBox>(p, kChipExeSize)) c->setCurrentIndex(std::stoi(arg));
      std::cout << "> size " << arg << "\n";
      chip_sheet_show(s);
    } else if (st == "radio") {
      ++i;
      // Uses click rather than setChecked so that the clicked signal is raised as for a user.
      if (auto* r = kzui::find_control_as<QAbstractButton>(p, std::stoi(arg))) r->click();
    } else if (st == "shot") {
      ++i;
      dialogs_shot(s, arg);
    } else if (st == "ok") {
      // OK may be turned down by the sheet's own checks. A hidden sheet has closed with its own
      // result and must not be given another; a visible one has refused, so its state is printed
      // and the remaining steps go on.
      if (auto* b = s->button(kzui::kIdOk)) b->click();
      if (!s->isVisible()) return;
      std::cout << "> ok refused\n";
      chip_sheet_show(s);
    } else {
      // "cancel" has no branch of its own: it arrives here like any unknown word and ends the
      // steps.
      break;
    }
  }
  // Also reached when the steps run out, so the modal run ends even if the script never closed the
  // sheet.
  d->done(kzui::kIdCancel);
}

// The add-members dialog's steps: "kind I", "position I", "shot FILE",
// "open NAME;NAME..." (typed into the chooser and confirmed), "cancel".
void member_dialog_steps(QDialog* d, const std::vector<std::string>& steps) {
  std::cout << "dialog " << kzui::control_id(d) << " \"" << d->windowTitle().toStdString() << "\"\n";
  auto* kinds = kzui::find_control_as<QComboBox>(d, kMemberKindList);
  auto* positions = kzui::find_control_as<QComboBox>(d, kInsertPositionList);
  // The file chooser is a QFileDialog sitting inside this dialog as a control with an id of its
  // own.
  auto* files = kzui::find_control_as<QFileDialog>(d, kMemberStandardPlace);
  // The null test stands in the loop condition, so a dialog lacking this list simply prints no
  // entries. The number printed is the kind stored with the entry, while "kind I" takes the
  // entry's index.
  for (int i = 0; kinds && i < kinds->count(); ++i)
    std::cout << "  kind " << kinds->itemData(i).toInt() << " " << kinds->itemText(i).toStdString()
              << (i == kinds->currentIndex() ? " selected" : "") << "\n";
  for (int i = 0; positions && i < positions->count(); ++i)
    std::cout << "  position " << positions->itemText(i).toStdString()
              << (i == positions->currentIndex() ? " selected" : "") << "\n";
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string& st = steps[i];
    const std::string arg = i + 1 < steps.size() ? steps[i + 1] : "";
    // The control is part of the condition: with the list missing, the step falls to the final
    // else and the dialog is cancelled.
    if (st == "kind" && kinds) {
      ++i;
      kinds->setCurrentIndex(std::stoi(arg));
    } else if (st == "position" && positions) {
      ++i;
      positions->setCurrentIndex(std::stoi(arg));
    } else if (st == "shot") {
      ++i;
      dialogs_shot(d, arg);
    } else if (st == "open" && files) {
      ++i;
      QString typed;
      // Builds the form in which a Qt file dialog reads several names: a.c;b.c becomes "a.c"
      // "b.c", each in quotes with a space between. Empty parts, as from a doubled semicolon, are
      // dropped.
      for (const QString& n : QString::fromStdString(arg).split(';', Qt::SkipEmptyParts)) typed += "\"" + n + "\" ";
      // fileNameEdit is the object name Qt gives the name field of its own file dialog; a native
      // chooser has no such child widget.
      if (auto* edit = files->findChild<QLineEdit*>("fileNameEdit")) edit->setText(typed.trimmed());
      // accept is protected in QFileDialog, so it is called by name through the meta-object. The
      // direct connection runs it before the next line, which relies on its outcome.
      QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
      // Here d is the outer dialog. Once it is hidden the names were taken and its result is set;
      // while it is visible they were refused and further steps may try again.
      if (!d->isVisible()) return;
      std::cout << "> open refused\n";
    } else {
      break;
    }
  }
  d->done(kzui::kIdCancel);
}

// The wizard's page: its template, the buttons' states and its fields.
void wizard_show(QDialog* d) {
  for (const std::string& line : kzui::wizard_page_lines(d, kWizBack, kWizNext, kWizFinish)) std::cout << line << "\n";
}

// The wizard's steps: "next", "back", "finish" (each followed by the page
// shown), "pick ID I", "check ID", "text ID TEXT", "session I..." (the
// session dialog's boxes I ticked alone; "sessionshot FILE" before it saves
// its picture), "shot FILE", "cancel".
void wizard_steps(QDialog* d, const std::vector<std::string>& steps) {
  std::cout << "dialog " << kzui::control_id(d) << " \"" << d->windowTitle().toStdString() << "\"\n";
  wizard_show(d);
  std::string session_shot;
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string& st = steps[i];
    // Gives the k-th word after the current step, or an empty string past the end. It reads i by
    // reference, so a branch has to fetch its arguments before it advances i.
    auto arg = [&](size_t k) { return i + k < steps.size() ? steps[i + k] : std::string(); };
    if (st == "next" || st == "back" || st == "finish") {
      auto* b = qobject_cast<QPushButton*>(
          kzui::find_control(d, st == "next" ? kWizNext : st == "back" ? kWizBack : kWizFinish));
      std::cout << "> " << st << "\n";
      // A disabled button is passed over without a message; the page printed next is then the same
      // one, with the button's state in it.
      if (b && b->isEnabled()) b->click();
      if (!d->isVisible()) return;
      wizard_show(d);
    } else if (st == "pick") {
      if (auto* c = kzui::find_control_as<QComboBox>(d, std::stoi(arg(1)))) {
        // setCurrentIndex raises only the index-changed signals. activated belongs to a user's
        // choice, so it is emitted by hand for handlers that listen to it.
        c->setCurrentIndex(std::stoi(arg(2)));
        emit c->activated(c->currentIndex());
      }
      i += 2;
    } else if (st == "check" || st == "click") {
      if (auto* b = qobject_cast<QAbstractButton*>(kzui::find_control(d, std::stoi(arg(1))))) b->click();
      ++i;
    } else if (st == "text") {
      if (auto* e = kzui::find_control_as<QLineEdit>(d, std::stoi(arg(1)))) e->setText(QString::fromStdString(arg(2)));
      i += 2;
    } else if (st == "session") {
      std::vector<int> ticked;
      // Takes every following word that starts with a digit. For "session 0 3 next" it collects 0
      // and 3 and stops on "next"; the step back afterwards makes up for the outer loop's
      // increment, so "next" still runs. The cast is needed because std::isdigit is undefined for
      // negative char values.
      for (++i; i < steps.size() && std::isdigit(static_cast<unsigned char>(steps[i][0])); ++i)
        ticked.push_back(std::stoi(steps[i]));
      --i;
      // Has to be in place before the session button is clicked below, since the click opens the
      // dialog this hook answers.
      kzui::push_modal_hook([ticked, session_shot](QDialog* s) {
        if (!session_shot.empty()) dialogs_shot(s, session_shot);
        std::cout << "dialog " << kzui::control_id(s) << " \"" << s->windowTitle().toStdString() << "\"\n";
        // The boxes have ten consecutive ids. Each one found is set on or off by the list, so
        // ticks from before are cleared, and "session" without numbers unticks them all.
        for (int b = 0; b < 10; ++b)
          if (auto* box = kzui::find_control_as<QAbstractButton>(s, kWizSessionBox + b))
            box->setChecked(std::find(ticked.begin(), ticked.end(), b) != ticked.end());
        if (auto* ok = kzui::find_control_as<QPushButton>(s, kzui::kIdOk)) ok->click();
      });
      if (auto* b = kzui::find_control_as<QPushButton>(d, kWizSessionButton)) b->click();
    } else if (st == "shot") {
      dialogs_shot(d, arg(1));
      ++i;
    } else if (st == "sessionshot") {
      // Only remembered here; the picture is taken when a later "session" step opens its dialog.
      session_shot = arg(1);
      ++i;
    } else {
      break;
    }
  }
  d->done(kzui::kIdCancel);
}

}  // namespace

// True means the verb was known, whatever the dialog's result was; these verbs leave error
// untouched. A branch calls start only if it works on the project at once, so "wizard-dialog",
// which merely arranges a later answer, does without it.
bool DialogVerb(const std::string& verb, const std::vector<std::string>& args, std::string& error,
                const std::function<void()>& start) {
  CManagerModule& m = CManagerModule::instance();
  if (verb == "chip-sheet") {
    // chip-sheet [all] [pages ID,ID...] [bits N] STEP...: the adapter's
    // chip setup sheet on the current configuration (all: every
    // configuration of the active project), answered by the steps; with
    // pages a sheet of those pages (over a family of N address bits).
    start();
    dialogs_app();
    std::vector<std::string> steps = args;
    std::vector<kzprj::CPrjConfig*> configs;
    std::vector<int> pages;
    int bits = 0;
    // "all" counts only as the very first word. "pages" and "bits" may follow in either order,
    // each with its value, and whatever remains is the steps.
    const bool all = !steps.empty() && steps.front() == "all";
    if (all) steps.erase(steps.begin());
    while (steps.size() > 1 && (steps.front() == "pages" || steps.front() == "bits")) {
      if (steps.front() == "bits") {
        bits = std::stoi(steps[1]);
      } else {
        // Splits at commas: "12,7" gives 12, moves at to 3, then gives 7 and ends at the text's
        // length. A trailing comma adds nothing.
        for (size_t at = 0; at < steps[1].size();) {
          const size_t comma = steps[1].find(',', at);
          pages.push_back(std::stoi(steps[1].substr(at, comma == std::string::npos ? std::string::npos : comma - at)));
          at = comma == std::string::npos ? steps[1].size() : comma + 1;
        }
      }
      steps.erase(steps.begin(), steps.begin() + 2);
    }
    // Without "all" the list stays empty, and the copy, commit and print loops below have nothing
    // to go through. The same happens when no workspace or active project is open.
    if (all) {
      kzprj::CPrjWorkspace* w = m.model().GetWorkspace();
      kzprj::CPrjProject* p = w ? w->GetActiveProject() : nullptr;
      for (kzprj::ListPos pos = p ? p->GetFirstConfigPosition() : nullptr; pos;)
        configs.push_back(kzprj::CPrjProject::GetNextConfig(pos));
    }
    // Shared ownership keeps the family alive inside the seam's function after this verb returns.
    // The 32 merely fills the object; the family reaches the sheet only when "bits" was given.
    auto family = std::make_shared<ProbeChipFamily>(bits ? bits : 32);
    // With no pages the adapter's regular sheet runs; with pages, a sheet of just those.
    Seams().chip_setup_sheet = [pages, family, bits](void* parent, const std::vector<kzprj::CPrjConfig*>& list) {
      if (pages.empty()) return RunKzSetupChipSheet(list, static_cast<QWidget*>(parent));
      return RunSetupChipSheet(list, pages, static_cast<QWidget*>(parent), bits ? family.get() : nullptr);
    };
    kzui::push_modal_hook([steps](QDialog* d) { chip_sheet_steps(d, steps); });
    // As the MCU page does: the list's edited copies, kept on OK.
    for (kzprj::CPrjConfig* c : configs) ApplyToConfig(nullptr, c);
    const int r = m.adapter()->RunChipSetupSheet(nullptr, configs);
    // Any result other than 1 skips the commit, so the edits made on the sheet are not kept in the
    // configurations.
    if (r == 1)
      for (kzprj::CPrjConfig* c : configs) CommitConfigChipInfo(c);
    std::cout << "result " << r << "\n";
    for (kzprj::CPrjConfig* c : configs) {
      const kzprj::ChipInfoList& l = c->GetChipInfoList();
      // The list's length may differ between configurations; an index past its end prints (none)
      // instead of reading outside it.
      auto item = [&l](size_t n) { return n < l.size() ? l[n].text : std::string("(none)"); };
      std::cout << "config " << c->GetConfigName(1) << " 20=" << item(20) << " 13=" << item(13);
      for (size_t n : {4, 5, 24, 25, 26})
        if (!pages.empty()) std::cout << " " << n << "=" << item(n);
      std::cout << "\n";
    }
    return true;
  }
  if (verb == "member-files") {
    // member-files STEP...: the adapter's add-members dialog, answered by
    // the steps.
    start();
    dialogs_app();
    // The seam must be set before the adapter is asked for the dialog. It is cleared after the
    // run, so later verbs do not reach the Qt dialog through it.
    Seams().member_file_dialog = &RunMemberFileDialogQt;
    kzui::push_modal_hook([args](QDialog* d) { member_dialog_steps(d, args); });
    const int r = m.adapter()->RunMemberFileDialog(nullptr);
    std::cout << "result " << r << "\n";
    Seams().member_file_dialog = nullptr;
    return true;
  }
  if (verb == "wizard-dialog") {
    // wizard-dialog STEP...: the next setup wizard through the wizard itself.
    dialogs_app();
    // Copied because the seam is called after this verb has returned.
    const std::vector<std::string> steps = args;
    // Nothing opens yet. When a wizard is asked for, the hook is pushed first and the real wizard
    // then runs under the steps; only a result of 1 counts as finished. This replaces an answer
    // installed earlier by InstallKernelStandIns.
    Seams().setup_wizard = [steps](kzprj::CPrjConfig*, const std::string& file, const kzbld::CpuDebugInfo& info,
                                   int frequency) {
      kzui::push_modal_hook([steps](QDialog* d) { wizard_steps(d, steps); });
      return RunSetupWizard(file, info, frequency) == 1;
    };
    return true;
  }
  if (verb == "positions") {
    // The insert positions of the workspace and the default one.
    start();
    for (const std::string& p : InsertPositionEntries()) std::cout << "position " << p << "\n";
    std::cout << "default " << DefaultInsertPosition(nullptr) << "\n";
    return true;
  }
  if (verb == "member-folders") {
    // The active project's members with the folder each is in.
    start();
    kzprj::CPrjWorkspace* w = m.model().GetWorkspace();
    kzprj::CPrjProject* p = w ? w->GetActiveProject() : nullptr;
    // Walks the member list of each kind in turn, with GetNextMemberOfKind moving the position on.
    // An item whose own kind differs from the list's is skipped, so it is not printed under the
    // wrong number.
    for (int kind : {1, 2, 3, 4, 5, 6, 14, 16})
      for (kzprj::ListPos pos = p ? p->GetMemberListOfKind(kind) : nullptr; pos;)
        if (kzprj::CPrjFileItem* f = p->GetNextMemberOfKind(pos, kind); f && f->GetFileKind() == kind) {
          kzprj::CPrjFolder* in = p->GetItemFolder(f);
          std::cout << "member " << kind << " " << f->GetItemFileName() << " in "
                    << (in ? in->GetItemFileName() : std::string("(top)")) << "\n";
        }
    return true;
  }
  (void)error;
  // Reached before start or any dialog has been touched, so an unknown verb has no effect.
  return false;
}

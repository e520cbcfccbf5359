/*
 * Puts the project code's questions on the screen as Qt dialogs and hands the answers back as
 * plain numbers. QtProjectUi shows message boxes, message lists and file choices in the terms of
 * the Windows message box, with icon and buttons packed into one kind and answers such as 6 for
 * Yes. QtAnaDialogs opens the larger dialogs over the main frame's own project, options and
 * prompts, and returns 1 for a confirmed dialog and 0 otherwise. Most results travel through
 * reference arguments, written on confirmation. The free functions between them fill the context
 * of the preprocessor sheet, which points into the frame and so must not outlive it.
 */
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "kzanalyser/compopt_dialogs.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzui/strings.h"
#include "kzanalyser/main_frame.h"
#include "kzui/dialog.h"
#include "kzui/services.h"
#include "kzsys/drives.h"

namespace kzanalyser {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }

// The framework's captions on the toolkit's standard buttons (it has no
// Japanese of its own).
template <typename Box, typename Standard>
void Captions(Box& box) {
  // Works for QMessageBox and QDialogButtonBox alike, since both answer button() with null for a
  // button they do not show; such a row is skipped.
  const std::pair<Standard, uint32_t> captions[] = {{Standard::Ok, kzui::kStrOk},
                                                    {Standard::Cancel, kzui::kStrCancel},
                                                    {Standard::Yes, kzui::kStrYes},
                                                    {Standard::No, kzui::kStrNo}};
  for (const auto& [which, id] : captions)
    if (QAbstractButton* b = box.button(which)) {
      const QString text = kzui::framework_string(id);
      // An empty framework text leaves Qt's own caption, so a button is never blank.
      if (!text.isEmpty()) b->setText(text);
    }
}
}  // namespace

// kind is read as Windows message box flags: the low four bits choose the buttons, 0xF0 the icon.
// 0x23 gives a question with Yes, No and Cancel. The answers are the Windows numbers as well: 1
// OK, 2 Cancel, 6 Yes, 7 No, and callers compare with these.
int QtProjectUi::Box(int kind, int, const std::string& text) {
  QMessageBox box(parent_);
  box.setWindowTitle("anaview");
  box.setText(qs(text));
  const int icon = kind & 0xF0;
  box.setIcon(icon == 0x10 ? QMessageBox::Critical
              : icon == 0x20 ? QMessageBox::Question
              : icon == 0x30 ? QMessageBox::Warning
              : icon == 0x40 ? QMessageBox::Information
                             : QMessageBox::NoIcon);
  switch (kind & 0x0F) {
    case 3: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case 4: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case 1: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    default: box.setStandardButtons(QMessageBox::Ok);
  }
  // A bare question icon means Yes and No here: 0x20 would otherwise show OK alone and could never
  // be answered with 6. 0x21 keeps OK and Cancel.
  if ((kind & 0x0F) == 0 && (kind & 0xF0) == 0x20) box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  // After the buttons are chosen, since captions can be set only on buttons the box already has.
  Captions<QMessageBox, QMessageBox::StandardButton>(box);
  switch (kzui::run_modal(&box)) {
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    case QMessageBox::Cancel: return 2;
    default: return 1;
  }
}

int QtProjectUi::Run(int kind, int, const std::string& text, const std::string& lines, bool show_check, bool& checked) {
  // Dialog 726: the message, its lines in a list, the check box when asked.
  QDialog dialog(parent_);
  dialog.setObjectName("726");
  dialog.setWindowTitle("anaview");
  auto* layout = new QVBoxLayout(&dialog);
  auto* message = new QLabel(qs(text));
  message->setWordWrap(true);
  layout->addWidget(message);
  auto* list = new QListWidget;
  list->setObjectName("list");
  // Lines come joined by CR LF; the empty part after a closing CR LF is skipped and makes no blank
  // row.
  for (const QString& l : qs(lines).split("\r\n", Qt::SkipEmptyParts)) list->addItem(l);
  layout->addWidget(list);
  QCheckBox* check = nullptr;
  if (show_check) layout->addWidget(check = new QCheckBox(ui_text("Do not show this message again", "今後このメッセージを表示しない")));
  const bool yes_no = (kind & 0xF0) == 0x20;
  auto* buttons = new QDialogButtonBox(yes_no ? QDialogButtonBox::Yes | QDialogButtonBox::No : QDialogButtonBox::Ok);
  Captions<QDialogButtonBox, QDialogButtonBox::StandardButton>(*buttons);
  layout->addWidget(buttons);
  // The answer when the window is closed without a button: No for a question, else OK.
  int answer = yes_no ? 7 : 1;
  // Each button accepts the dialog, and what tells them apart is answer. The lambda holds locals
  // by reference, which is sound because the dialog runs and ends inside this method.
  QObject::connect(buttons, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton* b) {
    const auto role = buttons->standardButton(b);
    answer = role == QDialogButtonBox::Yes ? 6 : role == QDialogButtonBox::No ? 7 : 1;
    dialog.accept();
  });
  for (QAbstractButton* b : buttons->buttons()) {
    const auto role = buttons->standardButton(b);
    kzui::set_control_id(b, role == QDialogButtonBox::Yes ? kzui::kIdYes : role == QDialogButtonBox::No ? kzui::kIdNo : kzui::kIdOk);
  }
  dialog.resize(480, 320);
  kzui::run_modal(&dialog);
  // Without a check box the caller's value is left as it was; with one it is taken whatever the
  // answer, No included.
  if (check) checked = check->isChecked();
  return answer;
}

// chosen is written on OK alone; on 0 the caller keeps what it had.
int QtProjectUi::ChooseProject(const std::vector<std::string>& names, const std::string& active,
                               std::string& chosen) {
  CSelectIdeProjectDlg dialog(parent_, names, active);
  if (dialog.do_modal() != kzui::kIdOk) return 0;
  chosen = dialog.GetSelectedProject();
  return 1;
}

int QtAnaDialogs::NewProject(std::string& folder, std::string& name) {
  CNewProjectFolderDlg dialog(frame, frame->prompts(), [this](int id) { return frame->text(id); }, default_folder);
  if (dialog.do_modal() != kzui::kIdOk) return 0;
  folder = dialog.folder;
  name = dialog.name;
  return 1;
}

// kind is the index of the chosen filter and not yet a file kind; the add command of the main
// frame turns it into one. paths and kind count only when the result is 1.
int QtAnaDialogs::AddFiles(std::vector<std::string>& paths, int& kind, int first_filter) {
  const QString folder = kzui::path_to_qstring(kzsys::to_native(frame->project_folder()));
  CAddFilesDlg dialog(frame, frame->prompts(), [this](int id) { return frame->text(id); }, folder, first_filter);
  if (!dialog.Run(paths)) return 0;
  kind = dialog.kind_index;
  return 1;
}

int QtAnaDialogs::FileProperties(const CSourcePathInfo* member) {
  const QString caption =
      frame->text(2586).replace("%s", QString::fromStdString(member ? member->file_name : std::string()));
  kzui::PropertySheet sheet(caption, frame);
  sheet.setObjectName("722");
  auto* page = new CFilePropertyPage(member, [this](int id) { return frame->text(id); });
  sheet.add_page(page);
  // OK alone: Cancel and Apply go.
  if (QPushButton* b = sheet.button(kzui::kIdCancel)) b->hide();
  if (QPushButton* b = sheet.button(kzui::kIdApplyNow)) b->hide();
  return sheet.do_modal() == kzui::kIdOk ? 1 : 0;
}

// Fills the context with addresses and not copies: frame, block and the frame's prompts must all
// live until the sheet has closed. RunAnalysisCompilerOptions meets this by running the sheet
// before its own context goes.
void ProjectPreproContext(CMainFrame& frame, PreproSheetContext& ctx, int kind, CompilerOptionSet& block,
                          int lang_level, int cpu_index) {
  ctx.callerId = 705;
  ctx.family = kind;
  ctx.block = &block;
  StandardIncludeFolder(frame.application().state, ctx.standardFolder, kind);
  ctx.langLevel = lang_level;
  ctx.cpuIndex = cpu_index;
  ctx.prompts = &frame.prompts();
  // The lambda takes the frame's address by value; a capture of the reference argument by
  // reference is avoided, since the context is used after this function returns.
  ctx.text = [f = &frame](int id) { return f->text(id); };
  ctx.write_profile_int = [f = &frame](const char* section, const char* key, int v) {
    f->profile().write_int(section, key, v);
  };
}

// The order matters: the macro made from the chip name goes into the predefined macros of block,
// and only then does the sheet open, so it shows the macros of the chip chosen now.
void RunAnalysisCompilerOptions(CMainFrame& frame, QWidget* parent, int kind, CompilerOptionSet& block, int lang_level,
                                int chip_index, const std::string& chip, const std::string& cpu) {
  PreproSheetContext ctx;
  ProjectPreproContext(frame, ctx, kind, block, lang_level, chip_index);
  std::string macro;
  UpdateCpuMacro(kind, chip, macro);
  FillPredefinedMacros(block, kind, macro, cpu);
  RunProjectPreproSheet(parent, ctx);
}

int QtAnaDialogs::AnalysisOptions() {
  CAnalysisOptionDlg dialog(frame, frame->project_app(), frame->application().state.inline_level);
  // The CPU name check of the compiler option dialog: emptiness only, with
  // its warning.
  dialog.cpu_valid = [f = frame](int, const std::string& cpu) {
    if (CheckChipName(cpu)) return true;
    f->prompts().Box(0x30, kMsgChipNameEmpty, f->text(kMsgChipNameEmpty).toStdString());
    return false;
  };
  dialog.compiler_options = [f = frame](CAnalysisOptionDlg& d, int kind, CompilerOptionSet& block) {
    // Language level, chip and CPU are asked of the dialog itself, so the sheet follows choices
    // made there but not yet confirmed with OK.
    RunAnalysisCompilerOptions(*f, &d, kind, block, d.language_level(), d.chip_index(), d.chip_text(), d.cpu_text());
  };
  return dialog.do_modal() == kzui::kIdOk ? 1 : 0;
}

int QtAnaDialogs::CompilerAndCpu() {
  // The context points at the frame's project, option sets and state, so the command works on the
  // live values.
  CompOptDialogContext ctx;
  ctx.app = &frame->project_app();
  ctx.sets = &frame->option_sets();
  ctx.state = &frame->application().state;
  ctx.prompts = &frame->prompts();
  ctx.text = [f = frame](int id) { return f->text(id); };
  ctx.english_ui = frame->application().language.english_ui;
  ctx.japanese_system = frame->application().language.japanese_system;
  ctx.write_profile_int = [f = frame](const char* section, const char* key, int v) {
    f->profile().write_int(section, key, v);
  };
  return RunCompilerOptionCommand(frame, ctx, frame->application().state);
}

int QtAnaDialogs::SaveMessages(std::string& path) {
  // The plain save dialog with its OK text.
  CFile95Dlg dialog(false, "txt", frame->text(2213), frame->text(2250), frame);
  dialog.setWindowTitle(frame->text(2251));
  std::string win;
  if (!dialog.Run(win)) return 0;
  // The dialog gives a Windows path; the caller opens the file with fopen and needs the native
  // one. A path that comes out empty counts as a cancelled dialog.
  path = kzsys::to_native(win);
  return path.empty() ? 0 : 1;
}

int QtProjectUi::ChooseFile(const std::string& filter, std::string& path) {
  CFile95Dlg dialog(true, QString(), QString(), qs(filter), parent_);
  dialog.setWindowTitle("anaview");
  // path stays in the form the dialog gives it, unlike that of SaveMessages; the project code
  // converts it where it opens the file.
  return dialog.Run(path);
}

}  // namespace kzanalyser

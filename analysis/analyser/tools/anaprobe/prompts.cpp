// The prompts of anaprobe: the program's boxes and list dialog printed and
// answered by the script, the project code's choosers, and the frame's
// later dialogs, which run the program's own dialogs where the script
// answers them.
#include <QAbstractButton>
#include <QLineEdit>

#include "kzanalyser/doc_template.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzui/dialog.h"
#include "probe.h"

namespace anaprobe {

namespace {

// The icon of a box kind (its buttons in the low bits aside).
const char* box_kind(int kind) {
  // Masking keeps the high four bits of the low byte: kind 0x34 gives 0x30, "warning", and kind 1
  // gives 0, "plain".
  switch (kind & 0xF0) {
    case 0x10: return "error";
    case 0x30: return "warning";
    case 0x40: return "info";
    case 0x20: return "question";
    default: return "plain";
  }
}

}  // namespace

// An entry in by_id wins, stays there for later boxes and leaves answer unspent. Otherwise answer
// serves one box: 0 means none is set, so it goes back to 0 after use and the next box gets its
// default.
int PrintPrompts::next_answer(int kind, int id) {
  if (auto it = by_id.find(id); it != by_id.end()) return it->second;
  int a = answer ? answer : (kind == 0x20 ? 6 : 1);
  answer = 0;
  return a;
}

// Takes no answer, so a pending one stays for the next box that asks. A message that cannot be
// formatted prints with an empty text.
void PrintPrompts::ShowMessage(int id, const std::string& arg) {
  std::optional<std::string> text = strings.Format(id, arg, *this);
  out({"box", "error", std::to_string(id), text.value_or("")});
}

int PrintPrompts::Box(int kind, int id, const std::string& text) {
  out({"box", box_kind(kind), std::to_string(id), text});
  return next_answer(kind, id);
}

int PrintPrompts::Run(int kind, int id, const std::string&, const std::string& lines, bool show_check, bool& checked) {
  out({"dialog", std::to_string(kMessageListDialog), box_kind(kind), std::to_string(id),
       std::string("check=") + (show_check ? "shown" : "hidden")});
  // Splits at CRLF; a closing CRLF adds no empty line. "a\r\n" prints "a" alone, while
  // "a\r\n\r\nb" prints "a", an empty line and "b".
  for (size_t at = 0; at < lines.size();) {
    const size_t end = lines.find("\r\n", at);
    out({"line", lines.substr(at, end == std::string::npos ? std::string::npos : end - at)});
    if (end == std::string::npos) break;
    at = end + 2;
  }
  // A check box that is shown comes back ticked, a hidden one unticked.
  checked = show_check;
  return next_answer(kind, id);
}

int ProjectPrompts::ChooseProject(const std::vector<std::string>& names, const std::string& active, std::string& chosen) {
  if (queued_dialogs > 0) {
    // The program's own dialog, driven by the queued steps.
    CSelectIdeProjectDlg dialog(parent, names, active);
    if (dialog.do_modal() != kzui::kIdOk) return 0;
    chosen = dialog.GetSelectedProject();
    return 1;
  }
  std::string all;
  for (size_t i = 0; i < names.size(); ++i) all += (i ? "|" : "") + names[i];
  out({"dialog", std::to_string(kProjectChoiceDialog), all});
  // Asked for even when choose holds a name, so a pending answer is spent either way. The cancel
  // answer 2 counts only while choose is empty; without a name the first project is taken.
  const int a = p_.next_answer(0);
  std::string c = choose;
  choose.clear();
  if (c.empty() && a == 2) return 0;
  chosen = c.empty() ? (names.empty() ? std::string() : names[0]) : c;
  return 1;
}

int ProjectPrompts::ChooseFile(const std::string& filter, std::string& path) {
  out({"filedialog", filter});
  // A file answer goes before queued steps; with neither the chooser counts as cancelled and path
  // stays as it was.
  if (file.empty() && queued_dialogs > 0) {
    QWidget* owner = parent;
    return QtProjectUi(owner).ChooseFile(filter, path);  // the program's own, driven by the steps
  }
  if (file.empty()) return 0;
  path = kzsys::from_native(file);
  file.clear();
  return 1;
}

// One answer serves one dialog, and without one path is left alone. The save name hosts of the
// views take their names here, in native form, where ChooseFile above converts the other way.
bool ProjectPrompts::take_file(std::string& path) {
  if (file.empty()) return false;
  path = kzsys::to_native(file);
  file.clear();
  return true;
}

int ProbeDialogs::NewProject(std::string& folder, std::string& name) {
  if (!name_name.empty()) {
    // "answer name FOLDER NAME": the program's dialog 709 given the name and
    // the folder as a person types them, then its OK (which makes the
    // folder or refuses); left open it is cancelled.
    const std::string typed_name = name_name, typed_folder = kzsys::shown_path(name_folder);
    // Cleared before the dialog runs, so the answer serves one call; the hook works on its own
    // copies.
    name_name.clear();
    // Must be pushed before NewProject below, which does not return until the modal dialog has
    // closed.
    kzui::push_modal_hook_for(709, [typed_name, typed_folder](QDialog* d) {
      if (!d) return;
      auto* edit = kzui::find_control_as<QLineEdit>(d, 906);
      auto* where = kzui::find_control_as<QLineEdit>(d, 907);
      auto* ok = kzui::find_control_as<QAbstractButton>(d, kzui::kIdOk);
      if (edit && where && ok) {
        edit->setText(QString::fromStdString(typed_name));
        // setText does not send textEdited, so it is sent by hand for handlers that listen for
        // typing.
        emit edit->textEdited(edit->text());
        where->setText(QString::fromStdString(typed_folder));
        ok->click();
      }
      // After a refused OK the dialog is still up, and its modal loop would wait for input that
      // does not come.
      if (d->isVisible()) d->done(kzui::kIdCancel);
    });
    const int r = QtAnaDialogs::NewProject(folder, name);
    out({r ? "dialog 709 answered" : "dialog 709 refused"});
    return r;
  }
  if (queued_dialogs > 0) return QtAnaDialogs::NewProject(folder, name);
  out({"dialog 709 cancelled"});
  return 0;
}

int ProbeDialogs::SaveMessages(std::string& path) {
  out({"filedialog save"});
  if (prompts->file.empty() && queued_dialogs > 0) return QtAnaDialogs::SaveMessages(path);
  if (prompts->file.empty()) return 0;
  path = prompts->file;
  prompts->file.clear();
  return 1;
}

int ProbeDialogs::AddFiles(std::vector<std::string>& paths, int& k, int first_filter) {
  // The script's file list goes before queued steps. given is a flag of its own, apart from the
  // list's contents.
  if (!given && queued_dialogs > 0) return QtAnaDialogs::AddFiles(paths, k, first_filter);
  return AddFiles(paths, k);
}

int ProbeDialogs::AnalysisOptions() {
  if (queued_dialogs > 0) return QtAnaDialogs::AnalysisOptions();
  out({"dialog 705 cancelled"});
  return 0;
}

int ProbeDialogs::FileProperties(const CSourcePathInfo* member) {
  if (queued_dialogs > 0) return QtAnaDialogs::FileProperties(member);
  out({"dialog 722 cancelled"});
  return 0;
}

int ProbeDialogs::AddFiles(std::vector<std::string>& paths, int& k) {
  out({"dialog add-files"});
  if (!given) return 0;
  // Spent by one call; files and kind keep their values.
  given = false;
  paths = files;
  k = kind;
  return 1;
}

int ProbeDragTree::QueryDrop(bool copy, QPoint screen) {
  QTreeWidgetItem* at = itemAt(viewport()->mapFromGlobal(screen));
  // 0 refuses the drop, 1 moves and 2 copies. Empty space and the dragged item itself are refused.
  return at && at != dragged_item() ? (copy ? 2 : 1) : 0;
}

// Prints the two items and the mode, and leaves the tree as it is; "-" stands for no target.
void ProbeDragTree::Drop(bool copy) {
  out({"drop", dragged_item()->text(0).toStdString(), drop_target() ? drop_target()->text(0).toStdString() : "-",
       copy ? "copy" : "move"});
}

}  // namespace anaprobe

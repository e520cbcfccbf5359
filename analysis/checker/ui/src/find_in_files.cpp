// chkview's find-in-files dialog (840): the search is the editor control's;
// its result file is one of ours in the run's private folder, named to the
// control and read back from there (no search for a file by name).
#include "kzchkui/find_in_files.h"

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cstdio>

#include "kzanalyser/app.h"
#include "kzchk/app.h"
#include "kzchk/messages.h"
#include "kzchkui/frame.h"
#include "kzsys/drives.h"
#include "kzui/automation.h"
#include "kzui/services.h"

namespace kzchkui {

// The three sections stand in the order text, file type, folder. kBoxOf follows the same order, so
// one index picks both a list's section and its combo box; reorder the two together.
const kzanalyser::FindHistorySections kChkFindSections{
    {"Editor\\Find\\String", "Editor\\Find\\FileType", "Editor\\Find\\Directory"}};

namespace {
// The combo box of each list (text, type, folder).
constexpr int kBoxOf[3] = {kFifText, kFifPattern, kFifFolder};
}  // namespace

// One set of lists serves the dialog and GetFindHistoryEntry. The local static is built on the
// first call, so no caller depends on start-up order, and the reference stays valid between calls.
kzanalyser::FindHistory& FindHistories() {
  static kzanalyser::FindHistory histories;
  return histories;
}

// The range check comes before the cast, so just 0, 1 and 2 reach the history as a Kind. Any other
// list returns -1 and, if the buffer has room for a byte, leaves an empty string in it; a null
// buffer or a size of 0 is accepted on that path.
int32_t GetFindHistoryEntry(int list, int32_t n, char* buffer, int32_t size) {
  if (list < 0 || list > 2) {
    if (buffer && size > 0) buffer[0] = 0;
    return -1;
  }
  return FindHistories().Get(static_cast<kzanalyser::FindHistory::Kind>(list), n, buffer, size);
}

std::string ControlFindEditor::SelText() {
  kzui::Variant r;
  // The null test comes first, so a missing control is never invoked. A missing control and a
  // failed call both read as an empty selection.
  if (!control_ || control_->invoke(3, kzui::InvokeKind::get, {}, &r) != kzui::kSOk) return {};
  return r.text;
}

// A missing control or a failed call returns 0. RunFind does not use the number: it takes the hits
// from the file at result_path, so that file is the real output.
int32_t ControlFindEditor::FindAtFiles(const std::string& text, const std::string& folder, const std::string& pattern,
                                       bool b464, bool b463, const std::string& result_path) {
  kzui::Variant r;
  if (!control_) return 0;
  // The arguments are matched by position: text, folder, pattern, the two flags with b464 first,
  // then the result path. The flags are both booleans, so swapping them would go unnoticed by the
  // compiler.
  const std::vector<kzui::Variant> args = {kzui::Variant::Text(text),           kzui::Variant::Text(folder),
                                           kzui::Variant::Text(pattern),        kzui::Variant::Bool(b464),
                                           kzui::Variant::Bool(b463),           kzui::Variant::Text(result_path)};
  if (control_->invoke(147, kzui::InvokeKind::method, args, &r) != kzui::kSOk) return 0;
  return r.number;
}

// Just the window's own properties are set here; build() makes the controls and on_init_dialog()
// fills them. The callback is kept instead of an editor pointer, so each use asks for the editor
// active at that moment.
CFindInFilesDlg::CFindInFilesDlg(kzchk::CheckerApp& app, std::function<FindEditor*()> active_editor, QWidget* parent)
    : kzui::Dialog(parent), app_(app), active_editor_(std::move(active_editor)) {
  setObjectName(QString::number(kFindInFilesDlgId));
  setWindowTitle(T(840));
  setModal(true);
}

void CFindInFilesDlg::build() {
  auto* grid = new QGridLayout(this);
  auto combo = [this](int id) {
    auto* c = new QComboBox(this);
    c->setEditable(true);
    c->setMinimumWidth(320);
    // Enter in a box must not add the typed text to its list by itself; the lists are filled from
    // the shared history by FillHistory.
    c->setInsertPolicy(QComboBox::NoInsert);
    kzui::set_control_id(c, id);
    return c;
  };
  QComboBox* text = combo(kFifText);
  QComboBox* folder = combo(kFifFolder);
  QComboBox* pattern = combo(kFifPattern);
  grid->addWidget(new QLabel(T(8401), this), 0, 0);
  grid->addWidget(text, 0, 1);
  grid->addWidget(new QLabel(T(8402), this), 1, 0);
  grid->addWidget(pattern, 1, 1);
  grid->addWidget(new QLabel(T(8403), this), 2, 0);
  grid->addWidget(folder, 2, 1);
  auto* browse = new QPushButton(T(8404), this);
  kzui::set_control_id(browse, kFifBrowse);
  grid->addWidget(browse, 2, 2);
  auto* word = new QCheckBox(T(8405), this);
  kzui::set_control_id(word, kFifMatchWord);
  auto* match = new QCheckBox(T(8406), this);
  kzui::set_control_id(match, kFifMatchCase);
  grid->addWidget(word, 3, 1);
  grid->addWidget(match, 4, 1);
  auto* find = new QPushButton(T(8407), this);
  kzui::set_control_id(find, kFifFind);
  find->setDefault(true);
  grid->addWidget(find, 0, 2);
  QPushButton* close = cancel_button();
  close->setText(T(8408));
  grid->addWidget(close, 1, 2);
  connect(find, &QPushButton::clicked, this, [this] { RunFind(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  // Typing, picking from the list, editing the folder and focus coming back all end in UpdateFind.
  // Each passes the search text, even the folder's handler, because an empty folder does not
  // disable the button.
  connect(text, &QComboBox::editTextChanged, this, [this](const QString& t) { UpdateFind(t); });
  connect(text, &QComboBox::activated, this, [this, text](int i) { UpdateFind(text->itemText(i)); });
  connect(folder, &QComboBox::editTextChanged, this, [this, text](const QString&) { UpdateFind(text->currentText()); });
  text->installEventFilter(this);
}

// Only emptiness counts: a single space is enough to enable the button.
void CFindInFilesDlg::UpdateFind(const QString& text) { kzui::find_control(this, kFifFind)->setEnabled(!text.isEmpty()); }

bool CFindInFilesDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* text = kzui::find_control_as<QComboBox>(this, kFifText);
  if (watched == text && event->type() == QEvent::FocusIn) UpdateFind(text->currentText());
  // The event is looked at, not consumed; the base class still gets it and decides the result, so
  // the box takes focus as usual.
  return kzui::Dialog::eventFilter(watched, event);
}

void CFindInFilesDlg::LoadHistory() { kzanalyser::LoadFindHistory(FindHistories(), app_.profile(), kChkFindSections); }

void CFindInFilesDlg::SaveHistory() { kzanalyser::SaveFindHistory(FindHistories(), app_.profile(), kChkFindSections); }

// The position in boxes is the list's number, so index 1 must be the pattern box and index 2 the
// folder box, as kBoxOf has them.
void CFindInFilesDlg::FillHistory() {
  std::array<QComboBox*, 3> boxes{};
  for (int kind = 0; kind < 3; ++kind) boxes[kind] = kzui::find_control_as<QComboBox>(this, kBoxOf[kind]);
  kzanalyser::FillFindHistory(FindHistories(), app_.profile(), kChkFindSections, boxes);
}

// History goes in first and the editor's values second, because the pattern and folder defaults
// apply just to boxes the history left blank. Without an active editor the boxes keep what the
// history gave them.
bool CFindInFilesDlg::on_init_dialog() {
  kzui::find_control(this, kFifFind)->setEnabled(false);
  auto* text = kzui::find_control_as<QComboBox>(this, kFifText);
  text->setFocus();
  FillHistory();
  FindEditor* editor = active_editor_ ? active_editor_() : nullptr;
  if (editor) {
    // The selection replaces whatever the history put here, even when it is empty; the box is then
    // blank and the last step leaves the find button disabled.
    text->setEditText(kzui::cp932_to_qstring(editor->SelText()));
    auto* pattern = kzui::find_control_as<QComboBox>(this, kFifPattern);
    if (pattern->currentText().isEmpty()) pattern->setEditText(QStringLiteral("*.*"));
    auto* folder = kzui::find_control_as<QComboBox>(this, kFifFolder);
    if (folder->currentText().isEmpty()) {
      // The folder as the person's path.
      QString f = app_.prj_path.empty() ? QString() : kzui::stored_path_to_qstring(app_.prj_path);
      // With no project folder, or one that converts to nothing, the process's current folder is
      // offered; if that can't be read either, the box stays blank.
      if (f.isEmpty()) {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) f = kzui::path_to_qstring(cwd);
      }
      folder->setEditText(f);
    }
  }
  // The focus on the find string decides as its own event would.
  UpdateFind(text->currentText());
  return true;
}

// Returns true when the typed folder has a stored form, which is then in stored. Callers use
// stored only on true.
bool CFindInFilesDlg::TypedFolder(std::string& stored) const {
  // A Linux path (absolute or relative to the current folder) or a stored
  // Windows one.
  const std::string typed = kzui::qstring_to_path(kzui::find_control_as<QComboBox>(this, kFifFolder)->currentText());
  char cwd[4096];
  // If the current folder can't be read, a relative entry is resolved against the root.
  return kzsys::stored_from_typed(typed, ::getcwd(cwd, sizeof cwd) ? cwd : "/", stored) == kzsys::NativeStatus::ok;
}

void CFindInFilesDlg::OnBrowse() {
  auto* folder = kzui::find_control_as<QComboBox>(this, kFifFolder);
  std::string stored;
  // An entry without a stored form opens the chooser with an empty start path. Cancelling the
  // chooser leaves the box as it was.
  const std::string start = TypedFolder(stored) ? kzsys::to_native(stored) : std::string();
  const std::optional<QString> chosen =
      kzui::common_dialogs().choose_folder(this, T(65435), kzui::path_to_qstring(start));
  if (chosen) folder->setEditText(*chosen);
}

void CFindInFilesDlg::RunFind() {
  // The editor is asked for again, since the active one may differ from when the dialog opened.
  // Without one, nothing is cleared or saved.
  FindEditor* editor = active_editor_ ? active_editor_() : nullptr;
  if (!editor) return;
  auto* text = kzui::find_control_as<QComboBox>(this, kFifText);
  auto* folder = kzui::find_control_as<QComboBox>(this, kFifFolder);
  auto* pattern = kzui::find_control_as<QComboBox>(this, kFifPattern);
  // All the inputs are copied into locals before the search, because the boxes are cleared at the
  // end and the history needs these values.
  const std::string what = kzui::qstring_to_cp932(text->currentText());
  std::string where;
  const bool storable = TypedFolder(where);
  // The control gets a native path in both cases; a folder without a stored form is passed as
  // typed.
  const std::string native_folder =
      storable ? kzsys::to_native(where) : kzui::qstring_to_path(folder->currentText());
  const std::string which = kzui::qstring_to_cp932(pattern->currentText());
  const bool b463 = kzui::find_control_as<QCheckBox>(this, kFifMatchWord)->isChecked();
  const bool b464 = kzui::find_control_as<QCheckBox>(this, kFifMatchCase)->isChecked();

  // The old log and messages go before the search starts, so the heading, the blank line and the
  // hits that follow belong to this run alone.
  app_.log.ClearLog();
  app_.messages.ClearMessages();
  app_.log.AppendLine(kzui::qstring_to_cp932(T(65437)));
  app_.log.AppendLine("");
  app_.log.holds_output = true;
  {
    kzui::WaitCursor busy;
    // The result file: ours, made in the run's private folder and named to
    // the control, read back from there and removed.
    std::string result = app_.temp_dir;
    // A slash is added just when missing: "/x/run" and "/x/run/" both give "/x/run/~findXXXXXX".
    if (!result.empty() && result.back() != '/') result += '/';
    result += "~findXXXXXX";
    // Without the run's folder there is no place of ours: no search.
    const int fd = app_.temp_dir.empty() ? -1 : ::mkstemp(result.data());
    // mkstemp has created the file and written its real name over the X's in result. The
    // descriptor is closed at once because the control and the read below both open the file by
    // name. On failure the search is skipped, yet the history is still updated.
    if (fd >= 0) {
      ::close(fd);
      result_path_ = result;
      editor->FindAtFiles(what, native_folder, which, b464, b463, result);
      if (FILE* f = std::fopen(result.c_str(), "rb")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) app_.log.AppendFindResultLine(line);
        std::fclose(f);
      }
      // Runs even when the file could not be opened for reading, so each search clears up its own
      // file.
      std::remove(result.c_str());
    }
  }
  kzanalyser::FindHistory& h = FindHistories();
  h.Add(kzanalyser::FindHistory::kText, what);
  // The folder in the stored form (a typed relative one made absolute); a
  // folder without that form is searched but not kept.
  if (storable && !where.empty()) h.Add(kzanalyser::FindHistory::kFolder, where);
  h.Add(kzanalyser::FindHistory::kType, which);
  SaveHistory();
  // Emptying the boxes also fires the text box's change signal, which disables the find button
  // until text is put back. FillHistory then rebuilds all three lists with the new entries.
  for (int id : {kFifText, kFifFolder, kFifPattern}) kzui::find_control_as<QComboBox>(this, id)->clear();
  FillHistory();
}

int RunFindInFilesDialog(kzchk::CheckerApp& app, std::function<FindEditor*()> active_editor, QWidget* parent) {
  CFindInFilesDlg dialog(app, std::move(active_editor), parent);
  return dialog.do_modal();
}

}  // namespace kzchkui

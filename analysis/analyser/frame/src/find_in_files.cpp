// The find-in-files dialog: the search itself is the editor control's.
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include "kzanalyser/app.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/yiied2.h"
#include "kzanafind/find_history.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzui/linelist.h"
#include "kzui/services.h"

namespace kzanalyser {

namespace {
constexpr int kFifFind = 1285, kFifWord = 1283, kFifCase = 1284, kFifFolder = 1286, kFifTypes = 1287, kFifText = 1288, kFifBrowse = 1289;
const FindHistorySections kFifSections{{"IntEditor\\Find\\String", "IntEditor\\Find\\FileType", "IntEditor\\Find\\Directory"}};
// The combo box of each history kind (text, type, folder).
constexpr int kFifBoxOf[3] = {kFifText, kFifTypes, kFifFolder};
// A line of the result file as read: at most 512 characters and its line
// feed (a longer line comes in pieces).
constexpr size_t kResultPiece = 513;
}  // namespace

CFindInFilesDlg::CFindInFilesDlg(QWidget* parent, FindInFilesHost host) : kzui::Dialog(parent), host_(std::move(host)) {
  setObjectName("763");
  setWindowTitle(ui_text("Find in Files", "ファイルから検索"));
  setModal(true);
}

void CFindInFilesDlg::build() {
  auto* grid = new QGridLayout(this);
  auto combo = [this](int id) {
    auto* c = new QComboBox(this);
    c->setEditable(true);
    c->setMinimumWidth(320);
    c->setInsertPolicy(QComboBox::NoInsert);
    kzui::set_control_id(c, id);
    return c;
  };
  QComboBox* text = combo(kFifText);
  QComboBox* types = combo(kFifTypes);
  QComboBox* folder = combo(kFifFolder);
  grid->addWidget(new QLabel(ui_text("Fi&nd what:", "検索する文字列(&N):"), this), 0, 0);
  grid->addWidget(text, 0, 1);
  grid->addWidget(new QLabel(ui_text("File &types:", "ファイルの種類(&T):"), this), 1, 0);
  grid->addWidget(types, 1, 1);
  grid->addWidget(new QLabel(ui_text("F&older:", "フォルダ(&O):"), this), 2, 0);
  grid->addWidget(folder, 2, 1);
  auto* browse = new QPushButton(ui_text("&Browse...", "参照(&B)..."), this);
  kzui::set_control_id(browse, kFifBrowse);
  grid->addWidget(browse, 2, 2);
  auto* word = new QCheckBox(ui_text("Match &whole word only", "単語単位で探す(&W)"), this);
  kzui::set_control_id(word, kFifWord);
  auto* match = new QCheckBox(ui_text("Match &case", "大文字と小文字を区別する(&C)"), this);
  kzui::set_control_id(match, kFifCase);
  grid->addWidget(word, 3, 1);
  grid->addWidget(match, 4, 1);
  auto* find = new QPushButton(ui_text("&Find", "検索(&F)"), this);
  kzui::set_control_id(find, kFifFind);
  find->setDefault(true);
  grid->addWidget(find, 0, 2);
  QPushButton* close = cancel_button();
  close->setText(ui_text("Close", "閉じる"));
  grid->addWidget(close, 1, 2);
  connect(find, &QPushButton::clicked, this, [this] { OnFind(); });
  connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
  connect(text, &QComboBox::editTextChanged, this, [this](const QString& t) { UpdateFind(t); });
  connect(text, &QComboBox::activated, this, [this, text](int i) { UpdateFind(text->itemText(i)); });
  connect(folder, &QComboBox::editTextChanged, this, [this, text](const QString&) { UpdateFind(text->currentText()); });
  text->installEventFilter(this);
}

void CFindInFilesDlg::UpdateFind(const QString& text) { kzui::find_control(this, kFifFind)->setEnabled(!text.isEmpty()); }

bool CFindInFilesDlg::eventFilter(QObject* watched, QEvent* event) {
  auto* text = kzui::find_control_as<QComboBox>(this, kFifText);
  if (watched == text && event->type() == QEvent::FocusIn) UpdateFind(text->currentText());
  return kzui::Dialog::eventFilter(watched, event);
}

void CFindInFilesDlg::ReadFindHistories() { LoadFindHistory(*host_.histories, *host_.profile, kFifSections); }

void CFindInFilesDlg::WriteFindHistories() {
  // The store's file written once for all entries.
  kzsettings::Registry::Batch batch(host_.profile->registry());
  SaveFindHistory(*host_.histories, *host_.profile, kFifSections);
}

void CFindInFilesDlg::LoadFindHistories() {
  std::array<QComboBox*, 3> boxes{};
  for (int kind = 0; kind < 3; ++kind) boxes[kind] = kzui::find_control_as<QComboBox>(this, kFifBoxOf[kind]);
  FillFindHistory(*host_.histories, *host_.profile, kFifSections, boxes);
}

bool CFindInFilesDlg::on_init_dialog() {
  kzui::find_control(this, kFifFind)->setEnabled(false);
  auto* text = kzui::find_control_as<QComboBox>(this, kFifText);
  text->setFocus();
  LoadFindHistories();
  // The active view's own window text: the editor's window carries none.
  if (host_.active_editor && host_.active_editor()) text->setEditText(QString());
  auto* types = kzui::find_control_as<QComboBox>(this, kFifTypes);
  if (types->currentText().isEmpty()) types->setEditText(QStringLiteral("*.*"));
  auto* folder = kzui::find_control_as<QComboBox>(this, kFifFolder);
  if (folder->currentText().isEmpty()) {
    // The folder as the person's path.
    QString f = host_.current_folder.empty() ? QString() : kzui::stored_path_to_qstring(host_.current_folder);
    if (f.isEmpty()) {
      char cwd[4096];
      if (::getcwd(cwd, sizeof cwd)) f = kzui::path_to_qstring(cwd);
    }
    folder->setEditText(f);
  }
  UpdateFind(text->currentText());
  return true;
}

std::string CFindInFilesDlg::SearchFolder(std::string* stored_out) const {
  // A Linux path (absolute or relative to the current folder) or a stored
  // Windows one, as the native folder.
  const std::string typed = kzui::qstring_to_path(kzui::find_control_as<QComboBox>(this, kFifFolder)->currentText());
  char cwd[4096];
  std::string stored;
  if (stored_out) stored_out->clear();
  if (kzsys::stored_from_typed(typed, ::getcwd(cwd, sizeof cwd) ? cwd : "/", stored) != kzsys::NativeStatus::ok)
    return typed;
  if (stored_out) *stored_out = stored;
  const std::string native = kzsys::to_native(stored);
  return native.empty() ? typed : native;
}

void CFindInFilesDlg::OnBrowse() {
  auto* folder = kzui::find_control_as<QComboBox>(this, kFifFolder);
  const std::optional<QString> chosen =
      kzui::common_dialogs().choose_folder(this, host_.text(2874), QString::fromStdString(SearchFolder()));
  if (chosen) folder->setEditText(*chosen);
}

void CFindInFilesDlg::AppendFindResultLine(std::string_view line) {
  kzui::LineListView* pane = host_.pane;
  const int length = pane->length();
  if (length + static_cast<int>(line.size()) >= output_limit) {
    // From the start of the line after the character at one third (or
    // exactly one third when that line is the last) a line break stays.
    const int third = length / 3;
    const int next = pane->line_of(third) + 1;
    int cut = third;
    if (next < pane->block_count() && pane->line_start(next) < length) cut = pane->line_start(next);
    pane->replace_head(cut, u"\n");
  }
  host_.append(line);
}

void CFindInFilesDlg::OnFind() {
  CYiiEd2* editor = host_.active_editor ? host_.active_editor() : nullptr;
  if (!editor) return;
  auto* text = kzui::find_control_as<QComboBox>(this, kFifText);
  auto* types = kzui::find_control_as<QComboBox>(this, kFifTypes);
  const std::string what = kzui::qstring_to_cp932(text->currentText());
  std::string stored_folder;
  const std::string where = SearchFolder(&stored_folder);
  const std::string which = kzui::qstring_to_cp932(types->currentText());
  const bool word = kzui::find_control_as<QCheckBox>(this, kFifWord)->isChecked();
  const bool match = kzui::find_control_as<QCheckBox>(this, kFifCase)->isChecked();
  host_.pane->clear();
  host_.append(host_.text(2876).toStdString() + "\r\n" + "\r\n");
  host_.pane->viewport()->repaint();
  // The control writes its result into a file of ours, named exactly; it
  // is read and removed here (no search for a file by name).
  char result[] = "/tmp/anafindXXXXXX";
  const int fd = ::mkstemp(result);
  if (fd >= 0) {
    ::close(fd);
    editor->FindAtFiles(what, where, which, match, word, std::string(result));
    std::string lines;
    if (kzsys::read_file(result, lines)) {
      // Lines of at most 512 characters with their line feed, each as
      // AppendFindResultLine takes it. A line shows in no more characters
      // than it has bytes: while the window's length, the lines held back
      // and the next one stay below the limit, no cut can come, and the
      // lines go into the window together.
      const std::string_view all(lines);
      size_t held = 0, held_bytes = 0;
      auto flush = [&] {
        if (held_bytes) host_.append(all.substr(held, held_bytes));
        held += held_bytes;
        held_bytes = 0;
      };
      for (size_t at = 0; at < all.size();) {
        const void* lf = std::memchr(all.data() + at, '\n', std::min<size_t>(all.size() - at, kResultPiece));
        const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - all.data()) + 1
                              : std::min(all.size(), at + kResultPiece);
        const size_t size = end - at;
        if (static_cast<size_t>(host_.pane->length()) + held_bytes + size < static_cast<size_t>(output_limit)) {
          held_bytes += size;
        } else {
          flush();
          AppendFindResultLine(all.substr(at, size));
          held = end;
        }
        at = end;
      }
      flush();
      host_.pane->scroll_to_end();
    }
    std::remove(result);
  }
  host_.histories->Add(FindHistory::kText, what);
  // The folder in the stored form (a typed relative one made absolute); a
  // folder without that form is searched but not kept.
  if (!stored_folder.empty()) host_.histories->Add(FindHistory::kFolder, stored_folder);
  host_.histories->Add(FindHistory::kType, which);
  WriteFindHistories();
  for (int id : {kFifText, kFifFolder, kFifTypes}) kzui::find_control_as<QComboBox>(this, id)->clear();
  LoadFindHistories();
}

}  // namespace kzanalyser

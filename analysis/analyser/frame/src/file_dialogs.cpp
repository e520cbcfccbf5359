// The add-files dialog and the file property sheet.
#include <sys/stat.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>

#include "kzanalyser/editor.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/project_pane.h"
#include "kzsys/drives.h"
#include "kzui/services.h"
#include "kzui/strings.h"

namespace kzanalyser {

namespace {
// The toolkit's name filters of a "text|patterns|..." filter string: it
// takes the patterns from the text's closing parentheses, blank-separated,
// so the ";"-separated patterns take their place there.
QStringList NameFilters(const QString& filter) {
  // For example, the text "Sources (*.c;*.h)" with the patterns *.c and *.h is cut at its last "("
  // and becomes "Sources (*.c *.h)". A text that does not end in ")" is kept whole and gets the
  // patterns added.
  QStringList filters;
  for (const auto& [text, patterns] : kzui::parse_file_filter(filter)) {
    QString shown = text.trimmed();
    const qsizetype open = shown.lastIndexOf('(');
    if (open >= 0 && shown.endsWith(')')) shown.truncate(open);
    filters << shown.trimmed() + QStringLiteral(" (") + patterns.join(' ') + ')';
  }
  return filters;
}

// The toolkit's own labels in the interface's language (it carries no
// Japanese of its own); TYPES names the type row.
void SetFileLabels(QFileDialog& d, const char* types_ja) {
  d.setLabelText(QFileDialog::LookIn, ui_text("Look in:", "ファイルの場所(&I):"));
  d.setLabelText(QFileDialog::FileName, ui_text("File &name:", "ファイル名(&N):"));
  d.setLabelText(QFileDialog::FileType, ui_text("Files of type:", types_ja));
}
}  // namespace

CFile95Dlg::CFile95Dlg(bool open, const QString& default_extension, const QString& file_name, const QString& filter,
                       QWidget* parent)
    : QFileDialog(parent) {
  setObjectName("file");
  // The native dialog has none of the child widgets looked up below, so the control ids depend on
  // the toolkit's own dialog.
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!default_extension.isEmpty()) setDefaultSuffix(default_extension);
  const QStringList filters = NameFilters(filter);
  if (!filters.isEmpty()) setNameFilters(filters);
  SetFileLabels(*this, "ファイルの種類(&T):");
  if (!file_name.isEmpty()) selectFile(file_name);
  setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
  if (auto* name = findChild<QLineEdit*>("fileNameEdit")) kzui::set_control_id(name, 1152);
  if (auto* types = findChild<QComboBox*>("fileTypeCombo")) kzui::set_control_id(types, 1136);
  if (auto* buttons = findChild<QDialogButtonBox*>("buttonBox")) {
    // The accept mode decides whether the box holds an Open or a Save button. The one that is
    // absent comes back null, and the other gets the OK id.
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Open)) kzui::set_control_id(ok, kzui::kIdOk);
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Save)) kzui::set_control_id(ok, kzui::kIdOk);
    if (QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel)) kzui::set_control_id(cancel, kzui::kIdCancel);
  }
}

void CFile95Dlg::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  // The toolkit sets its wording again when the dialog comes up.
  setLabelText(QFileDialog::Accept, QStringLiteral("OK"));
}

// Returns 1 with the path in its stored form, or 0 when the dialog was cancelled or gave no file.
// A cancelled run leaves path alone, while a file whose conversion comes out empty sets it to
// empty and also returns 0.
int CFile95Dlg::Run(std::string& path) {
  if (kzui::run_modal(this) != QDialog::Accepted || selectedFiles().isEmpty()) return 0;
  path = kzsys::from_native(kzui::qstring_to_path(selectedFiles().front()));
  return path.empty() ? 0 : 1;
}

CAddFilesDlg::CAddFilesDlg(QWidget* parent, AnaPrompts& prompts, const std::function<QString(int)>& text,
                           const QString& folder, int first_filter)
    : QFileDialog(parent), prompts_(prompts), text_(text) {
  setObjectName("760");
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::ExistingFiles);
  setAcceptMode(QFileDialog::AcceptOpen);
  setWindowTitle(text_(2229));
  setDirectory(folder);
  const QStringList filters = NameFilters(text_(2075));
  setNameFilters(filters);
  SetFileLabels(*this, "ファイルのタイプ(&T):");
  // An index outside the list leaves the toolkit's own choice of filter standing.
  if (first_filter >= 0 && first_filter < filters.size()) selectNameFilter(filters[first_filter]);
  auto* name = findChild<QLineEdit*>("fileNameEdit");
  auto* types = findChild<QComboBox*>("fileTypeCombo");
  auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
  auto* grid = qobject_cast<QGridLayout*>(layout());
  if (name) kzui::set_control_id(name, 1152);
  if (types) {
    kzui::set_control_id(types, 1136);
    // The activated signal comes from a choice by the user and not from selectNameFilter, so a
    // filter set by code does not clear the name.
    connect(types, &QComboBox::activated, this, [name](int) {
      if (name) name->clear();
    });
  }
  // The kind row under the type row, and the dialog's own buttons in place
  // of the toolkit's.
  auto* label = new QLabel(ui_text("File &kind:", "ファイルの種類(&K):"), this);
  kzui::set_control_id(label, 1237);
  auto* kinds = new QComboBox(this);
  kzui::set_control_id(kinds, 1236);
  // The row in the list is the id less 2740, and OnOk tests that row: its kind 4 is the text 2744.
  // Reordering these ids changes which kind is checked.
  for (int id = 2740; id <= 2745; ++id) kinds->addItem(text_(id));
  label->setBuddy(kinds);
  auto* ok = new QPushButton(kzui::framework_string(kzui::kStrOk), this);
  kzui::set_control_id(ok, 1239);
  ok->setDefault(true);
  auto* cancel = new QPushButton(kzui::framework_string(kzui::kStrCancel), this);
  kzui::set_control_id(cancel, 1238);
  if (buttons) {
    // The toolkit's buttons are collected before the dialog's own two are added. Otherwise
    // showEvent would disable and hide those as well.
    for (QAbstractButton* b : buttons->buttons()) toolkit_buttons_.push_back(b);
    // Buttons with the action role do not make the box send accepted or rejected, so a click is
    // handled by the connections below alone.
    buttons->addButton(ok, QDialogButtonBox::ActionRole);
    buttons->addButton(cancel, QDialogButtonBox::ActionRole);
  }
  if (grid) {
    // The row count is read once, before anything is added, so the label and the combo box share
    // the new last row.
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(kinds, row, 1);
  }
  connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
  connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void CAddFilesDlg::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  // The toolkit shows its own buttons again: they stay hidden and off.
  for (QAbstractButton* b : toolkit_buttons_) {
    b->setEnabled(false);
    b->hide();
  }
}

// Checks the chosen kind against the type row before the toolkit may accept. kind_index is set
// first, so it holds the latest choice even when the check refuses it.
void CAddFilesDlg::OnOk() {
  auto* kinds = kzui::find_control_as<QComboBox>(this, 1236);
  auto* types = kzui::find_control_as<QComboBox>(this, 1136);
  auto* name = kzui::find_control_as<QLineEdit>(this, 1152);
  kind_index = kinds ? kinds->currentIndex() : 0;
  const int filter = types ? types->currentIndex() : 0;
  if (kind_index == 4) {
    // Kind 4 goes only with the type rows 3 and 4. Row 3 passes without a look at the names, while
    // row 4 has the typed extensions checked too.
    bool fits = filter == 3 || filter == 4;
    if (fits && filter == 4 && name) {
      // Each extension typed: from a "." to the next blank or quote.
      const QString typed = name->text();
      // For "a.stk" "b.c" typed with their quotes, the first piece runs from 2 to 6 and is .stk,
      // which fits. The next runs from 10 to 12 and is .c, which ends the loop and brings the
      // message. Case does not matter, and a name without a dot passes.
      for (int at = typed.indexOf('.'); at >= 0 && fits; at = typed.indexOf('.', at + 1)) {
        int end = at;
        while (end < typed.size() && typed[end] != ' ' && typed[end] != '"') ++end;
        fits = typed.mid(at, end - at).compare(QStringLiteral(".stk"), Qt::CaseInsensitive) == 0;
      }
    }
    if (!fits) {
      prompts_.Box(0x40, 2746, text_(2746).toStdString());
      // Returning without accept() keeps the dialog open with the user's entries.
      return;
    }
  }
  // The toolkit does its own checks here and may still keep the dialog open, for instance when a
  // typed file does not exist.
  accept();
}

// Returns 1 with the chosen files in place of the old contents of paths. A cancelled run returns 0
// and leaves paths as it was.
int CAddFilesDlg::Run(std::vector<std::string>& paths) {
  if (kzui::run_modal(this) != QDialog::Accepted) return 0;
  paths.clear();
  for (const QString& f : selectedFiles()) paths.push_back(kzsys::from_native(kzui::qstring_to_path(f)));
  return 1;
}

// Fills the %d fields of the format from left to right with the date and time. For 5 March 2024,
// 14:07, "%d/%02d/%02d %02d:%02d" gives "2024/03/05 14:07". When month_first is _ON_, in either
// case, the values start with month, day and year, so the format must have its fields in that
// order too.
QString FormatFileTime(const QString& format, const QString& month_first, const struct tm& t) {
  const bool us = month_first.compare(QStringLiteral("_ON_"), Qt::CaseInsensitive) == 0;
  // struct tm counts years from 1900 and months from 0.
  const int y = t.tm_year + 1900, mo = t.tm_mon + 1;
  const int values[6] = {us ? mo : y, us ? t.tm_mday : mo, us ? y : t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  QString out;
  int next = 0;
  for (int i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    int j = i + 1;
    // The leading 0 selects zero padding and is then read again as a digit of the width, which it
    // does not change: "%02d" gives width 2.
    const bool zero = j < format.size() && format[j] == '0';
    int width = 0;
    while (j < format.size() && format[j].isDigit()) width = width * 10 + format[j++].digitValue();
    // Besides a field that is not a decimal one, this catches a lone "%" at the end and a seventh
    // %d, for which no value is left.
    if (j >= format.size() || format[j] != 'd' || next >= 6) {
      out += format.mid(i, j - i + 1);  // not ours: kept as it stands
      i = j;
      continue;
    }
    // The width is a minimum: a longer value is not cut, so 2024 in a field of width 2 stays 2024.
    out += QString::number(values[next++]).rightJustified(width, zero ? QChar('0') : QChar(' '));
    i = j;
  }
  return out;
}

// The page keeps the member pointer and reads it only in on_init_dialog, so the member must live
// until then. It may be null.
CFilePropertyPage::CFilePropertyPage(const CSourcePathInfo* member, const std::function<QString(int)>& text)
    : kzui::PropertyPage(ui_text("General", "全般")), member_(member), text_(text) {
  setObjectName("722");
}

// Creates the controls empty. on_init_dialog finds them again by these ids and uses the results
// unchecked, so the ids must match in both methods.
void CFilePropertyPage::build() {
  auto* grid = new QGridLayout(this);
  auto* icon = new QLabel(this);
  kzui::set_control_id(icon, 1198);
  auto* name = new QLineEdit(this);
  name->setReadOnly(true);
  name->setMinimumWidth(320);
  kzui::set_control_id(name, 1196);
  auto* kind = new QLabel(this);
  kzui::set_control_id(kind, 1200);
  auto* time = new QLabel(this);
  kzui::set_control_id(time, 1197);
  grid->addWidget(icon, 0, 0);
  grid->addWidget(name, 0, 1);
  grid->addWidget(new QLabel(ui_text("Kind:", "種類:"), this), 1, 0);
  grid->addWidget(kind, 1, 1);
  grid->addWidget(new QLabel(ui_text("Modified:", "更新日時:"), this), 2, 0);
  grid->addWidget(time, 2, 1);
  grid->setRowStretch(3, 1);
}

bool CFilePropertyPage::on_init_dialog() {
  struct Kind {
    int kind, icon, text;
  };
  static const Kind kinds[] = {{0, 501, 2650}, {1, 500, 2649}, {2, 520, 2653}, {3, 504, 2652}, {4, 510, 2651}};
  // These values remain for a null member or a kind that is not in the table. Kind 1, for example,
  // replaces them with icon 500 and text 2649.
  int icon = 505, kind_text = 2655;
  for (const Kind& k : kinds)
    if (member_ && member_->kind == k.kind) icon = k.icon, kind_text = k.text;
  auto* name = kzui::find_control_as<QLineEdit>(this, 1196);
  name->setText(member_ ? QString::fromStdString(kzsys::shown_path(member_->full_path)) : text_(2585));
  // Setting text leaves the cursor at its end, which would show the tail of a long path. Position
  // 0 brings its beginning into view.
  name->setCursorPosition(0);
  name->deselect();
  auto* image = kzui::find_control_as<QLabel>(this, 1198);
  image->setPixmap(ResourceIcon(icon).pixmap(32, 32));
  // A pixmap does not tell which resource it came from, so the icon's number is kept as the
  // accessible name.
  image->setAccessibleName(QString::number(icon));
  kzui::find_control_as<QLabel>(this, 1200)->setText(text_(kind_text));
  QString when;
  struct stat st {};
  // The stored path is converted to a native one for the call. If there is no member or stat
  // fails, the time stays blank and the page still opens.
  if (member_ && ::stat(kzsys::to_native(member_->full_path).c_str(), &st) == 0) {
    struct tm local {};
    localtime_r(&st.st_mtime, &local);
    when = FormatFileTime(text_(2583), text_(2584), local);
  }
  kzui::find_control_as<QLabel>(this, 1197)->setText(when);
  return true;
}

}  // namespace kzanalyser

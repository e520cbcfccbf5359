// Dialog 710: the information of one function.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "kzanalyser/frame_dialogs.h"
#include "kzanalyser/model.h"
#include "kzsys/drives.h"

namespace kzanalyser {

namespace {

// Numbers that tie the fields made in build() to the values set in on_init_dialog(); the order on
// the screen comes from the rows there and not from these.
constexpr int kNameField = 808, kLanguageField = 809, kSizeField = 810, kSourceField = 811, kTimeField = 812;

}  // namespace

std::string FunctionInfoTime(const std::string& source, const std::string& format, const std::string& unknown) {
  struct stat st {};
  // Four cases end in the unknown text: no source name, a file that cannot be asked for its time,
  // a time that has no local form, and a format that gives no text or more than the buffer holds,
  // where strftime returns 0.
  if (source.empty() || ::stat(kzsys::to_native(source).c_str(), &st) != 0) return unknown;
  std::tm local{};
  const time_t t = st.st_mtime;
  if (!::localtime_r(&t, &local)) return unknown;
  char buf[256];
  const size_t n = std::strftime(buf, sizeof buf, format.c_str(), &local);
  return n ? std::string(buf, n) : unknown;
}

// The record starts with its own length as a 32-bit number, and the size lies in bytes 28 to 31. A
// record of length 28 ends before them and gives 0; from 32 on the size is read. memcpy is used
// because the record need not be aligned for an integer.
int32_t FunctionInfoSize(const AnaFunction& f) {
  if (!f.item) return 0;
  int32_t length = 0, size = 0;
  std::memcpy(&length, f.item, 4);
  if (length < 32) return 0;
  std::memcpy(&size, f.item + 28, 4);
  return size;
}

CFuncInfoDlg::CFuncInfoDlg(QWidget* parent, const AnaFunction& f, std::function<QString(int)> text)
    : kzui::Dialog(parent), function_(f), text_(std::move(text)) {
  setObjectName("710");
  setWindowTitle(ui_text("Function Information", "関数情報"));
}

void CFuncInfoDlg::build() {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  struct Row {
    int id;
    const char *en, *ja;
  };
  static const Row rows[] = {{kSourceField, "Source file:", "ソースファイル:"},
                             {kNameField, "Function:", "関数名:"},
                             {kLanguageField, "Language:", "言語:"},
                             {kSizeField, "Size:", "サイズ:"},
                             {kTimeField, "Modified:", "更新日時:"}};
  int r = 0;
  for (const Row& row : rows) {
    auto* field = new QLineEdit(this);
    field->setReadOnly(true);
    // Paths and function names get the wider field.
    field->setMinimumWidth(row.id == kSourceField || row.id == kNameField ? 380 : 160);
    // on_init_dialog() finds the field by this id and uses the result without a test, so each id
    // set there needs a row here.
    kzui::set_control_id(field, row.id);
    grid->addWidget(new QLabel(ui_text(row.en, row.ja), this), r, 0);
    grid->addWidget(field, r++, 1);
  }
  layout->addLayout(grid);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_button());
  layout->addLayout(buttons);
}

bool CFuncInfoDlg::on_init_dialog() {
  auto set = [this](int id, const std::string& t) {
    kzui::find_control_as<QLineEdit>(this, id)->setText(QString::fromStdString(t));
  };
  set(kSourceField, std::string(function_.source_name));
  set(kNameField, function_.name);
  set(kLanguageField, "C");
  set(kSizeField, std::to_string(FunctionInfoSize(function_)));
  set(kTimeField, FunctionInfoTime(std::string(function_.source_name), text_(2638).toStdString(),
                                   text_(2639).toStdString()));
  return true;
}

}  // namespace kzanalyser

#include <QCheckBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

#include "kzanalyser/main_frame.h"
#include "kzsys/drives.h"

namespace kzanalyser {

namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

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
  if ((kind & 0x0F) == 0 && (kind & 0xF0) == 0x20) box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  switch (box.exec()) {
    case QMessageBox::Yes: return 6;
    case QMessageBox::No: return 7;
    case QMessageBox::Cancel: return 2;
    default: return 1;
  }
}

int QtProjectUi::Run(int kind, const std::string& text, const std::string& lines, bool show_check, bool& checked) {
  QMessageBox box(parent_);
  box.setObjectName("726");
  box.setWindowTitle("anaview");
  box.setText(qs(text));
  box.setDetailedText(qs(lines));
  QCheckBox* check = nullptr;
  if (show_check) box.setCheckBox(check = new QCheckBox(QObject::tr("Do not show again")));
  box.setStandardButtons((kind & 0xF0) == 0x20 ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
  const int r = box.exec();
  if (check) checked = check->isChecked();
  return r == QMessageBox::Yes ? 6 : r == QMessageBox::No ? 7 : 1;
}

int QtProjectUi::ChooseProject(const std::vector<std::string>& names, std::string& chosen) {
  QStringList items;
  for (const std::string& n : names) items << qs(n);
  bool ok = false;
  const QString c = QInputDialog::getItem(parent_, "anaview", QString(), items, 0, false, &ok);
  if (!ok) return 0;
  chosen = c.toStdString();
  return 1;
}

int QtProjectUi::ChooseFile(const std::string& filter, std::string& path) {
  // "Name (*.x)|*.x|...||" as Qt filters.
  QStringList parts = qs(filter).split('|', Qt::SkipEmptyParts);
  QStringList filters;
  for (int i = 0; i < parts.size(); i += 2) filters << parts[i];
  const QString chosen = QFileDialog::getOpenFileName(parent_, "anaview", QString(), filters.join(";;"));
  if (chosen.isEmpty()) return 0;
  path = kzsys::from_native(chosen.toStdString());
  return 1;
}

}  // namespace kzanalyser

// CCompEnvDlg (718): a compiler's installation folder, include folders and
// environment variables (NAME=VALUE rows). OK checks that the folder holds
// the kind's driver in bin/ and rewrites both lists; Cancel leaves them.
#pragma once

#include <QString>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kzui/dialog.h"

class QListWidget;

namespace kzanalyser {

// The first row whose text starts with name (case ignored) and ends there
// or goes on with "="; -1 when none does.
int FindVariableRow(const QListWidget* list, const QString& name);

class CCompEnvDlg : public kzui::Dialog {
 public:
  explicit CCompEnvDlg(QWidget* parent);

  // Set by the caller before do_modal (folder as the person's path);
  // folder, and stored (its stored form), are taken back after OK. The
  // include folders are kept in the stored form and shown as paths.
  QString folder;
  std::string stored;
  std::vector<std::string>* includes = nullptr;
  std::vector<std::string>* environment = nullptr;
  int kind = -1;
  bool english = true;
  // The program's strings and boxes (type, id, text; the answer).
  std::function<QString(int)> text;
  std::function<int(uint32_t type, int id, const QString& text)> box;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void SetButtons();
  void OnSet();
  void OnBrowse();
  int Box(uint32_t type, int id, const QString& arg);
  QListWidget* list_ = nullptr;
  // Each environment entry as shown, with its stored form.
  std::map<QString, std::string> shown_environment_;
};

}  // namespace kzanalyser

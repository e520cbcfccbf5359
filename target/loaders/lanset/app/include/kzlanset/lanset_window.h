// lanset's window on Qt: the main frame (menu 100, tool bar, status bar,
// title "LAN Address"), the form 1001 with the model list, the MAC kind,
// the address fields and the three commands, the communication dialog
// 1002 and the version box 1000, over kz_lanset's engine. Messages go
// through a seam so that tests see them.
#pragma once

#include <QDialog>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kzlanset/lanset.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QPushButton;

namespace kzlanset {

// The program's texts: Japanese built in, English from lanset.en.txt.
class LansetTexts {
 public:
  LansetTexts();
  bool LoadEnglish(const std::string& path);
  QString Text(int id) const;

 private:
  std::map<int, std::string> texts_;
};

// The help file chosen at start-up: "lanset.HLP" in the program's folder
// for the Japanese texts, "lansetE.HLP" for the English ones.
std::string LansetHelpFile(const std::string& program, bool english);

// A message box (information or warning) with OK.
using LansetMessage = std::function<void(int id, const QString& text)>;

class CommDialog : public QDialog {
 public:
  // capability: 0 serial, LAN and USB; 1 no serial; 2 serial and USB; 3 serial only.
  CommDialog(const LansetTexts& texts, LanSettings& settings, const LanModelEntry* model, QWidget* parent);
  void accept() override;

 private:
  void Choose(int kind);
  LanSettings& settings_;
  int kind_;
  QRadioButton *serial_, *usb_, *lan_;
  QComboBox *baud_, *port_;
  QLineEdit* host_;
  QWidget *serialGroup_, *hostGroup_;
};

class LansetWindow : public QMainWindow {
 public:
  // root: the definition root (the tool root's lib/).
  LansetWindow(const LansetTexts& texts, std::string root, std::string usbLibrary, LansetMessage message);
  // Reads the model list; false after message 8010 (no definition file)
  // or 8009 (the window closes), whose text startFailure() then gives.
  bool LoadModels();
  const QString& startFailure() const { return startFailure_; }
  // The model list and the list 3031 (the last named model chosen).
  void SetModels(std::vector<LanModelEntry> models);
  LanSettings& settings() { return settings_; }
  void Read();
  void Set();
  void Communication();
  void About();
  bool readDone() const { return readDone_; }

 private:
  void ChooseModel();
  void ShowRecord();
  void ChooseKind(int kind);
  void UpdateCommands();
  QLineEdit* Edit(int id);

  const LansetTexts& texts_;
  std::string root_;
  LansetMessage message_;
  QString startFailure_;
  LanSettings settings_;
  QComboBox* models_ = nullptr;
  QRadioButton *universalKind_ = nullptr, *localKind_ = nullptr;
  std::map<int, QWidget*> controls_;
  std::map<int, QAction*> actions_;
  bool readDone_ = false;
};

}  // namespace kzlanset

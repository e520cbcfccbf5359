// boardprog's window on Qt: the frame (menus 32768/32769, tool bar, status
// bar, busy cursor) with the form 1002 (load file, ICE, area and port, the
// link), the progress window 1004, the initialisation window 1005, the
// completion dialog 1003 and the About box 1000, over the load engine.
// Boxes and the file dialog go through a seam so that tests answer them.
#pragma once

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kzboardprog/form_data.h"
#include "kzboardprog/load_engine.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
namespace kztgtboot {
class ProgressDialog;
}
class QDialog;
class QLabel;
class QTreeWidget;

namespace kzboardprog {

class BoardUi {
 public:
  virtual ~BoardUi() = default;
  virtual void message(int id, const std::string& text) = 0;
  virtual bool ask(int id, const std::string& text) = 0;
  // The file dialog: a path, or empty for Cancel.
  virtual std::string openFile(const std::string& directory) = 0;
  // The modal completion dialog 1003.
  virtual void completed() = 0;
};

class BoardprogWindow;

// The detailed setup dialog 1006: the file's information, the board's
// registration list 2034 and its context menu 131.
class DetailDialog : public QDialog {
 public:
  DetailDialog(BoardprogWindow& window, TextOf text);
  void GetFileInformation();
  void GetEntryInformation();
  // The list's rows as shown, and the selection (-1 none).
  std::vector<DetailRow> Rows() const;
  void Select(int row);
  void DoubleClick(int row);
  DetailMenuState MenuState() const;
  void Menu(int command);

 private:
  const DetailRow* Selected() const;
  BoardprogWindow& w_;
  TextOf text_;
  QTreeWidget* list_;
  std::vector<DetailRow> rows_;
  int selected_ = -1;
};

// The help file: the framework's help path (the program's path with its
// extension replaced by ".HLP") with "e" put before a ".hlp" extension of
// any case unless the language id's primary language is Japanese.
std::string FrameworkHelpPath(const std::string& program);
std::string HelpFilePath(const std::string& framework_help, uint16_t language_id);

// The document named on the command line as the framework takes it: the
// first argument that starts with neither '-' nor '/' (empty when none).
std::string DocumentArgument(const std::vector<std::string>& args);

class BoardprogWindow : public QMainWindow, public Asker, public Progress, public MessageSink {
 public:
  // root: the tool root's lib/; the registry section root is
  // HKEY_CURRENT_USER\Software\Korvane\Veltrix\boardprog.
  BoardprogWindow(TextOf text, std::string root, const CommandLine& line, BoardUi& ui, kzsys::Sleeper& sleeper);
  ~BoardprogWindow() override;
  // The first display; false after 9023 (no definition file) or 8018 (the
  // window closes), whose text startFailure() then gives.
  bool FirstDisplay();
  const std::string& startFailure() const { return startFailure_; }
  // Opens the command line's document, which holds nothing: the file must
  // be readable, and then heads the framework's recent-file list ("Recent
  // File List", "File1" to "File4"), which the program shows nowhere.
  // False after message 9022 (the program ends).
  bool OpenDocument(const std::string& path);
  CLoadEngine& engine() { return *engine_; }
  void Start();
  void ChooseFile();
  void AllErase();
  void ChangeIce(const QString& name);
  void ChangeLink(int kind);
  void ChangeFile(const QString& path);
  int linkKind() const { return linkKind_; }
  void About();
  void Detail();
  // What the detailed dialog shares with the form.
  int fileKind() const { return fileKind_; }
  void setFileKind(int kind) { fileKind_ = kind; }
  int area() const;
  void setArea(int area);
  void setPort(int port);
  std::string iceName() const;
  std::string loadFile() const;
  void ApplyLinkSettings() { ApplyLink(); }
  BoardUi& ui() { return ui_; }
  // The window's left and top to "POSITION" unless it is minimised: at its
  // close, and at an end from outside (a signal), which closes nothing.
  void SavePlacement();

 protected:
  // The window's left and top go to "POSITION" unless it is minimised.
  void closeEvent(QCloseEvent* e) override;

 private:
  // Asker, Progress, MessageSink of the engine.
  bool ask(int id, const std::string& text) override { return ui_.ask(id, text); }
  void message(int id, const std::string& text) override { ui_.message(id, text); }
  void open(const std::string& text) override;
  void set(int percent) override;
  bool abortPressed() override;
  void close() override;
  void completed() override { ui_.completed(); }
  void initWaitOpen() override;
  void initWaitClose() override;

  void LinkRule();
  void IceRule(bool change);
  void KnownPreset();
  void FileRule();
  void PortAreaVisible(bool shown, bool enabled);
  const IceListEntry* Ice() const;
  void ApplyLink();
  void Save();
  std::string Setting(const char* section, const std::string& key) const;
  void WriteSetting(const char* section, const std::string& key, const std::string& value);
  // Runs a group of WriteSetting calls as one write of the settings; a
  // failure is told once (9024, naming the settings file and its cause).
  void WriteSettings(const std::function<void()>& writes);
  void SaveForm();
  std::string settingError_;  // the first failed write of the group
  void History(QComboBox* box, const QString& text);
  QWidget* C(int id) { return controls_[id]; }

  TextOf text_;
  std::string root_;
  CommandLine line_;
  BoardUi& ui_;
  std::unique_ptr<CLoadEngine> engine_;
  DefinitionTables tables_;
  std::vector<KnownLoadFile> known_;
  std::string startFailure_;
  std::map<int, QWidget*> controls_;
  QComboBox *file_ = nullptr, *ice_ = nullptr, *baud_ = nullptr, *com_ = nullptr, *host_ = nullptr;
  QLineEdit *area_ = nullptr, *port_ = nullptr;
  QRadioButton *rs_ = nullptr, *lan_ = nullptr, *usb_ = nullptr;
  int linkKind_ = 0, fileKind_ = 0;
  bool busy_ = false;
  std::unique_ptr<QDialog> progress_, initWait_;
  kztgtboot::ProgressDialog* bar_ = nullptr;  // the progress window while open
  // The last pass of the event loop for the engine's abort question.
  uint64_t lastEvents_ = 0;
  static constexpr uint64_t kEventsEveryMs = 10;
};

}  // namespace kzboardprog

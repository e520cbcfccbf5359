// anaview's own dialogs: the find-text dialog of the views (706), the
// message window's modeless find window (713) with its searcher, the new
// project folder dialog (709), the project choice of a workspace import
// (762), and the splash window. Boxes go through the program's prompts.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kzui/dialog.h"

namespace kzui {
class LineListView;
}

namespace kzanalyser {

class AnaPrompts;

// A dialog text in the interface's language (kzui's, which the main frame
// sets from the start-up's choice).
QString ui_text(const char* english, const char* japanese);

struct AnaFunction;

// Dialog 710: the selected function's source (811), name (808), language
// (809, always "C"), size (810: the int32 at byte 28 of its function entry)
// and its source's modification time (812) in the form of string 2638, or
// string 2639 when the file's status cannot be read.
class CFuncInfoDlg : public kzui::Dialog {
 public:
  CFuncInfoDlg(QWidget* parent, const AnaFunction& f, std::function<QString(int)> text);

 protected:
  void build() override;
  bool on_init_dialog() override;

 private:
  const AnaFunction& function_;
  std::function<QString(int)> text_;
};
// Its time field (format: strftime's) and size field.
std::string FunctionInfoTime(const std::string& source, const std::string& format, const std::string& unknown);
int32_t FunctionInfoSize(const AnaFunction& f);

// Dialog 706: the text to find, the direction (0 backwards 827, 1 forwards
// 828; -1 until set, shown as forwards) and the case choice (830). The
// caller sets the fields, runs it and reads them back after OK.
class CFindTextDlg : public kzui::Dialog {
 public:
  explicit CFindTextDlg(QWidget* parent = nullptr);
  int match_case = 0;
  QString first_label, second_label;  // replace 827's and 828's texts when set
  int direction = -1;
  QString find_text;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void do_data_exchange(kzui::DataExchange& dx) override;
};

// The message window's search: FindNext from the character after the
// selection's start, FindPrevious from the one before it, each trying once
// more from the other end; a match is selected. 1 when found.
class CRichTextSearcher {
 public:
  explicit CRichTextSearcher(kzui::LineListView* window) : window_(window) {}
  virtual ~CRichTextSearcher() = default;
  virtual int FindPrevious(const QString& text, bool match_case);
  virtual int FindNext(const QString& text, bool match_case);

 private:
  // The match selected and in view, as a caret set after it.
  void Select(int at, int length);
  kzui::LineListView* window_;
};

// Window 713, modeless over the message window: the text (908), match case
// (890), up or down (909, 910), find (912) and close (913). Its requests
// go to the owner as message 2042 does: 912 to search, 913 to close.
class CMessageFindDlg : public kzui::Dialog {
 public:
  CMessageFindDlg(QWidget* owner, AnaPrompts& prompts, std::function<QString(int)> text,
                  std::function<int(int)> request);
  int match_case = 0;
  QString search_text;
  int direction = 1;  // 0 up, 1 down

 protected:
  void build() override;
  bool on_init_dialog() override;
  void do_data_exchange(kzui::DataExchange& dx) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void OnFind();
  AnaPrompts& prompts_;
  std::function<QString(int)> text_;
  std::function<int(int)> request_;
};

// Dialog 709: the folder of a new project. It opens on the current folder
// (message 2206 and the default folder when that cannot be read); the
// folder text follows the typed name; OK refuses a name with one of
// / * ? " < > | \ : (2493) or an empty one (2204) and makes the folder
// (2205 when it cannot). Paths are Windows texts.
class CNewProjectFolderDlg : public kzui::Dialog {
 public:
  CNewProjectFolderDlg(QWidget* parent, AnaPrompts& prompts, const std::function<QString(int)>& text,
                       std::string default_folder);
  std::string folder, name, base, last_name;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void NameEdited(const QString& typed);
  void Browse();
  AnaPrompts& prompts_;
  std::function<QString(int)> text_;
  std::string default_folder_;
};

// Dialog 762: the projects of a workspace's "PrjInfo" section ("Count",
// "Active", "PrjInfo-<n>"), the active one selected. After OK the chosen
// name (empty when none is selected).
class CSelectIdeProjectDlg : public kzui::Dialog {
 public:
  CSelectIdeProjectDlg(QWidget* parent, std::vector<std::string> names, std::string active);
  std::string GetSelectedProject() const { return selected_; }

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  std::vector<std::string> names_;
  std::string active_, selected_;
};

// The splash: a borderless top-most window that shows picture 300, then,
// 1500 ms later, picture 321 (Japanese interface) or 322, and closes itself
// 1500 ms after that. The event loop goes on meanwhile.
class CSplash : public QWidget {
 public:
  explicit CSplash(bool japanese_ui, QWidget* parent = nullptr);
  // Shows the first picture and starts the timers.
  void Start();
  // The picture shown: 300, 321 or 322; 0 once closed.
  int picture() const { return picture_; }
  std::function<void()> on_closed;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool japanese_;
  int picture_ = 0;
  QTimer timer_;
};

}  // namespace kzanalyser

#include <QAbstractButton>
#include <QFileDialog>

#include "kzanalyser/model.h"
#include "kzui/sheet.h"

namespace kzanalyser {

// The add-files dialog (760): a multiple-selection open dialog of the
// toolkit's own (not the system's) with the file-kind box (1236, label
// 1237) and its own OK (1239) and Cancel (1238) in place of the dialog's;
// the name box is 1152, the type box 1136. OK with the stack information
// kind (4) refuses (2746, the dialog stays) a type other than 3 or 4 and,
// with type 4, a typed name whose extension is not ".stk". A type change
// empties the name.
// The plain open and save dialog of the frame and the views: the toolkit's
// own file dialog whose accept button reads "OK" (IDOK) in place of the
// open or save wording. filter: "Name|*.x;*.y|...||".
class CFile95Dlg : public QFileDialog {
 public:
  CFile95Dlg(bool open, const QString& default_extension, const QString& file_name, const QString& filter,
             QWidget* parent);
  // The chosen path (Windows text) after a run that returned 1.
  int Run(std::string& path);

 protected:
  void showEvent(QShowEvent* event) override;
};

class CAddFilesDlg : public QFileDialog {
 public:
  CAddFilesDlg(QWidget* parent, AnaPrompts& prompts, const std::function<QString(int)>& text,
               const QString& folder, int first_filter);
  int kind_index = 0;
  // The chosen files (Windows texts) after a run that returned 1.
  int Run(std::vector<std::string>& paths);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnOk();
  AnaPrompts& prompts_;
  std::function<QString(int)> text_;
  std::vector<QAbstractButton*> toolkit_buttons_;
};

// The file property sheet with its one page (722): name (1196), kind icon
// (1198) and text (1200), the last-write time (1197). OK only.
class CFilePropertyPage : public kzui::PropertyPage {
 public:
  CFilePropertyPage(const CSourcePathInfo* member, const std::function<QString(int)>& text);

 protected:
  void build() override;
  bool on_init_dialog() override;

 private:
  const CSourcePathInfo* member_;
  std::function<QString(int)> text_;
};

// The time text of the page: the format of string 2583 with month, day,
// year, hour, minute, second when 2584 is "_ON_" (any case), else year
// first. Only %d conversions (with flags and width) and %% are taken.
QString FormatFileTime(const QString& format, const QString& month_first, const struct tm& t);

}  // namespace kzanalyser

namespace kzsettings {
class Profile;
}

namespace kzanalyser {

class CYiiEd2;
class FindHistory;

// What the find-in-files dialog uses of the main window.
struct FindInFilesHost {
  FindHistory* histories = nullptr;
  kzsettings::Profile* profile = nullptr;
  std::string current_folder;            // the application's (Windows text)
  std::function<CYiiEd2*()> active_editor;  // the active view's control, null without one
  kzui::LineListView* pane = nullptr;         // the message window
  std::function<void(std::string_view)> append;  // text with its CR LF, normal format
  std::function<QString(int)> text;
};

// Dialog 763: the text (1288), folder (1286, browse 1289) and file types
// (1287) with their histories ("IntEditor\Find\String|Directory|FileType",
// "Index#n", 16 each), whole words (1283) and case (1284); Find (1285)
// lets the active view's editor control search and copies its result file
// into the message window under string 2876. The dialog stays open.
class CFindInFilesDlg : public kzui::Dialog {
 public:
  explicit CFindInFilesDlg(QWidget* parent, FindInFilesHost host);
  int32_t output_limit = 0xFFFFF;
  void LoadFindHistories();
  void ReadFindHistories();
  void WriteFindHistories();
  // One result line into the message window; the first third of the
  // window's text goes when the limit would be reached.
  void AppendFindResultLine(std::string_view line);

 protected:
  void build() override;
  bool on_init_dialog() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateFind(const QString& text);
  void OnFind();
  // The folder box's text as the native folder to search, and in the
  // stored form the history keeps ("" when it has none).
  std::string SearchFolder(std::string* stored = nullptr) const;
  void OnBrowse();
  FindInFilesHost host_;
};

}  // namespace kzanalyser

#include "kzanalyser/project.h"

namespace kzanalyser {

// One compiler's state in the analysis option dialog.
struct CompilerDialogState {
  CompilerDialogState(int kind, int created) : kind(kind), creation(created) {}
  int32_t kind, cpu_index = 0, halda_model = 0, halda_ram_const = 0, language_level = 0, further = 0, creation;
};

// Dialog 705: the compiler (1199: KZ, KZ-V, ANSI), its chip family (1282)
// and CPU (918, editable), the language level (822), stack calculation
// (835), the inline size limit (839, 0 to 32767) and the warning level
// (847). The ANSI compiler clears and disables the stack calculation and
// fixes the language level at entry 2; another compiler restores the
// stack state. OK puts a new CPU name at the top of the list (a first
// entry that is not the compiler's default CPU goes first) and hands the
// option set copies back to the project.
class CAnalysisOptionDlg : public kzui::Dialog {
 public:
  CAnalysisOptionDlg(QWidget* parent, AnaProjectApp& app, int32_t& inline_limit);
  // The CPU name check of the compiler options; until those come, any
  // non-empty name.
  std::function<bool(int kind, const std::string& cpu)> cpu_valid = [](int, const std::string& cpu) {
    return !cpu.empty();
  };
  // Button 919: the preprocessor sheet over the working block of the
  // compiler shown (after the CPU name check).
  std::function<void(CAnalysisOptionDlg& dialog, int kind, CompilerOptionSet& set)> compiler_options;
  // What the sheet reads of the dialog: the language level (822), the
  // chip family's position (1282) and texts of 1282 and 918.
  int language_level() const;
  int chip_index() const;
  std::string chip_text() const, cpu_text() const;

 protected:
  void build() override;
  bool on_init_dialog() override;
  void on_ok() override;

 private:
  void CompilerChanged(int position);
  void FillChipAndCpu();
  void StoreCurrent();
  CompilerDialogState& StateOf(int kind);
  AnaProjectApp& app_;
  int32_t& inline_limit_;
  std::unique_ptr<CompilerDialogState> states_[5];
  CompilerOptionSet copies_[5];
  int current_ = 0;
  int saved_stack_ = 0;
};

}  // namespace kzanalyser

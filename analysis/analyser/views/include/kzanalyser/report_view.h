// The text report windows: one read-only text view for the nine reports
// (only the arrow keys reach the text; the cross reference swallows only
// Delete), with the find of dialog 706, the context sub-menus of menu 103,
// the jump to the file and line a line names, and printing.
#pragma once

#include <QPlainTextEdit>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kzanalyser/model.h"
#include "kzanalyser/report_rules.h"
#include "kzanalyser/reports.h"

class QPoint;
class QTextCharFormat;

namespace kzprint {
class PrintSurface;
}

namespace kzanalyser {

inline constexpr int kMsgFindTextEmpty = 2002;
inline constexpr int kMsgFindNotFound = 2082;

// What a report asks of the program.
class ReportHost {
 public:
  virtual ~ReportHost() = default;
  virtual std::string Text(int id) = 0;
  virtual int Box(int kind, int id, const std::string& text) = 0;
  // Dialog 706 over the values; false on Cancel (down: 1 downward).
  virtual bool FindDialog(std::string& text, int& match_case, int& down) = 0;
  virtual void OpenFileAtLine(const std::string& file, int32_t line) = 0;
  // The sub-menu of menu 103 at the point, its commands to the view.
  virtual void ContextMenu(int submenu, const QPoint& global) = 0;
  // 32892: the logic chart of the function.
  virtual void LogicChart(AnaFunction* f) = 0;
  // The static check's save name (proposed: the document's title); false
  // on Cancel.
  virtual bool SaveFileName(const std::string& proposed, std::string& native_path) {
    (void)proposed, (void)native_path;
    return false;
  }
  // The main frame's printing flag: set while a report prints or is
  // previewed (closing the main window then closes the preview first).
  virtual void FramePrinting(bool on) { (void)on; }
};

inline constexpr uint32_t kCmdFileSave = 57603, kCmdFileSaveAs = 57604, kCmdHelp = 57670;

class CReportView : public QPlainTextEdit {
 public:
  // text: the report (code page 932, CR LF line ends); f: the function of
  // the summary, cross reference or argument graph (null for the others).
  CReportView(ReportKind kind, const std::string& text, AnaFunction* f, ReportHost& host, bool japanese,
              QWidget* parent = nullptr);

  ReportKind kind() const { return kind_; }
  AnaFunction* function() const { return function_; }
  // Replaces the text (the inline check and cross reference rebuild).
  void SetReportText(const std::string& text);
  // The argument graph's headings: drawn blue, and the places its jumps
  // go by.
  void SetArgumentGraphHeadings(const ArgumentGraphLines& headings);

  // The cross reference's four tables (identifiers, types, macros, files):
  // which have rows, which are shown, and the text of the shown ones with
  // the byte ranges of its headings (drawn bold and blue, in the Japanese
  // interface in "ＭＳ ゴシック"). The text is shown again.
  using TableText = std::function<std::string(const bool shown[4], std::vector<TextRange>& headings)>;
  void SetTables(const bool rows[4], TableText show);
  bool CommandChecked(uint32_t id) const;

  static bool HandlesCommand(uint32_t id) {
    return id == 32914 || id == 32915 || id == 32921 || id == 32916 || id == 32896 || id == 32924 || id == 32923 || id == 32892 || id == 57635 || id == 57637 || id == 57634 ||
           id == 57607 || id == 57608 || id == 57609;
  }
  // The commands of this report: HandlesCommand's, the logic chart only
  // in the argument graph, the summary and the cross reference, the tables
  // only in the cross reference, and the static check's save, save as and
  // help.
  bool Handles(uint32_t id) const;
  bool OnCommand(uint32_t id);
  bool CommandEnabled(uint32_t id) const;
  // Find next from the selection (down or up); 1 when found.
  int FindNext(bool down);
  // The double-click on line index (from 0): its jump.
  void JumpAtLine(int index);
  // The context menu at the point.
  void ContextMenuAt(const QPoint& global);
  // Prints onto the surface (margins 1000, 1000, 1000, 500 twips); the
  // pages announced.
  int Print(kzprint::PrintSurface& surface);
  // The static check's save: the shown text (code page 932, CR LF line
  // ends) by temp+rename; 0 after the file error's box.
  int SaveText(const std::string& native_path);
  // The file the static check was saved to (empty before the first save).
  const std::string& saved_path() const { return saved_path_; }
  // Between the start and the end of a print job or a preview.
  bool printing() const { return printing_; }
  int32_t LineCount() const;
  // The line of a caret position (from 0).
  int LineOf(int position) const;

  std::string find_text;
  int match_case = 0, search_down = 1;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void insertFromMimeData(const QMimeData*) override {}

 private:
  static int TableOf(uint32_t id);
  ReportKind kind_;
  AnaFunction* function_;
  bool rows_[4] = {}, shown_[4] = {};
  TableText show_;
  // Shows the cross reference's shown tables with their headings' format.
  void ShowTables();
  // Merges the format into lines first to last (from 0).
  void FormatLines(int first, int last, const QTextCharFormat& format);
  ReportHost& host_;
  bool japanese_;
  bool printing_ = false;
  std::string saved_path_;
  // Sets the view's and (not for the global variable report) the main
  // frame's printing flag.
  void SetPrinting(bool on);
  std::optional<ArgumentGraphLines> headings_;
};

}  // namespace kzanalyser

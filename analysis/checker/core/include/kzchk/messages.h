// The message list and the run log as models (no windows): what the
// message bar's list view and the log bar's list box show, the message
// file they read and write, the filter of message numbers, the selection,
// and the jump from a row or a log line to its source. The windows draw
// these models and hand them their clicks.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kzchk {

class CheckerApp;

// One record of the checker message file: file name, line, code, text and
// folder (one line "NAME;LINE;CODE;TEXT;FOLDER").
struct MessageRecord {
  std::string name, line, code, text, folder;
  bool operator==(const MessageRecord&) const = default;
};

// Splits a message file line into its record.
MessageRecord ParseMessageLine(const std::string& line);
std::string FormatMessageLine(const MessageRecord& r);

enum class MessageView { none, all, only, hide };

class MessageList {
 public:
  static constexpr size_t kFilterSize = 256;
  explicit MessageList(CheckerApp& app) : app_(app) {}

  // The file's rows appended (65277 and 0 when it cannot be read).
  int AppendMessages(const std::string& path);
  // All rows removed first.
  int ReplaceMessages(const std::string& path);
  // The filter reload: rows of the selected number only, or the filter's
  // numbers hidden (the selected number joins the filter; 65357 when full).
  int LoadFilteredMessages(const std::string& path, bool only_selected);
  // Every row as a line of the message file (65165 and 0 when it cannot be
  // created).
  int SaveMessages(const std::string& path) const;
  // Rows, file, count and view gone; keep_filter keeps the filter's numbers
  // (the filter commands).
  void ClearMessages(bool keep_filter = false);
  // Rows a run found, appended.
  void AppendRecords(const std::vector<MessageRecord>& records);

  // The three view commands on the run's saved message file.
  void ShowAll(const std::string& saved);
  void ShowOnlySelected(const std::string& saved);
  void HideSelected(const std::string& saved);

  // A click at a row (-1: not on an item): the selected number and the help
  // keyword ("E4001" gives 4001 and "E4001B").
  void SelectRow(int row);
  // The double click: the selection, then the jump to the row's source.
  void JumpToRow(int row);

  const std::vector<MessageRecord>& rows() const { return rows_; }
  int count() const { return static_cast<int>(rows_.size()); }
  std::string FormatMessageRow(int index) const;
  int selected_number() const { return selected_number_; }
  const std::string& keyword() const { return keyword_; }
  const std::vector<int>& filter() const { return filter_; }
  MessageView view() const { return view_; }
  void set_view(MessageView v) { view_ = v; }
  void ClearFilter() { filter_.clear(); }
  const std::string& message_file() const { return file_; }
  bool has_items() const { return !rows_.empty(); }

  // Called after every change of the rows (the view refreshes itself).
  std::function<void()> changed;

 private:
  bool Read(const std::string& path, const std::function<void(MessageRecord&&)>& take);
  void Changed() {
    if (changed) changed();
  }
  CheckerApp& app_;
  std::vector<MessageRecord> rows_;
  std::vector<int> filter_;
  int selected_number_ = 0;
  std::string keyword_, file_;
  MessageView view_ = MessageView::none;
};

// The run log's lines. The lines a run prints (with the string id a line
// begins with, 0 for none), the find in files' results with their limit,
// the horizontal extent the list box needs, and the jump from a line.
class LogModel {
 public:
  static constexpr int kFindLimit = 9000;
  explicit LogModel(CheckerApp& app) : app_(app) {}

  // Adds a line and selects it. A full list (max_lines) shows 65351 and is
  // emptied; the line is then lost.
  void AppendLine(int string_id, const std::string& text);
  void AppendLine(const std::string& text) { AppendLine(0, text); }
  void ClearLog();
  // A find in files result: trailing blanks cut; at the limit the oldest
  // third goes first. An empty text only clears the frame's title.
  void AppendFindResultLine(const std::string& text);
  // The extent for the line just added (the widest so far kept), and the
  // extent of all lines again (a font change); char_width and client_width
  // in pixels.
  void UpdateLogExtent(int index);
  void RecalcLogExtent();
  void SetMetrics(int char_width, int client_width) {
    char_width_ = char_width;
    client_width_ = client_width;
  }
  // The double click on a line (-1: none).
  void JumpFromLine(int index);
  // The submenu of menu 104 the context menu shows: 0 while the log is
  // empty, 1 when it holds lines.
  int ContextSubmenu() const { return lines_.empty() ? 0 : 1; }

  const std::vector<std::string>& lines() const { return lines_; }
  const std::vector<int>& ids() const { return ids_; }
  int selected() const { return selected_; }
  int extent() const { return extent_; }
  int widest_extent() const { return widest_; }
  void reset_widest() { widest_ = 0; }
  bool holds_output = false;
  size_t max_lines = 32767;
  // After every change (the list box refreshes itself); the frame's title.
  std::function<void()> changed;
  std::string title;

 private:
  void Changed() {
    if (changed) changed();
  }
  CheckerApp& app_;
  std::vector<std::string> lines_;
  std::vector<int> ids_;
  int selected_ = -1;
  int extent_ = 0, widest_ = 0;
  int char_width_ = 10, client_width_ = 400;
};

// A log line that names a source: the file and line of one of the three
// forms ("*** FILE(LINE) ...: ", "*** \"FILE\"(LINE) ...", "X:\FILE(LINE)"
// or a rooted path); form 3 marks no error. found: a form matched; the
// path is empty when the line names no file (form 1 without "(").
struct SourceJump {
  bool found = false;
  std::string path;
  int line = 0;
  bool set_error = false;
};
SourceJump ParseLogJump(const std::string& line);

// Opens path at line as a jump does: 65164 when the file is missing, the
// external editor when one is selected, else the source document with the
// line marked (set_error) and shown.
void JumpToSource(CheckerApp& app, const std::string& path, int line, bool set_error);

}  // namespace kzchk

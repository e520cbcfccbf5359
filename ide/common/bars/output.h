// The output window: the one text channel of the IDE. A read-only view over
// code page 932 bytes (positions count bytes, CR LF two), kept below a size
// by dropping its oldest third, with coloured runs, error-line jumps over
// the project manager's scan and a log of everything shown while recording.
// It lives in the output dock (bar id 59432) of the main frame.
#pragma once

#include <QPlainTextEdit>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class QDockWidget;

namespace kzui {
class MainFrame;
}

namespace kzcmn {

class COutputView : public QPlainTextEdit {
 public:
  explicit COutputView(QWidget* parent);
  ~COutputView() override;

  // Display: clearIfEmpty for an empty text; coloured with colour
  // (0x00BBGGRR) when coloured is set.
  void display(const char* text, bool clear_if_empty, bool coloured, uint32_t colour);
  void clear();
  // Brings the widget up to the bytes (texts arrive faster than a widget
  // takes them one by one; they are handed over in batches).
  void flush();

  const std::string& bytes() const { return bytes_; }
  struct Run {
    size_t start, length;
    uint32_t colour;
  };
  const std::vector<Run>& runs() const { return runs_; }
  int32_t current_line() const { return currentLine_; }
  void set_current_line(int32_t line) { currentLine_ = line; }
  size_t sel_start() const { return selStart_; }
  size_t sel_end() const { return selEnd_; }
  void select(size_t start, size_t end);

  const char* selection_text();
  const char* current_line_text(bool select_line);
  const char* all_text(bool select_all);

  int32_t line_count() const;
  size_t line_start(int32_t line) const;
  // Bytes of the line without its CR LF.
  std::string line_text(int32_t line, size_t max) const;
  int32_t line_of(size_t pos) const;

  // Finds text below (down) or above the selection, selects the match and
  // returns its position, or -1.
  int64_t find_text(const std::string& text, bool down, bool match_case, bool whole_word);

  // The four searches of error lines.
  void search_top();
  void search_next();
  void search_previous();
  void search_bottom();

  // The log.
  bool log_open() const { return log_ != nullptr; }
  bool log_recording() const { return recording_; }
  void log_start(const std::string& path);
  void log_toggle();
  void log_end();

  uint32_t max_text_length() const { return maxTextLength_; }
  // A point font (face, size in tenths of a point) as the window's font;
  // the window font's size in tenths of a point.
  void apply_font(const QString& face, int tenths);
  int32_t point_tenths() const;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 public:
  // Help on the keyword of the current line (F1), else the normal help.
  void help_on_keyword();
  // The popup menu 4101 at a point of the screen.
  void popup(const QPoint& global);

 private:

 private:
  int error_jump(int32_t line);
  void found(int32_t line);
  void append_widget(const std::string& bytes, bool coloured, uint32_t colour, size_t coloured_len);
  void sync_selection();
  int char_pos(size_t byte) const;
  void pump();
  void colour_keyword(const std::string& text, size_t from);

  std::string bytes_;
  std::vector<Run> runs_;
  int32_t currentLine_ = 0;
  size_t selStart_ = 0, selEnd_ = 0;
  uint32_t maxTextLength_ = 0xFFFFF;
  uint32_t keywordColor_ = 255;
  std::string selectionText_, lineText_, allText_;
  std::FILE* log_ = nullptr;
  bool recording_ = false;
  int64_t lastPaint_ = 0;
  size_t shown_ = 0;  // bytes already in the widget
  bool flushQueued_ = false;
};

// Makes the output dock in the main frame; null when it cannot.
COutputView* create_output_bar(kzui::MainFrame* frame);
// The output bar (null before it is made).
QDockWidget* output_dock();
void close_output_bar();
void show_output_bar();
// The vertical pixels per inch of the screen (96 when unknown).
int screen_dpi_y();
// The editor settings' "KwdColoring": help keywords of arriving error
// lines are coloured.
bool keyword_colouring();
// The output commands through the module's routing; false when not ours.
bool output_command(uint32_t id);
// Saves the output window's whole text to a file the user chooses (in the
// module manager's "OutputIniDir", which then takes the chosen folder): 1
// when written, 0 on cancel, with an empty output window or when the file
// could not be written.
int32_t save_output_window();

}  // namespace kzcmn

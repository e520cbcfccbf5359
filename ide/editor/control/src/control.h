// The editor control: a window over a text core document that implements
// IYiiEd2 for its hosts, fires its events through a connection point, loads
// and saves files, runs find in files in the process's worker, and switches
// its texts to the English resource module. Painting is plain text.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <array>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kzedctl/interface.h"
#include "kzedfiles/files.h"
#include "kzedfiles/search.h"
#include "kzedtext/document.h"
#include "kzprint/print.h"
#include "kzui/automation.h"
#include "kzui/strings.h"

class QDialog;
class QPainter;
class QScrollBar;

namespace kzedctl {
class JumpDialog;
class FindReplaceDialog;
class TagListDialog;
}

namespace kzedctl {

// A code page 932 text as a QString; a text that does not convert shows
// its bytes as Latin-1.
QString qs(const std::string& sjis);
// An assembler source by its name's extension (.asm, .s, .inc, .src, .mac):
// ";" begins its comments.
bool AssemblerSource(const std::string& name);

// Dialog and control ids of the control's own dialogs.
enum : int {
  kDlgPropertyPage = 301,
  kDlgMessage = 302,
  kDlgIllegal = 303,
  kDlgJump = 308,
  kDlgConvert = 316,
  kIdcStatic = 65535,
  kIdcIcon = 1001,
  kIdcMessageText = 1003,
  kIdcIllegalText = 1004,
  kIdcJumpLine = 1024,
  kIdcAllowEdit = 1051,
  kIdcAllowOverwrite = 1052,
  kIdcConvertIcon = 1053,
  kIdReplace = 1,
  kIdReplaceAll = 0x8000,
  kIdStop = 0x8001,
  kStrUserType = 1400,
  kStrPageName = 1401,
  kStrPageCaption = 1402,
  kStrHelpFile = 1452,
  kMsgEnglishVersionJa = 1424,
  kMsgEnglishMissingJa = 1425,
  kMsgEnglishVersionEn = 1460,
  kMsgEnglishMissingEn = 1461,
};

// Process-wide state of the control module.
struct ModuleState {
  uint16_t language = 0x0411;  // the application's language
  std::string folder;          // the module's folder, with its final "/"
  kzui::StringTable japanese;  // the module's own texts
  kzui::StringTable english;   // from the English resource module
  void* english_module = nullptr;  // its handle (a kzsys::ModuleHandle)
  std::string help_file;           // HelpFileName, empty by default
  std::string default_help_file;   // string 1452 of the current language
};
ModuleState& Module();
// The comment colour, shared by every control of the process.
extern uint32_t comment_colour;

// One piece of a paint: what is drawn where, in which colour. Columns are
// byte offsets in the logical line; x and y the device position of the
// piece's first cell (for a number: the x its text ends at).
struct Piece {
  enum Kind : uint8_t { kSeg, kMark, kNum, kBack, kRuler };
  enum SegKind : uint8_t { kKeyword, kPlain, kComment };
  enum MarkKind : uint8_t { kTab, kZspace, kCtrl, kRet, kEof };
  Kind kind = kSeg;
  uint8_t sub = 0;
  bool selected = false;  // a segment or mark inside the selection
  uint32_t line = 0, start = 0, end = 0;
  uint32_t colour = 0;  // COLORREF order (0x00BBGGRR)
  int x = 0, y = 0;
  std::string text;
};

// The print settings (9.140's defaults; margins in printer device units).
struct PrintSettings {
  std::string font_face = "FixedSys";
  int font_size = 14;
  int columns = 1, header = 0, footer = 0, numbers = 0, emphasis = -1, top = 0, left = 0;
  int hparts = 7, fparts = 7;  // masks: 1 file name, 2 date and time, 4 page
};

// The page geometry of one print job.
struct PrintJob {
  kzprint::FontSpec font, emph;
  int line_h = 1, ave_w = 1, chars_per_line = 1, rule_w = 0, lines_per_column = 1, lines_per_sheet = 1;
  int column_chars = 1, wrap = 1, num_w = 0, columns = 1;
  int left = 0, top = 0;  // where the text area starts
};

// The text area and the character cell.
struct Layout {
  int left = 16, top = 0, right = 0, bottom = 0;
  int w = 8, h = 16;
};
// The property page (template 301): a static text, no properties.
QWidget* MakePropertyPage(QWidget* parent);
// Loads the module's Japanese table once (lib/strings/editctl.ja.txt).
void InitModule();

class EditorControl : public QWidget, public IYiiEd2, public kzui::ControlObject {
 public:
  EditorControl(QWidget* parent, kzui::ControlSite* site);
  ~EditorControl() override;

  // ControlObject
  const std::vector<kzui::MemberInfo>& members() const override { return DispatchMembers(); }
  QWidget* widget() override { return this; }
  kzui::ConnectionPoint& events() override { return events_; }
  const std::vector<kzui::MemberInfo>& event_members() const override { return EventMembers(); }
  // "modified N readonly N locked N noovr N insert N lang N painted N sel S E"
  std::string describe_state() const override;
  // "paint" (repaint and the pieces), "layout", "fonts", "top".
  std::string query(const std::string& what) override;

  // State the test driver reports.
  bool painted() const { return !init_pending_; }
  bool modified() const { return doc_.ModifiedState() != 0; }
  bool read_only() const { return rd_only_; }
  bool locked() const { return files_.state().editing_locked; }
  bool no_overwrite() const { return files_.state().forbid_unedited_overwrite; }
  bool insert_mode() const { return insert_; }
  bool english() const { return english_; }
  uint32_t sel_start() const { return doc_.SelStart(); }
  uint32_t sel_end() const { return doc_.SelEnd(); }
  kzedtext::EditDocument& document() { return doc_; }
  const QFont& screen_font() const { return screen_font_; }
  uint8_t find_bits() const { return find_bits_; }
  // A closing find dialog's values; a find property changed.
  void store_find(uint8_t bits, const std::string& text);
  void reload_find_dialogs();

  // IYiiEd2 properties
#define KZEDCTL_PROPERTY(id, name, type) \
  type get_##name() override;            \
  void put_##name(const type& value) override;
#define KZEDCTL_METHOD(id, name, result, params) result name params override;
#define KZEDCTL_FIXED_METHOD(id, name, result, params, body)
#include "../tables/members.def"
#undef KZEDCTL_PROPERTY
#undef KZEDCTL_METHOD
#undef KZEDCTL_FIXED_METHOD

  // The window messages the control answers itself (by number, as a host
  // sends them): EM_UNDO, WM_UNDO, EM_CANUNDO, EM_REDO, EM_CANREDO,
  // EM_EMPTYUNDOBUFFER, EM_SCROLLCARET, WM_SETFONT. Others answer 0.
  intptr_t WindowMessage(uint32_t message);
  // The Properties verb: the property frame with page 301.
  void ShowProperties();
  // Fires an event by id.
  void Fire(int32_t dispid, std::vector<kzui::Variant> args = {});
  // A message of the control: through the site, else a message dialog.
  int Message(int id, const std::string& text, uint32_t type);
  // Runs one of the control's modal dialogs through the site.
  int RunDialog(int id, QDialog* dialog);
  // A text of the current language (code page 932).
  std::string String(int id) const;
  // A text of one of the control's dialogs in the current language: the
  // table entry dialog * 100000 + control (0 the caption, 65535 the static
  // text).
  QString DialogText(int dialog, int control) const;
  // A message text made from the Japanese table, in the current language.
  std::string in_language(int id, const std::string& text) const;

 protected:
  int32_t invoke_typed(const kzui::MemberInfo& m, kzui::InvokeKind kind, const std::vector<kzui::Variant>& args,
                       kzui::Variant* result) override {
    return InvokeMember(*this, m, kind, args, result);
  }
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Tab and Shift+Tab are keys of the text, never a focus move.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  class DocHost;
  class FileDialogs;
  class SearchBridge;

  bool editable() const { return !rd_only_ && !busy_; }
  void first_paint();
  void set_display(uint8_t bit, bool on);
  bool set_language(bool english);
  void set_find_bit(uint8_t bit, bool on);
  std::string cursor_report();
  void set_colour(uint32_t& slot, int16_t r, int16_t g, int16_t b);
  void stop_search();

  // Painting (paint.cpp).
  void setup_font();
  void compute_layout();
  std::vector<Piece> build_pieces();
  void draw(QPainter& p, const std::vector<Piece>& pieces);
  int visible_rows() const;
  uint32_t column_of(uint32_t line, uint32_t byte) const;  // tab-expanded
  uint32_t byte_at_column(uint32_t line, uint32_t column) const;
  uint32_t position_at(int x, int y) const;
  void scroll_into_view();
  // Whether the caret's line is among the rows shown now.
  bool caret_row_shown() const;

  // Printing (print.cpp).
  void PrintDocument();
  PrintJob print_job(kzprint::PrintSurface& s);
  int print_pass(kzprint::PrintSurface& s, const PrintJob& j, uint32_t first, uint32_t limit,
                 const std::function<bool(int)>& draw);
  std::string header_text(const PrintJob& j, int page, bool header);
  void emphasis(kzprint::PrintSurface& s, const PrintJob& j, int x, int y, const std::string& piece);
  int page_count(kzprint::PrintSurface& s);
  std::string print_query(const std::vector<std::string>& args);
  // The preview and the settings dialog (preview.cpp).
  bool PreviewDocument();
  void ClosePreview();
  void EditPrintSettings();
  void preview_states();
  void preview_command(int id);
  std::string preview_query(const std::vector<std::string>& args);
 public:
  void paint_preview(QWidget& view);
 private:

  // Scroll bars (scroll.cpp): 0 horizontal (columns), 1 vertical (lines).
  void make_bars();
  void place_bars();
  int bar_extent() const;
  void sync_bars();
  void post_bar_sync();
  QRect text_area() const;
  void set_bar(int bar, int32_t pos);

  // Input (input.cpp).
  bool key_down(int vk, bool ctrl, bool shift, bool alt);
  void character(uint32_t ch, bool flags0);
  void key_up(int vk, bool ctrl, bool shift, bool alt);
  void hand_on_key(int vk, bool ctrl, bool shift);
  void delete_key();
  void set_caret(uint32_t anchor, uint32_t caret);
  void sync_caret();
  void own_repaint();
  void word_selection();
  int16_t shift_state(Qt::KeyboardModifiers m) const;

  friend class JumpDialog;
  kzui::ControlSite* site_;
  std::unique_ptr<DocHost> doc_host_;
  kzedtext::EditDocument doc_;
  std::unique_ptr<FileDialogs> file_host_;
  kzedfiles::FileIo files_;
  std::unique_ptr<SearchBridge> search_;
  kzui::ConnectionPoint events_;

  bool english_ = false;
  bool init_pending_ = true;
  bool rd_only_ = true;
  bool rd_only_set_ = false;  // SetRDOnly before the first paint
  bool insert_ = true;
  bool busy_ = false;
  bool auto_indent_ = false;
  bool def_popmenu_ = false;
  bool hl_comment_ = false;
  bool help_on_f1_ = false;
  bool cpp_support_ = false;
  bool find_fast_ = true;
  uint32_t find_max_size_ = 104857600;
  int16_t tab_ = 4;
  std::string font_name_ = "FixedSys";
  int16_t font_size_ = 14;
  uint8_t display_ = 0;
  uint8_t find_bits_ = 0x30;
  std::string find_str_;
  QPointer<JumpDialog> jump_;
  QPointer<FindReplaceDialog> find_dlg_, rep_dlg_;
  QPointer<TagListDialog> tag_dlg_;
  // Input state.
  bool swallow_ = false, auto_indent_pending_ = false, in_key_ = false, left_down_ = false;
  bool cr_pending_ = false, toggle_on_ctrl_ = false;
  bool ctrl_held_ = false;
  bool too_big_pending_ = true;  // message 1459 not yet shown  // between a press and a release of Ctrl
  bool key_down_done_ = false;  // the current press's key-down handed the key on
  uint32_t anchor_ = 0, caret_ = 0;  // the selection's fixed and moving ends
  uint32_t last_sel_s_ = 0, last_sel_e_ = 0;
  uint32_t goal_column_ = 0;
  bool goal_valid_ = false;
  std::string pending_indent_;
  // Painting state.
  uint32_t top_ = 0;   // first visible line
  int hscroll_ = 0;    // columns scrolled out on the left
  QScrollBar* bars_[2] = {nullptr, nullptr};
  int32_t bar_min_[2] = {0, 0}, bar_max_[2] = {0, 0}, bar_page_[2] = {1, 1};
  bool bar_syncing_ = false;
  bool bar_sync_posted_ = false;
  uint64_t bar_signature_ = ~uint64_t(0);  // the scroll state the bars were last set from
  Layout layout_;
  QFont screen_font_;
  bool font_ready_ = false, font_name_changed_ = true, font_size_changed_ = true;
  std::string applied_font_name_;
  int16_t applied_font_size_ = 0;
  uint32_t window_colour_ = 0xFFFFFF;
  std::vector<Piece> last_pieces_;
  // Printing state.
  PrintSettings print_;
  std::unique_ptr<kzprint::PrintSurface> print_surface_;  // set by a driver; else the default printer
  kzprint::RecordingSurface* recording_ = nullptr;
  std::tm print_clock_{};
  bool print_clock_set_ = false;
  QPointer<QWidget> preview_, preview_view_;
  PrintJob preview_job_;
  int preview_horz_ = 0, preview_vert_ = 0, preview_pages_ = 1, preview_page_ = 1, preview_zoom_ = 1;
  bool settings_open_ = false;
  uint32_t number_col_ = 0x23238B, ruler_col_ = 0x23238B, space_col_ = 0xFF0000, tab_col_ = 0xFF0000,
           ret_col_ = 0xFF0000, eof_col_ = 0xFF0000;
};

}  // namespace kzedctl

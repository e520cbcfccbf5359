// The print layer: a PrintSurface draws in device units (text in code page
// 932, fonts by face, height, weight and underline, their metrics, lines,
// documents and pages). RecordingSurface keeps every call as a line of text
// with fixed metrics; PrinterSurface draws on a Qt printer or into a PDF
// file. The print dialog service answers a print request with a range,
// copies and collation: the standard dialog, or a scripted one for tests.
// The print preview service shows the pages a paint function draws in the
// standard preview window (whose print button prints them), or records
// them for tests.
#pragma once

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPrinter;
class QPainter;
class QWidget;

namespace kzprint {

// Device capabilities.
enum Caps : int { kHorzRes = 8, kVertRes = 10, kLogPixelsY = 90 };

struct FontSpec {
  std::string face;  // code page 932
  int height = 0;    // pixels of the device
  int width = 0;     // average width asked for; 0: the face's own
  int weight = 400;
  bool underline = false;
  bool operator==(const FontSpec&) const = default;
};

struct Metrics {
  int height = 0;      // line height
  int ave_width = 0;   // average character width
  int ascent = 0;
};

class PrintSurface {
 public:
  virtual ~PrintSurface() = default;
  virtual int caps(Caps which) const = 0;
  // False: the document cannot be started (nothing printed, no EndDoc).
  virtual bool start_doc(const std::string& name) = 0;
  virtual void end_doc() = 0;
  virtual void start_page() = 0;
  virtual void end_page() = 0;
  // Selects a font; returns the one selected before.
  virtual FontSpec select_font(const FontSpec& font) = 0;
  virtual Metrics metrics() const = 0;
  virtual void text(int x, int y, std::string_view sjis) = 0;
  // Text with tab stops every stop pixels from origin.
  virtual void tabbed_text(int x, int y, std::string_view sjis, int stop, int origin) = 0;
  // The width of a text in the selected font (tabs every stop pixels; 0: none).
  virtual int extent(std::string_view sjis, int stop = 0) const = 0;
  virtual void line(int x1, int y1, int x2, int y2) = 0;
  // Pens (style 0 solid, 2 dotted, 5 none), brushes and the text colour
  // of the drawings (colours 0xRRGGBB; brush -1: none); a rectangle
  // outlined with the pen and filled with the brush; a filled rectangle.
  // The base draws the outline as four lines and ignores the rest.
  virtual void select_pen(int style, int width, uint32_t rgb) { (void)style, (void)width, (void)rgb; }
  virtual void select_brush(int64_t rgb) { (void)rgb; }
  virtual void text_color(uint32_t rgb) { (void)rgb; }
  virtual void rectangle(int left, int top, int right, int bottom) {
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
  }
  virtual void fill_rect(int left, int top, int right, int bottom, uint32_t rgb) {
    (void)left, (void)top, (void)right, (void)bottom, (void)rgb;
  }
};

// Records the calls with fixed metrics: one cell per byte. Text drawn in an
// emphasis font (bold or underlined) is recorded as "emph".
class RecordingSurface : public PrintSurface {
 public:
  RecordingSurface(int horz, int vert, int char_width, int line_height, int dpi = 600);
  std::vector<std::string> lines;  // "doc "NAME"", "page", "text X Y "T"", ...
  int caps(Caps which) const override;
  bool start_doc(const std::string& name) override;
  void end_doc() override;
  void start_page() override;
  void end_page() override;
  FontSpec select_font(const FontSpec& font) override;
  Metrics metrics() const override;
  void text(int x, int y, std::string_view sjis) override;
  void tabbed_text(int x, int y, std::string_view sjis, int stop, int origin) override;
  int extent(std::string_view sjis, int stop = 0) const override;
  void line(int x1, int y1, int x2, int y2) override;
  // "pen solid|dot|null W RRGGBB", "brush RRGGBB|null", "textcolor RRGGBB",
  // "rect L T R B", "fill L T R B RRGGBB".
  void select_pen(int style, int width, uint32_t rgb) override;
  void select_brush(int64_t rgb) override;
  void text_color(uint32_t rgb) override;
  void rectangle(int left, int top, int right, int bottom) override;
  void fill_rect(int left, int top, int right, int bottom, uint32_t rgb) override;

 private:
  int horz_, vert_, w_, h_, dpi_;
  FontSpec font_;
};

// A Qt printer: the default printer, or a PDF file.
class PrinterSurface : public PrintSurface {
 public:
  // The system's default printer; null when there is none.
  static std::unique_ptr<PrinterSurface> default_printer();
  // A PDF file written at the given resolution.
  static std::unique_ptr<PrinterSurface> pdf(const std::string& path, int dpi = 600);
  // A printer that stays its owner's (a print preview's), which outlives
  // the surface.
  static std::unique_ptr<PrinterSurface> attached(QPrinter& printer);
  ~PrinterSurface() override;
  QPrinter& printer() { return *printer_; }
  int caps(Caps which) const override;
  bool start_doc(const std::string& name) override;
  void end_doc() override;
  void start_page() override;
  void end_page() override;
  FontSpec select_font(const FontSpec& font) override;
  Metrics metrics() const override;
  void text(int x, int y, std::string_view sjis) override;
  void tabbed_text(int x, int y, std::string_view sjis, int stop, int origin) override;
  int extent(std::string_view sjis, int stop = 0) const override;
  void line(int x1, int y1, int x2, int y2) override;
  void select_pen(int style, int width, uint32_t rgb) override;
  void select_brush(int64_t rgb) override;
  void text_color(uint32_t rgb) override;
  void rectangle(int left, int top, int right, int bottom) override;
  void fill_rect(int left, int top, int right, int bottom, uint32_t rgb) override;

 private:
  explicit PrinterSurface(std::unique_ptr<QPrinter> p);
  explicit PrinterSurface(QPrinter& p);
  std::unique_ptr<QPrinter> owned_;
  QPrinter* printer_ = nullptr;
  std::unique_ptr<QPainter> painter_;
  FontSpec font_;
  bool first_page_ = true;
  uint32_t text_rgb_ = 0;
};

// What the print dialog answered.
struct PrintChoice {
  enum Range { kAll, kPages, kSelection, kNone };
  Range range = kAll;
  int from = -1, to = -1;
  int copies = 1;
  bool collate = false;
};

struct PrintRequest {
  bool has_selection = false;  // the selection range is preselected
  bool english = false;        // the dialog in English
};

class PrintDialogs {
 public:
  virtual ~PrintDialogs() = default;
  // nullopt: cancelled. The printer is the one the dialog set up (or null).
  virtual std::optional<PrintChoice> run(QWidget* owner, const PrintRequest& request, QPrinter* printer) = 0;
};
// The current service (the standard dialog unless a scripted one is set).
PrintDialogs& print_dialogs();

// Answers from a queue (an empty queue answers cancel); keeps the requests.
class ScriptedPrintDialogs : public PrintDialogs {
 public:
  ScriptedPrintDialogs();
  ~ScriptedPrintDialogs() override;
  std::deque<std::optional<PrintChoice>> answers;
  std::vector<PrintRequest> requests;
  std::optional<PrintChoice> run(QWidget* owner, const PrintRequest& request, QPrinter* printer) override;

 private:
  PrintDialogs* previous_;
};

// The print preview (command 57609). paint draws the whole document
// (start_doc to end_doc) onto the surface it is given; it may run more than
// once (each repaint of the preview, the print button). False when no
// preview could be shown.
class PrintPreviews {
 public:
  virtual ~PrintPreviews() = default;
  virtual bool run(QWidget* owner, const PrintRequest& request, const std::function<void(PrintSurface&)>& paint) = 0;
};
// The current service (the standard preview window unless a scripted one is set).
PrintPreviews& print_previews();

// A view's print commands: 57607 asks the print dialog, then prints on the
// default printer; 57608 prints there without asking; 57609 shows the
// preview (its print button prints). printing(true) comes before the job
// and printing(false) after it. False for any other id.
bool RunPrintCommand(uint32_t id, QWidget* parent, bool english, const std::function<void(PrintSurface&)>& print,
                     const std::function<void(bool)>& printing);

// Paints once into a recording surface of the given size and keeps its
// lines; keeps the requests.
class ScriptedPrintPreviews : public PrintPreviews {
 public:
  ScriptedPrintPreviews(int horz = 4800, int vert = 6600, int char_width = 24, int line_height = 48, int dpi = 600);
  ~ScriptedPrintPreviews() override;
  std::vector<PrintRequest> requests;
  std::vector<std::string> lines;  // the last preview's recording
  bool run(QWidget* owner, const PrintRequest& request, const std::function<void(PrintSurface&)>& paint) override;

 private:
  PrintPreviews* previous_;
  int horz_, vert_, cw_, lh_, dpi_;
};

}  // namespace kzprint

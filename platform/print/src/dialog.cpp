// The print dialog service: Qt's print dialog, or answers from a queue;
// the print preview service: Qt's preview window, or a recording.
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "kzprint/print.h"
#include "kzui/strings.h"

namespace kzprint {

namespace {

// Holds the current print dialog service and the current preview service, each behind a pointer
// that starts at the Qt version. Constructing a scripted service puts it in that pointer and
// destroying it puts the earlier one back, so callers reach either through the same accessor.
// RunPrintCommand ties them together: it asks the dialog or opens the preview, and hands the
// caller's paint function a surface to draw on.
class StandardPrintDialogs : public PrintDialogs {
 public:
  std::optional<PrintChoice> run(QWidget* owner, const PrintRequest& request, QPrinter* printer) override {
    QPrinter fallback;
    // Declared before the dialog, so it is still alive while the dialog runs and is destroyed
    // after it.
    const kzui::QtOwnTexts texts(request.english ? kzui::Language::english : kzui::Language::japanese);
    QPrintDialog d(printer ? printer : &fallback, owner);
    d.setOption(QAbstractPrintDialog::PrintSelection, request.has_selection);
    d.setOption(QAbstractPrintDialog::PrintPageRange, true);
    d.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
    d.setMinMax(1, 65535);
    if (request.has_selection) d.setPrintRange(QAbstractPrintDialog::Selection);
    d.setWindowTitle(request.english ? QStringLiteral("Print") : QString::fromUtf8("印刷"));
    if (d.exec() != QDialog::Accepted) return std::nullopt;
    QPrinter* p = d.printer();
    PrintChoice c;
    // Only a page range fills from and to; for the other answers they stay -1. Whatever is neither
    // a page range nor a selection counts as all pages.
    switch (d.printRange()) {
      case QAbstractPrintDialog::PageRange:
        c.range = PrintChoice::kPages, c.from = d.fromPage(), c.to = d.toPage();
        break;
      case QAbstractPrintDialog::Selection: c.range = PrintChoice::kSelection; break;
      default: c.range = PrintChoice::kAll; break;
    }
    c.copies = p->copyCount();
    c.collate = p->collateCopies();
    return c;
  }
};

// Returns the pointer itself by reference, so that the scripted service can replace it. The
// statics are set up on the first call, which makes the service usable from other static
// initialisers.
PrintDialogs*& current() {
  static StandardPrintDialogs standard;
  static PrintDialogs* p = &standard;
  return p;
}

}  // namespace

PrintDialogs& print_dialogs() { return *current(); }

// Scripted services nest like a stack and must be destroyed in reverse order of construction, or
// the pointer is set back to one that is already gone.
ScriptedPrintDialogs::ScriptedPrintDialogs() : previous_(current()) { current() = this; }
ScriptedPrintDialogs::~ScriptedPrintDialogs() { current() = previous_; }

std::optional<PrintChoice> ScriptedPrintDialogs::run(QWidget*, const PrintRequest& request, QPrinter*) {
  requests.push_back(request);
  // The request is recorded even when the answer is cancel, whether from an empty queue or from a
  // queued nullopt.
  if (answers.empty()) return std::nullopt;
  std::optional<PrintChoice> a = answers.front();
  answers.pop_front();
  return a;
}

namespace {

class StandardPrintPreviews : public PrintPreviews {
 public:
  bool run(QWidget* owner, const PrintRequest& request, const std::function<void(PrintSurface&)>& paint) override {
    QPrinter printer(QPrinter::HighResolution);
    const kzui::QtOwnTexts texts(request.english ? kzui::Language::english : kzui::Language::japanese);
    QPrintPreviewDialog d(&printer, owner);
    d.setWindowTitle(request.english ? QStringLiteral("Print Preview") : QString::fromUtf8("印刷プレビュー"));
    // Runs for each repaint and for printing, each time with a new surface on the printer that the
    // preview passes in. Capturing paint by reference holds because exec blocks until the window
    // closes.
    QObject::connect(&d, &QPrintPreviewDialog::paintRequested, &d, [&paint](QPrinter* p) {
      std::unique_ptr<PrinterSurface> surface = PrinterSurface::attached(*p);
      paint(*surface);
    });
    d.exec();
    return true;
  }
};

PrintPreviews*& current_preview() {
  static StandardPrintPreviews standard;
  static PrintPreviews* p = &standard;
  return p;
}

}  // namespace

PrintPreviews& print_previews() { return *current_preview(); }

bool RunPrintCommand(uint32_t id, QWidget* parent, bool english, const std::function<void(PrintSurface&)>& print,
                     const std::function<void(bool)>& printing) {
  PrintRequest request;
  request.english = english;
  if (id == 57609) {
    printing(true);
    print_previews().run(parent, request, print);
    printing(false);
    return true;
  }
  if (id != 57607 && id != 57608) return false;
  // 57608 skips the dialog through the short circuit. A cancelled dialog still returns true, since
  // the id was handled, and printing is not called.
  if (id == 57607 && !print_dialogs().run(parent, request, nullptr)) return true;
  std::unique_ptr<PrinterSurface> printer = PrinterSurface::default_printer();
  if (printer) {
    printing(true);
    print(*printer);
    printing(false);
  }
  return true;
}

ScriptedPrintPreviews::ScriptedPrintPreviews(int horz, int vert, int char_width, int line_height, int dpi)
    : previous_(current_preview()), horz_(horz), vert_(vert), cw_(char_width), lh_(line_height), dpi_(dpi) {
  current_preview() = this;
}
ScriptedPrintPreviews::~ScriptedPrintPreviews() { current_preview() = previous_; }

bool ScriptedPrintPreviews::run(QWidget*, const PrintRequest& request, const std::function<void(PrintSurface&)>& paint) {
  requests.push_back(request);
  RecordingSurface surface(horz_, vert_, cw_, lh_, dpi_);
  paint(surface);
  // Replaces the recording of the run before, while requests keeps growing.
  lines = std::move(surface.lines);
  return true;
}

}  // namespace kzprint

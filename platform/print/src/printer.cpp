// The Qt printer surface: the default printer or a PDF file, in the
// printer's device pixels.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "kzprint/print.h"
#include "kzsys/text.h"

namespace kzprint {

namespace {

// Draws through a QPainter that exists only between a successful start_doc and end_doc. Outside
// that span the drawing calls do nothing and a selected pen or brush is dropped, while the font
// and the text colour are kept in members for the next document. Measuring builds its font from
// the selected one, so it also works before a document starts. Every text passes through one
// conversion from code page 932, which falls back to one Latin-1 character per byte when it fails.
QString qs(std::string_view sjis) {
  std::u16string u;
  if (!kzsys::sjis_to_utf16(std::string(sjis), u)) return QString::fromLatin1(sjis.data(), static_cast<int>(sjis.size()));
  return QString::fromStdU16String(u);
}

QFont qfont(const FontSpec& f) {
  QFont q = f.face == "FixedSys" || f.face.empty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(qs(f.face));
  q.setStyleHint(QFont::TypeWriter);
  // Qt accepts only pixel sizes above 0, so a height of 0 or less becomes 1.
  q.setPixelSize(std::max(1, f.height));
  q.setWeight(f.weight >= 700 ? QFont::Bold : QFont::Normal);
  q.setUnderline(f.underline);
  return q;
}

}  // namespace

std::unique_ptr<PrinterSurface> PrinterSurface::default_printer() {
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  auto p = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  return std::unique_ptr<PrinterSurface>(new PrinterSurface(std::move(p)));
}

std::unique_ptr<PrinterSurface> PrinterSurface::pdf(const std::string& path, int dpi) {
  auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
  p->setOutputFormat(QPrinter::PdfFormat);
  p->setOutputFileName(QString::fromStdString(path));
  p->setResolution(dpi);
  return std::unique_ptr<PrinterSurface>(new PrinterSurface(std::move(p)));
}

std::unique_ptr<PrinterSurface> PrinterSurface::attached(QPrinter& printer) {
  return std::unique_ptr<PrinterSurface>(new PrinterSurface(printer));
}

PrinterSurface::PrinterSurface(std::unique_ptr<QPrinter> p) : owned_(std::move(p)), printer_(owned_.get()) {}
PrinterSurface::PrinterSurface(QPrinter& p) : printer_(&p) {}
PrinterSurface::~PrinterSurface() {
  if (painter_ && painter_->isActive()) painter_->end();
}

int PrinterSurface::caps(Caps which) const {
  // The printable area without the margins, in pixels at the printer's own resolution, the same
  // units the drawing calls use.
  const QRect r = printer_->pageLayout().paintRectPixels(printer_->resolution());
  switch (which) {
    case kHorzRes: return r.width();
    case kVertRes: return r.height();
    case kLogPixelsY: return printer_->resolution();
  }
  return 0;
}

bool PrinterSurface::start_doc(const std::string& name) {
  printer_->setDocName(qs(name));
  painter_ = std::make_unique<QPainter>();
  // On failure the painter is dropped again, so later drawing calls find none and do nothing.
  if (!painter_->begin(printer_)) {
    painter_.reset();
    return false;
  }
  painter_->setFont(qfont(font_));
  painter_->setPen(Qt::black);
  first_page_ = true;
  return true;
}

void PrinterSurface::end_doc() {
  if (painter_) painter_->end();
  painter_.reset();
}

void PrinterSurface::start_page() {
  // begin has already opened the first page, so only later pages ask for a new one: three
  // start_page calls make two newPage calls.
  if (!first_page_ && painter_) printer_->newPage();
  first_page_ = false;
}
void PrinterSurface::end_page() {}

FontSpec PrinterSurface::select_font(const FontSpec& font) {
  FontSpec old = font_;
  font_ = font;
  // A font selected before start_doc is only remembered here; start_doc applies it to the new
  // painter.
  if (painter_) painter_->setFont(qfont(font_));
  return old;
}

Metrics PrinterSurface::metrics() const {
  const QFontMetrics fm(qfont(font_), printer_);
  return {fm.height(), fm.horizontalAdvance(QLatin1Char('x')), fm.ascent()};
}

void PrinterSurface::text(int x, int y, std::string_view sjis) {
  if (!painter_) return;
  const QFontMetrics fm(painter_->font(), printer_);
  const QPen keep = painter_->pen();
  painter_->setPen(QColor::fromRgb(text_rgb_));
  // drawText takes the baseline, while y is the top of the text, so the ascent is added. The pen
  // is swapped just for this call, so the text colour leaves the pen for lines and outlines alone,
  // and text shows even when that pen is none.
  painter_->drawText(x, y + fm.ascent(), qs(sjis));
  painter_->setPen(keep);
}

void PrinterSurface::tabbed_text(int x, int y, std::string_view sjis, int stop, int origin) {
  if (!painter_) return;
  const QFontMetrics fm(painter_->font(), printer_);
  int at = x;
  size_t i = 0;
  // The bound includes the size itself, so an empty text or one ending in a tab gets a last empty
  // run and leaves through the break.
  while (i <= sjis.size()) {
    const size_t tab = sjis.find('\t', i);
    const std::string_view run = sjis.substr(i, tab == std::string_view::npos ? std::string_view::npos : tab - i);
    const QString s = qs(run);
    painter_->drawText(at, y + fm.ascent(), s);
    at += fm.horizontalAdvance(s);
    if (tab == std::string_view::npos) break;
    // Moves to the next stop strictly after the current position. With origin 0 and stop 100, 130
    // goes to 200, and so does 100. With no stop a tab adds no width.
    if (stop > 0) at = origin + ((at - origin) / stop + 1) * stop;
    i = tab + 1;
  }
}

int PrinterSurface::extent(std::string_view sjis, int stop) const {
  const QFontMetrics fm(qfont(font_), printer_);
  int at = 0;
  size_t i = 0;
  while (i <= sjis.size()) {
    const size_t tab = sjis.find('\t', i);
    at += fm.horizontalAdvance(qs(sjis.substr(i, tab == std::string_view::npos ? std::string_view::npos : tab - i)));
    if (tab == std::string_view::npos) break;
    // Stops count from the start of the text here, so the result matches tabbed_text when its
    // origin equals x.
    if (stop > 0) at = (at / stop + 1) * stop;
    i = tab + 1;
  }
  return at;
}

void PrinterSurface::line(int x1, int y1, int x2, int y2) {
  if (painter_) painter_->drawLine(x1, y1, x2, y2);
}

void PrinterSurface::select_pen(int style, int width, uint32_t rgb) {
  if (!painter_) return;
  // Style 5 returns early because the colour and width do not matter without a pen.
  if (style == 5) {
    painter_->setPen(Qt::NoPen);
    return;
  }
  QPen pen(QColor::fromRgb(rgb));
  pen.setWidth(width);
  pen.setStyle(style == 2 ? Qt::DotLine : Qt::SolidLine);
  painter_->setPen(pen);
}

void PrinterSurface::select_brush(int64_t rgb) {
  if (painter_) painter_->setBrush(rgb < 0 ? QBrush(Qt::NoBrush) : QBrush(QColor::fromRgb(static_cast<QRgb>(rgb))));
}

void PrinterSurface::text_color(uint32_t rgb) { text_rgb_ = rgb; }

void PrinterSurface::rectangle(int left, int top, int right, int bottom) {
  // Right and bottom are exclusive. An outline reaches one pixel past the QRect's width, hence the
  // extra 1: left 10 and right 20 give width 9, and a pen one pixel wide covers columns 10 to 19.
  if (painter_) painter_->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void PrinterSurface::fill_rect(int left, int top, int right, int bottom, uint32_t rgb) {
  // A fill has no outline to add, so the full difference is used: 10 to 20 fills columns 10 to 19.
  if (painter_) painter_->fillRect(QRect(left, top, right - left, bottom - top), QColor::fromRgb(rgb));
}

}  // namespace kzprint

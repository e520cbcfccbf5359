// The common file and font dialogs, through the platform's dialog services
// so that test drivers can answer them.
#include "bars/cmndlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QCoreApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "cmnmod.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzcmn {

// file_name preloads the buffer that DoModal offers as the initial name and later overwrites with
// the result. The copy stops two bytes short of the buffer's end, so at least two zero bytes
// always close it. The unnamed uint32_t argument is ignored.
CYciCmnFileDialog::CYciCmnFileDialog(bool open, const QString& default_ext, const QString& file_name, uint32_t,
                                     const QString& filter, QWidget* parent)
    : open_(open), defaultExt_(default_ext), filter_(filter), parent_(parent), fileBuffer_(kBufferSize, '\0') {
  // The buffer holds native paths (UTF-8): what the callers open and write.
  const std::string name = kzui::qstring_to_path(file_name);
  std::memcpy(fileBuffer_.data(), name.data(), std::min(name.size(), kBufferSize - 2));
}

int CYciCmnFileDialog::DoModal() {
  kzui::FileDialogRequest req;
  req.open = open_;
  req.multi_select = multiSelect;
  req.title = title;
  req.folder = initialDir;
  req.file_name = kzui::path_to_qstring(fileBuffer_.data());
  req.default_ext = defaultExt_;
  req.filter = filter_;
  const kzui::FileDialogResult r = kzui::common_dialogs().choose_file(parent_, req);
  // The request already has its own copy of the initial name, so the buffer can be cleared here.
  // The zeros become the terminators of the parts copied below, and after a cancel the buffer is
  // empty.
  std::fill(fileBuffer_.begin(), fileBuffer_.end(), '\0');
  if (!r.ok || r.paths.isEmpty()) return kzui::kIdCancel;
  // One path as it is; several as the folder followed by the bare names.
  std::vector<std::string> parts;
  if (r.paths.size() == 1) {
    parts.push_back(kzui::qstring_to_path(QDir::toNativeSeparators(r.paths[0])));
  } else {
    // Only the first path's folder is kept, so the chosen files must all lie in one folder.
    parts.push_back(kzui::qstring_to_path(QDir::toNativeSeparators(QFileInfo(r.paths[0]).path())));
    for (const QString& p : r.paths) parts.push_back(kzui::qstring_to_path(QFileInfo(p).fileName()));
  }
  // Each part needs its bytes and a zero, and the list one more zero to end it: "/p", "a.c" and
  // "b.c" need 1 + 3 + 4 + 4 = 12. A selection that does not fit is dropped whole and reported as
  // a cancel.
  size_t need = 1;
  for (const std::string& p : parts) need += p.size() + 1;
  if (need > kBufferSize) return kzui::kIdCancel;
  size_t at = 0;
  for (const std::string& p : parts) {
    std::memcpy(fileBuffer_.data() + at, p.data(), p.size());
    at += p.size() + 1;
  }
  return kzui::kIdOk;
}

// Start with position 1 and call until it comes back 0. With "/p", "a.c", "b.c" in the buffer, the
// first call reads at offset 3, returns "/p/a.c" and sets position to 8; the second reads at
// offset 7, returns "/p/b.c" and sets 0.
std::string CYciCmnFileDialog::GetNextPathName(size_t& position) const {
  if (!position) return std::string();
  const char* b = fileBuffer_.data();
  const size_t first_len = std::strlen(b);
  // A single path is followed by two zeros, a folder by one zero and the first name.
  const bool multi = b[first_len + 1] != '\0';
  if (!multi) {
    position = 0;
    return b;
  }
  // Positions count from 1; the first name follows the folder.
  size_t at = position == 1 ? first_len + 1 : position - 1;
  const std::string name = b + at;
  const size_t next = at + name.size() + 1;
  position = b[next] ? next + 1 : 0;
  std::string folder_part = b;
  // A root folder such as "/" already ends in its separator and must not get a second.
  if (!folder_part.empty() && folder_part.back() != '/' && folder_part.back() != '\\')
    folder_part += QDir::separator().toLatin1();
  return folder_part + name;
}

// "C:\src\a.tar.gz" gives drive "C:", folder "\src\", base name "a.tar" and extension ".gz". The
// folder is cut off before the dot is looked for, so a dot in a folder name is never taken for an
// extension.
void CYciCmnFileDialog::SplitPath(const std::string& path) {
  drive.clear();
  folder.clear();
  baseName.clear();
  extension.clear();
  std::string rest = path;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = rest.substr(0, 2);
    rest = rest.substr(2);
  }
  const size_t slash = rest.find_last_of("/\\");
  if (slash != std::string::npos) {
    folder = rest.substr(0, slash + 1);
    rest = rest.substr(slash + 1);
  }
  const size_t dot = rest.find_last_of('.');
  if (dot != std::string::npos) {
    extension = rest.substr(dot);
    rest = rest.substr(0, dot);
  }
  baseName = rest;
}

int CYciCmnFontDialog::DoModal() {
  QFont initial(font_.face);
  // Sizes are kept in tenths of a point: 105 is 10.5 points. A cancel leaves font_ as it was.
  initial.setPointSizeF(font_.tenths / 10.0);
  // Template 4304: face, size and sample; fixed-pitch fonts only with that
  // flag.
  kzui::FontDialogRequest request;
  request.initial = initial;
  request.fixed_pitch_only = (flags_ & kFixedPitchOnly) != 0;
  request.title = text(4304);
  request.own_dialog = run_font_template;
  const std::optional<QFont> chosen = kzui::common_dialogs().choose_font(parent_, request);
  if (!chosen) return kzui::kIdCancel;
  font_.face = chosen->family();
  // Rounded, not truncated, so a product just under a whole number does not lose a tenth.
  font_.tenths = static_cast<int>(std::lround(chosen->pointSizeF() * 10.0));
  return kzui::kIdOk;
}

CColorButton::CColorButton(QWidget* parent) : QPushButton(parent) {}

void CColorButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect item = rect();
  // Red is in the lowest byte: 0x0000FF is red, 0xFF0000 blue.
  const QColor c(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  const QRect face = item.adjusted(4, 4, -4, -4);
  p.fillRect(face, c);
  p.setPen(Qt::black);
  // A one-pixel pen draws the right and bottom sides one pixel outside the rectangle, hence the
  // smaller size.
  p.drawRect(face.adjusted(0, 0, -1, -1));
  // The edge: light above and left when raised, dark when pressed.
  const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
  const bool down = isDown();
  p.setPen(down ? dark : light);
  p.drawLine(item.topLeft(), item.topRight());
  p.drawLine(item.topLeft(), item.bottomLeft());
  p.setPen(down ? light : dark);
  p.drawLine(item.bottomLeft(), item.bottomRight());
  p.drawLine(item.topRight(), item.bottomRight());
  if (hasFocus()) {
    QStyleOptionFocusRect o;
    o.initFrom(this);
    o.rect = item.adjusted(6, 6, -6, -6);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
  }
}

void CColorButton::keyPressEvent(QKeyEvent* event) {
  // Enter clicks this button itself, and returning here keeps the key from going on to a dialog's
  // default button.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

}  // namespace kzcmn

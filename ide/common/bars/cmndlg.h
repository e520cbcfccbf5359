// cmnmod's common dialogs: the file dialog with its large multi-selection
// buffer and the font dialog that other windows and modules share.
#pragma once

#include <QDialog>
#include <QFont>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kzui {
struct FontDialogRequest;
}

namespace kzcmn {

// A file dialog whose chosen names are kept in the framework's layout in an
// owned 10,240-byte buffer: one path, or the folder and then each name, each
// ended by a zero and the list by a second zero. A choice that does not fit
// is refused whole (no selection) rather than cut.
class CYciCmnFileDialog {
 public:
  static constexpr size_t kBufferSize = 10240;
  CYciCmnFileDialog(bool open, const QString& default_ext, const QString& file_name, uint32_t flags,
                    const QString& filter, QWidget* parent);
  // kIdOk with a selection, else kIdCancel.
  int DoModal();
  // The walk over the choice: start with GetStartPosition(); 0 ends it.
  size_t GetStartPosition() const { return fileBuffer_[0] ? 1 : 0; }
  std::string GetNextPathName(size_t& position) const;
  // The standard split of a path into drive, folder, base name, extension.
  void SplitPath(const std::string& path);
  const char* buffer() const { return fileBuffer_.data(); }

  std::string drive, folder, baseName, extension;
  bool multiSelect = false;
  QString title;
  QString initialDir;  // the folder the dialog opens in, when not empty

 private:
  bool open_;
  QString defaultExt_, filter_;
  QWidget* parent_;
  std::vector<char> fileBuffer_;
};

// A point font as the font dialog takes and gives it.
struct CmnLogFont {
  QString face;
  int tenths = 100;  // point size in tenths of a point
};

// The font dialog on a font; on OK the choice is written into it. Of its
// flags only the fixed-pitch one (0x4000) changes what it lists.
constexpr uint32_t kFixedPitchOnly = 0x4000;
// Template 4304 itself, which the real common dialogs run in place of the
// toolkit's font dialog (fakes answer without it); make_font_template gives
// it unshown, for test drivers.
std::optional<QFont> run_font_template(QWidget* parent, const kzui::FontDialogRequest& request);
QDialog* make_font_template(QWidget* parent, const kzui::FontDialogRequest& request);
QFont font_template_choice(const QDialog* dialog);

class CYciCmnFontDialog {
 public:
  CYciCmnFontDialog(CmnLogFont& font, uint32_t flags, QWidget* parent) : font_(font), flags_(flags), parent_(parent) {}
  int DoModal();
  uint32_t flags() const { return flags_; }

 private:
  CmnLogFont& font_;
  uint32_t flags_;
  QWidget* parent_;
};

// The colour button of the option pages: the face filled with `color`
// (0x00BBGGRR) 4 pixels inside its edge and framed black; the edge sunken
// while pressed, else raised; Enter clicks it.
class CColorButton : public QPushButton {
 public:
  explicit CColorButton(QWidget* parent = nullptr);
  uint32_t color = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace kzcmn

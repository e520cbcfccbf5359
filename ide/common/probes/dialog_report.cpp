// The probe's report over the common dialogs (ideprobe's verbs).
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

using namespace kzcmn;

// The common dialogs for test drivers. "file INITIAL [multi]": the chosen
// paths one a line after "ok", or "cancel"; "font FACE TENTHS
// [proportional]": "ok FACE TENTHS" or "cancel"; "colour BBGGRR": the colour button's pixels.
CMN_API const char* CmnDialogReport(const char* what) {
  static std::string r;
  r.clear();
  if (!what) return nullptr;
  std::string w = what;
  if (w.rfind("file ", 0) == 0) {
    std::string initial = w.substr(5);
    bool multi = false;
    if (initial.size() >= 6 && initial.compare(initial.size() - 6, 6, " multi") == 0) {
      multi = true;
      initial.resize(initial.size() - 6);
    }
    CYciCmnFileDialog d(true, QString(), kzui::path_to_qstring(initial), 0, QString(), nullptr);
    d.multiSelect = multi;
    if (d.DoModal() != kzui::kIdOk) return r = "cancel", r.c_str();
    r = "ok";
    for (size_t pos = d.GetStartPosition(); pos;) r += "\n" + d.GetNextPathName(pos);
    return r.c_str();
  }
  if (w.rfind("font ", 0) == 0) {
    // The editor's flags (fixed pitch only), or the output window's.
    uint32_t flags = 0x01004101;
    if (w.size() > 13 && w.compare(w.size() - 13, 13, " proportional") == 0) {
      flags = 0x01000101;
      w.resize(w.size() - 13);
    }
    const size_t sp = w.find_last_of(' ');
    CmnLogFont f;
    f.face = kzui::cp932_to_qstring(w.substr(5, sp > 5 ? sp - 5 : 0));
    f.tenths = std::atoi(w.c_str() + sp + 1);
    CYciCmnFontDialog d(f, flags, nullptr);
    if (d.DoModal() != kzui::kIdOk) return r = "cancel", r.c_str();
    r = "ok " + kzui::qstring_to_cp932(f.face) + " " + std::to_string(f.tenths);
    return r.c_str();
  }
  int fixed = 0, tenths = 0, used = 0;
  char shot[512] = {0};
  if (std::sscanf(what, "fontdialog %d %d %511s %n", &fixed, &tenths, shot, &used) == 3 && used > 0) {
    // Template 4304 on FACE at TENTHS, shown: its title and controls in
    // order, whether the sample has ink, any combo box beyond face and size,
    // its screenshot (FILE, "-" for none); then 10.5 points chosen with OK.
    kzui::FontDialogRequest req;
    req.initial = QFont(kzui::cp932_to_qstring(what + used));
    req.initial.setPointSizeF(tenths / 10.0);
    req.fixed_pitch_only = fixed != 0;
    req.title = text(4304);
    std::unique_ptr<QDialog> d(make_font_template(nullptr, req));
    d->show();
    QCoreApplication::processEvents();
    r = "title \"" + kzui::qstring_to_cp932(d->windowTitle()) + "\"";
    for (int id : {1088, 1136, 1090, 1138, 1073, 1092, kzui::kIdOk, kzui::kIdCancel}) {
      QWidget* c = kzui::find_control(d.get(), id);
      if (!c) {
        r += "\ncontrol " + std::to_string(id) + " missing";
        continue;
      }
      QString t;
      if (auto* l = qobject_cast<QLabel*>(c)) t = l->text();
      else if (auto* b = qobject_cast<QAbstractButton*>(c)) t = b->text();
      else if (auto* g = qobject_cast<QGroupBox*>(c)) t = g->title();
      else if (auto* cb = qobject_cast<QComboBox*>(c)) t = cb->currentText();
      r += "\ncontrol " + std::to_string(id) + " \"" + kzui::qstring_to_cp932(t) + "\"" +
           (c->isVisible() ? "" : " hidden") + (c->isEnabled() ? "" : " disabled");
      if (auto* cb = qobject_cast<QComboBox*>(c); cb && id == 1136) {
        bool all_fixed = cb->count() > 0;
        for (int i = 0; i < cb->count(); ++i) all_fixed = all_fixed && QFontDatabase::isFixedPitch(cb->itemText(i));
        r += std::string(" faces ") + (cb->count() > 0 ? "listed" : "none") + (all_fixed ? " fixed-pitch only" : "");
      }
      if (id == 1092) {
        const QImage img = c->grab().toImage();
        const QRgb paper = img.pixel(0, 0);
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
          for (int x = 0; x < img.width(); ++x) ink += img.pixel(x, y) != paper;
        r += ink > 0 ? " drawn" : " empty";
      }
    }
    r += "\ncombo boxes " + std::to_string(d->findChildren<QComboBox*>().size());
    if (std::strcmp(shot, "-") != 0) d->grab().save(QString::fromLocal8Bit(shot));
    if (auto* size = qobject_cast<QComboBox*>(kzui::find_control(d.get(), 1138))) size->setEditText("10.5");
    if (auto* ok = qobject_cast<QAbstractButton*>(kzui::find_control(d.get(), kzui::kIdOk))) ok->click();
    if (d->result() != QDialog::Accepted) return r += "\ncancel", r.c_str();
    const QFont f = font_template_choice(d.get());
    r += "\nok \"" + kzui::qstring_to_cp932(f.family()) + "\" " + std::to_string(std::lround(f.pointSizeF() * 10));
    return r.c_str();
  }
  unsigned long colour = 0;
  if (std::sscanf(what, "colour %lx", &colour) == 1) {
    // The colour button drawn at 40x24: the colours of its face, its frame
    // and its edge; then whether Enter clicked it.
    CColorButton b;
    b.color = static_cast<uint32_t>(colour);
    b.resize(40, 24);
    const QImage img = b.grab().toImage();
    auto hex = [&img](int x, int y) {
      char t[16];
      std::snprintf(t, sizeof t, "%06X", img.pixelColor(x, y).rgb() & 0xFFFFFF);
      return std::string(t);
    };
    int clicks = 0;
    QObject::connect(&b, &QPushButton::clicked, [&clicks] { ++clicks; });
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&b, &enter);
    r = "face " + hex(20, 12) + " frame " + hex(4, 12) + " outside " + hex(2, 12) + " clicks " +
        std::to_string(clicks);
    return r.c_str();
  }
  return nullptr;
}

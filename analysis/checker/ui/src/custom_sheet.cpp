// The customise sheet: the fonts of the editor, the log and the message
// list in the interface's language, and the editor settings ("Editor"),
// all in the application profile.
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "kzanaintedit/colour_swatch.h"
#include "kzchk/app.h"
#include "kzchkui/frame.h"
#include "kzchkui/option_dialogs.h"
#include "kzsettings/profile.h"
#include "kzsys/drives.h"
#include "kzui/services.h"

namespace kzchkui {

namespace {

// The three fonts: the key's part after "JFName"/"EFName", its label.
struct FontKey {
  // Also picks the default face: default_face treats "Edit" differently from the other two.
  const char* what;
  int label;
};
constexpr FontKey kFonts[] = {{"Edit", 64072}, {"Log", 64073}, {"Msg", 64074}};

// The editor's switches, its colours and their defaults.
struct EditorSwitch {
  const char* key;
  int label;
  // Decides the group box the check box goes into: colouring when true, display when false.
  bool keyword;  // a colouring switch (beside its colour)
  // Null when the switch has no colour button, as with "Comment", which is a colouring switch
  // without a swatch.
  const char* colour;
  uint32_t colour_default;
};
// The key serves both as the entry in the profile's "Editor" section and as the check box's object
// name, so a new row needs no further code to be shown, loaded and saved.
constexpr EditorSwitch kSwitches[] = {
    {"ViewNumber", 64080, false, nullptr, 0},   {"ViewRuler", 64081, false, nullptr, 0},
    {"ViewReturn", 64082, false, nullptr, 0},   {"ViewEOF", 64083, false, nullptr, 0},
    {"AutoIndent", 64084, false, nullptr, 0},   {"ViewTab", 64085, false, nullptr, 0},
    {"ViewDSpace", 64086, false, nullptr, 0},   {"CKey", 64088, true, "ColorCKey", 16711680},
    {"AKey", 64089, true, "ColorAKey", 16711935}, {"UKey", 64090, true, "ColorUKey", 4227327},
    {"CppKey", 64091, true, "ColorCppKey", 16711680}, {"Comment", 64092, true, nullptr, 0},
    {"UFun", 64093, true, "ColorUFun", 4227327},
};
// The colours of marked lines.
struct EditorColour {
  const char* key;
  int label;
  uint32_t colour_default;
};
// These colours have no switch beside them; they are loaded and saved on every pass.
constexpr EditorColour kTagColours[] = {
    {"ColorNTag", 64094, 65535}, {"ColorFTag", 64095, 65280}, {"ColorETag", 64096, 12632256}};

std::string font_key(bool japanese, const char* kind, const char* what) {
  // Builds both the profile entry and the control's object name: true, "Name", "Edit" gives
  // "JFNameEdit", and false, "Size", "Log" gives "EFSizeLog". The two languages thus keep separate
  // fonts.
  return std::string(japanese ? "JF" : "EF") + kind + what;
}

QString default_face(kzchk::CheckerApp& app, const char* what) {
  if (std::string(what) == "Edit") {
    // The editor may have a default face of its own. An empty text, or one that is just the
    // number, counts as none, and the common default below is used.
    const QString t = T(65318);
    if (!t.isEmpty() && t != "65318") return t;
  }
  return QString::fromStdString(app.String(65139));
}

kzanaintedit::CColorSwatchButton* swatch(QWidget* parent, const char* key) {
  auto* b = new kzanaintedit::CColorSwatchButton(parent);
  b->setObjectName(key);
  // A push button in a dialog is an auto default one, so Enter could open the colour chooser
  // instead of confirming the sheet.
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, parent, [b] {
    // The chosen colour lives in the button until on_apply writes it; a chooser that returns
    // nothing leaves the old colour.
    if (std::optional<uint32_t> c = kzui::common_dialogs().choose_colour(b->window(), b->color)) b->SetColor(*c);
  });
  return b;
}

// The swatch named key (a class without a meta-object of its own).
kzanaintedit::CColorSwatchButton* swatch_of(QWidget* root, const char* key) {
  // Null when no such widget exists or it is of another class. The callers use the result at once,
  // so the key must be one that build passed to swatch.
  return dynamic_cast<kzanaintedit::CColorSwatchButton*>(root->findChild<QWidget*>(key));
}

}  // namespace

// The fonts page: a face and a size per font.
class CFontPage : public kzui::PropertyPage {
 public:
  // The sheet is needed as well as the application, because on_apply reports changed fonts through
  // it.
  CFontPage(kzchk::CheckerApp& app, CCustomSheet& sheet) : kzui::PropertyPage(T(64070)), app_(app), sheet_(sheet) {
    setObjectName("fonts");
  }

 protected:
  void build() override {
    auto* grid = new QGridLayout(this);
    // The language picks the keys, and the keys are the object names. build, on_init_dialog and
    // on_apply must therefore use the same flag, or findChild finds nothing.
    const bool ja = app_.japanese_resources;
    int row = 0;
    for (const FontKey& f : kFonts) {
      auto* face = new QFontComboBox(this);
      face->setObjectName(QString::fromStdString(font_key(ja, "Name", f.what)));
      auto* size = new QSpinBox(this);
      size->setObjectName(QString::fromStdString(font_key(ja, "Size", f.what)));
      size->setRange(4, 72);
      auto* label = new QLabel(T(f.label), this);
      label->setBuddy(face);
      grid->addWidget(label, row, 0);
      grid->addWidget(face, row, 1);
      grid->addWidget(new QLabel(T(64075), this), row, 2);
      grid->addWidget(size, row++, 3);
    }
    grid->setRowStretch(row, 1);
  }
  bool on_init_dialog() override {
    kzsettings::Profile& p = app_.profile();
    const bool ja = app_.japanese_resources;
    for (const FontKey& f : kFonts) {
      const std::string name = font_key(ja, "Name", f.what), size = font_key(ja, "Size", f.what);
      auto* face = findChild<QFontComboBox*>(QString::fromStdString(name));
      face->setEditable(true);
      face->setCurrentFont(QFont(QString::fromStdString(p.get_string("Window", name, default_face(app_, f.what).toStdString()))));
      // The text is set again after the font, so that the stored name stays in the box even when
      // the font box has no such face and would show another.
      face->setEditText(QString::fromStdString(p.get_string("Window", name, default_face(app_, f.what).toStdString())));
      // With no stored size the Japanese interface starts at 9 points, the other at 8.
      findChild<QSpinBox*>(QString::fromStdString(size))->setValue(p.get_int("Window", size, ja ? 9 : 8));
    }
    return true;
  }
  bool on_apply() override {
    kzsettings::Profile& p = app_.profile();
    const bool ja = app_.japanese_resources;
    for (const FontKey& f : kFonts) {
      const std::string name = font_key(ja, "Name", f.what), size = font_key(ja, "Size", f.what);
      const std::string face = findChild<QFontComboBox*>(QString::fromStdString(name))->currentText().trimmed().toStdString();
      const int pt = findChild<QSpinBox*>(QString::fromStdString(size))->value();
      // The old values are read with the same defaults as on_init_dialog. An untouched page
      // therefore compares equal, writes nothing and causes no font reload.
      const std::string old_face = p.get_string("Window", name, default_face(app_, f.what).toStdString());
      const int old_size = p.get_int("Window", size, ja ? 9 : 8);
      // An emptied face box skips the whole font, its size included, and the stored pair stays.
      if (face.empty() || (face == old_face && pt == old_size)) continue;
      p.write_string("Window", name.c_str(), face.c_str());
      p.write_int("Window", size, pt);
      // Read by DoModal once the sheet has closed, to decide whether the lists must reload their
      // fonts.
      sheet_.fonts_changed_ = true;
    }
    return true;
  }

 private:
  kzchk::CheckerApp& app_;
  CCustomSheet& sheet_;
};

// The editor page: display switches, tab width, colouring with colours,
// the user function keyword file.
class CEditorPage : public kzui::PropertyPage {
 public:
  explicit CEditorPage(kzchk::CheckerApp& app) : kzui::PropertyPage(T(64071)), app_(app) { setObjectName("editor"); }

 protected:
  void build() override {
    auto* top = new QGridLayout(this);
    auto* show = new QGroupBox(T(64098), this);
    auto* sv = new QVBoxLayout(show);
    auto* colouring = new QGroupBox(T(64099), this);
    auto* cg = new QGridLayout(colouring);
    // Counts the colouring rows alone; the display switches go into a vertical layout and need no
    // row number.
    int crow = 0;
    for (const EditorSwitch& s : kSwitches) {
      auto* c = new QCheckBox(T(s.label), s.keyword ? colouring : show);
      c->setObjectName(s.key);
      if (!s.keyword) {
        sv->addWidget(c);
        continue;
      }
      cg->addWidget(c, crow, 0);
      if (s.colour) cg->addWidget(swatch(colouring, s.colour), crow, 1);
      ++crow;
    }
    // Double-byte spaces are shown only with the Japanese interface.
    findChild<QCheckBox*>("ViewDSpace")->setEnabled(app_.japanese_resources);
    auto* tab_row = new QHBoxLayout;
    auto* tabs = new QComboBox(show);
    tabs->setObjectName("TabCnt");
    // The profile holds the position, not the width: "4" is stored as 1, which is also the
    // default.
    tabs->addItems({"2", "4", "8"});
    auto* tl = new QLabel(T(64087), show);
    tl->setBuddy(tabs);
    tab_row->addWidget(tl);
    tab_row->addWidget(tabs);
    sv->addLayout(tab_row);
    sv->addStretch();
    auto* tags = new QGroupBox(T(64101), this);
    auto* tg = new QGridLayout(tags);
    int trow = 0;
    for (const EditorColour& c : kTagColours) {
      tg->addWidget(new QLabel(T(c.label), tags), trow, 0);
      tg->addWidget(swatch(tags, c.key), trow++, 1);
    }
    auto* file_row = new QHBoxLayout;
    auto* file = new QLineEdit(this);
    file->setObjectName("UFunFile");
    auto* browse = new QPushButton(T(64100), this);
    browse->setObjectName("UFunFileBrowse");
    browse->setAutoDefault(false);
    auto* fl = new QLabel(T(64097), this);
    fl->setBuddy(file);
    file_row->addWidget(fl);
    file_row->addWidget(file, 1);
    file_row->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, [this, file] {
      kzui::FileDialogRequest r;
      r.open = true;
      r.file_name = "*.txt";
      kzui::FileDialogResult res = kzui::common_dialogs().choose_file(this, r);
      if (!res.ok || res.paths.isEmpty()) return;
      const std::string p = res.paths[0].toStdString();
      // A path with a backslash is taken to be in the stored form already; any other is converted
      // from the native form first.
      file->setText(QString::fromStdString(p.find('\\') != std::string::npos ? p : kzsys::from_native(p)));
    });
    top->addWidget(show, 0, 0, 2, 1);
    top->addWidget(colouring, 0, 1);
    top->addWidget(tags, 1, 1);
    top->addLayout(file_row, 2, 0, 1, 2);
  }
  bool on_init_dialog() override {
    kzsettings::Profile& p = app_.profile();
    for (const EditorSwitch& s : kSwitches) {
      // A switch with no entry in the profile is off.
      findChild<QCheckBox*>(s.key)->setChecked(p.get_int("Editor", s.key, 0) != 0);
      // The profile holds signed integers, so colours are cast on the way in and cast back in
      // on_apply without losing bits.
      if (s.colour) swatch_of(this, s.colour)->SetColor(
          static_cast<uint32_t>(p.get_int("Editor", s.colour, static_cast<int>(s.colour_default))));
    }
    for (const EditorColour& c : kTagColours)
      swatch_of(this, c.key)->SetColor(
          static_cast<uint32_t>(p.get_int("Editor", c.key, static_cast<int>(c.colour_default))));
    const int tab = p.get_int("Editor", "TabCnt", 1);
    // A width the list does not hold stays as it is unless another is chosen.
    tab_kept_ = tab;
    auto* tabs = findChild<QComboBox*>("TabCnt");
    // An index of -1 shows no width at all. With a stored 5 the box stays blank, and on_apply
    // writes 5 back unless a width was picked.
    tabs->setCurrentIndex(tab >= 0 && tab <= 2 ? tab : -1);
    findChild<QLineEdit*>("UFunFile")->setText(QString::fromStdString(p.get_string("Editor", "UFunFile", "")));
    return true;
  }
  bool on_apply() override {
    kzsettings::Profile& p = app_.profile();
    for (const EditorSwitch& s : kSwitches) {
      // The check box is disabled outside the Japanese interface, so the stored value is left for
      // the next time that interface is used.
      if (std::string(s.key) == "ViewDSpace" && !app_.japanese_resources) continue;
      p.write_int("Editor", s.key, findChild<QCheckBox*>(s.key)->isChecked() ? 1 : 0);
      if (s.colour)
        p.write_int("Editor", s.colour, static_cast<int>(swatch_of(this, s.colour)->color));
    }
    for (const EditorColour& c : kTagColours)
      p.write_int("Editor", c.key, static_cast<int>(swatch_of(this, c.key)->color));
    const int tab = findChild<QComboBox*>("TabCnt")->currentIndex();
    p.write_int("Editor", "TabCnt", tab >= 0 ? tab : tab_kept_);
    p.write_string("Editor", "UFunFile", findChild<QLineEdit*>("UFunFile")->text().trimmed().toStdString().c_str());
    return true;
  }

 private:
  kzchk::CheckerApp& app_;
  int tab_kept_ = 1;
};

CCustomSheet::CCustomSheet(kzchk::CheckerApp& app, QWidget* parent) : kzui::PropertySheet(T(65134), parent), app_(app) {
  setObjectName("65134");
  set_no_apply(true);
  // The page keeps a reference to this sheet and sets fonts_changed_ on it, so it must not outlive
  // the sheet.
  fonts_ = new CFontPage(app_, *this);
  editor_ = new CEditorPage(app_);
  add_page(fonts_);
  add_page(editor_);
}

int CCustomSheet::DoModal(const CustomTargets& targets) {
  // Cleared on each run, so a change from an earlier showing does not reload the fonts again.
  fonts_changed_ = false;
  // Gives 1 for OK and 2 for every other way out.
  const int r = do_modal() == kzui::kIdOk ? 1 : 2;
  if (r == 1 && fonts_changed_) {
    // Message 2037 to the log list and the message list; the log's
    // extent follows its new font.
    for (auto [w, name] : {std::pair{targets.log_list, "log"}, std::pair{targets.message_list, "msglist"}}) {
      // Either list may be absent; it is skipped and leaves no trace entry.
      if (!w) continue;
      QEvent e(kReloadFontEvent);
      // sendEvent returns after the widget has handled the event. That is why the event can live
      // on the stack, and why the extent below is worked out after the fonts were reloaded.
      QCoreApplication::sendEvent(w, &e);
      if (targets.trace) targets.trace(name);
    }
    app_.log.RecalcLogExtent();
    if (targets.trace) targets.trace("recalc");
  }
  return r;
}

}  // namespace kzchkui

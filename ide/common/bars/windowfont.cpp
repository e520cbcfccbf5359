// The window-font dialog: the fonts of the windows of every module in one
// list, gathered through each module's GetWindowFont and given back through
// its SetWindowFont on OK; and cmnmod's own answers to that protocol (the
// editor window and the output window).
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <cstring>
#include <memory>
#include <vector>

#include "bars/cmndlg.h"
#include "bars/output.h"
#include "cmnmod.h"
#include "editor/docs.h"
#include "editor/store.h"
#include "entries.h"
#include "kzsys/module.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzcmn {
namespace {

constexpr int kIdEditor = 8080, kIdOutput = 8081;
// The font protocol passes no buffer lengths, so this size is part of the contract: Gather
// allocates this much for each string and a module's GetWindowFont may fill no more.
constexpr int kBufSize = 512;
constexpr uint32_t kFlagsEditor = 0x01004101, kFlagsOutput = 0x01000101;

// The editor's font lives in the editor option store (defaults without one).
struct EditorFont {
  std::string face = "FixedSys";
  int32_t points = 14;
};
EditorFont editor_font() {
  // Read from the store on each call, so a font set through SetWindowFont shows up the next time
  // the dialog gathers.
  if (CYiiEdDataBase* s = editor_store()) return {s->GetFontName(), s->GetFontSize()};
  return {};
}

// Copies at most 511 bytes and always terminates. A null dst is skipped, so a caller may leave out
// strings it does not want.
void copy_bounded(char* dst, const std::string& s) {
  if (!dst) return;
  const size_t n = std::min(s.size(), static_cast<size_t>(kBufSize - 1));
  std::memcpy(dst, s.data(), n);
  dst[n] = '\0';
}

using GetWindowFontFn = int32_t (*)(char*, char*, int32_t*, char*, int32_t*, uint32_t*, int32_t*, int32_t*);
using SetWindowFontFn = void (*)(const char*, const char*, int32_t, int32_t);

// One row of the list. module is the slot the entry came from and id is the module's own key; both
// are kept only to route the font back in OnOK.
struct WindowFontEntry {
  std::string name, face, defaultFace;
  int32_t pointSize = 0, defaultPointSize = 0;
  uint32_t fontFlags = 0;
  int32_t module = 0;
  bool changed = false;
  int32_t id = 0;
};

// Works on copies: Gather fills entries_ from the modules, the font and reset buttons edit those
// copies, and OnOK alone sends the changed ones back. Cancelling therefore needs no undo.
class CWindowFontDlg : public QDialog {
 public:
  CWindowFontDlg() {
    setWindowTitle(text(4315));
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(text(4503), this);
    kzui::set_control_id(label, 4503);
    windowList_ = new QListWidget(this);
    kzui::set_control_id(windowList_, 4511);
    label->setBuddy(windowList_);
    grid->addWidget(label, 0, 0);
    grid->addWidget(windowList_, 1, 0, 3, 1);
    auto* info = new QGroupBox(text(4504), this);
    kzui::set_control_id(info, 4504);
    auto* ig = new QGridLayout(info);
    ig->addWidget(new QLabel(text(4505), info), 0, 0);
    ig->addWidget(new QLabel(text(4506), info), 1, 0);
    faceLabel_ = new QLabel(info);
    kzui::set_control_id(faceLabel_, 4508);
    sizeLabel_ = new QLabel(info);
    kzui::set_control_id(sizeLabel_, 4507);
    ig->addWidget(faceLabel_, 0, 1);
    ig->addWidget(sizeLabel_, 1, 1);
    grid->addWidget(info, 1, 1);
    auto* sg = new QGroupBox(text(4509), this);
    kzui::set_control_id(sg, 4509);
    auto* sl = new QGridLayout(sg);
    sample_ = new QLabel(QStringLiteral("AaBbYyZz"), sg);
    kzui::set_control_id(sample_, 4510);
    sl->addWidget(sample_, 0, 0);
    grid->addWidget(sg, 2, 1);
    auto* change = new QPushButton(text(4502), this);
    kzui::set_control_id(change, 4502);
    auto* reset = new QPushButton(text(4512), this);
    kzui::set_control_id(reset, 4512);
    auto* ok = new QPushButton(text(8096), this);
    kzui::set_control_id(ok, kzui::kIdOk);
    ok->setDefault(true);
    auto* cancel = new QPushButton(text(8097), this);
    kzui::set_control_id(cancel, kzui::kIdCancel);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {ok, cancel, change, reset}) buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1);
    // Connected before Gather runs, so that its setCurrentRow(0) already fills the face, size and
    // sample labels.
    connect(windowList_, &QListWidget::currentRowChanged, this, [this](int) { ShowSelected(); });
    connect(windowList_, &QListWidget::itemDoubleClicked, this, [this] { OnFontChange(); });
    connect(change, &QPushButton::clicked, this, [this] { OnFontChange(); });
    connect(reset, &QPushButton::clicked, this, [this] { OnResetAll(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(kzui::kIdCancel); });
    Gather();
  }

 private:
  void Gather() {
    const ModuleSlotTable& t = module().table;
    for (int32_t slot = 0; slot < t.count && slot < 256; ++slot) {
      kzshell::ModuleRef m = t.modules[slot];
      // The cast is unchecked, so every module's export must match GetWindowFontFn exactly.
      // Modules without the export are skipped.
      auto get = m ? reinterpret_cast<GetWindowFontFn>(m->symbol("GetWindowFont")) : nullptr;
      if (!get) continue;
      int32_t counter = 0;
      // The module advances counter itself and ends the enumeration by returning 0. With the
      // GetWindowFont below, counter 0 gives the editor, 1 the output window, and 2 returns 0. The
      // guard bounds a module that never returns 0.
      for (int guard = 0; guard < 4096; ++guard) {
        char name[kBufSize] = {}, face[kBufSize] = {}, def[kBufSize] = {};
        int32_t size = 0, defSize = 0, id = 0;
        uint32_t flags = 0;
        if (!get(name, face, &size, def, &defSize, &flags, &counter, &id)) break;
        WindowFontEntry e{name, face, def, size, defSize, flags, slot, false, id};
        // List rows and entries_ grow together, and Selected() uses the row as the index. Sorting
        // or filtering the list would break that match.
        windowList_->addItem(kzui::cp932_to_qstring(e.name));
        entries_.push_back(std::move(e));
      }
    }
    if (!entries_.empty()) windowList_->setCurrentRow(0);
  }

  WindowFontEntry* Selected() {
    const int i = windowList_->currentRow();
    // The row is -1 when nothing is selected, as with an empty list, so callers must handle null.
    return i >= 0 && i < static_cast<int>(entries_.size()) ? &entries_[i] : nullptr;
  }

  void Show(const std::string& face, int32_t size) {
    faceLabel_->setText(kzui::cp932_to_qstring(face));
    sizeLabel_->setText(QString::number(size));
    QFont f(kzui::cp932_to_qstring(face));
    // QFont rejects point sizes of 0 or less, so the sample falls back to 1 while the label still
    // shows the real number.
    f.setPointSize(size > 0 ? size : 1);
    sample_->setFont(f);
  }
  void ShowSelected() {
    if (WindowFontEntry* e = Selected()) Show(e->face, e->pointSize);
  }

  // Converts before comparing because the second byte of a cp932 character can equal an ASCII
  // letter, which folding case byte by byte would confuse. Names differing only in case count as
  // the same face.
  static bool same_face(const std::string& a, const std::string& b) {
    return kzui::cp932_to_qstring(a).compare(kzui::cp932_to_qstring(b), Qt::CaseInsensitive) == 0;
  }

  void OnFontChange() {
    WindowFontEntry* e = Selected();
    if (!e) return;
    // The font dialog counts in tenths of a point: 14 goes in as 140. On the way back the division
    // drops the fraction, so 145 gives 14 again and counts as no change.
    CmnLogFont lf{kzui::cp932_to_qstring(e->face), e->pointSize * 10};
    CYciCmnFontDialog d(lf, e->fontFlags, this);
    if (d.DoModal() != kzui::kIdOk) return;
    const std::string face = kzui::qstring_to_cp932(lf.face);
    // The comma puts both assignments under the if. changed is never cleared, so choosing another
    // font and then the old one still sends the entry on OK.
    if (!same_face(face, e->face)) e->face = face, e->changed = true;
    if (lf.tenths / 10 != e->pointSize) e->pointSize = lf.tenths / 10, e->changed = true;
    Show(e->face, e->pointSize);
  }

  // Covers every entry, not just the selected one, and touches only the copies until OK.
  void OnResetAll() {
    for (WindowFontEntry& e : entries_) {
      if (!same_face(e.face, e.defaultFace)) e.face = e.defaultFace, e.changed = true;
      if (e.pointSize != e.defaultPointSize) e.pointSize = e.defaultPointSize, e.changed = true;
    }
    ShowSelected();
  }

  void OnOK() {
    const ModuleSlotTable& t = module().table;
    for (const WindowFontEntry& e : entries_) {
      // Slot and module are looked up again rather than kept from Gather, so a slot now beyond the
      // count or empty is passed over.
      if (!e.changed || e.module >= t.count) continue;
      kzshell::ModuleRef m = t.modules[e.module];
      auto set = m ? reinterpret_cast<SetWindowFontFn>(m->symbol("SetWindowFont")) : nullptr;
      // The name and id go back just as the module reported them, so it can recognise its window
      // by either.
      if (set) set(e.name.c_str(), e.face.c_str(), e.pointSize, e.id);
    }
    done(kzui::kIdOk);
  }

  QListWidget* windowList_;
  QLabel *faceLabel_, *sizeLabel_, *sample_;
  std::vector<WindowFontEntry> entries_;
};

}  // namespace
}  // namespace kzcmn

using namespace kzcmn;

CMN_API void YciCmnViewFont() {
  CWindowFontDlg d;
  kzui::run_modal(&d);
}

CMN_API int32_t GetWindowFont(char* name, char* face, int32_t* pointSize, char* defFace, int32_t* defPointSize,
                              uint32_t* flags, int32_t* counter, int32_t* id) {
  // Past the last window, or without a counter, returns 0 and leaves the outputs untouched. Every
  // other pointer may be null.
  if (!counter || *counter < 0 || *counter >= 2) return 0;
  std::string f;
  int32_t size = 0;
  if (*counter == 0) {
    f = editor_font().face;
    size = editor_font().points;
    copy_bounded(name, text_cp932(kIdEditor));
    copy_bounded(defFace, "FixedSys");
    if (flags) *flags = kFlagsEditor;
    if (id) *id = kIdEditor;
  } else {
    // Without an output window the entry is still listed, with the face "system" and size 0.
    QFont font = output() ? output()->font() : QFont(QStringLiteral("system"));
    f = kzui::qstring_to_cp932(font.family());
    size = output() ? output()->point_tenths() / 10 : 0;
    copy_bounded(name, text_cp932(kIdOutput));
    copy_bounded(defFace, "system");
    if (flags) *flags = kFlagsOutput;
    if (id) *id = kIdOutput;
  }
  copy_bounded(face, f);
  if (pointSize) *pointSize = size;
  if (defPointSize) *defPointSize = 14;
  // Moves the caller on to the next window; without this step the enumeration would repeat the
  // same entry.
  ++*counter;
  return 1;
}

// The id alone picks the window and the name is ignored. A null face or a size of 0 or less
// changes nothing, which also covers the size 0 reported when there is no output window.
CMN_API void SetWindowFont(const char*, const char* face, int32_t pointSize, int32_t id) {
  if (!face || pointSize <= 0) return;
  if (id == kIdEditor) {
    if (CYiiEdDataBase* s = editor_store()) {
      // The store is written first, then the options are applied. Without a store the request is
      // dropped.
      s->SetFont(face, pointSize);
      apply_options_to_all();
    }
  } else if (id == kIdOutput && output()) {
    // Back to tenths here: a size of 14 is passed as 140, the reverse of the division in
    // GetWindowFont.
    output()->apply_font(kzui::cp932_to_qstring(face), pointSize * 10);
  }
}

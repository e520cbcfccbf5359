// The General page 5283: build state of member targets (6087), the project
// file (6076, read only), the project type (6162), the call interface
// (6284, shown when the family offers more than one), the target name and
// the three output directories (6077 to 6080, browse 6090, 6088, 6089).
// Check boxes and combos commit at once; a typed text is stored at every
// change and committed when its field passes the check on leaving.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog_rows.h"
#include "kzprj/message.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/module.h"
#include "kzprjmod/strings.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kztolopt/pages.h"
#include "kztolopt/settings.h"
#include "kzui/services.h"
#include "page_text.h"

namespace kztolopt {

using kzprjmod::shown;
using kzprjmod::shown_path;
using kzprjmod::stored_path;
using kzprjmod::stored;
using kzprjmod::tr2;

namespace general_ids {

// Control ids are attached in build() with set_control_id, so other code can look a widget up by
// number, as OnTextChanged does for 6071 through find_control.
constexpr int kExclude = 6087, kProject = 6076, kProjectLabel = 6081, kTypeLabel = 6161, kType = 6162,
              kAbiLabel = 6283, kAbi = 6284;
// The three arrays run parallel to fields_: index 0 is the target name, 1 the target, 2 the object
// and 3 the list directory. The target name has no browse button, so its browse id is 0 and is not
// used.
constexpr int kEditIds[4] = {6077, 6078, 6079, 6080}, kLabelIds[4] = {6082, 6083, 6085, 6086},
              kBrowseIds[4] = {0, 6090, 6088, 6089};

// The project type names (index 0..3 = value 1..4) and their extensions.
struct TypeName {
  uint32_t id;
  const char* ja;
  const char* en;
  const char* ext;
};
// A row's index is the stored projectType minus 1, so the order must stay. The last row has no
// extension, and choosing it leaves the target name as it is.
constexpr TypeName kTypes[4] = {{8528, "絶対形式(ABS)", "Absolute (ABS)", ".abs"},
                                {8531, "相対形式(REL)", "Relocatable (REL)", ".rel"},
                                {8529, "ﾗｲﾌﾞﾗﾘ(LIB)", "Library (LIB)", ".lib"},
                                {8530, "KERNIVA(ABS)", "KERNIVA(ABS)", nullptr}};

// The name with its extension replaced (or appended when it has none).
QString with_extension(const QString& name, const char* ext) {
  // A dot counts as the start of an extension only when it follows the last separator. With
  // ".lib", "prog.abs" becomes "prog.lib", while "a.b\prog" has its dot at 1 and its slash at 3,
  // keeps its whole text and becomes "a.b\prog.lib". With neither character both positions are -1
  // and the extension is appended.
  const qsizetype slash = std::max(name.lastIndexOf('\\'), name.lastIndexOf('/'));
  const qsizetype dot = name.lastIndexOf('.');
  const QString base = dot > slash ? name.left(dot) : name;
  return base + QString::fromLatin1(ext);
}

}  // namespace general_ids
using namespace general_ids;

CManGuiTolOptGeneral::CManGuiTolOptGeneral() : CManGuiTolOptPage(kPageGeneral, 5283, tr2("一般", "General")) {
  // Each entry holds the edit and button filled in by build(), the change bit, the forbidden
  // characters and the message for an empty field. The target name refuses path separators and the
  // colon; the directories need them and so allow them.
  fields_[0] = {nullptr, nullptr, GeneralData::kTargetName, "\\/:;*?\"<>|", 8084, "E4220W: ﾀｰｹﾞｯﾄﾌｧｲﾙ名を指定してください。",
                "E4220W: Specify the target file name."};
  fields_[1] = {nullptr, nullptr, GeneralData::kTargetDir, ";*?\"<>|", 8101, "E4237W: ﾀｰｹﾞｯﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘを指定して下さい。",
                "E4237W: Specify the target file directory."};
  fields_[2] = {nullptr, nullptr, GeneralData::kObjectDir, ";*?\"<>|", 8091,
                "E4227W: ｵﾌﾞｼﾞｪｸﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘを指定して下さい。:", "E4227W: Specify the object file directory."};
  fields_[3] = {nullptr, nullptr, GeneralData::kListDir, ";*?\"<>|", 8092, "E4228W: ﾘｽﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘを指定して下さい。",
                "E4228W: Specify the list file directory."};
}

// While the sheet reports that memory ran out, the handlers return before they touch the record. A
// page without such a sheet counts as not locked.
bool CManGuiTolOptGeneral::locked() const {
  auto* s = dynamic_cast<CManGuiTolOpt*>(sheet());
  return s && s->out_of_memory;
}

// The index is not checked, so callers must pass 0 to 3.
QString CManGuiTolOptGeneral::TypeName(int index) const {
  return page_text(kTypes[index].id, kTypes[index].ja, kTypes[index].en);
}

// Creates the widgets, ties them to their handlers and only then loads the record. The field edits
// must exist before ReloadFromData runs, because it writes to all four.
void CManGuiTolOptGeneral::build() {
  auto* layout = new QVBoxLayout(this);
  exclude_ = new QCheckBox(tr2("ﾋﾞﾙﾄﾞから除外(&X)", "E&xclude from build"), this);
  kzui::set_control_id(exclude_, kExclude);
  layout->addWidget(exclude_);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  auto label = [this](const QString& text, int id) {
    auto* l = new QLabel(text, this);
    kzui::set_control_id(l, id);
    return l;
  };
  project_ = new QLineEdit(this);
  project_->setReadOnly(true);
  kzui::set_control_id(project_, kProject);
  grid->addWidget(label(tr2("ﾌﾟﾛｼﾞｪｸﾄ(&P):", "&Project:"), kProjectLabel), 0, 0);
  grid->addWidget(project_, 0, 1, 1, 2);
  type_ = new QComboBox(this);
  kzui::set_control_id(type_, kType);
  grid->addWidget(label(tr2("ﾌﾟﾛｼﾞｪｸﾄの種類(&T):", "Project &type:"), kTypeLabel), 1, 0);
  auto* type_row = new QHBoxLayout;
  type_row->addWidget(type_, 1);
  abi_label_ = label(tr2("関数呼び出しｲﾝﾀﾌｪｰｽ(&I):", "Call &interface:"), kAbiLabel);
  abi_ = new QComboBox(this);
  kzui::set_control_id(abi_, kAbi);
  type_row->addWidget(abi_label_);
  type_row->addWidget(abi_, 1);
  grid->addLayout(type_row, 1, 1, 1, 2);
  const char* labels_ja[4] = {"ﾀｰｹﾞｯﾄﾌｧｲﾙ名(&N):", "ﾀｰｹﾞｯﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘ(&D):", "ｵﾌﾞｼﾞｪｸﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘ(&O):",
                              "ﾘｽﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘ(&L):"};
  const char* labels_en[4] = {"Target file &name:", "Target file &directory:", "&Object file directory:",
                              "&List file directory:"};
  for (int i = 0; i < 4; ++i) {
    Field& f = fields_[i];
    f.edit = new QLineEdit(this);
    f.edit->setMaxLength(259);
    kzui::set_control_id(f.edit, kEditIds[i]);
    grid->addWidget(label(tr2(labels_ja[i], labels_en[i]), kLabelIds[i]), 2 + i, 0);
    grid->addWidget(f.edit, 2 + i, 1, 1, i ? 1 : 2);
    if (i) {
      f.browse = new QPushButton(tr2("参照...", "Browse..."), this);
      kzui::set_control_id(f.browse, kBrowseIds[i]);
      // The button must not become the dialog's default by taking the focus; Enter on it is
      // handled by eventFilter instead.
      f.browse->setAutoDefault(false);
      f.browse->installEventFilter(this);
      grid->addWidget(f.browse, 2 + i, 2);
      connect(f.browse, &QPushButton::clicked, this, [this, i] { Browse(i); });
    }
    connect(f.edit, &QLineEdit::textChanged, this, [this, i] { OnTextChanged(i); });
    // The guard receives CheckField's result: a message when the text is refused, an empty string
    // when there is nothing to report.
    guard().add(f.edit, [this, i](const QString& text) { return CheckField(i, text); });
  }
  grid->setColumnStretch(1, 1);
  layout->addStretch(1);
  // The call interface combo only when the family offers several.
  kzprjmod::CFamilyAdapter* a = kzprjmod::CManagerModule::instance().adapter();
  // Decided once here; ReloadFromData relies on the flag and leaves the call interface combo alone
  // when it is hidden.
  abi_shown_ = a && a->GetAbiCount() > 1;
  abi_label_->setVisible(abi_shown_);
  abi_->setVisible(abi_shown_);
  if (abi_shown_)
    for (int i = 0; i < a->GetAbiCount(); ++i) {
      const int id = a->GetAbiNameId(i);
      const std::string text = id ? kzprjmod::ModuleText(static_cast<uint32_t>(id), "") : std::string();
      if (!text.empty()) abi_->addItem(QString::fromStdString(text));
    }
  // clicked and activated come from the user only, not from setCheckState or setCurrentIndex, so a
  // reload does not run these handlers. textChanged also fires for setText, which is why
  // OnTextChanged has to look at loading_.
  connect(exclude_, &QCheckBox::clicked, this, [this] { OnExcludeClicked(); });
  connect(type_, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnProjectType(i); });
  connect(abi_, qOverload<int>(&QComboBox::activated), this, [this](int i) { OnCallInterface(i); });
  ReloadFromData(0);
}

bool CManGuiTolOptGeneral::eventFilter(QObject* watched, QEvent* event) {
  // Enter on an enabled browse button runs it, not the dialog's default.
  if (!locked() && click_on_enter(watched, event, false)) return true;
  return CManGuiTolOptPage::eventFilter(watched, event);
}

// Shows the record in the widgets. Mode 1 opens everything, mode 2 everything but the project
// type, and other modes leave only the exclude box, which follows excludeAvailable. The mode is
// remembered even when the page cannot be filled yet.
void CManGuiTolOptGeneral::ReloadFromData(int mode) {
  mode_ = mode;
  if (!created() || locked() || !data()) return;
  GeneralData& d = *data();
  // Held until the end so that the setText calls below do not come back through OnTextChanged as
  // edits and set change bits.
  loading_ = 1;
  const bool editable = mode == 1 || mode == 2;
  for (Field& f : fields_) {
    f.edit->setEnabled(editable);
    if (f.browse) f.browse->setEnabled(editable);
  }
  type_->setEnabled(mode == 1);
  if (abi_shown_) abi_->setEnabled(editable);
  exclude_->setEnabled(d.excludeAvailable != 0);
  type_->clear();
  // Only the first three types are offered. The fourth is added just for a project that already
  // has it, and the combo is then disabled, so it can be neither picked nor left here.
  for (int i = 0; i < 3; ++i) type_->addItem(TypeName(i));
  if (d.projectType >= 1 && d.projectType <= 3) {
    type_->setCurrentIndex(d.projectType - 1);
  } else if (d.projectType == 4) {
    type_->addItem(TypeName(3));
    type_->setCurrentIndex(3);
    type_->setEnabled(false);
  } else {
    // A type outside 1 to 4 shows as no selection rather than as a wrong one.
    type_->setCurrentIndex(-1);
  }
  if (abi_shown_) {
    // Overrides the enabling done above from the mode, so it has to come after it.
    if (d.projectType == 4) abi_->setEnabled(false);
    abi_->setCurrentIndex(d.callInterface >= 0 && d.callInterface < abi_->count() ? d.callInterface : -1);
  }
  fields_[0].edit->setText(shown(d.targetName));
  project_->setText(shown_path(d.projectFile));
  fields_[1].edit->setText(shown_path(d.targetDir));
  fields_[2].edit->setText(shown_path(d.objectDir));
  fields_[3].edit->setText(shown_path(d.listDir));
  // build is 0 for excluded, 1 for built and 2 for targets that differ. The third state is allowed
  // only for 2 on an enabled box; a disabled box shows unchecked whatever the record says.
  exclude_->setTristate(d.build == 2 && exclude_->isEnabled());
  if (!exclude_->isEnabled()) exclude_->setCheckState(Qt::Unchecked);
  else if (d.build == 2) exclude_->setCheckState(Qt::PartiallyChecked);
  else exclude_->setCheckState(d.build == 0 ? Qt::Checked : Qt::Unchecked);
  set_modified(false);
  loading_ = 0;
}

void CManGuiTolOptGeneral::OnExcludeClicked() {
  // The mixed state is never chosen: a click that reaches it leaves the box
  // unchecked.
  if (exclude_->checkState() == Qt::PartiallyChecked) exclude_->setCheckState(Qt::Unchecked);
  // After the first click the choice is definite, so later clicks switch between two states. From
  // the mixed state Qt moves on to checked, which stores build 0.
  exclude_->setTristate(false);
  if (locked()) return;
  if (GeneralData* d = data()) {
    // The box says "exclude" while the record says "build", so the value is inverted.
    d->build = exclude_->isChecked() ? 0 : 1;
    d->changeMask |= GeneralData::kGroupBuild | GeneralData::kBuild;
    if (owner_) owner_->CommitPageData(kPageGeneral);
  }
  set_modified();
}

// Finds the type by the text of the chosen entry, stores it, adapts the target name's extension
// and commits.
void CManGuiTolOptGeneral::OnProjectType(int index) {
  if (locked()) return;
  if (GeneralData* d = data(); d && index >= 0) {
    const QString text = type_->itemText(index);
    // 5 lies past the last valid value and means that no name matched.
    int value = 5;
    for (int i = 0; i < 4; ++i)
      if (TypeName(i) == text) value = i + 1;
    // A text that names no type changes nothing.
    if (value <= 4) {
      d->projectType = value;
      d->changeMask |= GeneralData::kGroup | GeneralData::kType;
      // loading_ is 0 here, so setText passes through OnTextChanged, which stores the new name and
      // its change bit. That must happen before the commit below. Choosing Library with "prog.abs"
      // stores type 3 and the name "prog.lib".
      if (const char* ext = kTypes[value - 1].ext)
        fields_[0].edit->setText(with_extension(fields_[0].edit->text(), ext));
      if (owner_) owner_->CommitPageData(kPageGeneral);
    }
  }
  set_modified();
}

void CManGuiTolOptGeneral::OnCallInterface(int index) {
  if (locked()) return;
  GeneralData* d = data();
  if (d && index >= 0) {
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // Holding Ctrl, Alt and Shift together skips the question. The keyboard itself is queried, not
    // the state left by the last event.
    if ((QGuiApplication::queryKeyboardModifiers() & all) != all) {
      const std::string first = kzprjmod::ModuleText(
          8704, kzprjmod::ja()
                    ? "I0229W: 関数呼び出しｲﾝﾀﾌｪｰｽを変更する場合は，使用するｱｾﾝﾌﾞﾗｿｰｽ,ｵﾌﾞｼﾞｪｸﾄ,ﾗｲﾌﾞﾗﾘの関数呼び出しｲﾝﾀﾌｪｰｽが"
                      "統一されている必要があります。関数呼び出しｲﾝﾀﾌｪｰｽが統一されていないﾌﾟﾛｸﾞﾗﾑの動作は保証されません。\r\n"
                      "この変更はﾌﾟﾛｼﾞｪｸﾄ内のすべてのﾌﾟﾛｼﾞｪｸﾄ構成に反映されます。変更しますか?"
                    : "I0229W: The assembler sources, objects and libraries must all use the same call interface; a "
                      "program that mixes call interfaces is not guaranteed to work.\r\nThe change applies to "
                      "every configuration of the project. Change it?");
      std::string text;
      // The message box is given Shift-JIS text; if the conversion fails, the UTF-8 text is passed
      // as it is.
      if (!kzsys::utf8_to_sjis(first, text)) text = first;
      if (kzprj::ManMessageBoxText(8704, text, kzprj::kMbOkCancel) != kzprj::kIdOk) {
        // On refusal the combo returns to the stored value, or to no selection when that is out of
        // range. Returning here also keeps the page from being marked as modified.
        abi_->setCurrentIndex(d->callInterface >= 0 && d->callInterface < abi_->count() ? d->callInterface : -1);
        return;
      }
    }
    d->callInterface = index;
    d->changeMask |= GeneralData::kGroup | GeneralData::kCallInterface;
    if (owner_) owner_->CommitPageData(kPageGeneral);
  }
  set_modified();
}

// Stores the text on every change without checking it, so the record may hold a name that
// CheckField will refuse; the commit waits for that check.
void CManGuiTolOptGeneral::OnTextChanged(int field) {
  if (loading_ || locked()) return;
  GeneralData* d = data();
  if (!d) return;
  // The directories are paths: shown in the Linux form, stored in the project's.
  const QString typed = fields_[field].edit->text();
  const std::string text = field ? stored_path(typed) : stored(typed);
  // The order must match fields_, since the same index picks both the text and the change bit.
  std::string* slot[4] = {&d->targetName, &d->targetDir, &d->objectDir, &d->listDir};
  *slot[field] = text;
  d->changeMask |= GeneralData::kGroup | fields_[field].bit;
  if (QWidget* apply = kzui::find_control(window(), 6071)) apply->setEnabled(true);
  set_modified();
}

// Runs when a field is about to be left. A field whose change bit is not set is not checked, so an
// empty name that came with the record raises no message until it is edited.
QString CManGuiTolOptGeneral::CheckField(int field, const QString& text) {
  GeneralData* d = data();
  Field& f = fields_[field];
  if (loading_ || locked() || !d || !(d->changeMask & f.bit)) return {};
  const QString trimmed = text.trimmed();
  // setText fires OnTextChanged, so the record receives the trimmed text too.
  if (trimmed != text) f.edit->setText(trimmed);
  QString message;
  if (trimmed.isEmpty()) {
    message = page_text(f.empty_id, f.empty_ja, f.empty_en);
  } else {
    for (const char* c = f.forbidden; *c; ++c)
      if (trimmed.contains(QLatin1Char(*c))) {
        message = page_text(8077, "E4213W: 指定できない文字が含まれています。",
                              "E4213W: The name holds characters that cannot be used.") +
                  QStringLiteral("\n \\ / : , ; * ? \" < > | ");
        break;
      }
  }
  if (!message.isEmpty()) {
    // The failing field may be on a page that is not in front; this page is activated first so
    // that the user sees the field the message is about.
    if (auto* s = dynamic_cast<CManGuiTolOpt*>(sheet()); s && s->active_page() != this) {
      const int at = s->IndexOf(kPageGeneral);
      if (at >= 0) s->set_active_page(at);
    }
    return message;
  }
  // This field is good, but another may still hold a forbidden character. The focus then goes
  // there and nothing is committed, since a commit covers the whole page.
  if (QWidget* bad = FindInvalidControl(false)) bad->setFocus(Qt::OtherFocusReason);
  else if (owner_) owner_->CommitPageData(kPageGeneral);
  return {};
}

// Returns the first enabled field with a forbidden character, or null. Empty fields pass here;
// CheckField reports those.
QWidget* CManGuiTolOptGeneral::FindInvalidControl(bool) {
  if (loading_ || locked() || !created()) return nullptr;
  // The list directory is looked at before the object directory, so it gets the focus first when
  // both are wrong.
  for (int i : {0, 1, 3, 2}) {
    const Field& f = fields_[i];
    if (!f.edit->isEnabled()) continue;
    const QString t = f.edit->text().trimmed();
    for (const char* c = f.forbidden; *c; ++c)
      if (t.contains(QLatin1Char(*c))) return f.edit;
  }
  return nullptr;
}

void CManGuiTolOptGeneral::Browse(int field) {
  Field& f = fields_[field];
  // Moving the focus makes the field being left run its check before the folder dialog can open.
  f.browse->setFocus(Qt::OtherFocusReason);
  // A field's check may have kept the focus.
  if (QApplication::focusWidget() != f.browse) return;
  const auto chosen = kzui::common_dialogs().choose_folder(this, tr2("ﾌｫﾙﾀﾞの参照", "Browse for Folder"),
                                                           f.edit->text());
  if (!chosen) return;
  // Goes through OnTextChanged like typing, so the folder is stored in the project's path form and
  // marked as changed, but not committed here.
  f.edit->setText(*chosen);
}

}  // namespace kztolopt

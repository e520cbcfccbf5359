// The editor control's members, events, dialogs and language switch.
#include "control.h"
#include "kzedtext/wide.h"
#include "dialogs.h"
#include "find_dialogs.h"

#include <cctype>
#include <sys/stat.h>

#include <QCheckBox>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "kzedctl/identity.h"
#include "kzedtext/messages.h"
#include "kzedtext/util.h"
#include "kzsys/language.h"
#include "kzsys/module.h"
#include "kzsys/text.h"
#include "kzsys/toolroot.h"
#include "kzsys/version.h"
#include "kzui/dialog.h"
#include "kzui/dispatcher.h"
#include "kzui/services.h"

namespace kzedctl {

using kzui::Variant;

// Implements the editor control as a widget around a text core (doc_), a file layer (files_) and a
// bridge for background searches (search_). Calls from the host are passed to these, and their
// reports come back through small host classes that turn them into events, messages and dialogs.
// The worker's reports are carried to the control's thread first. Texts are chosen by String and
// in_language from tables in ModuleState, which all controls of the process share, while english_
// belongs to one control. set_language must therefore have filled the English table before it sets
// english_.
bool AssemblerSource(const std::string& name) {
  const size_t dot = name.rfind('.');
  // The dot has to lie in the last path component: "/src.d/main" is refused because a slash
  // follows its last dot, while "/src/main.ASM" goes on with "ASM".
  if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  // tolower is undefined for negative values other than EOF, and bytes above 0x7F are negative
  // where char is signed, hence the cast through unsigned char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "asm" || ext == "s" || ext == "inc" || ext == "src" || ext == "mac";
}

// Turns Shift-JIS into a QString. The whole string is converted at once, and bytes that do not
// convert are shown as Latin-1. Only when the result holds a code from 0xE000 to 0xE757 is the
// string walked again character by character, to put the real characters in place of those codes.
QString qs(const std::string& sjis) {
  std::u16string u;
  if (!kzsys::sjis_to_utf16(sjis, u)) return QString::fromLatin1(sjis.data(), static_cast<int>(sjis.size()));
  QString out = QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
  // User-defined codes that stand for characters of a UTF-8 file.
  if (std::none_of(u.begin(), u.end(), [](char16_t c) { return c >= 0xE000 && c <= 0xE757; })) return out;
  out.clear();
  for (size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<uint8_t>(sjis[i]);
    // A lead byte at the very end of the string has no trail byte and is taken as a single byte,
    // so sjis[i + 1] is never read past the end.
    const size_t n = kzsys::sjis_is_lead(b) && i + 1 < sjis.size() ? 2 : 1;
    // Lead 0xF0 and trail 0x40 are looked up as 0xF040. Zero means that no wide character stands
    // for the code, and single bytes take the same ordinary conversion below.
    const char32_t wide = n == 2 ? kzedtext::WideCharOfCode(static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(sjis[i + 1]))) : 0;
    if (wide) {
      out += QString::fromUcs4(&wide, 1);
    } else {
      std::u16string part;
      kzsys::sjis_to_utf16(std::string_view(sjis).substr(i, n), part);
      out += QString::fromUtf16(part.data(), static_cast<qsizetype>(part.size()));
    }
    i += n;
  }
  return out;
}

namespace {

// Text that has no Shift-JIS form comes back as UTF-8, so the result is not Shift-JIS in every
// case.
std::string sjis_of(const QString& s) {
  std::string out;
  const std::u16string u = s.toStdU16String();
  if (!kzsys::utf16_to_sjis(u, out)) out = s.toStdString();
  return out;
}

uint32_t icon_type(kzedtext::MessageIcon icon) {
  switch (icon) {
    case kzedtext::MessageIcon::kStop: return kzui::kMbIconStop;
    case kzedtext::MessageIcon::kQuestion: return kzui::kMbIconQuestion;
    case kzedtext::MessageIcon::kExclamation: return kzui::kMbIconExclamation;
    case kzedtext::MessageIcon::kInformation: return kzui::kMbIconInformation;
  }
  return kzui::kMbIconInformation;
}

// Packs a colour with red in the lowest byte: (255, 128, 0) gives 0x0080FF. Each part is cut to
// its low 8 bits and not clamped, so 256 becomes 0 and -1 becomes 255.
uint32_t rgb(int16_t r, int16_t g, int16_t b) {
  return (uint32_t(r) & 0xFF) | (uint32_t(g) & 0xFF) << 8 | (uint32_t(b) & 0xFF) << 16;
}


QLabel* icon_label(QWidget* parent, QStyle::StandardPixmap which, int id) {
  auto* l = new QLabel(parent);
  l->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
  kzui::set_control_id(l, id);
  return l;
}

}  // namespace

uint32_t comment_colour = 0x008000;  // module-wide

// The state is made on the first call and never deleted, so it stays usable while static objects
// are torn down. The constructor's member initialisers already read the language from it, before
// InitModule has filled in the folder and the Japanese table.
ModuleState& Module() {
  static ModuleState* m = [] {
    auto* s = new ModuleState;
    s->language = kzsys::user_language_id();
    return s;
  }();
  return *m;
}

void InitModule() {
  static bool done = false;
  if (done) return;
  done = true;
  ModuleState& m = Module();
  const std::string self = kzsys::own_module_file();
  // The slash is kept, so that file names can be appended directly: "/opt/bin/editctl.so" gives
  // "/opt/bin/". A path without a slash gives an empty folder, because npos + 1 is 0.
  m.folder = self.substr(0, self.rfind('/') + 1);
  std::string error;
  // The tool root's texts: bin/.. of the module's folder.
  m.japanese.load_file(m.folder + "../lib/strings/editctl.ja.txt", &error);
  m.default_help_file = "YiiEdJ.hlp";
}

// The text core's requests.
class EditorControl::DocHost : public kzedtext::EditorHost {
 public:
  explicit DocHost(EditorControl* c) : c_(c) {}
  void ShowMessage(int id, const std::string& text, kzedtext::MessageIcon icon) override {
    c_->Message(id, text, icon_type(icon));
  }
  void SetWaitCursor(bool) override {}
  void Invalidate() override { c_->update(c_->text_area()); }
  // The host reads whether the text is as loaded or saved (the edit
  // window's modified flag, EM_GETMODIFY) from the widget when it is told.
  void Change() override {
    // The property has to be set before the event is fired, or a handler that reads it would still
    // see the state before this change.
    c_->setProperty("kzTextModified", !c_->doc_.TextAsSaved());
    c_->Fire(kEventChange);
  }
  void TagListNotice(int code, uint32_t line) override {
    // Notices are dropped while no tag list is open.
    if (c_->tag_dlg_) c_->tag_dlg_->notice(code, line);
  }
  // The core's EM_SCROLLCARET comes to the control's own window: the
  // cursor report, and the caret scrolled into view.
  void CaretRequest(uint32_t, bool focus) override {
    c_->WindowMessage(0x00B7);
    if (focus) c_->setFocus();
  }

 private:
  EditorControl* c_;
};

// Loading's and saving's messages and dialogs 303 and 316.
class EditorControl::FileDialogs : public kzedfiles::FileHost {
 public:
  explicit FileDialogs(EditorControl* c) : c_(c) {}
  void ShowMessage(int id, const std::string& text, kzedtext::MessageIcon icon) override {
    c_->Message(id, text, icon_type(icon));
  }
  // Builds the dialog on the stack and closes it with the id of the pressed button. Only the two
  // replace ids let the caller go on; any other result means abort, and so does leaving the dialog
  // without pressing a button.
  kzedfiles::IllegalAnswer AskIllegalChar(uint8_t, const std::string& text) override {
    QDialog d(c_);
    d.setWindowTitle(c_->DialogText(kDlgIllegal, 0));
    auto* v = new QVBoxLayout(&d);
    auto* top = new QHBoxLayout;
    top->addWidget(icon_label(&d, QStyle::SP_MessageBoxQuestion, kIdcIcon));
    auto* t = new QLabel(qs(text), &d);
    kzui::set_control_id(t, kIdcIllegalText);
    top->addWidget(t);
    v->addLayout(top);
    auto* row = new QHBoxLayout;
    for (const int id : {int(kIdReplace), int(kIdReplaceAll), int(kIdStop)}) {
      auto* b = new QPushButton(c_->DialogText(kDlgIllegal, id), &d);
      kzui::set_control_id(b, id);
      // id is captured by value, since the loop variable is gone by the time a button is pressed.
      // d may be captured by reference because it outlives the modal loop in RunDialog.
      QObject::connect(b, &QPushButton::clicked, &d, [&d, id] { d.done(id); });
      row->addWidget(b);
    }
    v->addLayout(row);
    const int r = c_->RunDialog(kDlgIllegal, &d);
    if (r == kIdReplace) return kzedfiles::IllegalAnswer::kConvert;
    if (r == kIdReplaceAll) return kzedfiles::IllegalAnswer::kConvertAll;
    return kzedfiles::IllegalAnswer::kAbort;
  }
  // Asks whether converted text may be edited and whether the file may be overwritten. The two
  // outputs are written only after OK. On cancel the caller's variables keep their values, so they
  // must be initialised beforehand.
  bool AskConversion(bool* allow_edit, bool* allow_overwrite) override {
    kzui::Dialog d(c_);
    d.setWindowTitle(c_->DialogText(kDlgConvert, 0));
    auto* v = new QVBoxLayout(&d);
    auto* top = new QHBoxLayout;
    top->addWidget(icon_label(&d, QStyle::SP_MessageBoxQuestion, kIdcConvertIcon));
    top->addWidget(new QLabel(c_->DialogText(kDlgConvert, kIdcStatic), &d));
    v->addLayout(top);
    auto* edit = new QCheckBox(c_->DialogText(kDlgConvert, kIdcAllowEdit), &d);
    auto* over = new QCheckBox(c_->DialogText(kDlgConvert, kIdcAllowOverwrite), &d);
    kzui::set_control_id(edit, kIdcAllowEdit);
    kzui::set_control_id(over, kIdcAllowOverwrite);
    v->addWidget(edit);
    v->addWidget(over);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(d.ok_button());
    row->addWidget(d.cancel_button());
    v->addLayout(row);
    QObject::connect(d.ok_button(), &QPushButton::clicked, &d, [&d] { d.done(kzui::kIdOk); });
    QObject::connect(d.cancel_button(), &QPushButton::clicked, &d, [&d] { d.done(kzui::kIdCancel); });
    if (c_->RunDialog(kDlgConvert, &d) != kzui::kIdOk) return false;
    *allow_edit = edit->isChecked();
    *allow_overwrite = over->isChecked();
    return true;
  }
  void BackupCreated(const std::string& path) override {
    // The backup notice reaches the control's thread synchronously.
    kzui::UiDispatcher::instance().invoke_blocking([&] { c_->Fire(kEventBackUpFileCreated, {Variant::Text(path)}); });
  }
  // The converted text differs from the file: it counts as changed.
  void Changed() override {
    // Set to true outright, not worked out from doc_.TextAsSaved() as in DocHost::Change, because
    // the difference here lies between the text and the file.
    c_->setProperty("kzTextModified", true);
    c_->Fire(kEventChange);
  }
  std::string MessageFormat(int id) override { return c_->String(id); }

 private:
  EditorControl* c_;
};

// The worker's reports, handed to the control's thread and waited for (the
// hit's text points into the worker's buffer).
class EditorControl::SearchBridge : public kzedfiles::SearchSink {
 public:
  explicit SearchBridge(EditorControl* c) : c_(c) {}
  void Hit(const std::string& path, uint32_t line, std::string_view text) override {
    // The call returns only after the event has been handled, which is why the lambda may capture
    // the arguments by reference. The text is still copied into a string of its own for the event.
    kzui::UiDispatcher::instance().invoke_blocking([&] {
      c_->Fire(kEventHitText, {Variant::Text(path), Variant::I4(static_cast<int32_t>(line)),
                               Variant::Text(std::string(text))});
    });
  }
  void Finished(const std::string& result_path, uint32_t hits) override {
    kzui::UiDispatcher::instance().invoke_blocking([&] {
      c_->Fire(kEventFindResultCreated, {Variant::Text(result_path), Variant::I4(static_cast<int32_t>(hits))});
    });
  }
  void ShowMessage(int id, const std::string& text, kzedtext::MessageIcon icon) override {
    // Widgets may be used only on the GUI thread, so a message raised by the worker has to be
    // shown over there too, and the worker stands still until it is answered.
    kzui::UiDispatcher::instance().invoke_blocking([&] { c_->Message(id, text, icon_type(icon)); });
  }

 private:
  EditorControl* c_;
};

// C++ initialises members in the order of their declaration in the class. The header must
// therefore declare doc_host_ before doc_, and both doc_ and file_host_ before files_, or these
// would be handed something not yet built.
EditorControl::EditorControl(QWidget* parent, kzui::ControlSite* site)
    : QWidget(parent),
      site_(site),
      doc_host_(std::make_unique<DocHost>(this)),
      doc_(doc_host_.get()),
      file_host_(std::make_unique<FileDialogs>(this)),
      files_(doc_, *file_host_, Module().language),
      search_(std::make_unique<SearchBridge>(this)) {
  InitModule();
  kzui::UiDispatcher::instance();  // made here, on the control's thread
  CKeyNavDialog::install_filter();
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  // Where the system's primary language is not Japanese the control starts in English. site_ is
  // already set here, so a failure message from set_language can reach the host.
  if (kzsys::primary_language(Module().language) != 0x11) set_language(true);
  make_bars();
}

// The search is stopped first, since the worker reports through search_, which points back at this
// control. The dialogs are deleted here because QWidget would delete its children only after the
// members of this class, which the dialogs use, are gone. Deleting a null pointer does nothing.
EditorControl::~EditorControl() {
  stop_search();
  delete preview_.data();
  delete jump_.data();
  delete find_dlg_.data();
  delete rep_dlg_.data();
  delete tag_dlg_.data();
}

std::string EditorControl::describe_state() const {
  char b[160];
  std::snprintf(b, sizeof b, "modified %d readonly %d locked %d noovr %d insert %d lang %d painted %d sel %u %u",
                doc_.ModifiedState(), rd_only_ ? 1 : 0, locked() ? 1 : 0, no_overwrite() ? 1 : 0, insert_ ? 1 : 0,
                english_ ? 1 : 0, painted() ? 1 : 0, doc_.SelStart(), doc_.SelEnd());
  return b;
}

// Takes this control's sink away from the worker and waits only if Release names a thread. The
// worker's reports block until this thread has handled them, so with a plain wait both threads
// could end up waiting for each other. The scope tells the dispatcher which worker is meant and
// must be open before WaitIdle.
void EditorControl::stop_search() {
  const std::thread::id id = kzedfiles::FindWorker::Release(search_.get());
  if (id == std::thread::id()) return;
  kzui::UiDispatcher::WaitScope scope(id);
  kzedfiles::FindWorker::WaitIdle();
}

// Looks up the event's name by its id in the event table and fires the first match. An id that is
// not in the table fires nothing. The arguments go by position, so callers must keep the order of
// the event's signature.
void EditorControl::Fire(int32_t dispid, std::vector<Variant> args) {
  for (const kzui::MemberInfo& m : EventMembers())
    if (m.dispid == dispid) return events_.fire(dispid, m.name, args);
}

namespace {

// The inserts of text made from the template fmt ("%s", "%lu", "%u", "%d"
// in order; "%N" and "%N!x!" by position): each ends where the template's
// next literal part begins. False when text does not follow fmt.
bool inserts_of(const std::string& fmt, const std::string& text, std::vector<std::string>* out) {
  std::vector<std::pair<int, std::string>> found_inserts;  // position (0: in order), value
  size_t f = 0, t = 0;
  auto literal_end = [&](size_t from) {
    size_t p = from;
    while (p < fmt.size() && fmt[p] != '%') ++p;
    return p;
  };
  while (f < fmt.size()) {
    if (fmt[f] != '%') {
      const size_t e = literal_end(f);
      // compare stops at the end of the text, so a text shorter than the literal part is simply
      // unequal.
      if (text.compare(t, e - f, fmt, f, e - f) != 0) return false;
      t += e - f, f = e;
      continue;
    }
    // One insert: its spelling, then the literal part after it.
    size_t e = f + 1;
    int position = 0;
    if (e < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[e]))) {
      while (e < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[e]))) position = position * 10 + (fmt[e++] - '0');
      if (e < fmt.size() && fmt[e] == '!') {
        // The form "%2!d!" is skipped up to its second exclamation mark; only the position 2 is
        // kept. Without the closing mark the template is refused.
        const size_t bang = fmt.find('!', e + 1);
        if (bang == std::string::npos) return false;
        e = bang + 1;
      }
    } else {
      while (e < fmt.size() && fmt[e] == 'l') ++e;
      // Other spellings, "%%" among them, make the whole match fail, and in_language then shows
      // the text unchanged.
      if (e >= fmt.size() || std::string_view("sudx").find(fmt[e]) == std::string_view::npos) return false;
      ++e;
    }
    const size_t next = literal_end(e);
    const std::string lit = fmt.substr(e, next - e);
    // An insert at the end of the template takes all that is left of the text. Two inserts with
    // nothing between them cannot be told apart, so npos refuses the template.
    size_t at = lit.empty() ? (next == fmt.size() ? text.size() : std::string::npos) : text.find(lit, t);
    if (at == std::string::npos) return false;
    found_inserts.emplace_back(position, text.substr(t, at - t));
    t = at, f = e;
  }
  // Text left over after the template has run out means it was not made from this template. out is
  // not touched before this point, so a failed match leaves it as it was.
  if (t != text.size()) return false;
  out->clear();
  for (size_t i = 0; i < found_inserts.size(); ++i) {
    // "%2" goes to index 1, while an insert without a number goes to its place in the order. A
    // position that is skipped stays an empty string: a template with only "%2" gives {"", value}.
    const size_t k = found_inserts[i].first ? static_cast<size_t>(found_inserts[i].first - 1) : i;
    if (out->size() <= k) out->resize(k + 1);
    (*out)[k] = found_inserts[i].second;
  }
  return true;
}

// The arguments are handed on as a braced list, whose length is fixed at compile time, hence one
// case per count. The default case reads a[2], so there must be at least three; in_language
// refuses more than three.
std::string format_with(const std::string& fmt, const std::vector<std::string>& a) {
  switch (a.size()) {
    case 0: return kzedtext::FormatText(fmt, {});
    case 1: return kzedtext::FormatText(fmt, {a[0]});
    case 2: return kzedtext::FormatText(fmt, {a[0], a[1]});
    default: return kzedtext::FormatText(fmt, {a[0], a[1], a[2]});
  }
}

}  // namespace

std::string EditorControl::in_language(int id, const std::string& text) const {
  // A text of the Japanese table (fixed, or made with its inserts) shows as
  // the English one with the same inserts when the English texts are in use.
  if (!english_ || !Module().english.contains(static_cast<uint32_t>(id))) return text;
  const std::string& ja = kzedfiles::FileMessageText(id);
  if (ja.empty()) return text;
  // A fixed text equals the Japanese entry and is exchanged whole. Otherwise its inserts are
  // recovered and put into the English template, which must use them in the same order or by
  // position. Whenever that fails the text is shown as it came.
  if (text == ja) return String(id);
  std::vector<std::string> args;
  if (!inserts_of(ja, text, &args) || args.size() > 3) return text;
  return format_with(String(id), args);
}

// With a site the host shows the message and its answer is returned; without one the control opens
// its own dialog. The text is put into the control's language first, so both ways show the same
// words.
int EditorControl::Message(int id, const std::string& text, uint32_t type) {
  const std::string shown = in_language(id, text);
  if (site_) return site_->message(id, shown, type);
  return ShowMessageDialog(this, shown, type);
}

int EditorControl::RunDialog(int id, QDialog* dialog) {
  if (site_) {
    // The timer fires once exec has started its event loop, so the site is handed a dialog that is
    // already running. Naming the dialog as the context drops the call if the dialog is destroyed
    // first.
    QTimer::singleShot(0, dialog, [this, id, dialog] {
      site_->modal(id, dialog);
      // A dialog that the site has left open is cancelled; otherwise exec would go on waiting
      // after the site had finished with it.
      if (dialog->isVisible()) dialog->done(kzui::kIdCancel);
    });
  }
  return dialog->exec();
}

QString EditorControl::DialogText(int dialog, int control) const {
  std::string utf8;
  // Dialog texts share one number space with the messages: control 5 of dialog 316 has the id
  // 31600005, and control 0 is the window title. Control ids must stay below 100000, or they would
  // run into the next dialog's texts.
  kzsys::sjis_to_utf8(String(dialog * 100000 + control), utf8);
  return QString::fromStdString(utf8);
}

// Looks in the English table when that language is on, then in the Japanese one, then among the
// file layer's own messages. An entry missing in English therefore appears in Japanese. Texts from
// the two tables come back through sjis_of.
std::string EditorControl::String(int id) const {
  const ModuleState& m = Module();
  bool found = false;
  if (english_) {
    const QString t = m.english.text(static_cast<uint32_t>(id), &found);
    if (found) return sjis_of(t);
  }
  const QString t = m.japanese.text(static_cast<uint32_t>(id), &found);
  if (found) return sjis_of(t);
  return kzedfiles::FileMessageText(id);
}

// The English resource module, only from the control's own folder, and
// only after its version block has been read and found equal.
bool EditorControl::set_language(bool english) {
  ModuleState& m = Module();
  const bool ja_system = kzsys::primary_language(m.language) == 0x11;
  // Done already if the language matches and, for English, the module is loaded. The second test
  // matters when english_ is set but the module is not there.
  if (english == english_ && !(english && !m.english_module)) return true;
  if (!english) {
    // Only a system whose language is Japanese can be switched back to Japanese. The English table
    // stays loaded, since other controls may still be using it.
    if (!ja_system) return false;
    english_ = false;
    m.default_help_file = "YiiEdJ.hlp";
    return true;
  }
  // The table is shared by the process, so only the first control that asks for English has to
  // load it.
  if (!m.english_module) {
    const std::string path = m.folder + kEnglishModuleName;
    kzsys::VersionInfo info;
    const bool read = kzsys::read_version_info(path, info) && info.present;
    if (!read || !kzedtext::VersionsEqual(info.file_version_text, kVersionText)) {
      std::string text;
      // A readable block with another version names the version that is wanted, while an
      // unreadable one is reported as a missing module. Which wording is used follows the system's
      // language and not english_, which has not changed yet.
      if (read) {
        text = kzedtext::FormatText(String(ja_system ? kMsgEnglishVersionJa : kMsgEnglishVersionEn), {kVersionText});
        Message(ja_system ? kMsgEnglishVersionJa : kMsgEnglishVersionEn, text, kzui::kMbIconExclamation);
      } else {
        const int id = ja_system ? kMsgEnglishMissingJa : kMsgEnglishMissingEn;
        Message(id, String(id), kzui::kMbIconExclamation);
      }
      return false;
    }
    auto* h = new kzsys::ModuleHandle;
    using TableFn = const char* (*)();
    TableFn table = nullptr;
    if (h->open(path)) table = h->function<TableFn>("EdTextTable");
    std::string error;
    // A missing function and a table that cannot be parsed end the same way: the handle is deleted
    // and english_module stays null, so the next request for English tries the load again.
    if (!table || !m.english.parse(table(), "edtexten", &error)) {
      delete h;
      const int id = ja_system ? kMsgEnglishMissingJa : kMsgEnglishMissingEn;
      Message(id, String(id), kzui::kMbIconExclamation);
      return false;
    }
    m.english_module = h;  // kept for the process
  }
  // Set only now, because String reads the English table as soon as this is true. The default help
  // file is kept for the whole module, so the last control to switch decides it.
  english_ = true;
  m.default_help_file = "YiiEdE.hlp";
  return true;
}

// rd_only_set_ is raised by SetRDOnly and LoadFileEx only while init_pending_ holds. Clearing
// init_pending_ ends that phase, so later changes no longer mark it.
void EditorControl::first_paint() {
  init_pending_ = false;
  // A read-only state set before the first paint survives it.
  if (!rd_only_set_) rd_only_ = false;
  Fire(kEventInsChange, {Variant::Bool(insert_)});
}

// --- properties ---------------------------------------------------------------
bool EditorControl::get_AutoIndent() { return auto_indent_; }
void EditorControl::put_AutoIndent(const bool& v) { auto_indent_ = v; }
int16_t EditorControl::get_TabNum() { return tab_; }
void EditorControl::put_TabNum(const int16_t& v) {
  // The width is held to 1 to 32, so 0 becomes 1 and 40 becomes 32, and the text core is given the
  // same value as the control keeps.
  tab_ = std::clamp<int16_t>(v, 1, 32);
  doc_.SetTabWidth(tab_);
  update();
}
std::string EditorControl::get_SelText() { return doc_.TextRange(doc_.SelStart(), doc_.SelEnd()); }
void EditorControl::put_SelText(const std::string& v) {
  if (!editable()) return;
  doc_.ReplaceSelection(v, true);
  update();
}
int32_t EditorControl::get_SelLength() { return static_cast<int32_t>(doc_.SelEnd() - doc_.SelStart()); }
void EditorControl::put_SelLength(const int32_t& v) {
  if (v < 0) return;
  const uint32_t s = doc_.SelStart();
  // The end is summed in 64 bits so that it cannot wrap, then cut to the length of the text: start
  // 10 and length 100 in a text of length 50 select 10 to 50.
  doc_.SetSel(s, static_cast<uint32_t>(std::min<uint64_t>(uint64_t(s) + uint32_t(v), doc_.Length())));
  update();
}
int32_t EditorControl::get_SelStart() { return 0; }
void EditorControl::put_SelStart(const int32_t&) {}
// display_ keeps one bit for each display property: 1 DpRuler, 2 DpNum, 4 DpRet, 8 DpSp, 16 DpTab,
// 32 DpEof. The puts go through the Disp methods, so a put and a method call obey the same rules.
bool EditorControl::get_DpEof() { return display_ & 32; }
void EditorControl::put_DpEof(const bool& v) { DispEof(v); }
bool EditorControl::get_DpRet() { return display_ & 4; }
void EditorControl::put_DpRet(const bool& v) { DispRet(v); }
bool EditorControl::get_DpRuler() { return display_ & 1; }
void EditorControl::put_DpRuler(const bool& v) { DispRuler(v); }
bool EditorControl::get_DpSp() { return display_ & 8; }
void EditorControl::put_DpSp(const bool& v) { DispSp(v); }
bool EditorControl::get_DpTab() { return display_ & 16; }
void EditorControl::put_DpTab(const bool& v) { DispTab(v); }
bool EditorControl::get_DispVHScrBar() { return true; }
void EditorControl::put_DispVHScrBar(const bool&) {}
std::string EditorControl::get_FName() { return font_name_; }
void EditorControl::put_FName(const std::string& v) { SetFontName(v); }
int16_t EditorControl::get_FSize() { return font_size_; }
void EditorControl::put_FSize(const int16_t& v) { SetFontSize(v); }
bool EditorControl::get_DpNum() { return display_ & 2; }
void EditorControl::put_DpNum(const bool& v) { DispNum(v); }
bool EditorControl::get_DefPopMenu() { return def_popmenu_; }
void EditorControl::put_DefPopMenu(const bool& v) { def_popmenu_ = v; }
std::string EditorControl::get_FindStr() { return find_str_; }
void EditorControl::put_FindStr(const std::string& v) {
  find_str_ = v;
  reload_find_dialogs();
}
// Brings open find and replace dialogs into line with the stored text and options. Either pointer
// is null while its dialog does not exist.
void EditorControl::reload_find_dialogs() {
  if (find_dlg_) find_dlg_->load();
  if (rep_dlg_) rep_dlg_->load();
}
std::string EditorControl::get_RepStr() { return {}; }
void EditorControl::put_RepStr(const std::string&) {}
// The search options share one byte: 1 FindWord, 2 FindCaps, 4 FindSeiki, 8 FindAimai, 16
// FindDirection. Bits 0x60 hold FindPos as a number and are not set through here.
void EditorControl::set_find_bit(uint8_t bit, bool on) {
  find_bits_ = static_cast<uint8_t>(on ? find_bits_ | bit : find_bits_ & ~bit);
  reload_find_dialogs();
}
bool EditorControl::get_FindCaps() { return find_bits_ & 2; }
void EditorControl::put_FindCaps(const bool& v) { set_find_bit(2, v); }
bool EditorControl::get_FindDirection() { return find_bits_ & 16; }
void EditorControl::put_FindDirection(const bool& v) { set_find_bit(16, v); }
bool EditorControl::get_FindWord() { return find_bits_ & 1; }
void EditorControl::put_FindWord(const bool& v) { set_find_bit(1, v); }
int16_t EditorControl::get_FindPos() { return static_cast<int16_t>((find_bits_ >> 5) & 3); }
void EditorControl::put_FindPos(const int16_t& v) {
  // Both bits of the old position are cleared before the new one is put in: 2 is stored as 0x40,
  // and get_FindPos shifts it back to 2. Values outside 0 to 2 are ignored.
  if (v >= 0 && v <= 2) find_bits_ = static_cast<uint8_t>((find_bits_ & ~0x60) | v << 5);
}
bool EditorControl::get_FindSeiki() { return find_bits_ & 4; }
void EditorControl::put_FindSeiki(const bool& v) { set_find_bit(4, v); }
bool EditorControl::get_FindAimai() { return find_bits_ & 8; }
void EditorControl::put_FindAimai(const bool& v) { set_find_bit(8, v); }
bool EditorControl::get_HlCKWd() { return doc_.GetHlKeyword(1); }
void EditorControl::put_HlCKWd(const bool& v) { HlCKeyWd(v); }
bool EditorControl::get_HlAKWd() { return doc_.GetHlKeyword(2); }
void EditorControl::put_HlAKWd(const bool& v) { HlAKeyWd(v); }
bool EditorControl::get_HlEKWd() { return doc_.GetHlKeyword(4); }
void EditorControl::put_HlEKWd(const bool& v) { HlEKeyWd(v); }
bool EditorControl::get_Lang() { return english_; }
void EditorControl::put_Lang(const bool& v) {
  // The result is not passed on. A host finds out whether the switch worked by reading Lang again,
  // which keeps its old value after a failure.
  if (v != english_) set_language(v);
}
// The Text put is one replacement: one undo record and Change.
std::string EditorControl::get_Text() { return doc_.Text(); }
void EditorControl::put_Text(const std::string& v) {
  doc_.SetSel(0, doc_.Length());
  doc_.ReplaceSelection(v, true);
  update();
}

// --- methods --------------------------------------------------------------------
void EditorControl::Cut() {
  if (!editable()) return;
  // Copying has to come first, since Clear removes the selection that Copy reads.
  Copy();
  Clear();
}
void EditorControl::Copy() {
  // With an empty selection the clipboard keeps what it holds.
  if (doc_.SelEnd() > doc_.SelStart()) kzui::set_clipboard_cp932(get_SelText());
}
void EditorControl::Paste() {
  if (!editable()) return;
  std::string t = kzui::clipboard_cp932();
  if (t.empty()) return;
  for (size_t i = 0; i < t.size();) {
    // Line ends are stepped over before the check, so they are never turned into spaces.
    if (t[i] == '\r' || t[i] == '\n') {
      ++i;
      continue;
    }
    const char* p = t.data() + i;
    // A result of 0 accepts the character, and p then stands behind it, so the loop moves on by a
    // whole character. Otherwise a single byte is replaced by a space and the check resumes at the
    // next byte, which leaves the length of the text unchanged.
    if (kzedtext::LegalCharStep(&p, t.data() + t.size()) == 0) {
      i = static_cast<size_t>(p - t.data());
    } else {
      t[i++] = ' ';
    }
  }
  std::string wide;
  // wide is taken over only when the function returns true; otherwise t is inserted as it stands.
  if (kzedtext::ConvertBareLineFeeds(t, wide)) t.swap(wide);
  doc_.ReplaceSelection(t, true);
  update();
}
bool EditorControl::Undo() {
  const bool ok = doc_.Undo();
  update();
  return ok;
}
void EditorControl::Clear() {
  if (!editable()) return;
  doc_.DeleteSelection();
  update();
}
void EditorControl::SelectAll() { doc_.SetSel(0, doc_.Length()); update(); }
bool EditorControl::Redo() {
  const bool ok = doc_.Redo();
  update();
  return ok;
}
void EditorControl::JumpTop() { doc_.MoveCaretToRow(0); }
void EditorControl::JumpBtm() {
  // Rows count from 0, so the last one is LineCount() - 1. Without the test an empty count would
  // wrap to a huge unsigned row.
  if (doc_.LineCount()) doc_.MoveCaretToRow(doc_.LineCount() - 1);
}
void EditorControl::JumpLine(int32_t n) {
  if (n <= 0) return;
  doc_.MoveCaretToRow(std::min<uint32_t>(static_cast<uint32_t>(n - 1), doc_.LineCount() - 1));
}
int32_t EditorControl::NextFind() { return doc_.NextFind(); }
int32_t EditorControl::NextRep() { return doc_.NextRep(); }
void EditorControl::SetFontName(const std::string& name) {
  if (name.empty()) return;
  // A request, applied (or dropped for an unknown face) at the next paint.
  top_ = 0, hscroll_ = 0;
  font_name_ = name;
  // The flag marks the name as a request for the next paint. get_FName returns the new name at
  // once, even before the paint has dealt with it.
  font_name_changed_ = true;
  update();
}
void EditorControl::SetFontSize(int16_t size) {
  if (size <= 0) return;
  top_ = 0, hscroll_ = 0;
  font_size_ = size;
  font_size_changed_ = true;
  update();
}
// Changes one bit and leaves the others alone: with display_ at 3, switching bit 4 on gives 7 and
// switching it off again gives 3. Nothing changes while editable() is false.
void EditorControl::set_display(uint8_t bit, bool on) {
  if (!editable()) return;
  display_ = static_cast<uint8_t>(on ? display_ | bit : display_ & ~bit);
  update();
}
void EditorControl::DispEof(bool v) { set_display(32, v); }
void EditorControl::DispRet(bool v) { set_display(4, v); }
void EditorControl::DispTab(bool v) { set_display(16, v); }
void EditorControl::SetRDOnly(bool v) {
  rd_only_ = v;
  // Before the first paint this records that the state was set on purpose, even if it was set to
  // false; first_paint would otherwise reset it.
  if (init_pending_) rd_only_set_ = true;
}
void EditorControl::DispSp(bool v) { set_display(8, v); }
std::string EditorControl::DispTagAll() { return doc_.DispTagAll(); }
std::string EditorControl::cursor_report() {
  uint32_t column = 0, line = 0;
  if (!doc_.ColumnOfPosition(doc_.SelEnd(), &column, &line)) return {};
  Fire(kEventCursorPos, {Variant::I4(static_cast<int32_t>(line + 1)), Variant::I4(static_cast<int32_t>(column + 1))});
  char b[32];
  std::snprintf(b, sizeof b, "%-10lu%-10lu", static_cast<unsigned long>(line + 1),
                static_cast<unsigned long>(column + 1));
  return b;
}
std::string EditorControl::GetCsrPos() { return cursor_report(); }
void EditorControl::ShowPrinter() { PrintDocument(); }
void EditorControl::DispErr(int32_t n) { doc_.DispErr(n); }
void EditorControl::SetFocus() {
  setFocus();
  // The insert state is reported on each call, even when the control already has the focus.
  Fire(kEventInsChange, {Variant::Bool(insert_)});
}
void EditorControl::DispRuler(bool v) { set_display(1, v); }
bool EditorControl::SaveFile(const std::string& name, int16_t type) {
  if (!files_.Save(name, static_cast<uint16_t>(type))) return false;
  // The name may have changed with the save, so the comment character follows it: "a.asm" gives
  // ';' and "a.c" gives 0. After a failed save the old one stays.
  doc_.SetLineCommentChar(AssemblerSource(name) ? ';' : 0);
  return true;
}
void EditorControl::LoadFile(const std::string& name, int16_t type, bool ro) { LoadFileEx(name, type, ro); }
void EditorControl::SetResetTag() { doc_.SetResetTag(); }
void EditorControl::DispNum(bool v) { set_display(2, v); }
void EditorControl::ResetErr() { doc_.ResetErr(); }
void EditorControl::JumpTag(bool forward) { doc_.JumpTag(forward); }
void EditorControl::MenuPrint() { PrintDocument(); }
void EditorControl::MenuPreview() { PreviewDocument(); }
// Keyword kinds are told apart by number: 1 for the C members, 2 for A, 4 for E and 8 for the Cpp
// members further down. SetHlKeyword and HlKeyword take that number straight from the caller.
void EditorControl::HlCKeyWd(bool v) { doc_.HlKeyword(1, v); update(); }
void EditorControl::HlAKeyWd(bool v) { doc_.HlKeyword(2, v); update(); }
void EditorControl::HlEKeyWd(bool v) { doc_.HlKeyword(4, v); update(); }
int32_t EditorControl::GetHlCCol() { return static_cast<int32_t>(doc_.GetHlKeywordCol(1)); }
int32_t EditorControl::GetHlACol() { return static_cast<int32_t>(doc_.GetHlKeywordCol(2)); }
int32_t EditorControl::GetHlECol() { return static_cast<int32_t>(doc_.GetHlKeywordCol(4)); }
void EditorControl::SetHlCCol(int16_t r, int16_t g, int16_t b) { doc_.SetHlKeywordCol(1, r, g, b); update(); }
void EditorControl::SetHlACol(int16_t r, int16_t g, int16_t b) { doc_.SetHlKeywordCol(2, r, g, b); update(); }
void EditorControl::SetHlECol(int16_t r, int16_t g, int16_t b) { doc_.SetHlKeywordCol(4, r, g, b); update(); }
void EditorControl::SetTagCol(int16_t r, int16_t g, int16_t b) { doc_.SetMarkColour(kzedtext::kMarkTag, r, g, b); }
void EditorControl::SetErrCol(int16_t r, int16_t g, int16_t b) { doc_.SetMarkColour(kzedtext::kMarkError, r, g, b); }
void EditorControl::SetFindCol(int16_t r, int16_t g, int16_t b) { doc_.SetMarkColour(kzedtext::kMarkFind, r, g, b); }
int32_t EditorControl::GetTagCol() { return static_cast<int32_t>(doc_.MarkColour(kzedtext::kMarkTag)); }
int32_t EditorControl::GetErrCol() { return static_cast<int32_t>(doc_.MarkColour(kzedtext::kMarkError)); }
int32_t EditorControl::GetFindCol() { return static_cast<int32_t>(doc_.MarkColour(kzedtext::kMarkFind)); }
void EditorControl::ResetFind() { doc_.ResetFind(); }
int32_t EditorControl::StartFind(const std::string& t, bool d, int16_t s, bool w, bool c, bool p, bool a) {
  return doc_.StartFind(t, d, s, w, c, p, a);
}
int32_t EditorControl::FindAll(const std::string& t, bool d, int16_t s, bool w, bool c, bool p, bool a) {
  return doc_.FindAll(t, d, s, w, c, p, a);
}
int32_t EditorControl::RepAll(const std::string& t, const std::string& r, bool d, int16_t s, bool w, bool c, bool p,
                              bool a) {
  // Returning 0 before the core is called keeps a text that may not be edited from being changed.
  if (!editable()) return 0;
  return doc_.RepAll(t, r, d, s, w, c, p, a);
}
int32_t EditorControl::StartRep(const std::string& t, const std::string& r, bool d, int16_t s, bool w, bool c,
                                bool p, bool a) {
  if (!editable()) return 0;
  return doc_.StartRep(t, r, d, s, w, c, p, a);
}
// Each control has at most one find dialog. It is made when none exists; otherwise the call only
// brings the present one to the front. ShowFindRep keeps its replace dialog separately in the same
// way, so both can be open together.
void EditorControl::ShowFind() {
  if (!find_dlg_) {
    find_dlg_ = new FindReplaceDialog(this, false);
    find_dlg_->show();
  }
  find_dlg_->activateWindow();
}
void EditorControl::ShowFindRep() {
  if (!rep_dlg_) {
    rep_dlg_ = new FindReplaceDialog(this, true);
    rep_dlg_->show();
  }
  rep_dlg_->activateWindow();
}
// Takes over text and options together without reloading the open dialogs, unlike put_FindStr and
// set_find_bit.
void EditorControl::store_find(uint8_t bits, const std::string& text) {
  find_bits_ = bits;
  find_str_ = text;
}
void EditorControl::ShowJump() {
  if (jump_) {
    jump_->activateWindow();
    jump_->line_field()->setFocus();
    return;
  }
  jump_ = new JumpDialog(this);
  kzui::set_control_id(jump_, kDlgJump);
  jump_->setObjectName("jump");
  jump_->show();
  jump_->line_field()->setFocus();
}
void EditorControl::ShowTagList() {
  if (!tag_dlg_) {
    tag_dlg_ = new TagListDialog(this);
    tag_dlg_->show();
  }
  tag_dlg_->activateWindow();
}
int32_t EditorControl::GetSize() { return static_cast<int32_t>(doc_.LineCount()); }
int32_t EditorControl::GetUpperBound() { return static_cast<int32_t>(doc_.Length()); }
int32_t EditorControl::GetCaretPos() { return static_cast<int32_t>(doc_.SelEnd()); }
void EditorControl::SetCaretPos(int32_t n) {
  if (n < 0) return;
  // A position behind the end of the text puts the caret at the end, and the empty selection (p,
  // p) drops whatever was selected.
  const uint32_t p = std::min<uint32_t>(static_cast<uint32_t>(n), doc_.Length());
  doc_.SetSel(p, p);
  update();
}
void EditorControl::ResetTagAllLines() { doc_.ResetTagAllLines(); }

namespace {
// Reports of a search run on the control's own thread.
class DirectSink : public kzedfiles::SearchSink {
 public:
  explicit DirectSink(EditorControl* c) : c_(c) {}
  void Hit(const std::string& path, uint32_t line, std::string_view text) override {
    // No dispatcher is needed, as RunSearch calls this from within FindAtFiles, on the same thread
    // that the events belong to.
    c_->Fire(kEventHitText, {Variant::Text(path), Variant::I4(static_cast<int32_t>(line)), Variant::Text(std::string(text))});
  }
  void Finished(const std::string& result_path, uint32_t hits) override {
    c_->Fire(kEventFindResultCreated, {Variant::Text(result_path), Variant::I4(static_cast<int32_t>(hits))});
  }
  void ShowMessage(int id, const std::string& text, kzedtext::MessageIcon icon) override {
    c_->Message(id, text, icon_type(icon));
  }

 private:
  EditorControl* c_;
};
}  // namespace

// Searches while the caller waits and returns what RunSearch reports. 0 also comes back when the
// settings are refused or a background search is running. Busy takes no control as argument, so a
// search begun by another control counts too.
int32_t EditorControl::FindAtFiles(const std::string& text, const std::string& folder, const std::string& ext,
                                   bool caps, bool word, const std::string& result) {
  if (kzedfiles::FindWorker::Busy()) return 0;
  kzedfiles::SearchSettings s;
  if (!kzedfiles::MakeSearchSettings(text, folder, ext, caps ? 1 : 0, word, result, &s)) return 0;
  s.max_size = find_max_size_;
  s.fast = find_fast_;
  s.legacy = !find_fast_;
  if (english_) s.summary = String(kzedfiles::kStrSummary);
  // The sink can live on the stack because RunSearch is finished with it before this function
  // returns. FindAtFilesStart returns earlier and has to use the longer-lived search_.
  DirectSink sink(this);
  // Nothing here sets this to false; FindAtFilesAbort speaks to the background worker and not to
  // this search.
  std::atomic<bool> running{true};
  return static_cast<int32_t>(kzedfiles::RunSearch(s, sink, running));
}
bool EditorControl::UndoSts() { return doc_.UndoSts(); }
bool EditorControl::RedoSts() { return doc_.RedoSts(); }
void EditorControl::HlComment(bool v) { hl_comment_ = v; update(); }
void EditorControl::SetTag(int32_t n) { doc_.SetTag(n); }
// The read-only check: the loaded file's write bit against the one seen
// at the load.
bool EditorControl::GetRDOnly() {
  kzedfiles::FileState& st = files_.state();
  struct stat s;
  // Without a loaded path, or when the file can no longer be read by stat, the state stays as it
  // is.
  if (!st.loaded_path.empty() && stat(st.loaded_path.c_str(), &s) == 0) {
    const bool ro = (s.st_mode & S_IWUSR) == 0;
    // Only the owner's write bit counts: mode 0444 is read-only and 0644 is not. The result is
    // compared with the last one seen, so a state set by the host holds until the file's bit
    // really changes.
    if (ro != st.file_read_only) {
      st.file_read_only = ro;
      SetRDOnly(ro);
      if (st.converted && !ro) {
        bool edit = false, over = false;
        if (file_host_->AskConversion(&edit, &over)) {
          SetRDOnly(!edit);
          if (over) Fire(kEventChange);
        }
      }
    }
  }
  return rd_only_;
}
bool EditorControl::KWReset(const std::string& path, int16_t kind) {
  return doc_.KWReset(path, static_cast<uint32_t>(kind));
}
void EditorControl::ResetTag(int32_t n) { doc_.ResetTag(n); }
void EditorControl::HelpFileName(const std::string& name) {
  // A name longer than 260 bytes is ignored and the old one stays. The name belongs to the module,
  // so it holds for all controls.
  if (name.size() <= 260) Module().help_file = name;
}
void EditorControl::DispHelp(bool v) { help_on_f1_ = v; }
bool EditorControl::GetDispFindAllResult() { return doc_.GetDispFindAllResult(); }
void EditorControl::SetDispFindAllResult(bool v) { doc_.SetDispFindAllResult(v); }
int16_t EditorControl::GetFileType() { return static_cast<int16_t>(files_.state().file_type); }
int16_t EditorControl::LoadFileEx(const std::string& name, int16_t type, bool ro) {
  // Starts with the caller's wish, which Load can override through the pointer. After a successful
  // load the control follows ro_out and not ro; after a failed one the read-only state and the
  // comment character stay as they were.
  bool ro_out = ro;
  if (!files_.Load(name, static_cast<uint16_t>(type), ro, &ro_out)) {
    update();
    return 0;
  }
  doc_.SetLineCommentChar(AssemblerSource(name) ? ';' : 0);
  rd_only_ = ro_out;
  if (init_pending_) rd_only_set_ = true;
  update();
  return 1;
}
// slot refers to one of the control's own colour members, so the ruler, number, line end, tab,
// space and end colours share the same packing and repaint.
void EditorControl::set_colour(uint32_t& slot, int16_t r, int16_t g, int16_t b) {
  slot = rgb(r, g, b);
  update();
}
void EditorControl::SetRulerCol(int16_t r, int16_t g, int16_t b) { set_colour(ruler_col_, r, g, b); }
int32_t EditorControl::GetRulerCol() { return static_cast<int32_t>(ruler_col_); }
void EditorControl::SetHlCppCol(int16_t r, int16_t g, int16_t b) { doc_.SetHlKeywordCol(8, r, g, b); update(); }
void EditorControl::HlCppKeyWd(bool v) { doc_.HlKeyword(8, v); update(); }
int32_t EditorControl::GetHlCppCol() { return static_cast<int32_t>(doc_.GetHlKeywordCol(8)); }
void EditorControl::SetNumberCol(int16_t r, int16_t g, int16_t b) { set_colour(number_col_, r, g, b); }
int32_t EditorControl::GetNumberCol() { return static_cast<int32_t>(number_col_); }
int32_t EditorControl::GetRetCol() { return static_cast<int32_t>(ret_col_); }
int32_t EditorControl::GetEofCol() { return static_cast<int32_t>(eof_col_); }
void EditorControl::SetEofCol(int16_t r, int16_t g, int16_t b) { set_colour(eof_col_, r, g, b); }
void EditorControl::SetRetCol(int16_t r, int16_t g, int16_t b) { set_colour(ret_col_, r, g, b); }
void EditorControl::SetTabCol(int16_t r, int16_t g, int16_t b) { set_colour(tab_col_, r, g, b); }
int32_t EditorControl::GetTabCol() { return static_cast<int32_t>(tab_col_); }
void EditorControl::SetSpCol(int16_t r, int16_t g, int16_t b) { set_colour(space_col_, r, g, b); }
int32_t EditorControl::GetSpCol() { return static_cast<int32_t>(space_col_); }
bool EditorControl::KWResetEx(const std::string& path, const std::string& file, int16_t kind, bool caps) {
  return doc_.KWResetEx(path, file, static_cast<uint32_t>(kind), caps);
}
void EditorControl::SetErr(int32_t n) { doc_.SetErr(n); }
void EditorControl::ResetErrAll() { doc_.ClearMarks(kzedtext::kMarkError); }
bool EditorControl::GetHlCppKWd() { return doc_.GetHlKeyword(8); }
void EditorControl::SetHlCppKWd(bool v) { HlCppKeyWd(v); }
// The colour is kept for the whole module, unlike the ruler or number colour, so GetCommentCol of
// another control returns the new value as well. Only this control is asked to repaint.
void EditorControl::SetCommentCol(int16_t r, int16_t g, int16_t b) {
  comment_colour = rgb(r, g, b);
  update();
}
int32_t EditorControl::GetCommentCol() { return static_cast<int32_t>(comment_colour); }
void EditorControl::SetCppSuport(bool v) { cpp_support_ = v; }
void EditorControl::SetHlKeywordCol(int16_t kind, int16_t r, int16_t g, int16_t b) {
  doc_.SetHlKeywordCol(static_cast<uint32_t>(kind), r, g, b);
  update();
}
int32_t EditorControl::GetHlKeywordCol(int16_t kind) {
  return static_cast<int32_t>(doc_.GetHlKeywordCol(static_cast<uint32_t>(kind)));
}
void EditorControl::SetHlKeyword(int16_t kind, bool v) { HlKeyword(kind, v); }
bool EditorControl::GetHlKeyword(int16_t kind) { return doc_.GetHlKeyword(static_cast<uint32_t>(kind)); }
void EditorControl::HlKeyword(int16_t kind, bool v) {
  doc_.HlKeyword(static_cast<uint32_t>(kind), v);
  update();
}
bool EditorControl::SetWideUseKeywordKindName(int16_t kind, const std::string& name) {
  return doc_.SetWideUseKeywordKindName(static_cast<uint32_t>(kind), name);
}
std::string EditorControl::GetWideUseKeywordKindName(int16_t kind) {
  return doc_.GetWideUseKeywordKindName(static_cast<uint32_t>(kind));
}
bool EditorControl::GetCppSupport() { return cpp_support_; }
// Stored unsigned: -1 becomes 4294967295 and reads back as -1. Both kinds of file search copy the
// value when they start, so a later change does not reach a search already running.
void EditorControl::SetFileFindMaxSize(int32_t n) { find_max_size_ = static_cast<uint32_t>(n); }
int32_t EditorControl::GetFileFindMaxSize() { return static_cast<int32_t>(find_max_size_); }
void EditorControl::SetCreateBkupFile(bool v) { files_.state().create_backup = v; }
bool EditorControl::GetCreateBkupFile() { return files_.state().create_backup; }
void EditorControl::SetBkupFileName(const std::string& a, const std::string& b, const std::string& c) {
  files_.SetBackupName(a, b, c);
}
bool EditorControl::FindAtFilesStart(const std::string& text, const std::string& folder, const std::string& ext,
                                     bool caps, bool word, const std::string& result) {
  if (kzedfiles::FindWorker::Busy()) return false;
  kzedfiles::SearchSettings s;
  if (!kzedfiles::MakeSearchSettings(text, folder, ext, caps ? 1 : 0, word, result, &s)) return false;
  s.max_size = find_max_size_;
  s.fast = find_fast_;
  if (english_) s.summary = String(kzedfiles::kStrSummary);
  // Returns while the worker is still searching; hits and the end arrive as events through
  // search_. That object belongs to this control, which is why the destructor has to call
  // stop_search before anything else.
  return kzedfiles::FindWorker::Start(std::move(s), search_.get());
}
// Abort and Busy name no control, so they also concern a background search that another control
// has started.
bool EditorControl::FindAtFilesAbort() { return kzedfiles::FindWorker::Abort(); }
bool EditorControl::GetFindAtFilesProc() { return kzedfiles::FindWorker::Busy(); }
// The size has a floor of 4, so 0 and negative numbers give 4 and never reach the core.
void EditorControl::SetUndoRedoStackSize(int32_t n) { doc_.SetUndoRedoStackSize(std::max<int32_t>(n, 4)); }
int32_t EditorControl::GetUndoRedoStackSize() { return static_cast<int32_t>(doc_.GetUndoRedoStackSize()); }
// Hands back the previous setting, so a caller can put it back afterwards.
bool EditorControl::SetFindFast(bool v) {
  const bool old = find_fast_;
  find_fast_ = v;
  return old;
}
void EditorControl::AboutBox() {
  QDialog d(this);
  d.setWindowTitle("About editctl Control");
  auto* v = new QVBoxLayout(&d);
  v->addWidget(new QLabel("editctl Control, Version 3.0.1.1", &d));
  auto* ok = new QPushButton("OK", &d);
  kzui::set_control_id(ok, kzui::kIdOk);
  QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.done(kzui::kIdOk); });
  v->addWidget(ok);
  // Run through RunDialog like the other modal dialogs, so a site is offered this one as well,
  // under the id 300.
  RunDialog(300, &d);
}

}  // namespace kzedctl

// Message boxes, common dialogs, help, wait cursor and clipboard, each with
// its Qt implementation; the scriptable fakes.
#include <algorithm>
#include "kzui/services.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTranslator>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/strings.h"
#include "kzui/thread.h"

namespace kzui {

namespace {

// Guards only the handler below, which fake_failure copies under the lock and calls after
// releasing it.
std::mutex g_fake_mutex;
FakeFailureHandler g_fake_handler;

// F1 in a box with a help context asks help for that context.
class HelpMessageBox : public QMessageBox {
 public:
  HelpMessageBox(QWidget* parent, uint32_t help_context) : QMessageBox(parent), help_context_(help_context) {}

 protected:
  // With a help context of 0 the key falls through to QMessageBox like all others. Help is shown
  // while the box stays open, and the question still waits for its answer.
  void keyPressEvent(QKeyEvent* event) override {
    if (help_context_ != 0 && event->matches(QKeySequence::HelpContents)) {
      show_help(help_context_);
      return;
    }
    QMessageBox::keyPressEvent(event);
  }

 private:
  uint32_t help_context_;
};

// The type word is read in groups of four bits: bits 0-3 choose the buttons, bits 4-7 the icon and
// bits 8-11 the default button. An icon value without a case leaves the box without an icon, and a
// button value without a case gives a single OK.
class QtMessageBox : public MessageBoxService {
 public:
  int show(QWidget* parent, const QString& text, const QString& caption, uint32_t type,
           uint32_t help_context) override {
    HelpMessageBox box(parent, help_context);
    box.setText(text);
    box.setWindowTitle(caption.isEmpty() ? QApplication::applicationDisplayName() : caption);
    switch (type & 0xF0) {
      case kMbIconStop: box.setIcon(QMessageBox::Critical); break;
      case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
      case kMbIconExclamation: box.setIcon(QMessageBox::Warning); break;
      case kMbIconInformation: box.setIcon(QMessageBox::Information); break;
      default: break;
    }
    struct Button {
      uint32_t text;
      int result;
      QMessageBox::ButtonRole role;
    };
    std::vector<Button> buttons;
    switch (type & 0xF) {
      case kMbOkCancel:
        buttons = {{kStrOk, kIdOk, QMessageBox::AcceptRole}, {kStrCancel, kIdCancel, QMessageBox::RejectRole}};
        break;
      case kMbAbortRetryIgnore:
        // No result here is kIdCancel, so the loop below sets no Escape button. Abort is the only
        // button with the reject role, and Qt takes such a button for Escape by itself.
        buttons = {{kStrAbort, kIdAbort, QMessageBox::RejectRole},
                   {kStrRetry, kIdRetry, QMessageBox::AcceptRole},
                   {kStrIgnore, kIdIgnore, QMessageBox::AcceptRole}};
        break;
      case kMbYesNoCancel:
        buttons = {{kStrYes, kIdYes, QMessageBox::YesRole},
                   {kStrNo, kIdNo, QMessageBox::NoRole},
                   {kStrCancel, kIdCancel, QMessageBox::RejectRole}};
        break;
      case kMbYesNo:
        // As the only button with NoRole, No is what Qt picks for Escape, since this set has no
        // Cancel.
        buttons = {{kStrYes, kIdYes, QMessageBox::YesRole}, {kStrNo, kIdNo, QMessageBox::NoRole}};
        break;
      case kMbRetryCancel:
        buttons = {{kStrRetry, kIdRetry, QMessageBox::AcceptRole}, {kStrCancel, kIdCancel, QMessageBox::RejectRole}};
        break;
      default:
        buttons = {{kStrOk, kIdOk, QMessageBox::AcceptRole}};
        break;
    }
    // Runs parallel to buttons: made[i] is the widget of buttons[i], and the lookup after exec()
    // depends on the two keeping the same order.
    std::vector<QPushButton*> made;
    for (const Button& b : buttons) made.push_back(box.addButton(framework_string(b.text), b.role));
    // A zero-based position: a type with 0x100 in these bits gives def 1, the second button. A
    // position past the last button is ignored and Qt chooses the default.
    const size_t def = (type >> 8) & 0xF;
    if (def < made.size()) box.setDefaultButton(made[def]);
    // Escape answers Cancel where there is one, else the only button.
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i].result == kIdCancel || buttons.size() == 1) box.setEscapeButton(made[i]);
    // The return value of exec() is of no use with custom buttons, so the answer is found by
    // comparing clickedButton() with the widgets made above.
    box.exec();
    for (size_t i = 0; i < made.size(); ++i)
      if (box.clickedButton() == made[i]) return buttons[i].result;
    // Reached when the box was closed without one of its buttons. Callers then get OK from a box
    // that offers only OK, and Cancel from the others, even where no Cancel was shown.
    return (type & 0xF) == kMbOk ? kIdOk : kIdCancel;
  }
};

QtMessageBox g_qt_box;
// Never null: set_message_box_service puts g_qt_box back when it is given null.
MessageBoxService* g_box = &g_qt_box;

// Builds the filter syntax of QFileDialog: "Text" with the patterns *.txt and *.log becomes "Text
// (*.txt *.log)", and the entries are joined with ";;".
QString qt_filter(const std::vector<std::pair<QString, QStringList>>& filters) {
  QStringList parts;
  for (const auto& [desc, patterns] : filters) parts << desc + QStringLiteral(" (") + patterns.join(' ') + ')';
  return parts.join(QStringLiteral(";;"));
}

// Qt's Japanese texts, loaded at the first need and kept.
QTranslator* qt_japanese_texts() {
  // The lambda runs once, so a failed load is remembered as null and not tried again. The
  // translator is a child of qApp, which deletes it.
  static QTranslator* t = [] {
    auto* made = new QTranslator(qApp);
    if (!made->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      delete made;
      return static_cast<QTranslator*>(nullptr);
    }
    return made;
  }();
  return t;
}

// Each method declares its QtOwnTexts before the dialog is made, so the texts are in place while
// Qt builds the dialog and are released only after it is gone. The native dialogs are turned off
// because a translator of Qt texts would not reach them.
class QtCommonDialogs : public CommonDialogs {
 public:
  FileDialogResult choose_file(QWidget* parent, const FileDialogRequest& r) override {
    const auto filters = parse_file_filter(r.filter);
    const QtOwnTexts texts;
    QFileDialog dlg(parent, r.title, r.folder, qt_filter(filters));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(r.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setFileMode(r.open ? (r.multi_select ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
                           : QFileDialog::AnyFile);
    if (!r.default_ext.isEmpty()) dlg.setDefaultSuffix(r.default_ext);
    if (!r.file_name.isEmpty()) dlg.selectFile(r.file_name);
    if (!r.ok_text.isEmpty()) dlg.setLabelText(QFileDialog::Accept, r.ok_text);
    // The names are read back from the dialog rather than taken from the request, so the lookup
    // after exec() compares strings in the dialog's own form.
    const QStringList names = dlg.nameFilters();
    // The index counts from 1, so 2 selects names[1]. Values outside 1 to names.size() leave the
    // dialog's own choice.
    if (r.filter_index >= 1 && r.filter_index <= names.size()) dlg.selectNameFilter(names[r.filter_index - 1]);
    FileDialogResult out;
    if (dlg.exec() != QDialog::Accepted) return out;
    out.ok = true;
    out.paths = dlg.selectedFiles();
    // indexOf gives -1 for a name that is not in the list, which becomes 0 here. The next line
    // then falls back to the index of the request.
    out.filter_index = static_cast<int>(names.indexOf(dlg.selectedNameFilter())) + 1;
    if (out.filter_index < 1) out.filter_index = r.filter_index;
    return out;
  }
  std::optional<QString> choose_folder(QWidget* parent, const QString& title, const QString& start) override {
    const QtOwnTexts texts;
    const QString dir = QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::DontUseNativeDialog);
    // An empty path is how Qt reports a cancelled dialog.
    if (dir.isEmpty()) return std::nullopt;
    return dir;
  }
  std::optional<QFont> choose_font(QWidget* parent, const QFont& initial) override {
    bool ok = false;
    const QtOwnTexts texts;
    const QFont f = QFontDialog::getFont(&ok, initial, parent, QString(),
                                         QFontDialog::MonospacedFonts | QFontDialog::DontUseNativeDialog);
    // On cancel getFont still returns a font, the initial one, so only ok tells a choice from a
    // cancel.
    if (!ok) return std::nullopt;
    return f;
  }
  std::optional<QFont> choose_font(QWidget* parent, const FontDialogRequest& r) override {
    // A caller's own dialog replaces this one completely, and its answer is passed on unchanged.
    if (r.own_dialog) return r.own_dialog(parent, r);
    const QtOwnTexts texts;
    QFontDialog dlg(parent);
    dlg.setOptions(r.fixed_pitch_only ? QFontDialog::DontUseNativeDialog | QFontDialog::MonospacedFonts
                                      : QFontDialog::DontUseNativeDialog);
    dlg.setCurrentFont(r.initial);
    if (!r.title.isEmpty()) dlg.setWindowTitle(r.title);
    // Face, size and sample only: the effects and the writing system are
    // not offered.
    for (QGroupBox* g : dlg.findChildren<QGroupBox*>())
      if (!g->findChild<QLineEdit*>()) g->hide();
    // A label whose buddy is a hidden box would be left standing without its field, so it is
    // hidden with it.
    for (QComboBox* c : dlg.findChildren<QComboBox*>()) {
      c->hide();
      for (QLabel* l : dlg.findChildren<QLabel*>())
        if (l->buddy() == c) l->hide();
    }
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.selectedFont();
  }
  std::optional<uint32_t> choose_colour(QWidget* parent, uint32_t initial) override {
    // The colour has red in the low byte, then green, then blue: 0xFF8040 is red 0x40, green 0x80,
    // blue 0xFF. The return statement packs the choice in the same order, without alpha.
    const QColor start(initial & 0xFF, (initial >> 8) & 0xFF, (initial >> 16) & 0xFF);
    const QtOwnTexts texts;
    const QColor c = QColorDialog::getColor(start, parent, QString(), QColorDialog::DontUseNativeDialog);
    if (!c.isValid()) return std::nullopt;
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
  }
};

QtCommonDialogs g_qt_dialogs;
CommonDialogs* g_dialogs = &g_qt_dialogs;

// The next answer of a queue into out; false (a fake failure) when none.
template <class T>
bool take_answer(std::deque<T>& queue, const char* what, T& out) {
  // On an empty queue out keeps the value the caller gave it. The return is reached only if a
  // failure handler is set and comes back, as fake_failure aborts otherwise.
  if (queue.empty()) {
    fake_failure(std::string("the ") + what + " was asked without a scripted answer");
    return false;
  }
  out = queue.front();
  queue.pop_front();
  return true;
}

}  // namespace

// The swap leaves the former handler in the parameter, which is returned so that the caller can
// restore it later. An empty handler brings back the abort.
FakeFailureHandler set_fake_failure_handler(FakeFailureHandler handler) {
  std::lock_guard<std::mutex> lock(g_fake_mutex);
  std::swap(g_fake_handler, handler);
  return handler;
}

void fake_failure(const std::string& message) {
  // The handler is copied and called without the lock, so it may itself call
  // set_fake_failure_handler without a deadlock.
  FakeFailureHandler h;
  {
    std::lock_guard<std::mutex> lock(g_fake_mutex);
    h = g_fake_handler;
  }
  if (h) {
    h(message);
    return;
  }
  // Without a handler an unscripted question ends the process, so the fallback values of the fakes
  // matter only when a handler is set.
  std::fprintf(stderr, "kzui fake: %s\n", message.c_str());
  std::abort();
}

// The parent comes fourth here but first in MessageBoxService::show.
int message_box(const QString& text, const QString& caption, uint32_t type, QWidget* parent, uint32_t help_context) {
  KZUI_ASSERT_UI_THREAD();
  return g_box->show(parent, text, caption, type, help_context);
}

// The service is not owned and must live as long as it is set. The returned pointer may be the Qt
// service itself, and passing it back restores the earlier state.
MessageBoxService* set_message_box_service(MessageBoxService* service) {
  MessageBoxService* previous = g_box;
  g_box = service ? service : &g_qt_box;
  return previous;
}

// Installs itself for its lifetime and then puts back what it found. Nested instances must
// therefore be destroyed in reverse order of creation, or a pointer to a dead one would be
// restored.
ScriptedMessageBox::ScriptedMessageBox() : previous_(set_message_box_service(this)) {}
ScriptedMessageBox::~ScriptedMessageBox() { set_message_box_service(previous_); }

int ScriptedMessageBox::show(QWidget*, const QString& text, const QString& caption, uint32_t type,
                             uint32_t help_context) {
  // Recorded before the script is looked at, so a question without an answer is still found in
  // asked_.
  asked_.push_back({text, caption, type, help_context});
  if (script_.empty()) {
    fake_failure("a message box was asked without a scripted answer: " + text.toStdString());
    // The same fallback as a Qt box closed without a button.
    return (type & 0xF) == kMbOk ? kIdOk : kIdCancel;
  }
  const int r = script_.front();
  script_.pop_front();
  return r;
}

// Takes alternating descriptions and pattern lists. "Text|*.txt;*.log|All|*.*||" splits into six
// parts and gives two pairs: the loop stops at the empty fifth part. A last description without a
// pattern part is dropped.
std::vector<std::pair<QString, QStringList>> parse_file_filter(const QString& filter) {
  std::vector<std::pair<QString, QStringList>> out;
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;  // "||" ends the list
    out.emplace_back(parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts));
  }
  return out;
}

CommonDialogs& common_dialogs() { return *g_dialogs; }

// Null selects the Qt dialogs again, so common_dialogs() can always dereference the pointer. The
// object is not owned.
CommonDialogs* set_common_dialogs(CommonDialogs* dialogs) {
  CommonDialogs* previous = g_dialogs;
  g_dialogs = dialogs ? dialogs : &g_qt_dialogs;
  return previous;
}

ScriptedCommonDialogs::ScriptedCommonDialogs() : previous_(set_common_dialogs(this)) {}
ScriptedCommonDialogs::~ScriptedCommonDialogs() { set_common_dialogs(previous_); }

FileDialogResult ScriptedCommonDialogs::choose_file(QWidget*, const FileDialogRequest& request) {
  file_requests.push_back(request);
  // Stays default-constructed when no answer is queued, and is returned as such.
  FileDialogResult r;
  take_answer(files, "file dialog", r);
  return r;
}

std::optional<QString> ScriptedCommonDialogs::choose_folder(QWidget*, const QString&, const QString&) {
  // The result of take_answer can be ignored: with no answer r stays empty, which callers see as a
  // cancelled dialog.
  std::optional<QString> r;
  take_answer(folders, "folder chooser", r);
  return r;
}

// Both font overloads draw from the one fonts queue, so answers must be queued in the order of the
// calls, whichever overload is used. Only the overload with a request records it.
std::optional<QFont> ScriptedCommonDialogs::choose_font(QWidget*, const QFont&) {
  std::optional<QFont> r;
  take_answer(fonts, "font chooser", r);
  return r;
}

std::optional<QFont> ScriptedCommonDialogs::choose_font(QWidget*, const FontDialogRequest& request) {
  font_requests.push_back(request);
  std::optional<QFont> r;
  take_answer(fonts, "font chooser", r);
  return r;
}

std::optional<uint32_t> ScriptedCommonDialogs::choose_colour(QWidget*, uint32_t) {
  std::optional<uint32_t> r;
  take_answer(colours, "colour chooser", r);
  return r;
}

namespace {
// Unlike the boxes and dialogs there is no built-in service: while this is null, show_help falls
// back to show_no_help.
HelpService* g_help_service = nullptr;
}  // namespace

HelpService* set_help_service(HelpService* service) {
  HelpService* previous = g_help_service;
  g_help_service = service;
  return previous;
}

// Puts the text into pane 0 of the main frame, and does nothing when there is no main frame.
void show_no_help() {
  KZUI_ASSERT_UI_THREAD();
  if (MainFrame* f = main_frame()) f->set_pane_text(0, QString::fromLatin1(kNoHelpText));
}

void show_help(uint32_t context) {
  KZUI_ASSERT_UI_THREAD();
  if (g_help_service) g_help_service->show(context);
  else show_no_help();
}

namespace {
// Watches the application's key presses for F1 in its window's controls;
// a child of the window, so it goes with it.
class HelpListener : public QObject {
 public:
  HelpListener(QWidget* window, std::function<uint32_t()> context)
      : QObject(window), window_(window), context_(std::move(context)) {
    // Installed on the application and not on the window, because a key press goes to the control
    // with the focus and a filter on the window would not see it.
    qApp->installEventFilter(this);
  }
  ~HelpListener() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    auto* w = qobject_cast<QWidget*>(o);
    // Comparing window() leaves out controls of other top-level windows, such as a dialog opened
    // over this one. F1 with a modifier is passed on too.
    if (k->key() != Qt::Key_F1 || k->modifiers() != Qt::NoModifier || !w || w->window() != window_) return false;
    // The context is asked for at each press, so it can follow what the window shows at that
    // moment. Returning true then keeps the key from the control.
    show_help(context_());
    return true;
  }

 private:
  QWidget* window_;
  std::function<uint32_t()> context_;
};
}  // namespace

void add_help_listener(QWidget* window, uint32_t context) {
  add_help_listener(window, [context] { return context; });
}

// The listener belongs to the window as its child, so nobody else has to delete it. A null window
// or an empty function adds nothing.
void add_help_listener(QWidget* window, std::function<uint32_t()> context) {
  if (window && context) new HelpListener(window, std::move(context));
}

// Qt keeps override cursors on a stack, so these objects may be nested: each one takes off one
// entry, and the normal cursor returns with the last.
WaitCursor::WaitCursor() {
  KZUI_ASSERT_UI_THREAD();
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() { QApplication::restoreOverrideCursor(); }

QString cp932_to_qstring(std::string_view text) {
  // Plain ASCII is the same in code page 932 (most names): no converter.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  // The usual case for Japanese text: the whole string converts in one call, and the loop below is
  // needed only when that fails.
  std::u16string wide;
  if (kzsys::sjis_to_utf16(text, wide)) return QString::fromStdU16String(wide);
  // Invalid bytes: keep what converts, one character at a time.
  QString out;
  for (size_t i = 0; i < text.size();) {
    // A lead byte is taken together with the byte after it, or alone if it is the last one. A pair
    // that does not convert thus gives one "?" for its two bytes.
    const size_t n = kzsys::sjis_is_lead(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
    out += kzsys::sjis_to_utf16(text.substr(i, n), wide) ? QString::fromStdU16String(wide) : QStringLiteral("?");
    i += n;
  }
  return out;
}

// Tries the whole text first and goes character by character only if that fails, so one unmappable
// character does not lose the rest.
std::string qstring_to_cp932(const QString& text) {
  std::string out;
  const std::u16string wide = text.toStdU16String();
  if (kzsys::utf16_to_sjis(wide, out)) return out;
  // Characters without a CP932 form become '?'.
  out.clear();
  std::string one;
  for (size_t i = 0; i < wide.size();) {
    // A surrogate pair is kept together, so a character outside the basic plane becomes one '?'
    // and not two.
    const size_t n = QChar::isHighSurrogate(wide[i]) && i + 1 < wide.size() ? 2 : 1;
    out += kzsys::utf16_to_sjis(std::u16string_view(wide).substr(i, n), one) ? one : std::string("?");
    i += n;
  }
  return out;
}

QString path_to_qstring(std::string_view native) {
  return QString::fromUtf8(native.data(), static_cast<qsizetype>(native.size()));
}
std::string qstring_to_path(const QString& path) { return path.toUtf8().toStdString(); }
// An empty result of to_native means there is no native form to show, so the stored bytes are
// decoded as CP932 text instead.
QString stored_path_to_qstring(std::string_view stored) {
  const std::string native = kzsys::to_native(stored);
  return native.empty() ? cp932_to_qstring(stored) : path_to_qstring(native);
}

bool set_clipboard_cp932(std::string_view text) {
  KZUI_ASSERT_UI_THREAD();
  QClipboard* c = QGuiApplication::clipboard();
  if (c == nullptr) return false;
  c->setText(cp932_to_qstring(text));
  return true;
}

// An empty string can mean no clipboard, no text or empty text. Characters without a CP932 form
// arrive as '?'.
std::string clipboard_cp932() {
  KZUI_ASSERT_UI_THREAD();
  QClipboard* c = QGuiApplication::clipboard();
  return c ? qstring_to_cp932(c->text()) : std::string();
}

namespace {
ShellRequestHandler& shell_request_handler() {
  static ShellRequestHandler h;
  return h;
}
}  // namespace

void set_shell_request_handler(ShellRequestHandler handler) { shell_request_handler() = std::move(handler); }

// Gives 0 without a handler, which a caller cannot tell from a handler that answered 0.
intptr_t shell_request(uint32_t code, intptr_t arg) {
  const ShellRequestHandler& h = shell_request_handler();
  return h ? h(code, arg) : 0;
}

namespace {
MainWindowHandler& main_window_handler() {
  static MainWindowHandler h;
  return h;
}
// Atomic so that has_main_window_handler can be asked from other threads, while the handler itself
// is called and replaced on the UI thread.
std::atomic<bool> g_mainWindowHandled{false};
}  // namespace

void set_main_window_handler(MainWindowHandler handler) {
  KZUI_ASSERT_UI_THREAD();
  // Must come before the move, after which the parameter's state is unspecified.
  g_mainWindowHandled = bool(handler);
  main_window_handler() = std::move(handler);
}

bool has_main_window_handler() { return g_mainWindowHandled; }

intptr_t send_main_window_message(uint32_t message, uint64_t wparam, intptr_t lparam) {
  KZUI_ASSERT_UI_THREAD();
  const MainWindowHandler& h = main_window_handler();
  return h ? h(message, wparam, lparam) : 0;
}

// The queued call is this library's code: it outlives a module that posted
// and was unloaded before the event loop came to it.
void post_main_window_message(uint32_t message, uint64_t wparam, intptr_t lparam) {
  // There is no thread check here: the queued call runs in the application object's thread,
  // whichever thread posts it. The handler is looked up on delivery, so one set in the meantime
  // gets the message, and with none it is dropped. An address passed in lparam must stay valid
  // until then.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  QMetaObject::invokeMethod(
      app,
      [message, wparam, lparam] {
        if (const MainWindowHandler& h = main_window_handler()) h(message, wparam, lparam);
      },
      Qt::QueuedConnection);
}

namespace {
int g_qt_texts_users = 0;  // scopes that want Qt's Japanese texts (nested dialogs)
}  // namespace

QtOwnTexts::QtOwnTexts(Language language) {
  if (language != Language::japanese || !qApp) return;
  QTranslator* t = qt_japanese_texts();
  if (!t) return;
  // Marks that this scope is counted, so the destructor lowers the count only for scopes that
  // raised it.
  installed_ = true;
  // Only the outermost scope installs the translator. With a dialog opened from another the count
  // goes 1, 2, 1, 0, and the texts are removed at 0.
  if (g_qt_texts_users++ == 0) QCoreApplication::installTranslator(t);
}

QtOwnTexts::~QtOwnTexts() {
  if (installed_ && --g_qt_texts_users == 0) QCoreApplication::removeTranslator(qt_japanese_texts());
}

}  // namespace kzui

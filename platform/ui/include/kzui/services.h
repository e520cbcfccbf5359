// Services the GUI modules call for standard interactions: message boxes,
// file, folder, fixed-pitch font and colour choosers, help, the wait cursor
// and the clipboard in code page 932. Each chooser goes through a
// replaceable implementation; the scriptable fakes answer from a script and
// record what was asked, so that tests never block on a real dialog.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QWidget;

namespace kzui {

// Message box types (buttons in the low 4 bits, icon in bits 4-7, default
// button in bits 8-11) and results.
inline constexpr uint32_t kMbOk = 0x0, kMbOkCancel = 0x1, kMbAbortRetryIgnore = 0x2, kMbYesNoCancel = 0x3,
                          kMbYesNo = 0x4, kMbRetryCancel = 0x5;
inline constexpr uint32_t kMbIconStop = 0x10, kMbIconQuestion = 0x20, kMbIconExclamation = 0x30,
                          kMbIconInformation = 0x40;
inline constexpr uint32_t kMbDefButton2 = 0x100, kMbDefButton3 = 0x200;

// Called when a fake is asked something its script does not answer; the
// default prints the message and aborts, so that a test fails instead of
// waiting for a user. Tests may install their own (returns the previous).
using FakeFailureHandler = std::function<void(const std::string& message)>;
FakeFailureHandler set_fake_failure_handler(FakeFailureHandler handler);
void fake_failure(const std::string& message);

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual int show(QWidget* parent, const QString& text, const QString& caption, uint32_t type,
                   uint32_t help_context) = 0;
};

// Shows a message box through the current service (the Qt one unless a fake
// is installed); returns kIdOk, kIdCancel, kIdRetry, kIdYes, kIdNo, ... A
// nonzero help context is what F1 in the box asks help for.
int message_box(const QString& text, const QString& caption = QString(), uint32_t type = kMbOk,
                QWidget* parent = nullptr, uint32_t help_context = 0);
// Installs a service (null: the Qt one); returns the previous.
MessageBoxService* set_message_box_service(MessageBoxService* service);

// The scriptable fake; installs itself for its lifetime.
class ScriptedMessageBox : public MessageBoxService {
 public:
  struct Asked {
    QString text;
    QString caption;
    uint32_t type = 0;
    uint32_t help_context = 0;
  };
  ScriptedMessageBox();
  ~ScriptedMessageBox() override;
  // The answer of the next box asked.
  void answer(int result) { script_.push_back(result); }
  int show(QWidget* parent, const QString& text, const QString& caption, uint32_t type,
           uint32_t help_context) override;
  const std::vector<Asked>& asked() const { return asked_; }
  size_t unanswered() const { return script_.size(); }

 private:
  std::deque<int> script_;
  std::vector<Asked> asked_;
  MessageBoxService* previous_;
};

// Filters are "description|pattern;pattern|...||"; the filter index counts
// from 1.
std::vector<std::pair<QString, QStringList>> parse_file_filter(const QString& filter);

struct FileDialogRequest {
  bool open = true;
  bool multi_select = false;
  QString title;
  QString folder;
  QString file_name;
  QString default_ext;
  QString filter;
  int filter_index = 1;
  // The OK button's text (empty: the toolkit's own).
  QString ok_text;
};

struct FileDialogResult {
  bool ok = false;
  QStringList paths;
  int filter_index = 1;
};

// A font dialog: the font it starts on, whether it lists fixed-pitch fonts
// only, and its title (empty: the toolkit's).
struct FontDialogRequest {
  QFont initial;
  bool fixed_pitch_only = true;
  QString title;
  // The caller's own dialog (its template), run by the real dialogs in
  // place of the toolkit's; fakes answer without it.
  std::function<std::optional<QFont>(QWidget* parent, const FontDialogRequest& request)> own_dialog;
};

class CommonDialogs {
 public:
  virtual ~CommonDialogs() = default;
  virtual FileDialogResult choose_file(QWidget* parent, const FileDialogRequest& request) = 0;
  virtual std::optional<QString> choose_folder(QWidget* parent, const QString& title, const QString& start) = 0;
  // Fixed-pitch fonts only.
  virtual std::optional<QFont> choose_font(QWidget* parent, const QFont& initial) = 0;
  // The font dialog of a request; without an override, choose_font above.
  virtual std::optional<QFont> choose_font(QWidget* parent, const FontDialogRequest& request) {
    return choose_font(parent, request.initial);
  }
  // Colours as 0x00BBGGRR.
  virtual std::optional<uint32_t> choose_colour(QWidget* parent, uint32_t initial) = 0;
};

// The current implementation (Qt's dialogs unless a fake is installed).
CommonDialogs& common_dialogs();
CommonDialogs* set_common_dialogs(CommonDialogs* dialogs);

// The scriptable fake: each chooser takes the next answer of its own queue;
// an unscripted call is a fake failure and answers "cancelled".
class ScriptedCommonDialogs : public CommonDialogs {
 public:
  ScriptedCommonDialogs();
  ~ScriptedCommonDialogs() override;
  std::deque<FileDialogResult> files;
  std::deque<std::optional<QString>> folders;
  std::deque<std::optional<QFont>> fonts;
  std::deque<std::optional<uint32_t>> colours;
  std::vector<FileDialogRequest> file_requests;
  std::vector<FontDialogRequest> font_requests;

  FileDialogResult choose_file(QWidget* parent, const FileDialogRequest& request) override;
  std::optional<QString> choose_folder(QWidget* parent, const QString& title, const QString& start) override;
  std::optional<QFont> choose_font(QWidget* parent, const QFont& initial) override;
  std::optional<QFont> choose_font(QWidget* parent, const FontDialogRequest& request) override;
  std::optional<uint32_t> choose_colour(QWidget* parent, uint32_t initial) override;

 private:
  CommonDialogs* previous_;
};

// Help: no help files are installed; a request shows nothing and puts
// "no help installed" in status pane 0 of the main frame. A help service
// set in its place (a viewer, a test driver) takes each request with its
// context; set_help_service returns the one it replaces (null: the default).
void show_help(uint32_t context = 0);
inline constexpr const char* kNoHelpText = "no help installed";
class HelpService {
 public:
  virtual ~HelpService() = default;
  virtual void show(uint32_t context) = 0;
};
HelpService* set_help_service(HelpService* service);
// What a request does without a service.
void show_no_help();
// F1 anywhere in a window (in its child controls too, an embedded file
// chooser's among them) asks help for the context while the window lives.
void add_help_listener(QWidget* window, uint32_t context);
// The same with the context asked at each press (a sheet's active page).
void add_help_listener(QWidget* window, std::function<uint32_t()> context);

// The wait cursor while the object lives.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Clipboard text in code page 932: set converts to Unicode; get converts
// back, characters without a CP932 form becoming '?'.
bool set_clipboard_cp932(std::string_view text);
std::string clipboard_cp932();
// The conversions themselves.
QString cp932_to_qstring(std::string_view text);
std::string qstring_to_cp932(const QString& text);
// A native path (UTF-8 bytes, as the file system spells it) to and from a
// QString: file names never pass through a code page on their way between
// a dialog or a title and the file system.
QString path_to_qstring(std::string_view native);
std::string qstring_to_path(const QString& path);
// A stored Windows path (CP932) as a person reads it: its native form, or
// the text itself when it has none (kzsys::shown_path).
QString stored_path_to_qstring(std::string_view stored);

// The host's requests (its frame's WM_SHELLREQUEST): a module sends one
// with a code and an argument, the host installs the handler; 0 without.
using ShellRequestHandler = std::function<intptr_t(uint32_t code, intptr_t arg)>;
void set_shell_request_handler(ShellRequestHandler handler);
intptr_t shell_request(uint32_t code, intptr_t arg);

// Messages to the host's main window (its frame's mailbox: requests 0x500,
// the end of a run 0x501, ...), from the modules; the host installs the
// handler. send delivers at once (user-interface thread only); post queues
// the message for the user-interface thread's event loop, from any thread.
// Without a handler nothing is delivered (0).
using MainWindowHandler = std::function<intptr_t(uint32_t message, uint64_t wparam, intptr_t lparam)>;
void set_main_window_handler(MainWindowHandler handler);
bool has_main_window_handler();
intptr_t send_main_window_message(uint32_t message, uint64_t wparam, intptr_t lparam);
void post_main_window_message(uint32_t message, uint64_t wparam, intptr_t lparam);

}  // namespace kzui

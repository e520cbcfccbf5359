// The application object: the order of start-up and shut-down, the
// language, the profile root, the pending message and the main frame's
// requests.
#include <strings.h>

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMetaObject>
#include <QRect>
#include <QResizeEvent>
#include <QScreen>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "kzshell/frame.h"
#include "kzshell/framebus.h"
#include "kzshell/keys.h"
#include "kzsettings/profile.h"
#include "kzsettings/registry.h"
#include "kzui/appprofile.h"
#include "kzshell/shell.h"
#include "kzshell/splash.h"
#include "kzsys/cmdline.h"
#include "kzsys/files.h"
#include "kzsys/language.h"
#include "kzsys/string_table.h"
#include "kzsys/text.h"
#include "kzsys/toolroot.h"
#include "kzui/dialog.h"
#include "kzui/endsignals.h"
#include "kzui/services.h"
#include "kzui/strings.h"

namespace kzshell {

namespace {

ShellApp* g_app = nullptr;
constexpr char kProfileRoot[] = "Software\\Korvane\\Veltrix\\60\\Veltrix604";

}  // namespace

ShellApp* ShellApp::current() { return g_app; }

ShellApp::ShellApp(ShellConfig config) : config_(std::move(config)) {
  g_app = this;
  program_path_ = config_.program_path.empty() ? kzsys::program_path() : config_.program_path;
  std::string data, error;
  const std::string table = kzui::string_table_folder() + "benchshell.txt";
  if (!kzsys::read_file(table, data) ||
      !kzsys::parse_string_table(
          data, table, [this](uint32_t id, const std::string& t) { return strings_.emplace(id, t).second; }, &error))
    std::fprintf(stderr, "benchshell: %s\n", error.empty() ? (table + ": cannot be read").c_str() : error.c_str());
  own_version_ = read_version(program_path_);
  keys_ = std::make_unique<KeyTable>();
  customise_ = std::make_unique<CustomizeTable>();
  install_default_hooks(config_.hooks);
  read_held_keys();
  choose_language();
}

ShellApp::~ShellApp() {
  kzui::set_shell_request_handler(nullptr);
  kzui::set_main_window_handler(nullptr);
  frame_.reset();
  if (g_app == this) g_app = nullptr;
  if (profile_ && kzui::app_profile() == profile_.get()) kzui::set_app_profile(nullptr);
}

std::function<void*(int, const char*)> ShellApp::export_lookup() const {
  return [this](int slot, const char* name) { return export_of(slot, name); };
}

void ShellApp::set_english(bool on) {
  english_ = on;
}

std::string ShellApp::text(uint32_t id) const {
  auto it = strings_.find(id);
  return it == strings_.end() ? std::string() : it->second;
}

std::string ShellApp::frame_class_name() const { return text(8001) + product_; }

void ShellApp::read_held_keys() {
  std::string keys = config_.held_keys;
  if (keys.empty())
    if (const char* e = std::getenv("KZSUITE_HELD_KEYS")) keys = e;
  size_t pos = 0;
  while (pos <= keys.size()) {
    size_t comma = keys.find(',', pos);
    if (comma == std::string::npos) comma = keys.size();
    const std::string k = keys.substr(pos, comma - pos);
    if (strcasecmp(k.c_str(), "Shift") == 0) held_shift_ = true;
    if (strcasecmp(k.c_str(), "End") == 0) options_.end_held = true;
    pos = comma + 1;
  }
  if (config_.keyboard && qGuiApp && QGuiApplication::platformName() != "offscreen" &&
      (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier))
    held_shift_ = true;
}

void ShellApp::choose_language() {
  const uint16_t id = config_.language_override >= 0 ? static_cast<uint16_t>(config_.language_override)
                                                     : kzsys::user_language_id();
  language_ = kzsys::primary_language(id) == 0x11 ? 0x11 : 9;
  if (held_shift_) language_ = 9;
  english_ = language_ != 0x11;
}

kzsettings::Registry& ShellApp::registry() {
  return config_.registry ? *config_.registry : kzsettings::Registry::user();
}

kzsettings::Profile& ShellApp::profile() {
  if (!profile_) {
    profile_ = std::make_unique<kzsettings::Profile>(registry(), kProfileRoot);
    kzui::set_app_profile(profile_.get());
  }
  return *profile_;
}

bool ShellApp::choose_profile() {
  profile_ = std::make_unique<kzsettings::Profile>(registry(), kProfileRoot);
  kzui::set_app_profile(profile_.get());
  profile_chosen_ = true;
  return true;
}

uint32_t ShellApp::set_pending(uint32_t code, const std::string& arg) {
  pending_code_ = code;
  pending_arg_ = arg;
  return code;
}

std::string ShellApp::format_pending(bool suppress_warnings, uint32_t* resource_id) {
  if (pending_code_ == 0) return std::string();
  const uint32_t code = pending_code_;
  const std::string arg = pending_arg_.empty() ? std::string() : "\"" + pending_arg_ + "\"";
  const uint32_t id = static_cast<uint16_t>(code + 40000 + (english_ ? 10000 : 0));
  if (resource_id) *resource_id = id;
  const char* kind;
  uint32_t n;
  if (code >= 0x2000) {
    kind = "F9";
    n = code - 0x2000;
  } else if (code < 0x1000) {
    kind = "E4";
    n = code;
  } else if (suppress_warnings) {
    return std::string();
  } else {
    kind = "W1";
    n = code - 0x1000;
  }
  const uint32_t number = ((n >> 8) & 15) * 100 + (n & 0xFF);
  char head[32];
  std::snprintf(head, sizeof head, "*** %s%03uS: ", kind, static_cast<unsigned>(number));
  std::string out = head + text(id) + " " + arg;
  if (out.size() > 1023) out.resize(1023);
  pending_code_ = 0;
  return out;
}

int ShellApp::show_pending() {
  uint32_t id = 0;
  const std::string t = format_pending(true, &id);
  pending_code_ = 0;
  if (t.empty()) return -1;
  return kzui::message_box(QString::fromStdString(t), QString::fromStdString(text(57344) + product_), kzui::kMbOk,
                           frame_.get(), id);
}

bool ShellApp::init_instance(const std::vector<std::string>& args) {
  started_ = true;
  // 1. The command line.
  if (parse_command_line(args) != 0) {
    show_pending();
    return false;
  }
  // 2. The splash window.
  if (config_.hooks.splash) config_.hooks.splash(*this, true);
  // 4-6. Application name, profile root, settings.
  choose_profile();
  load_settings();
  // 8. The language options: "@J" wins over "@E".
  if (options_.english) {
    english_ = true;
    language_ = 9;
  }
  if (options_.japanese) {
    english_ = false;
    language_ = 0x11;
  }
  kzui::set_ui_language_override(english_ ? kzui::Language::english : kzui::Language::japanese);
  // 9-10. The main frame.
  try {
    frame_ = std::make_unique<ShellFrame>(*this);
    kzui::set_shell_request_handler([this](uint32_t code, intptr_t arg) { return handle_request(code, arg); });
    kzui::set_main_window_handler([this](uint32_t message, uint64_t wparam, intptr_t lparam) -> intptr_t {
      return frame_ ? frame_->send_message(message, wparam, lparam) : 0;
    });
  } catch (const std::exception& e) {
    frame_.reset();
    kzui::message_box(QString::fromUtf8("benchshell: the main window cannot be made (") + e.what() + ")");
    return false;
  }
  // A settings store with damaged lines was read without them: they are
  // named once (the store keeps the damaged file at its next write).
  if (const std::string damage = registry().damage(kzsettings::Root::current_user); !damage.empty())
    kzui::message_box(QString::fromStdString(damage), QString::fromStdString(text(57344) + product_), kzui::kMbOk,
                      frame_.get());
  // 11. The modules.
  if (!load_modules()) {
    if (config_.hooks.splash) config_.hooks.splash(*this, false);
    show_pending();
    frame_.reset();
    return false;
  }
  // 12-13. Show the frame; the status bar to the modules; the title.
  if (options_.minimised)
    frame_->showMinimized();
  else if (window_state_ == 3)
    frame_->showMaximized();
  else
    frame_->show();
  set_statusbar_modules();
  update_title();
  // 14-15. Menus and the customise table; the modules' default keys.
  if (config_.hooks.build_menus) config_.hooks.build_menus(*this);
  if (config_.hooks.default_keys) config_.hooks.default_keys(*this);
  // 16. The modules are ready.
  ready_for_init_instance();
  // 17. The docking-bar layout.
  {
    kzui::ProfileBarStateStore store(profile());
    // Without a saved layout the top bars take as many rows as they need.
    if (!frame_->load_bar_state(store)) frame_->wrap_toolbars(Qt::TopToolBarArea);
  }
  // 18. prjmod's recent-project list.
  man().YciManSetRecentPrjFileCount(5);
  // 19. Recovery of backup files.
  if (options_.recover) {
    int32_t index = 0;
    for (;;) {
      char id[1024] = {0}, file[1024] = {0}, backup[1024] = {0};
      if (!cmn().YciCmnGetInfBackupFile(&index, id, file, backup)) break;
      char question[2200];
      std::snprintf(question, sizeof question, "Recover %s to %s, OK?", backup, file);
      if (kzui::message_box(QString::fromUtf8(question), QString(), kzui::kMbYesNo, frame_.get()) ==
          kzui::kIdYes)
        cmn().YciCmnRecoverBackupFile(id);
    }
  }
  // 20. The rest of the start-up runs from the message loop.
  post_request(0);
  post_request(2);
  post_request(3);
  // 21. The DDE server; the frame's endpoint on the window bus (as a
  // window's messages, what other programs send waits for the loop).
  if (config_.hooks.start_dde) config_.hooks.start_dde(*this);
  frame_->start_bus();
  // 22. Help files.
  find_help_files();
  // 23. The user's key assignments.
  if (config_.hooks.load_key_assignments) config_.hooks.load_key_assignments(*this);
  // 24. The code set of the editor.
  cmn().YciCmnSetEucCode(options_.euc ? 1 : 0);
  initialised_ = true;
  return true;
}

int ShellApp::exit_instance() {
  if (!started_) return 0;
  started_ = false;
  if (config_.hooks.stop_dde) config_.hooks.stop_dde(*this);
  unload_modules();
  count_ = 0;
  export_cache_.clear();
  // Settings are saved only after a start that succeeded: a failed one
  // holds no key table or window of its own to keep.
  if (profile_chosen_ && initialised_) {
    save_settings();
  }
  return 0;
}

void ShellApp::post_request(uint32_t wparam, intptr_t lparam) {
  if (!frame_) return;
  ++pending_requests_;
  QMetaObject::invokeMethod(
      frame_.get(),
      [this, wparam, lparam] {
        --pending_requests_;
        if (requests_held_ > 0) {
          held_requests_.emplace_back(wparam, lparam);
          return;
        }
        handle_request(wparam, lparam);
      },
      Qt::QueuedConnection);
}

void ShellApp::hold_requests(bool on) {
  requests_held_ += on ? 1 : -1;
  if (requests_held_ > 0 || held_requests_.empty()) return;
  const auto held = std::move(held_requests_);
  held_requests_.clear();
  for (const auto& r : held) post_request(r.first, r.second);
}

intptr_t ShellApp::handle_request(uint32_t wparam, intptr_t arg) {
  if (!frame_) return 0;
  switch (wparam & 0xFF) {
    case 0:
      frame_->set_pane_text(0, QString::fromStdString(ui_text(8114)));
      break;
    case 1:
      update_title();
      break;
    case 3: {
      // Continue the start-up: the start-up workspace unless the command
      // line names one, then the file arguments.
      if (!options_.project_argument && man().YciManDLLGetProject(nullptr, 0) <= 0) {
        bool open = true;
        if (options_.end_held)
          open = kzui::message_box(QString::fromStdString(ui_text(8124)), QString(), kzui::kMbYesNo, frame_.get()) ==
                 kzui::kIdYes;
        if (open) {
          open_workspace(0x02, nullptr, 1);
          show_pending();
        }
      }
      process_file_arguments();
      options_.project_argument = false;
      post_request(1);
      break;
    }
    case 4:
      deb().YiDebPutTerminalAscii(static_cast<char>(arg & 0xFF));
      break;
    case 5:
      deb().YiDebPutTerminalBinary(static_cast<int32_t>(wparam >> 8), arg);
      break;
    case 7:
      if (arg) frame_->set_pane_text(0, QString::fromUtf8(reinterpret_cast<const char*>(arg)));
      break;
    case 8:
      refresh_statusbar();
      break;
    case 9:
      if (arg) recent_sources_.add(reinterpret_cast<const char*>(arg));
      break;
    case 6:
      frame_->shell_commands().start_monitor();
      break;
    case 10: {
      // A command name, cut at its first comma.
      if (!arg) return 0;
      std::string name = reinterpret_cast<const char*>(arg);
      name = name.substr(0, name.find(','));
      return customise_->command_of_name(name);
    }
    case 11:
      if (config_.hooks.dde_output && arg) config_.hooks.dde_output(*this, reinterpret_cast<const char*>(arg));
      break;
    case 12:
      if (config_.hooks.dde_status) config_.hooks.dde_status(*this, "^C");
      break;
    case 13:
      deb().YiDebRunDbgEnd();
      break;
    case 255:
      close_main_window();
      break;
    default:
      break;
  }
  return 0;
}

void ShellApp::store_placement(int32_t state, const QRect& r) {
  window_state_ = state;
  if (state == 1) {
    rect_[0] = r.left();
    rect_[1] = r.top();
    rect_[2] = r.left() + r.width();
    rect_[3] = r.top() + r.height();
  } else {
    rect_[0] = rect_[1] = rect_[2] = rect_[3] = 0;
  }
}

int ShellApp::workspace_name(std::string& out) {
  char buffer[520] = {0};
  man().YciManDLLGetWorkspace(buffer, sizeof buffer);
  out = buffer;
  return out.empty() ? 0 : 1;
}

int ShellApp::active_project_name(std::string& out) {
  char buffer[520] = {0};
  man().YciManDLLGetProject(buffer, sizeof buffer);
  out = buffer;
  return out.empty() ? 0 : 1;
}

void ShellApp::update_title() {
  if (!frame_) return;
  std::string title = program_title();
  std::string ws;
  if (workspace_name(ws)) title += " - " + ws;
  char buffer[2048];
  std::snprintf(buffer, sizeof buffer, "%s", title.c_str());
  const size_t own = std::strlen(buffer);
  deb().YiDebGetDebugStatus(buffer);
  buffer[sizeof buffer - 1] = 0;
  // The debugger module's suffix is in its own code page 932.
  std::string suffix(buffer + own), utf8;
  if (QString::fromUtf8(suffix.c_str()).contains(QChar::ReplacementCharacter) && kzsys::sjis_to_utf8(suffix, utf8))
    suffix = utf8;
  frame_->setWindowTitle(QString::fromUtf8(title.substr(0, own)) + QString::fromUtf8(suffix));
}

void ShellApp::set_statusbar_modules() {
  if (!frame_) return;
  void* bar = frame_.get();
  const int i1250 = frame_->index_of(1250), i1251 = frame_->index_of(1251), i1252 = frame_->index_of(1252),
            i1253 = frame_->index_of(1253), i1254 = frame_->index_of(1254), i1256 = frame_->index_of(1256),
            i1255 = frame_->index_of(1255);
  for (int i = 0; i < count_; ++i)
    if (auto f = reinterpret_cast<void (*)(void*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t)>(
            export_of(i, "SetStatusbar")))
      f(bar, i1250, i1251, i1252, i1253, i1254, i1256);
  for (int i = 0; i < count_; ++i)
    if (auto f = reinterpret_cast<void (*)(void*, int32_t)>(export_of(i, "SetStatusbarPON"))) f(bar, i1255);
}

void ShellApp::refresh_statusbar_modules() {
  for (int i = 0; i < count_; ++i)
    if (auto f = reinterpret_cast<void (*)()>(export_of(i, "RefreshStatusbar"))) f();
}

void ShellApp::refresh_statusbar() {
  if (!frame_) return;
  frame_->set_pane_text(frame_->index_of(1250),
                        QString::fromStdString(deb().YiDebCheckDebug() ? text(8019) : std::string(5, ' ')));
  char mcu[2048] = {0};
  frame_->set_pane_text(frame_->index_of(1251),
                        man().YciManDLLGetMCUType(mcu, sizeof mcu) ? QString::fromUtf8(mcu) : QString());
  refresh_statusbar_modules();
}

bool ShellApp::main_window_shown() const { return frame_ && frame_->isVisible(); }

bool ShellApp::close_main_window() {
  if (!frame_) return true;
  return frame_->close();
}

int ShellApp::open_workspace(int flags, const char* text_arg, int32_t value) {
  // End debugging first.
  if (deb().YiDebCheckDebug()) {
    if (kzui::message_box(QString::fromStdString(ui_text(8108)), QString(), kzui::kMbOkCancel, frame_.get()) !=
        kzui::kIdOk)
      return 0;
    deb().YiDebRunDbgEnd();
  }
  const bool startup = (flags & 0x02) && (value & 1);
  const bool no_debug = (flags & 0x02) && (value & 2);
  const bool explicit_file = flags & 0x01;
  int32_t opened;
  if (startup) {
    if (options_.end_held &&
        kzui::message_box(QString::fromStdString(ui_text(8124)), QString(), kzui::kMbYesNo, frame_.get()) !=
            kzui::kIdYes)
      return 0;
    opened = man().YciManDLLStartupOpenProject();
  } else if (explicit_file) {
    opened = man().YciManDLLOpenProject(text_arg ? text_arg : "");
  } else {
    opened = man().YciManOpenProject();
  }
  refresh_statusbar();
  post_request(1);
  if (opened == 0) return -1;
  if (options_.build_after_open)
    cmn().YciCmnBuild();
  else if (options_.make_after_open)
    cmn().YciCmnMake();
  char buffer[521] = {0};
  if (man().YciManDLLGetProjectFilename(buffer, sizeof buffer)) {
    if (man().YciManDLLGetProjectDir(buffer, sizeof buffer)) deb().YiDebPathSetSourceBaseName(buffer, 0);
    if (!no_debug) {
      bool suppress = false;
      if (options_.end_held)
        suppress = kzui::message_box(QString::fromStdString(ui_text(8126)), QString(), kzui::kMbYesNo,
                                     frame_.get()) != kzui::kIdYes;
      int32_t start = 0, kind = 0;
      man().YciManGetDebugStartFlag(&start, &kind);
      if (!suppress && start) deb().YiDebRunDbgStart(kind);
    }
  }
  post_request(1);
  return 0;
}

ShellFrame::ShellFrame(ShellApp& app) : app_(app), modules_(app), child_help_(app) {
  router().prepend(&child_help_);
  router().append(&modules_);
  pre_translate_ = std::make_unique<kzui::PreTranslateChain>();
  pre_translate_->add([this](const kzui::MsgRecord& r) {
    // User input closes the splash window before the modules see it.
    hide_splash_on_input(r.message);
    return app_.pre_translate_message(&r) != 0;
  });
  commands_ = std::make_unique<ShellCommands>(app, *this);
  set_prompt_source([this](uint32_t id) { return QString::fromUtf8(prompt_text(id).c_str()); });
  setAcceptDrops(true);
  // Keys of the key table become commands of the main window.
  pre_translate_->add([this](const kzui::MsgRecord& r) {
    if (r.message != kzui::kWmKeyDown && r.message != kzui::kWmSysChar) return false;
    // A dialog's keys are its own.
    if (r.window && r.window->window() != this && qobject_cast<QDialog*>(r.window->window())) return false;
    return commands_->dispatch_key(static_cast<uint32_t>(r.wparam & 0xFFFF), kzui::key_held(kzui::kVkShift),
                                   kzui::key_held(kzui::kVkControl), kzui::key_held(kzui::kVkMenu)) != 0;
  });
  // A press on a floating bar's frame brings the bar to the top.
  pre_translate_->add([this](const kzui::MsgRecord& r) {
    if (r.message == kzui::kWmLButtonDown) raise_floating_bar(r.window);
    return false;
  });
  // The screen's size changes as a display change message.
  if (QScreen* s = QGuiApplication::primaryScreen())
    connect(s, &QScreen::availableGeometryChanged, this, [this] { send_message(kWmDisplayChange, 0, 0); });
  std::vector<kzui::StatusPane> panes = {{0, 0}, {1250, 12}, {1251, 21}, {1252, 7}, {1254, 12}, {1255, 7}, {1256, 19}};
  set_status_panes(panes);
  set_tab_mode(app.tab_flag());
  commands_->hook_tab_bar();
  // The saved placement, or 50 pixels in from the screen's top left corner
  // and 18 from its other edges.
  const int32_t* r = app.window_rect();
  // A rectangle that starts beyond the maximised window's size is off the
  // screen: it counts as empty.
  const int32_t* max = app.resolution();
  const bool off_screen = (max[0] > 0 && r[0] > max[0]) || (max[1] > 0 && r[1] > max[1]);
  if (!off_screen && r[2] > r[0] && r[3] > r[1]) {
    setGeometry(r[0], r[1], r[2] - r[0], r[3] - r[1]);
  } else {
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1024, 768);
    setGeometry(50, 50, screen.width() - 50 - 18, screen.height() - 50 - 18);
  }
  set_close_query([this] {
    if (!app_.can_close_modules()) return false;
    kzui::ProfileBarStateStore store(app_.profile());
    save_bar_state(store);
    app_.on_close_modules();
    app_.store_placement(isMinimized() ? 2 : isMaximized() ? 3 : 1, geometry());
    return true;
  });
  // The end of the frame's creation.
  show_splash(app, this);
}

ShellFrame::~ShellFrame() {
  bus_.reset();
  router().remove(&modules_);
  router().remove(&child_help_);
}

void ShellFrame::start_bus() {
  if (bus_) return;
  bus_ = std::make_unique<FrameBus>(*this, app_.frame_class_name());
  connect(this, &QWidget::windowTitleChanged, this, [this](const QString& t) { bus_->set_title(t.toStdString()); });
}

bool ShellFrame::raise_floating_bar(QWidget* target) {
  // The bar's own frame and title, not a widget inside it.
  QWidget* bar = qobject_cast<QDockWidget*>(target);
  if (!bar) bar = qobject_cast<QToolBar*>(target);
  if (!bar || bar->parentWidget() != this || !bar->isWindow()) return false;
  bar->show();
  bar->raise();
  return true;
}

void ShellFrame::resizeEvent(QResizeEvent* event) {
  kzui::MainFrame::resizeEvent(event);
  // The first size of a window is no re-layout; neither is an unchanged one.
  if (!event->oldSize().isValid() || event->oldSize() == event->size()) return;
  for (int i = 0; i < app_.count(); ++i)
    if (auto f = reinterpret_cast<void (*)(int32_t)>(app_.export_of(i, "RecalcLayout"))) f(1);
}

std::string ShellFrame::prompt_text(uint32_t id) {
  std::string text = app_.text(id);
  // The framework's look-up goes on along the resource chain (the modules'
  // own tables); only without a prompt there are the modules asked, in slot
  // order, until one leaves the text non-empty.
  if (text.empty()) text = kzui::resource_chain_string(id).toStdString();
  for (int i = 0; text.empty() && i < app_.count(); ++i)
    if (auto f = reinterpret_cast<void (*)(uint32_t, std::string*)>(app_.export_of(i, "GetMessageString"))) f(id, &text);
  const size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

int run_benchshell(int argc, char** argv) {
  if (kzsys::AnswerHelp(argc, argv,
                        "usage: benchshell [-M] [-T2] [-@E | -@XE] [-@J | -@XJ] [-@KS | -@KE] [-@SM] [-@SB] [-@RC] [FILE ...]\n"
                        "  the IDE; opens the workspaces, projects and files named;\n"
                        "  -M: minimised, -@E/-@J: English/Japanese texts, -@SM/-@SB: make/build after the open,\n"
                        "  -@RC: recover the last session.\n"))
    return 0;
  QApplication qapp(argc, argv);
  // A kill or a logout ends the loop: the end below removes the bus
  // endpoints and the DDE server's socket as File > Exit's end does.
  kzui::quit_on_end_signals();
  ShellConfig config;
  ShellApp app(config);
  std::vector<std::string> args(argv, argv + argc);
  // A start that fails ends with a non-zero status; a signal that came
  // while it ran (a box's loop took it) ends it as one in the loop does.
  int status = 1;
  if (app.init_instance(args)) status = kzui::end_signal() ? 128 + kzui::end_signal() : qapp.exec();
  app.exit_instance();
  return status;
}

}  // namespace kzshell

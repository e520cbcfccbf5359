// chkview's start-up: the checker core's steps with the main frame made
// where they call for it.
#include <QApplication>

#include "kzchkui/frame.h"
#include "kzsettings/profile.h"
#include "kzui/dialog.h"
#include "kzui/services.h"

namespace kzchkui {

namespace {
// The core's windows until the frame exists.
struct Bootstrap : kzchk::UiHooks {
  kzchk::CheckerApp* app = nullptr;
  // Points at StartChkview's by-value parameter, so it is valid only until that call returns.
  StartOptions* options = nullptr;
  std::unique_ptr<CMainFrame> frame;
  int MessageBox(int, const std::string& text, kzchk::BoxIcon, kzchk::BoxButtons buttons) override {
    // The first argument and the icon are ignored, and any button set other than yes_no becomes a
    // plain OK box.
    return kzui::message_box(QString::fromStdString(text), "C/C++ Checker",
                             buttons == kzchk::BoxButtons::yes_no ? kzui::kMbYesNo : kzui::kMbOk);
  }
  bool CreateMainFrame() override {
    texts().Load(app->tool_root, app->japanese_resources, app);
    frame = std::make_unique<CMainFrame>(*app, app->profile(), options->seams);
    if (!frame->Create()) return false;
    if (options->frame_made) options->frame_made(*frame);
    if (options->splash) {
      auto* splash = new CSplashWnd(frame.get(), app->japanese_resources);
      splash->ShowFor(1500);
    }
    // A plain show() is used only when no placement was restored.
    if (!frame->RestoreWindowPlacement()) frame->show();
    kzsettings::Profile& p = app->profile();
    // With both values 0 the tip appears; ColdStart 1 with StartUp 0 skips it.
    if (p.get_int("Tip", "ColdStart", 0) == 0 || p.get_int("Tip", "StartUp", 0) != 0) {
      auto tip = std::make_unique<CTipDialog>(p, app->tool_root, app->japanese_resources, frame.get());
      if (options->tips) {
        // The hook takes ownership of the dialog, and no modal loop runs here.
        options->tips(std::move(tip));
      } else {
        kzui::run_modal(tip.get());
      }
    }
    return true;
  }
};
}  // namespace

std::unique_ptr<CMainFrame> StartChkview(kzchk::CheckerApp& app, const std::vector<std::string>& args,
                                         uint16_t user_lang, uint16_t system_lang, StartOptions options, bool& ok) {
  Bootstrap boot;
  boot.app = &app;
  boot.options = &options;
  app.set_ui(&boot);
  ok = app.InitInstance(args, user_lang, system_lang);
  // Both tests are needed: a failed Create() leaves frame set, and InitInstance may succeed
  // without a frame having been made.
  if (!ok || !boot.frame) {
    app.set_ui(nullptr);
    ok = false;
    return nullptr;
  }
  // The explicit move is required because a member of a local is not moved implicitly on return.
  return std::move(boot.frame);
}

}  // namespace kzchkui

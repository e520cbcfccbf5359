// The start-up splash window: one picture with the product title and the
// two notice lines, shown from the frame's creation until the first user
// input or for 2 s; at most one exists.
#pragma once

#include <cstdint>

class QWidget;

namespace kzshell {

class ShellApp;

// The enabled flag, set by the start-up.
void set_splash_enabled(bool on);
bool splash_enabled();

// Creates and shows the splash window over frame, once, when enabled.
void show_splash(ShellApp& app, QWidget* frame);
// Hides it on a key press or a mouse button press (client or non-client).
void hide_splash_on_input(uint32_t message);
// Repaints it now when it exists.
void update_splash();
// Destroys it and repaints the main window.
void hide_splash();
// The splash window, or nullptr.
QWidget* splash_window();

}  // namespace kzshell

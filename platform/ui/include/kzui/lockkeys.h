// The keyboard's lock states (Kana, Caps, Num and Scroll Lock) as the
// display server reports them. Qt keeps none of them, so this asks the
// server itself; a state it cannot tell (no X display, as offscreen, or
// a keymap without that indicator) stays empty.
#pragma once

#include <optional>

namespace kzui {

struct LockKeys {
  std::optional<bool> kana, caps, num, scroll;
};

LockKeys lock_keys();

}  // namespace kzui

class QStatusBar;

namespace kzui {

// Control ids of the lock panes, in their order on the status bar.
enum LockPane : int { kPaneKana = 59136, kPaneCaps = 59137, kPaneNum = 59138, kPaneScroll = 59139 };

// Adds the panes KANA, CAP, NUM and SCRL at the right of bar: each shows
// its name while its lock is on and nothing while it is off or cannot be
// told. They follow every key press and release of the program and every
// activation of one of its windows.
void add_lock_panes(QStatusBar* bar);

}  // namespace kzui

// The user-interface thread: only it touches widgets. Calls from other
// threads go through UiDispatcher; debug builds check this at every entry of
// the framework that touches a widget.
#pragma once

namespace kzui {

// True on the thread that runs the application object (false without one).
bool on_ui_thread();

// Ends the program with a message naming `where` when called off the UI
// thread; the check is compiled in when KZUI_THREAD_CHECKS is 1 (debug builds).
void check_ui_thread(const char* where);

}  // namespace kzui

#ifndef KZUI_THREAD_CHECKS
#ifdef NDEBUG
#define KZUI_THREAD_CHECKS 0
#else
#define KZUI_THREAD_CHECKS 1
#endif
#endif

#if KZUI_THREAD_CHECKS
#define KZUI_ASSERT_UI_THREAD() ::kzui::check_ui_thread(__func__)
#else
#define KZUI_ASSERT_UI_THREAD() ((void)0)
#endif

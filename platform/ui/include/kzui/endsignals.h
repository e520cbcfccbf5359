// The signals that end a window program from outside (SIGTERM of a kill,
// SIGHUP of a logout, SIGINT of a terminal's Ctrl+C) end its event loop,
// so that the program's own clean-up runs as at a normal end: the handler
// only writes the signal's number into a pipe; the user-interface thread
// reads it and quits every running event loop (open modal dialogs too)
// with the status 128 + the signal.
#pragma once

namespace kzui {

// Installs the handlers (after the application object is made) for those
// of the signals not ignored at the start (nohup); a second call does
// nothing. A second signal, once the first was read, ends the
// program at once (the default action), should its clean-up not end.
void quit_on_end_signals();
// The signal that ended the event loop; 0 while none did.
int end_signal();
// After the program's clean-up: ends the process by that signal with its
// default action, so that its parent sees how it ended; returns when none
// arrived.
void raise_end_signal();

}  // namespace kzui

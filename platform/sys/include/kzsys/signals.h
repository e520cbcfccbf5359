// Console interrupt handling: SIGINT and SIGTERM only set a flag that the
// work loops test.
#pragma once

namespace kzsys {

// Installs the handlers for SIGINT and SIGTERM (idempotent).
void install_interrupt_handler();
// True once SIGINT or SIGTERM has arrived since the last clear_interrupt().
bool interrupted();
// The signal that raised the flag first (SIGINT or SIGTERM), 0 when none did.
int interrupt_signal();
void clear_interrupt();

}  // namespace kzsys

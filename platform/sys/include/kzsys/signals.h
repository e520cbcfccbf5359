// Console interrupt handling: SIGINT and SIGTERM only set a flag that the
// work loops test.
#pragma once

namespace kzsys {

// Installs the handlers for SIGINT and SIGTERM (idempotent).
void install_interrupt_handler();
// True once SIGINT or SIGTERM has arrived since the last clear_interrupt().
bool interrupted();
void clear_interrupt();

}  // namespace kzsys

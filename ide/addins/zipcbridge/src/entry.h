// What the exports call: the module's state behind plain functions, so the
// export file needs no debugger header (which declares dbgmod's own module
// entries under the same names).
#pragma once

#include <cstdint>
#include <string>

namespace kzui {
class ModuleStrings;
}

namespace zipc {

kzui::ModuleStrings& strings();
void init_dll(const void* common, const char* product, uint16_t language);
int32_t init_instance();
void ready();
void customise_menu();
int32_t cmd_msg(uint32_t id, int32_t code, void* extra, void* info);
int32_t copy_data(void* sender, void* data);
intptr_t received_message(uint32_t msg, uint64_t wparam, intptr_t lparam);
void close_link();
void debugger_info(int32_t kind, const void* data);
void exit_dll();
void update_mcu_port(int32_t port, int32_t direction, int32_t size_code, void* value);
void update_timeout(int32_t id);

}  // namespace zipc

// What the exports call: the module's state behind plain functions, so the
// export file needs no debugger header (which declares dbgmod's own module
// entries under the same names).
#pragma once

#include <cstdint>

namespace kzui {
class ModuleStrings;
}

namespace ecode {

kzui::ModuleStrings& strings();
void init_dll(const void* common);
int32_t init_instance();
void customise_menu();
int32_t cmd_msg(uint32_t id, int32_t code, void* extra, void* info);
void close_link();
void debugger_info(int32_t kind, const void* data);
void exit_dll();

}  // namespace ecode

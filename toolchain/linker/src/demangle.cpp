// demangle_name: the source form of a mangled C++ name in one shared buffer
// that grows as names need, for the linker's messages, lists and maps.
#include <cstdlib>
#include <cstring>

#include "kzdemangle/demangle.h"
#include "kzlink/state.h"
#include "kzlink/tables.h"

namespace kzlink {

namespace {
char* g_buffer = nullptr;
uint32_t g_size = 0;
}  // namespace

int demangle_name(const char* name) {
  if (!g_buffer) {
    g_size = 256;
    g_buffer = static_cast<char*>(std::malloc(g_size));
    if (!g_buffer) {
      g_size = 0;
      detail::report_no_memory();
      return 3;
    }
  }
  for (;;) {
    int not_decodable = 0, overflow = 0;
    uint32_t needed = 0;
    cpp_demangle(name, g_buffer, g_size, &not_decodable, &overflow, &needed);
    if (not_decodable) {
      if (name[0] != '_') return 2;
      ++name;  // try again without the leading underscore
      continue;
    }
    if (!overflow) return 0;
    char* bigger = static_cast<char*>(std::realloc(g_buffer, needed + 2));
    if (!bigger) {
      detail::report_no_memory();
      return 3;
    }
    g_buffer = bigger;
    g_size = needed + 2;
  }
}

const char* demangled_form(const char* name) {
  if (!name || !g_link.opt.demangle || name[0] != '_') return nullptr;
  if (demangle_name(name + 1) != 0 || std::strcmp(demangled_text(), name + 1) == 0) return nullptr;
  return demangled_text();
}

const char* demangled_text() { return g_buffer ? g_buffer : ""; }

void demangle_release() {
  std::free(g_buffer);
  g_buffer = nullptr;
  g_size = 0;
}

}  // namespace kzlink

// The output stream's buffer: the writer's many small pieces are gathered
// into large writes, and a write that fails (full disk, closed pipe) is
// remembered so that the run can report it instead of ending as a success.
#include <cerrno>
#include <cstring>
#include <vector>

#include "kzasmopt/asmopt.h"

namespace kzasmopt {
namespace {

constexpr size_t kBuffer = size_t(1) << 18;

struct Out {
  std::FILE* fp = nullptr;
  std::vector<char> buf;
  size_t used = 0;
  bool failed = false;
} g_out;

void drain() {
  if (g_out.used && !g_out.failed && std::fwrite(g_out.buf.data(), 1, g_out.used, g_out.fp) != g_out.used)
    g_out.failed = true;
  g_out.used = 0;
}

}  // namespace

void q_out_begin(std::FILE* out) {
  g_out.fp = out;
  g_out.buf.resize(kBuffer);
  g_out.used = 0;
  g_out.failed = false;
}

void q_out_write(const char* p, size_t n) {
  if (g_out.used + n > g_out.buf.size()) {
    drain();
    if (n > g_out.buf.size()) {
      if (!g_out.failed && std::fwrite(p, 1, n, g_out.fp) != n) g_out.failed = true;
      return;
    }
  }
  if (n) std::memcpy(g_out.buf.data() + g_out.used, p, n);
  g_out.used += n;
}

bool q_out_finish() {
  drain();
  if (!g_out.failed && std::fflush(g_out.fp) != 0) g_out.failed = true;
  if (!g_out.failed && std::ferror(g_out.fp)) g_out.failed = true;
  return !g_out.failed;
}

}  // namespace kzasmopt

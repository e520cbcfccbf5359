// Buffer-protocol invariants of cpp_demangle for one input: the needed size
// and the not-decodable flag do not depend on the buffer size; a buffer of
// the needed size gets the whole text without overflow; a smaller buffer
// gets its first size - 1 characters, a terminator and the overflow flag;
// nothing is written outside the buffer. The debugger's and the analyser's
// grammar variants keep to the buffer too.
#include "demangle_check.h"

#include <cstring>
#include <memory>
#include <string>

#include "kzdemangle/demangle.h"

namespace kzdemangle {

namespace {

constexpr unsigned char kGuard = 0xA5;
constexpr uint32_t kGuardBytes = 8;

struct Run {
  std::string text;  // the buffer's contents up to its terminator
  int not_decodable = -1;
  int overflow = -1;
  uint32_t needed = 0;
  uint32_t returned = 0;
  bool terminated = false;   // a terminator lies inside the buffer
  bool guards_intact = true;  // bytes behind the buffer are untouched
};

Run run_with_size(const char* name, uint32_t size) {
  Run r;
  std::unique_ptr<char[]> buf(new char[size + kGuardBytes]);
  std::memset(buf.get(), kGuard, size + kGuardBytes);
  r.returned = cpp_demangle(name, size ? buf.get() : nullptr, size, &r.not_decodable,
                            &r.overflow, &r.needed);
  for (uint32_t i = 0; i < size; ++i)
    if (buf[i] == '\0') {
      r.terminated = true;
      r.text.assign(buf.get(), i);
      break;
    }
  for (uint32_t i = size; i < size + kGuardBytes; ++i)
    if (static_cast<unsigned char>(buf[i]) != kGuard) r.guards_intact = false;
  return r;
}

std::string describe(const char* what, uint32_t size) {
  return std::string(what) + " (buffer size " + std::to_string(size) + ")";
}

}  // namespace

std::string check_demangle_invariants(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));

  // Reference run with a generous buffer.
  const Run full = run_with_size(name.c_str(), 4096);
  if (full.needed == 0 || full.returned != full.needed) return describe("needed size", 4096);
  if (!full.guards_intact) return describe("write behind buffer", 4096);
  const uint32_t needed = full.needed;
  const Run exact = needed > 4096 ? run_with_size(name.c_str(), needed) : full;
  if (exact.overflow != 0 || !exact.terminated || exact.text.size() != needed - 1)
    return describe("whole text with the needed size", needed);
  if (!exact.guards_intact) return describe("write behind buffer", needed);

  // Smaller buffers: a few fixed sizes and the sizes just below the needed one.
  uint32_t sizes[] = {0, 1, 2, 7, needed / 2, needed > 1 ? needed - 2 : 0, needed - 1};
  for (uint32_t s : sizes) {
    if (s >= needed) continue;
    const Run r = run_with_size(name.c_str(), s);
    if (!r.guards_intact) return describe("write behind buffer", s);
    if (r.needed != needed || r.returned != needed) return describe("needed size varies", s);
    if (r.not_decodable != exact.not_decodable) return describe("decodable flag varies", s);
    if (r.overflow != 1) return describe("overflow flag not set", s);
    if (s > 0 && (!r.terminated || r.text != exact.text.substr(0, s - 1)))
      return describe("cut text", s);
  }

  // The grammar variants of the debugger and the analyser: the same name
  // with a fixed buffer, nothing written behind it, the needed size
  // returned (the analyser's compressed names come in through here).
  for (const uint32_t flags : {uint32_t{kDebuggerForms}, uint32_t{kAnalyserForms}}) {
    std::unique_ptr<char[]> buf(new char[4096 + kGuardBytes]);
    std::memset(buf.get(), kGuard, 4096 + kGuardBytes);
    int not_decodable = -1, overflow = -1;
    uint32_t needed_size = 0;
    const uint32_t returned =
        demangle_with_flags(name.c_str(), buf.get(), 4096, flags, &not_decodable, &overflow, &needed_size);
    for (uint32_t i = 4096; i < 4096 + kGuardBytes; ++i)
      if (static_cast<unsigned char>(buf[i]) != kGuard) return "write behind buffer (grammar variant)";
    if (returned != needed_size || needed_size == 0 || not_decodable < 0 || overflow < 0)
      return "needed size (grammar variant)";
    if (std::memchr(buf.get(), '\0', 4096) == nullptr) return "no terminator (grammar variant)";
  }

  // The C++ wrapper agrees with the C entry.
  const std::optional<std::string> wrapped = demangle(name);
  if (wrapped.has_value() != (exact.not_decodable == 0)) return "wrapper decodable flag";
  if (wrapped && *wrapped != exact.text) return "wrapper text";
  return {};
}

}  // namespace kzdemangle

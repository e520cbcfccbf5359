#include "kzsys/drives.h"

#include <cstdlib>
#include <vector>

#include "kzsys/text.h"

namespace kzsys {
namespace {

struct DriveMap {
  char letter;
  std::string root;  // native folder, no trailing '/' (except "/")
};

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<DriveMap> read_drive_map() {
  std::vector<DriveMap> out;
  const char* env = std::getenv("KZSUITE_DRIVES");
  if (!env) return out;
  std::string_view s(env);
  while (!s.empty()) {
    size_t semi = s.find(';');
    std::string_view item = s.substr(0, semi);
    s = semi == std::string_view::npos ? std::string_view() : s.substr(semi + 1);
    if (item.size() < 3 || !is_letter(item[0]) || item[1] != '=') continue;
    std::string root(item.substr(2));
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    if (root.empty()) continue;
    out.push_back({upper(item[0]), std::move(root)});
  }
  return out;
}

}  // namespace

NativeStatus to_native(std::string_view win, std::string& out) {
  out.clear();
  std::string prefix;
  std::string_view rest = win;
  if (win.size() >= 2 && is_letter(win[0]) && win[1] == ':') {
    const char letter = upper(win[0]);
    bool found = false;
    for (const auto& d : read_drive_map()) {
      if (d.letter == letter) {
        prefix = d.root;
        found = true;
        break;
      }
    }
    if (!found) return NativeStatus::unmapped_drive;
    rest = win.substr(2);
    if (!rest.empty() && rest[0] != '\\' && rest[0] != '/' && prefix != "/") prefix += '/';
    if (prefix == "/" && !rest.empty() && (rest[0] == '\\' || rest[0] == '/')) prefix.clear();
  }
  std::string slashed;
  slashed.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    const auto b = static_cast<uint8_t>(rest[i]);
    if (b >= 0x81 && sjis_is_lead(b) && i + 1 < rest.size()) {
      slashed += rest[i];
      slashed += rest[++i];
      continue;
    }
    slashed += rest[i] == '\\' ? '/' : rest[i];
  }
  std::string utf8;
  if (!sjis_to_utf8(slashed, utf8)) return NativeStatus::bad_text;
  out = prefix + utf8;
  return NativeStatus::ok;
}

std::string to_native(std::string_view win) {
  std::string out;
  to_native(win, out);
  return out;
}

std::string from_native(std::string_view native) {
  std::string head;
  std::string_view rest = native;
  size_t best = 0;
  for (const auto& d : read_drive_map()) {
    const std::string& r = d.root;
    const bool inside = r == "/" ? (!native.empty() && native[0] == '/')
                                 : (native.substr(0, r.size()) == r &&
                                    (native.size() == r.size() || native[r.size()] == '/'));
    const size_t len = r == "/" ? 0 : r.size();
    if (inside && (head.empty() || len > best)) {
      best = len;
      head = std::string(1, d.letter) + ":";
      rest = native.substr(len);
    }
  }
  std::string conv;
  bool seven_bit = true;
  for (const char c : rest) seven_bit = seven_bit && static_cast<uint8_t>(c) < 0x80;
  if (seven_bit) {
    // The same in both codes, and no double-byte characters to step over.
    conv.assign(rest);
    for (char& c : conv)
      if (c == '/') c = '\\';
    if (!head.empty() && conv.empty()) conv = "\\";
    if (head.empty()) return conv;
    head += conv;
    return head;
  }
  if (!utf8_to_sjis(rest, conv)) conv.assign(rest);
  // "/" -> "\" outside double-byte characters of the converted text.
  for (size_t i = 0; i < conv.size(); ++i) {
    const auto b = static_cast<uint8_t>(conv[i]);
    if (b >= 0x81 && sjis_is_lead(b) && i + 1 < conv.size()) {
      ++i;
      continue;
    }
    if (conv[i] == '/') conv[i] = '\\';
  }
  if (!head.empty() && conv.empty()) conv = "\\";
  if (head.empty()) return conv;
  head += conv;
  return head;
}

}  // namespace kzsys

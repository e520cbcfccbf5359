#include "kzsys/drives.h"

#include <cstdio>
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

// The drive map of the environment's text as it is now, parsed again only
// when the text changed (paths are converted one by one, many in a row).
const std::vector<DriveMap>& drive_map() {
  thread_local std::string text;
  thread_local bool known = false;
  thread_local std::vector<DriveMap> map;
  const char* env = std::getenv("KZSUITE_DRIVES");
  if (!env) {
    if (known || !map.empty()) map.clear(), text.clear(), known = false;
    return map;
  }
  if (!known || text != env) {
    text = env;
    known = true;
    map = read_drive_map();
  }
  return map;
}

}  // namespace

NativeStatus to_native(std::string_view win, std::string& out) {
  out.clear();
  std::string prefix;
  std::string_view rest = win;
  if (win.size() >= 2 && is_letter(win[0]) && win[1] == ':') {
    const char letter = upper(win[0]);
    bool found = false;
    for (const auto& d : drive_map()) {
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
  // "\" becomes "/" in place, double-byte characters stepped over whole;
  // a text of 7-bit bytes needs no conversion.
  // The text is turned in out itself, after the prefix (a path of a long
  // list is converted without a copy of its own).
  out.reserve(prefix.size() + rest.size());
  out.append(prefix).append(rest);
  bool seven_bit = true;
  for (size_t i = prefix.size(); i < out.size(); ++i) {
    const auto b = static_cast<uint8_t>(out[i]);
    if (b >= 0x80) {
      seven_bit = false;
      if (sjis_is_lead(b) && i + 1 < out.size()) ++i;
    } else if (b == '\\') {
      out[i] = '/';
    }
  }
  if (seven_bit) return NativeStatus::ok;
  const std::string slashed = out.substr(prefix.size());
  out.clear();
  std::string utf8;
  if (!sjis_to_utf8(slashed, utf8)) return NativeStatus::bad_text;
  out = prefix.empty() ? std::move(utf8) : prefix + utf8;
  return NativeStatus::ok;
}

std::string to_native(std::string_view win) {
  std::string out;
  to_native(win, out);
  return out;
}

bool drive_roots_absolute() {
  for (const auto& d : drive_map())
    if (d.root.empty() || d.root[0] != '/') return false;
  return true;
}

NativeStatus from_native(std::string_view native, std::string& out) {
  out.clear();
  std::string head;
  std::string_view rest = native;
  size_t best = 0;
  for (const auto& d : drive_map()) {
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
    out = head.empty() ? std::move(conv) : head + conv;
    return NativeStatus::ok;
  }
  if (!utf8_to_sjis(rest, conv)) {
    out.assign(rest);
    return NativeStatus::bad_text;
  }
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
  out = head + conv;
  return NativeStatus::ok;
}

std::string from_native(std::string_view native) {
  std::string out;
  from_native(native, out);
  return out;
}

std::string message_form(std::string_view utf8) {
  std::string out;
  if (utf8_to_sjis(utf8, out)) return out;
  out.clear();
  // Character by character: what has a form keeps it, the rest is named by
  // its code point; bytes that are no UTF-8 by their value.
  std::string one;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + n > utf8.size()) n = 1;
    if (utf8_to_sjis(utf8.substr(i, n), one)) {
      out += one;
    } else {
      std::u16string units;
      char buf[24];
      if (n > 1 && utf8_to_utf16(utf8.substr(i, n), units) && !units.empty()) {
        uint32_t cp = units[0];
        if (units.size() == 2) cp = 0x10000 + ((uint32_t(units[0]) - 0xD800) << 10) + (uint32_t(units[1]) - 0xDC00);
        std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(cp));
      } else {
        n = 1;
        std::snprintf(buf, sizeof buf, "<%02X>", static_cast<unsigned>(b));
      }
      out += buf;
    }
    i += n;
  }
  return out;
}

NativeStatus stored_from_typed(std::string_view typed, std::string_view base, std::string& out) {
  const bool drive = typed.size() > 1 && is_letter(typed[0]) && typed[1] == ':';
  if (drive || (typed.find('\\') != std::string_view::npos && typed.find('/') == std::string_view::npos) ||
      typed.empty()) {
    out = std::string(typed);
    return NativeStatus::ok;
  }
  std::string native(typed);
  if (native[0] != '/') {
    std::string b(base);
    if (!b.empty() && b.back() != '/') b += '/';
    native = b + native;
  }
  // "." and ".." resolved by the text alone; a trailing "/" kept.
  const bool folder = native.back() == '/';
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= native.size()) {
    size_t end = native.find('/', at);
    if (end == std::string::npos) end = native.size();
    const std::string part = native.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string full;
  for (const std::string& part : parts) full += "/" + part;
  if (full.empty() || folder) full += "/";
  return from_native(full, out);
}

std::string shown_path(std::string_view win) {
  std::string native = to_native(win);
  return native.empty() ? std::string(win) : native;
}

std::string shown_path_cp932(std::string_view win) {
  const std::string native = to_native(win);
  return native.empty() ? std::string(win) : message_form(native);
}

std::string shown_text(std::string_view text, bool cp932) {
  auto plain = [cp932](std::string_view piece) {
    std::string u;
    return cp932 && sjis_to_utf8(piece, u) ? u : std::string(piece);
  };
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t open = text.find('"', at);
    const size_t close = open == std::string_view::npos ? open : text.find('"', open + 1);
    if (close == std::string_view::npos) {
      out += plain(text.substr(at));
      break;
    }
    out += plain(text.substr(at, open - at)) + '"';
    std::string_view part = text.substr(open + 1, close - open - 1);
    const bool path =
        part.find('\\') != std::string_view::npos || (part.size() > 1 && is_letter(part[0]) && part[1] == ':');
    std::string native, stored;
    // A doubled last backslash only kept a command line's quote from being escaped.
    if (path && part.size() >= 2 && part.substr(part.size() - 2) == "\\\\") part.remove_suffix(1);
    const std::string_view win = path && !cp932 && utf8_to_sjis(part, stored) ? std::string_view(stored) : part;
    out += (path && to_native(win, native) == NativeStatus::ok ? native : plain(part)) + '"';
    at = close + 1;
  }
  return out;
}

}  // namespace kzsys

// kzsettings: the registry stand-in and INI files from the command line.
// Status 0 on success, 1 when what was asked for is absent, 2 with a
// "kzsettings: ..." line on bad use or a failing store.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kzsettings/ini.h"
#include "kzsettings/registry.h"
#include "kzsys/language.h"

namespace {

using namespace kzsettings;

// Gives back 2 so that a caller can report and leave in one return statement.
int usage_error(const std::string& what) {
  std::fprintf(stderr, "kzsettings: %s\n", what.c_str());
  return 2;
}

int usage() {
  return usage_error(
      "usage: kzsettings reg-set KEY NAME TYPE DATA | reg-get KEY NAME | reg-keys KEY | reg-delete KEY [NAME] | "
      "ini-get FILE SECTION KEY DEFAULT | ini-int FILE SECTION KEY DEFAULT | ini-set FILE SECTION KEY VALUE | "
      "ini-delete FILE SECTION [KEY] | langid");
}

// Only a failure prints, from the store's last message, so no other call on reg may come between
// the failing one and this.
int status_of(Status st, Registry& reg) {
  if (st == Status::ok) return 0;
  if (st == Status::absent) return 1;
  return usage_error(reg.error());
}

// Takes unsigned decimal or 0x hex digits up to 0xFFFFFFFF, without sign or blanks; out is set
// only on success. "0x1F" gives 1 * 16 + 15 = 31, while a bare "0x" is too short to count as hex
// and fails at the 'x'.
bool parse_dword(const std::string& s, uint32_t& out) {
  if (s.empty()) return false;
  const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
  uint64_t n = 0;
  for (size_t i = hex ? 2 : 0; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    n = n * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    // Testing after each digit keeps n within 32 bits before the next step, so the 64-bit product
    // cannot wrap; "4294967296" is refused at its last digit.
    if (n > 0xFFFFFFFFu) return false;
  }
  out = static_cast<uint32_t>(n);
  return true;
}

// Appends one byte per two digits: "4a0F" gives 74 and 15. Empty text succeeds with no bytes. On
// failure, bytes from earlier pairs stay in out, so the caller must drop it.
bool parse_hex_pairs(const std::string& s, std::string& out) {
  if (s.size() % 2) return false;
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  for (size_t i = 0; i < s.size(); i += 2) {
    const int a = digit(s[i]), b = digit(s[i + 1]);
    if (a < 0 || b < 0) return false;
    out += static_cast<char>(a * 16 + b);
  }
  return true;
}

// Every bar separates, so empty items survive: "a||b" gives "a", "", "b" and "a|" gives "a", "".
// Empty text gives no items rather than one empty one.
std::vector<std::string> split_items(const std::string& s) {
  std::vector<std::string> items;
  if (s.empty()) return items;
  size_t start = 0;
  for (;;) {
    const size_t bar = s.find('|', start);
    items.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) return items;
    start = bar + 1;
  }
}

// Prints the error itself, so callers only return 2.
bool key_arg(const std::string& text, Root& root, std::string& key) {
  if (split_key_path(text, root, key)) return true;
  usage_error("key must start with HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT: " + text);
  return false;
}

int reg_command(const std::string& cmd, const std::vector<std::string>& a) {
  Root root;
  std::string key;
  Registry& reg = Registry::user();
  if (cmd == "reg-set") {
    if (a.size() != 4) return usage();
    if (!key_arg(a[0], root, key)) return 2;
    const std::string& type = a[2];
    const std::string& data = a[3];
    Value v;
    if (type == "sz") {
      v = Value::sz(data);
    } else if (type == "expand_sz") {
      v = Value::expand_sz(data);
    } else if (type == "dword") {
      uint32_t n;
      if (!parse_dword(data, n)) return usage_error("bad dword: " + data);
      v = Value::dword(n);
    } else if (type == "binary") {
      std::string bytes;
      if (!parse_hex_pairs(data, bytes)) return usage_error("bad hex pairs: " + data);
      v = Value::binary(bytes);
    } else if (type == "multi_sz") {
      v = Value::multi_sz(split_items(data));
    } else {
      return usage_error("unknown type: " + type);
    }
    return status_of(reg.set(root, key, a[1], v), reg);
  }
  if (cmd == "reg-get") {
    if (a.size() != 2) return usage();
    if (!key_arg(a[0], root, key)) return 2;
    Value v;
    const Status st = reg.get(root, key, a[1], v);
    if (st != Status::ok) return status_of(st, reg);
    std::string out;
    static const char hex[] = "0123456789abcdef";
    switch (v.type) {
      case ValueType::sz: out = "sz " + v.data; break;
      case ValueType::expand_sz: out = "expand_sz " + v.data; break;
      case ValueType::dword: out = "dword " + std::to_string(v.number); break;
      case ValueType::binary:
        out = "binary ";
        // Unsigned bytes keep the table index between 0 and 15; a negative char would give a
        // negative one. Byte 0xa5 prints as "a5".
        for (unsigned char c : v.data) {
          out += hex[c >> 4];
          out += hex[c & 15];
        }
        break;
      case ValueType::multi_sz:
        out = "multi_sz ";
        for (size_t i = 0; i < v.items.size(); ++i) out += (i ? "|" : "") + v.items[i];
        break;
      case ValueType::none: break;
    }
    // Written by length, since string data may hold NUL bytes, at which printf would stop.
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
  }
  if (cmd == "reg-keys") {
    if (a.size() != 1) return usage();
    if (!key_arg(a[0], root, key)) return 2;
    std::vector<std::string> names;
    const Status st = reg.subkeys(root, key, names);
    if (st != Status::ok) return status_of(st, reg);
    for (const std::string& n : names) std::printf("%s\n", n.c_str());
    return 0;
  }
  if (cmd == "reg-delete") {
    if (a.size() != 1 && a.size() != 2) return usage();
    if (!key_arg(a[0], root, key)) return 2;
    // With a name one value goes, and "" names the key's default value; without one the whole key
    // goes with its subkeys.
    return status_of(a.size() == 2 ? reg.delete_value(root, key, a[1]) : reg.delete_key(root, key), reg);
  }
  return usage();
}

int ini_command(const std::string& cmd, const std::vector<std::string>& a) {
  if (cmd == "ini-get" || cmd == "ini-int") {
    if (a.size() != 4) return usage();
    IniFile f;
    if (!f.load(a[0])) return usage_error(f.error());
    std::string_view value;
    // Kept for the exit status: the default is printed just like a stored value, and only status 1
    // tells them apart.
    const bool found = f.find(a[1], a[2], value);
    if (cmd == "ini-get") {
      std::printf("%s\n", f.read_string(a[1], a[2], a[3]).c_str());
      return found ? 0 : 1;
    }
    char* end = nullptr;
    const long def = std::strtol(a[3].c_str(), &end, 10);
    // strtol must consume the whole text; the empty text needs its own test, because end then
    // points at the terminating NUL as after a good number.
    if (a[3].empty() || *end) return usage_error("bad default number: " + a[3]);
    std::printf("%d\n", f.read_int(a[1], a[2], static_cast<int32_t>(def)));
    // An empty value makes read_int give the default, so it counts as absent here, unlike in
    // ini-get.
    return found && !value.empty() ? 0 : 1;
  }
  if (cmd == "ini-set" || cmd == "ini-delete") {
    if (cmd == "ini-set" ? a.size() != 4 : a.size() != 2 && a.size() != 3) return usage();
    IniFile f;
    if (!f.load(a[0])) return usage_error(f.error());
    if (cmd == "ini-delete") {
      std::string_view value;
      // A deletion of something absent succeeds, so presence is looked up first to give status 1.
      const bool present = a.size() == 3 ? f.find(a[1], a[2], value) : f.has_section(a[1]);
      if (!present) return 1;
    }
    const bool ok = cmd == "ini-set" ? f.write_string(a[1], a[2], a[3])
                    : a.size() == 3  ? f.remove_key(a[1], a[2])
                                     : f.remove_section(a[1]);
    return ok ? 0 : usage_error(f.error());
  }
  return usage();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string cmd = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (cmd == "langid") {
    if (!args.empty()) return usage();
    std::printf("0x%04X\n", kzsys::user_language_id());
    return 0;
  }
  // rfind from position 0 can match only at the start, so this is a prefix test; unknown names
  // behind the prefix get the handler's usage text.
  if (cmd.rfind("reg-", 0) == 0) return reg_command(cmd, args);
  if (cmd.rfind("ini-", 0) == 0) return ini_command(cmd, args);
  return usage_error("unknown command: " + cmd);
}

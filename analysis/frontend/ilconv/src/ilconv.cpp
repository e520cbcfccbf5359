// The converter: the front end writes the database's records whole, so the
// converter checks their framing and places each one in its file.
#include "kzfront/ilconv.h"

#include <cstdio>
#include <cstring>

#include "kzana/qdb.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"

namespace kzfront {

namespace {

// A path without a backslash is taken as native already. When the conversion gives nothing the
// original text stays, so later messages can still name it.
std::string native_of(const std::string& path) {
  if (path.find('\\') == std::string::npos) return path;
  const std::string n = kzsys::to_native(path);
  return n.empty() ? path : n;
}

}  // namespace

// Walks the records by their heads: a little-endian length that counts the 8-byte head, then a
// four-character tag. Lengths 20 and 12 in 32 bytes move at from 0 to 20 to 32. Records ahead of
// the damage stay in out[] on failure, so the caller must clear it.
bool SpreadRecords(const std::string& data, std::string out[3], std::string& why) {
  size_t at = 0;
  if (data.empty()) {
    why = "the front end's output holds no records";
    return false;
  }
  while (at < data.size()) {
    if (data.size() - at < 8) {
      why = "a record is cut short";
      return false;
    }
    const uint32_t length = kzana::get_le32(data.data() + at);
    // A length under 8 would not get past its own head, and zero would loop forever. Comparing
    // with the bytes left avoids a sum that could overflow.
    if (length < 8 || length > data.size() - at) {
      why = "a record's length runs past the output";
      return false;
    }
    const std::string tag = data.substr(at + 4, 4);
    // The slot numbers must match the order of keys in RunConverter, which writes out[i] to the
    // file of keys[i].
    const int slot = tag == "#mac" ? 0 : tag == "#xre" ? 1 : (tag == "#grf" || tag == "#msg") ? 2 : -1;
    if (slot < 0) {
      why = "an unknown record " + tag;
      return false;
    }
    out[slot].append(data, at, length);
    at += length;
  }
  return true;
}

int RunConverter(const std::vector<std::string>& args) {
  std::string files[3], input;
  static const char* const keys[3] = {"-zva=mc=", "-zva=xr=", "-zva=dt="};
  // The last word wins for each key and for the input. Other words that begin with a dash are
  // passed over.
  for (const std::string& a : args) {
    bool key = false;
    for (int i = 0; i < 3; ++i)
      if (a.rfind(keys[i], 0) == 0) {
        files[i] = native_of(a.substr(std::strlen(keys[i])));
        key = true;
      }
    if (!key && !a.empty() && a[0] != '-') input = native_of(a);
  }
  // All three names are required before anything is read or written. A key with nothing behind it
  // counts as missing.
  for (int i = 0; i < 3; ++i)
    if (files[i].empty()) {
      std::printf("*** F9000I: %s is missing\n", keys[i]);
      return 2;
    }
  std::string data, out[3], why;
  bool ok = !input.empty() && kzsys::read_file(input, data);
  if (!ok) why = input.empty() ? "no input file named" : input + ": cannot be read";
  else ok = SpreadRecords(data, out, why);
  // Drops the records placed ahead of the damage, so the files come out empty rather than partly
  // filled.
  if (!ok)
    for (std::string& o : out) o.clear();
  // The files are written even after a failed read, and the reason is printed afterwards. A failed
  // write returns at once, so its message then stands in place of that reason.
  for (int i = 0; i < 3; ++i)
    if (!kzsys::write_file_atomic(files[i], out[i])) {
      std::printf("*** F9002I: %s: cannot be written\n", files[i].c_str());
      return 2;
    }
  if (!ok) {
    std::printf("*** F9001I: %s\n", why.c_str());
    return 2;
  }
  return 0;
}

}  // namespace kzfront

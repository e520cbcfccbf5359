// The framework profile over the registry stand-in or a redirected INI file.
#include "kzsettings/profile.h"

#include "kzsys/text.h"
#include "kzsys/trusted.h"

#include <cctype>

#include <sys/stat.h>
#include <unistd.h>

namespace kzsettings {

// The value "IniFile" directly under the root key can redirect the profile to a file. Each early
// return leaves ini_ null, and that pointer is what the other methods test to choose between file
// and registry.
Profile::Profile(Registry& registry, std::string root_key) : registry_(registry), root_key_(std::move(root_key)) {
  Value v;
  if (registry_.get(Root::current_user, root_key_, "IniFile", v) != Status::ok) return;
  if (v.type != ValueType::sz && v.type != ValueType::expand_sz) return;
  if (v.data.empty()) return;
  // Only a file that no other user can have written is followed.
  if (!kzsys::trusted_file(v.data)) return;
  ini_ = std::make_unique<IniFile>(v.data);
}

// An empty section gives the root key itself, so entries directly under the root can be reached
// with "".
std::string Profile::key_of(std::string_view section) const {
  std::string key = root_key_;
  if (!section.empty()) {
    key += '\\';
    key += section;
  }
  return key;
}

// Lower case makes the lookup ignore the case of ASCII letters. The separator keeps pairs apart
// that would otherwise join to the same text, such as "ab" with "c" and "a" with "bc".
std::string Profile::seen_key(std::string_view section, std::string_view entry) {
  std::string k;
  k.reserve(section.size() + entry.size() + 1);
  for (char c : section) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  k += '\x1f';
  for (char c : entry) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// An empty optional records that the entry is known to be absent. A present one carries a type tag
// before its text: "s5" is the string 5, "d5" the number 5.
void Profile::saw(std::string_view section, std::string_view entry, std::optional<std::string> value) {
  seen_[seen_key(section, entry)] = std::move(value);
}

bool Profile::seen_as(std::string_view section, std::string_view entry, const std::optional<std::string>& value) const {
  auto it = seen_.find(seen_key(section, entry));
  // An entry without a record matches nothing, not even an absent value, so a first deletion is
  // still carried out.
  return it != seen_.end() && it->second == value;
}

namespace {

bool is_utf8(std::string_view t) {
  for (size_t i = 0; i < t.size();) {
    const auto c = static_cast<unsigned char>(t[i]);
    // n is the number of bytes that must follow the lead byte, and 4 marks an impossible lead. For
    // 0xE3, a shift by 4 gives 14, so n is 2.
    size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    // A sequence cut off by the end of the text is refused. The added 1 keeps a single-byte
    // character at the last position from failing this test.
    if (n == 4 || i + n >= t.size() + (n ? 0 : 1)) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

// The store's form of a text: UTF-8; a code page 932 text converted.
std::string stored_form(std::string text) {
  // Text that is UTF-8 already, plain ASCII included, must not be converted a second time. What
  // cannot be converted is kept byte for byte.
  if (is_utf8(text)) return text;
  std::string utf8;
  return kzsys::sjis_to_utf8(text, utf8) ? utf8 : text;
}

}  // namespace

std::string Profile::get_string_cp932(std::string_view section, std::string_view entry, std::string_view def) {
  // The marker lets the caller's default be told from stored text, so the default goes back as
  // given, without a conversion.
  const std::string absent = "\x01";
  const std::string t = get_string(section, entry, absent);
  if (t == absent) return std::string(def);
  std::string cp932;
  return kzsys::utf8_to_sjis(t, cp932) ? cp932 : t;
}

bool Profile::write_string_cp932(std::string_view section, const char* entry, const char* value) {
  // A null value asks for a deletion and has to get past the conversion, which needs a text.
  if (!value) return write_string(section, entry, value);
  std::string utf8;
  if (!kzsys::sjis_to_utf8(value, utf8)) utf8 = value;
  return write_string(section, entry, utf8.c_str());
}

std::string Profile::get_string(std::string_view section, std::string_view entry, std::string_view def) {
  if (ini_) {
    ini_->refresh();
    // The same default twice tells an absent entry from a stored one.
    const std::string text = ini_->read_string(section, entry, "\x01");
    if (text == "\x01") {
      saw(section, entry, std::nullopt);
      return std::string(def);
    }
    const std::string utf8 = stored_form(text);
    saw(section, entry, "s" + utf8);
    return utf8;
  }
  Value v;
  if (registry_.get(Root::current_user, key_of(section), entry, v) != Status::ok) {
    saw(section, entry, std::nullopt);
    return std::string(def);
  }
  // A value of another type gives the default but is not recorded as absent, since it does exist.
  if (v.type != ValueType::sz && v.type != ValueType::expand_sz) return std::string(def);
  const std::string utf8 = stored_form(v.data);
  saw(section, entry, "s" + utf8);
  return utf8;
}

int32_t Profile::get_int(std::string_view section, std::string_view entry, int32_t def) {
  if (ini_) {
    ini_->refresh();
    return ini_->read_int(section, entry, def);
  }
  Value v;
  if (registry_.get(Root::current_user, key_of(section), entry, v) != Status::ok) {
    saw(section, entry, std::nullopt);
    return def;
  }
  if (v.type != ValueType::dword) return def;
  saw(section, entry, "d" + std::to_string(static_cast<int32_t>(v.number)));
  return static_cast<int32_t>(v.number);
}

// Sets an entry, deletes it when raw is null, or deletes the whole section when entry is null. The
// text is brought to its stored form first, because the records in seen_ hold that form.
bool Profile::write_string(std::string_view section, const char* entry, const char* raw) {
  error_.clear();
  const std::string text = raw ? stored_form(raw) : std::string();
  const char* value = raw ? text.c_str() : nullptr;
  std::optional<std::string> wanted;
  if (entry && value) wanted = "s" + text;
  if (entry && seen_as(section, entry, wanted)) return true;  // unchanged by this instance
  // Until the write is through, nothing is known of the entry.
  if (entry) seen_.erase(seen_key(section, entry));
  else seen_.clear();  // a section deleted: what was seen may be gone
  bool done;
  if (ini_) {
    done = ini_->write(section, entry, value);
    if (!done) error_ = ini_->error();
  } else {
    const std::string key = key_of(section);
    Status st;
    // Without an entry the section's key is deleted. An empty section would mean the root key with
    // everything below it, so that is refused.
    if (!entry)
      st = section.empty() ? Status::failed : registry_.delete_key(Root::current_user, key);
    else if (!value)
      st = registry_.delete_value(Root::current_user, key, entry);
    else
      st = registry_.set(Root::current_user, key, entry, Value::sz(value));
    done = st != Status::failed;  // deleting what is absent is no failure
    if (!done) error_ = section.empty() && !entry ? "the profile root cannot be deleted" : registry_.error();
  }
  if (done && entry) saw(section, entry, wanted);
  return done;
}

bool Profile::write_int(std::string_view section, std::string_view entry, int32_t value) {
  error_.clear();
  if (ini_) {
    if (ini_->write_string(section, entry, std::to_string(value))) return true;
    error_ = ini_->error();
    return false;
  }
  const std::optional<std::string> wanted = "d" + std::to_string(value);
  if (seen_as(section, entry, wanted)) return true;  // unchanged by this instance
  seen_.erase(seen_key(section, entry));
  // The cast keeps the bits, so -1 is stored as 0xFFFFFFFF and get_int casts it back to -1.
  if (registry_.set(Root::current_user, key_of(section), entry, Value::dword(static_cast<uint32_t>(value))) ==
      Status::ok) {
    saw(section, entry, wanted);
    return true;
  }
  error_ = registry_.error();
  return false;
}

// In a file each byte is two letters from 'A' to 'P', low half first: "PE" is 0x4F. An odd length
// or another letter fails and leaves out untouched; an empty text is a valid value of no bytes.
bool Profile::get_binary(std::string_view section, std::string_view entry, std::string& out) {
  if (ini_) {
    ini_->refresh();
    // The same default twice tells an absent entry from a stored one.
    const std::string text = ini_->read_string(section, entry, "\x01");
    if (text == "\x01" || text.size() % 2 != 0) return false;
    std::string bytes(text.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
      // The difference is unsigned, so a character below 'A' wraps to a huge number and the one
      // test against 15 catches both sides.
      const unsigned lo = static_cast<unsigned char>(text[2 * i]) - 'A';
      const unsigned hi = static_cast<unsigned char>(text[2 * i + 1]) - 'A';
      if (lo > 15 || hi > 15) return false;
      bytes[i] = static_cast<char>(hi << 4 | lo);
    }
    out = std::move(bytes);
    return true;
  }
  Value v;
  if (registry_.get(Root::current_user, key_of(section), entry, v) != Status::ok || v.type != ValueType::binary)
    return false;
  out = std::move(v.data);
  return true;
}

bool Profile::write_binary(std::string_view section, std::string_view entry, std::string_view bytes) {
  error_.clear();
  if (ini_) {
    // Writes the form get_binary reads: 0x4F becomes 'P' for the low half 15, then 'E' for the
    // high half 4.
    std::string text(bytes.size() * 2, 'A');
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      text[2 * i] = static_cast<char>('A' + (b & 0x0F));
      text[2 * i + 1] = static_cast<char>('A' + (b >> 4));
    }
    if (ini_->write_string(section, entry, text)) return true;
    error_ = ini_->error();
    return false;
  }
  if (registry_.set(Root::current_user, key_of(section), entry, Value::binary(std::string(bytes))) == Status::ok)
    return true;
  error_ = registry_.error();
  return false;
}

}  // namespace kzsettings

// The framework profile of an application: strings and integers by section
// and entry under the application's registry key (HKEY_CURRENT_USER), each
// section a subkey of it, or in the INI file that the key's string value
// "IniFile" names. The redirect is followed only to a regular file of the
// user's own that exists when the profile is opened; otherwise the registry
// is used.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kzsettings/ini.h"
#include "kzsettings/registry.h"

namespace kzsettings {

class Profile {
 public:
  // The profile under HKEY_CURRENT_USER\root_key, for example
  // "Software\Korvane\Veltrix\60\Veltrix604".
  Profile(Registry& registry, std::string root_key);

  bool redirected() const { return ini_ != nullptr; }
  // The INI file in use, empty when the registry is.
  std::string ini_path() const { return ini_ ? ini_->path() : std::string(); }
  const std::string& root_key() const { return root_key_; }
  Registry& registry() { return registry_; }

  // Every string value of the store is UTF-8. A string value (sz or
  // expand_sz, unexpanded) in UTF-8; def when absent. A value that an
  // earlier version stored in code page 932 is read converted.
  std::string get_string(std::string_view section, std::string_view entry, std::string_view def = {});
  // The same for a caller whose texts are code page 932 (a character that
  // has no form there keeps its UTF-8 bytes).
  std::string get_string_cp932(std::string_view section, std::string_view entry, std::string_view def = {});
  // Writes a code page 932 text, stored in UTF-8.
  bool write_string_cp932(std::string_view section, const char* entry, const char* value);
  // A 32-bit number (dword; in an INI file the leading digits); def when
  // absent.
  int32_t get_int(std::string_view section, std::string_view entry, int32_t def);
  // Writes a string (UTF-8; a text that is no UTF-8 is taken as code page
  // 932 and stored converted); a null entry deletes the section (with its
  // subkeys), a null value the entry. False with error() set on failure.
  //
  // A string or number this profile read (or wrote) and that is written
  // again unchanged is not written: another instance of the program on the
  // same store may have changed it meanwhile, and an exit writes only what
  // this instance changed.
  bool write_string(std::string_view section, const char* entry, const char* value);
  bool write_int(std::string_view section, std::string_view entry, int32_t value);
  // Bytes (a binary value; in an INI file two letters 'A'..'P' per byte,
  // low nibble first). False when absent, of another type or, in an INI
  // file, not such a text.
  bool get_binary(std::string_view section, std::string_view entry, std::string& out);
  bool write_binary(std::string_view section, std::string_view entry, std::string_view bytes);

  const std::string& error() const { return error_; }

 private:
  std::string key_of(std::string_view section) const;
  // What this profile last saw of an entry ("s" text, "d" number; none:
  // absent), so that a write of the same is left out.
  static std::string seen_key(std::string_view section, std::string_view entry);
  void saw(std::string_view section, std::string_view entry, std::optional<std::string> value);
  bool seen_as(std::string_view section, std::string_view entry, const std::optional<std::string>& value) const;
  std::map<std::string, std::optional<std::string>> seen_;

  Registry& registry_;
  std::string root_key_;
  std::unique_ptr<IniFile> ini_;
  std::string error_;
};

}  // namespace kzsettings

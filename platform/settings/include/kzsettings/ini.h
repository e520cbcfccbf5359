// Private-profile (INI) files with the Windows profile semantics the
// suite's files were written for (.sup, .csf, definition files, redirected
// profiles):
// - "[section]" lines and "key=value" lines; sections and keys compare
//   without regard to ASCII case; the first section of a name, and in it the
//   first line of a key, is the one that counts;
// - section names, keys and values are trimmed of blanks and tabs; lines
//   that start with ';' are comments; there are no quotes or escapes;
// - a missing file reads as empty.
// Writes go through at once: a null key deletes the section, a null value
// the key; a new key goes to the end of its section, a new section to the
// end of the file; every other line stays byte for byte. A new file gets
// CR LF line ends, an existing one keeps its own. Each write locks the
// file's folder, re-reads the file when another process changed it, and
// replaces it through a temporary file and a rename.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kzsettings {

namespace detail {
class Lock;
}

class IniFile {
 public:
  IniFile();
  // Loads path (see load()).
  explicit IniFile(std::string path);
  ~IniFile();
  IniFile(IniFile&&) noexcept;
  IniFile& operator=(IniFile&&) noexcept;

  // Reads the file; a missing file is empty. False with error() set when
  // it exists but cannot be read (the contents are then empty).
  bool load(std::string path);
  // Reads the file again when it changed on disk since it was read.
  bool refresh();
  const std::string& path() const { return path_; }
  // The bytes of the file as last read or written.
  const std::string& text() const { return text_; }

  // The value of a key; false when the section or key is absent.
  bool find(std::string_view section, std::string_view key, std::string_view& value) const;
  // The value, or def (trailing blanks removed) when the key is absent.
  std::string read_string(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // Copies the value (or def) into buffer, cut to size - 1 bytes and
  // NUL-terminated; returns the number of bytes copied (0 when size is 0).
  size_t read_string(std::string_view section, std::string_view key, const char* def, char* buffer,
                     size_t size) const;
  // The leading signed decimal digits of the value (0 when there are none);
  // def when the key is absent or its value empty.
  int32_t read_int(std::string_view section, std::string_view key, int32_t def) const;
  bool has_section(std::string_view section) const;
  // Section names, and the keys of the first section of a name, in file
  // order, first spellings, without repeats.
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;

  // Writes a value, or with a null key deletes the section (every section
  // of that name) and with a null value the key. False with error() set on
  // failure (nothing on disk changes then); a deletion of something absent
  // succeeds without writing.
  bool write(std::string_view section, const char* key, const char* value);
  bool write_string(std::string_view section, std::string_view key, std::string_view value);
  bool remove_key(std::string_view section, std::string_view key);
  bool remove_section(std::string_view section);
  // Puts one section of the name with these keys and values, in order, in
  // place of the first of that name (at the end when there is none) and
  // removes the others; one write. False with error() set on failure.
  bool replace_section(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries);
  // Between these two, writes change the text only (the disk is read at
  // the first of them) and the release writes the file once; when another
  // process changed the file meanwhile, the held edits are made again on
  // its text, so that its changes stay (a key both wrote gets ours).
  void hold_writes();
  bool release_writes();
  // Writes several values of one section as write() does, in one write.
  bool write_keys(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries);

  const std::string& error() const { return error_; }

 private:
  struct Index;
  enum class Op { set, remove_key, remove_section, replace_section, set_many };
  bool modify(Op op, std::string_view section, std::string_view key, std::string_view value);
  const std::vector<std::pair<std::string, std::string>>* batch_ = nullptr;
  bool held_ = false, pending_ = false;
  // The held edits in order, made again at the release over a file that
  // another process changed meanwhile.
  struct HeldEdit {
    Op op;
    std::string section, key, value;
    std::vector<std::pair<std::string, std::string>> batch;
  };
  std::vector<HeldEdit> held_edits_;
  bool apply_edit(Op op, std::string_view section, std::string_view key, std::string_view value);
  bool write_out();
  bool lock_folder(detail::Lock& lock);
  // Applies op to text_; false when nothing changes.
  bool edit(Op op, std::string_view section, std::string_view key, std::string_view value);
  bool read_from_disk();
  void reindex();

  std::string path_;
  std::string text_;
  std::unique_ptr<Index> index_;
  std::string error_;
  struct Stamp;
  std::unique_ptr<Stamp> stamp_;
};

// The platform's private-profile calls: each call works on the file at
// path, through a per-process cache that re-reads a file when it changed.
size_t get_private_profile_string(std::string_view section, std::string_view key, const char* def, char* buffer,
                                  size_t size, const std::string& path);
std::string get_private_profile_string(std::string_view section, std::string_view key, std::string_view def,
                                       const std::string& path);
int32_t get_private_profile_int(std::string_view section, std::string_view key, int32_t def,
                                const std::string& path);
// Null key deletes the section, null value the key. On failure, false and
// the message in *error when error is not null.
bool write_private_profile_string(std::string_view section, const char* key, const char* value,
                                  const std::string& path, std::string* error = nullptr);

}  // namespace kzsettings

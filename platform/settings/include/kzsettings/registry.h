// The registry stand-in: a per-user tree of keys and typed values with the
// roots HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT.
//
// Each root is one readable text file in the registry folder (folder
// KZSUITE_REGISTRY, else $XDG_CONFIG_HOME/kzsuite/registry, else
// ~/.config/kzsuite/registry). Key and value names compare without regard to
// ASCII case and keep the spelling they were first written with; subkeys
// and values enumerate in byte order of those spellings. Values keep their
// type and bytes exactly; the value named "" is the key's default value.
//
// Every write runs under an exclusive lock of the folder, re-reads the file
// when another process changed it, and replaces the file through a
// temporary file and a rename, so that a writer that dies leaves the old
// file and concurrent writers lose nothing. Reads see other processes'
// writes: the file is re-read when its stamp changes. The folder is made
// 0700 and the files 0600; a folder or file owned by another user or
// writable by group or others is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kzsettings {

namespace detail {
class Lock;
}

enum class Root { current_user, local_machine, classes_root };

// "HKEY_CURRENT_USER" and so on.
const char* root_name(Root root);
bool root_of_name(std::string_view name, Root& root);
// Splits "HKEY_CURRENT_USER\Software\X" into its root and "Software\X";
// false when it does not start with a root name.
bool split_key_path(std::string_view path, Root& root, std::string& key);

enum class ValueType : uint32_t { none = 0, sz = 1, expand_sz = 2, binary = 3, dword = 4, multi_sz = 7 };

struct Value {
  ValueType type = ValueType::none;
  std::string data;                // sz and expand_sz: the text; binary: the bytes
  uint32_t number = 0;             // dword
  std::vector<std::string> items;  // multi_sz

  static Value sz(std::string text) { return {ValueType::sz, std::move(text), 0, {}}; }
  static Value expand_sz(std::string text) { return {ValueType::expand_sz, std::move(text), 0, {}}; }
  static Value binary(std::string bytes) { return {ValueType::binary, std::move(bytes), 0, {}}; }
  static Value dword(uint32_t n) { return {ValueType::dword, {}, n, {}}; }
  static Value multi_sz(std::vector<std::string> items) { return {ValueType::multi_sz, {}, 0, std::move(items)}; }
  bool operator==(const Value&) const = default;
};

enum class Status { ok, absent, failed };

class Registry {
 public:
  // The store in folder; nothing is read or made before the first call.
  explicit Registry(std::string folder);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // The folder named by the environment (see above).
  static std::string default_folder();
  // The folder of a person's own data files (keyword files and the like):
  // $XDG_DATA_HOME/kzsuite, else ~/.local/share/kzsuite; never the tool
  // root, which an installation may keep read-only.
  static std::string data_folder();
  // The process's store on default_folder().
  static Registry& user();

  const std::string& folder() const { return folder_; }

  // Keys are written "Software\Korvane\Veltrix"; empty parts are ignored,
  // so "" is the root itself.
  Status key_exists(Root root, std::string_view key);
  // Makes the key and the keys above it (ok when it exists already).
  Status create_key(Root root, std::string_view key);
  Status get(Root root, std::string_view key, std::string_view name, Value& out);
  // Sets a value, making the key when it does not exist.
  Status set(Root root, std::string_view key, std::string_view name, const Value& value);
  Status subkeys(Root root, std::string_view key, std::vector<std::string>& out);
  Status value_names(Root root, std::string_view key, std::vector<std::string>& out);
  // Every value of a key with its name, in the order of value_names.
  Status values(Root root, std::string_view key, std::vector<std::pair<std::string, Value>>& out);
  Status delete_value(Root root, std::string_view key, std::string_view name);
  // Deletes a key with all its subkeys and values.
  Status delete_key(Root root, std::string_view key);

  // Many changes under one lock: while a batch is open the folder stays
  // locked, changes stay in memory, and each changed root's file is written
  // once when the outermost batch ends. Other processes see the changes
  // only then.
  class Batch {
   public:
    explicit Batch(Registry& r) : r_(r) { r_.begin_batch(); }
    ~Batch() {
      if (!done_) r_.end_batch();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // Ends the batch: ok, or the first failed write.
    Status commit() {
      done_ = true;
      return r_.end_batch();
    }

   private:
    Registry& r_;
    bool done_ = false;
  };
  void begin_batch();
  Status end_batch();

  // The message of the last failed call.
  std::string error() const;
  // The damaged lines of a root's file, one line of text each ("registry
  // file ... line 3: bad value (line skipped)"); "" for a sound file. A
  // damaged line is skipped (and named once on standard error), the rest is
  // read; the next write keeps the damaged file beside the new one as
  // "<root>.damaged".
  std::string damage(Root root);

  // The in-memory form of a root (internal).
  struct Node;
  struct Tree;

 private:
  Status prepare(std::string& error);
  Status refresh(Root root, std::string& error);
  template <class F>
  Status read(Root root, std::string_view key, F&& use);
  template <class F>
  Status update(Root root, F&& change);
  Status fail(std::string message);
  Status write_root(Root root);

  std::string folder_;
  mutable std::mutex mutex_;
  bool folder_ok_ = false;
  std::unique_ptr<Tree> trees_[3];
  std::string error_;
  int batch_depth_ = 0;
  std::unique_ptr<detail::Lock> batch_lock_;
  bool dirty_[3] = {false, false, false};
  bool batch_checked_[3] = {false, false, false};
};

}  // namespace kzsettings

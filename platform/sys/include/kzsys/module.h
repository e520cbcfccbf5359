// Loadable modules: a handle over dlopen for the suite's back-ends and IDE
// modules (bin/NAME.so), bound by exact export name.
//
// Modules open with RTLD_NOW | RTLD_LOCAL, so that a module with unresolved
// imports fails at once and the C names every module exports (InitDLL,
// InitInstance, ...) never clash between modules. Only absolute paths are
// accepted: a bare name would make dlopen search the library path.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kzsys {

class ModuleHandle {
 public:
  ModuleHandle() = default;
  ~ModuleHandle() { close(); }
  ModuleHandle(ModuleHandle&& o) noexcept;
  ModuleHandle& operator=(ModuleHandle&& o) noexcept;
  ModuleHandle(const ModuleHandle&) = delete;
  ModuleHandle& operator=(const ModuleHandle&) = delete;

  // Loads the module at an absolute path; false with error() set when the
  // path is not absolute or the loader refuses the file.
  bool open(const std::string& path);
  // Unloads the module (dlclose); the handle becomes empty.
  void close();
  bool is_open() const { return handle_ != nullptr; }

  // The export of exactly that name, or null when the module lacks it (or
  // no module is open). Each name is looked up once while the module stays
  // open: the update passes ask for the same exports many times a second.
  void* symbol(const char* name) const;
  template <class F>
  F function(const char* name) const {
    return reinterpret_cast<F>(symbol(name));
  }

  // The path given to open(), empty when no module is open.
  const std::string& path() const { return path_; }
  // The loader's text of the last failure of open().
  const std::string& error() const { return error_; }
  void* native() const { return handle_; }

 private:
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  void* handle_ = nullptr;
  std::string path_;
  std::string error_;
  mutable std::mutex symbols_mutex_;
  mutable std::unordered_map<std::string, void*, NameHash, std::equal_to<>> symbols_;  // null: absent
};

// The dlopen handle of a module handle as a host hands it to a module: a
// dlopen handle itself (a plain client), or the host's own ModuleHandle
// object, which holds one (benchshell). A dlopen handle is an entry of the
// loader's chain of loaded objects. Null stays null.
void* raw_module(void* handle);

// The file of the program or module that holds the code or data at address
// (dladdr); empty when no loaded file holds it.
std::string module_file_of(const void* address);

// The file of the program or module that the calling code is part of. It is
// static so that each module gets its own copy and anchor.
[[maybe_unused]] static std::string own_module_file() {
  static const char anchor = 0;
  return module_file_of(&anchor);
}

}  // namespace kzsys

// Module handle over dlopen/dlsym, and the file of an address via dladdr.
#include "kzsys/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <utility>

namespace kzsys {

void* raw_module(void* handle) {
  if (!handle) return nullptr;
  for (const link_map* m = _r_debug.r_map; m; m = m->l_next)
    if (m == handle) return handle;
  return static_cast<const ModuleHandle*>(handle)->native();
}

ModuleHandle::ModuleHandle(ModuleHandle&& o) noexcept
    : handle_(std::exchange(o.handle_, nullptr)), path_(std::move(o.path_)), error_(std::move(o.error_)) {
  const std::lock_guard<std::mutex> lock(o.symbols_mutex_);
  symbols_ = std::exchange(o.symbols_, {});
}

ModuleHandle& ModuleHandle::operator=(ModuleHandle&& o) noexcept {
  if (this != &o) {
    close();
    handle_ = std::exchange(o.handle_, nullptr);
    path_ = std::move(o.path_);
    error_ = std::move(o.error_);
    const std::scoped_lock lock(symbols_mutex_, o.symbols_mutex_);
    symbols_ = std::exchange(o.symbols_, {});
  }
  return *this;
}

bool ModuleHandle::open(const std::string& path) {
  close();
  error_.clear();
  if (path.empty() || path[0] != '/') {
    error_ = path + ": module path is not absolute";
    return false;
  }
  dlerror();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = dlerror();
    error_ = e ? e : path + ": cannot be loaded";
    return false;
  }
  path_ = path;
  return true;
}

void ModuleHandle::close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
  const std::lock_guard<std::mutex> lock(symbols_mutex_);
  symbols_.clear();
}

void* ModuleHandle::symbol(const char* name) const {
  if (!handle_ || !name) return nullptr;
  const std::lock_guard<std::mutex> lock(symbols_mutex_);
  if (const auto it = symbols_.find(std::string_view(name)); it != symbols_.end()) return it->second;
  void* const p = dlsym(handle_, name);
  symbols_.emplace(name, p);
  return p;
}

namespace {

// Whether address lies in a loaded segment of the main program (the first
// object that dl_iterate_phdr reports).
bool in_main_program(const void* address) {
  struct Query {
    uintptr_t addr;
    bool found = false;
  } q{reinterpret_cast<uintptr_t>(address)};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) -> int {
        auto* q = static_cast<Query*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          const uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
          if (q->addr >= lo && q->addr < lo + ph.p_memsz) q->found = true;
        }
        return 1;  // the main program is always reported first
      },
      &q);
  return q.found;
}

}  // namespace

std::string module_file_of(const void* address) {
  Dl_info info{};
  if (!address || dladdr(address, &info) == 0 || !info.dli_fname) return {};
  // The loader names the main program as it was started (argv[0]), which
  // may be relative; its own link gives the full path.
  if (info.dli_fname[0] != '/' && in_main_program(address)) {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
  }
  return info.dli_fname;
}

}  // namespace kzsys

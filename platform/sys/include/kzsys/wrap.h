// Wrapper tables: the cross-module call objects of the suite, generated
// from an X-macro list of (name, result, (argument types), unbound value).
//
//   #define CMN_NAMES(X) X(YciCmnOpenFile, int, (const char*), 0) X(YciCmnAbort, void, (), ) X(YciCmnBuild, int, (), -1)
//   KZ_WRAP_TABLE(CmnWrap, CMN_NAMES);
//
// (a long list is written one entry per line, each line ending in a
// backslash).
//
//   CmnWrap cmn(module);          // binds every name once, in list order
//   cmn.YciCmnOpenFile("a.c");    // forwards, or returns 0 when unbound
//   cmn.missing();                // unbound names, in list order
//
// Each name becomes a member object whose call forwards to the export, or,
// when the module lacks it, to a fallback that returns the unbound value
// (nothing for a void result) without calling anything. A caller may give
// a name a fallback of its own (set_fallback) where "unbound" means more
// than a constant.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kzsys/module.h"

namespace kzsys {

template <class Sig>
class WrapFn;

template <class R, class... A>
class WrapFn<R(A...)> {
 public:
  using Pointer = R (*)(A...);
  explicit constexpr WrapFn(Pointer fallback) : fn_(fallback), fallback_(fallback) {}

  R operator()(A... a) const { return fn_(std::forward<A>(a)...); }
  bool bound() const { return bound_; }
  // Binds to the export at p; a null p leaves the name unbound.
  void bind(void* p) {
    bound_ = p != nullptr;
    fn_ = bound_ ? reinterpret_cast<Pointer>(p) : fallback_;
  }
  // Replaces what an unbound call does.
  void set_fallback(Pointer f) {
    fallback_ = f;
    if (!bound_) fn_ = f;
  }

 private:
  Pointer fn_;
  Pointer fallback_;
  bool bound_ = false;
};

// The fallback function of one list entry: U::value() gives the unbound value.
template <class U, class Sig>
struct WrapFallback;
template <class U, class R, class... A>
struct WrapFallback<U, R(A...)> {
  static R call(A...) { return U::value(); }
};

// Looks an export up by name; null when absent.
using SymbolResolver = std::function<void*(const char*)>;

inline SymbolResolver resolver_of(const ModuleHandle& m) {
  return [&m](const char* name) { return m.symbol(name); };
}

class WrapTableBase {
 public:
  // Names the module did not export, in list order.
  const std::vector<std::string>& missing() const { return missing_; }
  bool all_bound() const { return missing_.empty(); }

 protected:
  template <class F>
  void bind_one(F& f, const char* name, const SymbolResolver& resolve) {
    void* p = resolve ? resolve(name) : nullptr;
    f.bind(p);
    if (!p) missing_.emplace_back(name);
  }
  std::vector<std::string> missing_;
};

}  // namespace kzsys

#define KZ_WRAP_MEMBER_(name, result, args, unbound)                         \
  struct name##_unbound_ {                                                   \
    static result value() { return unbound; }                               \
  };                                                                         \
  ::kzsys::WrapFn<result args> name{&::kzsys::WrapFallback<name##_unbound_, result args>::call};
#define KZ_WRAP_BIND_(name, result, args, unbound) bind_one(name, #name, resolve);
#define KZ_WRAP_NAME_(name, result, args, unbound) #name,

// A wrapper class over the names of LIST. A default-made table is wholly
// unbound (every name missing).
#define KZ_WRAP_TABLE(Class, LIST)                                                     \
  class Class : public ::kzsys::WrapTableBase {                                        \
   public:                                                                             \
    LIST(KZ_WRAP_MEMBER_)                                                              \
    Class() { bind(nullptr); }                                                         \
    explicit Class(const ::kzsys::SymbolResolver& resolve) { bind(resolve); }          \
    explicit Class(const ::kzsys::ModuleHandle& m) { bind(::kzsys::resolver_of(m)); }  \
    void bind(const ::kzsys::SymbolResolver& resolve) {                                \
      missing_.clear();                                                                \
      LIST(KZ_WRAP_BIND_)                                                              \
    }                                                                                  \
    static constexpr const char* names[] = {LIST(KZ_WRAP_NAME_)};                      \
    static constexpr size_t size = sizeof(names) / sizeof(names[0]);                   \
  }

// The comparison of one export's declaration in the shell's lists with its
// declaration in the module's own header: equal once each pointer to a
// record is taken as void* and a pointee's const is dropped (those do not
// change the call); any other difference of the result or an argument is a
// fault.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace shellsig {

template <class T>
struct Norm {
  using type = T;
};
template <class T>
struct Norm<T*> {
  using P = std::remove_cv_t<T>;
  using type = std::conditional_t<std::is_class_v<P> || std::is_union_v<P> || std::is_void_v<P>, void*,
                                  typename Norm<P>::type*>;
};
template <class R, class... A>
struct Norm<R (*)(A...)> {
  using type = typename Norm<R>::type (*)(typename Norm<A>::type...);
};

inline std::string demangle(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = status == 0 && d ? d : name;
  std::free(d);
  return s;
}

// A declaration's normal form and its text.
struct Key {
  std::type_index normal;
  std::string text;
  bool operator==(const Key& o) const { return normal == o.normal; }
  bool operator!=(const Key& o) const { return !(*this == o); }
};

template <class F>
Key key() {
  return {std::type_index(typeid(typename Norm<F>::type)), demangle(typeid(F).name())};
}

}  // namespace shellsig

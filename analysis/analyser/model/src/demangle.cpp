// The analyser's name demangler over the tool chain's decoder.
#include <vector>

#include "kzanalyser/model.h"
#include "kzdemangle/demangle.h"

namespace kzanalyser {

// The decoder takes a C string, so the view is copied to gain its closing zero; buf has one byte
// beyond size.
DemangleResult DemangleName(std::string_view name, uint32_t size) {
  DemangleResult r;
  std::string z(name);
  std::vector<char> buf(size + 1, '\0');
  int bad = 0, over = 0;
  uint32_t need = 0;
  kzdemangle::demangle_with_flags(z.c_str(), buf.data(), size, kzdemangle::kAnalyserForms, &bad, &over, &need);
  r.text = buf.data();
  r.overflow = over;
  r.error = (bad || over) ? 1 : 0;
  r.required = need;
  return r;
}

std::string DemangleNameTwoStep(std::string_view name) {
  DemangleResult first = DemangleName(name, 1024);
  // An overflow sets error too, so only a failure without overflow returns the name unchanged; an
  // overflow goes on to the second pass, sized by required.
  if (first.error && !first.overflow) return std::string(name);
  return DemangleName(name, first.required + 1).text;
}

}  // namespace kzanalyser

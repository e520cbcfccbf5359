#include "kzprj/kinds.h"

#include <cstdint>

#include "kzopt/paths.h"
#include "kzsys/text.h"

namespace kzprj {

int GetFileKindFromExtension(std::string_view ext) {
  if (ext.size() < 2 || ext.size() > 4 || ext[0] != '.') return kKindOther;
  // Every known extension is a dot and one to three ASCII letters: the
  // letters, lowered, packed into one word, are told apart by one switch.
  uint32_t letters = 0;
  for (size_t i = 1; i < ext.size(); ++i) {
    const char c = ext[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return kKindOther;
    letters |= static_cast<uint32_t>(c | 0x20) << (8 * (i - 1));
  }
  constexpr auto pack = [](const char* l) {
    uint32_t v = 0;
    for (int i = 0; l[i]; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(l[i])) << (8 * i);
    return v;
  };
  switch (letters) {
    case pack("cpp"): case pack("cxx"): case pack("cc"): case pack("ii"): return kKindCpp;
    case pack("c"): case pack("i"): return kKindC;
    case pack("asm"): return kKindAsm;
    case pack("obj"): return kKindObj;
    case pack("rel"): return kKindRel;
    case pack("lib"): return kKindLib;
    case pack("h"): return kKindHeader;
    default: return kKindOther;
  }
}

int GetFileKindByPath(std::string_view path) {
  // A known extension is a dot and up to three letters at the path's end:
  // looked for from there. The dot starts a character of its own unless
  // the byte before it may lead a double-byte character; then the path is
  // cut into its parts from the start.
  const size_t n = path.size();
  size_t i = n;
  while (i > 0 && n - i < 3 && ((path[i - 1] | 0x20) >= 'a' && (path[i - 1] | 0x20) <= 'z')) --i;
  if (i == n || i == 0 || path[i - 1] != '.') return kKindOther;
  if (i >= 2 && kzsys::sjis_is_lead(static_cast<uint8_t>(path[i - 2])))
    return GetFileKindFromExtension(kzopt::PathExtPart(path));
  return GetFileKindFromExtension(path.substr(i - 1));
}

}  // namespace kzprj

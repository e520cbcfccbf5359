// C++ name demangler of the tool chain: turns the linkage names that the C++
// compiler writes (f__Fi, __ct__3FooFv, get__3FooCFv, ...) back into source
// form, for the linker's messages, maps and lists and for the other console
// tools. The decoder writes into the caller's buffer and allocates nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

extern "C" {

// Decodes the NUL-terminated name into out (out_size bytes, terminator
// included).
//  - *not_decodable = 1 when the name does not follow the encoding, also when
//    characters are left over behind a complete name or when the name nests
//    deeper than the decoder allows; the buffer then holds the text produced
//    before the error. A plain C name (no "__") is copied and is decodable.
//  - *overflow = 1 when the text did not fit: the buffer holds its first
//    out_size - 1 characters and a terminator (nothing at all for size 0).
//  - *needed_size = the length of the text + 1, counted in full also when
//    it was cut; a second call with a buffer of that size gets all of it.
// out may be null when out_size is 0; the three out pointers may be null.
// Returns *needed_size.
uint32_t cpp_demangle(const char* name, char* out, uint32_t out_size,
                      int* not_decodable, int* overflow, uint32_t* needed_size);

}  // extern "C"

namespace kzdemangle {

// Nesting (types in types, templates in templates, local entities in
// functions) beyond which a name counts as not decodable.
inline constexpr uint32_t kMaxNesting = 256;

// The longest text a compressed name ("__CPR", kAnalyserForms) may expand
// to; a longer one is not decodable.
inline constexpr uint32_t kMaxExpandedName = 65536;

// Variants of the grammar. Every number, also the two-digit index form of
// a constant template argument, is read within the enclosing template
// argument list in all of them.
enum Flags : uint32_t {
  // The debugger's forms: "__STV__" (a static variable: the text up to the
  // next "__") and "__STF__" (a static function: the function name, the rest
  // ignored).
  kDebuggerForms = 1,
  // The source analyser's forms: the two prefixes above, the operator code
  // "uu" ("__uuidof(", with a type operand like "sz"), and compressed names
  // "__CPR" n "__" text, where "JJ" stands for "J" and "J" offset "J" repeats
  // the length-prefixed identifier at that offset of the text expanded so
  // far. The expanded text takes the last n + 1 bytes of the buffer, and the
  // needed size is the output's length + n + 2.
  kAnalyserForms = 2,
};

// cpp_demangle with grammar variants.
uint32_t demangle_with_flags(const char* name, char* out, uint32_t out_size, uint32_t flags,
                             int* not_decodable, int* overflow, uint32_t* needed_size);

// Outcome of one decoding, as cpp_demangle reports it.
struct Result {
  bool decodable = false;
  bool overflow = false;
  uint32_t needed_size = 0;
};

// cpp_demangle over a name given with its length (the name need not be
// NUL-terminated; a NUL byte inside it makes it not decodable).
Result demangle_into(std::string_view name, char* out, uint32_t out_size);

// The source form of a whole name, or nullopt when it is not decodable.
std::optional<std::string> demangle(std::string_view name);

// The linker's retry rule: the source form of the name, or, while the name
// is not decodable and begins with "_", of the name without its first
// character; nullopt when no form decodes.
std::optional<std::string> demangle_stripping_underscores(std::string_view name);

}  // namespace kzdemangle

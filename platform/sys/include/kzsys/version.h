// Version data of programs and modules: a fixed block in the ELF section
// ".kzversion" that KZ_VERSION_INFO puts into the file, and a reader that
// finds it through the section headers, without loading the file.
//
// The block holds the texts a version resource gives: "FileVersion",
// "ProductVersion", "ProductName", "InternalName", "CompanyName" and
// "LegalCopyright", the same for each language it lists (0x0411 and 0x0409).
// Its layout is fixed (no pointers, so it needs no relocation and reads the
// same from a 32-bit or a 64-bit file).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kzsys {

inline constexpr char kVersionSection[] = ".kzversion";
inline constexpr char kVersionMagic[8] = {'K', 'Z', 'V', 'E', 'R', 'S', '1', 0};

struct VersionBlock {
  char magic[8];                // kVersionMagic
  uint32_t file_version[4];     // major, minor, release, build
  uint16_t languages[4];        // language ids, 0 ends the list
  char file_version_text[32];   // "1, 2, 3, 4"
  char product_version[64];     // "1, 6, 0, 0"
  char product_name[128];
  char internal_name[64];
  char company_name[128];
  char legal_copyright[128];
};

// Marks a VersionBlock definition as the file's version data.
#define KZ_VERSION_SECTION __attribute__((used, section(".kzversion"), visibility("hidden")))

#define KZ_VERSION_STR_(x) #x
#define KZ_VERSION_TEXT_(a, b, c, d) KZ_VERSION_STR_(a) ", " KZ_VERSION_STR_(b) ", " KZ_VERSION_STR_(c) ", " KZ_VERSION_STR_(d)

// The version data of this program or module, for Japanese and English:
// KZ_VERSION_INFO(1, 6, 0, 0, "1, 6, 0, 0", "cmnmod", "cmnmod", "Korvane", "(C) Korvane")
// Use it once per program or module, in a source file of the program itself
// (not of a static library, whose unused objects the linker drops).
#define KZ_VERSION_INFO(v1, v2, v3, v4, product_version, product_name, internal_name, company, copyright) \
  extern "C" KZ_VERSION_SECTION const ::kzsys::VersionBlock kz_version_block = {                          \
      {'K', 'Z', 'V', 'E', 'R', 'S', '1', 0},                                                             \
      {v1, v2, v3, v4},                                                                                   \
      {0x0411, 0x0409, 0, 0},                                                                             \
      KZ_VERSION_TEXT_(v1, v2, v3, v4),                                                                   \
      product_version,                                                                                    \
      product_name,                                                                                       \
      internal_name,                                                                                      \
      company,                                                                                            \
      copyright}

// What the reader found. Without version data everything is zero or empty.
struct VersionInfo {
  bool present = false;
  uint32_t file_version[4] = {0, 0, 0, 0};
  uint16_t languages[4] = {0, 0, 0, 0};
  std::string file_version_text;
  std::string product_version;
  std::string product_name;
  std::string internal_name;
  std::string company_name;
  std::string legal_copyright;

  bool has_language(uint16_t id) const;
  // A text by its name in the block of a language and code page, as a
  // version resource is queried: "\StringFileInfo\041104b0\ProductVersion".
  // Empty when the language is not listed or the name is unknown.
  std::string query(std::string_view sub_block) const;
  // A text by language id and name ("ProductName", "CompanyName", ...).
  std::string value(uint16_t language, std::string_view name) const;
};

// Reads the version data of an ELF file. False (info all zero) when the
// file cannot be read or is not ELF; true with present false when the file
// is ELF but has no version data.
bool read_version_info(const std::string& path, VersionInfo& info);

// The version data of the file at address's program or module.
bool read_own_version_info(const void* address, VersionInfo& info);

}  // namespace kzsys

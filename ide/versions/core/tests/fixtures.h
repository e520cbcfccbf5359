// Fixtures of the engine's tests: scratch folders, programs with version
// data (a small ELF file carrying the version block), and text files.
#pragma once

#include <elf.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kzsys/version.h"

namespace vmtest {

namespace fs = std::filesystem;

struct Scratch {
  fs::path dir;
  Scratch() {
    char t[] = "/tmp/kzvermgr-XXXXXX";
    dir = ::mkdtemp(t);
    ::chmod(dir.c_str(), 0700);
  }
  ~Scratch() { fs::remove_all(dir); }
  std::string operator/(const std::string& rel) const { return (dir / rel).string(); }
};

inline void write_text(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An ELF file whose version block says "v1, v2, v3, v4" and the name
// (no ProductVersion when product_version is false).
inline void write_program(const std::string& path, int v1, int v2, int v3, int v4, const std::string& name,
                          bool product_version = true) {
  kzsys::VersionBlock b{};
  std::memcpy(b.magic, kzsys::kVersionMagic, sizeof b.magic);
  b.file_version[0] = uint32_t(v1), b.file_version[1] = uint32_t(v2);
  b.file_version[2] = uint32_t(v3), b.file_version[3] = uint32_t(v4);
  b.languages[0] = 0x0411, b.languages[1] = 0x0409;
  const std::string pv = std::to_string(v1) + ", " + std::to_string(v2) + ", " + std::to_string(v3) + ", " +
                         std::to_string(v4);
  std::snprintf(b.file_version_text, sizeof b.file_version_text, "%s", pv.c_str());
  if (product_version) std::snprintf(b.product_version, sizeof b.product_version, "%s", pv.c_str());
  std::snprintf(b.product_name, sizeof b.product_name, "%s", name.c_str());
  const char names[] = "\0.kzversion\0.shstrtab\0";
  Elf64_Ehdr h{};
  std::memcpy(h.e_ident, ELFMAG, SELFMAG);
  h.e_ident[EI_CLASS] = ELFCLASS64;
  h.e_ident[EI_DATA] = ELFDATA2LSB;
  h.e_ident[EI_VERSION] = EV_CURRENT;
  h.e_type = ET_EXEC;
  h.e_machine = EM_X86_64;
  h.e_version = EV_CURRENT;
  h.e_ehsize = sizeof h;
  h.e_shentsize = sizeof(Elf64_Shdr);
  h.e_shnum = 3;
  h.e_shstrndx = 2;
  const uint64_t block_at = sizeof h, names_at = block_at + sizeof b, table_at = names_at + sizeof names;
  h.e_shoff = table_at;
  Elf64_Shdr s[3]{};
  s[1].sh_name = 1, s[1].sh_type = SHT_PROGBITS, s[1].sh_offset = block_at, s[1].sh_size = sizeof b;
  s[2].sh_name = 12, s[2].sh_type = SHT_STRTAB, s[2].sh_offset = names_at, s[2].sh_size = sizeof names;
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&h), sizeof h);
  out.write(reinterpret_cast<const char*>(&b), sizeof b);
  out.write(names, sizeof names);
  out.write(reinterpret_cast<const char*>(s), sizeof s);
  out.close();
  ::chmod(path.c_str(), 0755);
}

}  // namespace vmtest

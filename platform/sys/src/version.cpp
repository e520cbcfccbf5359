// Reader of the ".kzversion" block: walks the ELF section headers with
// pread, checks every offset against the file size, and copies the block's
// texts up to their first NUL.
#include "kzsys/version.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "kzsys/module.h"

namespace kzsys {

namespace {

struct Section {
  uint32_t name;
  uint32_t type;
  uint64_t offset;
  uint64_t size;
  uint32_t link;
};

// Borrows the descriptor, which the caller keeps open while reading and closes itself. load must
// succeed before find is of use, and the pointer find returns points into sections_, so it is
// valid only while this object lives and is not loaded again.
class ElfFile {
 public:
  explicit ElfFile(int fd) : fd_(fd) {
    struct stat st;
    // A failed fstat leaves the size 0, so every read of one byte or more is refused and load
    // returns false.
    size_ = fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  }

  bool read(uint64_t off, void* buf, uint64_t n) const {
    // Compares by subtraction because off + n could wrap around in 64 bits. The first test keeps
    // size_ - off from going below zero: with size 100, offset 90 and n 20, 20 > 10 refuses the
    // read.
    if (off > size_ || n > size_ - off) return false;
    return pread(fd_, buf, n, static_cast<off_t>(off)) == static_cast<ssize_t>(n);
  }

  // Reads the header and the section table; false when this is not a
  // little-endian ELF file with a readable table.
  bool load() {
    unsigned char ident[EI_NIDENT];
    if (!read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return false;
    // The header structs are filled straight from the file's bytes with no swapping, so the other
    // byte order is refused here.
    if (ident[EI_DATA] != ELFDATA2LSB) return false;
    is64_ = ident[EI_CLASS] == ELFCLASS64;
    if (!is64_ && ident[EI_CLASS] != ELFCLASS32) return false;
    uint64_t shoff;
    uint32_t shentsize, shnum, shstrndx;
    if (is64_) {
      Elf64_Ehdr h;
      if (!read(0, &h, sizeof h)) return false;
      shoff = h.e_shoff, shentsize = h.e_shentsize, shnum = h.e_shnum, shstrndx = h.e_shstrndx;
    } else {
      Elf32_Ehdr h;
      if (!read(0, &h, sizeof h)) return false;
      shoff = h.e_shoff, shentsize = h.e_shentsize, shnum = h.e_shnum, shstrndx = h.e_shstrndx;
    }
    // strtab_ keeps UINT32_MAX, so find answers null while the file still counts as readable.
    if (shoff == 0) return true;  // no sections at all
    // Entries larger than the struct are accepted, since section_at steps by shentsize. This test
    // also rules out a zero divisor in the count check below.
    if (shentsize < (is64_ ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr))) return false;
    Section first;
    if (!section_at(shoff, 0, shentsize, first)) return false;
    // Large counts live in the first entry.
    if (shnum == 0) shnum = static_cast<uint32_t>(first.size);
    // SHN_XINDEX says that the index does not fit the header field; the first entry's link holds
    // it.
    if (shstrndx == SHN_XINDEX) shstrndx = first.link;
    // Bounds the count by what the file could hold before memory is taken for it: 6400 bytes with
    // 64-byte entries allow at most 100.
    if (shnum > size_ / shentsize) return false;
    sections_.resize(shnum);
    for (uint32_t i = 0; i < shnum; ++i)
      if (!section_at(shoff, i, shentsize, sections_[i])) return false;
    strtab_ = shstrndx < shnum ? shstrndx : UINT32_MAX;
    return true;
  }

  // The section of that name, or null.
  const Section* find(const char* wanted) const {
    if (strtab_ == UINT32_MAX) return nullptr;
    const Section& names = sections_[strtab_];
    // The NUL is compared too, so a longer name that merely starts with the wanted text does not
    // match.
    const size_t len = std::strlen(wanted) + 1;
    std::vector<char> buf(len);
    for (const Section& s : sections_) {
      // The order matters: once s.name is below names.size the subtraction cannot wrap. A name
      // that cannot fit skips only this section.
      if (s.name >= names.size || len > names.size - s.name) continue;
      if (!read(names.offset + s.name, buf.data(), len)) continue;
      if (std::memcmp(buf.data(), wanted, len) == 0) return &s;
    }
    return nullptr;
  }

 private:
  bool section_at(uint64_t shoff, uint32_t i, uint32_t entsize, Section& s) const {
    // Widened before multiplying, so the product of two 32-bit values is not cut off.
    const uint64_t off = shoff + static_cast<uint64_t>(i) * entsize;
    if (is64_) {
      Elf64_Shdr h;
      if (!read(off, &h, sizeof h)) return false;
      s = {h.sh_name, h.sh_type, h.sh_offset, h.sh_size, h.sh_link};
    } else {
      Elf32_Shdr h;
      if (!read(off, &h, sizeof h)) return false;
      s = {h.sh_name, h.sh_type, h.sh_offset, h.sh_size, h.sh_link};
    }
    return true;
  }

  int fd_;
  uint64_t size_ = 0;
  bool is64_ = false;
  std::vector<Section> sections_;
  uint32_t strtab_ = UINT32_MAX;
};

template <size_t N>
std::string text_of(const char (&field)[N]) {
  // A field filled to its last byte without a NUL gives all N characters, and nothing past it is
  // read.
  return std::string(field, strnlen(field, N));
}

}  // namespace

bool VersionInfo::has_language(uint16_t id) const {
  // Zero entries in languages therefore never count as a language.
  if (id == 0) return false;
  for (uint16_t l : languages)
    if (l == id) return true;
  return false;
}

// The language only decides whether there is an answer; the texts are the same for each listed
// one. Names are compared with case, and an unknown name gives an empty string.
std::string VersionInfo::value(uint16_t language, std::string_view name) const {
  if (!has_language(language)) return {};
  if (name == "FileVersion") return file_version_text;
  if (name == "ProductVersion") return product_version;
  if (name == "ProductName") return product_name;
  if (name == "InternalName") return internal_name;
  if (name == "CompanyName") return company_name;
  if (name == "LegalCopyright") return legal_copyright;
  return {};
}

// For "\StringFileInfo\040904b0\FileVersion" the language is 0x0409, the page "04b0", and the name
// starts at index 9 after the prefix. Any departure from this form gives an empty string.
std::string VersionInfo::query(std::string_view sub_block) const {
  constexpr std::string_view prefix = "\\StringFileInfo\\";
  if (sub_block.substr(0, prefix.size()) != prefix) return {};
  sub_block.remove_prefix(prefix.size());
  // Four hex digits of language, four of code page (Unicode 04b0).
  if (sub_block.size() < 10 || sub_block[8] != '\\') return {};
  uint32_t lang = 0;
  for (size_t i = 0; i < 4; ++i) {
    const char c = sub_block[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return {};
    // "0409" goes 0, 4, 64, 1033.
    lang = lang * 16 + static_cast<uint32_t>(d);
  }
  const std::string_view page = sub_block.substr(4, 4);
  if (page != "04b0" && page != "04B0") return {};
  return value(static_cast<uint16_t>(lang), sub_block.substr(9));
}

// True means the file was read as ELF, not that it has a block: info.present tells that. info is
// reset first, so no earlier values survive a failure.
bool read_version_info(const std::string& path, VersionInfo& info) {
  info = VersionInfo{};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ElfFile elf(fd);
  bool ok = elf.load();
  if (ok) {
    const Section* s = elf.find(kVersionSection);
    VersionBlock b;
    // A SHT_NOBITS section occupies no bytes in the file, so its offset leads to no content of its
    // own. A section larger than the block is accepted and its rest ignored.
    if (s && s->type != SHT_NOBITS && s->size >= sizeof b && elf.read(s->offset, &b, sizeof b) &&
        std::memcmp(b.magic, kVersionMagic, sizeof b.magic) == 0) {
      info.present = true;
      std::memcpy(info.file_version, b.file_version, sizeof info.file_version);
      std::memcpy(info.languages, b.languages, sizeof info.languages);
      info.file_version_text = text_of(b.file_version_text);
      info.product_version = text_of(b.product_version);
      info.product_name = text_of(b.product_name);
      info.internal_name = text_of(b.internal_name);
      info.company_name = text_of(b.company_name);
      info.legal_copyright = text_of(b.legal_copyright);
    }
  }
  close(fd);
  return ok;
}

bool read_own_version_info(const void* address, VersionInfo& info) {
  const std::string file = module_file_of(address);
  if (file.empty()) {
    // read_version_info, which otherwise does the reset, is not reached on this path.
    info = VersionInfo{};
    return false;
  }
  return read_version_info(file, info);
}

}  // namespace kzsys

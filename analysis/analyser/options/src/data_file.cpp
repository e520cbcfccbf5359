// The compiler data file: a binary snapshot of a set (header, other-options
// text, the "#O" section record, seven "#L" level records, "#E" ends; all
// little-endian, 8-byte aligned areas). The reader checks every size,
// offset, count and length against the file before it changes the set.
#include <cstring>
#include <sys/stat.h>

#include "kzanalyser/compopt.h"
#include "kzanalyser/globals.h"
#include "kzanalyser/project.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"

namespace kzanalyser {

namespace {

// Packs a CCompOptSet into the bytes of the compiler data file and unpacks them again.
// EncodeDataFile lays down a 32-byte header, the option text, the section area and the level area,
// and the header holds the offsets that DecodeDataFile follows. WriteDataFile and ReadDataFile add
// the disk access and the messages. Bit positions in writer and reader are paired by hand, so a
// field moved in one must be moved in the other.
bool halda(int f) { return f == kKindHalda16 || f == kKindHalda8; }

// Shifts make the byte order independent of the machine. The string must already reach at + 4,
// since nothing is appended here.
void put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t get32(const std::string& b, size_t at) {
  uint32_t v = 0;
  // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended over the
  // higher bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(b[at + static_cast<size_t>(i)])) << (8 * i);
  return v;
}
uint8_t byte(const std::string& b, size_t at) { return static_cast<uint8_t>(b[at]); }
// Masks before it shifts, so a value that is too wide loses its high bits and can't spill into a
// neighbour: bits(5, 2, 4) keeps 1 and gives 0x10.
char bits(int32_t v, int width, int shift) {
  return static_cast<char>((static_cast<uint32_t>(v) & ((1u << width) - 1)) << shift);
}
// The inverse of bits: field(0x10, 2, 4) gives 1.
int32_t field(uint8_t v, int width, int shift) { return (v >> shift) & ((1 << width) - 1); }

std::string end_record() {
  std::string r(8, '\0');
  put32(r, 0, 8);
  r[4] = '#';
  r[5] = 'E';
  return r;
}

std::string section_record(const std::vector<CCompOptSection>& list) {
  std::string payload;
  for (const CCompOptSection& s : list) {
    // Each text is closed by a star, an absent one being written as empty, so the reader can count
    // on four stars before the type byte.
    payload += s.kind + "*" + s.name.value_or("") + "*" + s.type_text.value_or("") + "*" + s.address.value_or("") + "*";
    payload += static_cast<char>(s.type);
    payload += '\0';
  }
  std::string r(8, '\0');
  // The size includes the 8-byte head, so adding it to a record's offset leads to the next record.
  put32(r, 0, static_cast<uint32_t>(8 + payload.size()));
  r[4] = '#';
  r[5] = 'O';
  r[7] = static_cast<char>(list.size());
  return r + payload;
}

std::string level_record(const CCompOptLevel& l, int family) {
  std::string names;
  // Each name keeps its own zero byte: "f" and "go" take 5 bytes and make a record of 25.
  for (const std::string& f : l.functions) names += f + '\0';
  std::string r(20, '\0');
  put32(r, 0, static_cast<uint32_t>(20 + names.size()));
  r[4] = '#';
  r[5] = 'L';
  char b6 = bits(l.index, 3, 0);
  if (IsKzOrKzv(family))
    b6 = static_cast<char>(b6 | bits(l.codeAddress, 1, 3) | bits(l.dataAddress, 1, 4) | bits(l.staticData, 2, 5) |
                           bits(l.param, 1, 7));
  r[6] = b6;
  r[7] = static_cast<char>(bits(l.floating, 1, 0) | bits(l.eopt, 1, 1) | bits(l.alias, 1, 2) | bits(l.schedule, 1, 3) |
                           (family == kKindKZV ? bits(l.gs, 1, 4) : 0) | bits(l.unroll, 1, 5) |
                           bits(l.inlineStdFunc, 1, 6));
  r[8] = static_cast<char>(bits(l.inlineFunc, 1, 0) | bits(l.inlineAllFunc, 1, 1) | bits(l.inlineLine, 1, 2));
  // Byte 9 depends on the family: bit 0 is paramArea for HALDA and predicate for KZ-V, and it
  // stays zero for KZ.
  if (halda(family)) r[9] = bits(l.paramArea, 1, 0);
  else if (family == kKindKZV) r[9] = static_cast<char>(bits(l.predicate, 1, 0) | bits(l.swpl, 1, 1) | bits(l.ne, 2, 2));
  put32(r, 12, static_cast<uint32_t>(l.specifyLine));
  put32(r, 16, static_cast<uint32_t>(names.size()));
  return r + names;
}

}  // namespace

std::string CCompOptSet::EncodeDataFile() const {
  std::string section_area, level_area;
  if (IsKzOrKzv(family)) section_area = section_record(sections) + end_record();
  if (family != kKindANSI) {
    for (const CCompOptLevel& l : levels) level_area += level_record(l, family);
    level_area += end_record();
  }
  const size_t t0 = otherOptions.size();
  // The first multiple of 8 past the header, the text and its zero byte. 10 characters end at 43
  // and give 48; 7 characters end exactly at 40 and still move on to 48.
  const size_t s = (t0 + 41) / 8 * 8;
  size_t v = 0, total = 0;
  if (family == kKindANSI) {
    // ANSI has no records, so each of the two areas is just 8 zero bytes.
    v = s + 8;
    total = v + 8;
  } else {
    // Rounds up in the same way with at least one spare byte: s = 48 and 20 section bytes give v =
    // 72.
    v = (s + section_area.size() + 1 + 8) / 8 * 8;
    total = (v + level_area.size() + 1 + 8) / 8 * 8;
  }
  // Starting from zeros supplies the padding, the zero byte after the text and the header bytes
  // not set below.
  std::string b(total, '\0');
  put32(b, 0, static_cast<uint32_t>(total));
  b[4] = '#';
  b[5] = '#';
  b[6] = static_cast<char>(bits(family, 4, 0) | (family == kKindHalda16 ? bits(memoryModel, 2, 4) : 0));
  b[8] = static_cast<char>(bits(warningLevel, 4, 0) | bits(optimizeLevel, 4, 4));
  b[9] = static_cast<char>(bits(execMode, 1, 0) | bits(debugInfo, 1, 1) | bits(defaultOptionFile, 1, 2) |
                           bits(stackInfo, 1, 3));
  b[12] = static_cast<char>(bits(signChar, 1, 0) | bits(signBit, 1, 1) | bits(langLevel, 2, 2) | bits(intLib, 1, 4) |
                            bits(volatileOpt, 1, 5) | bits(itron, 1, 6) | bits(cComment, 1, 7));
  b[13] = static_cast<char>(bits(asmList, 1, 0) | bits(sortVars, 1, 1) | bits(commentIn, 1, 2) |
                            bits(autoInstantiation, 1, 3) | bits(templateMode, 2, 4) | bits(oldForInit, 1, 6) |
                            bits(alternativeTokens, 1, 7));
  b[14] = static_cast<char>(bits(vtblMode, 2, 0) | bits(divergenceLabel, 1, 2) | bits(align, 2, 3) |
                            bits(boundary, 2, 5));
  b[15] = bits(splitSection, 2, 0);
  // The stored length counts the zero byte, so an empty text has length 1.
  put32(b, 20, static_cast<uint32_t>(t0 + 1));
  put32(b, 24, static_cast<uint32_t>(s));
  put32(b, 28, static_cast<uint32_t>(v));
  std::memcpy(&b[32], otherOptions.data(), t0);
  std::memcpy(&b[s], section_area.data(), section_area.size());
  std::memcpy(&b[v], level_area.data(), level_area.size());
  return b;
}

bool CCompOptSet::DecodeDataFile(const std::string& b) {
  const size_t size = b.size();
  // The length test must come first, because the header reads index the string directly. The
  // stored total must equal the real size, so a cut or extended file is refused.
  if (size < 32 || b[4] != '#' || b[5] != '#' || get32(b, 0) != size) return false;
  CCompOptSet n = *this;  // applied only when the whole file was sound
  const uint32_t text_len = get32(b, 20), s = get32(b, 24), v = get32(b, 28);
  if (text_len > size - 32) return false;
  n.memoryModel = family == kKindHalda16 ? field(byte(b, 6), 2, 4) : 0;
  n.warningLevel = field(byte(b, 8), 4, 0);
  n.optimizeLevel = field(byte(b, 8), 4, 4);
  n.execMode = field(byte(b, 9), 1, 0);
  n.debugInfo = field(byte(b, 9), 1, 1);
  n.defaultOptionFile = field(byte(b, 9), 1, 2);
  n.stackInfo = field(byte(b, 9), 1, 3);
  n.signChar = field(byte(b, 12), 1, 0);
  n.signBit = field(byte(b, 12), 1, 1);
  n.langLevel = field(byte(b, 12), 2, 2);
  n.intLib = field(byte(b, 12), 1, 4);
  n.volatileOpt = field(byte(b, 12), 1, 5);
  n.itron = field(byte(b, 12), 1, 6);
  n.cComment = field(byte(b, 12), 1, 7);
  n.asmList = field(byte(b, 13), 1, 0);
  n.sortVars = field(byte(b, 13), 1, 1);
  n.commentIn = field(byte(b, 13), 1, 2);
  n.autoInstantiation = field(byte(b, 13), 1, 3);
  n.templateMode = field(byte(b, 13), 2, 4);
  n.oldForInit = field(byte(b, 13), 1, 6);
  n.alternativeTokens = field(byte(b, 13), 1, 7);
  n.vtblMode = field(byte(b, 14), 2, 0);
  n.divergenceLabel = field(byte(b, 14), 1, 2);
  n.align = field(byte(b, 14), 2, 3);
  n.boundary = field(byte(b, 14), 2, 5);
  n.splitSection = field(byte(b, 15), 2, 0);
  n.otherOptions.clear();
  if (text_len > 1) {
    const std::string raw = b.substr(32, text_len);
    // Cuts at the first zero byte, which also drops the one counted in the length.
    n.otherOptions = raw.substr(0, raw.find('\0'));
  }
  // ANSI ends here and keeps the sections and levels the set already had.
  if (family == kKindANSI) {
    *this = std::move(n);
    return true;
  }
  // The section and level areas lie inside the file, each with room for
  // at least its end record.
  if (s > size || size - s < 8 || v > size || size - v < 8) return false;
  // A record head: 8 bytes inside the file, its size at least min and
  // inside the file.
  auto record = [&](size_t at, uint32_t min, uint32_t& rs) {
    if (at > size || size - at < 8) return false;
    rs = get32(b, at);
    // Compares against what is left instead of adding, so a huge size can't wrap. The minimum also
    // keeps the loops moving, as a size of 0 would read the same record for ever.
    return rs >= min && rs <= size - at;
  };
  // Checks its own bounds, so the loops may call it at the very end of the file.
  auto tag = [&](size_t at, char t) { return at <= size && size - at >= 8 && b[at + 4] == '#' && b[at + 5] == t; };
  uint32_t rs = 0;
  if (IsKzOrKzv(family) || family == kKindHalda16) {
    if (!tag(s, 'O')) return false;
    size_t at = s;
    while (tag(at, 'O')) {
      if (!record(at, 8, rs)) return false;
      if (IsKzOrKzv(family)) {
        const size_t count = byte(b, at + 7);
        // Records are matched to the set's sections by position, so those must exist before
        // decoding. Fewer records than sections leave the rest as they were.
        if (count > n.sections.size()) return false;
        size_t p = at + 8;
        const size_t end = at + rs;
        for (size_t i = 0; i < count; ++i) {
          std::string texts[4];
          for (std::string& t : texts) {
            const size_t star = b.find('*', p);
            if (star == std::string::npos || star >= end) return false;
            t = b.substr(p, star - p);
            p = star + 1;
          }
          // Both the type byte and the zero byte after it must lie inside the record.
          if (p + 2 > end) return false;
          // The kind in texts[0] is read only to step over it; SetSection keeps the kind the set
          // already has.
          n.SetSection(i, texts[1], texts[2], texts[3], byte(b, p));
          p += 2;
        }
        at += rs;
        break;  // one record for KZ and KZ-V
      }
      at += rs;  // HALDA-16: read over
    }
  }
  if (n.levels.size() < kOptGroups)
    for (int i = static_cast<int>(n.levels.size()); i < kOptGroups; ++i) n.levels.emplace_back(family, i);
  // Stops at the first head that is not an "#L" record. A level without a record keeps its values,
  // and if an index comes twice the later record wins.
  for (size_t at = v; tag(at, 'L'); at += rs) {
    if (!record(at, 20, rs)) return false;
    const uint8_t b6 = byte(b, at + 6), b7 = byte(b, at + 7), b8 = byte(b, at + 8), b9 = byte(b, at + 9);
    const int index = field(b6, 3, 0);
    // Three bits can hold 0 to 7, so the index is checked before it selects a level.
    if (index >= kOptGroups) return false;
    const uint32_t f = get32(b, at + 16);
    // The subtraction can't wrap, since record has already made sure that rs is at least 20.
    if (f > rs - 20) return false;
    CCompOptLevel& l = n.levels[static_cast<size_t>(index)];
    l.codeAddress = field(b6, 1, 3);
    l.dataAddress = field(b6, 1, 4);
    l.staticData = field(b6, 2, 5);
    l.param = field(b6, 1, 7);
    l.floating = field(b7, 1, 0);
    l.eopt = field(b7, 1, 1);
    l.alias = field(b7, 1, 2);
    l.schedule = field(b7, 1, 3);
    l.gs = field(b7, 1, 4);
    l.unroll = field(b7, 1, 5);
    l.inlineStdFunc = field(b7, 1, 6);
    l.inlineFunc = field(b8, 1, 0);
    l.inlineAllFunc = field(b8, 1, 1);
    l.inlineLine = field(b8, 1, 2);
    if (halda(family)) l.paramArea = field(b9, 1, 0);
    if (family == kKindKZV) {
      l.predicate = field(b9, 1, 0);
      l.swpl = field(b9, 1, 1);
      l.ne = field(b9, 2, 2);
    }
    l.specifyLine = static_cast<int32_t>(get32(b, at + 12));
    l.functions.clear();
    const std::string names = b.substr(at + 20, f);
    // Walks from zero byte to zero byte: for "f" and "go" p goes 0, 2, 5 and the loop ends.
    for (size_t p = 0; p < names.size();) {
      const size_t z = names.find('\0', p);
      if (z == std::string::npos) return false;  // a name without its zero byte
      l.functions.push_back(names.substr(p, z - p));
      p = z + 1;
    }
  }
  *this = std::move(n);
  return true;
}

// Stays silent without prompts. Without a text source of the project it passes one that returns
// empty texts.
void CCompOptSet::ReportFileError(int cause, const std::string& path) const {
  if (!prompts) return;
  ReportFileException(cause, path, *prompts, project && project->text ? project->text : [](int) { return std::string(); });
}

int CCompOptSet::WriteDataFile() {
  const std::string n = kzsys::to_native(dataFilePath);
  if (n.empty() || !kzsys::write_file_atomic(n, EncodeDataFile())) {
    // The error number picks the cause: EACCES gives 5, ENOENT gives 4 and any other value 1.
    ReportFileError(errno == EACCES ? 5 : errno == ENOENT ? 4 : 1, dataFilePath);
    return 0;
  }
  return 1;
}

int CCompOptSet::ReadDataFile() {
  const std::string n = kzsys::to_native(dataFilePath);
  struct stat st {};
  // A directory with this name counts as not found.
  if (n.empty() || ::stat(n.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    if (prompts) prompts->Box(0x10, 0, "Cannot find compiler data file!");
    return 0;
  }
  std::string bytes;
  // A file that exists but can't be read returns 0 without a message, unlike the two other
  // failures.
  if (!kzsys::read_file(n, bytes)) return 0;
  if (!DecodeDataFile(bytes)) {
    if (prompts) prompts->Box(0x10, 0, "Compiler data file is damaged!");
    return 0;
  }
  return 1;
}

}  // namespace kzanalyser

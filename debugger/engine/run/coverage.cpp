// uc (coverage): the area list, the per-address caches, the window texts
// and the coverage file.
#include "run/coverage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "base/arch.h"
#include "base/errors.h"
#include "base/pqdi_table.h"
#include "base/services.h"
#include "base/text.h"
#include "kzsys/files.h"
#include "loader/tables.h"

namespace {

// An inclusive address range with its own data. The cache stays empty until ensureCache fills it,
// and then the byte for address x sits at index x - start.offset. The size is computed in 64 bits
// because 0 to 0xFFFFFFFF holds 2^32 addresses, which a 32-bit count would turn into 0.
struct Area {
  TargetAddress start{};
  uint32_t last = 0;
  std::vector<uint8_t> cache;  // one byte per address once used
  uint64_t size() const { return uint64_t(last) - start.offset + 1; }
};

// The engine's copy of what the target measures. The list order matters: merged() scans it once
// from low to high, and the coverage file stores its data blocks in the same order. The flag is
// raised by each change of areas or data and drops only through ucClearChanged.
struct CoverageState {
  std::vector<Area> areas;  // ascending, separate (never touching)
  bool changed = false;
};
CoverageState g_cov;

// One packed byte carries two addresses, so a full chunk of kUcChunk addresses needs half as many
// bytes.
constexpr uint32_t kBlock = kUcChunk / 2;
constexpr uint8_t kMagic[4] = {0x00, 0x02, 0x01, 0x01};
constexpr uint32_t kExtensionMax = 255;

PqdiRange rangeOf(const Area& a) { return PqdiRange{a.start, a.last}; }
// Fields of the start address other than the offset stay zero.
PqdiRange makeRange(uint32_t first, uint32_t last) {
  PqdiRange r{};
  r.start.offset = first;
  r.end = last;
  return r;
}

bool coverageAborted() { return engServices().progressCheckAbort() != 0; }

// ---- Area list

// Sends the list to the target after clearing its area set; the engine
// list becomes the list on success.
int sendList(const std::vector<PqdiRange>& list) {
  // This empties both the target's set and g_cov.areas, so a caller that may need the old list has
  // to copy it first. An empty list ends here as a plain clear.
  if (ucInitAreas() != 0) return -1;
  if (!list.empty() && PQ(PqdiCovSetArea)(uint32_t(list.size()), list.data()) != 0) return -1;
  try {
    // The new entries start without a cache, so any change of the list drops all fetched data,
    // even for areas that did not change. The next read fetches it again.
    for (const PqdiRange& r : list) {
      Area a;
      a.start = r.start;
      a.last = r.end;
      g_cov.areas.push_back(std::move(a));
    }
  } catch (const std::bad_alloc&) {
    g_cov.areas.clear();
    return dbgSetError(DBG_ERR_MEMORY);
  }
  return 0;
}

std::vector<PqdiRange> currentList() {
  std::vector<PqdiRange> list;
  for (const Area& a : g_cov.areas) list.push_back(rangeOf(a));
  return list;
}

// Sends a new list; on failure the old one is sent again.
int replaceList(const std::vector<PqdiRange>& list) {
  // Copied before sendList, which clears g_cov.areas.
  const std::vector<PqdiRange> old = currentList();
  // Removing can reach the limit as well as adding, since a cut in the middle of one area leaves
  // two.
  if (list.size() > kUcMaxAreas) {
    dbgSetError(279);
    sendList(old);
    return -1;
  }
  if (sendList(list) == 0) return 0;
  sendList(old);
  return -1;
}

// The list with the range merged in: areas ending more than one address
// before it stay, the ones touching or overlapping it join it.
std::vector<PqdiRange> merged(const PqdiRange& add) {
  // Example: with 0x100-0x1FF in the list, adding 0x200-0x2FF fails the first test (0x1FF + 1 is
  // not below 0x200), so the old area joins and the result is 0x100-0x2FF. The sums are 64-bit so
  // that an end of 0xFFFFFFFF does not wrap to 0.
  std::vector<PqdiRange> out;
  const std::vector<PqdiRange> old = currentList();
  size_t i = 0;
  while (i < old.size() && uint64_t(old[i].end) + 1 < add.start.offset) out.push_back(old[i++]);
  PqdiRange joined = add;
  // The compare uses the end of the added range, not the joined one. That is enough because the
  // old areas are apart from each other, so a grown end cannot reach the next one.
  while (i < old.size() && old[i].start.offset <= uint64_t(add.end) + 1) {
    if (old[i].start.offset < joined.start.offset) joined.start = old[i].start;
    joined.end = std::max(joined.end, old[i].end);
    ++i;
  }
  out.push_back(joined);
  while (i < old.size()) out.push_back(old[i++]);
  return out;
}

// The list with the range cut out.
std::vector<PqdiRange> without(const PqdiRange& cut) {
  std::vector<PqdiRange> out;
  for (const PqdiRange& r : currentList()) {
    if (r.end < cut.start.offset || r.start.offset > cut.end) {
      out.push_back(r);
      continue;
    }
    // Both remainders can come from one area: cutting 0x140-0x17F out of 0x100-0x1FF leaves
    // 0x100-0x13F and 0x180-0x1FF. The two conditions also keep the - 1 and + 1 from wrapping at
    // either end of the address space.
    if (r.start.offset < cut.start.offset) out.push_back(makeRange(r.start.offset, cut.start.offset - 1));
    if (r.end > cut.end) out.push_back(makeRange(cut.end + 1, r.end));
  }
  return out;
}

// Accepts a null pointer and reports it as invalid, so callers can pass their argument on
// unchecked. Start equal to end is a valid range of one address.
bool validRange(const PqdiRange* r) { return r && r->start.offset <= r->end; }

// ---- Data

// The area's cache, created (all "not fetched") on first use.
bool ensureCache(Area& a) {
  if (!a.cache.empty()) return true;
  try {
    a.cache.assign(a.size(), kUcNotFetched);
  } catch (const std::bad_alloc&) {
    dbgSetError(DBG_ERR_MEMORY);
    return false;
  }
  return true;
}

// Reads [first, last] of the area from the target into its cache: an
// even-aligned read, the even address in bit value 0x10, the odd in 0x01.
int fetchRun(Area& a, uint32_t first, uint32_t last) {
  // Example: 0x101 to 0x104 is widened to 0x100 to 0x105 and read as three bytes. Address 0x101 is
  // then bit 0x01 of byte 0, and 0x104 is bit 0x10 of byte 2. The added neighbours are read but
  // not stored, as they may lie outside the area and its cache.
  const uint32_t from = first & ~1u, to = last | 1u;
  std::vector<uint8_t> packed;
  try {
    packed.assign((uint64_t(to) - from + 1) / 2, 0);
  } catch (const std::bad_alloc&) {
    return dbgSetError(DBG_ERR_MEMORY);
  }
  const PqdiRange r = makeRange(from, to);
  if (PQ(PqdiCovReadData)(&r, packed.data()) != 0) return -1;
  // The counter is 64-bit because a 32-bit one could never pass a last address of 0xFFFFFFFF.
  for (uint64_t x = first; x <= last; ++x) {
    const uint8_t byte = packed[(x - from) / 2];
    const uint8_t bit = (x & 1) ? 0x01 : 0x10;
    a.cache[x - a.start.offset] = (byte & bit) ? 1 : 0;
  }
  return 0;
}

// Fetches what is not yet fetched of the area inside [first, last].
int fetchArea(Area& a, uint32_t first, uint32_t last) {
  // Clamping to the area keeps every cache index below in range, so callers may pass a range that
  // reaches past it.
  first = std::max(first, a.start.offset);
  last = std::min(last, a.last);
  if (first > last) return 0;
  if (!ensureCache(a)) return -1;
  uint64_t x = first;
  while (x <= last) {
    if (a.cache[x - a.start.offset] != kUcNotFetched) {
      ++x;
      continue;
    }
    // Neighbouring unfetched addresses are gathered into one run, so the target is read once per
    // gap and not once per address.
    uint64_t end = x;
    while (end + 1 <= last && a.cache[end + 1 - a.start.offset] == kUcNotFetched) ++end;
    if (fetchRun(a, uint32_t(x), uint32_t(end)) != 0) return -1;
    x = end + 1;
  }
  return 0;
}

bool overlaps(const Area& a, const PqdiRange& r) { return a.start.offset <= r.end && a.last >= r.start.offset; }

// ---- Texts

std::string percentText(uint32_t executed, uint32_t measured) {
  // Six characters up to 100.0, the same width as the " CO(%)" heading. With nothing measured it
  // shows 0.0 instead of dividing by zero.
  char t[16];
  std::snprintf(t, sizeof t, " %5.1f", measured ? 100.0 * executed / measured : 0.0);
  return t;
}

// Cuts text that is too long and always ends it with a zero byte. A null buffer or a size of 0 is
// skipped, so a caller can leave out a line it does not want.
void cutInto(const std::string& text, char* buffer, uint32_t size) {
  if (!buffer || size == 0) return;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

constexpr uint32_t kMaxLineAddresses = 16384;

// The range's bytes for a line; false when it is too long or cannot be read.
bool lineBytes(const PqdiRange* range, std::vector<uint8_t>& bytes) {
  // The limit is tested before the buffer is sized, so an oversized range costs no memory and no
  // target read.
  if (!validRange(range) || uint64_t(range->end) - range->start.offset + 1 > kMaxLineAddresses) return false;
  bytes.assign(range->end - range->start.offset + 1, kUcNotFetched);
  return ucReadRange(range, bytes.data()) == 0;
}

// fetchRun stores only 0 or 1, so a fetched byte never has bit 0x80. The test relies on
// kUcNotFetched having it, which makes addresses outside the areas count as not measured.
bool measured(uint8_t b) { return (b & 0x80) == 0; }
bool executed(uint8_t b) { return measured(b) && (b & 0x01); }

// ---- File

void put32(uint8_t* at, uint32_t v) {
  const bool big = archIsBigEndian() != 0;
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (big ? 24 - 8 * i : 8 * i));
}
uint32_t get32(const uint8_t* at) {
  const bool big = archIsBigEndian() != 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(at[i]) << (big ? 24 - 8 * i : 8 * i);
  return v;
}

std::string withExtension(const char* name) {
  std::vector<char> out(std::strlen(name) + 8);
  txtAddDefaultExtension(name, out.data(), ".cov");
  return out.data();
}
// Used for error messages; if the path cannot be made absolute, the given one is shown.
std::string fullPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

// The chunks of the areas in list order: (first, last) of each block.
template <typename Fn>
int forEachChunk(const std::vector<PqdiRange>& list, Fn fn) {
  for (const PqdiRange& r : list) {
    // Chunks are counted from each area's own start, so an area one address longer than kUcChunk
    // gives two, the second with a single address. The 64-bit counter lets the loop end for areas
    // that reach 0xFFFFFFFF. The first nonzero result of fn, or an abort, stops the walk.
    for (uint64_t first = r.start.offset; first <= r.end; first += kUcChunk) {
      if (coverageAborted()) return -1;
      const uint32_t last = uint32_t(std::min<uint64_t>(first + kUcChunk - 1, r.end));
      if (int rc = fn(makeRange(uint32_t(first), last))) return rc;
    }
  }
  return 0;
}

int loadCoverage(std::FILE* f) {
  // The old areas go before the file is checked, so a rejected file leaves an empty list.
  if (ucInitAreas() != 0) return -1;
  uint8_t header[512];
  if (std::fread(header, 1, sizeof header, f) != sizeof header || std::memcmp(header, kMagic, 4) != 0)
    return dbgSetError(DBG_ERR_FILE_FORMAT);
  const uint32_t extension = get32(header + 4);
  // This bound keeps the reads behind the extension inside the header and stops 500 - extension
  // below from wrapping. The 500 is the 512-byte header less the 12 bytes of fixed fields; with no
  // extension it has room for 62 pairs of 8 bytes.
  if (extension > kExtensionMax) return dbgSetError(DBG_ERR_FILE_FORMAT);
  const uint32_t count = get32(header + 8 + extension);
  // A count that passes the header block (or the area limit) is no file
  // this debugger wrote; nothing is set.
  if (count > std::min<uint32_t>(kUcMaxAreas, (500 - extension) / 8)) return dbgSetError(DBG_ERR_FILE_FORMAT);
  // The file must hold a block for every chunk of the areas it gives: an
  // area that passes them (an end of 0xFFFFFFFF asks for 4 M blocks) is no
  // file this debugger wrote, and nothing is set, so that no later save
  // writes what the file never held.
  struct stat st {};
  const uint64_t held = ::fstat(fileno(f), &st) == 0 && uint64_t(st.st_size) > sizeof header
                            ? (uint64_t(st.st_size) - sizeof header) / kBlock
                            : 0;
  uint64_t blocks = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* pair = header + 12 + extension + 8 * i;
    const PqdiRange r = makeRange(get32(pair), get32(pair + 4));
    if (!validRange(&r)) return dbgSetError(DBG_ERR_FILE_FORMAT);
    // End minus start is the size less one, so this rounds up: exactly kUcChunk addresses need one
    // block, one more needs two.
    blocks += (uint64_t(r.end) - r.start.offset) / kUcChunk + 1;
  }
  if (blocks > held) return dbgSetError(DBG_ERR_FILE_FORMAT);
  // A second pass, so that no area reaches the target until every pair has passed the checks.
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* pair = header + 12 + extension + 8 * i;
    const PqdiRange r = makeRange(get32(pair), get32(pair + 4));
    // ucSetArea also clears the target's data, so all areas must be set before the first block is
    // written.
    if (ucSetArea(&r) != 0) return -1;
  }
  int result = forEachChunk(currentList(), [f](const PqdiRange& chunk) {
    uint8_t block[kBlock];
    if (std::fread(block, 1, kBlock, f) != kBlock) return dbgSetError(DBG_ERR_FILE_FORMAT);
    return PQ(PqdiCovWriteData)(&chunk, block) != 0 ? -1 : 0;
  });
  if (result != 0) return result;
  result |= PQ(PqdiCovEnable)();
  // The blocks went straight to the target, so the caches must be fetched anew.
  ucInvalidateData();
  return result;
}

int saveCoverage(std::FILE* f) {
  const std::vector<PqdiRange> list = currentList();
  uint8_t header[512] = {};
  std::memcpy(header, kMagic, 4);
  // No extension is written, which puts the area count at offset 8 and the pairs from offset 12,
  // where loadCoverage looks for them.
  put32(header + 4, 0);
  put32(header + 8, uint32_t(list.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    put32(header + 12 + 8 * i, list[i].start.offset);
    put32(header + 16 + 8 * i, list[i].end);
  }
  if (std::fwrite(header, 1, sizeof header, f) != sizeof header) return dbgSetError(516);
  return forEachChunk(list, [f](const PqdiRange& chunk) {
    // Zeroed for each chunk: a short last chunk still fills a whole block, and loadCoverage counts
    // on whole blocks when it checks the file length.
    uint8_t block[kBlock] = {};
    if (PQ(PqdiCovReadData)(&chunk, block) != 0) return -1;
    return std::fwrite(block, 1, kBlock, f) != kBlock ? dbgSetError(516) : 0;
  });
}

}  // namespace

// ---- Switching and state

int ucSetEnable(int on) { return on ? PQ(PqdiCovEnable)() : PQ(PqdiCovDisable)(); }
int ucReadStatus(uint32_t* status) { return PQ(PqdiCovReadStatus)(status); }
int ucIsAvailable() { return engServices().getDebugType() == 0 ? 1 : 0; }
int ucReset() {
  if (!ucIsAvailable()) return 0;
  ucMarkChanged();
  const int r = ucInitAreas();
  return r | ucSetEnable(0);
}
int ucSetMapAttr(uint16_t attribute) { return PQ(PqdiCovSetMapAttr)(attribute); }
int ucReadMapAttr(uint32_t* attribute) {
  uint32_t v = 0;
  const int r = PQ(PqdiCovReadMapAttr)(&v);
  // The caller's value is left alone when the read fails.
  if (r == 0) *attribute = v & 0xFFFF;
  return r;
}

// ---- Areas

int ucInitAreas() {
  if (PQ(PqdiCovInitArea)() != 0) return -1;
  g_cov.areas.clear();
  ucMarkChanged();
  return 0;
}

int ucSetArea(const PqdiRange* range) {
  if (!validRange(range)) return dbgSetError(DBG_ERR_PARAMETER);
  // Here 0 means the target refuses the range, unlike the other calls, where 0 is success. The
  // start address goes into the error.
  if (PQ(PqdiCovCheckArea)(range) == 0) {
    const I64Value v = I64Make(0, range->start.offset);
    return dbgSetErrorValue(DBG_ERR_ADDRESS, &v);
  }
  if (ucAddArea(range) != 0) return -1;
  ucMarkChanged();
  // Clears the data of all areas, not just the new one. ucAddArea changes the list without the
  // target check and without this clearing.
  return ucClearData();
}

int ucAddArea(const PqdiRange* range) {
  if (!validRange(range)) return dbgSetError(DBG_ERR_PARAMETER);
  return replaceList(merged(*range));
}

int ucRemoveArea(const PqdiRange* range) {
  if (!validRange(range)) return dbgSetError(DBG_ERR_PARAMETER);
  return replaceList(without(*range));
}

int ucChangeArea(int clearAll, const PqdiRange* range) {
  if (clearAll) return ucInitAreas();
  return ucRemoveArea(range);
}

// Replaces the list with the code sections of the loaded program. Adjoining sections merge in
// ucSetArea. It is all or nothing: if one section fails, the list ends up empty and the earlier
// areas are not restored.
int ucAreasFromProgram() {
  if (ucInitAreas() != 0) return -1;
  const LoadModule* lm = g_loadModule;
  if (!lm || lm->codeSectionCount == 0) return dbgSetError(283);
  for (uint32_t i = 0; i < lm->codeSectionCount; ++i) {
    const SectionEntry* s = lm->codeSectionMap[i].section;
    if (s->end < s->start) continue;  // an empty section
    const PqdiRange r = makeRange(s->start, s->end);
    if (ucSetArea(&r) != 0) {
      ucInitAreas();
      return -1;
    }
  }
  return 0;
}
int ucSetAreasFromProgram() {
  const int r = ucAreasFromProgram();
  ucMarkChanged();
  return r;
}

// Either pointer may be null, so a caller can ask for the count first and then pass an array of
// that many entries.
int ucGetAreas(uint32_t* count, PqdiRange* areas) {
  const uint32_t n = uint32_t(std::min<size_t>(g_cov.areas.size(), kUcMaxAreas));
  if (count) *count = n;
  if (areas)
    for (uint32_t i = 0; i < n; ++i) areas[i] = rangeOf(g_cov.areas[i]);
  return 0;
}
int ucGetMaxAreas() { return int(kUcMaxAreas); }

int ucClearData() {
  if (g_cov.areas.empty()) return dbgSetError(DBG_ERR_SYNTAX);
  for (const Area& a : g_cov.areas) {
    const PqdiRange r = rangeOf(a);
    if (PQ(PqdiCovClearData)(&r) != 0) {
      // Some areas may already be cleared when one fails, so the caches are dropped here too.
      ucInvalidateData();
      return -1;
    }
  }
  // The target's data is gone: nothing cached stays valid.
  ucInvalidateData();
  return 0;
}

void ucInvalidateData() {
  // Caches in use keep their memory and only lose their contents; an unused one is empty and stays
  // so.
  for (Area& a : g_cov.areas) std::fill(a.cache.begin(), a.cache.end(), kUcNotFetched);
  ucMarkChanged();
}

// ---- Data

int ucReadRange(const PqdiRange* range, uint8_t* buffer) {
  if (!validRange(range)) return dbgSetError(DBG_ERR_PARAMETER);
  // The buffer needs one byte per address of the range. What no area covers keeps this mark.
  // Example: for area 0x100-0x1FF and range 0x1F0-0x20F, the first 16 bytes come from cache index
  // 0xF0 on and the other 16 stay not fetched.
  std::fill(buffer, buffer + (uint64_t(range->end) - range->start.offset + 1), kUcNotFetched);
  for (Area& a : g_cov.areas) {
    if (!overlaps(a, *range)) continue;
    if (fetchArea(a, range->start.offset, range->end) != 0) return -1;
    const uint32_t first = std::max(a.start.offset, range->start.offset);
    const uint32_t last = std::min(a.last, range->end);
    std::memcpy(buffer + (first - range->start.offset), a.cache.data() + (first - a.start.offset),
                uint64_t(last) - first + 1);
  }
  return 0;
}

int ucFetchRange(const PqdiRange* range) {
  if (!validRange(range)) return dbgSetError(DBG_ERR_PARAMETER);
  for (Area& a : g_cov.areas)
    if (overlaps(a, *range) && fetchArea(a, range->start.offset, range->end) != 0) return -1;
  return 0;
}

// Takes its counts from the target, not from the caches. An area that overlaps the range counts
// with its full size. Two areas of 256 addresses with 64 and 192 executed give 256 / 512 = 0.5.
// With no matching area the ratio is 0.0.
int ucGetCoverageRatio(int all, const PqdiRange* range, double* ratio) {
  uint64_t total = 0, hits = 0;
  for (const Area& a : g_cov.areas) {
    if (!all && (!range || !overlaps(a, *range))) continue;
    const PqdiRange r = rangeOf(a);
    uint32_t count[2] = {0, 0};  // {flag, executed addresses}
    if (PQ(PqdiCovReadCount)(&r, count) != 0) return -1;
    hits += count[1];
    total += a.size();
  }
  *ratio = total ? double(hits) / double(total) : 0.0;
  return 0;
}

void ucFormatTotal(double ratio, char* buffer, uint32_t length, int label) {
  char t[64];
  std::snprintf(t, sizeof t, "%s%5.1f%%", label ? "total coverage: " : "", ratio * 100.0);
  cutInto(t, buffer, length);
}

// ---- Window texts

int ucGetAddressColumnWidth() { return int(std::max<size_t>(9, std::strlen("address") + 1)); }

int ucFormatHeader(int detail, char* line1, char* line2, char* line3, uint32_t size) {
  return ucFormatSummary(detail, detail ? 63 : 15, line1, line2, line3, size);
}

int ucFormatSummary(int detail, uint32_t lastColumn, char* line1, char* line2, char* line3, uint32_t size) {
  const int column = ucGetAddressColumnWidth();
  char t[16];
  if (!detail) {
    std::string s = "address";
    s.resize(size_t(column), ' ');
    for (uint32_t k = 0; k <= lastColumn; ++k) {
      // Three characters per column, to match the cells of ucFormatDetail2.
      std::snprintf(t, sizeof t, "+%02X", k & 0xFF);
      s += t;
    }
    s += " CO(%)";
    cutInto(s, line1, size);
    return 0;
  }
  const size_t columns = lastColumn + 1;
  std::string marks(columns, ' '), ruler(columns, '-'), digits;
  for (uint32_t k = 0; k < columns; ++k) {
    std::snprintf(t, sizeof t, "%X", k & 0xF);
    digits += t;
    if (k % 16) continue;
    ruler[k] = '+';
    // Puts a label on every 16th column: "0X0" at column 0, "+1X0" at 16, "+2X0" at 32. The
    // replace below clips a label at the right edge so that the line does not grow.
    std::snprintf(t, sizeof t, k ? "+%XX0" : "%XX0", k / 16);
    marks.replace(k, std::min(std::strlen(t), columns - k), t, std::min(std::strlen(t), columns - k));
  }
  std::string first = "(HEX)";
  first.insert(0, size_t(column) - first.size(), ' ');
  std::string third = "address";
  third.resize(size_t(column), ' ');
  cutInto(first + marks, line1, size);
  cutInto(std::string(size_t(column), ' ') + ruler + " CO(%)", line2, size);
  cutInto(third + digits, line3, size);
  return 0;
}

int ucFormatDetail(uint32_t width, const PqdiRange* range, char* buffer, uint32_t size) {
  std::vector<uint8_t> bytes;
  if (size < 12 || !lineBytes(range, bytes)) return -1;
  std::string groups;
  uint32_t lineMeasured = 0, lineExecuted = 0;
  // One character stands for 16 addresses, counted from the range start. With 16 measured and 10
  // executed it is 'A'; if all measured ones ran it is '*', even when only 8 were measured. The
  // digit is therefore at most 15 and stays inside the string.
  for (size_t g = 0; g < bytes.size(); g += 16) {
    uint32_t m = 0, e = 0;
    for (size_t i = g; i < std::min(bytes.size(), g + 16); ++i) m += measured(bytes[i]), e += executed(bytes[i]);
    lineMeasured += m, lineExecuted += e;
    if (m == 0) groups += ' ';
    else if (e == m) groups += '*';
    else if (e == 0) groups += '.';
    else groups += "0123456789ABCDEF"[e];
  }
  // A short last line is padded to the groups of a full one so that the percentages stay in one
  // column.
  if (groups.size() < (width + 15) / 16) groups.resize((width + 15) / 16, ' ');
  char address[16];
  std::snprintf(address, sizeof address, "%08X", range->start.offset);
  char head[24];
  std::snprintf(head, sizeof head, "%-6s ", address);
  cutInto(head + groups + percentText(lineExecuted, lineMeasured), buffer, size);
  return 0;
}

int ucFormatDetail2(uint32_t width, const PqdiRange* range, char* buffer, uint32_t size) {
  std::vector<uint8_t> bytes;
  if (size == 0 || !lineBytes(range, bytes)) return -1;
  std::string cells;
  uint32_t m = 0, e = 0;
  for (uint8_t b : bytes) {
    m += measured(b), e += executed(b);
    cells += ' ';
    // Blank is not measured, '-' is executed, and '.' is measured but never executed.
    cells += !measured(b) ? ' ' : (executed(b) ? '-' : '.');
    cells += ' ';
  }
  if (cells.size() < size_t(width) * 3) cells.resize(size_t(width) * 3, ' ');
  char address[16];
  std::snprintf(address, sizeof address, "%08X", range->start.offset);
  std::string head = address;
  head.resize(std::max<size_t>(head.size(), size_t(ucGetAddressColumnWidth())), ' ');
  cutInto(head + cells + percentText(e, m), buffer, size);
  return 0;
}

// ---- Change flag

int ucIsChanged() { return g_cov.changed ? 1 : 0; }
void ucMarkChanged() { g_cov.changed = true; }
void ucClearChanged() { g_cov.changed = false; }

// ---- File

int ucLoadCoverageFile(const char* name) {
  const std::string path = withExtension(name ? name : "");
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return dbgSetErrorText(515, fullPath(path).c_str());
  const int r = loadCoverage(f);
  std::fclose(f);
  // Set on failure as well, because loadCoverage may already have emptied the list.
  ucMarkChanged();
  return r;
}

int ucSaveCoverageFile(const char* name) {
  // Nothing is written without areas.
  if (g_cov.areas.empty()) return dbgSetError(281);
  const std::string path = withExtension(name ? name : "");
  // The file replaces the old one only when it is whole.
  kzsys::OutputFile out;
  if (!out.open(path)) return dbgSetErrorText(515, fullPath(path).c_str());
  // An abort by the user also ends here with -1, and the half-written output is dropped.
  if (int r = saveCoverage(out.fp())) {
    out.discard();
    return r;
  }
  if (!out.commit()) return dbgSetError(514);
  return 0;
}

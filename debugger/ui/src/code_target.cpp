// The engine's services of the source and disassembly windows, and the code
// cache they read target memory through.
#include "kzdbgui/code_target.h"

#include <algorithm>
#include <cstring>

#include "base/arch.h"
#include "kzdbg/engine.h"
#include "kzdbg/exec_control.h"
#include "kzdbgui/memwnd.h"
#include "run/line_assembler.h"
#include "run/breaks.h"
#include "run/memory.h"
#include "run/registers.h"
#include "symbols/declare.h"
#include "symbols/sources.h"

namespace {

// The target hands its whole map over at once, without a capacity: room
// for far more areas than any target keeps.
constexpr size_t kMapRoom = 4096;

// The engine's own target is the default and the fallback, so the pointer below is never null. The
// cache fetches the pointer anew for each call, which lets a replacement take effect without
// telling the cache; bytes already cached stay until Reset.
CCodeTarget g_engineCodeTarget;
CCodeTarget* g_codeTarget = &g_engineCodeTarget;

}  // namespace

// ---- CCodeTarget: the engine ---------------------------------------------------------------------

int CCodeTarget::AccessGuard() {
  // The engine lock is held until the function returns, so the error cleared below is the one this
  // call may have left. Any result other than 1, a failure included, counts as no guard.
  EngineLockGuard engine(EngineLock());
  const int r = umCheckAccessGuard();
  dbgClearErrors();
  return r == 1 ? 1 : 0;
}

int CCodeTarget::MapAreas(std::vector<UmMapArea>* areas) {
  std::vector<UmMapArea> buffer(kMapRoom);
  uint32_t count = uint32_t(buffer.size());
  EngineLockGuard engine(EngineLock());
  const int r = umReadMapArea(&count, buffer.data());
  if (r != 0) return r;
  // The reported count is capped at the room given, so the vector cannot grow by entries that were
  // never filled. On failure the caller's list is left as it was.
  buffer.resize(std::min<size_t>(count, buffer.size()));
  *areas = std::move(buffer);
  return 0;
}

uint32_t CCodeTarget::Read(const TargetAddress& address, uint32_t count, uint8_t* out) {
  EngineLockGuard engine(EngineLock());
  // The engine call takes a pointer to a non-const address, so it gets a copy.
  TargetAddress at = address;
  const uint32_t got = umReadMemory(&at, 1, count, out);
  dbgClearErrors();
  // A count above the one asked for cannot be a number of bytes read and is turned into 0, as for
  // a failed read.
  return got > count ? 0 : got;
}

bool CCodeTarget::Disassemble(const TargetAddress& address, const uint8_t* bytes, uint32_t count, std::string* text,
                              uint32_t* length) {
  char buffer[2000] = "";
  *length = 0;
  EngineLockGuard engine(EngineLock());
  // Success also needs a length above zero, so a caller stepping by it always moves on. The text
  // is handed over even on failure.
  const bool ok =
      uaDisassemble(&address, uint16_t(count), bytes, buffer, sizeof buffer - 5, length) == 0 && *length > 0;
  dbgClearErrors();
  *text = buffer;
  return ok;
}

bool CCodeTarget::HasUnit(const std::string& file) {
  EngineLockGuard engine(EngineLock());
  // The symbol search runs only once symbols are loaded.
  return symIsLoaded() && symFindUnitBySource(file.c_str()) != nullptr;
}

bool CCodeTarget::LineToAddress(const std::string& file, uint32_t line, TargetAddress* out) {
  SourcePosition p{file.c_str(), line};
  EngineLockGuard engine(EngineLock());
  return symLineToAddress(&p, out, 1) == 1;
}

bool CCodeTarget::LineOfAddress(const TargetAddress& address, int exact, std::string* file, uint32_t* line) {
  EngineLockGuard engine(EngineLock());
  // With exact set, an address outside every known unit is refused before the line search. The
  // outputs are written only on success, and the file name is copied while the engine lock is
  // still held.
  if (exact && !symFindUnitByAddress(&address)) return false;
  SourcePosition p{};
  if (symFindLineOfAddress(&p, &address, exact) != 1 || !p.fileName || !p.line) return false;
  *file = p.fileName;
  *line = p.line;
  return true;
}

bool CCodeTarget::ReadPc(TargetAddress* pc) {
  EngineLockGuard engine(EngineLock());
  if (urGetRegisterAddress(REG_PC, pc) != 0) {
    dbgClearErrors();
    return false;
  }
  return true;
}

int CCodeTarget::BreakState(const TargetAddress& address, uint32_t* hardware) {
  EngineLockGuard engine(EngineLock());
  return ubGetBreakState(&address, hardware);
}

CCodeTarget* CodeTarget() { return g_codeTarget; }
// The target is kept by pointer and never deleted here, so it must outlive its use; null puts the
// engine's target back.
void SetCodeTarget(CCodeTarget* target) { g_codeTarget = target ? target : &g_engineCodeTarget; }

// ---- CCodeCache ----------------------------------------------------------------------------------

int CCodeCache::Reset() {
  // Known unreadable ranges are dropped with the bytes, so addresses that failed before are tried
  // again.
  bytes_.clear();
  unreadable_.clear();
  address_ = 0;
  return loadMapAreas();
}

int CCodeCache::loadMapAreas() {
  areas_.clear();
  guard_ = CodeTarget()->AccessGuard();
  // Without the guard the area list stays empty and is not consulted: blocked() then goes by the
  // failed ranges alone.
  if (!guard_) return 0;
  std::vector<UmMapArea> map;
  const int r = CodeTarget()->MapAreas(&map);
  // 4: the target has no map.
  if (r == 4) return 0;
  if (r != 0) return r;
  // Neighbours that both have access become one area.
  bool lastAccessible = false;
  for (const UmMapArea& a : map) {
    const bool accessible = (a.attribute & 7) != 0;
    // Areas 0x1000 to 0x1FFF and 0x2000 to 0x2FFF become 0x1000 to 0x2FFF, so a fill can run
    // across the border. Ends are inclusive, and the 64-bit sum keeps an end of 0xFFFFFFFF from
    // wrapping to 0.
    if (accessible && lastAccessible && !areas_.empty() && uint64_t(areas_.back().second) + 1 == a.start.offset)
      areas_.back().second = a.end;
    else if (accessible)
      areas_.push_back({a.start.offset, a.end});
    lastAccessible = accessible;
  }
  return 0;
}

bool CCodeCache::blocked(uint64_t at) const {
  // Callers pass 64-bit addresses because the end of the cached bytes can be 0x100000000, one past
  // the last address. Failed ranges exclude their end, unlike the map areas.
  if (at > 0xFFFFFFFFull) return true;
  for (const auto& r : unreadable_)
    if (at >= r.first && at < r.second) return true;
  return guard_ && areaEnd(uint32_t(at)) < 0;
}

int64_t CCodeCache::areaEnd(uint32_t at) const {
  for (const auto& r : areas_)
    if (at >= r.first && at <= r.second) return r.second;
  return -1;
}

// Serves the request from one contiguous block, with bytes_[0] standing for address_, after at
// most one read of the target. The result may be shorter than count, and 0 means nothing is
// readable at the address, so callers must use the returned length.
uint32_t CCodeCache::Read(uint8_t* out, const TargetAddress& address, uint32_t count) {
  const uint32_t a = address.offset;
  const uint64_t cachedEnd = uint64_t(address_) + bytes_.size();
  const bool cached = !bytes_.empty() && a >= address_ && a < cachedEnd;
  // Enough cached: all of it, or up to what cannot be read.
  const bool enough = cached && (uint64_t(a) + count <= cachedEnd || blocked(cachedEnd));
  // A request running past the cached bytes reads on from their end.
  const uint64_t from = cached ? cachedEnd : a;
  if (!enough && !blocked(from)) {
    // blocked() has already refused addresses outside the areas, so areaEnd cannot give -1 here.
    const uint64_t limit = guard_ ? uint64_t(areaEnd(uint32_t(from))) : 0xFFFFFFFFull;
    // The limit is inclusive, hence the + 1: from 0x1FF0 in an area ending at 0x1FFF, at most 16
    // bytes are read.
    const uint32_t n = uint32_t(std::min<uint64_t>(kFill, limit - from + 1));
    std::vector<uint8_t> bytes(n);
    TargetAddress at = address;
    at.offset = uint32_t(from);
    uint32_t got = CodeTarget()->Read(at, n, bytes.data());
    if (got > n) got = 0;
    ++reads_;
    DebCountTargetRead(got);
    // The part that did not arrive is remembered, so later requests do not ask the target for it
    // again. At 64 ranges no more are added until Reset.
    if (got < n && unreadable_.size() < 64) unreadable_.push_back({uint32_t(from) + got, from + n});
    bytes.resize(got);
    // New bytes join the block only when they touch it: after its end here, or ending exactly at
    // its start below. Otherwise they replace it, as a gap would break the link between index and
    // address.
    if (!bytes_.empty() && from == cachedEnd) {
      bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    } else if (!bytes_.empty() && got && from + got == address_) {
      bytes_.insert(bytes_.begin(), bytes.begin(), bytes.end());
      address_ = a;
    } else {
      bytes_ = std::move(bytes);
      address_ = a;
    }
    if (bytes_.size() > kSize) {
      // Keep the kilobyte around the address just read.
      if (from == address_) bytes_.resize(kSize);
      else {
        const size_t drop = bytes_.size() - kSize;
        bytes_.erase(bytes_.begin(), bytes_.begin() + long(drop));
        // address_ moves by as many bytes as were dropped from the front, so each index still
        // matches its address.
        address_ += uint32_t(drop);
      }
    }
  }
  // Checked after the fill and the trimming, either of which may have left the requested address
  // outside the block; this also keeps the subtraction below from wrapping.
  if (bytes_.empty() || a < address_ || a - address_ >= bytes_.size()) return 0;
  const uint32_t have = uint32_t(std::min<uint64_t>(count, bytes_.size() - (a - address_)));
  std::memcpy(out, bytes_.data() + (a - address_), have);
  return have;
}

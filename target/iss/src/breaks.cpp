// The break list of the simulator.
#include <algorithm>
#include <cstring>
#include <new>

#include "kz_breaks.h"

namespace kz::iss {

// Keeps the break entries in list_, which owns them, and finds them by address through code_ and
// data_, whose maps hold raw pointers. Index enters or takes out an entry there and in the hash
// filters and counters, so an entry's key must not change while it is listed. The two slow checks
// count the hits of matching entries and set stopCode when a count meets its limit; RunStart
// clears the stop and the counts. Add and Remove bump generation_, by which the core notices that
// its fast pages are stale.
bool BreakList::Add(int kind, const uint32_t* request) {
  std::unique_ptr<Entry> e(new (std::nothrow) Entry);
  if (!e) return false;
  e->kind = kind;
  std::memcpy(e->w, request, sizeof e->w);
  e->w[0] = 1;
  Index(e.get(), +1);
  list_.push_back(std::move(e));
  ++generation_;
  return true;
}

void BreakList::Index(Entry* e, int delta) {
  bool code = e->kind == kCodeBreak;
  uint32_t key = code ? CodeKey(*e) : e->w[4];
  auto& map = code ? code_ : data_;
  uint16_t* filter = code ? codeFilter_ : dataFilter_;
  if (delta > 0) {
    map[key].push_back(e);
    ++filter[Hash(key)];
    if (code) ++codeCount_;
    if (!code) {
      ++dataCount_;
      ++dataPages_[key >> 16];
    }
    return;
  }
  auto it = map.find(key);
  if (it != map.end()) {
    auto& v = it->second;
    v.erase(std::find(v.begin(), v.end(), e));
    if (v.empty()) map.erase(it);
  }
  --filter[Hash(key)];
  if (code) --codeCount_;
  if (!code) {
    --dataCount_;
    if (--dataPages_[key >> 16] == 0) dataPages_.erase(key >> 16);
  }
}

void BreakList::Remove(size_t i) {
  // The raw pointers must leave the index before the erase below frees the entry.
  Index(list_[i].get(), -1);
  list_.erase(list_.begin() + long(i));
  ++generation_;
}

void BreakList::Cancel(int kind, const uint32_t* request, int mode) {
  // After a removal i stays, since the next entry has moved into its place; mode 1 ends at the
  // first match.
  for (size_t i = 0; i < list_.size();) {
    const Entry& e = *list_[i];
    if (e.kind == kind && e.w[1] == request[1] && (mode != 1 || e.w[4] == request[4])) {
      Remove(i);
      if (mode == 1) return;
      continue;
    }
    ++i;
  }
}

bool BreakList::HitCount(int kind, const uint32_t* request, uint32_t* out) const {
  for (const auto& p : list_) {
    if (p->kind == kind && p->w[1] == 0 && p->w[4] == request[4]) {
      out[0] = p->w[18];
      out[1] = p->w[19];
      out[2] = p->w[20];
      return true;
    }
  }
  return false;
}

void BreakList::RunStart() {
  stopCode = 0;
  for (auto& p : list_) p->w[19] = p->w[20] = 0;
}

bool BreakList::DataInPage(uint32_t page) const { return dataPages_.count(page) != 0; }

uint32_t BreakList::CheckCodeSlow(uint32_t pc) {
  Entry* slot[4] = {};
  auto it = code_.find(pc);
  if (it != code_.end()) {
    for (Entry* e : it->second) {
      if (e->w[0] != 1) continue;
      ++e->w[20];
      if (e->w[1] < 4) slot[e->w[1]] = e;
    }
  }
  // The hits above are counted even while an earlier stop is pending, and that stop is kept.
  if (stopCode) return stopCode;
  for (Entry* e : slot) {
    // With w[18] at 3 the third hit since RunStart stops; when several slots are due, the lowest
    // w[1] wins.
    if (e && e->w[20] == e->w[18]) {
      stopCode = 900;
      stopKind = int32_t(e->w[1]);
      return stopCode;
    }
  }
  return 0;
}

namespace {

uint64_t Word64(const uint32_t* w) { return (uint64_t(w[2]) << 32) | w[1]; }

bool ValueHolds(const uint32_t* w, int size, uint64_t value) {
  int32_t wantSize = int32_t(w[14]);
  // Size -1 is the byte-by-byte probe, which brings no value, so it meets only entries that
  // compare none.
  if (size == -1) return w[9] == 0 && wantSize == -1;
  if (size != wantSize) return false;
  if (w[9] == 0) return true;
  int s = std::clamp(size, 0, 3);
  static const uint64_t kMasks[] = {0xFF, 0xFFFF, 0xFFFFFFFF, ~uint64_t(0)};
  // Word64 skips the first word it is given: the mask is w[16] and w[17], the value w[11] and
  // w[12].
  uint64_t m = Word64(&w[15]) & kMasks[s];
  bool equal = (value & m) == (Word64(&w[10]) & m);
  return w[13] == 0 ? equal : !equal;
}

}  // namespace

uint32_t BreakList::CheckDataSlow(uint32_t address, int kind, int size, uint64_t value) {
  Entry* slot[4] = {};
  auto it = data_.find(address);
  if (it != data_.end()) {
    for (Entry* e : it->second) {
      if (e->w[0] != 1 || !(e->w[8] & uint32_t(kind)) || !ValueHolds(e->w, size, value)) continue;
      ++e->w[20];
      if (e->w[1] < 4) slot[e->w[1]] = e;
    }
  }
  if (stopCode) return stopCode;
  for (Entry* e : slot) {
    if (e && e->w[20] == e->w[18]) {
      stopCode = kind == 1 ? 901 : 902;
      stopKind = int32_t(e->w[1]);
      stopAddress[0] = e->w[4];
      stopAddress[1] = e->w[5];
      stopAddress[2] = e->w[6];
      return stopCode;
    }
  }
  return 0;
}

}  // namespace kz::iss

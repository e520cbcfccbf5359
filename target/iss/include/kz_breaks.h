// The simulator's break list: code and data breaks as the debugger sets them,
// checked with pass counts and hit slots. Breaks stay in the order they were set; lookups are indexed by
// address so that an access or an instruction without a break costs no walk.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kz::iss {

inline constexpr int kBreakRequestWords = 25;

enum BreakEntryKind : int { kCodeBreak = 1, kDataBreak = 2 };

class BreakList {
 public:
  struct Entry {
    int kind;
    uint32_t w[kBreakRequestWords];
  };

  // Appends a copy of the request (word 0 becomes 1); false when out of memory.
  bool Add(int kind, const uint32_t* request);
  // Mode 1: the first entry of the kind with equal words 1 and 4; else every
  // entry of the kind with equal word 1.
  void Cancel(int kind, const uint32_t* request, int mode);
  // Words 18, 19, 20 of the first ordinary break (word 1 = 0) at the address.
  bool HitCount(int kind, const uint32_t* request, uint32_t* out) const;
  // Start of a go or step: stop state and words 19 and 20 cleared.
  void RunStart();

  uint32_t CheckCode(uint32_t pc) {
    if (__builtin_expect(!codeCount_ || !codeFilter_[Hash(pc)], 1)) return stopCode;
    return CheckCodeSlow(pc);
  }
  // Access kind 1 read or 2 write; size code 0-3 or -1 for a single byte.
  uint32_t CheckData(uint32_t address, int kind, int size, uint64_t value) {
    if (!dataCount_ || !dataFilter_[Hash(address)]) return stopCode;
    return CheckDataSlow(address, kind, size, value);
  }
  bool AnyData() const { return dataCount_ != 0; }
  // Pages (address >> 16) that hold a data break.
  bool DataInPage(uint32_t page) const;
  size_t Count() const { return list_.size(); }
  uint32_t Generation() const { return generation_; }

  // Stop state.
  uint32_t stopCode = 0;
  int32_t stopKind = -1;
  uint32_t stopAddress[3] = {};

 private:
  static uint32_t Hash(uint32_t a) { return (a ^ (a >> 12)) & (kFilter - 1); }
  static uint32_t CodeKey(const Entry& e) { return e.w[21] == 1 ? e.w[4] - 4 * e.w[22] : e.w[4]; }
  uint32_t CheckCodeSlow(uint32_t pc);
  uint32_t CheckDataSlow(uint32_t address, int kind, int size, uint64_t value);
  void Index(Entry* e, int delta);
  void Remove(size_t i);

  static constexpr uint32_t kFilter = 4096;
  std::vector<std::unique_ptr<Entry>> list_;
  std::unordered_map<uint32_t, std::vector<Entry*>> code_, data_;
  std::unordered_map<uint32_t, uint32_t> dataPages_;
  uint16_t codeFilter_[kFilter] = {};
  uint16_t dataFilter_[kFilter] = {};
  uint32_t codeCount_ = 0, dataCount_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace kz::iss

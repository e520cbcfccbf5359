// The small value objects of the setup pages' number and text fields: a
// number in its radix with an optional range, a list of numbers of one
// radix, and a text with its maximum length.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kzprjmod {

class RadixValue {
 public:
  explicit RadixValue(int radix = 16, uint32_t value = 0) : radix_(radix), value_(value) {}
  // The number in its radix with the prefix.
  std::string Text() const;
  // 0 when the text was accepted and stored, else nonzero.
  int Parse(const std::string& text);
  void SetRange(uint32_t min, uint32_t max) { ranged_ = true, min_ = min, max_ = max; }
  // Passes without a range, or within [min, max] compared without sign.
  bool InRange() const { return !ranged_ || (value_ >= min_ && value_ <= max_); }
  bool ranged() const { return ranged_; }
  uint32_t value() const { return value_; }
  int radix() const { return radix_; }

 private:
  int radix_;
  uint32_t value_;
  bool ranged_ = false;
  uint32_t min_ = 0, max_ = 0;
};

class RadixValueList {
 public:
  explicit RadixValueList(int radix = 16) : radix_(radix) {}
  // The numbers' texts joined by ", ", cut to 2048 characters.
  std::string Text() const;
  // Emptied, then each ","-piece parsed and appended; an empty last piece
  // is ignored; the first other piece that fails ends it (nonzero).
  int Parse(const std::string& text);
  std::vector<uint32_t> values;

 private:
  int radix_;
};

struct LimitedText {
  std::string text;
  size_t max = 0;
  bool empty_allowed = true;
};

}  // namespace kzprjmod

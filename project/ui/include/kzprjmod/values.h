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

// A number with its text form: in a radix (16 unless set), with an
// optional range; as an address its text has the digits of the family's
// address width and a parsed value may not exceed the highest address.
class NumericValue {
 public:
  explicit NumericValue(uint32_t value = 0, int flag = 0) : value_(value), flag_(flag) {}
  void SetValue(uint32_t v) { value_ = v; }
  uint32_t GetValue() const { return value_; }
  void SetRadix(int radix) { radix_ = radix; }
  int radix() const { return radix_; }
  int flag() const { return flag_; }
  void SetRange(uint32_t min, uint32_t max) { ranged_ = true, min_ = min, max_ = max; }
  // An address of the family: its highest address (family information
  // item 7) and its width in bits.
  void SetAddress(uint32_t highest, int address_bits) { address_ = true, highest_ = highest, bits_ = address_bits; }
  bool address() const { return address_; }
  // 0 stored; -1 not a number, or an address above the highest.
  int Parse(const std::string& text);
  // As Parse; then 1 when the range check is on and the value is outside
  // it, else 0. The value is given back in every case.
  int ParseAndCheck(const std::string& text, uint32_t& out);
  // 0 without a range or within it, else -1.
  int RangeCheck() const { return !ranged_ || (value_ >= min_ && value_ <= max_) ? 0 : -1; }
  // The value with its radix prefix (an address with all its digits).
  std::string Format() const;
  void FormatAppend(std::string& out) const { out += Format(); }
  int element_size = 4;

 private:
  uint32_t value_;
  int flag_;
  int radix_ = 16;
  bool address_ = false;
  uint32_t highest_ = 0xFFFFFFFFu;
  int bits_ = 32;
  bool ranged_ = false;
  uint32_t min_ = 0, max_ = 0xFFFFFFFFu;
};

// Values of one element size (1, 2 or 4 bytes), read in radix 16.
class NumericValueList {
 public:
  explicit NumericValueList(int element_size = 4) : element_size(element_size) {}
  // Emptied, then every ","-piece parsed as a NumericValue and appended;
  // the piece after the last "," only when not empty; the first piece that
  // does not parse (an empty one among them) ends it with its error.
  int Parse(const std::string& text);
  void SetBytes(const uint8_t* data, int count);
  void SetWords(const uint16_t* data, int count);
  void SetLongs(const uint32_t* data, int count);
  void Add(uint32_t v) { values.push_back(v); }
  // Removes and gives the first value (false when empty).
  bool TakeFirst(uint32_t& v);
  int CopyBytes(uint8_t* out, int capacity) const;
  int CopyWords(uint16_t* out, int capacity) const;
  int CopyLongs(uint32_t* out, int capacity) const;
  // The elements joined by ", ", cut to 2048 characters.
  std::string Format() const;
  int element_size;
  std::vector<uint32_t> values;
};

// 0 when start <= end <= highest; else after its message 3 (E4421W, start
// above end), 1 (start above highest) or 2 (end above highest), both with
// E4420W naming the highest address.
int CheckAddressRange(uint32_t start, uint32_t end, uint32_t highest);

struct LimitedText {
  std::string text;
  size_t max = 0;
  bool empty_allowed = true;
};

}  // namespace kzprjmod

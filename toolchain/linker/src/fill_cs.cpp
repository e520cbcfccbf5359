// -fill and -cs: reading their values into fill areas and check sums, and
// computing the check sums (SUM16, SUM32, CRC16, CRC32) over the image. The
// image is read in bounded windows, so a range of any size costs a fixed
// amount of memory.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "kzlink/output.h"
#include "kzlink/state.h"
#include "option_values.h"

namespace kzlink {

namespace {

// 0 with the number in v, else the message: 938 for a stray character
// (and an empty text), 939 when it does not fit in 32 bits.
uint32_t read_number(std::string_view t, uint32_t& v) {
  // 64 bits let an overflow be seen before it wraps: 4294967295 is accepted and 4294967296 gives
  // 939. A bare "0x" is too short to count as hexadecimal, so its x is a stray character and gives
  // 938. v is written only on success.
  uint64_t n = 0;
  bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
  if (hex) t.remove_prefix(2);
  if (t.empty()) return 938;
  for (char ch : t) {
    int d;
    if (ch >= '0' && ch <= '9')
      d = ch - '0';
    else if (hex && ch >= 'a' && ch <= 'f')
      d = ch - 'a' + 10;
    else if (hex && ch >= 'A' && ch <= 'F')
      d = ch - 'A' + 10;
    else
      return 938;
    n = n * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    if (n > 0xFFFFFFFFu) return 939;
  }
  v = static_cast<uint32_t>(n);
  return 0;
}

// Splits at the first of the separators: the part before, and the rest
// after the separator (sep holds the one met, or 0 at the end).
std::string_view take(std::string_view& rest, std::string_view separators, char* sep = nullptr) {
  // With separator "/", the text "0/FF,12" yields "0", sets sep to '/' and leaves "FF,12". Without
  // a separator the whole text is the part and rest becomes empty, so only sep tells a trailing
  // separator from the end of the text.
  size_t at = rest.find_first_of(separators);
  std::string_view part = rest.substr(0, at);
  if (sep) *sep = at == std::string_view::npos ? 0 : rest[at];
  rest = at == std::string_view::npos ? std::string_view{} : rest.substr(at + 1);
  return part;
}


// Mirrors the low width bits and drops the ones above: 0x01 at width 8 becomes 0x80, and 0x8005 at
// width 16 becomes 0xA001.
uint32_t reflect_bits(uint32_t v, uint32_t width) {
  uint32_t r = 0;
  for (uint32_t i = 0; i < width; ++i)
    if (v & (1u << i)) r |= 1u << (width - 1 - i);
  return r;
}

// Width 32 is handled apart because shifting a 32-bit value by 32 is undefined.
uint32_t width_mask(uint32_t width) { return width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1; }

}  // namespace

// ---- -fill start/end,value[/size][/order] --------------------------------------------

bool parse_fill_option(const char* value, const std::string& option_text) {
  auto fail = [&](uint32_t number) {
    link_report(number, option_text.c_str());
    return false;
  };
  std::string_view rest = value ? value : "";
  char sep = 0;
  std::string_view start_t = take(rest, "/", &sep);
  if (start_t.empty() || sep != '/') return fail(937);
  std::string_view end_t = take(rest, ",", &sep);
  if (end_t.empty() || sep != ',') return fail(937);
  std::string_view value_t = take(rest, "/", &sep);
  if (value_t.empty()) return fail(937);

  // The area is built locally and stored only after every check has passed. "0x100/0x1FF,0xFF/8"
  // gives start 256, end 511, value 255 and 8-bit units.
  FillArea area;
  if (uint32_t m = read_number(start_t, area.start)) return fail(m);
  if (uint32_t m = read_number(end_t, area.end)) return fail(m);
  if (uint32_t m = read_number(value_t, area.value)) return fail(m);

  // A part that begins with a digit is a size and any other is an order, so "/16/L" and "/L/16"
  // mean the same. A second size or a second order gives 937.
  bool have_size = false, have_order = false;
  while (sep == '/') {
    std::string_view part = take(rest, "/", &sep);
    if (part.empty()) return fail(937);
    if (is_digit(part[0])) {
      if (have_size) return fail(937);
      have_size = true;
      if (part == "8")
        area.unit_bits = 8;
      else if (part == "16")
        area.unit_bits = 16;
      else if (part == "32")
        area.unit_bits = 32;
      else
        return fail(937);
    } else {
      if (have_order) return fail(937);
      have_order = true;
      if (part == "B") area.little_endian = false;
      if (part == "L") area.little_endian = true;
    }
  }
  if (area.end < area.start) return fail(937);
  // The value can be checked only now, because the size that limits it comes later in the text:
  // 0x1FF with size 8 gives 939.
  if ((area.unit_bits == 8 && area.value > 0xFF) || (area.unit_bits == 16 && area.value > 0xFFFF)) return fail(939);
  g_link.opt.fill_areas.push_back(area);
  return true;
}

// ---- -cs range[,range...],kind[=parameter][:initial/reflection/final][,item...] --------

bool parse_check_sum_option(const char* value, const std::string& option_text) {
  // Any error ends the run before linking.
  auto fail = [&](uint32_t number) {
    link_report(number, option_text.c_str());
    if (g_link.msg.exit_status < 3) g_link.msg.exit_status = 3;
    return false;
  };
  std::string_view rest = value ? value : "";
  CheckSum cs;
  char sep = 0;
  // At least one range is required. After its comma a digit announces another range, since the
  // kind words begin with a letter: "0/15,32/47,SUM16" gives two ranges and then the kind.
  do {
    std::string_view start_t = take(rest, "/", &sep);
    if (start_t.empty() || sep != '/') return fail(937);
    std::string_view end_t = take(rest, ",", &sep);
    if (end_t.empty() || sep != ',') return fail(937);
    CheckSumRange r{};
    if (uint32_t m = read_number(start_t, r.start)) return fail(m);
    if (uint32_t m = read_number(end_t, r.end)) return fail(m);
    if (r.end < r.start) return fail(937);
    cs.ranges.push_back(r);
  } while (!rest.empty() && is_digit(rest[0]));

  std::string_view kind_t = take(rest, ",", &sep);
  bool items = sep == ',';
  std::string_view kind_rest = kind_t;
  char ksep = 0;
  // The kind is first cut out up to the next comma and only then split at '=' or ':', so rest
  // still holds the items that follow it.
  std::string_view word = take(kind_rest, "=:", &ksep);
  static constexpr std::string_view kKinds[] = {"SUM16", "SUM32", "CRC16", "CRC32"};
  auto found = std::find(std::begin(kKinds), std::end(kKinds), word);
  if (found == std::end(kKinds)) return fail(937);
  // The position in kKinds becomes the kind, so the table has to keep the order of the kind
  // constants, with both CRC kinds last for the test on the next line.
  cs.kind = static_cast<uint8_t>(found - std::begin(kKinds));
  bool crc = cs.kind >= kCrc16;

  // These defaults have to be in place before the '=' and ':' parts are read, as those parts
  // overwrite them one by one.
  if (crc) {
    cs.parameter = cs.kind == kCrc16 ? 0x8005u : 0x04C11DB7u;
    cs.initial = cs.kind == kCrc16 ? 0xFFFFu : 0xFFFFFFFFu;
    cs.reflect = true;
    cs.final_xor = cs.kind == kCrc16 ? 0 : 0xFFFFFFFFu;
  }
  if (ksep == '=') {
    std::string_view param = take(kind_rest, ":", &ksep);
    if (crc) {
      // read_number answers 938 for an empty text; here an empty parameter counts as a malformed
      // option and gives 937 instead.
      if (uint32_t m = read_number(param, cs.parameter)) return fail(m == 938 && param.empty() ? 937 : m);
      if (cs.kind == kCrc16 && cs.parameter > 0xFFFF) return fail(939);
    } else if (param == "0" || param == "1" || param == "2") {
      // result() applies this digit: 0 keeps the sum, 1 inverts its bits and 2 negates it.
      cs.parameter = static_cast<uint32_t>(param[0] - '0');
    } else {
      return fail(937);
    }
  }
  if (ksep == ':') {
    char s1 = 0, s2 = 0;
    std::string_view init_t = take(kind_rest, "/", &s1);
    std::string_view refl_t = take(kind_rest, "/", &s2);
    std::string_view final_t = kind_rest;
    if (s1 != '/' || s2 != '/' || init_t.empty() || final_t.empty()) return fail(937);
    uint32_t init = 0, fin = 0;
    if (uint32_t m = read_number(init_t, init)) return fail(m);
    if (refl_t != "ON" && refl_t != "OFF") return fail(937);
    if (uint32_t m = read_number(final_t, fin)) return fail(m);
    // For the two SUM kinds the three parts are checked for their form and then dropped.
    if (crc) {
      cs.initial = init;
      cs.reflect = refl_t == "ON";
      cs.final_xor = fin;
    }
  }

  bool have_address = false, have_fill = false;
  // The items may come in either order, with at most one address and one fill byte. A trailing
  // comma leads to an empty item and gives 937.
  while (items) {
    char isep = 0;
    std::string_view item = take(rest, ",", &isep);
    items = isep == ',';
    if (item.empty()) return fail(937);
    if (item[0] == '@') {
      if (have_address) return fail(937);
      have_address = true;
      item.remove_prefix(1);
      cs.little_endian = false;
      // The order letter is recognised by a slash in the second place from the end: "@0x1000/L"
      // stores little endian and leaves "0x1000" as the number. A slash anywhere else gives 937.
      if (item.size() >= 2 && item[item.size() - 2] == '/') {
        char order = item.back();
        if (order != 'B' && order != 'L') return fail(937);
        cs.little_endian = order == 'L';
        item.remove_suffix(2);
      } else if (item.find('/') != std::string_view::npos) {
        return fail(937);
      }
      if (item.empty()) return fail(937);
      if (uint32_t m = read_number(item, cs.address)) return fail(m);
      // The limit keeps the whole stored result inside the 32-bit address space: two bytes at
      // 0xFFFFFFFE end exactly at 0xFFFFFFFF.
      uint32_t limit = check_sum_width(cs) == 2 ? 0xFFFFFFFEu : 0xFFFFFFFCu;
      if (cs.address > limit) return fail(939);
      cs.store = true;
    } else {
      if (have_fill) return fail(937);
      have_fill = true;
      uint32_t fill = 0;
      if (uint32_t m = read_number(item, fill)) return fail(m);
      if (fill > 255) return fail(939);
      cs.fill = static_cast<uint8_t>(fill);
    }
  }
  g_link.opt.check_sums.push_back(std::move(cs));
  return true;
}

// ---- Computation -----------------------------------------------------------------------

CheckSumEngine::CheckSumEngine(const CheckSum& c) : c_(c), width_(c.kind == kCrc16 ? 16 : 32) {
  std::memset(table_, 0, sizeof table_);
  if (c.kind < kCrc16) return;
  uint32_t mask = width_mask(width_);
  uint32_t top = 1u << (width_ - 1);
  // Each entry is the remainder of one index byte, worked out from the top bit down. For reflected
  // CRCs the index and the result are mirrored, to suit the right-shifting loop in feed.
  // Unreflected CRC16 with 0x8005 and i = 1 starts at 0x0100, carries only in the eighth step and
  // gives 0x8005.
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t v = c.reflect ? reflect_bits(i, 8) : i;
    v <<= width_ - 8;
    for (int k = 0; k < 8; ++k) {
      bool carry = v & top;
      v <<= 1;
      if (carry) v ^= c.parameter;
    }
    if (c.reflect) v = reflect_bits(v & mask, width_);
    table_[i] = v & mask;
  }
  // A reflected CRC keeps its register mirrored, so the initial value is mirrored too: 0x0001 at
  // width 16 starts as 0x8000.
  value_ = c.reflect ? reflect_bits(c.initial & mask, width_) : c.initial;
}

// The state carries over from call to call, so the way a range is cut into windows does not change
// the result.
void CheckSumEngine::feed(const uint8_t* bytes, size_t count) {
  switch (c_.kind) {
    case kSum16:
    case kSum32:
      for (size_t i = 0; i < count; ++i) sum_ += bytes[i];
      break;
    default:
      if (c_.reflect) {
        for (size_t i = 0; i < count; ++i) value_ = (value_ >> 8) ^ table_[(value_ ^ bytes[i]) & 0xFF];
      } else {
        uint32_t shift = width_ - 8;
        // For CRC16 the left shift pushes old bits above bit 15, but the 0xFF mask on the index
        // keeps them from affecting the lookup.
        for (size_t i = 0; i < count; ++i) value_ = (value_ << 8) ^ table_[(bytes[i] ^ (value_ >> shift)) & 0xFF];
      }
      break;
  }
}

void CheckSumEngine::end_range() {
  // Drops the surplus high bits of a CRC16 without resetting the register, so several ranges are
  // computed as one continuous stream.
  if (c_.kind == kCrc16) value_ &= 0xFFFF;
}

uint32_t CheckSumEngine::result() const {
  auto form = [&](uint32_t v, uint32_t mask) {
    // A 16-bit sum of 0x1234 gives 0xEDCB for parameter 1 and 0xEDCC for parameter 2.
    if (c_.parameter == 1) return ~v & mask;
    if (c_.parameter == 2) return (0u - v) & mask;
    return v & mask;
  };
  switch (c_.kind) {
    case kSum16: return form(sum_ & 0xFFFF, 0xFFFF);
    case kSum32: return form(sum_, 0xFFFFFFFFu);
    case kCrc16: return ((value_ & 0xFFFF) ^ c_.final_xor) & 0xFFFF;
    default: return value_ ^ c_.final_xor;
  }
}

void compute_check_sums(std::vector<CheckSum>& sums, ImageReader reader, void* context) {
  constexpr uint32_t kWindow = 1u << 20;
  std::vector<uint8_t> window;
  for (CheckSum& c : sums) {
    CheckSumEngine engine(c);
    for (const CheckSumRange& r : c.ranges) {
      uint64_t at = r.start;
      // Ranges include their last byte. With 64 bits an end of 0xFFFFFFFF becomes 0x100000000; in
      // 32 bits it would wrap to 0 and the loop would not run.
      uint64_t end = static_cast<uint64_t>(r.end) + 1;
      while (at < end) {
        uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(kWindow, end - at));
        // The window is zeroed before each read, so bytes that the reader leaves alone count as 0
        // and not as data of the previous window.
        window.assign(n, 0);
        reader(context, static_cast<uint32_t>(at), n, window.data());
        engine.feed(window.data(), n);
        at += n;
        link_check_interrupt();
      }
      engine.end_range();
    }
    c.result = engine.result();
  }
}

}  // namespace kzlink

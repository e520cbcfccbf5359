// The debug-information listings of an absolute list: the ROM/RAM listing
// (one line per symbol of the unit with its final address, its initial
// value from the load module, a kind letter and RAM or ROM) and the array
// listing (one line per element and member of every variable of an array,
// structure or union type). They stand in front of the unit's source
// listing and share its page frame.
#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "als_internal.h"

namespace kzlink::als {

namespace {


constexpr size_t kNameField = 20;   // a longer name gets a line of its own
constexpr size_t kLineRoom = 2009;  // indices and member names stop here
constexpr uint32_t kDepthLimit = 8;

constexpr const char* kHeadRomRam[2] = {"NAME                 ADDRESS   VALUE         KIND MEMORY",
                                        "ADDRESS   NAME                 VALUE         KIND MEMORY"};
constexpr const char* kHeadArray[2] = {"NAME                 ADDRESS   VALUE", "ADDRESS   NAME                 VALUE"};



const std::string kBlankValue(8, ' ');

// Big-endian bytes of the final image: false when one is not there.
bool image_bytes(uint32_t address, uint32_t n, uint8_t* out) {
  for (uint32_t i = 0; i < n; ++i)
    if (!text_byte(address + i, out[i])) return false;
  return true;
}

uint64_t big_endian(const uint8_t* b, uint32_t n) {
  uint64_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v = v << 8 | b[i];
  return v;
}

// The value text of a basic type at address (8 blanks when the type has no
// format or the bytes are not in the image). With a bit field, bit_offset
// (from the most significant bit of its storage unit) and bit_width.
std::string format_value(uint32_t address, uint32_t type, bool array_forms, uint32_t bit_offset = 255,
                         uint32_t bit_width = 0) {
  uint32_t t = type & ~OMF_BASIC_TYPE_BIT;
  if (!(type & OMF_BASIC_TYPE_BIT)) return kBlankValue;
  struct Form {
    uint32_t bytes;
    bool is_signed;
    char kind;  // 'i' integer, 'f' float, 'd' double
  } f{};
  switch (t) {
    case 1: f = {1, true, 'i'}; break;
    case 14: if (!array_forms) return kBlankValue; f = {1, true, 'i'}; break;
    case 2: f = {1, false, 'i'}; break;
    case 3: f = {2, true, 'i'}; break;
    case 4: f = {2, false, 'i'}; break;
    case 5: case 7: f = {4, true, 'i'}; break;
    case 16: if (!array_forms) return kBlankValue; f = {4, true, 'i'}; break;
    case 6: case 8: f = {4, false, 'i'}; break;
    case 17: if (!array_forms) return kBlankValue; f = {4, false, 'i'}; break;
    case 11: f = {4, false, 'f'}; break;
    case 12: case 13: f = {8, false, 'd'}; break;
    default: return kBlankValue;
  }
  uint8_t b[8];
  if (!image_bytes(address, f.bytes, b)) return kBlankValue;
  char text[64];
  if (f.kind == 'f') {
    uint32_t bits = static_cast<uint32_t>(big_endian(b, 4));
    float v;
    std::memcpy(&v, &bits, 4);
    std::snprintf(text, sizeof text, "%E", static_cast<double>(v));
    return text;
  }
  if (f.kind == 'd') {
    uint64_t bits = big_endian(b, 8);
    double v;
    std::memcpy(&v, &bits, 8);
    std::snprintf(text, sizeof text, "%E", v);
    return text;
  }
  uint64_t raw = big_endian(b, f.bytes);
  uint32_t bits = f.bytes * 8;
  if (bit_offset != 255 && bit_width > 0 && bit_offset + bit_width <= bits) {
    raw = (raw >> (bits - bit_offset - bit_width)) & ((uint64_t{1} << bit_width) - 1);
    bits = bit_width;
  }
  if (f.is_signed) {
    int64_t v = static_cast<int64_t>(raw);
    if (bits < 64 && (raw >> (bits - 1)) & 1) v -= int64_t{1} << bits;
    std::snprintf(text, sizeof text, "%8" PRId64, v);
  } else {
    std::snprintf(text, sizeof text, "%8" PRIu64, raw);
  }
  return text;
}

class Listings {
 public:
  explicit Listings(UnitList& list) : list_(list), a_(*g_als) {
    address_first_ = g_link.opt.abs_sort_by_address;
    size_t paren = list.source_title.find('(');
    if (paren != std::string::npos) suffix_ = list.source_title.substr(paren);
  }

  int run() {
    int r = rom_ram();
    if (r) return r;
    return arrays();
  }

 private:
  // ---- Pages ----

  // Lines are written as composed: a value or memory field of blanks stays.
  int put(const std::string& line) { return list_.put(line); }

  int first_page() {
    list_.listing_written = true;
    int r;
    if ((r = put(title_)) || (r = put("")) || (r = put(heading_)) || (r = put(""))) return r;
    return 0;
  }

  int new_page() {
    list_.lines_on_page = 0;
    ++list_.page;
    std::string rule = list_.rule;
    if (rule.empty() || rule[0] != '\f') rule.insert(rule.begin(), '\f');
    int r;
    if ((r = put(rule)) || (r = put(list_.heading_line(list_.page)))) return r;
    return first_page();
  }

  int page_check() {
    if (list_.page_length != 0 && list_.lines_on_page >= list_.page_length) return new_page();
    return 0;
  }

  // A listing line, after the page check.
  int line(const std::string& text) {
    int r = page_check();
    return r ? r : put(text);
  }

  // ---- Symbols ----

  const SymbolRow& row(uint32_t n) const { return *tables().symbols.row(n); }
  static uint32_t kind_of(const SymbolRow& s) { return (s.kind >> 8) & 0xF; }
  static bool user_type(const SymbolRow& s) { return (s.kind & 0x8000) != 0; }
  static uint32_t pointer_level(const SymbolRow& s) { return (s.kind >> 12) & 3; }

  // How far the bytes of a symbol's section lie from its run address (a
  // section with a ROM image keeps them at the image).
  uint32_t image_delta(const SymbolRow& s) const {
    if (s.unit_section_row < 0) return 0;
    const UnitSectionRow* us = tables().unit_sections.row(static_cast<uint32_t>(s.unit_section_row));
    if (!us || us->link < 0) return 0;
    const UnitSectionRow* image = tables().unit_sections.row(static_cast<uint32_t>(us->link));
    return image ? image->address - us->address : 0;
  }

  // ---- ROM/RAM listing ----

  int rom_ram() {
    title_ = std::string("- ROM/RAM LISTING - ") + suffix_;
    heading_ = kHeadRomRam[address_first_];
    auto [from, to] = std::equal_range(a_.order.begin(), a_.order.end(), OrderItem{list_.unit_row, 0},
                                       [](const OrderItem& x, const OrderItem& y) { return x.unit < y.unit; });
    int r;
    for (auto it = from; it != to; ++it) {
      if (it == from && (r = first_page())) return r;
      if ((r = page_check()) || (r = rom_ram_entry(row(it->symbol)))) return r;
    }
    return 0;
  }

  int rom_ram_entry(const SymbolRow& s) {
    std::string value = kBlankValue;
    if (kind_of(s) == 1 && !user_type(s) && pointer_level(s) == 0) {
      uint32_t at = s.value + image_delta(s);
      if (text_holds(at)) {
        if (s.basic_size == 0) return internal_error(310);
        value = format_value(at, s.type, false);
      }
    }
    const char* letter = " ";
    switch (kind_of(s)) {
      case 0: letter = "F"; break;
      case 1: letter = user_type(s) ? "T" : "L"; break;
      case 6: letter = "E"; break;
      default: break;
    }
    const char* memory = s.section_attribute == 1 ? "RAM" : s.section_attribute == 0 ? "ROM" : "   ";
    std::string name = s.name ? s.name : "";
    std::string l;
    int r;
    if (name.size() > kNameField) {
      std::string first = address_first_ ? hex8(s.value) + "  " + name : name;
      if ((r = put(first)) || (r = page_check())) return r;
      l.assign(address_first_ ? 31 : 21, ' ');
      if (!address_first_) put_at(l, 21, hex8(s.value));
    } else if (address_first_) {
      put_at(l, 0, hex8(s.value));
      put_at(l, 10, name);
    } else {
      put_at(l, 0, name);
      put_at(l, 21, hex8(s.value));
    }
    put_at(l, 31, value);
    put_at(l, 45, letter);
    put_at(l, 50, memory);
    return put(l);
  }

  // ---- Array listing ----

  // What a line of the walk stands for: an entry's symbol or a member.
  struct Item {
    uint32_t type;
    uint32_t size;        // basic size, or bits of a bit field
    uint32_t bit_offset;  // 255: not a bit field
    bool pointer;
    const TypeScope* scope;
    const std::vector<Dimension>* dims;
  };

  const TypeScope* scope_of(uint32_t type) const {
    for (const TypeScope& s : a_.scopes)
      if (s.unit == list_.unit_row && s.type == type) return &s;
    return nullptr;
  }

  static uint32_t count_of(const Dimension& d) { return d.high == kOpenBound ? 1 : d.high + 1; }

  // Bytes of one element of the item once its dimensions from k on are
  // walked.
  uint64_t element_size(const Item& it, size_t k) const {
    uint64_t size = it.pointer ? 4 : it.scope ? it.scope->size : it.size;
    for (size_t i = k; i < it.dims->size(); ++i) size *= count_of((*it.dims)[i]);
    return size;
  }

  int element_line(const std::string& name, uint32_t address, const std::string& value) {
    int r;
    if (name.size() > kNameField) {
      // The name in pieces of the page width, then the rest of the entry.
      size_t width = std::max<size_t>(list_.page_width, 11);
      if (address_first_) {
        size_t piece = width - 10;
        for (size_t p = 0; p < name.size(); p += piece) {
          std::string l = p == 0 ? hex8(address) + "  " : std::string(10, ' ');
          l += name.substr(p, piece);
          if ((r = line(l))) return r;
        }
        if (value != kBlankValue) {
          std::string l(31, ' ');
          put_at(l, 31, value);
          return line(l);
        }
        return 0;
      }
      for (size_t p = 0; p < name.size(); p += width)
        if ((r = line(name.substr(p, width)))) return r;
      std::string l(21, ' ');
      put_at(l, 21, hex8(address));
      put_at(l, 31, value);
      return line(l);
    }
    std::string l;
    if (address_first_) {
      put_at(l, 0, hex8(address) + " ");
      put_at(l, 10, name);
    } else {
      put_at(l, 0, name);
      put_at(l, 21, hex8(address));
    }
    put_at(l, 31, value);
    return line(l);
  }

  std::string value_of(const Item& it, uint32_t address) const {
    if (!values_ || it.pointer) return kBlankValue;
    return format_value(address + delta_, it.type, true, it.bit_offset, it.size);
  }

  // The dimensions of the item from k on, then its elements.
  int walk(const Item& it, const std::string& name, uint32_t address, size_t k, uint32_t depth) {
    if (k == it.dims->size()) return element(it, name, address, depth);
    const Dimension& d = (*it.dims)[k];
    uint32_t n = count_of(d);
    uint64_t step = element_size(it, k + 1);
    for (uint32_t i = 0; i < n; ++i) {
      link_check_interrupt();
      std::string indexed = name;
      if (indexed.size() < kLineRoom) {
        char text[24];
        if (d.high == kOpenBound)
          std::snprintf(text, sizeof text, "[ ]");
        else
          std::snprintf(text, sizeof text, "[%" PRIu32 "]", i);
        indexed += text;
      }
      uint32_t at = static_cast<uint32_t>(address + i * step);
      int r;
      if (depth + 1 >= kDepthLimit && k + 1 < it.dims->size()) {
        if ((r = element_line(indexed, at, kBlankValue))) return r;
        continue;
      }
      if ((r = walk(it, indexed, at, k + 1, depth + 1))) return r;
    }
    return 0;
  }

  int element(const Item& it, const std::string& name, uint32_t address, uint32_t depth) {
    if (!it.scope || it.pointer) return element_line(name, address, value_of(it, address));
    for (const Member& m : it.scope->members) {
      const SymbolRow& ms = row(m.symbol);
      std::string member_name = name;
      if (member_name.size() < kLineRoom) member_name += std::string(".") + (ms.name ? ms.name : "");
      uint32_t at = it.scope->member_class == 2 ? address : address + ms.value;
      Item mi{m.type, ms.basic_size, ms.initial_value, pointer_level(ms) > 0, nullptr, &m.dims};
      bool bit_field = (ms.kind & 0xFF) == 2 && ms.initial_value != 255;
      if (bit_field) mi.size = m.size;
      if (!(m.type & OMF_BASIC_TYPE_BIT) && m.type > 15) {
        const TypeScope* s = scope_of(m.type);
        if (s && s->member_class == 3) {
          mi.type = OMF_BASIC_TYPE_BIT | 5;
          mi.size = 4;
        } else {
          mi.scope = s;
        }
      }
      int r;
      if (mi.scope && !mi.pointer && depth + 1 < kDepthLimit)
        r = walk(mi, member_name, at, 0, depth + 1);
      else
        r = element_line(member_name, at, value_of(mi, at));
      if (r) return r;
    }
    return 0;
  }

  int arrays() {
    title_ = std::string("- ARRAY LISTING - ") + suffix_;
    heading_ = kHeadArray[address_first_];
    bool first = true;
    for (const LocalEntry& e : a_.locals) {
      if (e.unit != list_.unit_row) continue;
      const SymbolRow& s = row(e.symbol);
      if (kind_of(s) == 0 || (e.scope && e.scope->member_class == 3)) continue;
      bool pointer = pointer_level(s) > 0;
      if (!e.scope && e.dims.empty() && pointer) continue;
      int r;
      if (first) {
        first = false;
        if ((r = list_.listing_written ? new_page() : first_page())) return r;
      }
      delta_ = image_delta(s);
      values_ = text_holds(s.value + delta_);
      Item it{s.type, s.basic_size, 255, pointer, e.scope, &e.dims};
      if ((r = walk(it, s.name ? s.name : "", s.value, 0, 1))) return r;
    }
    return 0;
  }

  UnitList& list_;
  AlsRun& a_;
  bool address_first_ = false;
  std::string suffix_;
  std::string title_, heading_;
  bool values_ = false;
  uint32_t delta_ = 0;
};

}  // namespace

int als_write_debug_listings(UnitList& list) {
  Listings l(list);
  return l.run();
}

}  // namespace kzlink::als

// The merged text of an absolute load module: collected pieces sorted by
// address and joined into blocks (adjacent, or within a piece's alignment
// gap), each block's bytes rendered on demand from its pieces (later pieces
// win where they overlap, gaps take the pad byte), and the stored check
// sums laid over them.
#include <algorithm>
#include <cstring>

#include "kzlink/output.h"
#include "link_internal.h"

namespace kzlink {

std::vector<TextBlock> merge_text_pieces(std::vector<TextPiece>& pieces, bool generated) {
  // Sorted by address, unit and section, equal pieces kept in their order:
  // the keys are sorted with the position as the last key, and each piece
  // is then moved once.
  struct Key {
    uint32_t address, unit, section, at;
    bool operator<(const Key& o) const {
      if (address != o.address) return address < o.address;
      if (unit != o.unit) return unit < o.unit;
      if (section != o.section) return section < o.section;
      return at < o.at;
    }
  };
  std::vector<Key> keys(pieces.size());
  for (size_t i = 0; i < pieces.size(); ++i)
    keys[i] = {pieces[i].address, pieces[i].unit, pieces[i].section, static_cast<uint32_t>(i)};
  if (!std::is_sorted(keys.begin(), keys.end())) {
    std::sort(keys.begin(), keys.end());
    std::vector<TextPiece> sorted;
    sorted.reserve(pieces.size());
    for (const Key& k : keys) sorted.push_back(std::move(pieces[k.at]));
    pieces.swap(sorted);
  }
  std::vector<TextBlock> blocks;
  uint8_t attributes = 0;
  for (TextPiece& p : pieces) {
    if (!blocks.empty()) {
      TextBlock& b = blocks.back();
      uint64_t after = static_cast<uint64_t>(b.end) + 1;
      bool same = p.attributes == attributes;
      bool adjacent = p.address >= b.start && p.address <= after;
      bool in_gap = p.alignment > 1 && p.address <= align_up(after, p.alignment);
      if ((adjacent && (generated || same)) || (in_gap && same)) {
        b.end = std::max(b.end, p.last);
        b.pieces.push_back(&p);
        p.block = static_cast<uint32_t>(blocks.size() - 1);
        continue;
      }
    }
    TextBlock& b = blocks.emplace_back();
    b.start = p.address;
    b.end = p.last;
    b.unit = p.unit;
    b.section = p.section;
    b.source = p.source;
    b.section_address = p.section_address;
    b.pieces.push_back(&p);
    attributes = p.attributes;
    p.block = static_cast<uint32_t>(blocks.size() - 1);
  }
  auto earlier = [](const TextPiece* x, const TextPiece* y) { return x->sequence < y->sequence; };
  for (TextBlock& b : blocks)
    if (!std::is_sorted(b.pieces.begin(), b.pieces.end(), earlier))
      std::stable_sort(b.pieces.begin(), b.pieces.end(), earlier);
  return blocks;
}

void render_block(const TextBlock& b, uint32_t from, uint32_t count, uint8_t pad, uint8_t* out) {
  if (count == 0) return;
  std::memset(out, pad, count);
  uint64_t lo = from, hi = static_cast<uint64_t>(from) + count - 1;
  for (const TextPiece* p : b.pieces) {
    if (p->last < lo || p->address > hi) continue;
    uint64_t s = std::max<uint64_t>(lo, p->address), e = std::min<uint64_t>(hi, p->last);
    uint8_t* dst = out + (s - lo);
    size_t n = static_cast<size_t>(e - s + 1);
    if (p->pattern) {
      for (size_t i = 0; i < n; ++i) dst[i] = p->pattern_bytes[(s + i) % 4];
    } else {
      std::memcpy(dst, p->bytes.data() + (s - p->address), n);
    }
  }
  for (const auto& [at, bytes] : b.patches)
    for (size_t i = 0; i < bytes.size(); ++i) {
      uint64_t x = static_cast<uint64_t>(at) + i;
      if (x >= lo && x <= hi) out[x - lo] = bytes[i];
    }
}

bool store_check_sums(std::vector<TextBlock>& blocks, const std::vector<CheckSum>& sums) {
  bool ok = true;
  for (const CheckSum& c : sums) {
    if (!c.store) continue;
    uint32_t w = check_sum_width(c);
    uint64_t last = static_cast<uint64_t>(c.address) + w - 1;
    auto holder = std::find_if(blocks.begin(), blocks.end(),
                               [&](const TextBlock& b) { return b.start <= c.address && last <= b.end; });
    if (holder == blocks.end()) {
      link_report(4705);
      ok = false;
      continue;
    }
    std::vector<uint8_t> bytes(w);
    for (uint32_t i = 0; i < w; ++i) {
      uint32_t shift = 8 * (c.little_endian ? i : w - 1 - i);
      bytes[i] = static_cast<uint8_t>(c.result >> shift);
    }
    holder->patches.emplace_back(c.address, std::move(bytes));
  }
  return ok;
}

}  // namespace kzlink

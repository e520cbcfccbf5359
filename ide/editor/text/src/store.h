// The document's stores: the text as a gap buffer and the line table as a
// gap array of line records. Records after the gap keep their start as the
// distance from the text end, so an edit shifts every later line start for
// free; moving the gap converts the records it passes. Sequential edits
// (replace all, typing) move the gaps by short distances only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "kzedtext/util.h"

namespace kzedtext::detail {

class GapText {
 public:
  uint32_t size() const { return static_cast<uint32_t>(buf_.size() - gap()); }
  char at(uint32_t i) const { return i < gs_ ? buf_[i] : buf_[i + gap()]; }

  void assign(std::string text) {
    buf_ = std::move(text);
    gs_ = ge_ = buf_.size();
  }

  // Calls f(pointer, offset, length) for the pieces of [a, b).
  template <typename F>
  void for_each_span(uint32_t a, uint32_t b, F&& f) const {
    if (a < gs_) {
      const uint32_t e = std::min<uint32_t>(b, static_cast<uint32_t>(gs_));
      if (e > a) f(buf_.data() + a, a, e - a);
    }
    if (b > gs_) {
      const uint32_t s = std::max<uint32_t>(a, static_cast<uint32_t>(gs_));
      if (b > s) f(buf_.data() + s + gap(), s, b - s);
    }
  }

  void copy_to(uint32_t a, uint32_t b, std::string& out) const {
    for_each_span(a, b, [&out](const char* p, uint32_t, uint32_t n) { out.append(p, n); });
  }
  std::string substr(uint32_t a, uint32_t b) const {
    std::string s;
    s.reserve(b - a);
    copy_to(a, b, s);
    return s;
  }
  // A pointer to [a, b): into the buffer when the range lies on one side of
  // the gap, else a copy in scratch.
  const char* span(uint32_t a, uint32_t b, std::string& scratch) const {
    if (b <= gs_) return buf_.data() + a;
    if (a >= gs_) return buf_.data() + a + gap();
    scratch.clear();
    copy_to(a, b, scratch);
    return scratch.data();
  }

  // The first occurrence of p (not empty) at or after from, or npos.
  size_t find(uint32_t from, std::string_view p) const {
    const size_t n = size(), m = p.size();
    if (from + m > n) return std::string_view::npos;
    if (from < gs_) {
      const size_t end1 = std::min(gs_, size_t(n));
      if (end1 - from >= m)
        if (const void* h = memmem(buf_.data() + from, end1 - from, p.data(), m))
          return static_cast<size_t>(static_cast<const char*>(h) - buf_.data());
      // Occurrences across the gap.
      for (size_t c = std::max<size_t>(from, gs_ >= m ? gs_ - m + 1 : 0); c < gs_ && c + m <= n; ++c) {
        size_t k = 0;
        while (k < m && at(static_cast<uint32_t>(c + k)) == p[k]) ++k;
        if (k == m) return c;
      }
    }
    const size_t s2 = std::max<size_t>(from, gs_);
    if (n - s2 < m) return std::string_view::npos;
    const char* base = buf_.data() + gap();
    if (const void* h = memmem(base + s2, n - s2, p.data(), m))
      return static_cast<size_t>(static_cast<const char*>(h) - base);
    return std::string_view::npos;
  }

  void replace(uint32_t a, uint32_t b, std::string_view t) {
    move_gap(b);
    gs_ = a;  // the bytes [a, b) join the gap
    if (gap() < t.size()) grow(t.size());
    if (!t.empty()) std::memcpy(buf_.data() + gs_, t.data(), t.size());
    gs_ += t.size();
  }

 private:
  size_t gap() const { return ge_ - gs_; }
  void move_gap(size_t pos) {
    if (pos < gs_) {
      const size_t n = gs_ - pos;
      std::memmove(buf_.data() + ge_ - n, buf_.data() + pos, n);
      gs_ -= n, ge_ -= n;
    } else if (pos > gs_) {
      const size_t n = pos - gs_;
      std::memmove(buf_.data() + gs_, buf_.data() + ge_, n);
      gs_ += n, ge_ += n;
    }
  }
  void grow(size_t need) {
    const size_t after = buf_.size() - ge_;
    const size_t add = std::max(need + 4096, buf_.size() / 8);
    buf_.resize(buf_.size() + add);
    std::memmove(buf_.data() + buf_.size() - after, buf_.data() + ge_, after);
    ge_ = buf_.size() - after;
  }

  std::string buf_;
  size_t gs_ = 0, ge_ = 0;
};

// A line record; its comment ranges are pool[off, off + count) of the table.
struct LineRec {
  uint32_t key = 0;  // start (before the gap) or distance of the start from the text end
  uint32_t off = 0, count = 0;
  bool scanned = false;
};

class LineTable {
 public:
  size_t count() const { return v_.size() - gap(); }
  uint32_t start(size_t i) const { return i < gs_ ? v_[i].key : text_len_ - v_[i + gap()].key; }
  LineRec& rec(size_t i) { return i < gs_ ? v_[i] : v_[i + gap()]; }
  const LineRec& rec(size_t i) const { return i < gs_ ? v_[i] : v_[i + gap()]; }
  uint32_t text_len() const { return text_len_; }
  void set_text_len(uint32_t n) { text_len_ = n; }

  // n fresh records; the caller sets their keys (starts) with set_start.
  void assign(size_t n, uint32_t text_len) {
    v_.assign(n, LineRec{});
    gs_ = ge_ = v_.size();
    text_len_ = text_len;
    pool_.clear();
    garbage_ = 0;
  }
  void set_start(size_t i, uint32_t start) { v_[i].key = start; }  // before any gap move

  std::span<const CommentRange> ranges(size_t i) const {
    const LineRec& r = rec(i);
    return {pool_.data() + r.off, r.count};
  }
  // True when line i ends inside a block comment.
  bool ends_open(size_t i) const {
    const LineRec& r = rec(i);
    return r.count && (pool_[r.off + r.count - 1].flags & kCommentContinues);
  }
  void set_ranges(size_t i, const std::vector<CommentRange>& ranges) {
    LineRec& r = rec(i);
    r.scanned = true;
    if (ranges.size() > r.count) {
      garbage_ += r.count;
      r.off = static_cast<uint32_t>(pool_.size());
      pool_.insert(pool_.end(), ranges.begin(), ranges.end());
    } else {
      garbage_ += r.count - ranges.size();
      std::copy(ranges.begin(), ranges.end(), pool_.begin() + r.off);
    }
    r.count = static_cast<uint32_t>(ranges.size());
    if (garbage_ > 4096 && garbage_ > pool_.size() / 2) compact();
  }

  // The last line whose start is at or before pos.
  size_t line_of(uint32_t pos) const {
    // Sequential edits look near the gap, which sits after the last edited
    // line: the line before it and the few after it first.
    const size_t n = count();
    if (gs_ > 0 && gs_ <= n && start(gs_ - 1) <= pos) {
      for (size_t i = gs_ - 1; i < gs_ + 4 && i < n; ++i)
        if (i + 1 == n || pos < start(i + 1)) return i;
    }
    size_t lo = 0, hi = n - 1;
    while (lo < hi) {
      const size_t mid = lo + (hi - lo + 1) / 2;
      if (start(mid) <= pos)
        lo = mid;
      else
        hi = mid - 1;
    }
    return lo;
  }

  // Puts the gap before record i (with the text length the keys were made
  // with).
  void move_gap(size_t i) {
    while (gs_ > i) {
      --gs_, --ge_;
      LineRec& r = v_[gs_];
      r.key = text_len_ - r.key;
      if (ge_ != gs_) v_[ge_] = r;
    }
    while (gs_ < i) {
      LineRec& r = v_[ge_];
      r.key = text_len_ - r.key;
      if (ge_ != gs_) v_[gs_] = r;
      ++gs_, ++ge_;
    }
  }

  // Replaces the records [first, gap) by fresh records with the given
  // starts; the gap must sit right after the replaced records.
  void replace_before_gap(size_t first, const std::vector<uint32_t>& starts) {
    for (size_t i = first; i < gs_; ++i) garbage_ += v_[i].count;
    gs_ = first;
    if (gap() < starts.size()) grow(starts.size());
    for (uint32_t s : starts) v_[gs_++] = LineRec{s, 0, 0, false};
  }
  size_t gap_start() const { return gs_; }

 private:
  size_t gap() const { return ge_ - gs_; }
  void grow(size_t need) {
    const size_t after = v_.size() - ge_;
    const size_t add = std::max(need + 64, v_.size() / 2);
    std::vector<LineRec> n(v_.size() + add);
    std::copy(v_.begin(), v_.begin() + static_cast<std::ptrdiff_t>(gs_), n.begin());
    std::copy(v_.end() - static_cast<std::ptrdiff_t>(after), v_.end(), n.end() - static_cast<std::ptrdiff_t>(after));
    ge_ = n.size() - after;
    v_ = std::move(n);
  }
  // Drops the ranges no record refers to any more.
  void compact() {
    std::vector<CommentRange> pool;
    pool.reserve(pool_.size() - garbage_);
    for (LineRec& r : v_) {
      if (&r >= v_.data() + gs_ && &r < v_.data() + ge_) continue;
      const uint32_t off = static_cast<uint32_t>(pool.size());
      pool.insert(pool.end(), pool_.begin() + r.off, pool_.begin() + r.off + r.count);
      r.off = off;
    }
    pool_ = std::move(pool);
    garbage_ = 0;
  }

  std::vector<LineRec> v_;
  size_t gs_ = 0, ge_ = 0;
  uint32_t text_len_ = 0;
  std::vector<CommentRange> pool_;
  size_t garbage_ = 0;
};

}  // namespace kzedtext::detail

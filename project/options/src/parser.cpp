#include "kzopt/parser.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

namespace kzopt {
namespace {

bool is_blank(char c) { return c == ' '; }

// A word from pos: to the next blank; a double quote inside runs the word
// to its closing quote (quotes kept).
inline __attribute__((always_inline)) std::string_view read_word(std::string_view t, size_t& pos) {
  const char* const b = t.data();
  const char* const e = b + t.size();
  const char* p = b + pos;
  while (p < e && !is_blank(*p)) {
    if (*p == '"') {
      const void* close = std::memchr(p + 1, '"', static_cast<size_t>(e - p - 1));
      if (!close) {
        p = e;
        break;
      }
      p = static_cast<const char*>(close);
    }
    ++p;
  }
  const size_t start = pos;
  pos = static_cast<size_t>(p - b);
  return t.substr(start, pos - start);
}

// A file word from pos: a leading double quote runs it to the closing
// quote (quotes kept), else to the next blank.
std::string_view read_file_word(std::string_view t, size_t& pos) {
  const size_t start = pos;
  if (pos < t.size() && t[pos] == '"') {
    const size_t close = t.find('"', pos + 1);
    pos = close == std::string::npos ? t.size() : close + 1;
  } else {
    while (pos < t.size() && !is_blank(t[pos])) ++pos;
  }
  return t.substr(start, pos - start);
}

void skip_blanks(std::string_view t, size_t& pos) {
  while (pos < t.size() && is_blank(t[pos])) ++pos;
}

// The word after a switch, read only when a row's words ask for it.
struct LookAhead {
  LookAhead(std::string_view t, size_t f) : text(t), from(f) {}
  std::string_view text;
  size_t from;
  size_t end = 0;
  bool read = false;
  std::string_view word;
  std::string_view operator()() {
    if (!read) {
      end = from;
      skip_blanks(text, end);
      word = read_word(text, end);
      read = true;
    }
    return word;
  }
};

}  // namespace

void OptionParser::SetTable(const OptionSwitchEntry* table, int count) {
  const int n = table ? count : 0;
  if (table != table_ || n != count_ || next_row_.size() != static_cast<size_t>(n)) {
    table_ = table;
    count_ = n;
    std::fill(std::begin(first_row_), std::end(first_row_), int16_t(-1));
    std::fill(std::begin(word_chain_), std::end(word_chain_), int16_t(-1));
    next_row_.assign(static_cast<size_t>(n), int16_t(-1));
    name_length_.assign(static_cast<size_t>(n), 0);
    spans_.clear();
    candidates_.clear();
    for (int i = n - 1; i >= 0; --i) {
      const char* name = table_[i].name;
      if (name) name_length_[static_cast<size_t>(i)] = std::strlen(name);
      if (!name || static_cast<unsigned char>(name[0]) >= 0x80) continue;
      const auto c = static_cast<unsigned char>(name[0]);
      next_row_[static_cast<size_t>(i)] = first_row_[c];
      first_row_[c] = static_cast<int16_t>(i);
    }
    // The first bytes a row's words may match (all for a word of no
    // characters, none for a row without words).
    const auto matches = [&](int row, unsigned char b) {
      for (const char* const* w = table_[row].words; *w; ++w)
        if (static_cast<unsigned char>((*w)[0]) == b || (*w)[0] == '\0') return true;
      return false;
    };
    for (int c = 0; c < 128; ++c) {
      bool words = false;
      for (int i = first_row_[c]; i >= 0; i = next_row_[static_cast<size_t>(i)]) words |= table_[i].words != nullptr;
      if (!words) continue;
      word_chain_[c] = static_cast<int16_t>(spans_.size() / 256);
      for (int b = 0; b < 256; ++b) {
        Span span;
        span.start = static_cast<uint16_t>(candidates_.size());
        for (int i = first_row_[c]; i >= 0; i = next_row_[static_cast<size_t>(i)])
          if (!table_[i].words || matches(i, static_cast<unsigned char>(b))) candidates_.push_back(static_cast<int16_t>(i));
        span.count = static_cast<uint16_t>(candidates_.size() - span.start);
        spans_.push_back(span);
      }
    }
    marks_.assign(static_cast<size_t>(count_), Mark{});
    touched_.clear();
  }
  Reset();
}

void OptionParser::Reset() {
  // Marks keep the room of their texts.
  for (const int16_t i : touched_) {
    Mark& m = marks_[static_cast<size_t>(i)];
    m.given = m.has_value = m.listed = false;
    m.value.clear();
  }
  touched_.clear();
}

void OptionParser::append_rest(std::string_view word) {
  if (!rest_.empty() && rest_.back() != ' ') rest_ += ' ';
  rest_ += word;
}

inline __attribute__((always_inline)) void OptionParser::add_value(Mark& m, std::string_view word, bool collect) {
  if (!collect || !m.has_value) m.value.clear();
  else m.value += '\t';
  m.value.append(word.data(), word.size());
  m.has_value = true;
  m.given = true;
}

template <class NextWord>
int OptionParser::lookup(std::string_view name, NextWord& next_word) const {
  const auto c0 = name.empty() ? 0u : static_cast<unsigned char>(name[0]);
  const bool indexed = c0 < 0x80;
  // An indexed row's first character is the name's already.
  const size_t skip = indexed && !name.empty() ? 1 : 0;
  // The row i matches by name and, when it has words, by the next word.
  const auto row_matches = [&](int i) __attribute__((always_inline)) {
    const OptionSwitchEntry& r = table_[i];
    if (!r.name || name.size() != name_length_[static_cast<size_t>(i)]) return false;
    // Names are short: compared in place.
    for (size_t k = skip; k < name.size(); ++k)
      if (name[k] != r.name[k]) return false;
    if (!r.words) return true;
    const std::string_view next = next_word();
    const char n0 = next.empty() ? '\0' : next[0];
    for (const char* const* w = r.words; *w; ++w) {
      // A word of another first character matches neither way (a prefix
      // word of no characters matches any).
      const char* word = *w;
      if (word[0] != n0 && word[0] != '\0') continue;
      size_t k = 0;
      while (word[k] != '\0' && k < next.size() && word[k] == next[k]) ++k;
      // The whole word matched: a prefix, or the whole next word.
      if (word[k] == '\0' && ((r.flags & 0x100) || k == next.size())) return true;
    }
    return false;
  };
  if (indexed && word_chain_[c0] >= 0) {
    // Only the rows that the next word's first byte leaves.
    const std::string_view next = next_word();
    const auto b = next.empty() ? 0u : static_cast<unsigned char>(next[0]);
    const Span span = spans_[static_cast<size_t>(word_chain_[c0]) * 256 + b];
    for (size_t k = span.start; k < size_t(span.start) + span.count; ++k)
      if (row_matches(candidates_[k])) return candidates_[k];
    return -1;
  }
  // Rows of the name's first character in table order, else every row.
  for (int i = indexed ? first_row_[c0] : 0; i >= 0 && i < count_;
       i = indexed ? next_row_[static_cast<size_t>(i)] : i + 1)
    if (row_matches(i)) return i;
  return -1;
}

int OptionParser::Parse(std::string_view text) {
  try {
    size_t pos = 0;
    skip_blanks(text, pos);
    while (pos < text.size()) {
      if (text[pos] != '-') {
        append_rest(read_word(text, pos));
        skip_blanks(text, pos);
        continue;
      }
      ++pos;
      const std::string_view name = read_word(text, pos);
      LookAhead next(text, pos);
      const int row = lookup(name, next);
      const uint32_t kind = row >= 0 ? (table_[row].flags & 0xFF) : 0;
      const bool handled = kind == 1 || kind == 2 || kind == 16 || kind == 32 || kind == 4 || kind == 8 ||
                           kind == 64;
      if (row < 0 || !handled) {
        // Unknown, or a row of a kind that takes nothing: the switch stays
        // in the rest, and a value after it is an ordinary word.
        append_rest("-");
        rest_ += name;
        rest_ += ' ';
        skip_blanks(text, pos);
        continue;
      }
      Mark& m = touch(row);
      if (kind == 1) {
        m.given = true;
        skip_blanks(text, pos);
        continue;
      }
      skip_blanks(text, pos);
      if (pos >= text.size() || text[pos] == '-') {
        m.given = true;
        continue;
      }
      const bool file_kind = kind == 4 || kind == 8;
      std::string_view word;
      if (next.read && (!file_kind || next.word.find('"') == std::string_view::npos)) {
        // The look-ahead word is the value word (a file word differs only
        // by its quotes).
        word = next.word;
        pos = next.end;
      } else {
        word = file_kind ? read_file_word(text, pos) : read_word(text, pos);
      }
      add_value(m, word, (table_[row].flags & 0x4000) != 0);
      if ((kind == 2 || kind == 16 || kind == 32) && (table_[row].flags & 0x200)) {
        const int link = table_[row].link;
        if (link >= 0 && link < count_)
          add_value(touch(link), "-" + std::string(name) + " " + std::string(word), true);
      }
      skip_blanks(text, pos);
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return -2;
  }
}

std::string OptionParser::GetName(int i) const {
  if (i < 0 || i >= count_ || !table_[i].name) return {};
  return table_[i].name;
}

int OptionParser::GetState(int i, std::string* value, bool* has_value) const {
  if (i < 0 || i >= count_) return -1;
  const Mark& m = marks_[static_cast<size_t>(i)];
  if (!m.given || (table_[i].flags & 0xFF) == 0x80) return -1;
  if (value) {
    if (m.has_value) *value = m.value;
    else value->clear();
  }
  if (has_value) *has_value = m.has_value;
  return 0;
}

int OptionParser::GetState(int i, std::string_view& value) const {
  if (i < 0 || i >= count_) return -1;
  const Mark& m = marks_[static_cast<size_t>(i)];
  if (!m.given || (table_[i].flags & 0xFF) == 0x80) return -1;
  value = m.has_value ? std::string_view(m.value) : std::string_view();
  return 0;
}

std::string OptionParser::Compose() const {
  std::string out;
  // Only rows a parse marked can be given: those, in table order.
  int16_t rows[256];
  size_t n = 0;
  const bool few = touched_.size() <= std::size(rows);
  if (few) {
    for (const int16_t i : touched_)
      if (marks_[static_cast<size_t>(i)].given) rows[n++] = i;
    if (n == 0) return rest_;
    std::sort(rows, rows + n);
  }
  out.reserve(256 + rest_.size());
  for (size_t k = 0, end = few ? n : static_cast<size_t>(count_); k < end; ++k) {
    const int i = few ? rows[k] : static_cast<int>(k);
    const Mark& m = marks_[static_cast<size_t>(i)];
    if (!m.given || !table_[i].name) continue;
    const std::string_view name(table_[i].name, name_length_[static_cast<size_t>(i)]);
    if (!m.has_value) {
      out += '-';
      out += name;
      out += ' ';
      continue;
    }
    const std::string_view value(m.value);
    size_t start = 0;
    for (;;) {
      const size_t tab = value.find('\t', start);
      out += '-';
      out += name;
      out += ' ';
      out += value.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
      out += ' ';
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
  }
  out += rest_;
  return out;
}

void OptionParser::ClearEntry(int i) {
  if (i >= 0 && i < count_) {
    Mark& m = marks_[static_cast<size_t>(i)];
    m.given = m.has_value = false;
  }
}

void OptionParser::Free() {
  Reset();
  rest_.clear();
}

}  // namespace kzopt

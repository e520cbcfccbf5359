// The option text parser: splits an option text into the switches that a
// table of rows knows and the rest, reports each row's presence and value
// and composes a canonical text again. Its marks live in the parser object,
// so the tables stay constant data and parsers do not share state.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kzopt {

// A row of an option item table; a row with a null name ends the table.
// Kinds (low byte): 1 switch; 2, 16, 32 one word, passed to the link row
// with 0x200; 4, 8 a word or a quoted text; 64 a word never passed on;
// 0x80 never reported present. 0x100 matches the words as prefixes, 0x4000
// collects repeated values (tab-separated). 0x1000 and 0x2000 are carried.
struct OptionSwitchEntry {
  const char* name;
  uint32_t flags;
  const char* const* words;  // null, or a list ended by null
  int32_t link;              // row receiving "-name value" with 0x200
};

class OptionParser {
 public:
  // OptionParserSetTable: installs table with count rows (the end row
  // included).
  void SetTable(const OptionSwitchEntry* table, int count);
  // OptionParserReset: every row not given and without a value.
  void Reset();
  // OptionParserParse: 0, or -2 when memory ran out.
  int Parse(std::string_view text);
  std::string GetName(int i) const;
  // OptionParserGetState: 0 given (value set, has_value telling whether it
  // came with one), -1 not given or not a row.
  int GetState(int i, std::string* value = nullptr, bool* has_value = nullptr) const;
  // GetState's answer alone: given and reported.
  bool Given(int i) const {
    return i >= 0 && i < count_ && marks_[static_cast<size_t>(i)].given && (table_[i].flags & 0xFF) != 0x80;
  }
  // GetState with the value as a view into the parser, valid until the next
  // Reset, Parse or Free (ClearEntry leaves it).
  int GetState(int i, std::string_view& value) const;
  // OptionParserCompose: every row still given ("-name part " per value
  // part), then the rest text.
  std::string Compose() const;
  // Not given and without a value; a view of its value stays valid.
  void ClearEntry(int i);
  // OptionParserFree: every row cleared, the rest text released.
  void Free();
  const std::string& rest() const { return rest_; }

 private:
  struct Mark {
    bool given = false;
    bool has_value = false;
    bool listed = false;  // in touched_
    std::string value;
  };
  __attribute__((always_inline)) Mark& touch(int row) {
    Mark& m = marks_[static_cast<size_t>(row)];
    if (!m.listed) {
      m.listed = true;
      touched_.push_back(static_cast<int16_t>(row));
    }
    return m;
  }
  void add_value(Mark& m, std::string_view word, bool collect);
  template <class NextWord>
  int lookup(std::string_view name, NextWord& next_word) const;
  void append_rest(std::string_view word);

  const OptionSwitchEntry* table_ = nullptr;
  int count_ = 0;
  // The rows by the first character of their names (below 0x80): the first
  // row, and for each row the next one, in table order; -1 ends a chain.
  int16_t first_row_[128] = {};
  std::vector<int16_t> next_row_;
  std::vector<size_t> name_length_;
  // A chain with rows that have words, also by the first byte of the word
  // after the switch: for chain word_chain_[c] and byte b, the span
  // spans_[word_chain_[c] * 256 + b] of candidates_ holds, in table order,
  // its rows without words and those with a word of that first byte (or of
  // no characters).
  int16_t word_chain_[128] = {};
  struct Span {
    uint16_t start = 0, count = 0;
  };
  std::vector<Span> spans_;
  std::vector<int16_t> candidates_;
  std::vector<Mark> marks_;
  // The rows a parse marked since the last reset: a reset clears only these.
  std::vector<int16_t> touched_;
  std::string rest_;
};

}  // namespace kzopt

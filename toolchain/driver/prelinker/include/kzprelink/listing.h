// The pre-linker's symbol listing: every listed object is read record by
// record and its symbols are written as text lines (letter, value, name,
// with the object and member they come from); the passes read those lines
// back into per-object members and symbol occurrences.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kzprelink {

// One listed symbol. member_kind 1 is a plain object (no member name in the
// line); 2, 3 and 4 carry the member name.
struct ListingEntry {
  char letter = ' ';
  uint32_t value = 0;
  std::string name;
  std::string object;
  std::string member;
  int member_kind = 1;
};

// Why an object could not be listed: the message number (9001, 9015, 9016
// or 9033) and its detail.
struct ListingError {
  int message;
  std::string detail;
};

// Appends the symbols of one object, in record order. Throws ListingError.
// Uses the object-format library's process-wide reading state.
void list_object(const std::string& path, std::vector<ListingEntry>& out);

// The text line of an entry, with its newline.
std::string format_entry(const ListingEntry& e);

// One line read back: the object, the member (has_member when the line
// names one), the letter and the name without one leading '_'.
struct ListedLine {
  std::string object;
  std::string member;
  bool has_member = false;
  char letter = ' ';
  std::string name;
};

// Splits a non-empty listing line; false when it is not in the listing form.
bool parse_listing_line(const std::string& line, ListedLine& out);

}  // namespace kzprelink

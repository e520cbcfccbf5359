// Small services of the editor: the comment scanner, the legal-character and
// line-end rules of code page 932 text, selection splitting and the geometry
// of marks as plain data, font records by language, the longest line a font
// allows, version-text comparison, the walk and copy of the byte history
// stacks, and an owning list for the editor's collections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kzedtext {

// One comment of a logical line: [start, end) relative to the line start.
enum : uint8_t {
  kCommentFromEarlier = 1,  // began on an earlier line
  kCommentContinues = 2,    // continues on the next line
  kCommentLine = 4,         // "//" up to the line end
};
struct CommentRange {
  uint32_t start = 0, end = 0;
  uint8_t flags = 0;
  bool operator==(const CommentRange&) const = default;
};

// Scans one logical line for "/* */" and "//" comments; opens_inside tells
// that the line begins inside a block comment. out is replaced by the ranges
// in text order. Returns true when the line ends inside a block comment.
// line_char, when not 0, also begins a comment up to the line end (";" of
// assembler sources); it must be an ASCII byte below 0x40.
bool ScanComments(const char* line, size_t len, bool opens_inside, std::vector<CommentRange>& out,
                  char line_char = 0);

// True when offset lies in [start, end) of a range (visited in order, up to
// the first range that starts beyond the offset).
bool InCommentRange(const std::vector<CommentRange>& ranges, uint32_t offset);

// Legal-character step: 0 and *pos moved past one character when it is
// legal, 1 when it is illegal (NUL, a lead byte without a valid trail byte,
// and the bytes 0x80, 0xA0, 0xFD-0xFF that are no characters of code page
// 932). Bytes 0x01-0x1F are legal single bytes.
int LegalCharStep(const char** pos, const char* end);

// Reads a whole file for the editor, with room behind it for the CR bytes
// that a text with bare line feeds takes on; false when it cannot be read.
bool ReadFileForEditing(const std::string& path, std::string& out);

// Offset of the first illegal byte of text, or npos.
size_t FindIllegalChar(std::string_view text);

// Number of leading spaces and tabs.
size_t LeadingBlanks(std::string_view text);

// Every "/" outside double-byte characters becomes "\".
void SlashToBackslash(std::string& path);

// Earliest position of any of the characters of set (each a character of
// code page 932) in text, or npos.
size_t FirstOfSet(std::string_view text, std::string_view set);

// When text has line feeds without a carriage return before them, out gets
// a copy in which each becomes CR LF and the result is true; false when
// nothing needed converting (out untouched).
bool ConvertBareLineFeeds(std::string_view text, std::string& out);

// Selection split of the range [a0, a1] at the selection [s0, s1].
struct SelectionSegment {
  int64_t start = 0, end = 0;
  bool selected = false;
  bool operator==(const SelectionSegment&) const = default;
};
std::vector<SelectionSegment> SplitSelection(int64_t a0, int64_t a1, int64_t s0, int64_t s1);

struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};
// Clips r to clip in place; returns the moved sides (1 top, 2 bottom, 4
// left, 8 right). An empty result is zeroed and gives 15.
int ClipRect(Rect& r, const Rect& clip);
// The outline of a clipped frame: false when r does not meet clip; else
// *r_out is the clipped rectangle and *sides the sides to draw (1 top, 2
// bottom, 4 left, 8 right: those the clip did not move).
bool ClippedFrame(const Rect& r, const Rect& clip, Rect* r_out, int* sides);

// The return mark in a character cell of height h and average width w at
// (x, y): a downward arrow of three lines.
struct Line {
  int32_t x0, y0, x1, y1;
  bool operator==(const Line&) const = default;
};
std::vector<Line> ReturnMark(int32_t h, int32_t w, int32_t x, int32_t y);

// Character set of a language identifier (128 Japanese, 129 Korean, 134
// simplified and 136 traditional Chinese, else 0).
uint8_t CharsetOfLanguage(uint16_t language_id);

// The font description the editor asks for.
struct FontRecord {
  std::string face;
  int32_t height = 0;
  uint8_t charset = 0;
  uint8_t out_precision = 0;
  uint8_t pitch_and_family = 0;
};
// face null gives "FixedSys", points 0 gives 14; dpi_y is the device's
// vertical pixels per inch; the character set follows language_id.
FontRecord MakeFontRecord(int32_t dpi_y, const char* face, int32_t points, uint16_t language_id);

// Longest line a font allows: n = 32767 / average width; 9n/10 when n is
// below 1025, else -1 and *unlimited set. A width of 0 or less is unlimited.
int32_t MaxLineLength(int32_t avg_char_width, bool* unlimited);

// Version texts: every run of ASCII letters and digits stays, each run of
// other bytes between or around them becomes one space.
std::string NormaliseVersion(std::string_view v);
bool VersionsEqual(std::string_view a, std::string_view b);

// The file version text of a module as a version resource gives it: the
// first listed language whose "\StringFileInfo\LLLL04b0\FileVersion"
// exists; false when the module has no version data.
bool ModuleFileVersion(const std::string& module_path, std::string* text);
// Compares the file version of another module with that of the module
// holding own_address (normalised texts). The other module's text goes to
// text (cut to size bytes with its terminator); *needed gets the size it
// needs when it did not fit, else -1. 1 when equal, 0 when not or when
// either version cannot be read.
int CompareModuleVersion(const std::string& other_path, char* text, size_t size, int32_t* needed,
                         const void* own_address);

// The C run-time locale of the searches: nothing to set here (the matchers
// use fixed code page 932 rules).
inline void SetSearchLocale() {}

// Byte history stacks: records back to back, each starting with its u32
// length (which counts itself), ended by a zero word.
// Walk: the sum of the record lengths, stopping before a record that would
// make it exceed limit (no limit when all ones); *last gets the offset of
// the last record counted (or npos).
uint32_t HistoryWalk(const uint8_t* stack, uint32_t limit, size_t* last);
// Copy: drops the oldest records until the rest and the end word fit
// max(capacity, 4) bytes, copies them and the end word to dest; returns the
// bytes copied before the end word, *dropped tells whether any was dropped.
uint32_t HistoryCopy(const uint8_t* stack, uint8_t* dest, uint32_t capacity, bool* dropped);

// An owning doubly linked list of items; the header exists only while the
// list has nodes (an absent list is a null pointer).
template <typename T>
class OwningList {
 public:
  struct Node {
    T item;
    Node* next = nullptr;
    Node* prev = nullptr;
  };
  OwningList() = default;
  OwningList(const OwningList&) = delete;
  OwningList& operator=(const OwningList&) = delete;
  ~OwningList() { Destroy(); }

  bool absent() const { return head_ == nullptr; }
  uint32_t count() const { return head_ ? head_->count : 0; }
  Node* first() const { return head_ ? head_->first : nullptr; }
  Node* last() const { return head_ ? head_->last : nullptr; }

  // Appends; returns the new count.
  uint32_t Append(T item, Node** out = nullptr) {
    if (!head_) head_ = std::make_unique<Header>();
    Node* n = new Node{std::move(item), nullptr, head_->last};
    (head_->last ? head_->last->next : head_->first) = n;
    head_->last = n;
    if (out) *out = n;
    return ++head_->count;
  }
  // Inserts before anchor; an absent list takes the node as its only node,
  // an existing list refuses a null anchor (0, nothing inserted).
  uint32_t InsertBefore(Node* anchor, T item, Node** out = nullptr) {
    if (!head_) return Append(std::move(item), out);
    if (!anchor) return 0;
    Node* n = new Node{std::move(item), anchor, anchor->prev};
    (anchor->prev ? anchor->prev->next : head_->first) = n;
    anchor->prev = n;
    if (out) *out = n;
    return ++head_->count;
  }
  // Item of the index-th node (walking from both ends at once), or null.
  T* At(uint32_t index) {
    if (!head_ || index >= head_->count) return nullptr;
    Node* f = head_->first;
    Node* b = head_->last;
    for (uint32_t i = 0, j = head_->count - 1;; ++i, --j, f = f->next, b = b->prev) {
      if (i == index) return &f->item;
      if (j == index) return &b->item;
    }
  }
  // Removes the nodes from first up to last (only first when last is null);
  // the header goes with the last node.
  void Remove(Node* first, Node* last = nullptr) {
    if (!head_ || !first) return;
    if (!last) last = first;
    Node* before = first->prev;
    Node* after = last->next;
    for (Node* n = first;;) {
      Node* next = n->next;
      const bool done = n == last;
      delete n;
      --head_->count;
      if (done || !next) break;
      n = next;
    }
    (before ? before->next : head_->first) = after;
    (after ? after->prev : head_->last) = before;
    if (head_->count == 0) head_.reset();
  }
  void Destroy() {
    while (head_) Remove(head_->first, head_->last);
  }

 private:
  struct Header {
    Node* first = nullptr;
    Node* last = nullptr;
    uint32_t count = 0;
  };
  std::unique_ptr<Header> head_;
};

// The first node whose item equals text, or null.
template <typename T>
typename OwningList<T>::Node* FindString(const OwningList<T>& list, std::string_view text) {
  for (auto* n = list.first(); n; n = n->next)
    if (std::string_view(n->item) == text) return n;
  return nullptr;
}

}  // namespace kzedtext

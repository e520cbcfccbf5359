// The line builder of flowscan and the file contexts it reads: a small
// C/C++ scanner, the line reader that passes over comments and constants,
// and the state machine that turns each reported line into logic items.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "kzana/flowscan.h"

namespace kzana::flow {

// Scanner state bits of a file context.
inline constexpr uint8_t kInComment = 0x01;
inline constexpr uint8_t kInChar = 0x02;
inline constexpr uint8_t kInString = 0x04;
inline constexpr uint8_t kPreprocContinues = 0x08;
inline constexpr uint8_t kShowUp = 0x20;
inline constexpr uint8_t kLineStart = 0x40;

struct Context {
  std::string text;  // the whole file, ending with a line feed
  std::string name;
  int32_t id = 0;
  size_t pos = 0;
  int32_t line = 0;
  int32_t calls = 0;
  int32_t return_id = -1;
  uint8_t flags = 0;  // 0x01 entered by code 7, 0x02 by code 8
  uint8_t state = kLineStart;
};

[[noreturn]] void internal_error(const char* code);

class LineBuilder {
 public:
  LineBuilder(std::vector<LogicItem>& items, std::FILE* listing);
  // One line record of ctx (its line counter already increased), with the
  // builder argument 0, 1 or 2; include_depth is the number of open files - 1.
  void build(Context& ctx, int include_depth, int arg);

 private:
  struct Token {
    int type = 0;
    size_t off = 0;
    size_t len = 0;
  };
  struct Frame {
    int brace = 0, paren = 0, level = 0, state = 0, keyword = 0;
  };
  enum Seek { kSeekFound, kSeekLineEnd, kSeekEnd };

  Token scan_at(size_t& pos) const;
  size_t skip_constant(size_t pos, char quote, bool& continued) const;
  size_t skip_comment(size_t pos, bool& closed) const;
  Token read();
  Token read_raw();
  void end_comment_item();
  void give_back(const Token& t);
  void mark(const Token& t);
  Token peek(bool across);
  Token peek_second();
  Token peek_body_mark();
  Token peek_from(size_t& pos, bool across) const;
  size_t peek_start() const;
  Seek seek(int wanted, int depth, Token* found = nullptr);

  Frame& top() { return frames_.back(); }
  void open_frame(int keyword);
  void raise_level();
  void close_levels(int count);
  void pop_frame();
  void emit();
  void emit_end_of_level();

  void run(int step);

  std::vector<LogicItem>& items_;
  std::FILE* listing_;
  Context* ctx_ = nullptr;
  int include_depth_ = 0;
  // Builder values, kept across lines and files.
  int brace_ = 0, paren_ = 0, level_ = 0;
  int kind_ = 0, flags_ = 0, number_ = 1;
  size_t start_ = 0, end_ = 0;
  bool header_continues_ = false;
  bool need_start_ = true;
  bool has_back_ = false;
  Token back_;
  std::vector<Frame> frames_;
};

}  // namespace kzana::flow

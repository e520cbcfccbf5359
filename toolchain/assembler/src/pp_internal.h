// Shared state and routines of the preprocessor phase: the input frames,
// the current logical line and its scanners, the output files with their
// record lines, the message queue, the macro table and the block bodies.
// The phase is one run-wide state (g_pp) that each source resets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kzasm/files.h"
#include "kzasm/token.h"

namespace kzasm::pp {

// ---- Tokens ----
enum TokKind : int {
  kTkIdent = 1,
  kTkString = 2,
  kTkNumber = 3,
  kTkChar = 4,
  kTkNewline = 9,
  kTkEnd = 10,
  kTkShl = 19,
  kTkShr = 20,
  kTkLe = 21,
  kTkGe = 22,
  kTkEq = 23,
  kTkNe = 24,
  kTkAndAnd = 25,
  kTkOrOr = 26,
  kTkBlank = 32,
  kTkAngle = 60,
  kTkDbcs = 127,
};

struct PpToken {
  int kind = kTkEnd;
  uint32_t value = 0;
  std::string text;
};

// ---- Bodies, macros, frames ----
struct PpMacro;

struct PpMacroBody {
  PpMacro* macro = nullptr;
  std::string text;  // lines, each ended by a NUL
  uint8_t state = 0;  // 0 block macro, 1 repeat body, 255 discarded
  std::vector<std::string> params;
};

enum MacroKind : uint8_t { kMacObject = 0, kMacFunction = 1, kMacBlock = 2 };
enum Predef : uint8_t {
  kPreNone = 0,
  kPreLine = 1,
  kPreFile = 2,
  kPreDate = 3,
  kPreTime = 4,
  kPreObjasm = 5,
  kPreCpu = 6,
  kPreDefined = 7,
};

struct PpMacro {
  uint8_t kind = kMacObject;
  uint8_t predef = kPreNone;
  std::vector<std::string> params;
  uint32_t hash = 0;
  std::string name;
  std::string body;
  std::shared_ptr<PpMacroBody> block;
};

// The parsed form of a definition (#define, #set, -D, #macro).
struct PpDefinition {
  uint8_t kind = kMacObject;
  std::vector<std::string> params;
  std::string name;
  std::string body;
};

enum FrameKind : uint16_t { kFrameFile = 0, kFrameMacro = 1, kFrameRepeat = 2 };

struct PpFrame {
  uint16_t kind = kFrameFile;
  bool eof = false;
  uint8_t depth = 0;
  uint32_t phys = 0;  // physical lines of the current logical line
  uint32_t cond = 0;  // open conditional groups
  // File frames.
  std::FILE* fp = nullptr;
  FileBlocks in;  // fp read in large blocks
  std::string name;
  uint32_t first_line = 1;
  uint32_t line = 1;
  // Macro and repeat frames.
  size_t offset = 0;
  std::vector<std::pair<std::string, std::string>> bindings;
  std::vector<std::string> locals;
  uint32_t serial = 0;
  std::shared_ptr<PpMacroBody> body;
  uint32_t remaining = 0;
};

struct QueuedMessage {
  int severity = 2;  // 1 warning, 2 error
  uint16_t number = 0;
  uint32_t line = 0;
  std::string text;
};

struct DirectiveEntry;

// Result of classifying a line.
enum LineClass { kLineEmpty, kLineNull, kLineOrdinary, kLineDirective };

// The preprocessed text: written to the intermediate file through a large
// buffer, or kept in memory for the front end when no option asks for the
// file.
class PpOut {
 public:
  void open_file(std::FILE* fp);
  void open_memory();
  // Ends the output; the text kept in memory, in blocks (none for a file).
  std::vector<TextBlock> close();
  explicit operator bool() const { return open_; }
  void put(const char* s, size_t n) {
    if (fp_) {
      std::fwrite(s, 1, n, fp_);
      return;
    }
    if (used_ + n > limit_ && !extend(n)) next_block();
    if (buf_.size() - used_ < n) buf_.resize(used_ + n);
    std::memcpy(buf_.data() + used_, s, n);
    used_ += n;
  }
  void put(std::string_view s) { put(s.data(), s.size()); }
  void put(char c) {
    if (fp_) {
      std::fputc(c, fp_);
      return;
    }
    if (used_ >= limit_ && !extend(1)) next_block();
    if (used_ >= buf_.size()) buf_.resize(used_ + 1);
    buf_[used_++] = c;
  }
  // A line's text (up to a NUL, as the C library writes it) and a line end.
  void line(const std::string& s);
  // Room for a line of at most n bytes and its line end written in place:
  // at the end of the text kept in memory (valid until the next output),
  // or in a scratch buffer for a file.
  char* room(size_t n) {
    if (fp_) {
      if (scratch_.size() < n) scratch_.resize(n);
      return scratch_.data();
    }
    if (buf_.size() - used_ < n) buf_.resize(used_ + n);
    return buf_.data() + used_;
  }
  // The m bytes written at room() as a line, and a line end: the same
  // output as put(text, m) and put('\n').
  void put_room(size_t m) {
    if (fp_) {
      std::fwrite(scratch_.data(), 1, m, fp_);
      std::fputc('\n', fp_);
      return;
    }
    if (used_ + m < limit_ || (extend(m + 1) && used_ + m < kBlock)) {
      buf_[used_ + m] = '\n';
      used_ += m + 1;
      return;
    }
    if (used_ + m > kBlock) {
      room_to_next_block(m);
    } else {
      used_ += m;
    }
    put('\n');
  }
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  static constexpr size_t kBlock = 1u << 20;
  // Bytes beyond a block's text: from anywhere before its end the block's
  // buffer holds room for a line as long as the input's window (64 KiB
  // and a chunk).
  static constexpr size_t kSlack = 80 * 1024;
  // The block's pages are made present a step at a time ahead of the
  // text (a small source touches only its first step): limit_ bytes are.
  static constexpr size_t kPresentStep = 128 * 1024;
  // Makes the pages present up to n bytes past the text (at most to the
  // block's end); false when they would run past it.
  bool extend(size_t n);
  void next_block();
  void reserve_block();
  void room_to_next_block(size_t m);
  std::FILE* fp_ = nullptr;
  bool open_ = false;
  // The block being written: its first used_ bytes. Its storage is
  // reserved whole (bulk storage) but sized only as far as it is written.
  TextBlock buf_;
  size_t used_ = 0;
  size_t limit_ = 0;
  std::string scratch_;
  std::vector<TextBlock> blocks_;
};

struct PpState {
  std::vector<std::unique_ptr<PpFrame>> frames;  // back() is the top
  std::string line;   // the current logical line
  size_t pos = 0;     // scanner position in it
  bool in_comment = false;  // a block comment runs on from an earlier line
  uint32_t stmt_extra = 0;  // physical lines read beyond the statement's first line

  uint32_t pending_skip = 0;
  uint32_t pending_dir = 0;
  uint32_t lost_newlines = 0;
  bool in_expansion = false;
  bool records = true;
  bool keep_comments = false;
  bool show_include = false;
  bool semi_comment = true;
  bool bang_comment = false;

  PpOut out;
  std::FILE* mexp = nullptr;
  std::FILE* inclist = nullptr;
  std::string mexp_name;

  uint32_t macro_depth = 0;
  uint32_t next_serial = 1;

  bool skip = false;
  int directive = 0;  // number of the directive being handled, 0 otherwise
  bool stmt_counted = false;
  bool no_local_sub = false;  // #local operands: local names stay as written
  // The plain-line reader stopped at a name of the current line that is a
  // macro other than a block macro: PPexpand_plain would refuse the line.
  bool plain_refused = false;

  std::vector<QueuedMessage> queue;

  // Macro table.
  std::vector<std::vector<PpMacro*>> buckets;
  bool block_macros = false;  // a block macro has been defined
  std::vector<std::unique_ptr<PpMacro>> macro_store;
  std::vector<std::shared_ptr<PpMacroBody>> bodies;
};

extern PpState g_pp;

inline constexpr uint32_t kMaxIncludeDepth = 8;
inline constexpr uint32_t kMaxMacroDepth = 255;
inline constexpr uint32_t kMaxReplacements = 255;
inline constexpr size_t kMaxQueued = 16;
inline constexpr uint32_t kBuckets = 701;

// ---- Input and output (pp_input.cpp) ----
PpFrame* top();
PpFrame* cur_file();   // nearest file frame
PpFrame* cur_macro();  // nearest macro frame, or null
const char* cur_name();
uint32_t cur_line();
void advance_line();  // a joint passed: the file frame's current line grows
void PPpush_file(const std::string& name, uint8_t depth);
void PPpush_macro(std::vector<std::pair<std::string, std::string>> bindings,
                  std::shared_ptr<PpMacroBody> body);
void PPpush_repeat(uint32_t count, std::shared_ptr<PpMacroBody> body);
int PPget_line();
int PPpop_frame();
void PPput_line();
void write_empty_lines(uint32_t n);
void flush_skip();
void flush_dir();
void add_skipped(uint32_t n);
void count_statement(uint32_t n);  // a directive's physical lines
uint32_t statement_lines();
void record_x(uint32_t n);
void record_c(uint32_t n);
void record_a();
void record_i(uint32_t depth, const std::string& path);
void record_n(uint32_t lines, uint32_t number, const std::string& name);
void open_mexp();
void PPinit_output();
void PPclose_output();

// ---- Messages (pp_input.cpp) ----
void PPwarn(int level, uint32_t number, const std::string& text);
void PPerror(uint32_t number, const std::string& text);
[[noreturn]] void PPfatal(uint32_t number, const std::string& text);
void PPflush_messages();

// ---- Scanners (pp_scan.cpp) ----
inline bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool is_name_char(int c) { return TOKname_char(c); }
bool is_dbcs_at(const std::string& s, size_t i);
// Classifies the current line; for a directive returns its entry and leaves
// pos after its name.
LineClass PPcls_line(const DirectiveEntry** entry);
// The comment state after the whole line as the quick scanner sees it.
bool quick_comment_state(const std::string& s, bool inside);
bool quick_has_token(const std::string& s);
// The first identifier of the line by the quick scanner ("" for none) and
// the position after it.
std::string_view quick_first_ident(const std::string& s, size_t* after);
PpToken PPscan_token();
PpToken PPscan_raw();
PpToken PPscan_name(bool* missing);
// Expansion scanner at position p of s: kind, span length and text.
struct ExpTok {
  int kind = kTkEnd;
  size_t len = 0;
  std::string text;
};
// The same token without its text: kind and span length, and whether an
// #include name left open is closed by a '>' that its text adds.
struct ExpSpan {
  int kind = kTkEnd;
  size_t len = 0;
  bool close_angle = false;
};
ExpSpan PPscan_span(const std::string& s, size_t p);
// The next token of s at p. Without want_text only a name's (and a
// completed include name's) text is filled in; the others are s[p, p + len).
ExpTok PPscan_expand(const std::string& s, size_t p, bool want_text = true);
// PPexp_line for a line from `from` that has nothing to replace and
// nothing whose expansion has effects (no macro but block macros, no
// backslash, joint, block comment or non-ASCII byte): blank runs and line
// comments become one blank each (kept with keep). False, with the line
// untouched, for any other line.
bool PPexpand_plain(std::string& s, size_t from, bool keep);
void PPchk_rest();
void PPskip_rest();
void PPchk_rest_from(const PpToken& first);

// ---- Expressions (pp_expr.cpp) ----
uint32_t PPeval_expr(bool* is_signed, bool* failed);

// ---- Macros (macro_table.cpp) ----
void PPinit_macros();
void PPfree_macros();
// A filter over the names ever defined since the table was made, by first
// and last character and length: most names of a line are no macro, and
// the filter tells so without the bucket. (Names removed stay in it; that
// only costs a bucket search.)
inline uint64_t g_name_filter[16];
inline uint32_t PPname_filter_bit(std::string_view name) {
  return (static_cast<uint8_t>(name.front()) + 31u * static_cast<uint8_t>(name.back()) +
          7u * static_cast<uint32_t>(name.size())) &
         1023u;
}
// False when no macro can have the name.
inline bool PPmaybe_macro(std::string_view name) {
  if (name.empty()) return true;
  const uint32_t b = PPname_filter_bit(name);
  return (g_name_filter[b >> 6] >> (b & 63)) & 1u;
}
uint32_t PPhash(std::string_view name);
PpMacro* PPsch_macro(std::string_view name);
// The same with the name's PPhash.
PpMacro* PPsch_macro(std::string_view name, uint32_t hash);
PpMacro* PPdef_macro(const PpDefinition& def, uint8_t predef = kPreNone);
void PPundef_macro(const std::string& name);
void PPpurge_macros();
bool PPparse_define(PpDefinition& def);
// Expands line from pos to its end in place; set_mode leaves the first
// identifier unexpanded.
void PPexp_line(size_t from, bool set_mode);

// ---- Block macros (macro_block.cpp) ----
void DIRmacro();
void DIRrepeat();
void DIRexitm();
void DIRlocal();
void DIRendm();
bool PPcall_macro(PpMacro* m, size_t name_end);
const std::string* PPsub_name(const std::string& name, std::string& storage);

// ---- Directives (pp_lines.cpp) ----
struct DirectiveEntry {
  const char* name;
  int flag;
  int number;
  void (*handler)();
};
inline constexpr int kDirInclude = 1;
inline constexpr int kDirIf = 4;
inline constexpr int kDirIfdef = 5;
inline constexpr int kDirIfndef = 6;
inline constexpr int kDirElse = 7;
inline constexpr int kDirElif = 8;
inline constexpr int kDirEndif = 9;
inline constexpr int kDirMacro = 10;
inline constexpr int kDirRepeat = 11;
inline constexpr int kDirLocal = 12;
inline constexpr int kDirEndm = 14;
inline constexpr int kDirError = 18;
const DirectiveEntry* PPfind_directive(const std::string& upper_name);
void PPexe_lines();

}  // namespace kzasm::pp

// The line builder: one call per reported source line turns the line's
// text into logic items. It knows only brackets, statement ends and a
// handful of keywords; constructs that continue on later lines (control
// headers, definitions, do statements, template heads) are kept as the
// continuation state of the innermost frame, so the next call resumes them.
#include "builder.h"

#include <cctype>
#include <cstring>

namespace kzana::flow {
namespace {

// What scan_at returns. The keyword values also serve as Frame::keyword, and kGreater has to stay
// the largest because run takes a higher value for an internal error.
enum Tok {
  kEndOfText = 0,
  kWord = 1,
  kOperator = 2,
  kComma = 3,
  kSemicolon = 4,
  kString = 5,
  kChar = 6,
  kLineEnd = 7,
  kBackslash = 8,
  kCommentOpen = 9,
  kCommentClose = 10,
  kParenOpen = 11,
  kParenClose = 12,
  kBraceOpen = 13,
  kBraceClose = 14,
  kInteger = 15,
  kFloat = 16,
  kIf = 17,
  kElse,
  kDo,
  kWhile,
  kFor,
  kSwitch,
  kCase,
  kDefault,
  kBreak,
  kContinue,
  kGoto,
  kReturn,
  kStruct,
  kUnion,
  kEnum = 31,
  kHash = 32,
  kLineComment = 33,
  kClass = 34,
  kTemplate = 35,
  kLess = 36,
  kGreater = 37,
};

struct Keyword {
  const char* word;
  int token;
};
// The words have two to eight letters, and scan_at checks that length before it searches here. A
// longer keyword would need that limit raised as well.
constexpr Keyword kKeywords[] = {
    {"if", kIf},         {"else", kElse},         {"do", kDo},       {"while", kWhile},   {"for", kFor},
    {"switch", kSwitch}, {"case", kCase},         {"default", kDefault}, {"break", kBreak}, {"continue", kContinue},
    {"goto", kGoto},     {"return", kReturn},     {"struct", kStruct},   {"union", kUnion}, {"enum", kEnum},
    {"class", kClass},   {"template", kTemplate},
};

// Steps of the builder.
enum Step {
  // The first twelve steps, up to kTemplateClose, are those a later line can resume. Their
  // positions equal the state numbers stored in a frame and the order of kResume in build, so the
  // three must change together.
  kScan,
  kHeaderOpen,
  kHeaderClose,
  kAfterHeader,
  kBodyLater,
  kDefName,
  kDefBrace,
  kConstructEnd,
  kDoWhileEnd,
  kDefBase,
  kTemplateOpen,
  kTemplateClose,
  kPreproc,
  kAfterSemicolon,
  kAfterSemicolonDoEnd,
  kAfterItem,
  kOpenBody,
  kOpenBodyCounted,
  kControl,
  kDefinition,
  kReturnNow,
};

// Lead bytes of double-byte Shift-JIS characters. The byte after one can have the value of an
// ASCII character, a backslash for instance, so the scanner has to take both together.
bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_word_start(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool is_word_char(unsigned char c) { return std::isalnum(c) || c == '_' || c >= 0x80; }
// Zero is excluded first because strchr would otherwise find the end of the list and report a
// match.
bool is_op_char(char c) { return c != '\0' && std::strchr("+-*/%&|^!~=<>.:?[]", c) != nullptr; }

}  // namespace

// The frame pushed here stands for the file level. pop_frame keeps it, so top() has a frame to
// return at every point of the run.
LineBuilder::LineBuilder(std::vector<LogicItem>& items, std::FILE* listing) : items_(items), listing_(listing) {
  frames_.reserve(512);
  frames_.push_back(Frame{});
}

// --- scanner -----------------------------------------------------------------

LineBuilder::Token LineBuilder::scan_at(size_t& pos) const {
  // Reads one token and moves pos past it, without touching the builder's own state; that is why
  // look-aheads can use it on a copy of the position. For comments and constants it returns just
  // the opening mark, and the caller must skip the body.
  const std::string& s = ctx_->text;
  for (;;) {
    // The position is not moved at the end, so a repeated call gives the same answer.
    if (pos >= s.size()) return {kEndOfText, pos, 0};
    size_t at = pos;
    unsigned char c = static_cast<unsigned char>(s[pos]);
    char n = pos + 1 < s.size() ? s[pos + 1] : '\0';
    auto tok = [&](int type, size_t len) {
      pos = at + len;
      return Token{type, at, len};
    };
    if (c == '\n') return tok(kLineEnd, 1);
    if (c == ' ' || c == '\t') {
      ++pos;
      continue;
    }
    if (c == '/' && n == '*') return tok(kCommentOpen, 2);
    if (c == '/' && n == '/') return tok(kLineComment, 2);
    if (c == '*' && n == '/') return tok(kCommentClose, 2);
    if (c == '"') return tok(kString, 1);
    if (c == '\'') return tok(kChar, 1);
    // Tested before the words, since the L would otherwise be read as a name and the quote as a
    // separate constant.
    if (c == 'L' && n == '"') return tok(kString, 2);
    if (c == 'L' && n == '\'') return tok(kChar, 2);
    // ".5" is a number, while a dot without a digit behind it is left for the operators below.
    if (std::isdigit(c) || (c == '.' && std::isdigit(static_cast<unsigned char>(n)))) {
      size_t p = pos;
      bool floating = false;
      auto digits = [&](auto pred) {
        size_t b = p;
        while (p < s.size() && pred(static_cast<unsigned char>(s[p]))) ++p;
        return p - b;
      };
      if (c == '0' && (n == 'x' || n == 'X')) {
        p += 2;
        if (digits([](unsigned char d) { return std::isxdigit(d) != 0; }) == 0) internal_error("LEX:0001");
      } else {
        size_t b = p;
        digits([](unsigned char d) { return std::isdigit(d) != 0; });
        // A leading zero followed by more digits means octal, and the check is made after the
        // whole number is known: "09" is an error, but "09.5" and "09e1" are floating values and
        // pass.
        bool octal = s[b] == '0' && p - b > 1;
        if (p < s.size() && s[p] == '.') {
          floating = true;
          ++p;
          digits([](unsigned char d) { return std::isdigit(d) != 0; });
        }
        if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
          floating = true;
          ++p;
          if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
          if (digits([](unsigned char d) { return std::isdigit(d) != 0; }) == 0) internal_error("LEX:0001");
        }
        if (octal && !floating)
          for (size_t k = b; k < p; ++k)
            if (s[k] == '8' || s[k] == '9') internal_error("LEX:0001");
      }
      // Suffix letters are consumed as long as they fit the kind of number; their count and order
      // are not checked.
      const char* suffix = floating ? "fFlL" : "uUlL";
      while (p < s.size() && std::strchr(suffix, s[p]) && s[p] != '\0') ++p;
      return tok(floating ? kFloat : kInteger, p - at);
    }
    if (is_word_start(c)) {
      size_t p = pos;
      while (p < s.size() && is_word_char(static_cast<unsigned char>(s[p]))) {
        // A double-byte character is one character, its trail byte included.
        if (is_lead(static_cast<unsigned char>(s[p])) && p + 1 < s.size() && s[p + 1] != '\n') ++p;
        ++p;
      }
      size_t len = p - at;
      // The length test spares most names the search through the table.
      if (len >= 2 && len <= 8) {
        for (const Keyword& k : kKeywords)
          if (std::strlen(k.word) == len && s.compare(at, len, k.word) == 0) return tok(k.token, len);
      }
      return tok(kWord, len);
    }
    switch (c) {
      case '(': return tok(kParenOpen, 1);
      case ')': return tok(kParenClose, 1);
      case '{': return tok(kBraceOpen, 1);
      case '}': return tok(kBraceClose, 1);
      case ',': return tok(kComma, 1);
      case ';': return tok(kSemicolon, 1);
      case '\\': return tok(kBackslash, 1);
      // "##" joins tokens inside a macro and is an operator; a single "#" can begin a directive.
      case '#': return n == '#' ? tok(kOperator, 2) : tok(kHash, 1);
      default: break;
    }
    if (is_op_char(static_cast<char>(c))) {
      char nn = pos + 2 < s.size() ? s[pos + 2] : '\0';
      if (c == '-' && n == '>') return tok(kOperator, 2);
      if (c == '.' && n == '.' && nn == '.') return tok(kOperator, 3);
      // Doubled operators are one token, and the shifts take a following "=" as well: "<<=" has
      // length 3, "<<" and "++" have length 2.
      if (n == static_cast<char>(c) && std::strchr("&|+-=<>", c)) {
        size_t len = (c == '<' || c == '>') && nn == '=' ? 3 : 2;
        return tok(kOperator, len);
      }
      if (n == '=' && !std::strchr(".:?[]", c)) return tok(kOperator, 2);
      // Single angle brackets have their own tokens because the steps for a template head search
      // for them.
      if (c == '<') return tok(kLess, 1);
      if (c == '>') return tok(kGreater, 1);
      return tok(kOperator, 1);
    }
    // Characters such as "@" or a carriage return produce no token, and the scan goes on behind
    // them.
    ++pos;  // any other character is passed over
  }
}

// Past a string or character constant whose opening quote lies before pos.
// continued is set when a backslash right before the line feed carries it on.
size_t LineBuilder::skip_constant(size_t pos, char quote, bool& continued) const {
  const std::string& s = ctx_->text;
  // Four ends are possible: behind the closing quote, at the line feed of an unterminated
  // constant, at the line feed after a backslash with continued set, or at the end of the text. At
  // a line feed the position stays on it, so that the reader still sees the line end.
  continued = false;
  while (pos < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[pos]);
    if (c == '\n') return pos;  // unterminated: ends with its line
    if (c == '\\') {
      if (pos + 1 < s.size() && s[pos + 1] == '\n') {
        continued = true;
        return pos + 1;  // at the line feed
      }
      // The character after a backslash is skipped with it, so an escaped quote does not close the
      // constant.
      pos += 2;
      continue;
    }
    // Both bytes are skipped together; a trail byte equal to a backslash or a quote would
    // otherwise be misread.
    if (is_lead(c) && pos + 1 < s.size() && s[pos + 1] != '\n') {
      pos += 2;
      continue;
    }
    ++pos;
    if (static_cast<char>(c) == quote) return pos;
  }
  return pos;
}

// Past the end of a block comment on this line ("*/"), or to the line feed.
size_t LineBuilder::skip_comment(size_t pos, bool& closed) const {
  const std::string& s = ctx_->text;
  // When closed stays false, the position is at the line feed or the end of the text, and the
  // comment is still open there.
  closed = false;
  while (pos < s.size() && s[pos] != '\n') {
    if (s[pos] == '*' && pos + 1 < s.size() && s[pos + 1] == '/') {
      closed = true;
      return pos + 2;
    }
    ++pos;
  }
  return pos;
}

// --- line reader -------------------------------------------------------------

void LineBuilder::mark(const Token& t) {
  // The first token after an item was written fixes the start of the next one; later tokens change
  // nothing. A second or later statement on a line gets kind 3, because the kind passed to build
  // describes the first one.
  if (!need_start_) return;
  need_start_ = false;
  start_ = t.off;
  if (number_ > 1) kind_ = 3;
}

void LineBuilder::give_back(const Token& t) {
  // There is room for one token. It must not have been counted as a bracket yet, since the step
  // that reads it again does the counting.
  back_ = t;
  has_back_ = true;
  // A token that began the item begins it again when it is read again (with
  // the statement number it then has).
  if (!need_start_ && start_ == t.off) need_start_ = true;
}

LineBuilder::Token LineBuilder::read() {
  if (has_back_) {
    has_back_ = false;
    mark(back_);
    return back_;
  }
  return read_raw();
}

// A block comment that began the item and ended before code on its line
// is an item of its own; the code starts the next statement.
void LineBuilder::end_comment_item() {
  // The look-ahead works on a copy of the position, so nothing is consumed. If the line ends after
  // the comment, no item is written here and the line end completes it.
  size_t p = ctx_->pos;
  Token after = peek_from(p, false);
  if (after.type == kLineEnd || after.type == kEndOfText) return;
  end_ = ctx_->pos - 1;
  emit();
  // The higher number makes mark give the code behind the comment kind 3 in place of the comment's
  // kind 0.
  ++number_;
}

LineBuilder::Token LineBuilder::read_raw() {
  // Returns code tokens and line or text ends. Comments and constants are consumed in here, which
  // is why run treats their tokens as internal errors. Along the way it sets the start and kind of
  // an item that begins with one of them.
  Context& c = *ctx_;
  for (;;) {
    // At a line feed the open state is left alone and the scan below returns the line end. The
    // next call then finds the comment or constant still open.
    bool at_line_feed = c.pos < c.text.size() && c.text[c.pos] == '\n';
    if ((c.state & (kInString | kInChar)) && !at_line_feed) {
      // A constant continued from the line before.
      if (need_start_) {
        need_start_ = false;
        start_ = c.pos;
        // Bit 0x10 marks an item that begins inside something carried over from the line before.
        flags_ |= 0x10;
      }
      bool continued = false;
      c.pos = skip_constant(c.pos, (c.state & kInString) ? '"' : '\'', continued);
      if (!continued) c.state &= static_cast<uint8_t>(~(kInString | kInChar));
      continue;
    }
    if ((c.state & kInComment) && !at_line_feed && c.pos < c.text.size()) {
      // Remembered before the start is set: a comment that opens the item may become an item of
      // its own, while one in the middle of a statement stays part of it.
      bool begins = need_start_;
      if (begins) {
        need_start_ = false;
        start_ = c.pos;
        kind_ = 0;
        flags_ |= 0x10;
      }
      bool closed = false;
      c.pos = skip_comment(c.pos, closed);
      if (closed) {
        c.state &= static_cast<uint8_t>(~kInComment);
        if (begins) end_comment_item();
      }
      continue;
    }
    Token t = scan_at(c.pos);
    c.state &= static_cast<uint8_t>(~kLineStart);
    switch (t.type) {
      case kCommentOpen: {
        bool begins = need_start_;
        if (begins) {
          need_start_ = false;
          start_ = t.off;
          kind_ = 0;
        }
        bool closed = false;
        c.pos = skip_comment(c.pos, closed);
        if (!closed) {
          // Kept in the file's context, so the next line starts inside the comment.
          c.state |= kInComment;
        } else if (begins) {
          end_comment_item();
        }
        continue;
      }
      case kLineComment:
        if (need_start_) {
          need_start_ = false;
          start_ = t.off;
          kind_ = 0;
        }
        while (c.pos < c.text.size() && c.text[c.pos] != '\n') ++c.pos;
        continue;
      case kString:
      case kChar: {
        if (need_start_) {
          need_start_ = false;
          start_ = t.off;
          kind_ = 3;
        }
        bool continued = false;
        c.pos = skip_constant(c.pos, t.type == kString ? '"' : '\'', continued);
        if (continued) c.state |= t.type == kString ? kInString : kInChar;
        continue;
      }
      case kLineEnd:
        // No token started an item, so the rest of the line is empty. On an otherwise empty line
        // this gives kind 1; behind an earlier statement the kind is left alone.
        if (need_start_) {
          need_start_ = false;
          start_ = t.off;
          if (number_ == 1) kind_ = 1;
        }
        // The end offset is inclusive and lies just before the line feed. An item that reaches the
        // line end therefore covers a trailing comment too.
        end_ = t.off - 1;
        return t;
      case kEndOfText:
        return t;
      default:
        mark(t);
        return t;
    }
  }
}

// Where a look-ahead starts: past a comment or constant the line before
// left open.
size_t LineBuilder::peek_start() const {
  size_t p = ctx_->pos;
  bool flag = false;
  if (ctx_->state & kInComment) {
    // A comment can stay open over several lines, so each line feed is stepped over until the
    // comment closes or the text ends.
    for (;;) {
      p = skip_comment(p, flag);
      if (flag || p >= ctx_->text.size()) break;
      ++p;
    }
  } else if (ctx_->state & (kInString | kInChar)) {
    p = skip_constant(p, (ctx_->state & kInString) ? '"' : '\'', flag);
  }
  return p;
}

// The next token from pos, comments passed over (and line ends when
// across); a constant's body is passed over after its opening token.
LineBuilder::Token LineBuilder::peek_from(size_t& pos, bool across) const {
  for (;;) {
    Token t = scan_at(pos);
    if (t.type == kCommentOpen) {
      bool closed = false;
      for (;;) {
        pos = skip_comment(pos, closed);
        if (closed || pos >= ctx_->text.size()) break;
        // Without across the look-ahead must stay on its line, so a comment that runs on counts as
        // the line's end.
        if (!across) return {kLineEnd, pos, 1};
        ++pos;
      }
      continue;
    }
    if (t.type == kLineComment) {
      while (pos < ctx_->text.size() && ctx_->text[pos] != '\n') ++pos;
      continue;
    }
    if (t.type == kLineEnd && across) continue;
    if (t.type == kString || t.type == kChar) {
      bool continued = false;
      pos = skip_constant(pos, t.type == kString ? '"' : '\'', continued);
    }
    return t;
  }
}

LineBuilder::Token LineBuilder::peek(bool across) {
  // A token given back is the next one read will return, so it has to be the answer here too.
  if (has_back_) return back_;
  size_t p = peek_start();
  return peek_from(p, across);
}

LineBuilder::Token LineBuilder::peek_second() {
  size_t p = peek_start();
  // Skips the first token. When one was given back, that is the first, and the position already
  // lies behind it.
  if (!has_back_) peek_from(p, true);
  return peek_from(p, true);
}

LineBuilder::Token LineBuilder::peek_body_mark() {
  // The first semicolon, constant or opening brace tells a definition from a mere use of the type:
  // "struct A : B {" reaches the brace first, "struct A *p;" the semicolon.
  if (has_back_ && (back_.type == kSemicolon || back_.type == kString || back_.type == kChar ||
                    back_.type == kBraceOpen))
    return back_;
  size_t p = peek_start();
  for (;;) {
    Token t = peek_from(p, true);
    if (t.type == kSemicolon || t.type == kString || t.type == kChar || t.type == kBraceOpen ||
        t.type == kEndOfText)
      return t;
  }
}

LineBuilder::Seek LineBuilder::seek(int wanted, int depth, Token* found) {
  // Reads on to the wanted token within the line and keeps the bracket counts up to date for every
  // token it passes. The counts change before the test, so a closing bracket is compared at the
  // depth outside it.
  for (;;) {
    Token t = read();
    switch (t.type) {
      case kParenOpen: ++paren_; break;
      case kParenClose: --paren_; break;
      case kBraceOpen: ++brace_; break;
      case kBraceClose: --brace_; break;
      default: break;
    }
    if (t.type == kEndOfText) return kSeekEnd;
    if (t.type == kLineEnd) return kSeekLineEnd;
    bool hit = false;
    if (t.type == wanted) {
      // In "(f(a) && b)" from depth 0 the count runs 1, 2, 1, 0, so the inner parenthesis is
      // passed and the last one matches. A ">" counts only outside parentheses opened since the
      // search began.
      if (wanted == kParenClose || wanted == kGreater) hit = paren_ == depth;
      else if (wanted == kBraceClose) hit = brace_ == depth;
      else hit = true;
    }
    if (hit) {
      if (found) *found = t;
      return kSeekFound;
    }
  }
}

// --- frames and items ---------------------------------------------------------

void LineBuilder::open_frame(int keyword) {
  // Stores the bracket counts and the level as they are before the construct's body. Returning to
  // the same brace count later shows that the body is over.
  frames_.push_back(Frame{brace_, paren_, level_, 0, keyword});
}

void LineBuilder::raise_level() {
  // The level rises once per frame, however often this is called. Headers and bodies spread over
  // several lines rely on that, because several resumed steps call it for the same frame.
  if (level_ == top().level) ++level_;
}

void LineBuilder::pop_frame() {
  if (frames_.size() > 1) frames_.pop_back();
}

// With 1 it closes at most one level, with 0 as many as are complete. A level is complete when its
// frame has raised it and the brace count is back at the frame's value. After "if (a) if (b) x;"
// two end items follow, with nesting 2 and then 1; inside an outer pair of braces the outer
// frame's count differs and it stays open.
void LineBuilder::close_levels(int count) {
  if (count == 1) {
    if (frames_.size() > 1 && level_ != top().level && brace_ == top().brace) {
      emit_end_of_level();
      pop_frame();
      --level_;
    }
    return;
  }
  while (frames_.size() > 1 && level_ != top().level && brace_ == top().brace) {
    emit_end_of_level();
    pop_frame();
    --level_;
    // A do frame must stay until its while has been read, so the closing stops in front of it.
    if (top().keyword == kDo || top().level == level_) break;
  }
}

// Turns the collected start, end, kind and flags into one item and then prepares for the next: the
// flags are cleared and the next token sets a new start. The statement number is left to the
// callers, which raise it when more code follows on the line.
void LineBuilder::emit() {
  Context& c = *ctx_;
  LogicItem it;
  it.kind = static_cast<uint8_t>(kind_);
  int nest = level_;
  // Holds for one item: an else, case or default is shown at the level of the statement it belongs
  // to, one above the code around it.
  if (c.state & kShowUp) {
    c.state &= static_cast<uint8_t>(~kShowUp);
    if (nest > 0) --nest;
  }
  it.nest = static_cast<uint8_t>(nest);
  it.include_depth = static_cast<uint8_t>(include_depth_);
  it.file_id = c.id;
  it.line = c.line;
  it.flags = static_cast<uint8_t>(flags_ | c.flags | (header_continues_ ? 0x10 : 0));
  it.number = static_cast<uint8_t>(number_);
  size_t s = start_, e = end_;
  // An end one before the start, with a line feed there, is an empty rest of line. It is stored as
  // that single character, and a leftover comment kind becomes the kind for empty lines.
  if (e + 1 == s && s < c.text.size() && c.text[s] == '\n') {
    e = s;
    if (it.kind == 0) it.kind = 1;
  }
  if (e < s) e = s;
  while (e > s && (c.text[e] == ' ' || c.text[e] == '\t')) --e;
  // Both offsets are inclusive, hence the + 1 in the length written to the listing.
  it.start = static_cast<int32_t>(s);
  it.end = static_cast<int32_t>(e);
  items_.push_back(it);
  if (listing_) {
    std::fprintf(listing_, " %3u  %3u %3u %3u %5u  %2x  %2u %5u %5u ", it.kind, it.nest, it.include_depth,
                 static_cast<unsigned>(it.file_id), static_cast<unsigned>(it.line), it.flags, it.number,
                 static_cast<unsigned>(it.start), static_cast<unsigned>(it.end));
    std::fwrite(c.text.data() + s, 1, e - s + 1, listing_);
    std::fputc('\n', listing_);
  }
  flags_ = 0;
  need_start_ = true;
}

// Written while level_ still holds the level being closed, so callers lower it afterwards. File,
// line, number and range stay zero, as the item stands for no text.
void LineBuilder::emit_end_of_level() {
  LogicItem it;
  it.kind = 255;
  it.nest = static_cast<uint8_t>(level_);
  it.include_depth = static_cast<uint8_t>(include_depth_);
  it.flags = ctx_->flags;
  items_.push_back(it);
  if (listing_)
    std::fprintf(listing_, " %3u  %3u %3u %3u %5u  %2x  %2u %5u %5u \n", it.kind, it.nest, it.include_depth, 0u, 0u,
                 it.flags, 0u, 0u, 0u);
}

// --- the builder -------------------------------------------------------------

void LineBuilder::build(Context& ctx, int include_depth, int arg) {
  ctx_ = &ctx;
  include_depth_ = include_depth;
  // Calls must come once per line, in order and without gaps, because the text position moves by
  // one line per call. Lines that yield no items have to be passed too, with arg 0.
  if (ctx.calls != ctx.line - 1) internal_error("L1:0001");
  ++ctx.calls;
  number_ = 1;
  flags_ = 0;
  need_start_ = true;
  has_back_ = false;
  if (arg == 0) {
    while (ctx.pos < ctx.text.size() && ctx.text[ctx.pos] != '\n') ++ctx.pos;
    if (ctx.pos < ctx.text.size()) ++ctx.pos;
    ctx.state |= kLineStart;
    return;
  }
  // An arg of 1 means ordinary code; another value means a directive line, for which the "#" leads
  // to kPreproc.
  kind_ = arg == 1 ? 3 : 2;
  int step = kScan;
  // A directive carried on by a backslash takes precedence over the state of the innermost frame,
  // which waits until the directive is over.
  if (ctx.state & kPreprocContinues) {
    start_ = ctx.pos;
    need_start_ = false;
    kind_ = 2;
    flags_ |= 0x10;
    ctx.state &= static_cast<uint8_t>(~kLineStart);
    step = kPreproc;
  } else {
    static constexpr int kResume[] = {kScan,       kHeaderOpen,  kHeaderClose, kAfterHeader,
                                      kBodyLater,  kDefName,     kDefBrace,    kConstructEnd,
                                      kDoWhileEnd, kDefBase,     kTemplateOpen, kTemplateClose};
    int st = top().state;
    // States 1 and 2 lie inside a control header, so the items of this line are marked as
    // continuations until the header is complete.
    if (st == 1 || st == 2) header_continues_ = true;
    step = kResume[st];
  }
  run(step);
  ctx.state |= kLineStart;
}

void LineBuilder::run(int step) {
  // Valid within one call. Once a frame is open, its own keyword field carries the value to later
  // lines.
  int keyword = 0;  // of the control statement or definition being opened
  for (;;) {
    switch (step) {
      case kReturnNow:
        return;

      case kScan: {
        Token t = read();
        switch (t.type) {
          case kEndOfText: return;
          // A statement may still be unfinished here. The part on this line gets its item, and the
          // next call goes on scanning without a stored state.
          case kLineEnd: emit(); return;
          case kParenOpen: ++paren_; break;
          case kParenClose: --paren_; break;
          case kBraceOpen: ++brace_; break;
          case kBraceClose: {
            // Counted down first, so that equality with the frame's count means the brace closes
            // that frame's own body.
            --brace_;
            end_ = t.off;
            int kw = top().keyword;
            // These bodies are followed by more text up to a semicolon, such as declared names or
            // the while of a do, which belongs to the same item.
            if ((kw == kStruct || kw == kUnion || kw == kEnum || kw == kClass || kw == kDo) && brace_ == top().brace) {
              step = kConstructEnd;
              break;
            }
            Token next = peek(false);
            // A comma after the brace, as in nested initialisers, means that the statement goes
            // on, so no item is written.
            if (next.type == kComma) {
              read();
            } else if (next.type == kSemicolon) {
              Token semi = read();
              end_ = semi.off;
              step = top().keyword == kDo && brace_ == top().brace ? kDoWhileEnd : kAfterSemicolon;
            } else {
              emit();
              step = kAfterItem;
            }
            break;
          }
          case kSemicolon:
            end_ = t.off;
            // For a do without braces, the semicolon of its body is at the frame's own depth, so
            // the search continues to the one that ends the while. In a braced body the depth is
            // greater and the statement ends normally.
            step = top().keyword == kDo && brace_ == top().brace ? kDoWhileEnd : kAfterSemicolon;
            break;
          case kHash:
            if (kind_ == 2) step = kPreproc;
            break;
          case kDo:
            // A do has no header, so its item can end with the keyword itself.
            end_ = t.off + t.len - 1;
            [[fallthrough]];
          case kIf:
          case kFor:
          case kSwitch:
            keyword = t.type;
            step = kControl;
            break;
          case kWhile:
            // On top of a do frame at the frame's own depth this while ends the do; elsewhere it
            // opens a loop.
            if (top().keyword == kDo && brace_ == top().brace) {
              step = kDoWhileEnd;
            } else {
              keyword = kWhile;
              step = kControl;
            }
            break;
          case kElse: {
            if (kind_ == 2) break;
            kind_ = 5;
            ctx_->state |= kShowUp;
            // What follows decides the item: "else {" is kept together, while "else if (x)" gives
            // an item for the else and a second one for the if.
            Token n = read();
            if (n.type == kEndOfText) {
              end_ = n.off - 1;
              emit();
              return;
            }
            if (n.type == kLineEnd) {
              emit();
              return;
            }
            if (n.type == kBraceOpen) {
              ++brace_;
              end_ = n.off;
              emit();
              Token m = read();
              if (m.type == kLineEnd) return;
              give_back(m);
              ++number_;
              break;
            }
            end_ = n.off - 1;
            emit();
            give_back(n);
            ++number_;
            break;
          }
          case kCase:
          case kDefault:
            kind_ = 5;
            // No item is written yet, so the label and a statement behind it up to the semicolon
            // share one item.
            ctx_->state |= kShowUp;
            break;
          case kBreak:
          case kContinue:
          case kReturn:
            kind_ = 4;
            break;
          case kGoto:
            kind_ = 4;
            flags_ |= 0x40;
            break;
          case kStruct:
          case kUnion:
          case kClass:
          case kEnum:
            keyword = t.type;
            step = kDefinition;
            break;
          case kTemplate:
            step = kTemplateOpen;
            break;
          case kString: internal_error("L1:0010");
          case kChar: internal_error("L1:0009");
          case kCommentOpen: internal_error("L1:0007");
          case kLineComment: internal_error("L1:0011");
          default:
            if (t.type < 0 || t.type > kGreater) internal_error("L1:0011");
            break;
        }
        break;
      }

      case kAfterSemicolon:
      case kAfterSemicolonDoEnd: {
        // One token is read past the semicolon before levels are closed, because an else there
        // keeps the if it belongs to open.
        bool do_end = step == kAfterSemicolonDoEnd;
        Token t = read();
        if (t.type == kEndOfText) {
          emit();
          close_levels(0);
          return;
        }
        if (t.type == kLineEnd) {
          emit();
          if (do_end) close_levels(1);
          // The else may also stand on a later line, so the look-ahead crosses line ends and
          // comments.
          if (peek(true).type != kElse) close_levels(0);
          return;
        }
        emit();
        if (t.type == kElse) {
          // The finished do is a level of its own and is closed, while the if around it waits for
          // the else.
          if (do_end) close_levels(1);
        } else {
          close_levels(0);
        }
        give_back(t);
        ++number_;
        step = kScan;
        break;
      }

      case kAfterItem: {
        // Follows an item that has already been written, so a line end here adds none. What is
        // left is to decide whether the levels can be closed.
        Token t = read();
        if (t.type == kLineEnd || t.type == kEndOfText) {
          Token n = peek(true);
          if (n.type == kElse) return;
          if (n.type == kWhile) {
            // A while keeps the level open only if the innermost frame is a do that may be waiting
            // for it.
            if (top().keyword != kDo) close_levels(0);
            return;
          }
          if (n.type == kEndOfText) {
            close_levels(0);
            return;
          }
          // An enum did not raise the level, so its frame is removed without an end item.
          if (top().keyword == kEnum) pop_frame();
          else close_levels(0);
          return;
        }
        if (t.type == kWhile) {
          if (top().keyword != kDo) close_levels(0);
        } else if (t.type != kElse) {
          if (top().keyword == kEnum) pop_frame();
          else close_levels(0);
        }
        give_back(t);
        ++number_;
        step = kScan;
        break;
      }

      case kPreproc: {
        // No token has the value -1, so the search takes in the whole rest of the line.
        Seek r = seek(-1, 0);
        if (r == kSeekLineEnd) {
          emit();
          ctx_->state &= static_cast<uint8_t>(~kPreprocContinues);
          // The line feed just read; a backslash right before it, ending an
          // odd run of backslashes, continues the line.
          size_t lf = ctx_->pos - 1;
          size_t run = 0;
          while (lf > run && ctx_->text[lf - 1 - run] == '\\') ++run;
          if (run % 2 == 1) ctx_->state |= kPreprocContinues;
          return;
        }
        emit();
        return;
      }

      case kControl:
        kind_ = 4;
        open_frame(keyword);
        // A do has no parentheses to look for and goes straight to its body.
        step = keyword == kDo ? kAfterHeader : kHeaderOpen;
        break;

      case kHeaderOpen: {
        Seek r = seek(kParenOpen, 0);
        if (r == kSeekEnd) {
          emit();
          return;
        }
        if (r == kSeekLineEnd) {
          emit();
          // The item is written first, so the header's first line keeps the outer nesting and the
          // lines that continue it are one level deeper.
          raise_level();
          top().state = 1;
          return;
        }
        step = kHeaderClose;
        break;
      }

      case kHeaderClose: {
        Token found;
        // Comparing with the count saved when the frame was opened finds the parenthesis that
        // closes the header. The semicolons of a for header are consumed by this search and do not
        // end a statement.
        Seek r = seek(kParenClose, top().paren, &found);
        if (r == kSeekEnd) {
          emit();
          return;
        }
        if (r == kSeekLineEnd) {
          emit();
          raise_level();
          top().state = 2;
          return;
        }
        end_ = found.off;
        step = kAfterHeader;
        break;
      }

      case kAfterHeader: {
        Token t = read();
        if (t.type == kLineEnd || t.type == kEndOfText) {
          emit();
          raise_level();
          // State 4 leads to kBodyLater on the next line, where the body is expected.
          top().state = 4;
          header_continues_ = false;
          return;
        }
        if (t.type == kBraceOpen) {
          step = kOpenBody;
          // Stored for its offset alone; has_back_ stays false, so the brace is not read a second
          // time.
          back_ = t;
          break;
        }
        if (t.type == kWhile && top().keyword == kDo) {
          top().state = 0;
          keyword = kWhile;
          step = kControl;
          break;
        }
        // The body starts on the header's line and becomes an item of its own: "if (a) b;" gives
        // "if (a)" as number 1 and "b;" as number 2, one level deeper.
        emit();
        ++number_;
        raise_level();
        header_continues_ = false;
        top().state = 0;
        give_back(t);
        step = kScan;
        break;
      }

      case kBodyLater: {
        Token t = read();
        // Blank and comment lines between header and body get their items, and the state is kept
        // so that the next line still looks for the body.
        if (t.type == kLineEnd) {
          emit();
          raise_level();
          return;
        }
        if (t.type == kEndOfText) return;
        if (t.type == kBraceOpen) {
          step = kOpenBody;
          back_ = t;
          break;
        }
        if (t.type == kWhile && top().keyword == kDo) {
          top().state = 0;
          keyword = kWhile;
          step = kControl;
          break;
        }
        give_back(t);
        top().state = 0;
        step = kScan;
        break;
      }

      case kOpenBody:
      case kOpenBodyCounted: {
        // back_ holds the brace that opens the body.
        if (step == kOpenBody) ++brace_;
        end_ = back_.off;
        bool is_enum = top().keyword == kEnum;
        // Read before the item is written, so that at a line end the item also takes in a comment
        // behind the brace.
        Token t = read();
        emit();
        if (!is_enum) raise_level();
        top().state = 0;
        header_continues_ = false;
        if (t.type == kLineEnd || t.type == kEndOfText) return;
        ++number_;
        give_back(t);
        step = kScan;
        break;
      }

      case kDefinition: {
        Token u = peek(true);
        Token w = peek_second();
        // A body follows at once or after one name. Both look-aheads cross line ends, so the brace
        // may stand on a later line.
        if (u.type == kBraceOpen || (u.type == kWord && w.type == kBraceOpen)) {
          open_frame(keyword);
          // The scan counts the enum's brace itself, and the enumerators are treated as ordinary
          // text without a level of their own.
          if (keyword == kEnum) {
            step = kScan;
            break;
          }
          kind_ = 4;
          Token t = read();
          if (t.type == kWord) {
            Token t2 = read();
            if (t2.type == kLineEnd) {
              emit();
              raise_level();
              top().state = 6;
              return;
            }
            if (t2.type != kBraceOpen) internal_error("L1:0002");
            back_ = t2;
            step = kOpenBody;
            break;
          }
          if (t.type == kLineEnd) {
            emit();
            raise_level();
            // State 5 waits for the name and state 6 for the brace, depending on what the
            // look-ahead found.
            top().state = u.type == kWord ? 5 : 6;
            return;
          }
          if (t.type != kBraceOpen) internal_error("L1:0003");
          back_ = t;
          step = kOpenBody;
          break;
        }
        Token m = peek_body_mark();
        // Steps over the name, so that the colon of a base list is what the next test sees.
        if (keyword != kEnum && u.type == kWord) u = w;
        if (u.type == kOperator && m.type == kBraceOpen) {
          open_frame(keyword);
          kind_ = 4;
          step = kDefBase;
          break;
        }
        // Just a use of the type, as in "struct A x;". No frame is opened and the statement is
        // scanned like others.
        step = kScan;
        break;
      }

      case kDefBase: {
        Token found;
        Seek r = seek(kBraceOpen, 0, &found);
        // The brace was counted by seek, hence the variant that does not count it again.
        if (r == kSeekFound) {
          back_ = found;
          step = kOpenBodyCounted;
          break;
        }
        if (r == kSeekLineEnd) {
          emit();
          top().state = 9;
          if (top().keyword != kEnum) raise_level();
          return;
        }
        step = kScan;
        break;
      }

      case kDefName: {
        Token t = read();
        if (t.type == kWord) {
          Token t2 = read();
          if (t2.type == kLineEnd) {
            emit();
            if (top().keyword != kEnum) raise_level();
            top().state = 6;
            return;
          }
          if (t2.type != kBraceOpen) internal_error("L1:0004");
          back_ = t2;
          step = kOpenBody;
          break;
        }
        if (t.type == kLineEnd) {
          // A blank or comment line before the name leaves the state unchanged, and the next line
          // tries again. kDefBrace treats such lines in the same way.
          emit();
          return;
        }
        internal_error("L1:0005");
      }

      case kDefBrace: {
        Token t = read();
        if (t.type == kLineEnd) {
          emit();
          return;
        }
        if (t.type == kBraceOpen) {
          back_ = t;
          step = kOpenBody;
          break;
        }
        // Without a brace there is no body to open, so the stored state is cleared and the token
        // is scanned normally.
        give_back(t);
        top().state = 0;
        step = kScan;
        break;
      }

      case kConstructEnd: {
        Token found;
        // Names between the brace and the semicolon, as in "} x, y;", or the condition of a do are
        // included in this item.
        Seek r = seek(kSemicolon, 0, &found);
        if (r == kSeekFound) {
          end_ = found.off;
          emit();
          top().state = 0;
          step = kAfterItem;
          break;
        }
        if (r == kSeekLineEnd) {
          emit();
          // The tail may spread over more lines; state 7 resumes the search for the semicolon
          // there.
          top().state = 7;
          return;
        }
        if (top().keyword == kEnum) pop_frame();
        else close_levels(0);
        return;
      }

      case kDoWhileEnd: {
        Token found;
        Seek r = seek(kSemicolon, 0, &found);
        if (r == kSeekFound) {
          end_ = found.off;
          top().state = 0;
          // The item is not written yet: the next step first reads what follows the semicolon.
          step = kAfterSemicolonDoEnd;
          break;
        }
        if (r == kSeekLineEnd) {
          emit();
          top().state = 8;
          return;
        }
        close_levels(0);
        return;
      }

      case kTemplateOpen: {
        Seek r = seek(kLess, 0);
        if (r == kSeekFound) {
          step = kTemplateClose;
          break;
        }
        if (r == kSeekLineEnd) {
          emit();
          // A template head opens no frame, so its state is kept in the frame that surrounds it,
          // and state 11 for the closing bracket likewise.
          top().state = 10;
          return;
        }
        internal_error("L1:0016");
      }

      case kTemplateClose: {
        // The current parenthesis count is the depth to match, which passes over a ">" inside a
        // parenthesised default value.
        Seek r = seek(kGreater, paren_);
        if (r == kSeekFound) {
          top().state = 0;
          step = kScan;
          break;
        }
        emit();
        // At the end of the text there is no later line to resume, so the state is stored for a
        // line end alone.
        if (r == kSeekLineEnd) top().state = 11;
        return;
      }

      default:
        internal_error("L1:0011");
    }
  }
}

}  // namespace kzana::flow

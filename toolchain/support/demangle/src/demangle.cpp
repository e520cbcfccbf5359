// C++ name demangler: a recursive-descent decoder over the tool chain's
// mangled names that writes the source form into the caller's buffer.
//
// Types print in two halves around the declared name (a prefix such as
// "int (*" and a suffix such as ")[10]"), so a type is walked once per half.
// Where the output order differs from the input order (a function's return
// type comes last in the input but first in the text) the decoder parses a
// part quietly to find its end and comes back to it. Quiet parses never
// come back, so each one is linear; every printing walk of a node makes at
// most one printing walk of each child.
//
// Every walk moves inside [pos_, end_): an argument list, a length-prefixed
// component or an embedded name narrows end_ to its own extent, so no part
// can read past its bounds. Nesting is limited, and so is the total work, so
// a hostile name ends as "not decodable" instead of exhausting the stack or
// the time (repeated parameters can make the text exponentially long). The
// work counts every node walked, every character printed and every run of
// input a walk passes over without printing (qualifiers, literals), so the
// time of a decoding is linear in the limit, which grows with the length of
// the name.
#include "kzdemangle/demangle.h"

#include <cstring>
#include <string>
#include <vector>
#include <initializer_list>

namespace {

using kzdemangle::kMaxNesting;
using kzdemangle::kMaxExpandedName;

constexpr uint64_t kBaseWork = uint64_t{1} << 16;
constexpr uint64_t kWorkPerInputByte = 64;
constexpr uint64_t kMaxWork = uint64_t{1} << 30;
constexpr uint32_t kMaxNameLength = 0x7fffffffu;

struct OperatorCode {
  const char* code;
  const char* symbol;
};

// Three-letter codes come first so that they win over a two-letter prefix.
constexpr OperatorCode kOperators[] = {
    {"apl", "+="},  {"ami", "-="},      {"amu", "*="},       {"adv", "/="},
    {"amd", "%="},  {"aer", "^="},      {"aad", "&="},       {"aor", "|="},
    {"ars", ">>="}, {"als", "<<="},     {"nwa", "new[]"},    {"dla", "delete[]"},
    {"as", "="},    {"ls", "<<"},       {"rs", ">>"},        {"nw", "new"},
    {"dl", "delete"}, {"pl", "+"},      {"mi", "-"},         {"ml", "*"},
    {"dv", "/"},    {"md", "%"},        {"er", "^"},         {"ad", "&"},
    {"or", "|"},    {"co", "~"},        {"nt", "!"},         {"lt", "<"},
    {"gt", ">"},    {"eq", "=="},       {"ne", "!="},        {"le", "<="},
    {"ge", ">="},   {"aa", "&&"},       {"oo", "||"},        {"pp", "++"},
    {"mm", "--"},   {"cm", ","},        {"rm", "->*"},       {"rf", "->"},
    {"cl", "()"},   {"vc", "[]"},       {"cs", "cast"},      {"sz", "sizeof("},
    {"af", "__ALIGNOF__("}, {"uu", "__uuidof("},
};

// "uu" belongs to the analyser's forms only.
bool operator_known(const OperatorCode& op, uint32_t flags) {
  return (flags & kzdemangle::kAnalyserForms) || std::strcmp(op.code, "uu") != 0;
}

struct BuiltinType {
  char code;
  const char* text;
};

constexpr BuiltinType kBuiltins[] = {
    {'v', "void"},  {'c', "char"},      {'w', "wchar_t"}, {'b', "bool"},
    {'s', "short"}, {'h', "__int32"},   {'i', "int"},     {'l', "long"},
    {'L', "long long"}, {'f', "float"}, {'d', "double"},  {'r', "long double"},
};

// Type qualifiers in the order they print; a set of them is a bit mask.
struct Qualifier {
  char code;
  const char* text;
};

constexpr Qualifier kQualifiers[] = {
    {'C', "const"}, {'V', "volatile"}, {'o', "__io"}, {'I', "__interrupt"},
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

uint8_t qualifier_bit(char c) {
  for (size_t i = 0; i < sizeof kQualifiers / sizeof kQualifiers[0]; ++i)
    if (kQualifiers[i].code == c) return static_cast<uint8_t>(1u << i);
  return 0;
}

const char* builtin_text(char c) {
  for (const BuiltinType& b : kBuiltins)
    if (b.code == c) return b.text;
  return nullptr;
}

// What a name before "__" stands for.
enum class NameKind { Plain, Constructor, Destructor, Conversion, Operator };

// Which half of a type a walk prints.
enum class Part { Prefix, Suffix };

// How a component or qualified name prints: whole, or (for constructors and
// destructors) only the identifier of its last component.
enum class NameMode { Full, LastName };

// How a template argument list prints: as arguments "<int, char>", as the
// template's parameter names "<T1, N2>", or as bindings "T1=int, N2=5".
enum class ArgStyle { Arguments, ParameterNames, Bindings };

class Decoder {
 public:
  Decoder(const char* name, uint32_t len, char* out, uint32_t size, uint32_t flags)
      : s_(name), len_(len), end_(len), out_(out), size_(size), flags_(flags) {
    uint64_t budget = kBaseWork + kWorkPerInputByte * len;
    budget_ = budget < kMaxWork ? budget : kMaxWork;
  }

  void run();
  // Marks the name not decodable before any decoding (bad input to the API).
  void reject() { fail(); }
  void finish();

  bool error() const { return error_; }
  bool overflow() const { return overflow_; }
  uint32_t needed_size() const { return count_ + 1; }

 private:
  // RAII helpers for the suppression depth, the nesting depth and the
  // current bound of the input.
  struct Quiet {
    explicit Quiet(Decoder& d) : d(d) { ++d.quiet_; }
    ~Quiet() { --d.quiet_; }
    Decoder& d;
  };
  struct Nest {
    explicit Nest(Decoder& d) : d(d) {
      ok = ++d.depth_ <= kMaxNesting ? d.spend(1) : d.fail_hard();
    }
    ~Nest() { --d.depth_; }
    Decoder& d;
    bool ok;
  };
  struct Bound {
    Bound(Decoder& d, uint32_t end) : d(d), saved(d.end_) { d.end_ = end; }
    ~Bound() { d.end_ = saved; }
    Decoder& d;
    uint32_t saved;
  };

  // Errors. fail() marks the name not decodable once and silences all
  // further output; fail_hard() does the same for a limit, which a trial
  // parse may not undo.
  bool fail() {
    if (!error_) {
      error_ = true;
      ++quiet_;
    }
    return false;
  }
  bool fail_hard() {
    hard_error_ = true;
    return fail();
  }
  bool spend(uint64_t n) {
    work_ += n;
    return work_ <= budget_ || fail_hard();
  }
  bool quiet() const { return quiet_ > 0; }

  // Input.
  bool at_end() const { return pos_ >= end_; }
  char peek(uint32_t k = 0) const { return end_ - pos_ > k ? s_[pos_ + k] : '\0'; }
  char at(uint32_t p) const { return p < end_ ? s_[p] : '\0'; }
  bool looking_at(const char* lit) const {
    size_t n = std::strlen(lit);
    return end_ - pos_ >= n && std::memcmp(s_ + pos_, lit, n) == 0;
  }
  bool accept(const char* lit) {
    if (!looking_at(lit)) return false;
    pos_ += static_cast<uint32_t>(std::strlen(lit));
    return true;
  }
  bool expect(char c) {
    if (peek() != c) return fail();
    ++pos_;
    return true;
  }
  bool read_number(uint32_t& value);
  bool read_digits(uint32_t& first, uint32_t& last);
  bool read_digit(uint32_t& value);
  bool read_index(uint32_t& first, uint32_t& last);

  // Output.
  void put(char c);
  void put(const char* text) {
    while (*text) put(*text++);
  }
  void put_range(uint32_t first, uint32_t last) {
    for (uint32_t p = first; p < last; ++p) put(s_[p]);
  }
  void put_number(uint32_t v);
  void space_if_needed();
  void put_qualifiers_before(uint8_t quals);
  void put_qualifiers_after(uint8_t quals, bool leading_blank);

  // Grammar.
  bool function_name();
  bool find_name_end(uint32_t& name_end, NameKind& kind, const char*& symbol);
  bool local_tail();
  bool qualified_name(NameMode mode);
  bool component(NameMode mode);
  bool component_text(NameMode mode);
  bool arg_list(ArgStyle style);
  bool template_arg();
  bool nontype_arg();
  bool member_constant(bool has_type, uint32_t type_pos);
  bool expression();
  bool template_param(bool nontype);
  bool type_full();
  bool type(Part part, uint8_t quals);
  bool params();
  bool repeat_param(uint32_t at);
  bool vtbl_class();
  void numbered_name();
  void static_variable();
  void static_function();
  uint32_t skip_qualifiers(uint32_t p) const {
    while (p < end_ && qualifier_bit(s_[p])) ++p;
    return p;
  }

  const char* s_;
  uint32_t len_;
  uint32_t pos_ = 0;
  uint32_t end_;

  char* out_;
  uint32_t size_;
  uint32_t count_ = 0;
  bool overflow_ = false;
  char last_ = '\0';

  bool error_ = false;
  bool hard_error_ = false;
  uint32_t quiet_ = 0;
  uint32_t depth_ = 0;
  uint64_t work_ = 0;
  uint64_t budget_;
  uint32_t params_met_ = 0;  // template parameters ("Z") decoded so far

  uint32_t flags_;  // kzdemangle::Flags
};

// ---------------------------------------------------------------- output

void Decoder::put(char c) {
  if (quiet_ > 0) return;
  if (!spend(1)) return;
  if (count_ + 1 < size_) {
    out_[count_] = c;
  } else {
    if (size_ > 0) out_[size_ - 1] = '\0';
    overflow_ = true;
  }
  ++count_;
  last_ = c;
}

void Decoder::put_number(uint32_t v) {
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) put(digits[--n]);
}

// A blank separates a word from a following "*", "&", "(" or name, but not
// punctuation from punctuation ("char **", "int (*)[10]").
void Decoder::space_if_needed() {
  unsigned char c = static_cast<unsigned char>(last_);
  if (is_digit(last_) || is_letter(last_) || c == '_' || c == '>' || c >= 0x80) put(' ');
}

void Decoder::put_qualifiers_before(uint8_t quals) {
  for (size_t i = 0; i < sizeof kQualifiers / sizeof kQualifiers[0]; ++i)
    if (quals & (1u << i)) {
      put(kQualifiers[i].text);
      put(' ');
    }
}

void Decoder::put_qualifiers_after(uint8_t quals, bool leading_blank) {
  bool first = true;
  for (size_t i = 0; i < sizeof kQualifiers / sizeof kQualifiers[0]; ++i)
    if (quals & (1u << i)) {
      if (leading_blank || !first) put(' ');
      put(kQualifiers[i].text);
      first = false;
    }
}

void Decoder::finish() {
  if (overflow_) return;  // the terminator already stands in the last byte
  if (count_ < size_)
    out_[count_] = '\0';
  else
    overflow_ = true;  // a buffer of size 0 cannot even hold the terminator
}

// ----------------------------------------------------------------- numbers

// A decimal number that is a length, count or index: it may not exceed the
// length of the whole name.
bool Decoder::read_number(uint32_t& value) {
  if (!is_digit(peek())) return fail();
  uint64_t v = 0;
  uint32_t start = pos_;
  while (is_digit(peek())) {
    if (v <= len_) v = v * 10 + static_cast<uint32_t>(peek() - '0');
    ++pos_;
  }
  if (!spend(pos_ - start)) return false;
  if (v > len_) return fail();
  value = static_cast<uint32_t>(v);
  return true;
}

// A run of digits that is only printed (a block number, an array
// dimension), so its size is not bounded.
bool Decoder::read_digits(uint32_t& first, uint32_t& last) {
  first = pos_;
  while (is_digit(peek())) ++pos_;
  last = pos_;
  if (first == last) return fail();
  return spend(last - first);
}

bool Decoder::read_digit(uint32_t& value) {
  if (!is_digit(peek())) return fail();
  value = static_cast<uint32_t>(peek() - '0');
  ++pos_;
  return true;
}

// The short number form of constant arguments: "_" digits "_", two digits
// and "_", or a single digit. The digits are [first, last).
bool Decoder::read_index(uint32_t& first, uint32_t& last) {
  if (peek() == '_') {
    ++pos_;
    if (!read_digits(first, last)) return false;
    return expect('_');
  }
  // The two-digit form; peek() stops at the end of the enclosing template
  // argument list, so an underscore behind the list is never taken for it.
  if (is_digit(peek()) && is_digit(peek(1)) && peek(2) == '_') {
    first = pos_;
    last = pos_ + 2;
    pos_ += 3;
    return true;
  }
  if (!is_digit(peek())) return fail();
  first = pos_;
  last = ++pos_;
  return true;
}

// --------------------------------------------------------------- top level

void Decoder::run() {
  struct Flag {
    const char* prefix;
    const char* text;
  };
  static constexpr Flag kFlags[] = {
      {"__CBI__", "can-be-instantiated flag for "},
      {"__DNI__", "do-not-instantiate flag for "},
      {"__TIR__", "template-instantiation-request flag for "},
      {"__LSG__", "initialization guard variable for "},
  };
  for (const Flag& f : kFlags)
    if (accept(f.prefix)) {
      put(f.text);
      function_name();
      if (!error_ && pos_ != len_) fail();
      return;
    }

  if (accept("__vtbl__")) {
    put("virtual function table for ");
    if (vtbl_class()) {
      if (accept("__A")) put(" (ambiguous)");
      if (accept("__")) {
        put(" in ");
        vtbl_class();
      }
    }
  } else if (accept("__TID_")) {
    put("type identifier for ");
    type_full();
  } else if (accept("__T_")) {
    put("typeinfo for ");
    type_full();
  } else if (accept("__VFE__")) {
    put("surrogate in class ");
    if (type_full()) {
      if (accept("__")) {
        put(" for ");
        function_name();
      } else {
        fail();
      }
    }
  } else if (looking_at("__Q")) {
    pos_ += 2;
    qualified_name(NameMode::Full);
  } else if ((flags_ & (kzdemangle::kDebuggerForms | kzdemangle::kAnalyserForms)) && accept("__STV__")) {
    static_variable();
  } else if ((flags_ & (kzdemangle::kDebuggerForms | kzdemangle::kAnalyserForms)) && accept("__STF__")) {
    static_function();
  } else if (looking_at("__") && is_digit(peek(2))) {
    numbered_name();
  } else {
    function_name();
  }
  if (!error_ && pos_ != len_) fail();
}

// "__STV__" text: the text up to a "__" that does not begin at its first
// character; what follows is ignored. Without such a "__" the whole text is
// copied and the name is not decodable.
void Decoder::static_variable() {
  const uint32_t first = pos_;
  uint32_t p = first + 1;
  while (p + 1 < len_ && !(s_[p] == '_' && s_[p + 1] == '_')) ++p;
  if (p + 1 < len_ && first < len_) {
    put_range(first, p);
    pos_ = len_;
    return;
  }
  put_range(first, len_);
  pos_ = len_;
  fail();
}

// "__STF__" name: the general name at its longest end (the whole text or
// a "__" inside it) that decodes completely; what follows is ignored.
void Decoder::static_function() {
  const uint32_t first = pos_;
  std::vector<uint32_t> ends{len_};
  for (uint32_t p = len_; p-- > first + 1;)
    if (s_[p] == '_' && s_[p - 1] == '_') ends.push_back(p - 1);
  for (uint32_t end : ends) {
    if (end <= first) continue;
    const uint32_t saved_quiet = quiet_;
    bool ok;
    {
      Quiet q(*this);
      Bound b(*this, end);
      pos_ = first;
      ok = function_name() && pos_ == end;
    }
    if (hard_error_) return;
    error_ = false;
    quiet_ = saved_quiet;
    if (ok) {
      Bound b(*this, end);
      pos_ = first;
      function_name();
      if (!error_) pos_ = len_;
      return;
    }
  }
  pos_ = first;
  function_name();
}

// A numbered internal name "__" digits rest: the number (and an optional
// "_" number "_" group) is dropped, the rest is copied as it stands.
void Decoder::numbered_name() {
  pos_ += 2;
  while (is_digit(peek())) ++pos_;
  if (peek() == '_' && is_digit(peek(1))) {
    ++pos_;
    while (is_digit(peek())) ++pos_;
    if (!expect('_')) return;
  } else if (!is_letter(peek())) {
    fail();
    return;
  }
  put_range(pos_, end_);
  pos_ = end_;
}

// The class after "__vtbl__": a qualified name; a length directly in front
// of a Q name ("12Q2_3Foo3Bar") is skipped.
bool Decoder::vtbl_class() {
  uint32_t p = pos_;
  while (is_digit(at(p))) ++p;
  if (p > pos_ && at(p) == 'Q' && is_digit(at(p + 1))) {
    uint32_t q = p + 1;
    while (is_digit(at(q))) ++q;
    if (at(q) == '_') pos_ = p;
  }
  return qualified_name(NameMode::Full);
}

// ----------------------------------------------------------- function names

// Finds where the name at pos_ ends: at the first "__" after its first
// character that is followed by something other than "_", or at the end. A
// conversion operator "__op" + type ends where its type ends.
bool Decoder::find_name_end(uint32_t& name_end, NameKind& kind, const char*& symbol) {
  const uint32_t start = pos_;
  kind = NameKind::Plain;
  symbol = nullptr;
  if (error_) return false;
  if (looking_at("__op")) {
    // Trial parse: a name that merely begins with "__op" falls back to the
    // plain rule below.
    const uint32_t saved_quiet = quiet_;
    pos_ += 4;
    bool ok;
    {
      Quiet q(*this);
      ok = type(Part::Prefix, 0);
    }
    if (ok && (at_end() || (looking_at("__") && peek(2) != '_'))) {
      name_end = pos_;
      pos_ = start;
      kind = NameKind::Conversion;
      return true;
    }
    if (hard_error_) return false;
    error_ = false;
    quiet_ = saved_quiet;
    pos_ = start;
  }
  uint32_t p = start + 1;
  while (p + 2 < end_ && !(s_[p] == '_' && s_[p + 1] == '_' && s_[p + 2] != '_')) ++p;
  if (!spend(p - start)) return false;
  name_end = p + 2 < end_ ? p : end_;

  const uint32_t n = name_end - start;
  if (n >= 4 && s_[start] == '_' && s_[start + 1] == '_') {
    const char* text = s_ + start + 2;
    if (n == 4 && std::memcmp(text, "ct", 2) == 0) {
      kind = NameKind::Constructor;
    } else if (n == 4 && std::memcmp(text, "dt", 2) == 0) {
      kind = NameKind::Destructor;
    } else {
      for (const OperatorCode& op : kOperators)
        if (operator_known(op, flags_) && std::strlen(op.code) == n - 2 && std::memcmp(text, op.code, n - 2) == 0) {
          kind = NameKind::Operator;
          symbol = op.symbol;
          break;
        }
    }
  }
  return true;
}

// A function, variable or data member name running to end_:
//   name [__ps__ args] [__pt__|__tm__ args]
//     [ "__L" block "__" function | "__F" signature
//     | "__" class (end | "__" ...) | "__" class ["S"] signature ]
bool Decoder::function_name() {
  Nest nest(*this);
  if (!nest.ok) return false;

  const uint32_t name_start = pos_;
  uint32_t name_end;
  NameKind kind;
  const char* symbol;
  if (!find_name_end(name_end, kind, symbol)) return false;
  if (name_end == name_start) return fail();
  pos_ = name_end;

  // Template arguments of the name itself.
  uint32_t ps_pos = 0, tm_pos = 0;
  bool has_ps = false, has_tm = false, tm_form = false;
  {
    Quiet q(*this);
    if (accept("__ps__")) {
      has_ps = true;
      ps_pos = pos_;
      if (!arg_list(ArgStyle::Arguments)) return false;
    }
    if (looking_at("__pt__") || looking_at("__tm__")) {
      tm_form = peek(3) == 'm';
      pos_ += 6;
      has_tm = true;
      tm_pos = pos_;
      if (!arg_list(ArgStyle::Arguments)) return false;
    }
  }

  // Prints the name as it stands (with its template arguments), for plain
  // names, data members and local entities.
  auto put_plain_name = [&](bool as_parameters) {
    const uint32_t resume = pos_;
    put_range(name_start, name_end);
    if (has_ps) {
      pos_ = ps_pos;
      arg_list(ArgStyle::Arguments);
    }
    if (has_tm) {
      pos_ = tm_pos;
      arg_list(as_parameters ? ArgStyle::ParameterNames : ArgStyle::Arguments);
    }
    pos_ = resume;
    return !error_;
  };

  if (at_end()) return put_plain_name(false);
  if (!accept("__")) return fail();

  if (peek() == 'L') {
    // Local entity: the enclosing function, "[block n]", "::", the name.
    ++pos_;
    uint32_t b0, b1;
    if (!read_digits(b0, b1) || !accept("__")) return fail();
    if (!function_name()) return false;
    if (quiet()) return true;
    bool zero = true;
    for (uint32_t p = b0; p < b1; ++p) zero = zero && s_[p] == '0';
    if (!zero) {
      put("[block ");
      put_range(b0, b1);
      put(']');
    }
    put("::");
    return put_plain_name(false);
  }

  bool has_class = false;
  uint32_t class_pos = 0;
  if (peek() != 'F') {
    has_class = true;
    class_pos = pos_;
    {
      Quiet q(*this);
      if (!qualified_name(NameMode::Full)) return false;
    }
    if (at_end() || looking_at("__")) {
      // Data member: class "::" name.
      if (quiet()) return true;
      const uint32_t resume = pos_;
      pos_ = class_pos;
      if (!qualified_name(NameMode::Full)) return false;
      pos_ = resume;
      put("::");
      return put_plain_name(false);
    }
    if (peek() == 'S') ++pos_;  // static member function
  }

  // The signature: qualifiers and a function type.
  const uint32_t sig_pos = pos_;
  if (at(skip_qualifiers(pos_)) != 'F') return fail();
  const uint32_t params_before = params_met_;
  {
    Quiet q(*this);
    if (!type(Part::Prefix, 0)) return false;
  }
  const uint32_t sig_end = pos_;
  if (quiet()) return true;

  // A function template instance whose arguments came with __tm__ and whose
  // signature uses template parameters shows them by name and binds them in
  // a closing " [with ...]".
  const bool with_clause = has_tm && tm_form && params_met_ != params_before;

  pos_ = sig_pos;
  const uint32_t before = count_;
  if (!type(Part::Prefix, 0)) return false;  // the return type's prefix
  if (count_ != before) space_if_needed();

  if (has_class) {
    pos_ = class_pos;
    if (!qualified_name(NameMode::Full)) return false;
    put("::");
  }
  switch (kind) {
    case NameKind::Plain:
      put_range(name_start, name_end);
      break;
    case NameKind::Constructor:
    case NameKind::Destructor:
      if (!has_class) return fail();
      if (kind == NameKind::Destructor) put('~');
      pos_ = class_pos;
      if (!qualified_name(NameMode::LastName)) return false;
      break;
    case NameKind::Conversion: {
      put("operator ");
      pos_ = name_start + 4;
      Bound b(*this, name_end);
      if (!type_full()) return false;
      break;
    }
    case NameKind::Operator:
      put("operator ");
      put(symbol);
      break;
  }
  if (has_ps) {
    pos_ = ps_pos;
    if (!arg_list(ArgStyle::Arguments)) return false;
  }
  if (has_tm) {
    pos_ = tm_pos;
    if (!arg_list(with_clause ? ArgStyle::ParameterNames : ArgStyle::Arguments)) return false;
  }

  pos_ = sig_pos;
  if (!type(Part::Suffix, 0)) return false;
  if (with_clause) {
    put(" [with ");
    pos_ = tm_pos;
    if (!arg_list(ArgStyle::Bindings)) return false;
    put(']');
  }
  pos_ = sig_end;
  return !error_;
}

// The part of a local entity after "__L": block "__" function, running to
// end_; prints the function, "[block n]" (not for block 0) and "::".
bool Decoder::local_tail() {
  uint32_t b0, b1;
  if (!read_digits(b0, b1) || !accept("__")) return fail();
  if (!function_name()) return false;
  if (pos_ != end_) return fail();
  bool zero = true;
  for (uint32_t p = b0; p < b1; ++p) zero = zero && s_[p] == '0';
  if (!zero) {
    put("[block ");
    put_range(b0, b1);
    put(']');
  }
  put("::");
  return !error_;
}

// ------------------------------------------------------------------- names

// "Q" count "_" components joined by "::", or one component.
bool Decoder::qualified_name(NameMode mode) {
  if (peek() != 'Q') return component(mode);
  ++pos_;
  uint32_t count;
  if (!read_number(count)) return false;
  if (count == 0) return fail();
  if (!expect('_')) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (mode == NameMode::Full) {
      if (i > 0) put("::");
      if (!component(NameMode::Full)) return false;
    } else if (i + 1 < count) {
      Quiet q(*this);
      if (!component(NameMode::Full)) return false;
    } else if (!component(NameMode::LastName)) {
      return false;
    }
  }
  return true;
}

// A template parameter, or a length and that many characters: an identifier
// with its template arguments, or a local class "name__L" block "__"
// function.
bool Decoder::component(NameMode mode) {
  Nest nest(*this);
  if (!nest.ok) return false;
  if (peek() == 'Z') return template_param(false);
  uint32_t n;
  if (!read_number(n)) return false;
  if (n == 0 || n > end_ - pos_) return fail();
  const uint32_t first = pos_, last = pos_ + n;
  Bound b(*this, last);

  uint32_t local = 0;
  if (n >= 8) {
    for (uint32_t p = first + 1; p + 7 <= last; ++p)
      if (s_[p] == '_' && s_[p + 1] == '_' && s_[p + 2] == 'L') {
        local = p;
        break;
      }
    if (!spend(n)) return false;
  }
  if (local != 0) {
    pos_ = local + 3;
    if (mode == NameMode::Full) {
      if (!local_tail()) return false;
    } else {
      Quiet q(*this);
      if (!local_tail()) return false;
    }
    pos_ = first;
    Bound name_bound(*this, local);
    if (!component_text(mode)) return false;
  } else if (!component_text(mode)) {
    return false;
  }
  pos_ = last;
  return true;
}

// The identifier of a component, which ends early at "__tm", "__ps", "__pt"
// or "__S", and what follows it up to end_: "__S" (skipped), "__ps__"
// arguments, "__pt__" or "__tm__" arguments.
bool Decoder::component_text(NameMode mode) {
  const uint32_t first = pos_;
  uint32_t p = first;
  for (; p + 3 <= end_; ++p) {
    if (s_[p] != '_' || s_[p + 1] != '_') continue;
    if (s_[p + 2] == 'S') break;
    if (p + 4 <= end_ && ((s_[p + 2] == 't' && s_[p + 3] == 'm') ||
                          (s_[p + 2] == 'p' && (s_[p + 3] == 's' || s_[p + 3] == 't'))))
      break;
  }
  if (p + 3 > end_) p = end_;
  if (!spend(p - first)) return false;
  put_range(first, p);
  pos_ = p;
  accept("__S");

  auto args = [&] {
    if (mode == NameMode::Full) return arg_list(ArgStyle::Arguments);
    Quiet q(*this);
    return arg_list(ArgStyle::Arguments);
  };
  if (accept("__ps__") && !args()) return false;
  if ((accept("__pt__") || accept("__tm__")) && !args()) return false;
  return at_end() || fail();
}

// ------------------------------------------------------ template arguments

// count "_" arguments, where count covers the "_" and the arguments.
bool Decoder::arg_list(ArgStyle style) {
  Nest nest(*this);
  if (!nest.ok) return false;
  uint32_t n;
  if (!read_number(n)) return false;
  if (n == 0 || n > end_ - pos_) return fail();
  const uint32_t list_end = pos_ + n;
  Bound b(*this, list_end);
  if (!expect('_')) return false;
  if (at_end()) return fail();

  if (style != ArgStyle::Bindings) put('<');
  for (uint32_t index = 1; !at_end(); ++index) {
    if (index > 1) put(", ");
    const bool nontype = peek() == 'X';
    if (style != ArgStyle::Arguments) {
      put(nontype ? 'N' : 'T');
      put_number(index);
    }
    if (style == ArgStyle::ParameterNames) {
      Quiet q(*this);
      if (!template_arg()) return false;
    } else {
      if (style == ArgStyle::Bindings) put('=');
      if (!template_arg()) return false;
    }
  }
  if (style != ArgStyle::Bindings) put('>');
  return true;
}

bool Decoder::template_arg() {
  if (peek() != 'X') return type_full();
  ++pos_;
  return nontype_arg();
}

// A constant argument: an optional "C" type, then an address (length and
// name), a literal ("L"), a pointer-to-member constant ("LM"), a template
// parameter ("Z") or an expression ("O").
bool Decoder::nontype_arg() {
  Nest nest(*this);
  if (!nest.ok) return false;
  uint32_t type_pos = 0, type_end = 0;
  bool has_type = false;
  if (peek() == 'C') {
    ++pos_;
    has_type = true;
    type_pos = pos_;
    Quiet q(*this);
    if (!type_full()) return false;
    type_end = pos_;
  }
  const char c = peek();
  if (is_digit(c)) {
    uint32_t n;
    if (!read_number(n)) return false;
    if (n == 0 || n > end_ - pos_) return fail();
    const uint32_t last = pos_ + n;
    Bound b(*this, last);
    put('&');
    if (!function_name()) return false;
    return pos_ == last || fail();
  }
  if (c == 'L' && peek(1) == 'M') {
    pos_ += 2;
    return member_constant(has_type, type_pos);
  }
  if (c == 'L') {
    ++pos_;
    uint32_t d0, d1;
    if (!read_index(d0, d1)) return false;
    uint64_t v = 0;
    for (uint32_t p = d0; p < d1 && v <= len_; ++p) v = v * 10 + static_cast<uint32_t>(s_[p] - '0');
    if (v == 0 || v > end_ - pos_) return fail();
    const uint32_t first = pos_, last = pos_ + static_cast<uint32_t>(v);
    pos_ = last;
    // A quiet walk skips the literal's digits without printing them.
    if (!spend(v)) return false;
    if (has_type && type_end == type_pos + 1 && s_[type_pos] == 'b') {
      bool any = false;
      for (uint32_t p = first; p < last; ++p) any = any || s_[p] != '0';
      put(any ? "true" : "false");
      return true;
    }
    if (has_type) {
      const uint32_t resume = pos_;
      put('(');
      pos_ = type_pos;
      if (!type_full()) return false;
      put(')');
      pos_ = resume;
    }
    for (uint32_t p = first; p < last; ++p) {
      const char ch = s_[p];
      put(ch == 'd' ? '.' : ch == 'n' ? '-' : ch == 'p' ? '+' : ch);
    }
    return true;
  }
  if (c == 'Z') return template_param(true);
  if (c == 'O') return expression();
  return fail();
}

// After "LM": "0" is a null member pointer, printed as the cast "(type)0";
// "V" class index is a virtual function, "&class::virtual-function-index";
// a length and an encoded member name is "&" and that member.
bool Decoder::member_constant(bool has_type, uint32_t type_pos) {
  const char c = peek();
  if (c == '0') {
    ++pos_;
    if (has_type) {
      const uint32_t resume = pos_;
      put('(');
      pos_ = type_pos;
      if (!type_full()) return false;
      put(')');
      pos_ = resume;
    }
    put('0');
    return true;
  }
  if (c == 'V') {
    ++pos_;
    put('&');
    if (!qualified_name(NameMode::Full)) return false;
    put("::virtual-function-");
    uint32_t d0, d1;
    if (!read_index(d0, d1)) return false;
    put_range(d0, d1);
    return true;
  }
  uint32_t n;
  if (!read_number(n)) return false;
  if (n == 0 || n > end_ - pos_) return fail();
  const uint32_t last = pos_ + n;
  Bound b(*this, last);
  put('&');
  if (!function_name()) return false;
  return pos_ == last || fail();
}

// "O" operator [type] count operands "O", printed in parentheses.
bool Decoder::expression() {
  Nest nest(*this);
  if (!nest.ok) return false;
  ++pos_;
  const OperatorCode* op = nullptr;
  for (size_t len : {size_t{3}, size_t{2}}) {
    for (const OperatorCode& o : kOperators)
      if (operator_known(o, flags_) && std::strlen(o.code) == len && end_ - pos_ >= len &&
          std::memcmp(s_ + pos_, o.code, len) == 0) {
        op = &o;
        break;
      }
    if (op) break;
  }
  if (!op) return fail();
  pos_ += static_cast<uint32_t>(std::strlen(op->code));
  const bool cast = std::strcmp(op->code, "cs") == 0;
  const bool type_operator = std::strcmp(op->code, "sz") == 0 || std::strcmp(op->code, "af") == 0 ||
                             std::strcmp(op->code, "uu") == 0;

  put('(');
  uint32_t count;
  if (cast) {
    put('(');
    if (!type_full()) return false;
    put(')');
    if (!read_digit(count)) return false;
    if (count != 1 || !nontype_arg()) return fail();
  } else if (type_operator) {
    put(op->symbol);
    if (!type_full()) return false;
    put(')');
    if (!read_digit(count)) return false;
    if (count != 0) return fail();
  } else {
    if (!read_digit(count)) return false;
    switch (count) {
      case 1:
        put(op->symbol);
        if (!nontype_arg()) return false;
        break;
      case 2:
      case 3:
        if (!nontype_arg()) return false;
        put(op->symbol);
        if (!nontype_arg()) return false;
        if (count == 3) {
          put(':');
          if (!nontype_arg()) return false;
        }
        break;
      default:
        return fail();
    }
  }
  if (!expect('O')) return false;
  put(')');
  return true;
}

// "Z" n ["_" level] "Z": T1, U1, V1 (types) or N1, O1, P1 (constants) for
// levels 1 to 3, T_level_n or N_level_n beyond.
bool Decoder::template_param(bool nontype) {
  ++pos_;
  uint32_t n, level = 1;
  if (!read_number(n)) return false;
  if (peek() == '_') {
    ++pos_;
    if (!read_number(level)) return false;
  }
  if (!expect('Z')) return false;
  if (level == 0) return fail();
  ++params_met_;
  if (level <= 3) {
    put((nontype ? "NOP" : "TUV")[level - 1]);
  } else {
    put(nontype ? "N_" : "T_");
    put_number(level);
    put('_');
  }
  put_number(n);
  return true;
}

// ------------------------------------------------------------------- types

// A whole type that stands alone (a parameter, a template argument): both
// halves, with a blank before the "[..]" or "(..)" of a bare array or
// function type ("int [10]", "void (int)").
bool Decoder::type_full() {
  const uint32_t start = pos_;
  const char kind = at(skip_qualifiers(start));
  const uint32_t before = count_;
  if (!type(Part::Prefix, 0)) return false;
  if (quiet()) return true;  // one pass finds the end
  if ((kind == 'A' || kind == 'F') && count_ != before) space_if_needed();
  const uint32_t type_end = pos_;
  pos_ = start;
  if (!type(Part::Suffix, 0)) return false;
  return pos_ == type_end || fail();
}

// One half of a type. quals are qualifiers met before an array, which apply
// to its element.
bool Decoder::type(Part part, uint8_t quals) {
  Nest nest(*this);
  if (!nest.ok) return false;
  const uint32_t quals_start = pos_;
  while (uint8_t q = qualifier_bit(peek())) {
    quals |= q;
    ++pos_;
  }
  // A run of qualifiers prints as one set however long it is, so its
  // length is paid for here (the scans for what follows it are paid with it).
  if (pos_ != quals_start && !spend(pos_ - quals_start)) return false;
  const bool prefix = part == Part::Prefix;
  const char c = peek();

  if (is_digit(c) || c == 'Q' || c == 'Z') {
    auto name = [&] { return c == 'Z' ? template_param(false) : qualified_name(NameMode::Full); };
    if (prefix) {
      put_qualifiers_before(quals);
      return name();
    }
    Quiet q(*this);
    return name();
  }
  if (c == 'S' || c == 'U') {
    const char* text = builtin_text(peek(1));
    if (!text) return fail();
    pos_ += 2;
    if (prefix) {
      put_qualifiers_before(quals);
      put(c == 'S' ? "signed " : "unsigned ");
      put(text);
    }
    return true;
  }
  if (const char* text = builtin_text(c)) {
    ++pos_;
    if (prefix) {
      put_qualifiers_before(quals);
      put(text);
    }
    return true;
  }

  switch (c) {
    case 'P':
    case 'R': {
      // Pointer or reference: the target's prefix, then "*" or "&"; a target
      // that is an array or function puts the declarator in parentheses.
      ++pos_;
      const char target = at(skip_qualifiers(pos_));
      const bool paren = target == 'A' || target == 'F';
      if (!prefix) {
        if (paren) put(')');
        return type(Part::Suffix, 0);
      }
      if (!type(Part::Prefix, 0)) return false;
      space_if_needed();
      if (paren) put('(');
      put(c == 'P' ? '*' : '&');
      put_qualifiers_after(quals, false);
      return true;
    }
    case 'M': {
      // Pointer to member: class, then the member's type.
      ++pos_;
      const uint32_t class_pos = pos_;
      {
        Quiet q(*this);
        if (!qualified_name(NameMode::Full)) return false;
      }
      const char target = at(skip_qualifiers(pos_));
      const bool paren = target == 'A' || target == 'F';
      if (!prefix) {
        if (paren) put(')');
        return type(Part::Suffix, 0);
      }
      if (!type(Part::Prefix, 0)) return false;
      const uint32_t resume = pos_;
      space_if_needed();
      if (paren) put('(');
      pos_ = class_pos;
      if (!qualified_name(NameMode::Full)) return false;
      pos_ = resume;
      put("::*");
      put_qualifiers_after(quals, false);
      return true;
    }
    case 'A': {
      // Array: a dimension (digits, or "_" and a constant), "_", the element.
      ++pos_;
      uint32_t d0 = 0, d1 = 0, expr_pos = 0;
      const bool expr = peek() == '_';
      if (expr) {
        ++pos_;
        expr_pos = pos_;
        Quiet q(*this);
        if (!nontype_arg()) return false;
      } else if (!read_digits(d0, d1)) {
        return false;
      }
      if (!expect('_')) return false;
      if (prefix) return type(Part::Prefix, quals);
      put('[');
      if (expr) {
        const uint32_t resume = pos_;
        pos_ = expr_pos;
        if (!nontype_arg()) return false;
        pos_ = resume;
      } else if (!(d1 - d0 == 1 && s_[d0] == '0')) {
        put_range(d0, d1);
      }
      put(']');
      return type(Part::Suffix, quals);
    }
    case 'F': {
      // Function: ["K"] parameters ["_" return type]. The return type's
      // prefix comes first; qualifiers print after the parameter list.
      ++pos_;
      if (peek() == 'K') ++pos_;
      if (prefix) {
        {
          Quiet q(*this);
          if (!params()) return false;
        }
        if (peek() != '_') return true;
        ++pos_;
        return type(Part::Prefix, 0);
      }
      if (!params()) return false;
      put_qualifiers_after(quals, true);
      if (peek() != '_') return true;
      ++pos_;
      return type(Part::Suffix, 0);
    }
    default:
      return fail();
  }
}

// "v" (none) or parameters, with "T" n repeating parameter n and "N" k n
// repeating it k times (the first nine can be repeated), and a closing "e"
// for "..."; printed in parentheses. The list ends at end_, at "_" or
// after "e".
bool Decoder::params() {
  put('(');
  if (peek() == 'v') {
    ++pos_;
    if (peek() == 'e') {
      ++pos_;
      put("...");
    }
    put(')');
    return true;
  }
  uint32_t seen[9];
  uint32_t n = 0;
  auto record = [&](uint32_t p) {
    if (n < 9) seen[n] = p;
    ++n;
  };
  while (!at_end() && peek() != '_') {
    const char c = peek();
    if (c == 'e') {
      if (n == 0) return fail();
      ++pos_;
      put(", ...");
      break;
    }
    if (c == 'T' || c == 'N') {
      ++pos_;
      uint32_t times = 1, which;
      if (c == 'N' && !read_digit(times)) return false;
      if (!read_digit(which)) return false;
      if (times == 0 || which == 0 || which > n || which > 9) return fail();
      const uint32_t at_pos = seen[which - 1];
      for (uint32_t k = 0; k < times; ++k) {
        if (n > 0) put(", ");
        if (!repeat_param(at_pos)) return false;
        record(at_pos);
      }
      continue;
    }
    if (n > 0) put(", ");
    record(pos_);
    if (!type_full()) return false;
  }
  if (n == 0) return fail();
  put(')');
  return true;
}

// Prints the parameter type that starts at the given position again.
bool Decoder::repeat_param(uint32_t at_pos) {
  if (quiet()) return true;
  const uint32_t resume = pos_;
  pos_ = at_pos;
  if (!type_full()) return false;
  pos_ = resume;
  return true;
}

kzdemangle::Result decode(const char* name, size_t len, char* out, uint32_t out_size,
                          bool bad_input, uint32_t flags = 0) {
  if (len > kMaxNameLength) {
    len = 0;
    bad_input = true;
  }
  Decoder d(name ? name : "", static_cast<uint32_t>(len), out, out_size, flags);
  if (bad_input)
    d.reject();
  else
    d.run();
  d.finish();
  return {!d.error(), d.overflow(), d.needed_size()};
}

}  // namespace

extern "C" uint32_t cpp_demangle(const char* name, char* out, uint32_t out_size,
                                 int* not_decodable, int* overflow, uint32_t* needed_size) {
  if (!out) out_size = 0;
  const kzdemangle::Result r =
      decode(name, name ? std::strlen(name) : 0, out, out_size, name == nullptr);
  if (not_decodable) *not_decodable = r.decodable ? 0 : 1;
  if (overflow) *overflow = r.overflow ? 1 : 0;
  if (needed_size) *needed_size = r.needed_size;
  return r.needed_size;
}

namespace kzdemangle {

namespace {

// Expands the text after "__CPR"; false when the form is broken or the
// expansion longer than kMaxExpandedName (each repeat can double the text,
// so a few hundred bytes could otherwise ask for gigabytes).
bool expand_compressed(std::string_view text, std::string& out) {
  size_t p = 0;
  uint64_t n = 0;
  while (p < text.size() && is_digit(text[p]) && n <= kMaxExpandedName) n = n * 10 + static_cast<uint64_t>(text[p++] - '0');
  if (p == 0 || n > kMaxExpandedName || text.substr(p, 2) != "__") return false;
  p += 2;
  out.clear();
  while (p < text.size()) {
    char c = text[p++];
    if (c != 'J') {
      out += c;
      continue;
    }
    if (p < text.size() && text[p] == 'J') {
      out += 'J';
      ++p;
      continue;
    }
    size_t offset = 0, digits = 0;
    while (p < text.size() && is_digit(text[p]) && offset <= kMaxNameLength) {
      offset = offset * 10 + static_cast<size_t>(text[p++] - '0');
      ++digits;
    }
    if (digits == 0 || p >= text.size() || text[p] != 'J') return false;
    ++p;
    if (offset >= out.size() || !is_digit(out[offset])) return false;
    size_t q = offset, len = 0;
    while (q < out.size() && is_digit(out[q]) && len <= kMaxNameLength) len = len * 10 + static_cast<size_t>(out[q++] - '0');
    if (len > out.size() - q) return false;
    out += out.substr(offset, q + len - offset);
    if (out.size() > n) return false;
  }
  return out.size() == n;
}

}  // namespace

uint32_t demangle_with_flags(const char* name, char* out, uint32_t out_size, uint32_t flags,
                             int* not_decodable, int* overflow, uint32_t* needed_size) {
  if (!out) out_size = 0;
  Result r;
  std::string expanded;
  if ((flags & kAnalyserForms) && name && std::strncmp(name, "__CPR", 5) == 0) {
    if (!expand_compressed(std::string_view(name + 5), expanded)) {
      if (out_size) out[0] = '\0';
      r = {false, false, 1};
    } else {
      const uint64_t reserved = expanded.size() + 1;
      const bool room = reserved <= out_size;
      // The expanded text stays in the buffer's last bytes, as the callers
      // of the compressed form expect.
      if (room) std::memcpy(out + out_size - reserved, expanded.c_str(), reserved);
      r = decode(expanded.c_str(), expanded.size(), room ? out : nullptr,
                 room ? static_cast<uint32_t>(out_size - reserved) : 0, false, flags);
      if (!room) {
        if (out_size) out[0] = '\0';
        r.overflow = true;
      }
      r.needed_size = static_cast<uint32_t>(r.needed_size + reserved);
    }
  } else {
    r = decode(name, name ? std::strlen(name) : 0, out, out_size, name == nullptr, flags);
  }
  if (not_decodable) *not_decodable = r.decodable ? 0 : 1;
  if (overflow) *overflow = r.overflow ? 1 : 0;
  if (needed_size) *needed_size = r.needed_size;
  return r.needed_size;
}

Result demangle_into(std::string_view name, char* out, uint32_t out_size) {
  if (!out) out_size = 0;
  const bool has_nul = name.find('\0') != std::string_view::npos;
  return decode(name.data(), name.size(), out, out_size, has_nul);
}

std::optional<std::string> demangle(std::string_view name) {
  std::string text(256, '\0');
  Result r = demangle_into(name, text.data(), static_cast<uint32_t>(text.size()));
  if (!r.decodable) return std::nullopt;
  if (r.overflow) {
    text.assign(r.needed_size, '\0');
    r = demangle_into(name, text.data(), r.needed_size);
  }
  text.resize(r.needed_size - 1);
  return text;
}

std::optional<std::string> demangle_stripping_underscores(std::string_view name) {
  for (;;) {
    if (std::optional<std::string> text = demangle(name)) return text;
    if (name.empty() || name.front() != '_') return std::nullopt;
    name.remove_prefix(1);
  }
}

}  // namespace kzdemangle

// The utility message file: loading one layout's entries, look-up, the
// message line and its expansion, deferral and the help block.
#include "kzumsg/umsg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kzsys/text.h"

namespace kzumsg {

// The table load, the prefix and the line limit all follow from the layout given to UMsgContext,
// which keeps only a reference, so the layout must outlive the context.
const UMsgLayout kUMsgLibrarian{'@', {16, 24}, 0xF4, 8191, true};
const UMsgLayout kUMsgConverter{'P', {16, 26}, 0xF5, 1023, false};

UMsgArg umsg_num(uint32_t value) { return UMsgArg{kUMsgArgNumber, value, {}}; }
UMsgArg umsg_str(std::string_view text) { return UMsgArg{kUMsgArgString, 0, std::string(text)}; }

// The number 0 and the empty string take slot 0 of their kinds, so a message's own arguments start
// at $1 and #1: with "x.msg" and 5 as own, $1 is "x.msg" and #1 is 5.
std::vector<UMsgArg> umsg_args(std::initializer_list<UMsgArg> own) {
  std::vector<UMsgArg> v;
  v.reserve(2 + own.size());
  v.push_back(umsg_num(0));
  v.push_back(umsg_str(""));
  v.insert(v.end(), own.begin(), own.end());
  return v;
}

// n drops only at arguments of the matching kind, so strings and numbers are counted apart. The
// pointer belongs to the argument and is good only while that argument lives.
const char* msg_string_arg(int n, std::span<const UMsgArg> args) {
  for (const UMsgArg& a : args)
    if (a.kind == kUMsgArgString && n-- == 0) return a.text.c_str();
  return nullptr;
}

bool msg_number_arg(int n, std::span<const UMsgArg> args, uint32_t* value) {
  for (const UMsgArg& a : args)
    if (a.kind == kUMsgArgNumber && n-- == 0) {
      *value = a.number;
      return true;
    }
  *value = 0;
  return false;
}

bool umsg_kvlang_japanese() {
  const char* l = std::getenv("KVLANG");
  return l && (std::strcmp(l, "EUC") == 0 || std::strcmp(l, "SJIS") == 0);
}

bool umsg_kvlang_sjis() {
  const char* l = std::getenv("KVLANG");
  return l && std::strcmp(l, "SJIS") == 0;
}

std::string umsg_file_path(const std::string& tool_root) {
  std::string p = tool_root;
  if (!p.empty() && p.back() != '/') p += '/';
  return p + (umsg_kvlang_japanese() ? "lib/toolmsg_e.msg" : "lib/toolmsg_a.msg");
}

const UMsgEntry* umsg_builtin_entry(uint32_t number) {
  // Built in because they report that the table itself could not be loaded. $1 is the path that
  // load_table passes as its first own argument.
  static const UMsgEntry kOpen{3, 60000, 9998, " Can not open file ($1)"};
  static const UMsgEntry kMemory1{3, 60001, 9001, " Insufficient memory"};
  static const UMsgEntry kMemory2{3, 60002, 9001, " Insufficient memory"};
  switch (number) {
    case 60000: return &kOpen;
    case 60001: return &kMemory1;
    case 60002: return &kMemory2;
    default: return nullptr;
  }
}

// ---- Table ----

namespace {

uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }

// Closes the file on every way out of load and read_help, exceptions included. A copy would close
// the same file twice.
struct FileCloser {
  std::FILE* fp;
  ~FileCloser() {
    if (fp) std::fclose(fp);
  }
};

}  // namespace

// Position 0 stands for "no help block", so read_help returns false after this. The path and the
// conversion flag stay until the next load.
void UMsgTable::clear() {
  entries_.clear();
  entries_.shrink_to_fit();
  help_pos_ = 0;
}

UMsgLoad UMsgTable::load(const std::string& path, const UMsgLayout& layout, bool to_sjis) {
  clear();
  path_ = path;
  to_sjis_ = to_sjis;
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return UMsgLoad::cannot_open;
  FileCloser closer{fp};
  uint8_t header[kUMsgHeaderSize];
  if (std::fread(header, 1, sizeof header, fp) != sizeof header) return UMsgLoad::short_read;
  // Counts the entries with the layout's marker, not all records: the loop reads past the others
  // until it has this many, and a file that ends first is a short read.
  uint32_t count = be16(header + layout.count_offset[0]) + be16(header + layout.count_offset[1]);
  try {
    entries_.reserve(count);
    while (entries_.size() < count) {
      // Marker, level, number and displayed number (16-bit big-endian each), then the text length:
      // one byte, at most 255, so text has room for the NUL.
      uint8_t head[7];
      if (std::fread(head, 1, sizeof head, fp) != sizeof head) {
        clear();
        return UMsgLoad::short_read;
      }
      char text[256];
      size_t n = head[6];
      if (std::fread(text, 1, n, fp) != n) {
        clear();
        return UMsgLoad::short_read;
      }
      // Tested only after the text was read, so that the file stands at the next record.
      if (head[0] != layout.marker) continue;
      text[n] = '\0';
      if (to_sjis) kzsys::euc_to_sjis_inplace(text);
      UMsgEntry e;
      e.level = head[1];
      e.number = static_cast<uint16_t>(be16(head + 2));
      e.displayed = static_cast<uint16_t>(be16(head + 4));
      e.text = text;  // ends at its first NUL or at its length
      // Kept in file order and not sorted here: the file must list a layout's entries by rising
      // number, or the binary search in find can miss them.
      entries_.push_back(std::move(e));
    }
  } catch (const std::bad_alloc&) {
    clear();
    return UMsgLoad::no_memory;
  }
  // The block area: tag, 16-bit length, bytes; the help block's position is
  // the one just after its tag.
  long at = static_cast<long>(be16(header + kUMsgBlockField)) * 256;
  if (at > 0 && std::fseek(fp, at, SEEK_SET) == 0) {
    for (;;) {
      int tag = std::fgetc(fp);
      if (tag == EOF) break;
      if (tag == layout.help_tag) {
        help_pos_ = static_cast<uint32_t>(std::ftell(fp));
        break;
      }
      uint8_t len[2];
      if (std::fread(len, 1, 2, fp) != 2 || std::fseek(fp, static_cast<long>(be16(len)), SEEK_CUR) != 0)
        break;
    }
  }
  return UMsgLoad::ok;
}

const UMsgEntry* UMsgTable::find(uint32_t number) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), number,
                             [](const UMsgEntry& e, uint32_t n) { return e.number < n; });
  return it != entries_.end() && it->number == number ? &*it : nullptr;
}

bool UMsgTable::read_help(std::string& text) const {
  text.clear();
  if (!help_pos_) return false;
  std::FILE* fp = std::fopen(path_.c_str(), "rb");
  if (!fp) return false;
  FileCloser closer{fp};
  uint8_t len[2];
  if (std::fseek(fp, help_pos_, SEEK_SET) != 0 || std::fread(len, 1, 2, fp) != 2) return false;
  std::string buf(be16(len), '\0');
  // A block that ends before its stated length is cut to the bytes read, not refused.
  buf.resize(std::fread(buf.data(), 1, buf.size(), fp));
  // The block is a NUL-terminated text; print only what lies before the NUL.
  size_t nul = buf.find('\0');
  if (nul != std::string::npos) buf.resize(nul);
  if (to_sjis_) buf = kzsys::euc_to_sjis(buf);
  text = std::move(buf);
  return true;
}

// ---- Lines ----

void umsg_expand_text(std::string& line, std::string_view text, std::span<const UMsgArg> args,
                      size_t line_max) {
  // Adds only what fits, so a long argument is cut at line_max. The prefix already in the line
  // counts toward the limit.
  auto put = [&](std::string_view s) {
    size_t room = line.size() < line_max ? line_max - line.size() : 0;
    line.append(s.substr(0, room));
  };
  for (size_t i = 0; i < text.size() && line.size() < line_max; ++i) {
    char c = text[i];
    // Only one digit is taken: "$12" gives argument 1 and then '2'. Scanning by bytes works on
    // Shift-JIS text too, as its trail bytes start at 0x40, above '$' and '#'.
    bool digit_follows = i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
    if ((c == '$' || c == '#') && digit_follows) {
      int n = text[++i] - '0';
      if (c == '$') {
        if (const char* s = msg_string_arg(n, args)) put(s);
      } else {
        uint32_t v = 0;
        msg_number_arg(n, args, &v);
        char hex[11];
        tool_format_hex32(hex, v);
        put(hex);
      }
      continue;
    }
    line += c;
  }
}

UMsgContext::~UMsgContext() {
  if (deferred_fp_) std::fclose(deferred_fp_);
}

bool UMsgContext::load_table(const std::string& tool_root, uint32_t memory_message) {
  std::string path = umsg_file_path(tool_root);
  switch (table_.load(path, layout_, umsg_kvlang_sjis())) {
    case UMsgLoad::ok:
      return true;
    case UMsgLoad::cannot_open:
      report(60000, {umsg_str(path)});
      return false;
    case UMsgLoad::no_memory:
      report(memory_message);
      return false;
    case UMsgLoad::short_read:
      // This line has no message number and does not pass through print, so highest is set by
      // hand.
      emit("*** F9999U: Internal Error (Message file read)\n", false);
      highest = 3;
      return false;
  }
  return false;
}

std::string UMsgContext::format(uint32_t number, std::span<const UMsgArg> args, int* severity) const {
  const UMsgEntry* e = number < kUMsgFirstBuiltin ? table_.find(number) : umsg_builtin_entry(number);
  if (!e) {
    *severity = 3;
    return std::string(kUMsgInternalError) + "\n";
  }
  int sev = e->level % 10;
  // Level 21 is severity 1 in class 2: threshold 2 suppresses it (21 >= 20), threshold 3 prints it
  // (21 < 30). Level 22 is an error and is printed at any threshold.
  if (sev <= 1 && e->level >= 10 * warning_threshold) {
    *severity = -1;
    return {};
  }
  *severity = sev;
  std::string line = "*** ";
  if (layout_.position_prefix) {
    if (const char* file = msg_string_arg(0, args)) line += file;
    uint32_t at = 0;
    msg_number_arg(0, args, &at);
    if (at) line += "(" + std::to_string(at) + ") ";
  }
  static const char kLetters[] = "IWEF";
  line += sev <= 3 ? kLetters[sev] : '?';
  char num[8];
  // The remainder keeps the number to four digits, so it fits num: 10936 prints as 0936.
  std::snprintf(num, sizeof num, "%04u", static_cast<unsigned>(e->displayed % 10000));
  line += num;
  line += tool_letter;
  line += ':';
  umsg_expand_text(line, e->text, args, layout_.line_max);
  return line;
}

int UMsgContext::print(uint32_t number, std::span<const UMsgArg> args, bool deferred) {
  int sev = 0;
  std::string line = format(number, args, &sev);
  if (sev < 0) return 0;
  emit(line, deferred);
  // A units digit above 3 (printed as '?') counts as 3, so print never raises the exit status
  // beyond that. The caller still gets the uncapped severity.
  int counted = sev > 3 ? 3 : sev;
  if (counted == 1 && !count_warnings) counted = 0;
  if (counted > highest) highest = counted;
  return sev;
}

int UMsgContext::report(uint32_t number, std::initializer_list<UMsgArg> own, bool deferred) {
  std::vector<UMsgArg> args = umsg_args(own);
  return print(number, args, deferred);
}

void UMsgContext::emit(const std::string& line, bool deferred) {
  if (deferred) {
    // Opened at the first deferred line, then kept open until replay_deferred, remove_deferred or
    // the destructor closes it.
    if (!deferred_fp_ && !deferred_path_.empty()) deferred_fp_ = std::fopen(deferred_path_.c_str(), "ab");
    if (deferred_fp_) {
      std::fputs(line.c_str(), deferred_fp_);
      std::fputc('\n', deferred_fp_);
    }
  } else {
    std::fputs(line.c_str(), out);
    std::fputc('\n', out);
  }
  // Deferred lines reach the copy here at once, which is why replay_deferred writes to out alone.
  if (copy) {
    std::fputs(line.c_str(), copy);
    std::fputc('\n', copy);
  }
}

bool UMsgContext::reserve_deferred(const std::string& folder) {
  deferred_path_ = tool_make_temp_name(folder);
  return !deferred_path_.empty();
}

void UMsgContext::replay_deferred(bool keep) {
  if (deferred_fp_) {
    // Closing flushes the buffered lines; without it the read below could miss them.
    std::fclose(deferred_fp_);
    deferred_fp_ = nullptr;
  }
  if (deferred_path_.empty()) return;
  if (std::FILE* fp = std::fopen(deferred_path_.c_str(), "rb")) {
    char buf[8192];
    while (std::fgets(buf, sizeof buf, fp)) std::fputs(buf, out);
    std::fclose(fp);
  }
  std::fflush(out);
  remove_deferred(keep);
}

void UMsgContext::remove_deferred(bool keep) {
  if (deferred_fp_) {
    std::fclose(deferred_fp_);
    deferred_fp_ = nullptr;
  }
  if (!keep && !deferred_path_.empty()) std::remove(deferred_path_.c_str());
  // The path is forgotten even when the file is kept, so a second replay copies nothing and
  // further deferral needs reserve_deferred first.
  deferred_path_.clear();
}

void UMsgContext::print_help() {
  std::string text;
  try {
    if (!table_.read_help(text)) return;
  } catch (const std::bad_alloc&) {
    report(936);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace kzumsg

// msgc: compiles a readable UTF-8 table of tool messages into the binary
// message files that the tools load at run time, one file per language.
//
// Table format (UTF-8, LF or CR LF):
//   # comment                       a line whose first non-blank is '#'
//   104  2  104  " Can not open ($1)"  " ($1)がオープンできません"
//       one message per line: number (0-59999), level (0-255), displayed
//       number (0-65535), English text, Japanese text; numbers decimal or
//       0x hex; texts in double quotes with the escapes \" \\ \t \n \xHH;
//       a '#' comment may follow the texts
//   help en | help ja               a help block, taken verbatim line by line
//   ...                             (every line ends in LF) up to a line
//   end help                        that is exactly "end help"
// Messages may appear in any order; the files hold them sorted by number.
//
// The layout of the binary files is chosen by --layout; each layout is one
// row of kLayouts, so the other message file layouts of the suite are added
// as further rows and --layout values.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kzsys/files.h"
#include "kzsys/text.h"
#include "msgc.h"

namespace {

// The enumerator order matches the index of Message::text and Table::help, where 0 is English and
// 1 is Japanese; parse_table and build_file spell those indexes out as plain 0 and 1, so a
// reordering has to be carried into both.
enum class Language { english, japanese };
enum class Encoding { ascii, euc_jp, shift_jis };

struct FileSpec {
  const char* suffix;  // appended to the output stem
  Language language;
  Encoding encoding;
};

// One row describes a whole binary layout. The offsets are byte positions in the file header, and
// put16 writes two bytes at each of them, so they must stay inside kHeaderSize.
struct Layout {
  const char* name;
  const char* summary;
  uint32_t max_number;         // highest message number the file may hold
  // build_file stores the whole count in the first field and zero in the second, which keeps the
  // sum right.
  size_t count_field[2];       // header fields whose sum is the entry count
  // Stays zero when a file has no help block, because build_file fills it only on that path.
  size_t block_offset_field;   // header field: block area offset / 256
  uint8_t entry_marker;        // byte 0 of a message entry's head
  uint8_t help_tag;            // tag of the help block
  std::vector<FileSpec> files;
};

// Row 0 is what main uses when no --layout is given, so a new row placed before it would change
// the default.
const Layout kLayouts[] = {
    {"tool", "tool message files: STEM_a.msg (English, ASCII), STEM_e.msg (Japanese, EUC-JP)",
     59999, {16, 22}, 46, '0', 0xF3,
     {{"_a.msg", Language::english, Encoding::ascii},
      {"_e.msg", Language::japanese, Encoding::euc_jp}}},
#include "layout_objasm.inc"
};

struct Message {
  uint32_t number = 0;
  uint32_t level = 0;
  uint32_t displayed = 0;
  std::string text[2];  // UTF-8, by Language
  int line = 0;
};

// Filled by parse_table and only read by build_file, so one table serves each language file. An
// empty help block still counts as present, since the optional then holds an empty string.
struct Table {
  std::vector<Message> messages;
  std::optional<std::string> help[2];
  int help_line[2] = {0, 0};
};

// Thrown by value from the reader and the writer and caught in main. A line of 0 means the error
// belongs to no single line, and main then prints it without a line number.
struct TableError {
  int line;
  std::string what;
};

void usage(std::FILE* fp) {
  std::fputs(
      "usage: msgc [--layout NAME] TABLE OUTPUT-STEM\n"
      "Compiles a UTF-8 message table into the binary message files of a tool;\n"
      "OUTPUT-STEM is the path of the files without their language suffix.\n"
      "Layouts:\n",
      fp);
  // Layout rows show up here by themselves; "utility" is printed separately below because main
  // handles it by name and it has no row in kLayouts.
  for (const Layout& l : kLayouts) std::fprintf(fp, "  --layout %-6s %s\n", l.name, l.summary);
  std::fputs("  --layout utility the utilities' toolmsg_a.msg and toolmsg_e.msg (msgc_utility.cpp)\n", fp);
  std::fputs("The first layout is the default. The suite's other message file layouts\n"
             "are added as further --layout values.\n",
             fp);
}

// ---- Table reader ----

class Reader {
 public:
  // Keeps only a view of the line, so the string behind it must outlive the Reader; parse_table
  // leaves its vector of lines unchanged while it reads.
  Reader(std::string_view line, int number) : s_(line), line_(number) {}

  void skip_blanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  bool at_end_or_comment() {
    skip_blanks();
    return pos_ >= s_.size() || s_[pos_] == '#';
  }

  // Reads one unsigned number that must be followed by a blank or the end of the line: "104" and
  // "0x68" both give 104, while "104a", "-1" and a bare "0x" are rejected.
  uint32_t number(const char* what, uint32_t max) {
    skip_blanks();
    size_t start = pos_;
    uint32_t base = 10;
    if (s_.substr(pos_, 2) == "0x" || s_.substr(pos_, 2) == "0X") {
      base = 16;
      pos_ += 2;
    }
    uint64_t value = 0;
    size_t digits = 0;
    for (; pos_ < s_.size(); ++pos_, ++digits) {
      int d = digit(s_[pos_], base);
      if (d < 0) break;
      value = value * base + static_cast<uint32_t>(d);
      // Checking after each digit keeps value at or below max before the next multiplication, so
      // the 64-bit value cannot wrap however many digits the line holds.
      if (value > max) fail("%s is above %u", what, max);
    }
    if (digits == 0 || (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t')) {
      pos_ = start;
      fail("expected %s", what);
    }
    return static_cast<uint32_t>(value);
  }

  // Returns the text between the quotes with its escapes resolved. A '#' inside the quotes is
  // ordinary text, since comments are looked for only between fields.
  std::string quoted(const char* what) {
    skip_blanks();
    if (pos_ >= s_.size() || s_[pos_] != '"') fail("expected %s in double quotes", what);
    ++pos_;
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) fail("%s has no closing double quote", what);
      char c = s_[pos_++];
      if (c == '"') break;
      if (c != '\\') {
        out += c;
        continue;
      }
      // A backslash as the last character of the line has nothing to escape, so the text is
      // reported as unclosed.
      if (pos_ >= s_.size()) fail("%s has no closing double quote", what);
      char e = s_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'x': {
          // The bounds are tested before each digit is read, so a line that ends inside the escape
          // yields -1 and not a read past the view.
          int hi = pos_ < s_.size() ? digit(s_[pos_], 16) : -1;
          int lo = pos_ + 1 < s_.size() ? digit(s_[pos_ + 1], 16) : -1;
          if (hi < 0 || lo < 0) fail("\\x in %s needs two hex digits", what);
          // A zero byte ends each text in the binary file, so one inside the text would cut it
          // short for a reader that stops there.
          if (hi == 0 && lo == 0) fail("%s may not contain \\x00", what);
          // Adds one raw byte, not a code point: \x41 gives 'A', while a non-ASCII character needs
          // an escape for each of its UTF-8 bytes. The result is converted later by encode.
          out += static_cast<char>(hi * 16 + lo);
          pos_ += 2;
          break;
        }
        default:
          fail("unknown escape \\%c in %s", e, what);
      }
    }
    return out;
  }

  template <typename... A>
  [[noreturn]] void fail(const char* fmt, A... a) {
    // Longer messages are cut to 255 characters by snprintf. The arguments go through C varargs,
    // so pass numbers and C strings, not std::string.
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a...);
    throw TableError{line_, buf};
  }

 private:
  static int digit(char c, uint32_t base) {
    if (c >= '0' && c <= '9') return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::string_view s_;
  size_t pos_ = 0;
  int line_;
};

// Splits at LF and drops one CR before it. A final LF adds no empty line: "a\nb\n" and "a\nb" both
// give two lines, and empty data gives none. Blank lines are kept, so index + 1 is the line number
// used in errors.
std::vector<std::string> split_lines(const std::string& data) {
  std::vector<std::string> lines;
  size_t start = 0;
  if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;  // UTF-8 byte order mark
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    std::string line = data.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

Table parse_table(const std::string& data, const Layout& layout) {
  Table table;
  std::map<uint32_t, int> seen;  // number -> line
  std::vector<std::string> lines = split_lines(data);
  for (size_t i = 0; i < lines.size(); ++i) {
    int line_no = static_cast<int>(i) + 1;
    Reader r(lines[i], line_no);
    // Besides skipping the line, this guarantees a non-blank character below, so neither find call
    // can return npos.
    if (r.at_end_or_comment()) continue;

    std::string_view text = lines[i];
    size_t first = text.find_first_not_of(" \t");
    std::string_view word = text.substr(first, text.find_last_not_of(" \t") + 1 - first);
    if (word.substr(0, 4) == "help" && (word.size() == 4 || word[4] == ' ' || word[4] == '\t')) {
      std::string_view lang = word.substr(4);
      // A bare "help" makes the search return npos; std::min turns that into the full length,
      // leaving an empty language that is refused below.
      lang.remove_prefix(std::min(lang.find_first_not_of(" \t"), lang.size()));
      int which = lang == "en" ? 0 : lang == "ja" ? 1 : -1;
      if (which < 0) r.fail("help block needs the language en or ja");
      if (table.help[which]) r.fail("second help block for %s", which ? "ja" : "en");
      std::string help;
      size_t j = i + 1;
      // Help lines bypass the Reader, so '#' lines, blank lines and quotes stay in the text. An
      // indented "end help" does not end the block.
      for (; j < lines.size() && lines[j] != "end help"; ++j) help += lines[j] + "\n";
      if (j >= lines.size()) r.fail("help block has no \"end help\" line");
      table.help[which] = std::move(help);
      table.help_line[which] = line_no;
      // Leaves i on the "end help" line, and the loop's ++i then moves past it.
      i = j;
      continue;
    }

    Message m;
    m.line = line_no;
    m.number = r.number("a message number", layout.max_number);
    m.level = r.number("a level", 255);
    m.displayed = r.number("a displayed number", 65535);
    m.text[0] = r.quoted("the English text");
    m.text[1] = r.quoted("the Japanese text");
    if (!r.at_end_or_comment()) r.fail("unexpected text after the Japanese text");
    // emplace keeps the existing entry when the number is taken, so it->second is the line of the
    // first definition.
    auto [it, fresh] = seen.emplace(m.number, line_no);
    if (!fresh) r.fail("message %u is already defined in line %d", m.number, it->second);
    table.messages.push_back(std::move(m));
  }
  // The numbers are unique by now, so the unstable sort still gives one fixed order.
  std::sort(table.messages.begin(), table.messages.end(),
            [](const Message& a, const Message& b) { return a.number < b.number; });
  return table;
}

// ---- Binary writer ----

std::string encode(const std::string& utf8, Encoding enc, int line, const char* what) {
  std::string out;
  switch (enc) {
    case Encoding::ascii:
      // The unsigned type matters: where plain char is signed, bytes from 0x80 up would be
      // negative and pass the test.
      for (unsigned char c : utf8)
        if (c >= 0x80) throw TableError{line, std::string(what) + " is not ASCII"};
      out = utf8;
      break;
    case Encoding::euc_jp:
      if (!kzsys::utf8_to_euc(utf8, out))
        throw TableError{line, std::string(what) + " has no EUC-JP form"};
      break;
    case Encoding::shift_jis:
      if (!kzsys::utf8_to_sjis(utf8, out))
        throw TableError{line, std::string(what) + " has no Shift_JIS form"};
      break;
  }
  return out;
}

// Stores the low 16 bits with the high byte first, so 0x1234 becomes 12 34. It overwrites bytes
// that must already exist and never grows the string.
void put16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v >> 8 & 0xFF);
  s[at + 1] = static_cast<char>(v & 0xFF);
}

// Builds one file image in memory: a zero-filled header, the entries in table order, then the
// optional help block. Size limits are tested on the encoded bytes, so the same text may fit in
// one encoding and not in another.
std::string build_file(const Table& table, const Layout& layout, const FileSpec& spec) {
  int lang = spec.language == Language::english ? 0 : 1;
  const char* what = lang == 0 ? "the English text" : "the Japanese text";
  std::string file(kHeaderSize, '\0');
  std::memcpy(file.data(), "KZ message file", 15);
  put16(file, layout.count_field[0], static_cast<uint32_t>(table.messages.size()));
  put16(file, layout.count_field[1], 0);
  for (const Message& m : table.messages) {
    std::string text = encode(m.text[lang], spec.encoding, m.line, what);
    if (text.size() > kMaxText)
      throw TableError{m.line, std::string(what) + " is longer than 254 bytes"};
    // The head holds marker, level, number, displayed number and length, with the high byte first
    // in the two-byte values. The length includes the closing zero, so "ab" stores 3 and the
    // longest text of 254 bytes stores 255, the most one byte can hold.
    char head[7] = {static_cast<char>(layout.entry_marker), static_cast<char>(m.level),
                    static_cast<char>(m.number >> 8), static_cast<char>(m.number & 0xFF),
                    static_cast<char>(m.displayed >> 8), static_cast<char>(m.displayed & 0xFF),
                    static_cast<char>(text.size() + 1)};
    file.append(head, sizeof head);
    file += text;
    file += '\0';
  }
  if (table.help[lang]) {
    int line = table.help_line[lang];
    std::string help = encode(*table.help[lang], spec.encoding, line, "the help text");
    if (help.size() > kMaxHelp) throw TableError{line, "the help text is longer than 65534 bytes"};
    // Rounds up to whole 256-byte blocks, because the header holds the offset divided by 256. A
    // file of 300 bytes gives 2, is padded with zeros to 512, and the help tag lands at offset
    // 512.
    size_t blocks = (file.size() + 255) / 256;
    if (blocks > 0xFFFF) throw TableError{0, "the messages do not fit before a help block"};
    file.resize(blocks * 256, '\0');
    put16(file, layout.block_offset_field, static_cast<uint32_t>(blocks));
    file += static_cast<char>(layout.help_tag);
    std::string len(2, '\0');
    // As in the entries, the length counts the closing zero; with at most 65534 bytes of help the
    // sum still fits 16 bits.
    put16(len, 0, static_cast<uint32_t>(help.size() + 1));
    file += len;
    file += help;
    file += '\0';
  }
  return file;
}

}  // namespace

// Returns 0 on success or for --help, 2 for a wrong command line and 1 when reading, compiling or
// writing fails.
int main(int argc, char** argv) {
  const Layout* layout = &kLayouts[0];
  bool utility = false;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    }
    if (a == "--layout") {
      if (++i >= argc) {
        std::fputs("msgc: --layout needs a name\n", stderr);
        usage(stderr);
        return 2;
      }
      if (std::string_view(argv[i]) == "utility") {
        utility = true;
        continue;
      }
      layout = nullptr;
      for (const Layout& l : kLayouts)
        if (std::string_view(argv[i]) == l.name) layout = &l;
      if (!layout) {
        std::fprintf(stderr, "msgc: unknown layout '%s'\n", argv[i]);
        usage(stderr);
        return 2;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "msgc: unknown option '%s'\n", argv[i]);
      usage(stderr);
      return 2;
    } else {
      operands.emplace_back(a);
    }
  }
  if (operands.size() != 2) {
    usage(stderr);
    return 2;
  }
  // Hands over before the table is read; the layout rows and the reader here play no part in that
  // path.
  if (utility) return msgc_utility_layout(operands[0], operands[1]);
  const std::string& table_path = operands[0];
  const std::string& stem = operands[1];

  std::string data;
  if (!kzsys::read_file(table_path, data)) {
    std::fprintf(stderr, "msgc: cannot read %s: %s\n", table_path.c_str(), std::strerror(errno));
    return 1;
  }
  // Build every file before writing any, so that a bad text leaves no
  // half-updated pair behind.
  std::vector<std::string> images;
  try {
    Table table = parse_table(data, *layout);
    for (const FileSpec& spec : layout->files) images.push_back(build_file(table, *layout, spec));
  } catch (const TableError& e) {
    if (e.line > 0)
      std::fprintf(stderr, "msgc: %s(%d): %s\n", table_path.c_str(), e.line, e.what.c_str());
    else
      std::fprintf(stderr, "msgc: %s: %s\n", table_path.c_str(), e.what.c_str());
    return 1;
  }
  // images was filled in the order of layout->files, so the same index picks the matching suffix.
  for (size_t i = 0; i < images.size(); ++i) {
    std::string target = stem + layout->files[i].suffix;
    if (!kzsys::write_file_atomic(target, images[i])) {
      std::fprintf(stderr, "msgc: cannot write %s: %s\n", target.c_str(), std::strerror(errno));
      return 1;
    }
  }
  return 0;
}

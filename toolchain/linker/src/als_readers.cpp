// The small readers that the absolute list uses on assembler list files:
// numbers in hexadecimal and in assembler notation, list paths and their
// case-insensitive lookup, and the line reader with its look-ahead.
#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "als_internal.h"
#include "kzsys/text.h"

namespace kzlink::als {

// The cast matters: isxdigit is undefined for a negative char, which double-byte text can produce
// where char is signed.
bool is_hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

namespace {

int digit_value(char c) {
  static const char kDigits[] = "0123456789ABCDEF";
  const char* p = std::strchr(kDigits, std::toupper(static_cast<unsigned char>(c)));
  // strchr also matches the terminating null, so without the test of c a null character would
  // count as digit 16.
  return p && c ? static_cast<int>(p - kDigits) : -1;
}

// Leaves value untouched on failure, so a caller's preset default survives.
bool parse_digits(std::string_view text, uint32_t radix, uint32_t& value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    int d = digit_value(c);
    if (d < 0 || static_cast<uint32_t>(d) >= radix) return false;
    // Only the low 32 bits are kept and overflow is no error: hexadecimal 123456789 gives
    // 0x23456789. Masking at each step also keeps the product within 64 bits.
    v = (v * radix + static_cast<uint32_t>(d)) & 0xFFFFFFFFu;
  }
  value = static_cast<uint32_t>(v);
  return true;
}

uint32_t radix_of(char letter) {
  switch (letter) {
    case 'B': return 2;
    case 'Q': return 8;
    case 'H': return 16;
    default: return 10;
  }
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case.
std::string match_entry(const std::string& dir, const std::string& name) {
  // An empty dir stands for the current directory, which is how find_existing starts on a relative
  // path.
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

bool parse_hex(std::string_view text, uint32_t& value) { return parse_digits(text, 16, value); }

// A prefix is tried before a suffix: H'1F and 1FH both give 31, 10B gives 2, and plain 12 is read
// as decimal.
bool parse_radix_number(std::string_view text, uint32_t& value) {
  std::string t = upper_case(text);
  if (t.empty()) return false;
  if (t.size() >= 2 && t[1] == '\'' && std::isalpha(static_cast<unsigned char>(t[0])))
    return parse_digits(std::string_view(t).substr(2), radix_of(t[0]), value);
  char last = t.back();
  if (last == 'B' || last == 'D' || last == 'H' || last == 'Q')
    if (parse_digits(std::string_view(t).substr(0, t.size() - 1), radix_of(last), value)) return true;
  return parse_digits(t, 10, value);
}

size_t skip_to_blank(std::string_view text, size_t from) {
  while (from < text.size() && text[from] != ' ' && text[from] != '\t') ++from;
  return from;
}

std::string upper_case(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    auto b = static_cast<uint8_t>(out[i]);
    // The second byte of a double-byte character can lie in the range a to z, so the pair is
    // skipped whole; changing it would make a different character.
    if (kzsys::sjis_is_lead(b) && i + 1 < out.size()) {
      ++i;
      continue;
    }
    if (b >= 'a' && b <= 'z') out[i] = static_cast<char>(b - 'a' + 'A');
  }
  return out;
}

std::string make_list_path(std::string_view dir, std::string_view name, std::string_view suffix) {
  std::string out(dir);
  // An empty dir gets no slash, since that would turn a relative name into one at the root.
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  out += suffix;
  return out;
}

std::string find_existing(const std::string& path) {
  if (path.empty()) return {};
  if (exists(path)) return path;
  // Component by component: the exact name when it is there, else the
  // first entry that matches it without regard to case.
  std::string built;
  size_t pos = 0;
  if (path[0] == '/') {
    built = "/";
    pos = 1;
  }
  // The bound includes path.size() so that a path ending in a slash finishes with an empty part,
  // which is skipped.
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (!part.empty()) {
      std::string candidate = built + part;
      // The choice at each level is final: later components are looked up only below the entry
      // taken here.
      if (!exists(candidate)) {
        std::string entry = match_entry(built, part);
        if (entry.empty()) return {};
        candidate = built + entry;
      }
      built = candidate;
      if (slash != std::string::npos) built += '/';
    }
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return built;
}

// ---- Line reader -----------------------------------------------------------------

bool ListReader::open(const std::string& path) {
  // Reopening drops the previous file and its look-ahead lines, so none of them are handed out as
  // lines of the new file.
  close();
  name_ = path;
  fp_ = std::fopen(path.c_str(), "rb");
  return fp_ != nullptr;
}

void ListReader::close() {
  if (fp_) std::fclose(fp_);
  fp_ = nullptr;
  ahead_.clear();
}

int ListReader::read(std::string& line) {
  line.clear();
  // Look-ahead lines come back in the order they were pushed, already stripped and length-checked
  // by the read that first delivered them.
  if (!ahead_.empty()) {
    line = std::move(ahead_.front());
    ahead_.pop_front();
    return 0;
  }
  if (!fp_) return 1;
  int c;
  bool any = false;
  while ((c = std::fgetc(fp_)) != EOF) {
    any = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  if (c == EOF && std::ferror(fp_)) {
    link_report(115, name_.c_str());
    return 3;
  }
  // Tells the end of the file from an empty line; a last line without a line end is still
  // delivered, and the next call returns 1.
  if (!any) return 1;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Tested after the line is consumed and its CR removed, so 2047 characters plus CR LF pass, and
  // a caller may read on after result 2, as find_unit_by_program does.
  if (line.size() > kLineMax) {
    link_report(4354, name_.c_str());
    return 2;
  }
  return 0;
}

}  // namespace kzlink::als

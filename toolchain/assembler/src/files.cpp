// File, path, time-text, byte-order and number services of the assembler.
#include "kzasm/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kzasm/runtime.h"
#include "kzsys/datetime.h"
#include "kzsys/files.h"

namespace kzasm {

namespace {
constexpr size_t kBlockBytes = 64 * 1024;
}  // namespace

void FileBlocks::open(std::FILE* fp) {
  close();
  fp_ = fp;
  done_ = fp == nullptr;
}

void FileBlocks::open(std::vector<TextBlock> blocks) {
  close();
  blocks_ = std::move(blocks);
  done_ = false;
}

void FileBlocks::close() {
  const bool text = !fp_ && (!blocks_.empty() || buf_.capacity() >= kTextBlockMin);
  fp_ = nullptr;
  // The storage goes too: the window may hold a whole block of the text.
  std::vector<TextBlock>().swap(blocks_);
  next_ = 0;
  next_off_ = 0;
  TextBlock().swap(buf_);
  if (text) MEMtext_trim();
  pos_ = 0;
  done_ = true;
}

size_t FileBlocks::refill(size_t n) {
  if (fp_) {
    buf_.erase(0, pos_);
    pos_ = 0;
    while (buf_.size() < n && !done_) {
      const size_t at = buf_.size();
      buf_.resize(at + kBlockBytes);
      const size_t got = std::fread(buf_.data() + at, 1, kBlockBytes, fp_);
      buf_.resize(at + got);
      if (got == 0) done_ = true;
    }
    return buf_.size();
  }
  // Blocks are read in place. Where a read runs over a block's end, the
  // window's rest and the first bytes of the next block are joined in a
  // small seam; once the reader is back inside that block, the block itself
  // becomes the window.
  while (buf_.size() - pos_ < n && !done_) {
    const size_t left = buf_.size() - pos_;
    if (next_ >= blocks_.size()) {
      done_ = true;
      break;
    }
    TextBlock& b = blocks_[next_];
    if (left <= next_off_) {
      // The rest of the window is the block's bytes before next_off_ (a
      // seam holds all that was taken of the block).
      buf_.swap(b);
      TextBlock().swap(b);
      pos_ = next_off_ - left;
      ++next_;
      next_off_ = 0;
      continue;
    }
    const size_t k = std::min(b.size() - next_off_, n);
    if (k == 0) {
      // The block is all in the seam already.
      TextBlock().swap(b);
      ++next_;
      next_off_ = 0;
      continue;
    }
    TextBlock seam;
    seam.reserve(left + k);
    seam.append(buf_, pos_, left).append(b, next_off_, k);
    buf_.swap(seam);
    pos_ = 0;
    next_off_ += k;
  }
  return buf_.size() - pos_;
}

std::FILE* FILopen(const char* name, const char* mode) {
  if (!name || !*name) return nullptr;
  // A folder is no input file.
  if (mode[0] == 'r' && mode[1] != '+') return kzsys::open_input(name, mode);
  return std::fopen(name, mode);
}

int FILclose(std::FILE* fp) { return fp ? std::fclose(fp) : 0; }

int FILexists(const char* name) {
  std::FILE* fp = FILopen(name, "r");
  if (!fp) return 0;
  std::fclose(fp);
  return 1;
}

int FILseek(std::FILE* fp, long offset) {
  if (!fp) return -1;
  return std::fseek(fp, offset, SEEK_SET) == 0 ? 0 : -1;
}

int FILstat(const char* name, struct stat& out) {
  if (!name || !*name) return -1;
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) return -1;
  const int rc = ::fstat(fd, &out);
  ::close(fd);
  return rc == 0 ? 0 : -1;
}

int64_t FILsize(const char* name) {
  struct stat st;
  if (FILstat(name, st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

int FILremove(const char* name) {
  if (!name || !*name) return -1;
  return std::remove(name) == 0 ? 0 : -1;
}

const char* FILfind(const char* path, char c, int from_end) {
  if (!path) return nullptr;
  const char* last_sep = std::strrchr(path, '/');
  switch (c) {
    case ':':
      return nullptr;  // native paths have no drive
    case '.':
      return std::strrchr(last_sep ? last_sep + 1 : path, '.');
    case '/':
    case '\\':
      return last_sep;
    default:
      break;
  }
  const size_t n = std::strlen(path);
  if (n == 0) return nullptr;
  if (!from_end) {
    for (size_t i = 0; i < n; ++i)
      if (path[i] == c || path[i] == ':') return path + i;
  } else {
    for (size_t i = n; i-- > 0;)
      if (path[i] == c || path[i] == ':') return path + i;
  }
  return nullptr;
}

std::string FILdir(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FILname(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

size_t FILext_pos(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  return dot == std::string::npos || dot < start ? std::string::npos : dot;
}

std::string FILbase(const std::string& path) {
  const std::string name = FILname(path);
  const size_t dot = FILext_pos(name);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string FILset_ext(const std::string& path, const std::string& ext) {
  const size_t dot = FILext_pos(path);
  return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

std::string FILadd_ext(const std::string& path, const std::string& ext) {
  return FILext_pos(path) == std::string::npos ? path + ext : path;
}

bool FILis_absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string FILcwd() {
  std::string buf(256, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return buf.c_str();
    if (errno != ERANGE) return ".";
    buf.resize(buf.size() * 2);
  }
}

std::string FILwith_separator(const std::string& dir) {
  if (dir.empty() || dir.back() == '/') return dir;
  return dir + '/';
}

std::string FILabsolute(const std::string& path) {
  if (FILis_absolute(path)) return path;
  return FILwith_separator(FILcwd()) + path;
}

std::string FILjoin(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return FILwith_separator(dir) + name;
}

std::string FILtest_path(const std::string& path) {
  if (path.empty() || !(g_run.test_mode || g_run.fixed_clock)) return path;
  return std::string(kTestModeText) + FILname(path);
}

std::string FILsearch_path(const std::string& dir_list, const std::string& name) {
  size_t start = 0;
  while (start <= dir_list.size()) {
    size_t end = dir_list.find(';', start);
    if (end == std::string::npos) end = dir_list.size();
    const std::string dir = dir_list.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = FILwith_separator(dir) + name;
      if (FILexists(candidate.c_str())) return candidate;
    }
    start = end + 1;
  }
  return {};
}

std::string FILwork_name(const std::string& dir, const char* ext) {
  std::string pattern = dir;
  if (ext && *ext) pattern.append(ext[0] == '.' ? ext + 1 : ext, 0, 2);
  pattern += "XXXXXX";
  kzsys::WorkFile wf;
  if (!kzsys::create_work_file(pattern, wf)) return {};
  std::fclose(wf.fp);
  return wf.path;
}

void FILset_program_path(const std::string& path) {
  g_run.program_path = path;
  g_run.program_dir = FILwith_separator(FILabsolute(FILdir(path).empty() ? "." : FILdir(path)));
}

std::string FILtime_text(std::time_t t) {
  if (g_run.fixed_clock || g_run.test_mode) return kFixedTimeText;
  return kzsys::format_time(t, "%a %b %d %H:%M:%S %Y");
}

std::string FILnow_text() { return FILtime_text(std::time(nullptr)); }

std::string FILtime(const std::string& path) {
  struct stat st;
  if (FILstat(path.c_str(), st) != 0) return {};
  return FILtime_text(st.st_mtime);
}

namespace {

const char* month_number(const std::string& name) {
  static const char* const kMonths[12][2] = {
      {"Jan", "01"}, {"Feb", "02"}, {"Mar", "03"}, {"Apr", "04"}, {"May", "05"}, {"Jun", "06"},
      {"Jul", "07"}, {"Aug", "08"}, {"Sep", "09"}, {"Oct", "10"}, {"Nov", "11"}, {"Dec", "12"}};
  for (const auto& m : kMonths)
    if (name == m[0]) return m[1];
  return "**";
}

std::string field(const std::string& s, size_t pos, size_t n) {
  std::string f = pos < s.size() ? s.substr(pos, n) : std::string();
  f.resize(n, ' ');
  return f;
}

std::string day_digits(std::string day) {
  if (day[0] == ' ') day[0] = '0';
  return day;
}

}  // namespace

std::string FILdate_text(const std::string& t) {
  return field(t, 20, 4) + "-" + month_number(field(t, 4, 3)) + "-" + day_digits(field(t, 8, 2)) +
         " " + field(t, 11, 8);
}

std::string FILdate_only(const std::string& d) {
  return field(d, 7, 4) + "-" + month_number(field(d, 0, 3)) + "-" + day_digits(field(d, 4, 2));
}

int BYTEput(uint8_t* buffer, uint32_t value, int n) {
  if (n < 1 || n > 4) return 0;
  for (int i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>(value >> (8 * (n - 1 - i)));
  return n;
}

int BYTEput16(uint8_t* buffer, uint32_t value) { return BYTEput(buffer, value, 2); }
int BYTEput32(uint8_t* buffer, uint32_t value) { return BYTEput(buffer, value, 4); }

std::string BYTEhex(uint32_t value, int n) {
  if (n < 1 || n > 4) return {};
  char buf[9];
  std::snprintf(buf, sizeof buf, "%0*X", 2 * n,
                n == 4 ? value : value & ((uint32_t{1} << (8 * n)) - 1));
  return buf;
}

int32_t STRtol(const char* text, const char** end, int base) {
  if (base != 0 && (base < 2 || base > 36)) {
    if (end) *end = text;
    return 0;
  }
  char* e = nullptr;
  errno = 0;
  long long v = std::strtoll(text, &e, base);
  if (end) *end = e;
  // The number is a 32-bit long of the original platform: out-of-range
  // values clamp as its strtol does.
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

const char* ENVget(const char* name) { return std::getenv(name); }

}  // namespace kzasm

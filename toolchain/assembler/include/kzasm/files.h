// File, path and date services of the assembler: opening and examining
// files, the pieces of a path (native paths, '/' as separator), work-file
// names, the path-list search, the run's time texts, the target byte order
// and the C-library number reading the driver and phases share.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "kzasm/runtime.h"

namespace kzasm {

// ---- Streams and files ----
// The C library's stream for name (null for a null or empty name).
std::FILE* FILopen(const char* name, const char* mode);
int FILclose(std::FILE* fp);
// 1 when the name can be opened for reading in text mode, else 0.
int FILexists(const char* name);
int FILseek(std::FILE* fp, long offset);
// Status of a file opened read-only: 0, or -1.
int FILstat(const char* name, struct stat& out);
// Size in bytes, or -1 when the file cannot be examined.
int64_t FILsize(const char* name);
// 0 removed, -1 failure.
int FILremove(const char* name);

// Reads a stream, or text kept in memory, in large blocks: the readers of
// the source and of the preprocessed text take their lines from its window
// instead of a character or a line at a time.
class FileBlocks {
 public:
  // Reads the stream from where it stands (the caller keeps it open).
  void open(std::FILE* fp);
  // Reads the blocks in order, freeing each one once it is passed.
  void open(std::vector<TextBlock> blocks);
  void close();
  // Makes at least n bytes available from the window's start (fewer only
  // at the end of the input) and returns how many there are.
  size_t fill(size_t n) {
    const size_t have = buf_.size() - pos_;
    return have >= n || done_ ? have : refill(n);
  }
  const char* data() const { return buf_.data() + pos_; }
  void skip(size_t n) { pos_ += n; }
  // True when the input is exhausted and the window is empty.
  bool at_end() { return fill(1) == 0; }

 private:
  size_t refill(size_t n);
  std::FILE* fp_ = nullptr;
  std::vector<TextBlock> blocks_;
  size_t next_ = 0;  // the next block to read
  size_t next_off_ = 0;  // bytes of that block taken into the seam
  TextBlock buf_;
  size_t pos_ = 0;
  bool done_ = true;
};

// ---- Path pieces ----
// FILfind: c '.', '/' or '\\' (or ':') split the path into directory, file
// name and extension: '.' gives the extension's dot, '/' and '\\' the last
// separator of the directory part, ':' a drive's colon (native paths have
// none). Any other c scans forwards, or backwards with from_end, for the
// first character that is c or ':'. Returns a position in path, or null.
const char* FILfind(const char* path, char c, int from_end);
std::string FILdir(const std::string& path);    // up to and including the last '/'
std::string FILname(const std::string& path);   // after the last '/'
std::string FILbase(const std::string& path);   // file name without its extension
// Position of the extension's dot in the file-name part, or npos.
size_t FILext_pos(const std::string& path);
std::string FILset_ext(const std::string& path, const std::string& ext);
std::string FILadd_ext(const std::string& path, const std::string& ext);
bool FILis_absolute(const std::string& path);
std::string FILabsolute(const std::string& path);
std::string FILjoin(const std::string& dir, const std::string& name);
std::string FILcwd();
// The current directory as a path prefix: "./".
inline std::string FILdot_dir() { return "./"; }
// Appends '/' unless the text already ends with one.
std::string FILwith_separator(const std::string& dir);
// In test mode (or with the fixed clock) "//TestMode//" followed by the
// name part; otherwise the path itself.
std::string FILtest_path(const std::string& path);
inline constexpr const char* kTestModeText = "//TestMode//";

// The first "dir + name" of a ';'-separated directory list that can be
// opened for reading, or "".
std::string FILsearch_path(const std::string& dir_list, const std::string& name);

// A new unique work file in dir named from the first two letters of the
// extension after its dot ("%s%.2sXXXXXX"); the file is made empty (so the
// name stays ours) and its path returned, or "" when none can be made.
std::string FILwork_name(const std::string& dir, const char* ext);

// ---- Program path ----
// Keeps the program path and the absolute form of its directory.
void FILset_program_path(const std::string& path);

// ---- Time texts ----
inline constexpr const char* kFixedTimeText = "Thu Jan 01 09:00:00 1970";
// "Www Mmm dd hh:mm:ss yyyy" with English names, a blank first digit of the
// day as "0"; the fixed text with the fixed clock.
std::string FILtime_text(std::time_t t);
std::string FILnow_text();
// The same for a file's modification time; "" when it cannot be examined.
std::string FILtime(const std::string& path);
// "Www Mmm dd hh:mm:ss yyyy" to "yyyy-mm-dd hh:mm:ss" ("**" for an unknown
// month).
std::string FILdate_text(const std::string& time_text);
// "Mmm dd yyyy" to "yyyy-mm-dd".
std::string FILdate_only(const std::string& date_text);

// ---- Target byte order (big-endian) ----
// Stores the low n bytes (1-4) of value, most significant first: n, or 0.
int BYTEput(uint8_t* buffer, uint32_t value, int n);
int BYTEput16(uint8_t* buffer, uint32_t value);
int BYTEput32(uint8_t* buffer, uint32_t value);
// 2n upper-case hexadecimal digits of the low n bytes, most significant
// first ("" for n outside 1-4).
std::string BYTEhex(uint32_t value, int n);

// ---- Numbers ----
// strtol rules: sign, base 2-36, with base 0 octal "0" and hexadecimal
// "0x"; a base outside gives 0 with nothing read (*end = text).
int32_t STRtol(const char* text, const char** end, int base);

// ---- Environment ----
const char* ENVget(const char* name);

}  // namespace kzasm

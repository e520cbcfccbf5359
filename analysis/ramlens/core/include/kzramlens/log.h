// kzramlens/log.h: the viewer's log (no Qt): a RAM checker log with its
// continuation files ("#01", "#02", ... until the first missing one) under
// one sample index, mapped read only and decoded a sample at a time; the
// search for a channel value, a bit pattern or an event; the export of a
// time range as a CSV log; and the viewer list of a log's related files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzramlog/ramlog.h"

namespace ramlens {

inline constexpr int kNoSample = -1;

struct Sample {
  uint64_t time = 0;
  int valid = 0;
  int stop = -1, run = -1;  // -1: plain banks
  uint16_t events = 0;
  std::vector<uint32_t> values;  // per channel, as picked from its word
};

struct FileInfo {
  std::string path;
  uint64_t first = 0, samples = 0;  // first sample of the set, count
  uint64_t start = 0;               // the file's start value
};

// What a search looks for: a channel's value under a mask, or (channel -1)
// event bits of info4 (bit n-1 operation event n, bit 7+n data event n).
struct Match {
  int channel = -1;
  uint32_t mask = 0, want = 0;
};
// A bit pattern ("0", "1", "x" per bit, most significant first, exactly
// bits wide) as a Match; false when it is malformed.
bool PatternMatch(const std::string& pattern, int channel, int bits, Match* out);
Match ValueMatch(int channel, int bits, uint32_t value);
// op false: data event; n from 1 to 8.
Match EventMatch(bool op, int n);

class Log {
 public:
  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  // Opens the named file and its continuations; false with the reason
  // ("open", "notice", "version", "header", "channels") and nothing open.
  bool Open(const std::string& path, std::string* reason);
  void Close();
  bool IsOpen() const;

  const ramlog::LogLayout& Layout() const;  // the first file's
  const std::vector<FileInfo>& Files() const;
  uint64_t Samples() const;
  int Channels() const;
  int Bits(int channel) const;
  // A note on the set: a continuation not read (refused or of another
  // layout) or a CSV line of the wrong length; empty when none.
  const std::string& Note() const;

  // True when a file of the set was cut below the size it had when opened
  // (the writer starts a new run in the same file): its samples can no
  // longer be read and the log must be closed before any access.
  bool Shrunk() const;

  uint64_t TimeOf(uint64_t k) const;
  Sample At(uint64_t k) const;
  // The first sample at or after time (Samples() when none).
  uint64_t IndexAtTime(uint64_t time) const;

  // The next (forward) or previous sample from `from` (not included) that
  // is valid and matches; kNoSample when none.
  int64_t Find(const Match& m, int64_t from, bool forward) const;

  // Samples with from <= time <= to as a CSV log of the first file's
  // layout, through a temporary file renamed into place; never over a file
  // of the open set. False with a reason ("range", "open file", "write";
  // for "write" the cause in *error when given), any earlier file kept.
  bool Export(uint64_t from, uint64_t to, const std::string& path, uint64_t* written, std::string* reason,
              int* error = nullptr) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The files of a log in the viewer list's order, existing only: the log,
// its "#NN" continuations, then each "_NNN" log with its "_NNN#MM"
// continuations (a gap ends each run). The log named is reduced to its
// root first, so run_001#01.ZRL lists the same files as run.ZRL.
std::vector<std::string> RelatedFiles(const std::string& path);

}  // namespace ramlens

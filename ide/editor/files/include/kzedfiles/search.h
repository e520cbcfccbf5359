// Find in files of the editor control: the search settings made from the
// host's parameters, the folder walk, the matcher (blocks of a file with
// code page 932 characters as units), the result file, and the one worker
// per process that runs a search while the control goes on. Hits, the end
// and messages go to a SearchSink, on the worker's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kzedtext/host.h"

namespace kzedfiles {

enum : int {
  kStrSummary = 1416,
  kMsgSearchMemory = 1417,
  kMsgFileMemory = 1474,
  kMsgFileAccess = 1475,
};

inline constexpr uint64_t kDefaultFindMaxSize = 104857600;
// The longest folder, result or searched file path, in bytes.
inline constexpr size_t kMaxSearchPath = 260;
inline constexpr size_t kBlockSize = 102400;

struct SearchSettings {
  std::string text;                   // the search string (code page 932)
  std::string folder;                 // canonical path of an existing folder
  std::vector<std::string> patterns;  // file-name patterns, in order
  std::string result_path;            // absolute path of the result file
  int caps = 0;                       // 1 match case, 0 not, other never matches
  bool word = false;                  // whole words only
  uint64_t max_size = kDefaultFindMaxSize;
  bool fast = true;  // read in blocks (else each file whole)
  std::string summary;  // the result file's summary format (1416's); empty: the Japanese text
  // The synchronous search with fast finding off: files read whole, hits
  // only written to the result file (no Hit, no Finished), a last line
  // without its line feed written without a break, and a memory failure
  // stopping the search with message 1417.
  bool legacy = false;
};

class SearchSink {
 public:
  virtual ~SearchSink() = default;
  // One hit: the file, its 1-based line number and the line's text (without
  // its line break; valid only during the call).
  virtual void Hit(const std::string& path, uint32_t line, std::string_view text) = 0;
  // The end: the result file (empty when it could not be made) and the count.
  virtual void Finished(const std::string& result_path, uint32_t hits) = 0;
  virtual void ShowMessage(int id, const std::string& text, kzedtext::MessageIcon icon) = 0;
};

// The file-name patterns of a FileExt: split at ";", "," and " ".
std::vector<std::string> SplitPatterns(std::string_view ext);

// Settings from the host's parameters; false when they are unusable (an
// empty string, folder or pattern list, a folder that does not exist).
// An empty result path names "FindWord.txt" in a new private folder; a
// folder gets "FindWord.txt" appended; a relative path is taken from the
// current directory.
bool MakeSearchSettings(std::string_view text, std::string_view folder, std::string_view ext, int caps, bool word,
                        std::string_view result_path, SearchSettings* out);

// Runs a search on the calling thread while running holds; the count of hits.
uint32_t RunSearch(const SearchSettings& s, SearchSink& sink, const std::atomic<bool>& running);

// The worker of the process: one search at a time.
class FindWorker {
 public:
  // Starts a search for owner; false while one runs.
  static bool Start(SearchSettings s, SearchSink* owner);
  // Asks the running search to stop; false when none runs.
  static bool Abort();
  static bool Busy();
  // When the running search is owner's: asks it to stop and detaches the
  // owner so no more reports reach it once the worker has seen the flag;
  // gives the worker's id (default when none) for the caller to wait on.
  static std::thread::id Release(SearchSink* owner);
  // Waits until no search runs.
  static void WaitIdle();
};

}  // namespace kzedfiles

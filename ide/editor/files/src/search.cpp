// Find in files: settings, the walk in byte order of the names (links to
// folders are not followed), the block matcher, the result file and the
// process's one worker.
#include "kzedfiles/search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "kzedtext/messages.h"
#include "kzsys/text.h"
#include "kzsys/wildcard.h"

namespace kzedfiles {

using kzedtext::MessageIcon;

namespace {

constexpr char kResultName[] = "FindWord.txt";

bool is_word_byte(uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_'; }
uint8_t fold(uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 32) : b; }

std::string lower_ascii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(fold(static_cast<uint8_t>(c)));
  return r;
}

bool is_folder(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string absolute(std::string_view p) {
  if (!p.empty() && p[0] == '/') return std::string(p);
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return {};
  std::string r = cwd;
  if (r.back() != '/') r += '/';
  return r + std::string(p);
}

// The state of one search.
class Job {
 public:
  Job(const SearchSettings& s, SearchSink& sink, const std::atomic<bool>& running)
      : s_(s), sink_(sink), running_(running) {
    pattern_ = s.caps == 0 ? lower_ascii(s.text) : s.text;
  }

  uint32_t Run() {
    open_result();
    if (s_.caps == 0 || s_.caps == 1) walk(s_.folder);
    buf_.clear();
    buf_.shrink_to_fit();
    whole_.clear();
    whole_.shrink_to_fit();
    low_.clear();
    low_.shrink_to_fit();
    std::string path;
    if (result_fd_ >= 0) {
      out_ += (s_.summary.empty() ? kzedtext::FormatMessage(kStrSummary, {s_.text, std::to_string(hits_)})
                                  : kzedtext::FormatText(s_.summary, {s_.text, std::to_string(hits_)})) +
              "\r\n";
      flush();
      close(result_fd_);
      path = s_.result_path;
    }
    if (s_.legacy) {
      if (memory_failed_)
        sink_.ShowMessage(kMsgSearchMemory, kzedtext::MessageText(kMsgSearchMemory), MessageIcon::kStop);
    } else {
      sink_.Finished(path, hits_);
    }
    return hits_;
  }

 private:
  // A new result file: an existing entry (a link too) is removed first and
  // the file is created exclusively, so a planted link is never written
  // through.
  void open_result() {
    struct stat st;
    if (lstat(s_.result_path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(s_.result_path.c_str());
    result_fd_ = open(s_.result_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (result_fd_ >= 0 && fstat(result_fd_, &st) == 0) {
      result_dev_ = st.st_dev;
      result_ino_ = st.st_ino;
    }
  }

  void flush() {
    if (result_fd_ < 0) return out_.clear();
    size_t done = 0;
    while (done < out_.size()) {
      const ssize_t n = write(result_fd_, out_.data() + done, out_.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    out_.clear();
  }

  bool running() const { return running_.load(std::memory_order_relaxed) && !stopped_; }

  void walk(const std::string& folder) {
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    // Each name with whether the folder says it is a regular file (then it
    // is opened at once and its status read from the open file).
    std::vector<std::pair<std::string, bool>> entries;
    // The entries that may be folders (a regular file or a link, as the
    // folder says, needs no lstat of its own for the descent).
    std::vector<std::string> folders;
    while (dirent* e = readdir(d)) {
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      entries.emplace_back(e->d_name, e->d_type == DT_REG);
      if (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN) folders.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> names(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) names[i] = entries[i].first;
    std::sort(folders.begin(), folders.end());
    const std::string base = folder.back() == '/' ? folder : folder + '/';
    std::vector<std::string> lowered(names.size());
    for (size_t i = 0; i < names.size(); ++i) lowered[i] = lower_ascii(names[i]);
    for (const std::string& pat : s_.patterns) {
      const std::string lp = lower_ascii(pat);
      for (size_t i = 0; i < names.size() && running(); ++i) {
        if (!kzsys::wildcard_match(lp, lowered[i])) continue;
        const std::string path = base + names[i];
        if (path.size() > kMaxSearchPath) continue;
        struct stat st;
        int fd = -1;
        if (entries[i].second) {
          fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
          if (fd >= 0 && fstat(fd, &st) != 0) {
            close(fd);
            continue;
          }
        }
        if (fd < 0 && stat(path.c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > s_.max_size ||
            (result_fd_ >= 0 && st.st_dev == result_dev_ && st.st_ino == result_ino_)) {
          if (fd >= 0) close(fd);
          continue;
        }
        search_file(path, fd, static_cast<size_t>(st.st_size));
      }
    }
    for (const std::string& n : folders) {
      if (!running()) return;
      const std::string path = base + n;
      struct stat st;
      if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) walk(path);
    }
  }

  // Searches the file at path, open as fd (-1: opened here), of the size
  // its status gave.
  void search_file(const std::string& path, int fd, size_t size) {
    if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      sink_.ShowMessage(kMsgFileAccess, kzedtext::FormatMessage(kMsgFileAccess, {path}), MessageIcon::kExclamation);
      return;
    }
    try {
      if (s_.fast && !s_.legacy) {
        search_fd(fd, path, size);
      } else {
        search_whole(fd, path);
      }
    } catch (const std::bad_alloc&) {
      sink_.ShowMessage(kMsgFileMemory, kzedtext::FormatMessage(kMsgFileMemory, {path}), MessageIcon::kExclamation);
      stopped_ = true;
    }
    close(fd);
  }

  // Reads the file in blocks that end after their last line feed (a block
  // without one grows); data after a NUL byte is dropped. Once the size of
  // the file's status is read, the file is taken as ended (a small file is
  // one read, without a second one for its end).
  void search_fd(int fd, const std::string& path, size_t size) {
    size_t cap = kBlockSize;
    if (buf_.size() < cap) buf_.resize(cap);
    size_t have = 0;  // bytes carried over from the previous block
    size_t total = 0;  // bytes read
    uint32_t line = 1;
    bool eof = false;
    while (!eof && running()) {
      if (have == cap) {
        cap += kBlockSize;
        buf_.resize(cap);
      }
      size_t got = have;
      while (got < cap) {
        const ssize_t n = read(fd, buf_.data() + got, cap - got);
        if (n <= 0) {
          eof = true;
          break;
        }
        got += static_cast<size_t>(n);
        total += static_cast<size_t>(n);
        if (size > 0 && total >= size) {
          eof = true;
          break;
        }
      }
      if (const void* z = std::memchr(buf_.data() + have, 0, got - have)) {
        got = static_cast<size_t>(static_cast<const char*>(z) - buf_.data());
        eof = true;
      }
      size_t len = got;
      if (!eof) {
        const void* lf = memrchr(buf_.data(), '\n', got);
        if (!lf) {
          have = got;
          continue;
        }
        len = static_cast<size_t>(static_cast<const char*>(lf) - buf_.data()) + 1;
      }
      line = search_block(buf_.data(), len, line, path);
      have = got - len;
      std::memmove(buf_.data(), buf_.data() + len, have);
    }
  }

  // The whole-file matcher: the file read at once into the reused buffer
  // (a file that cannot be read is passed over).
  void search_whole(int fd, const std::string& path) {
    struct stat st;
    if (fstat(fd, &st) != 0) return;
    const size_t size = static_cast<size_t>(st.st_size);
    try {
      if (whole_.size() < size + 1) whole_.resize(size + 1);
    } catch (const std::bad_alloc&) {
      // The legacy search stops; the whole-file matcher passes the file over.
      if (s_.legacy) memory_failed_ = stopped_ = true;
      return;
    }
    size_t got = 0;
    while (got < size) {
      const ssize_t n = read(fd, whole_.data() + got, size - got);
      if (n < 0) return;
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    if (const void* z = std::memchr(whole_.data(), 0, got)) got = static_cast<size_t>(static_cast<const char*>(z) - whole_.data());
    block_end_ = whole_.data() + got;
    search_block(whole_.data(), got, 1, path);
  }

  // Searches [p, p + n) made of whole lines (the last may lack its line
  // feed); returns the number of the line after the block.
  uint32_t search_block(const char* p, size_t n, uint32_t line, const std::string& path) {
    const char* hay = p;
    const size_t m = pattern_.size();
    if (m == 0) return line + static_cast<uint32_t>(std::count(p, p + n, '\n'));
    if (s_.caps == 0) {
      low_.resize(n);
      for (size_t i = 0; i < n; ++i) low_[i] = static_cast<char>(fold(static_cast<uint8_t>(p[i])));
      hay = low_.data();
    }
    const char* end = p + n;
    const char* counted = p;  // line feeds before counted are in line
    const char* line_start = p;
    const char* walk = p;  // a character boundary of the line at line_start
    const char* prev = nullptr;  // start of the character before walk
    size_t at = 0;
    while (at + m <= n && running()) {
      const void* hit = memmem(hay + at, n - at, pattern_.data(), m);
      if (!hit) break;
      const char* c = p + (static_cast<const char*>(hit) - hay);
      // The line of the candidate.
      if (const void* lf = memrchr(line_start, '\n', static_cast<size_t>(c - line_start))) {
        line_start = static_cast<const char*>(lf) + 1;
        walk = line_start;
        prev = nullptr;
      }
      while (walk < c) {
        prev = walk;
        walk += kzsys::sjis_is_lead(static_cast<uint8_t>(*walk)) && walk + 1 < end ? 2 : 1;
      }
      if (walk != c || !matches(c, end) || (s_.word && !word_bounds(c, prev, end, m))) {
        at = static_cast<size_t>(c - p) + 1;
        continue;
      }
      line += static_cast<uint32_t>(std::count(counted, line_start, '\n'));
      counted = line_start;
      const char* lf = static_cast<const char*>(memchr(c, '\n', static_cast<size_t>(end - c)));
      const char* text_end = lf ? lf : end;
      if (lf && text_end > line_start && text_end[-1] == '\r') --text_end;
      report(path, line, std::string_view(line_start, static_cast<size_t>(text_end - line_start)));
      if (!lf) {
        at = n;
        break;
      }
      line_start = walk = lf + 1;
      prev = nullptr;
      at = static_cast<size_t>(walk - p);
    }
    return line + static_cast<uint32_t>(std::count(counted, end, '\n'));
  }

  // The pattern at c with double-byte characters as units (their bytes
  // exact), single bytes folded when case does not matter.
  bool matches(const char* c, const char* end) const {
    const size_t m = s_.text.size();
    if (static_cast<size_t>(end - c) < m) return false;
    for (size_t i = 0; i < m;) {
      const auto t = static_cast<uint8_t>(c[i]);
      if (kzsys::sjis_is_lead(t)) {
        if (i + 1 >= m || c[i] != s_.text[i] || c[i + 1] != s_.text[i + 1]) return false;
        i += 2;
        continue;
      }
      const auto q = static_cast<uint8_t>(s_.text[i]);
      if (s_.caps == 0 ? fold(t) != fold(q) : t != q) return false;
      ++i;
    }
    return true;
  }

  static bool word_bounds(const char* c, const char* prev, const char* end, size_t m) {
    if (prev && c - prev == 1 && is_word_byte(static_cast<uint8_t>(*prev))) return false;
    return c + m >= end || !is_word_byte(static_cast<uint8_t>(c[m]));
  }

  void report(const std::string& path, uint32_t line, std::string_view text) {
    ++hits_;
    if (!s_.legacy) sink_.Hit(path, line, text);
    if (result_fd_ < 0) return;
    out_ += path;
    out_ += '(';
    out_ += std::to_string(line);
    out_ += ") : ";
    out_ += text;
    // The legacy text stream writes the line with its own line feed only.
    if (!s_.legacy || text.data() + text.size() < block_end_) out_ += "\r\n";
    if (out_.size() >= 65536) flush();
  }

  const SearchSettings& s_;
  SearchSink& sink_;
  const std::atomic<bool>& running_;
  std::string pattern_;
  std::vector<char> buf_;
  std::vector<char> low_;
  std::vector<char> whole_;
  std::string out_;
  int result_fd_ = -1;
  dev_t result_dev_ = 0;
  ino_t result_ino_ = 0;
  uint32_t hits_ = 0;
  bool stopped_ = false;
  bool memory_failed_ = false;
  const char* block_end_ = nullptr;  // the end of the file read whole
};

// The process's worker.
struct WorkerState {
  std::mutex mutex;
  std::condition_variable idle;
  bool busy = false;
  std::atomic<bool> running{false};
  SearchSink* owner = nullptr;
  std::thread::id id;
};
WorkerState& worker() {
  static WorkerState* w = new WorkerState;  // outlives every control
  return *w;
}

// Forwards the worker's reports while the owner is attached.
class OwnerSink : public SearchSink {
 public:
  SearchSink* owner() {
    std::lock_guard<std::mutex> l(worker().mutex);
    return worker().owner;
  }
  void Hit(const std::string& path, uint32_t line, std::string_view text) override {
    if (SearchSink* o = owner()) o->Hit(path, line, text);
  }
  void Finished(const std::string& result_path, uint32_t hits) override {
    if (SearchSink* o = owner()) o->Finished(result_path, hits);
  }
  void ShowMessage(int id, const std::string& text, MessageIcon icon) override {
    if (SearchSink* o = owner()) o->ShowMessage(id, text, icon);
  }
};

}  // namespace

std::vector<std::string> SplitPatterns(std::string_view ext) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < ext.size()) {
    const size_t j = ext.find_first_of(";, ", i);
    const size_t e = j == std::string_view::npos ? ext.size() : j;
    if (e > i) out.emplace_back(ext.substr(i, e - i));
    i = e + 1;
  }
  return out;
}

bool MakeSearchSettings(std::string_view text, std::string_view folder, std::string_view ext, int caps, bool word,
                        std::string_view result_path, SearchSettings* out) {
  if (text.empty() || folder.empty() || ext.empty() || folder.size() > kMaxSearchPath) return false;
  SearchSettings s;
  s.text = text;
  s.patterns = SplitPatterns(ext);
  if (s.patterns.empty()) return false;
  char buf[PATH_MAX];
  const std::string abs = absolute(folder);
  if (abs.empty() || !realpath(abs.c_str(), buf) || !is_folder(buf)) return false;
  s.folder = buf;
  if (s.folder.size() > kMaxSearchPath) return false;
  if (result_path.empty()) {
    // A private new folder, never the current one.
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/kzfindXXXXXX";
    if (t.size() + 1 + std::strlen(kResultName) > kMaxSearchPath) return false;
    if (!mkdtemp(t.data())) return false;
    s.result_path = t + "/" + kResultName;
  } else {
    const std::string r = absolute(result_path);
    if (r.empty()) return false;
    if (is_folder(r)) {
      if (!realpath(r.c_str(), buf)) return false;
      s.result_path = std::string(buf) + "/" + kResultName;
    } else {
      const size_t slash = r.rfind('/');
      const std::string parent = slash == 0 ? "/" : r.substr(0, slash);
      s.result_path = realpath(parent.c_str(), buf) ? std::string(buf) + r.substr(slash) : r;
    }
  }
  if (s.result_path.size() > kMaxSearchPath) return false;
  s.caps = caps;
  s.word = word;
  *out = std::move(s);
  return true;
}

uint32_t RunSearch(const SearchSettings& s, SearchSink& sink, const std::atomic<bool>& running) {
  Job job(s, sink, running);
  return job.Run();
}

bool FindWorker::Start(SearchSettings s, SearchSink* owner) {
  WorkerState& w = worker();
  std::unique_lock<std::mutex> l(w.mutex);
  if (w.busy) return false;
  w.busy = true;
  w.owner = owner;
  w.running = true;
  try {
    std::thread t([s = std::move(s)] {
      OwnerSink sink;
      RunSearch(s, sink, worker().running);
      std::lock_guard<std::mutex> g(worker().mutex);
      worker().busy = false;
      worker().running = false;
      worker().owner = nullptr;
      worker().idle.notify_all();
    });
    w.id = t.get_id();
    t.detach();
  } catch (const std::system_error&) {
    w.busy = false;
    w.owner = nullptr;
    w.running = false;
    return false;
  }
  return true;
}

bool FindWorker::Abort() {
  WorkerState& w = worker();
  std::lock_guard<std::mutex> l(w.mutex);
  if (!w.busy || !w.running) return false;
  w.running = false;
  return true;
}

bool FindWorker::Busy() {
  std::lock_guard<std::mutex> l(worker().mutex);
  return worker().busy;
}

std::thread::id FindWorker::Release(SearchSink* owner) {
  WorkerState& w = worker();
  std::lock_guard<std::mutex> l(w.mutex);
  if (!w.busy || w.owner != owner) return {};
  w.owner = nullptr;
  w.running = false;
  return w.id;
}

void FindWorker::WaitIdle() {
  WorkerState& w = worker();
  std::unique_lock<std::mutex> l(w.mutex);
  w.idle.wait(l, [&] { return !w.busy; });
}

}  // namespace kzedfiles

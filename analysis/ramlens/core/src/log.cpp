// The viewer's log: the set of files, sample access, search and export.
#include "kzramlens/log.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "kzsys/files.h"

namespace ramlens {

namespace {

// Pages a pass has left behind are given back (they stay in the page
// cache): a scroll or search through a large log keeps a window resident,
// not the whole file.
constexpr size_t kKeep = size_t(32) << 20;

// One file of the set. bytes points into map and is valid only as long as it; Impl holds each
// Mapped by pointer, so its address stays put when the list grows.
struct Mapped {
  kzsys::MappedFile map;
  std::string_view bytes;
  ramlog::LogLayout layout;
  FileInfo info;
  // Offset of the last trim; mutable because reading through a const Log moves it.
  mutable size_t trimmedAt = 0;
  dev_t dev = 0;
  ino_t ino = 0;

  // Called with the file offset about to be read. Nothing happens within 64 MiB of the last trim;
  // beyond that, all but 32 MiB on either side is released. From trimmedAt 0, a read at 64 MiB
  // releases 0 to 32 MiB and everything from 96 MiB on.
  void touch(size_t offset) const {
    if (offset + 2 * kKeep > trimmedAt && offset < trimmedAt + 2 * kKeep) return;
    trimmedAt = offset;
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    auto drop = [&](size_t from, size_t to) {
      // madvise works on whole pages, so the range shrinks inward: with 4096-byte pages, 5000 to
      // 13000 becomes 8192 to 12288. Released pages are read from the file again when next
      // touched.
      from = (from + page - 1) / page * page, to = to / page * page;
      if (to > from) ::madvise(const_cast<char*>(bytes.data()) + from, to - from, MADV_DONTNEED);
    };
    if (offset > kKeep) drop(0, offset - kKeep);
    if (offset + kKeep < bytes.size()) drop(offset + kKeep, bytes.size());
  }
};

// Channels(), Bits() and the export header use the first file's layout for the whole set, so these
// fields have to agree. Version, start value and channel names may differ.
bool sameLayout(const ramlog::LogLayout& a, const ramlog::LogLayout& b) {
  if (a.csv != b.csv || a.stopMarked != b.stopMarked || a.bigEndian != b.bigEndian || a.wide != b.wide ||
      a.interval != b.interval || a.channels.size() != b.channels.size())
    return false;
  for (size_t i = 0; i < a.channels.size(); ++i)
    if (a.channels[i].address != b.channels[i].address || a.channels[i].size != b.channels[i].size) return false;
  return true;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

// files and infos run in parallel, one entry per file in set order; each info.first is the sum of
// the sample counts before it, and samples is the total.
struct Log::Impl {
  std::vector<std::unique_ptr<Mapped>> files;
  std::vector<FileInfo> infos;
  uint64_t samples = 0;
  std::string note;
  // Gives Layout() something to refer to while no log is open: no channels.
  ramlog::LogLayout empty;

  // The file holding sample k and k's index in it.
  const Mapped& locate(uint64_t k, uint64_t* local) const {
    // Finds the last file whose first is <= k. Needs an open log and k < samples. A file without
    // samples shares its first with the next one and is passed over: with firsts 0, 100, 100 and k
    // = 100, lo goes to 1, then 2.
    size_t lo = 0, hi = files.size();
    while (hi - lo > 1) {
      const size_t mid = (lo + hi) / 2;
      (files[mid]->info.first <= k ? lo : hi) = mid;
    }
    *local = k - files[lo]->info.first;
    return *files[lo];
  }
};

Log::Log() : d_(std::make_unique<Impl>()) {}
Log::~Log() = default;

// Dropping the Impl unmaps the files and ends every reference obtained from Layout(), Files() or
// Note().
void Log::Close() { d_ = std::make_unique<Impl>(); }
bool Log::IsOpen() const { return !d_->files.empty(); }
const ramlog::LogLayout& Log::Layout() const { return d_->files.empty() ? d_->empty : d_->files[0]->layout; }
const std::vector<FileInfo>& Log::Files() const { return d_->infos; }
uint64_t Log::Samples() const { return d_->samples; }
int Log::Channels() const { return int(Layout().channels.size()); }
int Log::Bits(int channel) const { return ramlog::ChannelBits(Layout(), channel); }
const std::string& Log::Note() const { return d_->note; }

bool Log::Open(const std::string& path, std::string* reason) {
  // The new set is built aside and swapped in at the end, so no half-read set is ever visible.
  auto d = std::make_unique<Impl>();
  for (int n = 0;; ++n) {
    const std::string name = n == 0 ? path : ramlog::ContinuationName(path, n);
    if (n > 0 && !exists(name)) break;
    auto m = std::make_unique<Mapped>();
    std::string why;
    if (!m->map.open(name)) {
      // An empty file maps to nothing: it is read as no header.
      if (!exists(name)) why = "open";
    }
    if (why.empty()) {
      m->bytes = m->map.text();
      const Mapped* mapped = m.get();
      // On failure why already holds the parser's reason, hence the empty branch; the layout
      // comparison needs a parsed layout. The callback releases pages while a large file is being
      // parsed.
      if (!ramlog::ParseLog(m->bytes, &m->layout, &why, [mapped](size_t at) { mapped->touch(at); })) {
      } else if (n > 0 && !sameLayout(d->files[0]->layout, m->layout)) {
        why = "layout";
      }
    }
    if (!why.empty()) {
      // Only the first file can refuse the log. A bad continuation ends the set there, keeps the
      // files before it and leaves a note.
      if (n == 0) return *reason = why, false;
      d->note = "continuation " + name + ": " + why;
      break;
    }
    struct stat st;
    // Kept for Shrunk(), which must tell this very file from another one later put under its name.
    if (::stat(name.c_str(), &st) == 0) m->dev = st.st_dev, m->ino = st.st_ino;
    m->info.path = name;
    m->info.first = d->samples;
    m->info.samples = m->layout.samples;
    // A plain CSV file has no start value: it continues after the samples
    // of the files before it.
    m->info.start = m->layout.hasStartValue ? m->layout.startValue : d->samples * uint64_t(m->layout.interval);
    // Only the first such line in the set is noted; a continuation that is not read replaces this
    // note.
    if (m->layout.badLine >= 0 && d->note.empty())
      d->note = name + ": line of the wrong length at sample " + std::to_string(m->layout.badLine);
    d->samples += m->layout.samples;
    // Copied before m is moved into files, since m is null afterwards.
    d->infos.push_back(m->info);
    d->files.push_back(std::move(m));
  }
  d_ = std::move(d);
  return true;
}

// Touching a mapped page that now lies past the end of its file raises SIGBUS, which is why a cut
// matters. A file that grew is not reported, as the mapping still covers what was opened.
bool Log::Shrunk() const {
  for (const auto& m : d_->files) {
    struct stat st;
    // Another file under the name leaves the mapped one intact.
    if (::stat(m->info.path.c_str(), &st) == 0 && st.st_dev == m->dev && st.st_ino == m->ino &&
        uint64_t(st.st_size) < m->bytes.size())
      return true;
  }
  return false;
}

// Needs k < Samples(). With a file start of 1000, a layout start of 0 and interval 10, local
// sample 3 is at 1030.
uint64_t Log::TimeOf(uint64_t k) const {
  uint64_t local = 0;
  const Mapped& m = d_->locate(k, &local);
  return m.info.start + m.layout.start + local * uint64_t(m.layout.interval);
}

Sample Log::At(uint64_t k) const {
  Sample s;
  // An index past the end gives a default sample: valid 0 and no values.
  if (k >= d_->samples) return s;
  uint64_t local = 0;
  const Mapped& m = d_->locate(k, &local);
  const ramlog::LogLayout& f = m.layout;
  // A CSV record holds one sample, a raw one sixteen: local sample 35 lies in raw record 2.
  m.touch(f.dataStart + size_t(local / (f.csv ? 1 : 16)) * f.record);
  ramlog::SampleFields x;
  ramlog::DecodeSample(m.bytes, f, local, &x);
  s.time = m.info.start + f.start + local * uint64_t(f.interval);
  s.valid = x.valid;
  // Left at -1 for plain banks, which callers take as "not present".
  if (f.stopMarked) s.stop = x.stop, s.run = x.run;
  s.events = x.events;
  for (size_t i = 0; i < f.channels.size(); ++i)
    s.values.push_back(ramlog::PickValue(x.stored[i], f.channels[i].address, ramlog::ChannelBits(f, int(i)), f.bigEndian != 0));
  return s;
}

uint64_t Log::IndexAtTime(uint64_t time) const {
  // Times rise with the index.
  uint64_t lo = 0, hi = d_->samples;
  // Binary search for the lower bound. With times 0, 10, 20, a search for 15 gives 1, then 2, and
  // ends at 2; 21 ends at 3, which is Samples(). An empty log returns 0 without calling TimeOf.
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (TimeOf(mid) < time) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

namespace {

bool matches(const Match& m, const ramlog::LogLayout& f, const ramlog::SampleFields& x) {
  if (!x.valid) return false;
  // One event bit of the mask is enough here, while a channel value must agree in all masked bits.
  if (m.channel < 0) return (x.events & m.mask) != 0;
  const uint32_t v = ramlog::PickValue(x.stored[m.channel], f.channels[size_t(m.channel)].address,
                                       ramlog::ChannelBits(f, m.channel), f.bigEndian != 0);
  return (v & m.mask) == m.want;
}

// The raw banks of one file scanned directly: the valid count once a bank,
// then one word or event field per sample.
int64_t scanRaw(const Mapped& file, const Match& m, uint64_t from, uint64_t to) {
  const ramlog::LogLayout& f = file.layout;
  const auto* base = reinterpret_cast<const uint8_t*>(file.bytes.data()) + f.dataStart;
  // from and to are local indexes, both looked at; from > to scans backward.
  const bool big = f.bigEndian != 0;
  const size_t validAt = f.stopMarked ? 36 : 0, infoAt = f.stopMarked ? 52 : 16;
  const int bits = m.channel >= 0 ? ramlog::ChannelBits(f, m.channel) : 0;
  const uint32_t address = m.channel >= 0 ? f.channels[size_t(m.channel)].address : 0;
  // A bank has 2 bytes of events per sample (16 x 2 = 32, from 160 to 192), then 64 bytes per
  // channel, 4 per sample. In a plain bank channel 2 starts at 16 + 192 + 128 = 336, and its
  // sample 3 is at 348.
  const size_t at = m.channel >= 0 ? infoAt + 192 + size_t(m.channel) * 64 : infoAt + 160;
  const int step = from <= to ? 1 : -1;
  // Adding -1 as an unsigned 64-bit number wraps round to k - 1. The end test sits at the bottom
  // because an unsigned k cannot drop below 0 to end a backward scan.
  for (uint64_t k = from;; k += uint64_t(int64_t(step))) {
    const uint8_t* bank = base + (k / 16) * f.record;
    const uint32_t s = uint32_t(k % 16);
    // Once per bank: at its first slot in the scan direction, or at the starting sample, which may
    // lie inside a bank.
    if ((step > 0 ? s == 0 : s == 15) || k == from) file.touch(size_t(bank - base) + f.dataStart);
    // The count is read most significant byte first whatever the log's byte order; slots from this
    // count up are not valid.
    const uint32_t valid = uint32_t(bank[validAt]) << 24 | uint32_t(bank[validAt + 1]) << 16 |
                           uint32_t(bank[validAt + 2]) << 8 | bank[validAt + 3];
    if (s < valid) {
      if (m.channel >= 0) {
        if ((ramlog::PickValue(bank + at + 4 * s, address, bits, big) & m.mask) == m.want) return int64_t(k);
      } else {
        const uint8_t* e = bank + at + 2 * s;
        // Event fields do follow the log's byte order: bytes 01 80 read as 0180 in a big-endian
        // log and 8001 in a little-endian one.
        const uint16_t ev = big ? uint16_t(e[0] << 8 | e[1]) : uint16_t(e[1] << 8 | e[0]);
        if (ev & m.mask) return int64_t(k);
      }
    }
    if (k == to) return kNoSample;
  }
}

}  // namespace

int64_t Log::Find(const Match& m, int64_t from, bool forward) const {
  if (m.channel >= Channels() || d_->samples == 0) return kNoSample;
  // The first sample looked at.
  int64_t k = forward ? from + 1 : from - 1;
  // A start outside the log is brought to its near end: forward from -1 begins at sample 0,
  // backward from past the end at the last sample.
  if (forward && k < 0) k = 0;
  if (!forward && k >= int64_t(d_->samples)) k = int64_t(d_->samples) - 1;
  if (k < 0 || k >= int64_t(d_->samples)) return kNoSample;
  size_t i = 0;
  while (i + 1 < d_->files.size() && d_->files[i + 1]->info.first <= uint64_t(k)) ++i;
  for (;;) {
    const Mapped& file = *d_->files[i];
    if (file.info.samples > 0) {
      const uint64_t start = uint64_t(k) - file.info.first;
      // The last local sample to look at, in the direction of the search.
      const uint64_t end = forward ? file.info.samples - 1 : 0;
      int64_t hit = kNoSample;
      // The older raw layout's 2-byte values are decoded sample by sample.
      if (!file.layout.csv && file.layout.wide) {
        hit = scanRaw(file, m, start, end);
      } else {
        ramlog::SampleFields x;
        for (uint64_t j = start;; j = forward ? j + 1 : j - 1) {
          // touch gets the byte offset of j's record, and only every 4096 samples, which is often
          // enough for its wide window.
          if (j % 4096 == 0 || j == start)
            file.touch(file.layout.dataStart + size_t(file.layout.csv ? j : j / 16) * file.layout.record);
          ramlog::DecodeSample(file.bytes, file.layout, j, &x);
          if (matches(m, file.layout, x)) {
            hit = int64_t(j);
            break;
          }
          // Tested before j moves, since j - 1 from 0 would wrap.
          if (j == end) break;
        }
      }
      // Hits are local to the file; its first sample index makes them global.
      if (hit != kNoSample) return int64_t(file.info.first) + hit;
    }
    if (forward ? i + 1 >= d_->files.size() : i == 0) return kNoSample;
    i = forward ? i + 1 : i - 1;
    k = forward ? int64_t(d_->files[i]->info.first)
                : int64_t(d_->files[i]->info.first + d_->files[i]->info.samples) - 1;
    // For a file without samples the line above gives first - 1, an index outside it. The loop
    // skips such a file either way and sets k anew for the next one.
    if (!forward && d_->files[i]->info.samples == 0) k = int64_t(d_->files[i]->info.first);
  }
}

bool PatternMatch(const std::string& pattern, int channel, int bits, Match* out) {
  // bits must be at most 32, the width of the mask.
  if (int(pattern.size()) != bits) return false;
  Match m;
  m.channel = channel;
  for (int i = 0; i < bits; ++i) {
    // The first character is the top bit: "1x0" on 3 bits gives mask 5 and want 4. All "x" gives
    // mask 0 and so matches every valid sample.
    const uint32_t bit = uint32_t(1) << (bits - 1 - i);
    const char c = pattern[size_t(i)];
    if (c == '1') m.mask |= bit, m.want |= bit;
    else if (c == '0') m.mask |= bit;
    else if (c != 'x' && c != 'X') return false;
  }
  *out = m;
  return true;
}

Match ValueMatch(int channel, int bits, uint32_t value) {
  Match m;
  m.channel = channel;
  // Shifting a 32-bit value by 32 is undefined, so full width is a case of its own. For 8 bits the
  // mask is FF, and a value of 1FF is searched as FF.
  m.mask = bits >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << bits) - 1;
  m.want = value & m.mask;
  return m;
}

Match EventMatch(bool op, int n) {
  Match m;
  // channel stays -1, which marks an event search. Operation event 1 is bit 0, data event 8 is bit
  // 15.
  m.mask = uint32_t(1) << ((op ? 0 : 8) + n - 1);
  return m;
}

bool Log::Export(uint64_t from, uint64_t to, const std::string& path, uint64_t* written, std::string* reason,
                 int* error) const {
  *written = 0;
  if (!IsOpen() || from > to) return *reason = "range", false;
  for (const FileInfo& f : d_->infos)
    if (kzsys::same_file(f.path, path)) return *reason = "open file", false;
  // first to last is half open. With times 0, 10, 20, 30 and a range of 5 to 20, first is 1 and
  // last 3, so two samples are written.
  const uint64_t first = IndexAtTime(from);
  uint64_t last = first;
  while (last < d_->samples && TimeOf(last) <= to) ++last;
  if (last == first) return *reason = "range", false;
  const ramlog::LogLayout& f = Layout();
  // The exported log starts at the first sample's own time, not at the time asked for: 10 in that
  // example, not 5.
  const uint64_t t0 = TimeOf(first);
  // A plain log has only word 140 for the start: it must hold the first time.
  if (!f.stopMarked && t0 > 0xFFFFFFFFu) return *reason = "range", false;
  // What an export killed before left beside the file goes first.
  kzsys::remove_stale_temporaries(path);
  kzsys::OutputFile out;
  auto failed = [&] {
    // errno is saved first, before any other call can change it.
    if (error) *error = errno;
    *reason = "write";
    return false;
  };
  if (!out.open(path, true)) return failed();
  std::FILE* fp = out.fp();
  std::fprintf(fp, "RAM Logger CSV DATA %s %s\r\n", ramlog::kNotice, ramlog::kYear);
  const unsigned N = unsigned(f.channels.size());
  // A stop-marked header carries the start as a 64-bit field at its end and 0 in the 32-bit place;
  // a plain one has just the 32-bit place.
  if (f.stopMarked)
    std::fprintf(fp, "%02X,%02X,%02X,%02X,%08X,%08X,%08X,%02X,%02X,%02X,%016" PRIX64 "\r\n", f.major, f.minor,
                 f.revision, 0u, f.interval, 0u, N, unsigned(f.bigEndian), unsigned(f.wide), 1u, t0);
  else
    std::fprintf(fp, "%02X,%02X,%02X,%02X,%08X,%08X,%08X,%02X,%02X\r\n", f.major, f.minor, f.revision, 0u,
                 f.interval, uint32_t(t0), N, unsigned(f.bigEndian), unsigned(f.wide));
  for (const ramlog::LogChannel& c : f.channels) std::fprintf(fp, "%08X,%X,%s\r\n", c.address, c.size, c.name.c_str());
  ramlog::SampleFields x;
  for (uint64_t k = first; k < last; ++k) {
    uint64_t local = 0;
    const Mapped& m = d_->locate(k, &local);
    // The range may cross files, so each sample is found and decoded through its own file's
    // layout.
    ramlog::DecodeSample(m.bytes, m.layout, local, &x);
    if (f.stopMarked)
      std::fprintf(fp, "%02X,%02X,%04X,", unsigned(x.stop), unsigned(x.stopHead2 & 0xFF), unsigned(x.run));
    std::fprintf(fp, "%02X,%04X,%04X,%08X,%04X,%04X", unsigned(x.valid), x.info0, x.info1, x.info2, x.info3, x.events);
    // Writes the whole stored word, not the value picked for the channel as At() returns it.
    for (unsigned i = 0; i < N; ++i) std::fprintf(fp, ",%08X", ramlog::StoredWord(x.stored[i], f.bigEndian != 0));
    std::fputs("\r\n", fp);
  }
  // Only a successful commit puts the file in place; *written stays 0 until then.
  if (!out.commit()) return failed();
  *written = last - first;
  return true;
}

namespace {

// Splits at the last '.' of the file-name part: base and extension.
void splitName(const std::string& path, std::string* base, std::string* ext) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // A dot in a folder name is no extension: "a.b/run" has none, "a.b/run.ZRL" has ".ZRL".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) *base = path, ext->clear();
  else *base = path.substr(0, dot), *ext = path.substr(dot);
}

// Strips a trailing marker (c followed by at least `digits` digits).
bool stripNumber(std::string* base, char c, size_t digits) {
  const size_t at = base->find_last_of(c);
  const size_t slash = base->find_last_of('/');
  // "run_001" with 3 digits becomes "run"; "run_12" is too short and stays. A marker in a folder
  // name is ignored.
  if (at == std::string::npos || (slash != std::string::npos && at < slash) || base->size() - at - 1 < digits) return false;
  for (size_t i = at + 1; i < base->size(); ++i)
    if ((*base)[i] < '0' || (*base)[i] > '9') return false;
  base->resize(at);
  return true;
}

// The digits in form are a minimum: "#%02d" gives "#07" for 7 and "#100" for 100.
std::string number(const char* form, int n) {
  char b[32];
  std::snprintf(b, sizeof b, form, n);
  return b;
}

}  // namespace

std::vector<std::string> RelatedFiles(const std::string& path) {
  std::string base, ext;
  splitName(path, &base, &ext);
  // "#" has to go first: run_001#01 becomes run_001, then run. The other way round, "001#01" is
  // not all digits and "_001" would stay.
  stripNumber(&base, '#', 2);
  stripNumber(&base, '_', 3);
  std::vector<std::string> out;
  // A missing root log is left out, but its continuations and numbered logs are still looked for.
  if (exists(base + ext)) out.push_back(base + ext);
  for (int n = 1; exists(base + number("#%02d", n) + ext); ++n) out.push_back(base + number("#%02d", n) + ext);
  for (int n = 1; exists(base + number("_%03d", n) + ext); ++n) {
    const std::string numbered = base + number("_%03d", n);
    out.push_back(numbered + ext);
    // Continuations follow their own numbered log directly, before the next number.
    for (int m = 1; exists(numbered + number("#%02d", m) + ext); ++m) out.push_back(numbered + number("#%02d", m) + ext);
  }
  return out;
}

}  // namespace ramlens

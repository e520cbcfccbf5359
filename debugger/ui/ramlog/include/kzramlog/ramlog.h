// kzramlog/ramlog.h: the RAM checker log (no Qt): the writer that turns
// the emulator's RAM checker reads (64 KB, banks of 16 samples) into a raw
// (".ZRL") or CSV log with its header and channel records, renames or asks
// for an existing name, splits a log that grows past the disk's limits and
// stops; and the reader of both forms, which the RAM checker window, the
// tests and the viewer share. The engine, the disk and the questions are
// seams; every writer call runs under one mutex (the monitoring ticks and
// the run's end come from two threads).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ramlog {

// The maker's notice of the identification line: exactly 29 characters,
// compared by every reader.
inline constexpr char kNotice[] = "KZ Suite RAM checker log file";
static_assert(sizeof kNotice - 1 == 29, "the notice is 29 characters");
inline constexpr char kYear[] = "2026";

inline constexpr uint32_t kReadSize = 65536;
inline constexpr int kMaxChannels = 8;
inline constexpr uint32_t kHeaderSize = 256, kRecordSize = 128, kInfoSize = 192;
inline constexpr uint64_t kDefaultReserve = 500000000;
// Error codes the writer reports.
inline constexpr int kErrOpen = 515, kErrWrite = 516, kErrSpace = 8708, kErrHardware = 9219, kErrQuestion = 8312;

// The engine's RAM checker operations (uk*) the writer uses.
class Engine {
 public:
  virtual ~Engine() = default;
  virtual std::string LogFile() = 0;
  virtual void SetLogFile(const std::string& name) = 0;
  virtual int LogFormat() = 0;  // 0 raw, 1 CSV
  virtual int SaveMode() = 0;   // 1 rename automatically
  // 0 with the channel's address and size code when it is set.
  virtual int Channel(int n, uint32_t* address, uint32_t* size) = 0;
  virtual int MaxChannel() = 0;
  virtual bool Enabled() = 0;
  virtual void Enable(bool on) = 0;
  // One read into buffer (capacity bytes): 0, else the failure.
  virtual int GetData(uint8_t* buffer, uint32_t capacity) = 0;
  virtual int LogState() = 0;  // 1: echo each read head
  virtual bool BigEndian() = 0;
  // The symbolic name of an address (empty without one).
  virtual std::string Symbol(uint32_t address) { return (void)address, std::string(); }
  // The execution controller: RAM-check logging active or over.
  virtual void LoggingActive(bool on) { (void)on; }
  // A line for the command window.
  virtual void CommandLine(const std::string& line) { (void)line; }
};

// The disk: free space granted to the caller (statvfs) and the largest
// file of the file system (statfs); false when unknown.
class Disk {
 public:
  virtual ~Disk() = default;
  virtual bool FreeSpace(const std::string& path, uint64_t* bytes);
  virtual bool MaxFileSize(const std::string& path, uint64_t* bytes);
  virtual bool Exists(const std::string& path);
};

// The questions the writer asks the user.
class Questions {
 public:
  virtual ~Questions() = default;
  // The log file chooser (an empty name cancels).
  virtual std::string ChooseFile(int format) = 0;
  // 8312: overwrite the existing file (true) or save under another name.
  virtual bool Overwrite(const std::string& name) = 0;
};

// A reported error: its code and text (the file name, or a cause).
using ErrorSink = std::function<void(int code, const std::string& text)>;

// The first "#%02d" continuation of a name, in the file-name part only.
std::string ContinuationName(const std::string& name, int number);
// "%s_%03d%s" until the name is free.
std::string UniqueName(const std::string& name, Disk& disk);

struct Counters {
  uint64_t usableSpace = 0, fsMaxFileSize = 0, splitLimit = 0;
  uint64_t fileStartValue = 0, banksInFile = 0, fileBytes = 0;
  uint32_t bankBytes = 0, headerBytes = 0;
};

class Writer {
 public:
  Writer(Engine& engine, Disk& disk, Questions& questions, ErrorSink errors);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // Before a run: header, first read, the file opened; 1 or 0.
  int PrepareLogHeader();
  // When the run starts: channel records and the rest of the header.
  int StartLogging();
  // One read appended: 0, else the failure (-1 on a write or space one).
  int UpdateLog();
  int StopLogging();

  void SetReserve(uint64_t bytes) { reserve_ = bytes; }
  void SetFolder(const std::string& folder) { folder_ = folder; }
  bool Active() const { return logActive_ != 0; }
  int Channels() const { return channels_; }
  bool StopMarked() const { return header_[153] != 0; }
  const std::string& FileName() const { return fileName_; }
  // Every file written (first file first).
  const std::vector<std::string>& Files() const { return files_; }
  const Counters& State() const { return c_; }
  // The last read's buffer (the window shows its last bank).
  const uint8_t* ReadBuffer() const { return read_.data(); }
  // Called after each read that is not the last (the views refresh).
  std::function<void()> onRead;

 private:
  int openLogFile();
  int startLocked();
  int chooseSplitLimit();
  int switchToNextLogFile(uint32_t banksOfRead);
  int closeLogFile();
  int writeLog(const void* data, size_t size);
  int writeText(const std::string& text);
  void putWord(uint32_t value, uint8_t* to) const;
  uint16_t target16(const uint8_t* at) const;
  uint32_t target32(const uint8_t* at) const;
  void report(int code, const std::string& text);
  void hardwareError(const std::string& text, const uint8_t* head);
  int writeBank(const uint8_t* bank, uint32_t valid);
  std::string path(const std::string& name) const;

  Engine& engine_;
  Disk& disk_;
  Questions& questions_;
  ErrorSink errors_;
  std::mutex lock_;
  uint8_t header_[kHeaderSize] = {};
  std::vector<uint8_t> records_;
  std::vector<uint8_t> read_;
  // Read by the windows outside the writer's lock.
  std::atomic<int> logActive_{0};
  int channels_ = 0, maxChannels_ = 0;
  std::FILE* file_ = nullptr;
  // The stream's buffer: glibc takes a size only with a buffer given, and
  // its own would be a page, a write call every 4 KB of log.
  std::vector<char> fileBuffer_;
  std::string fileName_, nameBeforeRename_, folder_;
  int fileNumber_ = 0;
  Counters c_;
  uint16_t channelMask_ = 0, runningBits_ = 0;
  uint64_t reserve_ = kDefaultReserve;
  int format_ = 0;
  bool big_ = true;
  std::vector<std::string> files_;
};

// ---- Reader

struct LogChannel {
  uint32_t address = 0, size = 0;
  std::string name;
};
struct LogSample {
  uint64_t time = 0;
  int valid = 0;
  std::vector<uint32_t> values;
};
// ---- The lazy reader: the checked header of one file's bytes, and any
// one sample decoded on demand (the viewer maps a large log and decodes
// only what it shows or searches). ReadLog is built on it.

// Refusal reasons: "notice", "version", "header", "channels".
struct LogLayout {
  int csv = 0;
  int major = 2, minor = 1, revision = 0;
  uint32_t interval = 0, bank = 16, start = 0;
  int stopMarked = 0, bigEndian = 0;
  // Byte 152: 1 = 32-bit values; 0 = the older layout: a raw bank holds 2
  // bytes a value (208 or 244 + 32·N bytes), every channel shows 16 bits.
  int wide = 1;
  // The file start value; a plain CSV file carries none.
  uint64_t startValue = 0;
  int hasStartValue = 1;
  std::vector<LogChannel> channels;
  uint64_t samples = 0;
  // First bank or sample line, and the bytes of one bank (raw) or line (CSV).
  size_t dataStart = 0, record = 0;
  // A CSV sample line of the wrong length ends the samples; its index.
  int64_t badLine = -1;
};
// The CSV form's line check passes every line once; passed (when given)
// hears the offset reached every 16 MB, so that a mapped file's caller can
// give back the pages behind it.
bool ParseLog(std::string_view bytes, LogLayout* out, std::string* reason,
              const std::function<void(size_t offset)>& passed = {});

// A whole log read at once: the header and every sample (values in the
// target's order as stored, before any channel picks from them).
struct LogFile : LogLayout {
  std::vector<LogSample> data;
};
// Reads a log of either form: true, else false with the reason.
bool ReadLog(const std::string& path, LogFile* out, std::string* reason);

// One sample as stored; stored[i] are the 4 bytes of channel i's value as
// the target delivered them (a CSV value turned back by word 148's order).
struct SampleFields {
  int valid = 0;
  int stop = 0;  // stop-marked only
  uint16_t stopHead2 = 0, run = 0;
  uint16_t info0 = 0, info1 = 0, info3 = 0, events = 0;
  uint32_t info2 = 0;
  uint8_t stored[kMaxChannels][4] = {};
};
void DecodeSample(std::string_view bytes, const LogLayout& layout, uint64_t k, SampleFields* out);
// The 4 stored bytes read in the target's order.
uint32_t StoredWord(const uint8_t* stored, bool big);
// A channel's value from its stored word: 8 bits the byte at address & 3,
// 16 bits the halfword at 2 when address & 2 (else at 0), 32 bits the word.
uint32_t PickValue(const uint8_t* stored, uint32_t address, int bits, bool big);
// The width in bits a channel shows (16 for every channel of the older layout).
int ChannelBits(const LogLayout& layout, int channel);

}  // namespace ramlog

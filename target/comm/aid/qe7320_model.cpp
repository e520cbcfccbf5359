// The QE7320 model of emupeer: each request changes the model's state the
// way the emulator would and answers from it.
#include "qe7320_model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace emupeer {

namespace {

// The cause words of the stops the model makes.
constexpr uint32_t kCauseStep = 0x00000001;
constexpr uint32_t kCauseBreak = 0x00000004;
// An event break's stop: the watch-break bit of its code event (4-7).
constexpr uint32_t kCauseWatch = 0x00000010;
constexpr uint32_t kCauseAbort = 0x01000000;


// Register numbers to the model's slots: 0-15, then 0x80000000-7.
int Slot(uint32_t number) {
  if (number < 16) return static_cast<int>(number);
  // 0x80000007 gives slot 23, which Start and Status use as the PC. Any other number gives -1,
  // which the callers must test before they index regs_.
  if (number >= 0x80000000u && number < 0x80000008u) return static_cast<int>(16 + (number - 0x80000000u));
  return -1;
}

}  // namespace

// Each branch leaves its verdict in good. The form "good && (assign, true)" stores a value only
// after it has parsed, so a bad number leaves the earlier setting in place.
bool Qe7320Model::Load(const std::string& path, std::string& why) {
  return ReadStateFile(path, why, [this](const std::string& section, const std::string& key, const std::string& value) {
    uint32_t n = 0;
    bool good = true;
    if (section == "Monitor" && key == "Chips") {
      // The list in the file replaces the chips held before. After a bad item good stays false, so
      // no later item is added.
      chips_.clear();
      std::istringstream list(value);
      for (std::string item; std::getline(list, item, ',');) good = good && Number(Trim(item), n) && (chips_.push_back(uint16_t(n)), true);
    } else if (section == "Monitor" && key == "FlagA") {
      good = Number(value, n) && (flagA_ = uint8_t(n), true);
    } else if (section == "Monitor" && key == "FlagB") {
      good = Number(value, n) && (flagB_ = uint8_t(n), true);
    } else if (section == "Monitor" && key == "Version") {
      unsigned a = 0, b = 0, c = 0;
      // The third part may be left out: "2.1" is taken as 2, 1, 0.
      good = std::sscanf(value.c_str(), "%u.%u.%u", &a, &b, &c) >= 2;
      version_[0] = uint8_t(a), version_[1] = uint8_t(b), version_[2] = uint8_t(c);
    } else if (section == "Monitor" && key == "Text") {
      // The 0x00 reply sends the text's length as one Bcd byte, and two decimal digits reach no
      // further than 99.
      text_ = value.substr(0, 99);
    } else if (section == "Loader") {
      good = LoadLoaderKey(key, value);
    } else if (section == "Link" && key == "Query") {
      good = HexBytes(value, query_);
    } else if (section == "Caps" && key == "Byte") {
      good = Number(value, n) && (caps_ = uint8_t(n), true);
    } else if (section == "Run" && key == "Polls") {
      good = Number(value, n) && (polls_ = long(n), true);
    } else if (section == "Run" && key == "Cause") {
      good = Number(value, cause_);
    } else if (section == "Run" && key == "Stop") {
      good = Number(value, stop_) && (hasStop_ = true);
    } else if (section == "Errors") {
      // CODE, or CODE#N: the reply to the first (the Nth) request CODE.
      std::vector<uint8_t> reply;
      const size_t hash = key.find('#');
      uint32_t nth = 1;
      // The code is hex without a prefix and the number after '#' starts at 1, to match Answer,
      // which counts a request before it looks it up. An empty reply is refused.
      good = Number("0x" + key.substr(0, hash), n) && n <= 0xFF && HexBytes(value, reply) && !reply.empty() &&
             (hash == std::string::npos || (Number(key.substr(hash + 1), nth) && nth >= 1));
      if (good) errors_[{uint8_t(n), nth}] = reply;
    } else if (section == "Trace" || section == "Counters" || section == "RamCheck" || section == "Measure" ||
               section == "Env") {
      good = LoadAnalysisKey(section, key, value);
    } else if (section == "Registers" && key.size() > 1 && key[0] == 'R') {
      uint32_t id = 0;
      good = Number(key.substr(1), id) && id < 24 && Number(value, regs_[id]);
    } else {
      good = false;
    }
    return good;
  });
}

// Comma-separated hex numbers.
static bool HexList(const std::string& text, std::vector<uint32_t>& out) {
  // Items are written without 0x, which is added here. An empty text gives an empty list and true,
  // so a caller that needs a certain number of items has to check the size itself.
  out.clear();
  std::istringstream list(text);
  for (std::string item; std::getline(list, item, ',');) {
    uint32_t n = 0;
    if (!Number("0x" + Trim(item), n)) return false;
    out.push_back(n);
  }
  return true;
}

// Takes the keys of five sections; whatever is not Trace, Counters, RamCheck or Env falls through
// to the Measure keys at the end.
bool Qe7320Model::LoadAnalysisKey(const std::string& section, const std::string& key, const std::string& value) {
  uint32_t n = 0;
  std::vector<uint32_t> list;
  if (section == "Trace") {
    if (key == "Capacity") return Number(value, trace_.capacity);
    // recorded keeps the position from the file, because a trace clear zeroes write and the next
    // start puts it back from recorded.
    if (key == "Write") return Number(value, trace_.write) && (trace_.recorded = trace_.write, true);
    if (key == "Wrapped") return Number(value, n) && (trace_.wrapped = n != 0, true);
    if (key == "Fill") {
      if (!Number(value, n)) return false;
      trace_.frames.clear();
      // The loop runs up to the capacity known at this moment, so Capacity has to come before Fill
      // in the file. Fill=0 leaves no frames. For k = 3, Fill=1 stores the words 3, 0x1006 and 30,
      // and Fill=2 stores 4, 0x1018 and 30.
      for (uint32_t k = 0; n && k < trace_.capacity; ++k) {
        std::vector<uint8_t> f{0x0C};
        Put32(f, n == 2 ? 4 : k & 0xFFFF);
        Put32(f, n == 2 ? 0x1000 + 8 * k : 0x1000 + 2 * k);
        Put32(f, 10 * k);
        f.push_back(0);
        trace_.frames.push_back(f);
      }
      return true;
    }
    if (key == "Frame") {
      // Five hex numbers make one 14-byte frame: a byte, three 32-bit words and a byte. Frames are
      // appended, so a Fill that comes later in the file drops them.
      if (!HexList(value, list) || list.size() != 5) return false;
      std::vector<uint8_t> f{uint8_t(list[0])};
      Put32(f, list[1]);
      Put32(f, list[2]);
      Put32(f, list[3]);
      f.push_back(uint8_t(list[4]));
      trace_.frames.push_back(f);
      return true;
    }
    if (key == "Stream") return HexBytes(value, trace_.stream);
    return false;
  }
  if (section == "Counters") {
    if (!HexList(value, list)) return false;
    // The eight numbers are four pairs of high and low words, which the start command joins into
    // 64-bit amounts.
    if (key == "D" && list.size() == 8) return std::copy(list.begin(), list.end(), d_), true;
    if (key == "Y" && list.size() == 4) return std::copy(list.begin(), list.end(), y_), true;
    if (key == "Hits" && list.size() == 2) return std::copy(list.begin(), list.end(), hits_), true;
    return false;
  }
  if (section == "RamCheck") return key == "Records" && Number(value, ramRecords_);
  if (section == "Env") {
    if (key == "Freq") return Number(value, freq_);
    if (key == "Buzzer") return Number(value, n) && (buzzer_ = uint8_t(n), true);
    if (key == "UserVolt") return Number(value, n) && (userVolt_ = uint8_t(n), true);
    if (key == "PowerOnVolt") return Number(value, n) && n <= 0xFF && (powerOnVolt_ = int(n), true);
    return false;
  }
  // Measure
  if (key == "Frames") {
    measureFrames_.clear();
    std::istringstream items(value);
    for (std::string item; std::getline(items, item, ';');) {
      unsigned bits = 0, time = 0, overflow = 0;
      // All three fields are hex and required; they make a 7-byte frame. "1234:10:1" becomes 12 34
      // 00 00 00 10 01.
      if (std::sscanf(item.c_str(), "%x:%x:%x", &bits, &time, &overflow) != 3) return false;
      std::vector<uint8_t> f{uint8_t(bits >> 8), uint8_t(bits)};
      Put32(f, time);
      f.push_back(uint8_t(overflow));
      measureFrames_.push_back(f);
    }
    return true;
  }
  // In these lists the first number is the count that the reply announces and the rest are its
  // values.
  if (!HexList(value, list)) return false;
  if (key == "Times") return times_ = list, true;
  if (key == "Count") return count_ = list, true;
  if (key == "Search") return search_ = list, true;
  return false;
}

// 'c': frames (format 1) from the physical start, stream bytes (format 0)
// or measurement frames (status bit 1), cut at the buffer's end.
std::vector<uint8_t> Qe7320Model::TraceRead(uint32_t start, uint32_t count) const {
  // The three sources are tried in a fixed order: measurement frames, then the stream, then trace
  // frames. A state file that sets several is answered from the first that is not empty.
  std::vector<uint8_t> r{0x00};
  if (!measureFrames_.empty()) {
    // A start at or past the end gives a count of 0. The space left is found by subtraction, so a
    // huge count cannot overflow: with 10 frames, start 8 and count 5 give 2.
    const uint32_t n = start < measureFrames_.size() ? std::min<uint32_t>(count, uint32_t(measureFrames_.size()) - start) : 0;
    Put32(r, n);
    r.push_back(0x02);
    for (uint32_t i = 0; i < n; ++i) r.insert(r.end(), measureFrames_[start + i].begin(), measureFrames_[start + i].end());
    return r;
  }
  if (!trace_.stream.empty()) {
    const uint32_t size = uint32_t(trace_.stream.size());
    const uint32_t n = start < size ? std::min(count, size - start) : 0;
    Put32(r, n);
    r.push_back(0x00);
    r.insert(r.end(), trace_.stream.begin() + start, trace_.stream.begin() + start + n);
    return r;
  }
  const uint32_t size = uint32_t(trace_.frames.size());
  const uint32_t n = start < size ? std::min(count, size - start) : 0;
  Put32(r, n);
  r.push_back(0x01);
  for (uint32_t i = 0; i < n; ++i) r.insert(r.end(), trace_.frames[start + i].begin(), trace_.frames[start + i].end());
  return r;
}

// "ID,MA.MI.LV" in hex into id and version bytes.
static bool ProgramText(const std::string& text, uint8_t out[5]) {
  unsigned id = 0, a = 0, b = 0, c = 0;
  // Every field is hex and all four must be there: "7320,1.2.3" gives 73 20 01 02 03.
  if (std::sscanf(text.c_str(), "%x,%x.%x.%x", &id, &a, &b, &c) != 4) return false;
  out[0] = uint8_t(id >> 8), out[1] = uint8_t(id), out[2] = uint8_t(a), out[3] = uint8_t(b), out[4] = uint8_t(c);
  return true;
}

bool Qe7320Model::LoadLoaderKey(const std::string& key, const std::string& value) {
  // A key of this section, even one refused below, switches the 0xF4 reply to the loader's form.
  loader_.on = true;
  uint32_t n = 0;
  if (key == "BoardId") return Number("0x" + value, n) && (loader_.boardId = uint16_t(n), true);
  if (key == "Loader") return ProgramText(value, loader_.programs[0]);
  if (key == "Common") return ProgramText(value, loader_.programs[1]);
  if (key == "Sub") return ProgramText(value, loader_.programs[2]);
  // The reply copies these bytes in as they are, and everything after them would shift with
  // another length, so exactly three are accepted.
  if (key == "Status") return HexBytes(value, loader_.status) && loader_.status.size() == 3;
  if (key == "Mask") return Number("0x" + value, loader_.mask);
  // A count given here is sent instead of the number of monitors listed, so the two may differ.
  if (key == "Count") return Number(value, n) && n <= 0xFF && (loader_.count = int(n), true);
  std::istringstream list(value);
  if (key == "Fail") {
    // Items are pairs of hex code and error byte: "F5:07" makes each 0xF5 request answer 01 07.
    // Pairs ahead of a malformed one have already been stored.
    for (std::string item; std::getline(list, item, ';');) {
      const size_t colon = item.find(':');
      uint32_t code = 0, byte = 0;
      if (colon == std::string::npos || !Number("0x" + Trim(item.substr(0, colon)), code) ||
          !Number("0x" + Trim(item.substr(colon + 1)), byte) || code > 0xFF || byte > 0xFF)
        return false;
      loader_.fail[uint8_t(code)] = uint8_t(byte);
    }
    return true;
  }
  if (key == "Monitors") {
    loader_.monitors.clear();
    for (std::string item; std::getline(list, item, ';');) {
      uint8_t p[5];
      // The program text has a comma of its own, so the last comma is the one that splits off the
      // trailing number: "7320,1.2.3,5" gives the five program bytes and then 05.
      const size_t comma = item.rfind(',');
      if (comma == std::string::npos || !ProgramText(Trim(item.substr(0, comma)), p)) return false;
      std::vector<uint8_t> entry(p, p + 5);
      entry.push_back(uint8_t(std::strtol(item.c_str() + comma + 1, nullptr, 0)));
      loader_.monitors.push_back(entry);
    }
    return true;
  }
  if (key == "Areas") {
    loader_.areas.clear();
    for (std::string item; std::getline(list, item, ';');) {
      // Only the first comma splits; the text after it is kept as it stands, further commas and
      // spaces included.
      const size_t comma = item.find(',');
      if (comma == std::string::npos || !Number(Trim(item.substr(0, comma)), n)) return false;
      loader_.areas.push_back({uint8_t(n), item.substr(comma + 1)});
    }
    return true;
  }
  return false;
}

// With three status bytes the count lands at byte 22 and entries of six bytes follow, the same
// places as in the 0xF4 reply that Answer builds when no loader is set.
std::vector<uint8_t> Qe7320Model::LoaderEnvironment() const {
  std::vector<uint8_t> r{0x00, uint8_t(loader_.boardId >> 8), uint8_t(loader_.boardId), 0};
  for (const auto& p : loader_.programs) r.insert(r.end(), p, p + 5);
  r.insert(r.end(), loader_.status.begin(), loader_.status.end());
  r.push_back(uint8_t(loader_.count >= 0 ? loader_.count : int(loader_.monitors.size())));
  for (const auto& m : loader_.monitors) r.insert(r.end(), m.begin(), m.end());
  return r;
}

std::vector<uint8_t> Qe7320Model::LoaderAreas() const {
  std::vector<uint8_t> r{0x00, 0x00};
  Put32(r, loader_.mask);
  r.push_back(uint8_t(loader_.areas.size()));
  for (const auto& [area, text] : loader_.areas) {
    r.push_back(area);
    // The length has one byte, so a longer text is cut to 255.
    const size_t n = text.size() > 255 ? 255 : text.size();
    r.push_back(uint8_t(n));
    // A text of 20 bytes or fewer is given by its length alone; from 21 on its bytes follow the
    // length.
    if (n > 20) r.insert(r.end(), text.begin(), text.begin() + long(n));
  }
  return r;
}

// An empty result means that the command has no failure set. Unlike the entries in errors_, a
// failure is not used up, so it applies to every request with that code.
std::vector<uint8_t> Qe7320Model::Failure(uint8_t code) const {
  const auto it = loader_.fail.find(code);
  if (it == loader_.fail.end()) return {};
  return {0x01, it->second};
}

// 0xF5: count, then per entry area, length L, a 32-byte name, port, L bytes.
void Qe7320Model::WriteArea(const std::vector<uint8_t>& q) {
  size_t at = 3;
  // An entry's fixed part is 35 bytes: area, length, 32 bytes of name and the port. The name and
  // the port are skipped. With a length of 4 the first entry's data starts at 38 and the next
  // entry at 42.
  for (int i = 0; q.size() >= 3 && i < q[2] && at + 35 <= q.size(); ++i) {
    const uint8_t area = q[at], length = q[at + 1];
    const size_t data = at + 35;
    // An entry cut short ends the work; the ones before it stay stored.
    if (data + length > q.size()) return;
    const std::string text(q.begin() + long(data), q.begin() + long(data + length));
    // Writing to an area that is already there replaces its text, so repeated writes do not make
    // the list longer.
    auto it = std::find_if(loader_.areas.begin(), loader_.areas.end(), [&](const auto& a) { return a.first == area; });
    if (it == loader_.areas.end())
      loader_.areas.push_back({area, text});
    else
      it->second = text;
    at = data + length;
  }
}

// An unknown register number reads as 0, and SetRegister ignores it, so a request with such a
// number never reaches outside regs_.
uint32_t Qe7320Model::Register(uint32_t number) const {
  const int s = Slot(number);
  return s < 0 ? 0 : regs_[s];
}
void Qe7320Model::SetRegister(uint32_t number, uint32_t value) {
  const int s = Slot(number);
  if (s >= 0) regs_[s] = value;
}
uint8_t Qe7320Model::Byte(uint32_t address) const { return memory_.Byte(address); }
void Qe7320Model::SetByte(uint32_t address, uint8_t value) { memory_.SetByte(address, value); }

// Decides where and why the run will stop but leaves the PC alone; Status moves it once the polls
// are used up. Until then the registers show the PC the run started from.
void Qe7320Model::Start(int kind) {
  uint32_t& pc = regs_[23];
  running_ = true;
  pollsLeft_ = polls_;
  if (kind != 0) {  // step and step over: one instruction
    stopAt_ = pc + 2;
    stopCause_ = kCauseStep;
  } else if (hasStop_) {
    stopAt_ = stop_;
    stopCause_ = cause_;
  } else if (!softBreaks_.empty() || !eventBreaks_.empty()) {
    // The first break after the PC, or round to the lowest.
    std::map<uint32_t, uint32_t> causes;
    // Both kinds of break go into one map sorted by address. Software breaks are entered first,
    // and emplace does not overwrite, so at a shared address the software break's cause stands.
    // Event 2 gives 0x10 << 2 = 0x40.
    for (uint32_t a : softBreaks_) causes[a] = kCauseBreak;
    for (const auto& [n, a] : eventBreaks_) causes.emplace(a, kCauseWatch << n);
    // A break at the PC itself is not the next stop: from 0x1000, with breaks at 0x1000 and
    // 0x2000, the run stops at 0x2000. The map cannot be empty in this branch, so begin() is
    // valid.
    auto it = causes.upper_bound(pc);
    if (it == causes.end()) it = causes.begin();
    stopAt_ = it->first;
    stopCause_ = it->second;
  } else {
    stopAt_ = pc;
    stopCause_ = cause_;
  }
}

// Both forms of the reply have 13 bytes. A stopped one carries 0x80, the PC in bytes 2 to 5, the
// cause in bytes 6 to 9 and then zeros.
std::vector<uint8_t> Qe7320Model::Status() {
  std::vector<uint8_t> r{0x00};
  if (running_ && pollsLeft_ > 0) {
    --pollsLeft_;
    r.push_back(0x00);
    r.resize(13, 0);
    return r;
  }
  // The PC takes the stop address only in the first stopped answer. Later polls report the
  // register as it is then, so a PC written after the stop is kept.
  if (running_) {
    running_ = false;
    regs_[23] = stopAt_;
  }
  r.push_back(0x80);
  Put32(r, regs_[23]);
  Put32(r, stopCause_);
  r.resize(13, 0);
  return r;
}

std::vector<uint8_t> Qe7320Model::Answer(const std::vector<uint8_t>& q) {
  if (q.empty()) return {0x00};
  const uint8_t code = q[0];
  // The count goes up before the lookup, so the first request matches the entry numbered 1. The
  // scripted reply is copied before its entry is erased, and the command itself is not carried
  // out.
  if (auto it = errors_.find({code, ++requests_[code]}); it != errors_.end()) {
    std::vector<uint8_t> reply = it->second;
    errors_.erase(it);
    return reply;
  }
  // Standing failures are also tested ahead of the switch, so a failing command leaves the model's
  // state as it was.
  if (auto failure = Failure(code); !failure.empty()) return failure;
  std::vector<uint8_t> r{0x00};
  switch (code) {
    case 0xF5:
      WriteArea(q);
      return r;
    case 0xF6:
      return LoaderAreas();
    case 0xF4: {  // monitor environment
      if (loader_.on) return LoaderEnvironment();
      // Bytes 3 to 18 stay zero, which puts the flags at 19 and 20 and the chip count at 22. Each
      // chip then takes six bytes: its number, three version bytes and a zero.
      r.resize(19, 0);
      r[1] = 0x73, r[2] = 0x20;
      r.push_back(flagA_);
      r.push_back(flagB_);
      r.push_back(0);
      r.push_back(static_cast<uint8_t>(chips_.size()));
      for (uint16_t chip : chips_) {
        r.push_back(uint8_t(chip >> 8));
        r.push_back(uint8_t(chip));
        r.insert(r.end(), {version_[0], version_[1], version_[2], 0});
      }
      return r;
    }
    case 0x00: {  // monitor information
      r.push_back(Bcd(version_[0]));
      r.push_back(Bcd(version_[1]));
      r.push_back(Bcd(version_[2]));
      for (int i = 0; i < 6; ++i) r.push_back(Bcd(unsigned(i)));
      r.push_back(flagA_);
      r.push_back(flagB_);
      r.push_back(Bcd(unsigned(text_.size())));
      r.insert(r.end(), text_.begin(), text_.end());
      return r;
    }
    case 0x19:
      r.push_back(caps_);
      return r;
    case 0x18:
      // A short request changes only the settings it carries.
      for (size_t i = 0; i < 2 && 2 + i < q.size(); ++i) settings_[i] = q[2 + i];
      return r;
    case 0x02:  // initialise
      // The run and both kinds of break are dropped; registers, memory, counters and trace are
      // left as they are.
      running_ = false;
      softBreaks_.clear();
      eventBreaks_.clear();
      return r;
    case 0x10:  // user voltage
      // The power-on voltage shows only if the state file set one and command 0x49 has turned the
      // mode on through bit 0.
      r.push_back(powerOnDebug_ && powerOnVolt_ >= 0 ? uint8_t(powerOnVolt_) : userVolt_);
      return r;
    case 0x49:  // power-on debug mode
      if (q.size() > 2) powerOnDebug_ = (q[2] & 1) != 0;
      return r;
    case 0x11:  // MCU clock
      Put32(r, freq_);
      return r;
    case 0xD5:
      r.push_back(buzzer_);
      return r;
    case 0xD4:
      if (q.size() > 2) buzzer_ = q[2];
      return r;
    case 0x61:  // trace clear
      // Only the position and the wrap flag are reset. The frames remain, and the next start
      // restores the position from recorded.
      trace_.write = 0;
      trace_.wrapped = false;
      return r;
    case 0x62: {  // trace status
      const bool measuring = !measureFrames_.empty();
      const uint32_t size = measuring ? uint32_t(measureFrames_.size())
                                      : !trace_.stream.empty() ? uint32_t(trace_.stream.size()) : trace_.capacity;
      // A size and then a write position. Measurement frames give their number for both. Otherwise
      // a capacity that is not zero is the size, and a stream with position 0 gives its length as
      // the position: 100 stream bytes with capacity 0 and position 0 answer 100 and 100.
      Put32(r, measuring ? size : trace_.capacity ? trace_.capacity : size);
      Put32(r, measuring || (!trace_.stream.empty() && !trace_.write) ? size : trace_.write);
      r.push_back(trace_.wrapped ? 1 : 0);
      return r;
    }
    case 0x63:
      return TraceRead(Get32(q, 2), Get32(q, 6));
    case 'D':
      // With 1 in byte 2 the request zeroes the counters and gets the bare status; otherwise each
      // counter is sent as its high word and then its low word.
      if (q.size() > 2 && q[2] == 0x01) {
        std::fill(std::begin(counters_), std::end(counters_), 0);
        return r;
      }
      for (uint64_t v : counters_) {
        Put32(r, uint32_t(v >> 32));
        Put32(r, uint32_t(v));
      }
      return r;
    case 'Y':
      if (q.size() > 2 && q[2] == 0x01) {
        std::fill(std::begin(y_), std::end(y_), 0);
        return r;
      }
      r.insert(r.end(), {0, 0});
      for (uint32_t v : y_) Put32(r, v);
      return r;
    case 'S':
      // Byte 3 picks one of the two hit counts; another index, or a request without that byte,
      // gets 0.
      Put32(r, q.size() > 3 && q[3] < 2 ? hits_[q[3]] : 0);
      return r;
    case 0xA2: {
      r.insert(r.end(), {0x00, uint8_t(ramRecords_), 0x00, 0x00});
      // Each record is 704 bytes of filler, the low byte of the running index. The index is not
      // restarted for each record, so the second one begins with 0xC0.
      for (uint32_t i = 0; i < 704 * ramRecords_; ++i) r.push_back(uint8_t(i));
      return r;
    }
    case 0x92: {
      const uint32_t k = times_.empty() ? 0 : times_[0];
      r.insert(r.end(), {uint8_t(k >> 8), uint8_t(k)});
      // Times=2,10,20 answers 00 02 and then the words 0x10 and 0x20. A count of 0 sends no
      // values, even if some are listed.
      for (size_t i = 1; k && i < times_.size(); ++i) Put32(r, times_[i]);
      return r;
    }
    case 0x93:
    case 0x94: {
      const std::vector<uint32_t>& v = code == 0x93 ? count_ : search_;
      const uint32_t k = v.empty() ? 0 : v[0];
      r.insert(r.end(), {0, 0, 0, 0, uint8_t(k >> 8), uint8_t(k)});
      for (size_t i = 1; k && i < v.size(); ++i) Put32(r, v[i]);
      return r;
    }
    case 0xE1:  // configuration
      r.insert(r.end(), {0xFF, 0x12, 0x34, 0x00, 0x00, 0x56, 0x78, 0xFE});
      return r;
    case 0xE2:  // communication abort: the y byte back
      r.push_back(q.size() > 2 ? q[2] : 0);
      return r;
    case 0xE3:  // communication queue
      r.insert(r.end(), {0x03, 0x01, 0x02, 0x03});
      return r;
    case '@':
      return Status();
    case 'A':
      // running_ falls only when a status poll reports the stop, or through an abort, a reset or
      // an initialise. Until one of these happens, another start is refused and changes nothing.
      if (running_) return {0x01, 0x02, 0, 0, 0, 0, 0, 0};  // already running
      Start(q.size() > 2 ? q[2] : 0);
      trace_.write = trace_.recorded;  // the run's trace
      // Counters 1 and 3 count from the initialisation, 2 and 4 this run.
      for (int i = 0; i < 4; ++i) {
        // d_ holds high and low words in pairs, so 0,5 adds 5. After two starts the first counter
        // has gone up by 10, while the second holds just its own amount from the last start.
        const uint64_t add = uint64_t(d_[2 * i]) << 32 | d_[2 * i + 1];
        counters_[i] = (i & 1) ? add : counters_[i] + add;
      }
      return r;
    case 'C':  // abort
      // An abort leaves the PC where the run began, since Start did not move it, and clears the
      // remaining polls, so the next status says stopped. Without a run the earlier stop cause is
      // kept.
      if (running_) {
        running_ = false;
        pollsLeft_ = 0;
        stopAt_ = regs_[23];
        stopCause_ = kCauseAbort;
      }
      return r;
    case 'B':  // reset: the PC from the reset vector
      running_ = false;
      // The vector is read high byte first from the model's own memory, so what was written to
      // 0xFFFFC to 0xFFFFF decides the PC.
      regs_[23] = static_cast<uint32_t>(Byte(0xFFFFC)) << 24 | Byte(0xFFFFD) << 16 | Byte(0xFFFFE) << 8 | Byte(0xFFFFF);
      return r;
    case '!': {
      r.insert(r.end(), {0x00, 0x01});
      Put32(r, Register(Get32(q, 2)));
      return r;
    }
    case ' ':
      SetRegister(Get32(q, 2), Get32(q, 8));
      return r;
    case '"': {
      // The count is in bytes 3 and 4 and the register numbers follow from byte 5, four bytes
      // each. An unknown number still gives a word of zeros, so the values stay in step with the
      // numbers asked for.
      const uint32_t count = q.size() >= 5 ? uint32_t(q[3] << 8 | q[4]) : 0;
      r.push_back(uint8_t(count >> 8));
      r.push_back(uint8_t(count));
      for (uint32_t i = 0; i < count; ++i) Put32(r, Register(Get32(q, 5 + 4 * i)));
      return r;
    }
    case '0': {  // write
      const uint32_t address = Get32(q, 4), n = Get32(q, 8);
      // The data starts at byte 12 and the request's last two bytes are not part of it: a 20-byte
      // request carries 6 data bytes. The reply gives the number actually written.
      const uint32_t have = q.size() >= 14 ? static_cast<uint32_t>(q.size() - 14) : 0;
      const uint32_t done = n < have ? n : have;
      for (uint32_t i = 0; i < done; ++i) SetByte(address + i, q[12 + i]);
      Put32(r, done);
      return r;
    }
    case '1': {  // read
      const uint32_t address = Get32(q, 4), n = Get32(q, 8);
      // One reply carries at most 65520 bytes, and its count says how many came, so a caller can
      // ask again for the rest.
      const uint32_t done = n > 65520 ? 65520 : n;
      Put32(r, done);
      for (uint32_t i = 0; i < done; ++i) r.push_back(Byte(address + i));
      return r;
    }
    case '2': {  // move
      const uint32_t from = Get32(q, 4), n = Get32(q, 8), to = Get32(q, 14);
      // Everything is read before anything is written, so overlapping ranges move correctly, such
      // as 0x100 to 0x101. At most 65536 bytes move, and the reply gives that number.
      std::vector<uint8_t> bytes(n > 65536 ? 65536 : n);
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = Byte(from + uint32_t(i));
      for (size_t i = 0; i < bytes.size(); ++i) SetByte(to + uint32_t(i), bytes[i]);
      Put32(r, uint32_t(bytes.size()));
      return r;
    }
    case '5': {  // fill
      const uint32_t start = Get32(q, 4), n = Get32(q, 8), length = Get32(q, 12);
      const uint32_t have = q.size() >= 17 ? uint32_t(q.size() - 17) : 0;
      const uint32_t data = length < have ? length : have;
      // The pattern starts at byte 16 and repeats: AA BB over five bytes writes AA BB AA BB AA.
      // Testing data first avoids a division by zero when no pattern came; then nothing is written
      // and the count is 0.
      for (uint32_t i = 0; data && i < n && i < 0x100000; ++i) SetByte(start + i, q[16 + i % data]);
      Put32(r, data ? n : 0);
      return r;
    }
    case '8':  // real-time monitor window: its start
      // There are two windows, each with its own start; another index is ignored.
      if (q.size() >= 7 && q[2] < 2) rmemStart_[q[2]] = Get32(q, 3);
      return r;
    case '9': {  // real-time monitor window: the memory there, every byte sampled
      // 0xFFFFFFFF stands for no window, whether the index is out of range or the start was set to
      // that value, and it makes all 256 data bytes zero.
      const uint32_t start = q.size() >= 3 && q[2] < 2 ? rmemStart_[q[2]] : 0xFFFFFFFFu;
      for (uint32_t i = 0; i < 256; ++i) r.push_back(start == 0xFFFFFFFFu ? 0 : Byte(start + i));
      // The 32 bytes of 0xFF hold one bit for each of the 256 data bytes, which makes the reply
      // 289 bytes long.
      r.resize(1 + 256 + 32, 0xFF);
      return r;
    }
    case 'P':
      // Byte 6 tells the kind of break and bytes 2 to 5 its address. Setting the same software
      // break twice leaves one entry, since softBreaks_ is searched and erased by address.
      if (q.size() >= 7 && q[6] == 0x80) softBreaks_.insert(Get32(q, 2));
      // An extended code event (kind 0x10, index, four link bytes) whose
      // last link byte names a data event (0x10 | its index) is an event
      // break; any other setting of that event replaces it.
      if (q.size() >= 12 && q[6] == 0x10 && q[7] < 4) {
        if (q[11] & 0x10)
          eventBreaks_[q[7]] = Get32(q, 2);
        else
          eventBreaks_.erase(q[7]);
      }
      return r;
    case 'Q':
      if (q.size() >= 8 && q[6] == 0x80) {
        // A 1 in byte 7 removes every software break; any other value removes just the one at the
        // given address.
        if (q[7] == 0x01)
          softBreaks_.clear();
        else
          softBreaks_.erase(Get32(q, 2));
      }
      // An event break is removed by its index alone, and an index that is not set does no harm.
      if (q.size() >= 8 && q[6] == 0x10) eventBreaks_.erase(q[7]);
      return r;
    default:
      return r;  // the other commands are accepted without data
  }
}

}  // namespace emupeer

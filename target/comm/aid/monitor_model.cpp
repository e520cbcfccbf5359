// The debug monitor model of emupeer: each request changes the board's
// state the way the monitor would and answers from it.
#include "monitor_model.h"

namespace emupeer {

namespace {
constexpr uint8_t kStopAbort = 0x01, kStopBreak = 0x04, kStopStep = 0x08;
}  // namespace

bool MonitorModel::Load(const std::string& path, std::string& why) {
  return ReadStateFile(path, why, [this](const std::string& section, const std::string& key, const std::string& value) {
    uint32_t n = 0;
    bool good = true;
    if (section == "Monitor" && key == "Bytes") {
      good = HexBytes(value, identBytes_);
    } else if (section == "Monitor" && (key == "A" || key == "B" || key == "Flag")) {
      good = Number(value, n) && n <= 0xFF;
      (key == "A" ? identA_ : key == "B" ? identB_ : identFlag_) = uint8_t(n);
    } else if (section == "Run" && key == "StopAfter") {
      good = Number(value, n);
      stopAfter_ = long(n);
    } else if (section == "Run" && key == "Release") {
      release_ = value;
    } else if (section == "Run" && (key == "Cause" || key == "Stop" || key == "Status" || key == "Value")) {
      good = Number(value, n);
      if (key == "Cause") cause_ = n;
      if (key == "Stop") stop_ = n, hasStop_ = true;
      if (key == "Status") statusByte_ = uint8_t(n);
      if (key == "Value") value_ = n;
    } else if (section == "Errors") {
      std::vector<uint8_t> reply;
      good = Number("0x" + key, n) && n <= 0xFF && HexBytes(value, reply);
      errors_[uint8_t(n)] = reply;
    } else if (section == "Registers" && key.size() > 1 && key[0] == 'R') {
      uint32_t id = 0;
      good = Number(key.substr(1), id) && id < 24 && Number(value, n);
      if (good) regs_[id] = n;
    } else if (section == "Timers" && (key == "First" || key == "Second")) {
      good = Number(value, n);
      timers_[key == "First" ? 0 : 1] = n;
    } else {
      good = false;
    }
    return good;
  });
}

bool MonitorModel::Defers(const std::vector<uint8_t>& request) const {
  return !request.empty() && (request[0] == 0x42 || request[0] == 0x43);
}

void MonitorModel::Run(bool step) {
  uint32_t& pc = regs_[23];
  if (step) {
    pc += 2;
    lastCause_ = kStopStep;
  } else if (hasStop_) {
    pc = stop_;
    lastCause_ = uint8_t(cause_);
  } else if (!softBreaks_.empty()) {
    // The first break after the PC, or round to the lowest.
    auto it = softBreaks_.upper_bound(pc);
    pc = it == softBreaks_.end() ? *softBreaks_.begin() : *it;
    lastCause_ = kStopBreak;
  } else {
    lastCause_ = uint8_t(cause_);
  }
}

void MonitorModel::Abandon() { lastCause_ = kStopAbort; }

std::vector<uint8_t> MonitorModel::Memory(const std::vector<uint8_t>& q) {
  std::vector<uint8_t> r{0x00};
  const uint32_t a = Get32(q, 1);
  switch (q[0]) {
    case '0': {
      const uint32_t bytes = uint32_t(Get16(q, 6)) << (q.size() > 5 ? q[5] : 0);
      for (uint32_t i = 0; i < bytes && 8 + i < q.size(); ++i) memory_.SetByte(a + i, q[8 + i]);
      break;
    }
    case '1': {
      const uint16_t count = Get16(q, 6);
      Put16(r, count);
      for (uint32_t i = 0; i < (uint32_t(count) << (q.size() > 5 ? q[5] : 0)); ++i) r.push_back(memory_.Byte(a + i));
      r.push_back(0x00);  // the second status block
      break;
    }
    default:
      break;
  }
  return r;
}

std::vector<uint8_t> MonitorModel::Answer(const std::vector<uint8_t>& q) {
  if (q.empty()) return {0x00};
  if (const auto e = errors_.find(q[0]); e != errors_.end()) {
    std::vector<uint8_t> reply = e->second;
    errors_.erase(e);
    if (Defers(q)) Run(q[0] == 0x43);
    return reply;
  }
  std::vector<uint8_t> r{0x00};
  switch (q[0]) {
    case 0x02:
      r.push_back(identA_);
      r.push_back(identB_);
      r.push_back(identFlag_);
      if (identFlag_ & 0x10) {
        r.push_back(uint8_t(identBytes_.size()));
        r.insert(r.end(), identBytes_.begin(), identBytes_.end());
      }
      return r;
    case 0x10:
    case 0x11:
    case 0x12:
      return RegisterCommand(regs_, q);
    case '@':
      r.push_back(lastCause_);
      r.push_back(statusByte_);
      Put32(r, value_);
      Put32(r, regs_[23]);
      return r;
    case 0x42:
    case 0x43:
      Run(q[0] == 0x43);
      return r;
    case 0x57:
      softBreaks_.insert(Get32(q, 1));
      return r;
    case 0x58:
      if (q.size() >= 3 && q[2] == 1)
        softBreaks_.erase(Get32(q, 3));
      else
        softBreaks_.clear();
      return r;
    case 0x61:
      timers_[0] = timers_[1] = 0;
      return r;
    case 0x62:
      Put32(r, timers_[0]);
      Put32(r, timers_[1]);
      return r;
    default:
      if (auto block = BlockCommand(memory_, q); !block.empty()) return block;
      return Memory(q);
  }
}

}  // namespace emupeer

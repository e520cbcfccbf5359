// emupeer's model of an emulator's LAN settings.
#include "lanset_model.h"

#include <cstdlib>
#include <fstream>

namespace emupeer {
namespace {

std::string TrimBlanks(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool HexField(const std::string& text, uint8_t* out, size_t n) {
  if (text.size() != 2 * n) return false;
  for (size_t i = 0; i < n; ++i) {
    char* end = nullptr;
    const std::string two = text.substr(2 * i, 2);
    out[i] = uint8_t(std::strtoul(two.c_str(), &end, 16));
    if (*end) return false;
  }
  return true;
}

}  // namespace

bool LansetModel::Load(const std::string& path, std::string& why) {
  std::ifstream in(path);
  if (!in) {
    why = "cannot read " + path;
    return false;
  }
  std::string section, line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = TrimBlanks(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    if (section != "Lanset") continue;
    const size_t eq = line.find('=');
    const std::string key = TrimBlanks(line.substr(0, eq)), value = eq == std::string::npos ? "" : TrimBlanks(line.substr(eq + 1));
    bool good = eq != std::string::npos;
    if (key == "Sys") {
      sys_.clear();
      for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size() && (value[i + 1] == 'r' || value[i + 1] == 'n')) {
          sys_ += value[++i] == 'r' ? '\r' : '\n';
        } else {
          sys_ += value[i];
        }
      }
    } else if (key == "Ip") {
      good = good && HexField(value, ip_, 4);
    } else if (key == "Mask") {
      good = good && HexField(value, mask_, 4);
    } else if (key == "Mac") {
      good = good && HexField(value, mac_, 6);
    } else if (key == "Port") {
      char* end = nullptr;
      const unsigned long v = std::strtoul(value.c_str(), &end, 10);
      good = good && !value.empty() && !*end && v <= 0xFFFF;
      port_ = uint16_t(v);
    } else {
      good = false;
    }
    if (!good) {
      why = path + ":" + std::to_string(number) + ": bad line " + line;
      return false;
    }
  }
  return true;
}

std::vector<uint8_t> LansetModel::Answer(const std::vector<uint8_t>& q) {
  if (q.empty()) return {0x00};
  if (q[0] == 0xD1) {
    std::vector<uint8_t> r{0x00};
    r.insert(r.end(), ip_, ip_ + 4);
    r.insert(r.end(), mask_, mask_ + 4);
    r.insert(r.end(), mac_, mac_ + 6);
    r.push_back(uint8_t(port_ >> 8));
    r.push_back(uint8_t(port_));
    return r;
  }
  if (q[0] == 0xD0) {
    if (q.size() < 12) return {0x01, 0x11};
    std::copy(q.begin() + 2, q.begin() + 6, ip_);
    std::copy(q.begin() + 6, q.begin() + 10, mask_);
    port_ = uint16_t(q[10] << 8 | q[11]);
    return {0x00};
  }
  return {0x01, 0x01};
}

std::string LansetModel::Command(const std::string& line) const { return line == "SYS" ? sys_ + "#" : "#"; }

}  // namespace emupeer

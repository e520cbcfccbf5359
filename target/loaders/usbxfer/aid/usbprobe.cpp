// usbprobe BUSFILE SCRIPT: runs the USB transfer library on a scripted bus
// with a manual clock. BUSFILE lines:
//   class absent
//   board PID [busy=N] [interfaces=N] [ifnum=N] [eptypes=T,...]
//         [active-from=PASS] [accept=N]
// (its first N opens fail; the configuration's interface count and the
// interface number; the endpoint descriptors' types; active from that wait
// pass on, 1 by default; at most N bytes taken a write). SCRIPT verbs:
// open PID, close, write N, read N, readdma N, setlen N, getlen; each line
// echoed "> line", then the bus and clock events ("bus open I", "bus busy
// I", "bus device I", "bus config I", "bus close I", "bus write I OFFSET
// N", "bus read I N", "sleep MS") and the answer ("open H", "write N",
// "read N", "setlen N", "getlen N"). Status 0, 2 on bad use.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzusbxfer/transfer.h"

namespace {

struct Board {
  uint16_t pid = 0;
  int busy = 0, interfaces = 1, ifnum = 0, activeFrom = 1, accept = -1;
  std::vector<int> eptypes{5, 5};
};

class ScriptBus : public kzusbxfer::UsbBus {
 public:
  bool present = true;
  std::vector<Board> boards_;
  const uint8_t* base = nullptr;

  bool classPresent() override { return present; }
  int boards() override { return int(boards_.size()); }
  bool active(int i) override {
    if (i == 0) ++pass_;
    return pass_ >= boards_[size_t(i)].activeFrom;
  }
  int open(int i) override {
    Board& b = boards_[size_t(i)];
    if (b.busy > 0) {
      --b.busy;
      std::printf("bus busy %d\n", i);
      return -1;
    }
    std::printf("bus open %d\n", i);
    return i;
  }
  bool deviceDescriptor(int h, uint8_t (&d)[18]) override {
    std::printf("bus device %d\n", h);
    d[0] = 18, d[1] = 1;
    d[10] = uint8_t(boards_[size_t(h)].pid), d[11] = uint8_t(boards_[size_t(h)].pid >> 8);
    return true;
  }
  bool configDescriptor(int h, uint8_t (&c)[117]) override {
    std::printf("bus config %d\n", h);
    const Board& b = boards_[size_t(h)];
    const uint8_t config[9] = {9, 2, 0, 0, uint8_t(b.interfaces), 1, 0, 0x80, 50};
    const uint8_t iface[9] = {9, 4, uint8_t(b.ifnum), 0, uint8_t(b.eptypes.size()), 0xFF, 0, 0, 0};
    size_t at = 0;
    for (uint8_t v : config) c[at++] = v;
    for (uint8_t v : iface) c[at++] = v;
    for (size_t e = 0; e < b.eptypes.size() && at + 7 <= sizeof c; ++e) {
      const uint8_t ep[7] = {7, uint8_t(b.eptypes[e]), uint8_t(e + 1), 2, 64, 0, 0};
      for (uint8_t v : ep) c[at++] = v;
    }
    return true;
  }
  int write(int h, const uint8_t* data, int n) override {
    std::printf("bus write %d %ld %d\n", h, long(data - base), n);
    const int accept = boards_[size_t(h)].accept;
    return accept >= 0 && accept < n ? accept : n;
  }
  int read(int h, uint8_t* buffer, int n) override {
    std::printf("bus read %d %d\n", h, n);
    for (int i = 0; i < n; ++i) buffer[i] = uint8_t(i);
    return n;
  }
  void close(int h) override {
    if (!quiet) std::printf("bus close %d\n", h);
  }
  bool quiet = false;  // the close at the end of the run is not the script's

 private:
  int pass_ = 0;
};

class LineClock : public kzsys::Sleeper {
 public:
  void sleep_ms(uint32_t ms) override { std::printf("sleep %u\n", ms); }
};

int Usage(const char* why) {
  std::fprintf(stderr, "usbprobe: %s\nusage: usbprobe BUSFILE SCRIPT\n", why);
  return 2;
}

bool Number(const std::string& s, long& v) {
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 0);
  return !s.empty() && *end == 0;
}

bool ReadBus(const char* path, ScriptBus& bus) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb) || verb[0] == '#') continue;
    if (verb == "class") {
      std::string what;
      if (!(words >> what) || what != "absent") return false;
      bus.present = false;
      continue;
    }
    if (verb != "board") return false;
    Board b;
    std::string w;
    long v = 0;
    if (!(words >> w) || !Number(w, v)) return false;
    b.pid = uint16_t(v);
    while (words >> w) {
      const size_t eq = w.find('=');
      if (eq == std::string::npos) return false;
      const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
      if (key == "eptypes") {
        b.eptypes.clear();
        std::istringstream list(value);
        for (std::string t; std::getline(list, t, ',');) {
          if (!Number(t, v)) return false;
          b.eptypes.push_back(int(v));
        }
        continue;
      }
      if (!Number(value, v)) return false;
      if (key == "busy") b.busy = int(v);
      else if (key == "interfaces") b.interfaces = int(v);
      else if (key == "ifnum") b.ifnum = int(v);
      else if (key == "active-from") b.activeFrom = int(v);
      else if (key == "accept") b.accept = int(v);
      else return false;
    }
    bus.boards_.push_back(b);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage("two files");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  ScriptBus bus;
  if (!ReadBus(argv[1], bus)) return Usage("bad bus file");
  std::ifstream script(argv[2]);
  if (!script) return Usage("cannot read the script");
  LineClock clock;
  kzusbxfer::UsbTransfer usb(bus, clock);
  std::vector<uint8_t> buffer;
  for (std::string line; std::getline(script, line);) {
    if (line.empty()) continue;
    std::printf("> %s\n", line.c_str());
    std::istringstream words(line);
    std::string verb, arg;
    words >> verb >> arg;
    long n = 0;
    if (verb == "close") {
      usb.Close();
      continue;
    }
    if (verb == "getlen") {
      std::printf("getlen %d\n", usb.GetWriteLength());
      continue;
    }
    if (!Number(arg, n) || n < 0) return Usage(("bad line: " + line).c_str());
    buffer.assign(size_t(n), 0x5A);
    bus.base = buffer.data();
    if (verb == "open") std::printf("open %d\n", usb.Open(int32_t(n)));
    else if (verb == "write") std::printf("write %d\n", usb.Write(buffer.data(), int32_t(n)));
    else if (verb == "read") std::printf("read %d\n", usb.Read(buffer.data(), int32_t(n)));
    else if (verb == "readdma") std::printf("read %d\n", usb.ReadDMA(buffer.data(), int32_t(n)));
    else if (verb == "setlen") std::printf("setlen %d\n", usb.SetWriteLength(int32_t(n)));
    else return Usage(("bad line: " + line).c_str());
  }
  bus.quiet = true;
  return 0;
}

// ddeclient: drives the debugger's command language in a running IDE over
// its DDE server, one command line at a time, and writes the command
// window's lines to standard output.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <string>
#include <vector>

#include "kzipc/ipc.h"

namespace {

using namespace std::string_literals;

constexpr uint8_t kConnect = 1, kAdvStart = 2, kRequest = 4, kExecute = 5, kPoke = 6, kDisconnect = 7;
constexpr uint8_t kAnswer = 0x80, kAdvise = 0x81;
constexpr uint32_t kFack = 0x8000;

int usage(const std::string& why) {
  std::fprintf(stderr, "ddeclient: %s\nusage: ddeclient [--service NAME] [--timeout MS] LINE... | -\n", why.c_str());
  return 2;
}

struct Client {
  Client(kzipc::Connection& connection, uint32_t ms) : c(connection), timeout(ms) {}
  kzipc::Connection& c;
  uint32_t timeout;
  uint64_t sent = 0, answered = 0;  // frames; every one gets one answer, in order
  uint32_t value = 0;               // of the last answer
  bool failed = false;              // a line ended other than "END"
  std::string status;               // the line's last status word
  bool lost = false;

  bool send(uint8_t kind, const std::string& payload) {
    if (!c.send(kind, payload, timeout)) return lost = true, false;
    ++sent;
    return true;
  }
  // Reads one frame: an answer, or an advise that is written out (OUTPUT)
  // or kept (CTRL), and acknowledged.
  bool step() {
    kzipc::Frame f;
    if (c.receive(f, timeout) != kzipc::Received::Frame) return lost = true, false;
    if (f.kind == kAdvise) {
      const size_t z = f.payload.find('\0');
      const std::string item = f.payload.substr(0, z);
      const std::string text = z == std::string::npos ? "" : f.payload.substr(z + 1);
      if (item == "OUTPUT") {
        // The command window's lines end in CR LF: written as this
        // system's lines.
        std::string t = text;
        if (!t.empty() && t.back() == '\r') t.pop_back();
        std::fwrite(t.data(), 1, t.size(), stdout);
        if (t.empty() || t.back() != '\n') std::fputc('\n', stdout);
        std::fflush(stdout);
      } else if (item == "CTRL") {
        status = text;
        if (text == "^C") failed = true;
      }
      return send(kPoke, "CTRL\0Ack"s);
    }
    if (f.kind != kAnswer || answered == sent) return lost = true, false;
    ++answered;
    value = kzipc::be32(f.payload);
    return true;
  }
  // Sends one frame and reads until its answer.
  bool call(uint8_t kind, const std::string& payload, uint32_t& v) {
    if (!send(kind, payload)) return false;
    const uint64_t mine = sent;
    while (answered < mine)
      if (!step()) return false;
    v = value;
    return true;
  }
  // Runs one line: its answer, then its status word.
  bool line(const std::string& l) {
    uint32_t v = 0;
    status.clear();
    if (!call(kExecute, l, v)) return false;
    if (v != kFack) {
      failed = true;
      return true;
    }
    while (status != "END" && status != "BUSY" && status != "INIT")
      if (!step()) return false;
    if (status != "END") failed = true;
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::string service = "Veltrix604";
  uint32_t timeout = 60000;
  std::vector<std::string> lines;
  bool from_stdin = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--service" || a == "--timeout") && i + 1 < argc) {
      const std::string v = argv[++i];
      if (a == "--service") {
        service = v;
      } else {
        char* end = nullptr;
        const unsigned long ms = std::strtoul(v.c_str(), &end, 10);
        if (v.empty() || *end || ms == 0 || ms > 3600000) return usage("bad time-out: " + v);
        timeout = static_cast<uint32_t>(ms);
      }
    } else if (a == "-") {
      from_stdin = true;
    } else if (a.rfind("--", 0) == 0) {
      return usage("unknown option: " + a);
    } else {
      lines.push_back(a);
    }
  }
  if (from_stdin) {
    std::string l;
    while (std::getline(std::cin, l)) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
  }
  if (lines.empty()) return usage("no command line");
  for (const auto& l : lines)
    if (l.size() > 1024) return usage("command line longer than 1024 bytes");

  kzipc::set_log_sink([](const std::string& s) { std::fprintf(stderr, "ddeclient: %s\n", s.c_str()); });
  const std::string path = kzipc::service_socket("dde", service);
  if (path.empty()) return 2;
  std::string error;
  auto conn = kzipc::connect(path, error);
  if (!conn) {
    std::fprintf(stderr, "ddeclient: no server %s (%s)\n", service.c_str(), error.c_str());
    return 2;
  }
  Client c(*conn, timeout);
  uint32_t v = 0;
  if (!c.call(kConnect, service + '\0' + "CTRL", v) || v != 1) {
    std::fprintf(stderr, "ddeclient: %s refused the conversation\n", service.c_str());
    return 2;
  }
  for (const char* item : {"CTRL", "OUTPUT"}) {
    if (!c.call(kAdvStart, item, v) || v != 1) {
      std::fprintf(stderr, "ddeclient: the advise loop on %s is held by another client\n", item);
      return 2;
    }
  }
  for (const auto& l : lines)
    if (!c.line(l)) break;
  // The last command's text without a line break follows its "END": the
  // answer to a request comes after it.
  if (!c.lost) c.call(kRequest, "CTRL", v);
  if (!c.lost) c.call(kDisconnect, "", v);
  if (c.lost) {
    std::fprintf(stderr, "ddeclient: the connection to %s ended early\n", service.c_str());
    return 1;
  }
  return c.failed ? 1 : 0;
}

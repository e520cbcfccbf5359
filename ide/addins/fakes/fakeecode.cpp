// fakeecode: an EasyCODE of our own on the window bus, the peer of
// ecodebridge's tests.
//   fakeecode /AddIn=PID [--log FILE] [--script FILE]   (any order)
// It opens an endpoint (class "EasyCODE"), sends code 1 (register) to the
// endpoint of class "ecodebridge" titled PID, then runs its script:
//   send CODE P1 P2 [TEXT]   a record (TEXT as its data, the length field
//                            its size with the NUL; none: length 0)
//   send-short LEN           a register record cut to LEN bytes
//   send-sig TEXT            a register record with another signature
//   send-pid N               a register record naming process N
//   cursor N                 its answer to 0x80000008 from now on
//   sleep MS, touch FILE, wait FILE [MS]
// and then answers until 0x80000001 comes or the bridge's endpoint is gone.
// It logs "< CODE P1 P2 LEN [DATA]" per record received (the code as 0x
// hex, numbers decimal, the data as a quoted text or its line numbers) and
// "> CODE P1 P2 = N" per record sent.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "kzipc/bus.h"

namespace {

std::mutex g_mutex;
std::FILE* g_log = stdout;
uint32_t g_cursor = 0;
bool g_ended = false;

void log_line(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

void put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4 && at + static_cast<size_t>(i) < s.size(); ++i)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + static_cast<size_t>(i)])) << (8 * i);
  return v;
}

std::string record(uint32_t code, uint32_t p1, uint32_t p2, uint32_t length, const std::string& data,
                   const std::string& signature = "EasyAddInData", uint32_t pid = static_cast<uint32_t>(::getpid())) {
  std::string s(72, '\0');
  std::memcpy(&s[0], signature.data(), std::min<size_t>(signature.size(), 32));
  put32(s, 32, pid);
  put32(s, 36, pid);
  put32(s, 44, 1);  // the reply word is named
  put32(s, 48, code);
  put32(s, 52, p1);
  put32(s, 60, p2);
  put32(s, 68, length);
  s += data;
  if (s.size() < 76) s.resize(76, '\0');
  return s;
}

uint64_t on_receipt(kzipc::Receipt& r) {
  if (r.kind != kzipc::Receipt::Kind::Copy || r.bytes.size() < 72) return 0;
  const std::string& b = r.bytes;
  const uint32_t code = get32(b, 48), p1 = get32(b, 52), p2 = get32(b, 60), length = get32(b, 68);
  char head[96];
  std::snprintf(head, sizeof head, "< 0x%X %u %u %u", code, p1, p2, length);
  std::string line = head;
  if (code == 0x80000002) {
    line += " \"" + std::string(b.c_str() + 72) + "\"";
  } else if (code == 0x80000005) {
    for (uint32_t i = 0; i < p1; ++i) line += " " + std::to_string(get32(b, 72 + 4 * i));
  }
  log_line(line);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (code == 0x80000001) g_ended = true;
  return code == 0x80000008 ? g_cursor : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string bridge, log, script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("/AddIn=", 0) == 0) bridge = a.substr(7);
    else if (a == "--log" && i + 1 < argc) log = argv[++i];
    else if (a == "--script" && i + 1 < argc) script = argv[++i];
    else {
      std::fprintf(stderr, "usage: fakeecode /AddIn=PID [--log FILE] [--script FILE]\n");
      return 2;
    }
  }
  if (bridge.empty()) {
    std::fprintf(stderr, "fakeecode: /AddIn=PID is missing\n");
    return 2;
  }
  if (!log.empty() && !(g_log = std::fopen(log.c_str(), "w"))) return 1;
  kzipc::Bus bus;
  const std::string me = std::to_string(::getpid());
  bus.set_identity("EasyCODE", me);
  std::string error;
  std::unique_ptr<kzipc::Receiver> receiver = bus.listen("EasyCODE", me, error);
  if (!receiver) {
    std::fprintf(stderr, "fakeecode: %s\n", error.c_str());
    return 1;
  }
  bool stop = false;
  std::thread server([&] {
    while (!stop) receiver->serve(on_receipt, 50);
  });
  std::vector<kzipc::Endpoint> found = bus.find("ecodebridge", bridge);
  if (found.empty()) {
    std::fprintf(stderr, "fakeecode: no ecodebridge endpoint titled %s\n", bridge.c_str());
    stop = true;
    server.join();
    return 1;
  }
  const kzipc::Endpoint target = found.front();
  auto send = [&](const std::string& bytes, uint32_t code, uint32_t p1, uint32_t p2) {
    const uint64_t v = bus.send(target, 0, bytes);
    char line[96];
    std::snprintf(line, sizeof line, "> %u %u %u = %s", code, p1, p2,
                  bus.timed_out() ? "timeout" : std::to_string(v).c_str());
    log_line(line);
  };
  send(record(1, 0, 0, 0, ""), 1, 0, 0);

  std::ifstream in(script);
  std::string text;
  while (!script.empty() && std::getline(in, text)) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    std::string verb;
    words >> verb;
    if (verb.empty() || verb[0] == '#') continue;
    if (verb == "send") {
      uint32_t code = 0, p1 = 0, p2 = 0;
      words >> code >> p1 >> p2;
      std::string data;
      std::getline(words, data);
      if (!data.empty() && data[0] == ' ') data.erase(0, 1);
      send(record(code, p1, p2, data.empty() ? 0 : static_cast<uint32_t>(data.size() + 1), data.empty() ? "" : data + '\0'),
           code, p1, p2);
    } else if (verb == "send-short") {
      size_t n = 0;
      words >> n;
      std::string r = record(1, 0, 0, 0, "");
      r.resize(std::min(n, r.size()));
      send(r, 1, 0, 0);
    } else if (verb == "send-sig") {
      std::string sig;
      words >> sig;
      send(record(1, 0, 0, 0, "", sig), 1, 0, 0);
    } else if (verb == "send-pid") {
      uint32_t pid = 0;
      words >> pid;
      send(record(1, 0, 0, 0, "", "EasyAddInData", pid), 1, 0, 0);
    } else if (verb == "cursor") {
      std::lock_guard<std::mutex> lock(g_mutex);
      words >> g_cursor;
    } else if (verb == "sleep") {
      uint32_t ms = 0;
      words >> ms;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else if (verb == "touch") {
      std::string f;
      words >> f;
      std::ofstream(f).put('\n');
    } else if (verb == "wait") {
      std::string f;
      uint32_t ms = 60000;
      words >> f >> ms;
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      // Polled: another process makes the file.
      while (::access(f.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else {
      std::fprintf(stderr, "fakeecode: unknown script line: %s\n", text.c_str());
    }
  }
  // Answers until the end message or until the bridge is gone.
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (g_ended) break;
    }
    if (!bus.alive(target)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop = true;
  server.join();
  return 0;
}

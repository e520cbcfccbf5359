// fakevida: a VIDA emulator of our own on the window bus, the peer of the
// bridge's tests.
//   fakevida [--class C] [--title T] [--to CLASS] [--log FILE] [--ready FILE]
//            [--linger MS] SCRIPT
// It opens an endpoint (class "VIDA EmulatorV5.0 Class", title "VIDA
// Emulator" unless given), creates the ready file, answers every message
// at once from its own thread and logs, in order: "pid N", one line
// < TAG "TEXT" per receipt and > TAG "TEXT" = N|timeout per send. Script
// lines (texts go to the first sender, or to the endpoint of --to):
//   req TAG TEXT     send, then wait up to a minute for a receipt of that tag
//   reply TAG TEXT   send without waiting
//   notify TEXT      send with tag 0
//   recv [MS]        wait for the next receipt (60000 ms unless given)
//   answer N         what later receipts are answered
//   stall MS         the next receipt is answered after MS
//   sleep MS         pause the script
//   touch FILE       create a file
//   wait FILE [MS]   wait until the file exists (60000 ms unless given)
//   bench N TEXT     N requests in turn (tags from 100000), each waiting for
//                    its reply, unlogged; then one line with the median,
//                    99th-percentile and least round trip and the last reply
//   samples FILE     later benches append each round trip (us) to FILE
// After the script it answers until "nfEnd" comes or MS (60000) pass
// without a receipt.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kzipc/bus.h"

namespace {

struct Received {
  uint32_t tag;
  std::string text, cls;
  pid_t pid;
};

std::mutex g_mutex;
std::condition_variable g_cv;
std::deque<Received> g_queue;
std::optional<Received> g_first;
uint64_t g_answer = 1;
uint32_t g_stall = 0;
bool g_ended = false;
bool g_quiet = false;  // a bench runs: receipts are not logged
std::string g_last;    // the last receipt's text
std::FILE* g_log = stdout;

void log_line(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

std::string quoted(const std::string& t) { return "\"" + t + "\""; }

uint64_t on_receipt(kzipc::Receipt& r) {
  uint32_t stall = 0;
  uint64_t answer = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (r.kind != kzipc::Receipt::Kind::Copy) return 0;
    if (!g_quiet) log_line("< " + std::to_string(r.tag) + " " + quoted(r.bytes));
    g_last = r.bytes;
    Received x{r.tag, r.bytes, r.from_class, r.from_pid};
    if (!g_first) g_first = x;
    if (r.bytes.rfind("nfEnd", 0) == 0) g_ended = true;
    g_queue.push_back(x);
    stall = g_stall;
    g_stall = 0;
    answer = g_answer;
  }
  g_cv.notify_all();
  // A stalled peer: the sender's time-out is what is tested.
  if (stall) std::this_thread::sleep_for(std::chrono::milliseconds(stall));
  return answer;
}

// Waits for a receipt (of a tag, when given); false after ms.
bool wait_receipt(uint32_t ms, std::optional<uint32_t> tag) {
  std::unique_lock<std::mutex> lock(g_mutex);
  return g_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] {
    while (!g_queue.empty()) {
      const bool match = !tag || g_queue.front().tag == *tag;
      g_queue.pop_front();
      if (match) return true;
    }
    return false;
  });
}

int usage() {
  std::fprintf(stderr,
               "usage: fakevida [--class C] [--title T] [--to CLASS] [--log FILE] [--ready FILE] [--linger MS] SCRIPT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cls = "VIDA EmulatorV5.0 Class", title = "VIDA Emulator", to, log, ready, script;
  uint32_t linger = 60000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string n;
    if (a == "--class" ? !value(cls) : a == "--title" ? !value(title) : a == "--to" ? !value(to)
        : a == "--log" ? !value(log) : a == "--ready" ? !value(ready) : false)
      return usage();
    if (a == "--linger") {
      if (!value(n)) return usage();
      linger = static_cast<uint32_t>(std::strtoul(n.c_str(), nullptr, 10));
    } else if (a.rfind("--", 0) == 0 && a != "--class" && a != "--title" && a != "--to" && a != "--log" && a != "--ready") {
      return usage();
    } else if (a.rfind("--", 0) != 0) {
      script = a;
    }
  }
  if (script.empty()) return usage();
  if (!log.empty() && !(g_log = std::fopen(log.c_str(), "w"))) {
    std::fprintf(stderr, "fakevida: cannot write %s\n", log.c_str());
    return 1;
  }
  std::ifstream in(script);
  if (!in) {
    std::fprintf(stderr, "fakevida: cannot read %s\n", script.c_str());
    return 1;
  }
  log_line("pid " + std::to_string(::getpid()));
  kzipc::Bus bus;
  bus.set_identity(cls, title);
  std::string error;
  std::unique_ptr<kzipc::Receiver> receiver = bus.listen(cls, title, error);
  if (!receiver) {
    std::fprintf(stderr, "fakevida: %s\n", error.c_str());
    return 1;
  }
  bool stop = false;
  std::thread server([&] {
    while (!stop) receiver->serve(on_receipt, 50);
  });
  if (!ready.empty()) std::ofstream(ready).put('\n');

  auto target = [&]() -> std::optional<kzipc::Endpoint> {
    if (!to.empty()) {
      std::vector<kzipc::Endpoint> found = bus.find(to);
      if (!found.empty()) return found.front();
      return std::nullopt;
    }
    std::optional<Received> first;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      first = g_first;
    }
    if (!first) return std::nullopt;
    for (const kzipc::Endpoint& e : bus.find(first->cls))
      if (e.pid == first->pid) return e;
    return std::nullopt;
  };
  auto send = [&](uint32_t tag, const std::string& text) {
    std::optional<kzipc::Endpoint> e = target();
    std::string result = "refused";
    if (e) {
      const uint64_t v = bus.send(*e, tag, text);
      result = bus.timed_out() ? "timeout" : std::to_string(v);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    log_line("> " + std::to_string(tag) + " " + quoted(text) + " = " + result);
  };

  std::string line, samples;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t sp = line.find(' ');
    const std::string verb = line.substr(0, sp);
    const std::string rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    const size_t sp2 = rest.find(' ');
    const std::string first = rest.substr(0, sp2);
    const std::string second = sp2 == std::string::npos ? "" : rest.substr(sp2 + 1);
    const uint32_t n = static_cast<uint32_t>(std::strtoul(first.c_str(), nullptr, 10));
    if (verb.empty() || verb[0] == '#') continue;
    if (verb == "req") {
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_queue.clear();
      }
      send(n, second);
      if (!wait_receipt(60000, n)) log_line("no reply " + first);
    } else if (verb == "bench") {
      std::optional<kzipc::Endpoint> e = target();
      std::vector<double> us;
      us.reserve(n);
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_queue.clear();
        g_quiet = true;
      }
      for (uint32_t k = 0; e && k < n; ++k) {
        const uint32_t tag = 100000 + k;
        const auto t0 = std::chrono::steady_clock::now();
        bus.send(*e, tag, second);
        if (!wait_receipt(60000, tag)) {
          log_line("no reply " + std::to_string(tag));
          break;
        }
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
      }
      std::string last;
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_quiet = false;
        last = g_last;
      }
      if (!samples.empty()) {
        if (std::FILE* f = std::fopen(samples.c_str(), "a")) {
          for (double v : us) std::fprintf(f, "%.1f\n", v);
          std::fclose(f);
        }
      }
      std::sort(us.begin(), us.end());
      char line[200];
      std::snprintf(line, sizeof line, "bench %zu round trips: median %.1f us, p99 %.1f us, min %.1f us", us.size(),
                    us.empty() ? 0.0 : us[us.size() / 2], us.empty() ? 0.0 : us[us.size() * 99 / 100],
                    us.empty() ? 0.0 : us.front());
      log_line(std::string(line) + " " + quoted(second) + " last " + quoted(last));
    } else if (verb == "samples") {
      samples = rest;
    } else if (verb == "reply") {
      send(n, second);
    } else if (verb == "notify") {
      send(0, rest);
    } else if (verb == "recv") {
      if (!wait_receipt(rest.empty() ? 60000 : n, std::nullopt)) log_line("no receipt");
    } else if (verb == "answer") {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_answer = n;
    } else if (verb == "stall") {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_stall = n;
    } else if (verb == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(n));
    } else if (verb == "touch") {
      std::ofstream(rest).put('\n');
    } else if (verb == "wait") {
      const uint32_t ms = second.empty() ? 60000 : static_cast<uint32_t>(std::strtoul(second.c_str(), nullptr, 10));
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      // Polled: another process makes the file.
      while (::access(first.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } else {
      std::fprintf(stderr, "fakevida: unknown script line: %s\n", line.c_str());
    }
  }
  // Answers until the link ends or nothing comes for a while.
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (g_ended) break;
    }
    if (!wait_receipt(linger, std::nullopt)) break;
  }
  stop = true;
  server.join();
  return 0;
}

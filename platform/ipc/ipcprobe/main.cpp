// ipcprobe: drives the window bus from a shell for the tests.
//   serve CLASS TITLE [--answer N] [--sleep MS] [--count K]
//   find CLASS [TITLE]
//   send CLASS TAG TEXT [--timeout MS]
//   message CLASS NAME W L [--timeout MS]
//   spawn CLASS ARGV...
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kzipc/bus.h"
#include "kzsys/clock.h"
#include "kzsys/process.h"

namespace {

// Carries out one bus verb per run and reports it in printed lines and the exit code. main checks
// the words, opens the bus and sets the sender's identity, then either enters the serve loop or
// finds, calls or spawns an endpoint itself. SIGTERM only sets this flag, which the serve loop
// reads between rounds. Exit code 2 means bad usage or an unusable bus, and 1 means nothing was
// found, a time-out or another failure.
volatile sig_atomic_t g_stop = 0;
void on_term(int) { g_stop = 1; }

int usage() {
  std::fprintf(stderr,
               "usage: ipcprobe serve CLASS TITLE [--answer N] [--sleep MS] [--count K] | find CLASS [TITLE] |\n"
               "       send CLASS TAG TEXT [--timeout MS] | message CLASS NAME W L [--timeout MS] | spawn CLASS ARGV...\n");
  return 2;
}

// Base 0 takes the prefix into account: 0x10 is 16 and 010 is 8. The empty string needs its own
// check, since the parse ends at its terminator just as a good number does.
bool number(const std::string& s, uint64_t& v) {
  char* end = nullptr;
  v = std::strtoull(s.c_str(), &end, 0);
  return !s.empty() && *end == 0;
}

void print_endpoint(const kzipc::Endpoint& e) {
  std::printf("endpoint %s \"%s\" %d %s\n", e.cls.c_str(), e.title.c_str(), int(e.pid), e.paired ? "paired" : "unpaired");
}

// The options after the fixed words: --NAME VALUE pairs.
bool options(const std::vector<std::string>& a, size_t from, std::vector<std::pair<std::string, uint64_t>>& out) {
  for (size_t i = from; i < a.size(); i += 2) {
    uint64_t v;
    // A name without a value fails the whole list, so the caller prints the usage instead of
    // running with half its options.
    if (a[i].rfind("--", 0) != 0 || i + 1 >= a.size() || !number(a[i + 1], v)) return false;
    out.push_back({a[i].substr(2), v});
  }
  return true;
}

// The first match wins: --count 2 --count 5 gives 2.
uint64_t option(const std::vector<std::pair<std::string, uint64_t>>& o, const std::string& name, uint64_t dflt) {
  for (const auto& [n, v] : o)
    if (n == name) return v;
  return dflt;
}

int serve(kzipc::Bus& bus, const std::vector<std::string>& a) {
  std::vector<std::pair<std::string, uint64_t>> o;
  if (a.size() < 4 || !options(a, 4, o)) return usage();
  std::string error;
  auto r = bus.listen(a[2], a[3], error);
  if (!r) {
    std::fprintf(stderr, "ipcprobe: %s\n", error.c_str());
    return 1;
  }
  struct sigaction sa {};
  sa.sa_handler = on_term;
  ::sigaction(SIGTERM, &sa, nullptr);
  // Printed once the socket listens and the handler is in place, so a script that waits for this
  // line can send or signal straight away.
  std::printf("ready %d\n", int(::getpid()));
  std::fflush(stdout);
  const uint64_t answer = option(o, "answer", 0), sleep_ms = option(o, "sleep", 0), count = option(o, "count", 0);
  uint64_t seen = 0;
  while (!g_stop && (count == 0 || seen < count)) {
    // Returns after at most about 500 ms when nothing comes, so the loop gets to look at g_stop
    // even on an idle bus.
    r->serve(
        [&](kzipc::Receipt& x) {
          // Counts copy data and messages only; the queries a finder sends are answered inside the
          // Receiver and never reach this handler.
          ++seen;
          if (x.kind == kzipc::Receipt::Kind::Copy)
            std::printf("recv copy %u \"%s\" from %s %d\n", x.tag, x.bytes.c_str(), x.from_class.c_str(), int(x.from_pid));
          else
            std::printf("recv message %s %llu %lld from %s %d\n", x.name.c_str(), (unsigned long long)x.wparam,
                        (long long)x.lparam, x.from_class.c_str(), int(x.from_pid));
          std::fflush(stdout);
          // The receiver is busy for the time asked (what a sender's
          // time-out is tried against).
          if (sleep_ms) std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));
          // Goes out only after the sleep: with --sleep 200, a sender using --timeout 100 reports
          // a time-out although its frame was printed here.
          return answer;
        },
        500);
  }
  return 0;
}

int answer_line(kzipc::Bus& bus, uint64_t value, uint64_t t0) {
  const uint64_t ms = kzsys::monotonic_ms() - t0;
  // A timed-out call also returns 0, so the value alone cannot tell it from an answer of 0.
  if (bus.timed_out()) {
    std::printf("timeout ms %llu\n", (unsigned long long)ms);
    return 1;
  }
  std::printf("answer %llu ms %llu\n", (unsigned long long)value, (unsigned long long)ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> a(argv, argv + argc);
  if (a.size() < 3) return usage();
  kzipc::Bus bus;
  if (!bus.usable()) return 2;
  bus.set_identity("ipcprobe", "ipcprobe");
  const std::string& verb = a[1];
  if (verb == "serve") return serve(bus, a);
  if (verb == "find") {
    if (a.size() > 4) return usage();
    // An empty title is still a title: it matches only endpoints whose title is empty, while
    // leaving it out matches any.
    const auto v = a.size() == 4 ? bus.find(a[2], a[3]) : bus.find(a[2]);
    for (const auto& e : v) print_endpoint(e);
    return v.empty() ? 1 : 0;
  }
  if (verb == "send" || verb == "message") {
    // Counts the program name and the verb too, so options start at word 5 for send and word 6 for
    // message.
    const size_t fixed = verb == "send" ? 5 : 6;
    std::vector<std::pair<std::string, uint64_t>> o;
    uint64_t tag = 0, w = 0, l = 0;
    if (a.size() < fixed || !options(a, fixed, o)) return usage();
    if (verb == "send" && !number(a[3], tag)) return usage();
    if (verb == "message" && (!number(a[4], w) || !number(a[5], l))) return usage();
    const auto v = bus.find(a[2]);
    if (v.empty()) {
      std::printf("none\n");
      return 1;
    }
    const uint32_t timeout = uint32_t(option(o, "timeout", kzipc::Bus::kDefaultTimeout));
    // Started after the find, so the printed time covers the call alone.
    const uint64_t t0 = kzsys::monotonic_ms();
    const uint64_t value = verb == "send" ? bus.send(v.front(), uint32_t(tag), a[4], timeout)
                                          : bus.send_message(v.front(), a[3], w, int64_t(l), timeout);
    return answer_line(bus, value, t0);
  }
  if (verb == "spawn") {
    if (a.size() < 4) return usage();
    // The same bus must do the spawning and the waiting, as it holds the token that makes the
    // endpoint show as paired.
    const pid_t pid = bus.spawn_paired(std::vector<std::string>(a.begin() + 3, a.end()));
    if (pid < 0) {
      std::printf("none\n");
      return 1;
    }
    std::printf("spawned %d\n", int(pid));
    std::fflush(stdout);
    const auto e = bus.wait_endpoint(a[2], 30000);
    if (e) print_endpoint(*e);
    std::fflush(stdout);
    // Waits for the child even when no endpoint appeared; success needs both the endpoint and a
    // status of 0.
    const int st = kzsys::wait_process(pid);
    return e && st == 0 ? 0 : 1;
  }
  return usage();
}

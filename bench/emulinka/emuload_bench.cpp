// bench/emulinka: the LOAD timed inside one debug session, beside its
// lock-step floor taken in turn with it. One session on the setup file
// (emulinka over LAN, as dbgcli opens it), then ROUNDS rounds of LOADS
// pairs: one run of the command file LOADFILE (one LOAD) and one replay of
// the LOAD's exchanges (FLOORLOG, the emupeer log of one LOAD's requests
// and replies) as bare round trips to a server answering each request at
// once with its reply's frame size (a child process on the core
// REPLAY_FLOOR_PEER_CPU names, blocking reads and writes, TCP_NODELAY at
// both ends, each request one frame, each reply read whole): the floor of
// the protocol at the moment of the LOAD beside it, the pair's order
// turned every other pair. Wall and processor time of each, nothing of the
// session's start or end in them. With FLOORCMD that command also runs
// before the first round and after each (replay_floor's figures, read from
// its output): the earlier floor, replays before and after the round.
//
//   emuload_bench SUP LOADFILE LOADS ROUNDS FLOORLOG [FLOORCMD]
//
// Prints per round "round K ours MS min MS median MS cpu MS floor MS
// floor-min MS floor-median MS floor-cpu MS" (ours the mean wall time of
// a LOAD, min the fastest, median the median one, cpu the mean processor
// time; floor the same of the replays in turn with them), then "user MS
// sys MS floor-user MS floor-sys MS" (the processor time split into user
// and system time) and "server MS floor-server MS": the processor time
// the peer answering each side spent per LOAD and per replay (the LOAD's
// peer the process EMULOAD_BENCH_PEER_PID names, -1 without it; the
// floor's the bench's own server), so that what each side's peer costs is
// seen beside the other; "pair-median R", the median over the round's
// pairs of a LOAD's time over its pair's replay's; with FLOORCMD "replay MS peer MS mean-replay MS
// mean-peer MS", each the mean of the figures before and after the round.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../common/replay_log.h"
#include "debug_session.h"
#include "kzdbg/core_cmd.h"
#include "kzdbg/core_ui.h"
#include "kzdbg/session_project.h"

namespace {

double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The process's user and system time so far.
void splitMs(double& user, double& sys) {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  user = u.ru_utime.tv_sec * 1e3 + u.ru_utime.tv_usec / 1e3;
  sys = u.ru_stime.tv_sec * 1e3 + u.ru_stime.tv_usec / 1e3;
}

// Another process's processor time so far (its schedstat's run time, in
// nanoseconds), read from a descriptor kept open; -1 when unknown.
struct ProcessClock {
  int fd = -1;
  explicit ProcessClock(long pid) {
    if (pid > 0) fd = ::open(("/proc/" + std::to_string(pid) + "/schedstat").c_str(), O_RDONLY | O_CLOEXEC);
  }
  ~ProcessClock() {
    if (fd >= 0) ::close(fd);
  }
  ProcessClock(const ProcessClock&) = delete;
  ProcessClock& operator=(const ProcessClock&) = delete;
  double ms() const {
    char text[128];
    const ssize_t n = fd < 0 ? -1 : ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return -1;
    text[n] = 0;
    return std::strtod(text, nullptr) / 1e6;
  }
};

// The floor command's figures ("NAME MS" pairs of its lines, replay_floor's
// form) for the names asked; a name it does not print is -1.
std::vector<double> floorFigures(const std::string& command, const std::vector<std::string>& names) {
  std::vector<double> v(names.size(), -1);
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return v;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::istringstream words(line);
    std::string name, value;
    while (words >> name >> value)
      for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) v[i] = std::atof(value.c_str());
  }
  ::pclose(p);
  return v;
}

void noDelay(int fd) {
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The floor's server: a child answering each request of the log, in turn,
// with its reply's size, until the connection ends. Made before the
// session's threads exist. The connected socket, or -1.
int startFloorServer(const replay_log::Pairs& pairs, pid_t& child) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    return -1;
  size_t largest = 1;
  for (const replay_log::Exchange& e : pairs) largest = std::max({largest, e.request, e.reply});
  std::vector<char> buffer(largest);
  child = fork();
  if (child == 0) {
    if (const char* cpu = std::getenv("REPLAY_FLOOR_PEER_CPU"); cpu && *cpu) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(std::atoi(cpu), &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    const int fd = accept(listener, nullptr, nullptr);
    noDelay(fd);
    for (;;)
      for (const replay_log::Exchange& e : pairs)
        if (!replay_log::ReadAll(fd, buffer.data(), e.request) || !replay_log::WriteAll(fd, buffer.data(), e.reply)) _exit(0);
  }
  close(listener);
  const int fd = child > 0 ? socket(AF_INET, SOCK_STREAM, 0) : -1;
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  noDelay(fd);
  return fd;
}

// One replay of the LOAD's exchanges: each request frame written whole,
// each reply read whole, one after the other.
bool replay(int fd, const replay_log::Pairs& pairs) {
  char reply[4096];
  for (const replay_log::Exchange& e : pairs) {
    if (!replay_log::WriteAll(fd, reinterpret_cast<const char*>(e.frame.data()), e.request)) return false;
    for (size_t left = e.reply; left > 0;) {
      const size_t n = std::min(left, sizeof reply);
      if (!replay_log::ReadAll(fd, reply, n)) return false;
      left -= n;
    }
  }
  return true;
}

struct Timed {
  std::vector<double> wall;
  double cpu = 0, user = 0, sys = 0, server = 0;
  void add(double ms, double cpuMsSpent, double userMs, double sysMs, double serverMs) {
    wall.push_back(ms);
    cpu += cpuMsSpent;
    user += userMs;
    sys += sysMs;
    server += serverMs;
  }
  double mean() const {
    double sum = 0;
    for (double w : wall) sum += w;
    return sum / double(wall.size());
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: emuload_bench SUP LOADFILE LOADS ROUNDS FLOORLOG [FLOORCMD]\n");
    return 2;
  }
  const std::string loadFile = argv[2];
  const int loads = std::max(1, std::atoi(argv[3]));
  const int rounds = std::max(1, std::atoi(argv[4]));
  const replay_log::Pairs pairs = replay_log::Exchanges(argv[5]);
  const std::string floorCommand = argc == 7 ? argv[6] : "";
  if (pairs.empty()) {
    std::fprintf(stderr, "emuload_bench: no exchanges in %s\n", argv[5]);
    return 2;
  }
  pid_t server = -1;
  const int floorFd = startFloorServer(pairs, server);
  if (floorFd < 0) {
    std::perror("emuload_bench: the floor's server");
    return 1;
  }
  const ProcessClock floorServer(server);
  const char* peerPid = std::getenv("EMULOAD_BENCH_PEER_PID");
  const ProcessClock loadPeer(peerPid ? std::atol(peerPid) : 0);
  DebugSessionOptions options;
  options.cpu.clear();
  options.sup = argv[1];
  options.trust = true;
  options.toolRoot = DebugSession::DefaultToolRoot();
  options.out = stderr;
  options.in = nullptr;
  options.projectExports = DebugSessionProjectExport;
  options.startCheckModule = DebugSessionStandInCheck;
  DebugSession session;
  if (session.Start(options) != 0) {
    std::fprintf(stderr, "emuload_bench: the debug session did not start: %s\n", session.StartError().c_str());
    return 1;
  }
  std::FILE* sink = std::fopen("/dev/null", "w");
  HeadlessCoreUi ui(sink, nullptr);
  ui.trustProjects = true;
  SetCoreUi(&ui);
  CoreCmdCore& core = TheCoreCmdCore();
  core.ResetRunState();
  // One LOAD and one replay before the rounds: the first one's page faults
  // and caches.
  if (core.RunCommandFile(loadFile.c_str()) != 0 || core.FailedCommands() > 0 || !replay(floorFd, pairs)) {
    std::fprintf(stderr, "emuload_bench: the LOAD or its floor failed\n");
    return 1;
  }
  // The earlier floor: the best replay, the bare client on the peer, and
  // their means, before and after each round.
  const std::vector<std::string> names{"replay", "peer", "mean-replay", "mean-peer"};
  std::vector<double> before;
  if (!floorCommand.empty()) before = floorFigures(floorCommand, names);
  for (int r = 0; r < rounds; ++r) {
    Timed ours, floor;
    for (int i = 0; i < loads; ++i) {
      // Every other pair the floor goes first: neither side always meets
      // the other's after-effects.
      for (int k = 0; k < 2; ++k) {
        const bool load = (k == 0) == (i % 2 == 0);
        const ProcessClock& peer = load ? loadPeer : floorServer;
        double u0 = 0, s0 = 0, u1 = 0, s1 = 0;
        splitMs(u0, s0);
        const double p0 = peer.ms();
        const double c0 = cpuMs();
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = load ? core.RunCommandFile(loadFile.c_str()) == 0 && core.FailedCommands() == 0
                             : replay(floorFd, pairs);
        const auto t1 = std::chrono::steady_clock::now();
        const double c1 = cpuMs();
        const double p1 = peer.ms();
        splitMs(u1, s1);
        if (!ok) {
          std::fprintf(stderr, "emuload_bench: the %s failed\n", load ? "LOAD" : "floor's replay");
          return 1;
        }
        (load ? ours : floor)
            .add(std::chrono::duration<double, std::milli>(t1 - t0).count(), c1 - c0, u1 - u0, s1 - s0,
                 p0 < 0 || p1 < 0 ? -1e9 : p1 - p0);
      }
    }
    // Each LOAD against the replay of its own pair (the same moment of the
    // machine), before the times are sorted.
    std::vector<double> pairRatios;
    for (size_t i = 0; i < ours.wall.size(); ++i) pairRatios.push_back(ours.wall[i] / floor.wall[i]);
    std::sort(pairRatios.begin(), pairRatios.end());
    std::sort(ours.wall.begin(), ours.wall.end());
    std::sort(floor.wall.begin(), floor.wall.end());
    std::printf("round %d ours %.3f min %.3f median %.3f cpu %.3f floor %.3f floor-min %.3f floor-median %.3f floor-cpu %.3f",
                r + 1, ours.mean(), ours.wall.front(), ours.wall[ours.wall.size() / 2], ours.cpu / loads, floor.mean(),
                floor.wall.front(), floor.wall[floor.wall.size() / 2], floor.cpu / loads);
    std::printf(" user %.3f sys %.3f floor-user %.3f floor-sys %.3f server %.3f floor-server %.3f", ours.user / loads,
                ours.sys / loads, floor.user / loads, floor.sys / loads, std::max(ours.server / loads, -1.0),
                std::max(floor.server / loads, -1.0));
    std::printf(" pair-median %.3f", pairRatios[pairRatios.size() / 2]);
    if (!floorCommand.empty()) {
      const std::vector<double> after = floorFigures(floorCommand, names);
      // Each earlier floor figure the mean of the ones before and after.
      for (size_t i = 0; i < names.size(); ++i) std::printf(" %s %.3f", names[i].c_str(), (before[i] + after[i]) / 2);
      before = after;
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  SetCoreUi(nullptr);
  session.End();
  std::fclose(sink);
  close(floorFd);
  waitpid(server, nullptr, 0);
  return 0;
}

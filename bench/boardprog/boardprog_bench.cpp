// bench/boardprog: boardprog's load engine and form.
//   boardprog_bench load rs PATH | lan   FILE AREA   one load of FILE into a
//       QE7320 (a flash monitor or an FPGA image), "ms N" and "bytes N"
//       (the request bytes sent), the fixed waits not slept but counted
//       ("waits N"), the process's processor time over the load ("cpu_ms
//       N") and its page faults ("faults N"); with a last argument COUNT, COUNT loads in a row and
//       "ms" the shortest (a profile's many loads in one process), the
//       first's beside it ("first_ms N", "first_cpu_ms N")
//   boardprog_bench window ROOT FILE AREA [COUNT]   the same load over TCP
//       through the real window (the definition files under ROOT), the
//       window as the engine's progress: "ms N" (the best) and "first_ms N"
//       (the first of the process, its progress windows' first showing)
//   boardprog_bench form ROOT COUNT   COUNT openings of the window with the
//       definition files under ROOT beside COUNT plain forms of as many
//       controls: "form_ms N" and "plain_ms N"
//   boardprog_bench pair FILE AREA LOG ROUNDS PAIRS   the TCP load of FILE
//       beside the lock-step floor of its protocol, in one process: a
//       loopback peer (a child of this process, on the same processors)
//       answers each request frame at once with the reply LOG (an emupeer
//       log of the same load) gives for it, under the request's sequence
//       byte, and checks that the request's bytes are the logged ones; the
//       floor is a bare client on the same peer sending the logged request
//       frames through the link's socket as the loaders open it and
//       receiving each reply one byte a receive (the loaders' TCP device),
//       its connect and close timed too. Each round takes PAIRS pairs of
//       one load and one floor, the pair's order turned every other pair,
//       and prints "round K ours MS floor MS ratio R ours-min MS floor-min
//       MS ours-cpu MS floor-cpu MS" (ours and floor the medians of the
//       round, ratio the median of its pairs' quotients, cpu the mean
//       processor time of this process over one of each); then "ratio MIN
//       MEDIAN MAX" over the rounds. The registry's "kvicesv" is left
//       naming the peer's port.
// Then "peak_kb N". The TCP port is the registry's "kvicesv" value.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/replay_log.h"
#include "board_texts.h"
#include "kzboardprog/boardprog_window.h"
#include "kzcomm/tcp_socket.h"
#include "kzcomm/trans.h"
#include "kzsettings/registry.h"

namespace {

struct Quiet : kzboardprog::BoardUi, kzboardprog::Asker, kzboardprog::Progress, kzboardprog::MessageSink {
  void message(int id, const std::string& t) override { std::fprintf(stderr, "message %d %s\n", id, t.c_str()); }
  bool ask(int, const std::string&) override { return true; }
  std::string openFile(const std::string&) override { return std::string(); }
  void open(const std::string&) override {}
  void set(int) override {}
  bool abortPressed() override { return false; }
  void close() override {}
  void completed() override {}
  void initWaitOpen() override {}
  void initWaitClose() override {}
};
struct Counted : kzsys::Sleeper {
  uint64_t total = 0;
  void sleep_ms(uint32_t ms) override { total += ms; }
};

// The process's processor time (every thread, user and system), in ms: on
// a loaded machine steadier than the wall clock.
double CpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

long MinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

long PeakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// ------------------------------------------------------------ pair
// One exchange of the log: the request's payload (its frame as logged) and
// the reply's payload.
struct Logged {
  std::vector<uint8_t> request, reply, frame;
};

std::vector<Logged> ReadLog(const char* path) {
  std::vector<Logged> out;
  std::ifstream in(path);
  std::string line;
  Logged e;
  bool open = false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string head;
    words >> head;
    if (head == "REQ") {
      unsigned seq = 0;
      words >> seq;
      e.request = replay_log::Bytes(words);
      e.frame = replay_log::DleFrame(uint8_t(seq), e.request);
      open = true;
    } else if (head == "REP" && open) {
      e.reply = replay_log::Bytes(words);
      out.push_back(e);
      open = false;
    }
  }
  return out;
}

// The peer: each connection's request frames in the log's order, each
// answered at once with the logged reply under the request's link id and
// sequence byte. A request whose payload is not the logged one ends the
// connection (the load then fails) and is reported on standard error.
[[noreturn]] void Serve(int listener, const std::vector<Logged>& log) {
  std::vector<uint8_t> in(1 << 16), body, reply;
  for (;;) {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) _exit(1);
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    size_t at = 0, end = 0, index = 0;
    bool ok = true;
    auto next = [&](uint8_t& b) {
      if (at == end) {
        const ssize_t k = read(fd, in.data(), in.size());
        if (k <= 0) return false;
        at = 0, end = size_t(k);
      }
      b = in[at++];
      return true;
    };
    while (ok) {
      // DLE STX, the body with its DLE doubled, DLE ETX, the checksum.
      uint8_t b = 0, last = 0;
      do {
        last = b;
        if (!next(b)) goto ended;
      } while (!(last == 0x10 && b == 0x02));
      body.clear();
      for (;;) {
        if (!next(b)) goto ended;
        if (b != 0x10) {
          body.push_back(b);
          continue;
        }
        if (!next(b)) goto ended;
        if (b == 0x10) {
          body.push_back(b);
          continue;
        }
        if (b == 0x03 && next(b)) break;
        goto ended;
      }
      if (body.size() < 2 || index >= log.size() ||
          !std::equal(body.begin() + 2, body.end(), log[index].request.begin(), log[index].request.end())) {
        std::fprintf(stderr, "boardprog_bench: request %zu is not the logged one\n", index);
        ok = false;
        break;
      }
      // Link id 0, as every loader sends it.
      reply = replay_log::DleFrame(body[1], log[index].reply);
      if (!replay_log::WriteAll(fd, reinterpret_cast<const char*>(reply.data()), reply.size())) break;
      ++index;
    }
  ended:
    close(fd);
  }
}

// The floor: the logged request frames from a bare client through the
// link's socket, each reply one byte a receive; connect to close.
bool FloorRound(const std::vector<Logged>& log, uint16_t port) {
  kzcomm::TcpSocket link;
  if (link.Connect("127.0.0.1", port, 5000, false) != 0) return false;
  for (const Logged& e : log) {
    if (link.Send(e.frame.data(), e.frame.size(), 25000) != 0) return false;
    uint8_t b = 0, last = 0;
    for (bool afterEtx = false;;) {
      size_t n = 0;
      if (link.Receive(&b, 1, n, 20000) != 0) return false;
      if (afterEtx) break;
      if (last == 0x10 && b == 0x03) afterEtx = true;
      last = last == 0x10 && b == 0x10 ? 0 : b;
    }
  }
  link.Close();
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

int Usage() {
  std::fprintf(stderr,
               "usage: boardprog_bench load rs PATH|lan FILE AREA [COUNT] | window ROOT FILE AREA [COUNT] | form ROOT COUNT"
               " | pair FILE AREA LOG ROUNDS PAIRS\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string verb = argv[1];
  if (verb == "load") {
    kzcomm::TransSetPolicy(kzcomm::LoaderPolicy(kzcomm::LoaderVariant::kBoardprog));
    Quiet quiet;
    Counted waits;
    kzboardprog::CLoadEngine engine(quiet, quiet, quiet, waits, [](int id) { return std::to_string(id); });
    int at = 2;
    if (std::string(argv[at]) == "rs") {
      engine.SetLink(kzboardprog::Link::kSerial);
      engine.SetPortPath(argv[++at]);
      engine.SetBaudRate(115200);
    } else {
      engine.SetLink(kzboardprog::Link::kLan);
      engine.SetHostName("127.0.0.1");
    }
    if (argc < at + 3) return Usage();
    engine.SetIceKind(kzboardprog::kQE7320);
    engine.SetFilePath(argv[at + 1]);
    engine.SetArea(std::atoi(argv[at + 2]));
    engine.SetFlashArea(std::atoi(argv[at + 2]));
    engine.SetLogPath("/dev/null");
    kzboardprog::LoadFileInfo info;
    engine.ReadFileInformation(info);
    // boardprog has read its settings from the registry store before any
    // load: the store's first opening in the process is not the load's.
    uint16_t port = 0;
    kzcomm::LookupEmulatorPort(port);
    const int loads = argc > at + 3 ? std::max(1, std::atoi(argv[at + 3])) : 1;
    double best = 0, cpu = 0, first = 0, firstCpu = 0;
    long faults = 0;
    for (int i = 0; i < loads; ++i) {
      const long f0 = MinorFaults();
      const double c0 = CpuMs();
      const auto t0 = std::chrono::steady_clock::now();
      const int r = engine.RunLoad();
      const auto t1 = std::chrono::steady_clock::now();
      const double c1 = CpuMs();
      const long f1 = MinorFaults();
      if (r != 0) {
        std::fprintf(stderr, "boardprog_bench: the load failed\n");
        return 1;
      }
      if (i == 0) first = Ms(t0, t1), firstCpu = c1 - c0;
      if (i == 0 || Ms(t0, t1) < best) best = Ms(t0, t1), cpu = c1 - c0, faults = f1 - f0;
    }
    std::printf("ms %.2f\ncpu_ms %.2f\nfaults %ld\nwaits %llu\npeak_kb %ld\n", best, cpu, faults,
                static_cast<unsigned long long>(waits.total / loads), PeakKb());
    // The first load of the process (its cold start: code first run, pages
    // first touched, symbols first bound) beside the best.
    if (loads > 1) std::printf("first_ms %.2f\nfirst_cpu_ms %.2f\n", first, firstCpu);
    return 0;
  }
  if (verb == "pair") {
    if (argc < 7) return Usage();
    const std::vector<Logged> log = ReadLog(argv[4]);
    const int rounds = std::max(1, std::atoi(argv[5])), pairs = std::max(1, std::atoi(argv[6]));
    if (log.empty()) {
      std::fprintf(stderr, "boardprog_bench: no exchanges in %s\n", argv[4]);
      return 1;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      std::perror("boardprog_bench: the peer");
      return 1;
    }
    const uint16_t port = ntohs(a.sin_port);
    const pid_t peer = fork();
    if (peer == 0) Serve(listener, log);
    close(listener);
    struct Reap {
      pid_t pid;
      ~Reap() {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    } reap{peer};
    kzsettings::Registry::user().set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm", "kvicesv",
                                     kzsettings::Value::dword(port));
    kzcomm::TransSetPolicy(kzcomm::LoaderPolicy(kzcomm::LoaderVariant::kBoardprog));
    Quiet quiet;
    Counted waits;
    kzboardprog::CLoadEngine engine(quiet, quiet, quiet, waits, [](int id) { return std::to_string(id); });
    engine.SetLink(kzboardprog::Link::kLan);
    engine.SetHostName("127.0.0.1");
    engine.SetIceKind(kzboardprog::kQE7320);
    engine.SetFilePath(argv[2]);
    engine.SetArea(std::atoi(argv[3]));
    engine.SetFlashArea(std::atoi(argv[3]));
    engine.SetLogPath("/dev/null");
    kzboardprog::LoadFileInfo info;
    engine.ReadFileInformation(info);
    uint16_t looked = 0;
    kzcomm::LookupEmulatorPort(looked);
    // One of each before the rounds: code and pages first touched.
    if (engine.RunLoad() != 0 || !FloorRound(log, port)) {
      std::fprintf(stderr, "boardprog_bench: the load or its floor failed\n");
      return 1;
    }
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
      std::vector<double> ours, floor, each;
      double oursCpu = 0, floorCpu = 0;
      for (int i = 0; i < pairs; ++i) {
        for (int k = 0; k < 2; ++k) {
          const bool load = (k == 0) == (i % 2 == 0);
          const double c0 = CpuMs();
          const auto t0 = std::chrono::steady_clock::now();
          const bool ok = load ? engine.RunLoad() == 0 : FloorRound(log, port);
          const auto t1 = std::chrono::steady_clock::now();
          const double c1 = CpuMs();
          if (!ok) {
            std::fprintf(stderr, "boardprog_bench: the %s failed\n", load ? "load" : "floor");
            return 1;
          }
          (load ? ours : floor).push_back(Ms(t0, t1));
          (load ? oursCpu : floorCpu) += c1 - c0;
        }
        each.push_back(ours.back() / floor.back());
      }
      // The round's ratio: the median of its pairs' (a hiccup of the
      // machine meets one pair, and both of its sides meet the same
      // moment).
      const double o = Median(ours), f = Median(floor), q = Median(each);
      ratios.push_back(q);
      std::printf("round %d ours %.3f floor %.3f ratio %.3f ours-min %.3f floor-min %.3f ours-cpu %.3f floor-cpu %.3f\n",
                  r + 1, o, f, q, *std::min_element(ours.begin(), ours.end()),
                  *std::min_element(floor.begin(), floor.end()), oursCpu / pairs, floorCpu / pairs);
      std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("ratio %.3f %.3f %.3f\npeak_kb %ld\n", ratios.front(), ratios[ratios.size() / 2], ratios.back(),
                PeakKb());
    return 0;
  }
  if (verb == "window") {
    // A TCP load through the real window: its engine, with the window as
    // the engine's progress (its progress window and abort question).
    if (argc < 5) return Usage();
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    auto texts = kzboardprog::LoadBoardTexts(std::string(std::getenv("KVTOOL") ? std::getenv("KVTOOL") : "") +
                                                 "/lib/strings",
                                             false);
    Quiet quiet;
    Counted waits;
    kzboardprog::BoardprogWindow w([&](int id) { return texts[id]; }, argv[2], {}, quiet, waits);
    if (!w.FirstDisplay()) return 1;
    w.show();
    QApplication::processEvents();
    kzcomm::TransSetPolicy(kzcomm::LoaderPolicy(kzcomm::LoaderVariant::kBoardprog));
    kzboardprog::CLoadEngine& engine = w.engine();
    engine.SetLink(kzboardprog::Link::kLan);
    engine.SetHostName("127.0.0.1");
    engine.SetIceKind(kzboardprog::kQE7320);
    engine.SetFilePath(argv[3]);
    engine.SetArea(std::atoi(argv[4]));
    engine.SetFlashArea(std::atoi(argv[4]));
    engine.SetLogPath("/dev/null");
    kzboardprog::LoadFileInfo info;
    engine.ReadFileInformation(info);
    const int loads = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;
    double best = 0, first = 0;
    for (int i = 0; i < loads; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      if (engine.RunLoad() != 0) {
        std::fprintf(stderr, "boardprog_bench: the load failed\n");
        return 1;
      }
      const auto t1 = std::chrono::steady_clock::now();
      if (i == 0) first = Ms(t0, t1);
      if (i == 0 || Ms(t0, t1) < best) best = Ms(t0, t1);
    }
    std::printf("ms %.1f\nfirst_ms %.1f\npeak_kb %ld\n", best, first, PeakKb());
    return 0;
  }
  if (verb == "form") {
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::string root = argv[2];
    const int count = std::atoi(argv[3]);
    auto texts = kzboardprog::LoadBoardTexts(std::string(std::getenv("KVTOOL") ? std::getenv("KVTOOL") : "") +
                                                 "/lib/strings",
                                             false);
    Quiet quiet;
    Counted waits;
    int controls = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      kzboardprog::BoardprogWindow w([&](int id) { return texts[id]; }, root, {}, quiet, waits);
      if (!w.FirstDisplay()) return 1;
      w.show();
      QApplication::processEvents();
      controls = int(w.findChildren<QWidget*>().size());
    }
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      QWidget plain;
      auto* l = new QVBoxLayout(&plain);
      for (int c = 0; c < controls; ++c) {
        if (c % 3 == 0) l->addWidget(new QLabel("label"));
        else if (c % 3 == 1) l->addWidget(new QLineEdit("text"));
        else l->addWidget(new QComboBox);
      }
      plain.show();
      QApplication::processEvents();
    }
    const auto t2 = std::chrono::steady_clock::now();
    std::printf("controls %d\nform_ms %.2f\nplain_ms %.2f\npeak_kb %ld\n", controls, Ms(t0, t1) / count,
                Ms(t1, t2) / count, PeakKb());
    return 0;
  }
  return Usage();
}

// replay_floor LOG [ROUNDS] [one-byte] [PORT]: the request/reply floor of a
// link session. replay_floor LOG peer-round PORT: one round of the bare
// client below on the peer at PORT through the link's socket, one byte a
// receive, its connect and close timed too ("peer-round MS", and the
// client's processor time over it, "peer-round-cpu MS"): a load's own floor
// on the same peer, for pairing with each round of a load.
// The exchanges of an emupeer log ("REQ seq hex" and "REP hex" lines) are
// replayed as bare round trips over a loopback TCP connection (TCP_NODELAY
// at both ends) between two processes, each request and reply the size of
// its DLE frame (payload, DLE doubling, 7 bytes of frame), nothing framed,
// checked or answered: what the exchanges cost on this machine with no link
// library and no emulator model in the way. In the same run it measures the
// round trip of one byte each way and the one-way stream rate, and prints
//   exchanges N up BYTES down BYTES
//   replay MS (best of ROUNDS)
//   rtt US stream MB/S formula MS (N x rtt + bytes / stream rate)
// With "one-byte" the host also replays them receiving each reply one byte
// a receive, waiting in poll when none is there (the loaders' TCP device):
//   one-byte MS
//   one-byte-spread MIN MEDIAN MAX (over the ROUNDS)
// and the same one byte a receive through the link's own socket (its
// spin, slice and poll wait), on the socket's connection:
//   one-byte-socket MS
// With PORT a bare client also sends the log's request frames (DLE frames,
// link id 0, the logged sequence bytes) to the peer listening there and
// reads each reply frame whole, best of ROUNDS connections: what the peer
// itself adds to the floor ("peer -1" when a reply does not come):
//   peer MS
// and with "one-byte" that client again receiving one byte a receive:
//   peer-one-byte MS
// and through the link's own socket as the loaders open it, one byte a
// receive:
//   peer-socket-one-byte MS
// and the means of the rounds (a figure timed over many loads in a row
// meets the machine's busy moments too):
//   mean-replay MS mean-peer MS
// The same exchanges are also replayed through the link's own TCP socket
// (kzcomm::TcpSocket: its send and its receive's wait, each reply taken as
// the receives give it) and through the wait the socket had before (a
// non-blocking recv, then poll on the socket and a cancel pipe, then recv
// again), each on its own connection, their rounds taken in turn with the
// bare replay's:
//   socket MS poll-wait MS (best of ROUNDS)
//   mean-socket MS mean-poll-wait MS
// REPLAY_FLOOR_PEER_CPU=N runs the replay's servers on core N (the host
// staying where it was started), as a peer on a core of its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kzcomm/tcp_socket.h"
#include "replay_log.h"

namespace {

using replay_log::Exchange;
using replay_log::Exchanges;
using replay_log::Pairs;
using replay_log::ReadAll;
using replay_log::WriteAll;

// The loaders' TCP device: one byte a receive on a non-blocking socket,
// poll when nothing is waiting.
bool ReadByBytes(int fd, char* buffer, size_t n) {
  for (size_t i = 0; i < n;) {
    const ssize_t k = recv(fd, buffer + i, 1, MSG_DONTWAIT);
    if (k == 1) {
      ++i;
      continue;
    }
    if (k == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, -1);
  }
  return true;
}

// The servers' own core, when one is given.
void ToPeerCore() {
  const char* cpu = std::getenv("REPLAY_FLOOR_PEER_CPU");
  if (!cpu || !*cpu) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(std::atoi(cpu), &set);
  sched_setaffinity(0, sizeof set, &set);
}

void NoDelay(int fd) {
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The process's processor time, user and system, in seconds.
double CpuNow() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void Pause() { usleep(20000); }

// One DLE reply frame, read as it comes; false at the end of the link or
// after two seconds without a byte.
bool ReadReplyFrame(int fd, std::vector<uint8_t>& pending) {
  for (;;) {
    // DLE ETX and the checksum end the frame; a doubled DLE is data.
    for (size_t i = 0; i + 2 < pending.size(); ++i) {
      if (pending[i] != 0x10) continue;
      if (pending[i + 1] == 0x03) {
        pending.erase(pending.begin(), pending.begin() + long(i + 3));
        return true;
      }
      ++i;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 2000) != 1) return false;
    uint8_t b[4096];
    const ssize_t k = read(fd, b, sizeof b);
    if (k <= 0) return false;
    pending.insert(pending.end(), b, b + k);
  }
}

// One DLE reply frame received one byte a receive, as the loaders' TCP
// device does (poll when none is there); false at the end of the link.
bool ReadReplyByBytes(int fd) {
  uint8_t b = 0, last = 0;
  for (bool afterEtx = false;;) {
    const ssize_t k = recv(fd, &b, 1, MSG_DONTWAIT);
    if (k == 1) {
      if (afterEtx) return true;
      if (last == 0x10 && b == 0x03) afterEtx = true;
      last = last == 0x10 && b == 0x10 ? 0 : b;
      continue;
    }
    if (k == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 2000) != 1) return false;
  }
}
// The exchanges through the link's own socket, each reply one byte a
// receive (its spin before the wait, as the loaders' device); false when a
// send or a reply fails.
bool BySocket(kzcomm::TcpSocket& link, const Pairs& pairs) {
  for (const Exchange& e : pairs) {
    if (link.Send(e.frame.data(), e.frame.size(), 25000) != 0) return false;
    uint8_t b = 0, last = 0;
    for (bool afterEtx = false;;) {
      size_t n = 0;
      if (link.Receive(&b, 1, n, 2000) != 0) return false;
      if (afterEtx) break;
      if (last == 0x10 && b == 0x03) afterEtx = true;
      last = last == 0x10 && b == 0x10 ? 0 : b;
    }
  }
  return true;
}

// The bare client again, through the link's own socket as the loaders open
// it (the socket's own send buffer), one byte a receive: best of ROUNDS.
double AgainstPeerBySocket(const Pairs& pairs, uint16_t port, int rounds) {
  double best = -1e-3;
  for (int i = 0; i < rounds; ++i) {
    Pause();
    kzcomm::TcpSocket link;
    if (link.Connect("127.0.0.1", port, 5000, false) != 0) return -1e-3;
    const double t0 = Now();
    if (!BySocket(link, pairs)) return -1e-3;
    const double t = Now() - t0;
    if (best < 0 || t < best) best = t;
  }
  return best;
}

// One round of a load's own protocol on the peer: connect, the exchanges
// one byte a receive through the link's socket, close; timed whole.
double PeerRound(const Pairs& pairs, uint16_t port, double* cpu = nullptr) {
  const double c0 = CpuNow();
  const double t0 = Now();
  kzcomm::TcpSocket link;
  if (link.Connect("127.0.0.1", port, 5000, false) != 0 || !BySocket(link, pairs)) return -1e-3;
  link.Close();
  const double t = Now() - t0;
  if (cpu) *cpu = CpuNow() - c0;
  return t;
}
double AgainstPeer(const Pairs& pairs, uint16_t port, int rounds, double& mean, bool oneByte = false) {
  double best = -1e-3, sum = 0;
  mean = -1e-3;
  for (int i = 0; i < rounds; ++i) {
    Pause();
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1e-3;
    NoDelay(fd);
    std::vector<uint8_t> pending;
    const double t0 = Now();
    for (const Exchange& e : pairs)
      if (!WriteAll(fd, reinterpret_cast<const char*>(e.frame.data()), e.frame.size()) ||
          !(oneByte ? ReadReplyByBytes(fd) : ReadReplyFrame(fd, pending))) {
        close(fd);
        return -1e-3;
      }
    const double t = Now() - t0;
    close(fd);
    if (best < 0 || t < best) best = t;
    sum += t;
  }
  mean = sum / rounds;
  return best;
}

// The earlier wait of the link's socket: recv, poll on the socket and the
// cancel pipe when nothing is there, recv again.
bool ReadByPollWait(int fd, int cancel, char* buffer, size_t n) {
  for (size_t i = 0; i < n;) {
    const ssize_t k = recv(fd, buffer + i, n - i, MSG_DONTWAIT);
    if (k > 0) {
      i += size_t(k);
      continue;
    }
    if (k == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    pollfd p[2] = {{fd, POLLIN, 0}, {cancel, POLLIN, 0}};
    if (poll(p, 2, 25000) <= 0 || p[1].revents) return false;
  }
  return true;
}

// A loopback listener on a free port (its address in a); -1 on failure.
int Listen(sockaddr_in& a) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  a = sockaddr_in{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (listener >= 0) close(listener);
    return -1;
  }
  return listener;
}

// A server of the exchanges on its own connection: PASSES rounds.
int ServeAnother(const Pairs& pairs, int passes, size_t size, uint16_t& port) {
  sockaddr_in a;
  const int listener = Listen(a);
  if (listener < 0) return -1;
  port = ntohs(a.sin_port);
  const pid_t child = fork();
  if (child == 0) {
    ToPeerCore();
    const int fd = accept(listener, nullptr, nullptr);
    NoDelay(fd);
    std::vector<char> b(size);
    for (int i = 0; i < passes; ++i)
      for (const Exchange& e : pairs)
        if (!ReadAll(fd, b.data(), e.request) || !WriteAll(fd, b.data(), e.reply)) _exit(1);
    _exit(0);
  }
  close(listener);
  return child;
}

constexpr int kPings = 2000;
constexpr size_t kStream = 16 << 20;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: replay_floor LOG [ROUNDS]\n");
    return 2;
  }
  const Pairs pairs = Exchanges(argv[1]);
  if (argc > 3 && std::string(argv[2]) == "peer-round") {
    double cpu = 0;
    const double t = PeerRound(pairs, uint16_t(std::atoi(argv[3])), &cpu);
    std::printf("peer-round %.2f\npeer-round-cpu %.2f\n", t * 1000, cpu * 1000);
    return 0;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const bool oneByte = argc > 3 && std::string(argv[3]) == "one-byte";
  const int passes = oneByte ? 2 * rounds : rounds;
  size_t up = 0, down = 0, largest = 1;
  for (const Exchange& e : pairs) {
    up += e.request;
    down += e.reply;
    largest = std::max({largest, e.request, e.reply});
  }
  std::vector<char> buffer(std::max(largest, size_t(65536)));

  sockaddr_in a;
  const int listener = Listen(a);
  if (listener < 0) {
    std::perror("replay_floor");
    return 1;
  }
  const pid_t child = fork();
  if (child == 0) {
    ToPeerCore();
    const int fd = accept(listener, nullptr, nullptr);
    NoDelay(fd);
    char* b = buffer.data();
    for (int i = 0; i < passes; ++i)
      for (const Exchange& e : pairs)
        if (!ReadAll(fd, b, e.request) || !WriteAll(fd, b, e.reply)) _exit(1);
    for (int i = 0; i < kPings; ++i)
      if (!ReadAll(fd, b, 1) || !WriteAll(fd, b, 1)) _exit(1);
    for (size_t got = 0; got < kStream;) {
      const ssize_t k = read(fd, b, std::min(buffer.size(), kStream - got));
      if (k <= 0) _exit(1);
      got += size_t(k);
    }
    WriteAll(fd, b, 1);
    _exit(0);
  }
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    std::perror("replay_floor");
    return 1;
  }
  NoDelay(fd);
  char* b = buffer.data();
  // The rounds are spread out (a pause between two), so that their best
  // is not that of one busy moment of a loaded machine.
  // The link's socket and the earlier wait, each on a connection of its own.
  uint16_t socketPort = 0, pollPort = 0;
  const pid_t socketServer = ServeAnother(pairs, oneByte ? 2 * rounds : rounds, buffer.size(), socketPort);
  const pid_t pollServer = ServeAnother(pairs, rounds, buffer.size(), pollPort);
  kzcomm::TcpSocket link;
  const int pollFd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in pa{};
  pa.sin_family = AF_INET;
  pa.sin_port = htons(pollPort);
  pa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int cancel[2] = {-1, -1};
  if (socketServer < 0 || pollServer < 0 || link.Connect("127.0.0.1", socketPort, 5000) != 0 || pollFd < 0 ||
      connect(pollFd, reinterpret_cast<sockaddr*>(&pa), sizeof pa) != 0 || pipe(cancel) != 0) {
    std::perror("replay_floor");
    return 1;
  }
  NoDelay(pollFd);
  fcntl(pollFd, F_SETFL, fcntl(pollFd, F_GETFL) | O_NONBLOCK);
  double socketOneBest = 1e9;
  double best = 1e9, sum = 0, socketBest = 1e9, socketSum = 0, pollBest = 1e9, pollSum = 0;
  for (int i = 0; i < rounds; ++i) {
    if (i) Pause();
    double t0 = Now();
    for (const Exchange& e : pairs)
      if (!WriteAll(fd, b, e.request) || !ReadAll(fd, b, e.reply)) return 1;
    best = std::min(best, Now() - t0);
    sum += Now() - t0;
    Pause();
    t0 = Now();
    for (const Exchange& e : pairs) {
      if (link.Send(reinterpret_cast<const uint8_t*>(b), e.request, 25000) != 0) return 1;
      for (size_t got = 0, n = 0; got < e.reply; got += n)
        if (link.Receive(reinterpret_cast<uint8_t*>(b), buffer.size(), n, 25000) != 0) return 1;
    }
    socketBest = std::min(socketBest, Now() - t0);
    socketSum += Now() - t0;
    if (oneByte) {
      Pause();
      t0 = Now();
      for (const Exchange& e : pairs) {
        if (link.Send(reinterpret_cast<const uint8_t*>(b), e.request, 25000) != 0) return 1;
        for (size_t got = 0, n = 0; got < e.reply; got += n)
          if (link.Receive(reinterpret_cast<uint8_t*>(b), 1, n, 25000) != 0) return 1;
      }
      socketOneBest = std::min(socketOneBest, Now() - t0);
    }
    Pause();
    t0 = Now();
    for (const Exchange& e : pairs)
      if (!WriteAll(pollFd, b, e.request) || !ReadByPollWait(pollFd, cancel[0], b, e.reply)) return 1;
    pollBest = std::min(pollBest, Now() - t0);
    pollSum += Now() - t0;
  }
  link.Close();
  close(pollFd);
  waitpid(socketServer, nullptr, 0);
  waitpid(pollServer, nullptr, 0);
  double bytewise = 1e9;
  std::vector<double> bytewiseRounds;
  for (int i = 0; oneByte && i < rounds; ++i) {
    Pause();
    const double t0 = Now();
    for (const Exchange& e : pairs)
      if (!WriteAll(fd, b, e.request) || !ReadByBytes(fd, b, e.reply)) return 1;
    bytewise = std::min(bytewise, Now() - t0);
    bytewiseRounds.push_back(Now() - t0);
  }
  // The round trip: the lowest median of ten spread batches.
  double rtt = 1e9;
  for (int batch = 0; batch < 10; ++batch) {
    Pause();
    std::vector<double> pings(kPings / 10);
    for (double& p : pings) {
      const double t0 = Now();
      if (!WriteAll(fd, b, 1) || !ReadAll(fd, b, 1)) return 1;
      p = Now() - t0;
    }
    std::sort(pings.begin(), pings.end());
    rtt = std::min(rtt, pings[pings.size() / 2]);
  }
  const double s0 = Now();
  for (size_t sent = 0; sent < kStream;) {
    const size_t n = std::min(buffer.size(), kStream - sent);
    if (!WriteAll(fd, b, n)) return 1;
    sent += n;
  }
  if (!ReadAll(fd, b, 1)) return 1;
  const double rate = double(kStream) / (Now() - s0);
  close(fd);
  waitpid(child, nullptr, 0);
  std::printf("exchanges %zu up %zu down %zu\n", pairs.size(), up, down);
  std::printf("replay %.2f\n", best * 1000);
  std::printf("rtt %.1f stream %.0f formula %.2f\n", rtt * 1e6, rate / 1e6,
              (double(pairs.size()) * rtt + double(up + down) / rate) * 1000);
  if (oneByte) {
    std::printf("one-byte %.2f\n", bytewise * 1000);
    std::sort(bytewiseRounds.begin(), bytewiseRounds.end());
    std::printf("one-byte-socket %.2f\n", socketOneBest * 1000);
    std::printf("one-byte-spread %.2f %.2f %.2f\n", bytewiseRounds.front() * 1000,
                bytewiseRounds[bytewiseRounds.size() / 2] * 1000, bytewiseRounds.back() * 1000);
  }
  const int port = argc > 4 ? std::atoi(argv[4]) : 0;
  double peerMean = -1e-3;
  if (port > 0) std::printf("peer %.2f\n", AgainstPeer(pairs, uint16_t(port), rounds, peerMean) * 1000);
  double peerOneMean = -1e-3;
  if (port > 0 && oneByte)
    std::printf("peer-one-byte %.2f\n", AgainstPeer(pairs, uint16_t(port), rounds, peerOneMean, true) * 1000);
  if (port > 0 && oneByte)
    std::printf("peer-socket-one-byte %.2f\n", AgainstPeerBySocket(pairs, uint16_t(port), rounds) * 1000);
  std::printf("mean-replay %.2f mean-peer %.2f\n", sum / rounds * 1000, peerMean * 1000);
  std::printf("socket %.2f poll-wait %.2f\n", socketBest * 1000, pollBest * 1000);
  std::printf("mean-socket %.2f mean-poll-wait %.2f\n", socketSum / rounds * 1000, pollSum / rounds * 1000);
  return 0;
}

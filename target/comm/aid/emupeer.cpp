// emupeer: a fake emulator at the far end of a link, for the library's tests
// and benchmarks. It serves one pseudo-terminal (--pty), loopback TCP
// connections (--tcp) or the fake USB transfer library's socket (--usb),
// writing the terminal's path, the port or the socket's path into FILE.
//
// Requests come in the link's frames (DLE or text frames, length-prefixed
// frames once a link-mode set asked for them); replies go back in the
// request's own form. Model raw answers 00 and the request; model qe7320
// also answers the link-mode query and switches on the link-mode set, and
// with --state INI answers the emulator's commands from its model
// (qe7320_model.h); model rammon accepts every command of the RAM-monitor
// boards' loader (--state: [Loader] Fail refuses some); model lanset answers lanset's command line and its
// 0xD1/0xD0 requests (lanset_model.h); model monitor is a board that runs
// the debug monitor, whose go and step are answered when the program stops
// (monitor_model.h); model qe7310 a QE7310 emulator (qe7310_model.h).
// --faults corrupt=P,nak=P,repeat=P,silent=P,drip=P (percent of replies),
// silentfrom=N (no reply from the Nth request on), miss=N (no reply to the
// Nth request's first sending: the host's repeat of it after its time-out
// is answered) and close=N (the link ends after N requests) break replies
// on purpose. They count requests, not sendings: a request the host sends
// again (the same sequence byte and bytes) is the same request.
// --line BAUD carries the bytes no faster than a serial line of that speed
// (ten bits a byte, both ways), so that a pseudo-terminal behaves like one.
// --parallel FIFO reads the parallel download's frames from the FIFO that
// stands for the printer port (parallel_channel.h); --parallel-skew N makes
// its poll report N frames more (negative: fewer) than it took.
// --format 1 expects length-prefixed frames from the start. --log FILE gets "REQ seq hex" and "REP hex" lines; --rsp serves a GDB
// remote-protocol client instead (memory reads answered from a pattern,
// writes and steps accepted). --client-fd N names an inherited descriptor
// (a pipe's read end) whose write end the client holds: once it reads as
// ended (the client has ended, however it ended) the peer ends too.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kzcomm/framing.h"
#include "lanset_model.h"
#include "monitor_model.h"
#include "parallel_channel.h"
#include "qe7310_model.h"
#include "qe7320_model.h"

namespace {

using kzcomm::kDLE;
using kzcomm::kETB;
using kzcomm::kETX;
using kzcomm::kSTX;

struct Options {
  enum { kNone, kPty, kTcp, kUsb } link = kNone;
  std::string file, log, model = "raw";
  int corrupt = 0, nak = 0, repeat = 0, silent = 0, drip = 0;
  long closeAfter = 0;
  long silentFrom = 0;  // no reply from the request with this number on (1 the first)
  long miss = 0;        // no reply to the first sending of the request with this number
  unsigned seed = 1;
  int format = 0;  // the link format to expect before any link-mode set
  bool rsp = false;
  std::string state;  // the qe7320 model's state file: the model answers
  std::string parallel;  // the FIFO that stands for the printer port
  int parallelSkew = 0;  // added to the poll's count of frames taken
};

FILE* g_log = nullptr;
long g_lineBaud = 0;  // --line: the emulated line's speed, 0 none

// The time n bytes take on the emulated line.
void LineTime(size_t n) {
  if (g_lineBaud <= 0 || n == 0) return;
  const long long ns = static_cast<long long>(n) * 10 * 1000000000LL / g_lineBaud;
  timespec t{static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

void Log(const char* head, int seq, const std::vector<uint8_t>& bytes) {
  if (!g_log) return;
  std::fputs(head, g_log);
  if (seq >= 0) std::fprintf(g_log, " %d", seq);
  for (uint8_t b : bytes) std::fprintf(g_log, " %02X", b);
  std::fputc('\n', g_log);
  std::fflush(g_log);
}

// Buffered reads of one descriptor; a read that meets the end or an error
// ends the connection.
class Link {
 public:
  explicit Link(int fd) : fd_(fd) {}
  int fd() const { return fd_; }
  // Bytes read ahead and not yet taken.
  bool Buffered() const { return pos_ < count_; }
  bool Byte(uint8_t& b) {
    if (pos_ == count_) {
      pos_ = count_ = 0;
      for (;;) {
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n > 0) {
          count_ = static_cast<size_t>(n);
          LineTime(count_);
          break;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
          pollfd p{fd_, POLLIN, 0};
          poll(&p, 1, -1);
          continue;
        }
        return false;
      }
    }
    b = buffer_[pos_++];
    return true;
  }
  // The buffered bytes before the next DLE (or all that are buffered),
  // appended to out and added to sum: a frame body's plain runs are taken
  // whole, not a byte a call.
  void TakeRun(std::vector<uint8_t>& out, uint8_t& sum) {
    const uint8_t* from = buffer_ + pos_;
    const void* dle = std::memchr(from, kzcomm::kDLE, count_ - pos_);
    const size_t n = dle ? static_cast<size_t>(static_cast<const uint8_t*>(dle) - from) : count_ - pos_;
    out.insert(out.end(), from, from + n);
    sum = static_cast<uint8_t>(sum + kzcomm::ByteSum(from, n));
    pos_ += n;
  }
  // A frame body's bytes as they come, kept from one frame to the next so
  // that a request allocates nothing.
  std::vector<uint8_t>& Body() { return body_; }
  bool Write(const uint8_t* data, size_t n, bool drip) {
    LineTime(n);
    size_t done = 0;
    while (done < n) {
      const ssize_t k = ::write(fd_, data + done, drip ? 1 : n - done);
      if (k < 0 && (errno == EINTR || errno == EAGAIN)) {
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, -1);
        continue;
      }
      if (k <= 0) return false;
      done += static_cast<size_t>(k);
    }
    return true;
  }

 private:
  int fd_;
  uint8_t buffer_[65536];
  size_t pos_ = 0, count_ = 0;
  std::vector<uint8_t> body_;
};

int Hex(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Request {
  bool binary = true;
  bool lengthPrefixed = false;
  bool good = true;  // checksum and digits right
  uint8_t id = 0, seq = 0;
  std::vector<uint8_t> payload;
  // A new frame's fields; the payload keeps its storage.
  void Reset() {
    binary = true;
    lengthPrefixed = false;
    good = true;
    id = seq = 0;
    payload.clear();
  }
};

// One request frame; false when the link ended. text, when given, sees
// every byte outside a frame (lanset's command line).
bool ReadRequest(Link& link, int format, Request& r, const std::function<void(uint8_t)>& text = nullptr) {
  uint8_t b = 0;
  int returns = 0;
  auto logReturns = [&] {
    if (returns && g_log) {
      std::fprintf(g_log, "CR %d\n", returns);
      std::fflush(g_log);
    }
  };
  for (;;) {
    if (!link.Byte(b)) return false;
    if (b == 0x0D) ++returns;
    if (text && b != kDLE) text(b);
    if (b == kDLE) {
      if (!link.Byte(b)) return false;
      if (b == kSTX) break;
      continue;
    }
    // Carriage returns between frames are the host's resynchronisation.
    if (format == 1 && b != 0x0D) {
      logReturns();
      uint8_t lo = 0;
      if (!link.Byte(lo)) return false;
      const size_t length = static_cast<size_t>(b) * 256 + lo;
      r.Reset();
      r.lengthPrefixed = true;
      std::vector<uint8_t>& body = link.Body();
      body.clear();
      for (size_t i = 2; i < length; ++i) {
        if (!link.Byte(b)) return false;
        body.push_back(b);
      }
      r.good = body.size() >= 2;
      if (r.good) {
        r.id = body[0];
        r.seq = body[1];
        r.payload.assign(body.begin() + 2, body.end());
      }
      return true;
    }
  }
  logReturns();
  std::vector<uint8_t>& body = link.Body();
  body.clear();
  uint8_t sum = 0;
  for (;;) {
    link.TakeRun(body, sum);
    if (!link.Byte(b)) return false;
    if (b != kDLE) {
      body.push_back(b);
      sum = static_cast<uint8_t>(sum + b);
      continue;
    }
    if (!link.Byte(b)) return false;
    if (b == kSTX) {
      body.clear();
      sum = 0;
    } else if (b == kDLE) {
      body.push_back(b);
      sum = static_cast<uint8_t>(sum + b);
    } else if (b == kETX) {
      uint8_t check = 0;
      if (!link.Byte(check)) return false;
      r.Reset();
      r.good = check == static_cast<uint8_t>(~sum) && body.size() >= 2;
      if (body.size() >= 2) {
        r.id = body[0];
        r.seq = body[1];
        r.payload.assign(body.begin() + 2, body.end());
      }
      return true;
    } else if (b == kETB) {
      uint8_t hi = 0, lo = 0;
      if (!link.Byte(hi) || !link.Byte(lo)) return false;
      r.Reset();
      r.binary = false;
      r.good = Hex(hi) >= 0 && Hex(lo) >= 0 && static_cast<uint8_t>(Hex(hi) * 16 + Hex(lo)) == static_cast<uint8_t>(~sum);
      std::vector<uint8_t> bytes;
      for (size_t i = 0; i + 1 < body.size(); i += 2) {
        if (Hex(body[i]) < 0 || Hex(body[i + 1]) < 0) r.good = false;
        bytes.push_back(static_cast<uint8_t>(Hex(body[i]) * 16 + Hex(body[i + 1])));
      }
      r.good = r.good && bytes.size() >= 2;
      if (bytes.size() >= 2) {
        r.id = bytes[0];
        r.seq = bytes[1];
        r.payload.assign(bytes.begin() + 2, bytes.end());
      }
      return true;
    } else {
      body.clear();  // a broken frame: hunt the next one
      sum = 0;
      for (;;) {
        if (!link.Byte(b)) return false;
        if (b == kDLE) {
          if (!link.Byte(b)) return false;
          if (b == kSTX) break;
        }
      }
    }
  }
}

// The frame of a payload in the request's form, appended to out.
void AppendFrame(const Request& r, uint8_t seq, const uint8_t* payload, size_t n, std::vector<uint8_t>& out) {
  const size_t at = out.size();
  out.resize(at + 2 * n + 16);
  const int format = r.lengthPrefixed ? 1 : 0;
  const size_t length = kzcomm::EncodeFrame(format, r.binary, r.id, seq, payload, n, out.data() + at, 2 * n + 16);
  out.resize(at + length);
}

struct Peer {
  const Options& o;
  std::mt19937 random;
  int format, protocol = 0;
  long requests = 0;  // the requests heard, each once however often it was sent
  long missAt = 0;    // the request whose first sending went unanswered
  std::vector<uint8_t> lastPayload;
  int lastSeq = -1;
  std::vector<uint8_t> lastFrame;
  emupeer::Qe7320Model model;
  emupeer::LansetModel lanset;
  emupeer::MonitorModel monitor;
  emupeer::Qe7310Model qe7310;
  int releaseFd = -1;  // the monitor's release FIFO, held open both ways
  emupeer::ParallelChannel parallel;
  bool modelled = false;
  std::string line;  // lanset's command line being typed
  const bool qe7310Model;
  // The reply and the bytes sent, kept from one request to the next: the
  // QE7310 model's memory requests allocate nothing.
  std::vector<uint8_t> reply, sent;

  explicit Peer(const Options& options)
      : o(options), random(options.seed), format(options.format), qe7310Model(options.model == "qe7310") {}

  // The reply to a request into reply.
  void Answer(const std::vector<uint8_t>& request, int& newFormat, int& newProtocol) {
    if (qe7310Model && !parallel.IsOpen()) {
      newFormat = format;
      newProtocol = protocol;
      qe7310.Answer(request, reply);
      return;
    }
    reply = Modelled(request, newFormat, newProtocol);
  }

  std::vector<uint8_t> Modelled(const std::vector<uint8_t>& request, int& newFormat, int& newProtocol) {
    newFormat = format;
    newProtocol = protocol;
    // The poll of the parallel download: the frames that came in on the
    // port, their blocks answered by the model.
    if (parallel.IsOpen() && request.size() == 1 && request[0] == 0x05 && (o.model == "qe7320" || o.model == "qe7310"))
      return parallel.Poll(
          [&](const std::vector<uint8_t>& block) {
            if (o.model == "qe7310") return qe7310.Answer(block);
            if (modelled) return model.Answer(block);
            return std::vector<uint8_t>{0x00};
          },
          [](const char* head, int seq, const std::vector<uint8_t>& bytes) { Log(head, seq, bytes); });
    if (o.model == "lanset") return lanset.Answer(request);
    if (o.model == "monitor") return monitor.Answer(request);
    if (o.model == "qe7310") return qe7310.Answer(request);
    // The RAM-monitor boards' loader: every command accepted, [Loader]
    // Fail refuses some.
    if (o.model == "rammon") {
      if (modelled && !request.empty())
        if (auto failure = model.Failure(request[0]); !failure.empty()) return failure;
      return {0x00};
    }
    if (o.model == "qe7320" && !request.empty()) {
      if (request[0] == 0xF9) {
        if (!modelled) return {0x00, 0x10, 0xC2, 0x00, 0x00};
        std::vector<uint8_t> reply{0x00};
        reply.insert(reply.end(), model.QueryReply().begin(), model.QueryReply().end());
        reply.resize(5, 0);
        return reply;
      }
      if (modelled)
        if (auto failure = model.Failure(request[0]); !failure.empty()) return failure;
      if (request[0] == 0xF8 && request.size() >= 3) {
        newProtocol = (request[2] & 0x80) ? 1 : 0;
        newFormat = (request[2] & 0x02) ? 1 : 0;
        return {0x00};
      }
      if (modelled) return model.Answer(request);
    }
    std::vector<uint8_t> reply{0x00};
    reply.insert(reply.end(), request.begin(), request.end());
    return reply;
  }

  // Waits for the program of a go or step to stop: the release FIFO's byte
  // or the stop time. False when the host sent something first (it gave the
  // run up).
  bool StopComes(Link& link) {
    if (link.Buffered()) return false;
    pollfd p[2] = {{link.fd(), POLLIN, 0}, {releaseFd, POLLIN, 0}};
    const int n = releaseFd >= 0 ? 2 : 1;
    const int timeout = releaseFd >= 0 ? -1 : static_cast<int>(monitor.StopAfterMs());
    for (;;) {
      const int r = poll(p, n, timeout);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) return true;
      if (n == 2 && (p[1].revents & POLLIN)) {
        uint8_t b = 0;
        (void)!read(releaseFd, &b, 1);
        return true;
      }
      return false;
    }
  }

  // Serves one connection; false when the whole peer should end.
  bool Serve(int fd) {
    Link link(fd);
    Request r;
    lastSeq = -1;  // a new connection's first request is no repeat
    bool alive = true;
    std::function<void(uint8_t)> text;
    if (o.model == "lanset")
      text = [&](uint8_t b) {
        if (b != 0x0D) {
          line += char(b);
          return;
        }
        if (g_log) {
          std::fprintf(g_log, "TXT \"%s\"\n", line.c_str());
          std::fflush(g_log);
        }
        const std::string answer = lanset.Command(line);
        line.clear();
        alive = link.Write(reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), false);
      };
    while (alive && ReadRequest(link, format, r, text)) {
      if (!r.good) continue;  // the host repeats it
      // The host's acknowledgement of a reply needs no answer.
      if (protocol == 1 && r.payload.size() == 1 && r.payload[0] == 0x00) continue;
      Log("REQ", r.seq, r.payload);
      const bool again = r.seq == lastSeq && r.payload == lastPayload;
      if (!again) {
        ++requests;
        lastSeq = r.seq;
        lastPayload = r.payload;
      }
      if (o.closeAfter && requests > o.closeAfter) return o.link == Options::kTcp;
      if (o.silentFrom && requests >= o.silentFrom) continue;
      if (o.miss && requests == o.miss && missAt != requests) {
        missAt = requests;
        continue;
      }
      if (o.model == "monitor" && monitor.Defers(r.payload) && !StopComes(link)) {
        monitor.Abandon();
        if (g_log) {
          std::fputs("ABANDONED\n", g_log);
          std::fflush(g_log);
        }
        continue;
      }
      int newFormat = 0, newProtocol = 0;
      Answer(r.payload, newFormat, newProtocol);
      const int roll = static_cast<int>(random() % 100);
      int edge = o.corrupt;
      const bool corrupt = roll < edge;
      const bool nak = !corrupt && roll < (edge += o.nak);
      const bool repeat = !corrupt && !nak && roll < (edge += o.repeat);
      const bool silent = !corrupt && !nak && !repeat && roll < (edge += o.silent);
      const bool drip = !corrupt && !nak && !repeat && !silent && roll < (edge += o.drip);
      if (silent) continue;
      if (nak) {
        const uint8_t n = kzcomm::kNAK;
        if (!link.Write(&n, 1, false)) return true;
        continue;
      }
      if (repeat && !lastFrame.empty() && !link.Write(lastFrame.data(), lastFrame.size(), false)) return true;
      // The acknowledgement and the reply go out in one write.
      sent.clear();
      if (protocol == 1) {
        const uint8_t zero = 0x00;
        AppendFrame(r, r.seq, &zero, 1, sent);
      }
      const size_t at = sent.size();
      AppendFrame(r, r.seq, reply.data(), reply.size(), sent);
      if (corrupt) {
        if (r.lengthPrefixed)
          sent[at + 3] = static_cast<uint8_t>(sent[at + 3] + 1);
        else if (r.binary)
          sent.back() = static_cast<uint8_t>(~sent.back());
        else
          sent.back() = sent.back() == '0' ? '1' : '0';
      }
      Log("REP", -1, reply);
      if (!link.Write(sent.data(), sent.size(), drip)) return true;
      if (!corrupt) lastFrame.assign(sent.begin() + static_cast<std::ptrdiff_t>(at), sent.end());
      format = newFormat;
      protocol = newProtocol;
    }
    return o.link == Options::kTcp || o.link == Options::kUsb;
  }
};

bool WriteFileText(const std::string& path, const std::string& text) {
  // A FIFO as well as a plain file: the reader waits for this one write.
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  std::fputs(text.c_str(), f);
  std::fputc('\n', f);
  return std::fclose(f) == 0;
}

int ListenTcp(uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0) return -1;
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// ------------------------------------------------------------ GDB remote
// Enough of the remote protocol for a client to attach, read and write
// memory and step: memory reads answer a pattern of the address, writes and
// steps are accepted, every register is 0.
void ServeRsp(int fd) {
  Link link(fd);
  auto send = [&](const std::string& body) {
    uint8_t sum = 0;
    for (char c : body) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    char tail[4];
    std::snprintf(tail, sizeof tail, "#%02x", sum);
    const std::string packet = "$" + body + tail;
    link.Write(reinterpret_cast<const uint8_t*>(packet.data()), packet.size(), false);
  };
  uint8_t b = 0;
  for (;;) {
    if (!link.Byte(b)) return;
    if (b == 0x03) {
      send("S05");
      continue;
    }
    if (b != '$') continue;
    std::string body;
    while (link.Byte(b) && b != '#') body += static_cast<char>(b);
    uint8_t c1 = 0, c2 = 0;
    if (!link.Byte(c1) || !link.Byte(c2)) return;
    const uint8_t ack = '+';
    link.Write(&ack, 1, false);
    if (g_log) {
      std::fprintf(g_log, "RSP %s\n", body.substr(0, 40).c_str());
      std::fflush(g_log);
    }
    if (body.rfind("qSupported", 0) == 0) {
      send("PacketSize=4000");
    } else if (body == "?") {
      send("S05");
    } else if (body == "g") {
      send(std::string(312 * 2, '0'));  // the registers of gdb's default layout
    } else if (body[0] == 'm') {
      unsigned long address = 0, length = 0;
      std::sscanf(body.c_str() + 1, "%lx,%lx", &address, &length);
      std::string hex;
      char piece[4];
      for (unsigned long i = 0; i < length && i < 0x1000; ++i) {
        std::snprintf(piece, sizeof piece, "%02x", static_cast<unsigned>((address + i) & 0xFF));
        hex += piece;
      }
      send(hex);
    } else if (body[0] == 'M') {
      send("OK");  // memory writes are accepted (the benchmark's restore)
    } else if (body[0] == 's') {
      send("S05");  // one step
    } else if (body[0] == 'H' || body == "qAttached" || body[0] == 'p' || body == "qC") {
      send(body == "qAttached" ? "1" : (body[0] == 'p' ? "00000000" : "OK"));
    } else if (body[0] == 'k' || body[0] == 'D') {
      send("OK");
      return;
    } else {
      send("");
    }
  }
}

bool ParseFaults(const std::string& list, Options& o) {
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(at, end - at);
    const size_t eq = item.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = item.substr(0, eq);
    char* stop = nullptr;
    const long v = std::strtol(item.c_str() + eq + 1, &stop, 10);
    if (*stop || v < 0) return false;
    if (key == "corrupt") o.corrupt = static_cast<int>(v);
    else if (key == "nak") o.nak = static_cast<int>(v);
    else if (key == "repeat") o.repeat = static_cast<int>(v);
    else if (key == "silent") o.silent = static_cast<int>(v);
    else if (key == "drip") o.drip = static_cast<int>(v);
    else if (key == "close") o.closeAfter = v;
    else if (key == "silentfrom") o.silentFrom = v;
    else if (key == "miss") o.miss = v;
    else return false;
    at = end + 1;
  }
  return o.corrupt + o.nak + o.repeat + o.silent + o.drip <= 100;
}

int Usage(const char* why) {
  std::fprintf(stderr, "emupeer: %s\n", why);
  std::fprintf(stderr,
               "usage: emupeer --pty FILE | --tcp FILE | --usb FILE [--model raw|qe7320|qe7310|rammon|lanset|monitor] [--log FILE] "
               "[--faults KEY=N,...] [--seed N] [--format 0|1] [--rsp] [--state INI] [--line BAUD] [--parallel FIFO [--parallel-skew N]] [--client-fd N]\n");
  return 2;
}

// The USB link's socket and its folder, removed however the peer ends
// (tests end it with SIGTERM).
char g_usbSocket[sizeof(sockaddr_un::sun_path)];
char g_usbFolder[sizeof(sockaddr_un::sun_path)];

// Set once both names are in place (the client's watch may end us first).
std::atomic<bool> g_usbNamed{false};

void RemoveUsbSocket() {
  if (!g_usbNamed.load()) return;
  if (g_usbSocket[0]) unlink(g_usbSocket);
  if (g_usbFolder[0]) rmdir(g_usbFolder);
}

// Ends the peer once the client's pipe reads as ended: nothing is ever
// written into it, so any return of the read but an interruption is the
// client gone.
void EndWithTheClient(int fd) {
  std::thread([fd] {
    char b;
    while (read(fd, &b, 1) < 0 && errno == EINTR) {
    }
    RemoveUsbSocket();
    _exit(0);
  }).detach();
}

void EndOnSignal(int sig) {
  RemoveUsbSocket();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  Options o;
  int clientFd = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if ((a == "--pty" || a == "--tcp" || a == "--usb") && (v = value())) {
      o.link = a == "--pty" ? Options::kPty : a == "--tcp" ? Options::kTcp : Options::kUsb;
      o.file = v;
    } else if (a == "--model" && (v = value()) &&
               (std::string(v) == "raw" || std::string(v) == "qe7320" || std::string(v) == "lanset" ||
                std::string(v) == "rammon" || std::string(v) == "monitor" || std::string(v) == "qe7310")) {
      o.model = v;
    } else if (a == "--log" && (v = value())) {
      o.log = v;
    } else if (a == "--faults" && (v = value())) {
      if (!ParseFaults(v, o)) return Usage("bad fault list");
    } else if (a == "--seed" && (v = value())) {
      o.seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
    } else if (a == "--format" && (v = value()) && (std::string(v) == "0" || std::string(v) == "1")) {
      o.format = std::atoi(v);
    } else if (a == "--state" && (v = value())) {
      o.state = v;
    } else if (a == "--parallel" && (v = value())) {
      o.parallel = v;
    } else if (a == "--parallel-skew" && (v = value())) {
      char* stop = nullptr;
      const long skew = std::strtol(v, &stop, 10);
      if (*stop || skew < -127 || skew > 127) return Usage("bad parallel skew");
      o.parallelSkew = static_cast<int>(skew);
    } else if (a == "--client-fd" && (v = value())) {
      char* stop = nullptr;
      const long fd = std::strtol(v, &stop, 10);
      if (*stop || stop == v || fd < 3 || fcntl(static_cast<int>(fd), F_GETFD) < 0) return Usage("bad client descriptor");
      clientFd = static_cast<int>(fd);
    } else if (a == "--rsp") {
      o.rsp = true;
    } else if (a == "--line" && (v = value()) && std::atol(v) > 0) {
      g_lineBaud = std::atol(v);
    } else {
      return Usage(("unknown or incomplete option " + a).c_str());
    }
  }
  if (o.link == Options::kNone) return Usage("no link named");
  if (clientFd >= 0) {
    // From the start: a client gone before the address is written leaves
    // the FIFO without a reader, and the peer would wait for one for ever.
    fcntl(clientFd, F_SETFD, FD_CLOEXEC);
    EndWithTheClient(clientFd);
  }
  if (!o.log.empty() && !(g_log = std::fopen(o.log.c_str(), "w"))) return Usage("cannot write the log");
  Peer peer(o);
  if (!o.state.empty()) {
    std::string why;
    if (o.model == "lanset") {
      if (!peer.lanset.Load(o.state, why)) return Usage(why.c_str());
    } else if (o.model == "monitor") {
      if (!peer.monitor.Load(o.state, why)) return Usage(why.c_str());
    } else if (o.model == "qe7310") {
      if (!peer.qe7310.Load(o.state, why)) return Usage(why.c_str());
    } else {
      if (o.model != "qe7320" && o.model != "rammon") return Usage("--state needs --model qe7320, qe7310, rammon, lanset or monitor");
      if (!peer.model.Load(o.state, why)) return Usage(why.c_str());
    }
    peer.modelled = true;
  }
  if (o.model == "monitor" && !peer.monitor.ReleasePath().empty()) {
    // Held open for writing too: the FIFO never reads as ended.
    peer.releaseFd = open(peer.monitor.ReleasePath().c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (peer.releaseFd < 0) return Usage("cannot open the release FIFO");
  }

  if (!o.parallel.empty() && !peer.parallel.Open(o.parallel)) return Usage("cannot open the parallel FIFO");
  peer.parallel.SetCountSkew(o.parallelSkew);

  if (o.link == Options::kPty) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return Usage("no pseudo-terminal");
    const std::string path = ptsname(master);
    // Our own hold on the terminal: the host may close and reopen it.
    const int keep = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keep < 0) return Usage("cannot hold the pseudo-terminal");
    termios t{};
    tcgetattr(keep, &t);
    cfmakeraw(&t);
    tcsetattr(keep, TCSANOW, &t);
    if (!WriteFileText(o.file, path)) return Usage("cannot write FILE");
    if (o.rsp) {
      // A client that detaches leaves the terminal to the next one.
      for (;;) ServeRsp(master);
    }
    peer.Serve(master);
    return 0;
  }

  int listener = -1;
  std::string where;
  if (o.link == Options::kTcp) {
    uint16_t port = 0;
    listener = ListenTcp(port);
    where = std::to_string(port);
  } else {
    char dir[] = "/tmp/emupeer.XXXXXX";
    if (!mkdtemp(dir)) return Usage("no socket folder");
    where = std::string(dir) + "/usb.sock";
    std::snprintf(g_usbFolder, sizeof g_usbFolder, "%s", dir);
    std::snprintf(g_usbSocket, sizeof g_usbSocket, "%s", where.c_str());
    g_usbNamed = true;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, EndOnSignal);
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", where.c_str());
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 4) != 0)
      listener = -1;
  }
  if (listener < 0 || !WriteFileText(o.file, where)) {
    RemoveUsbSocket();
    return Usage(listener < 0 ? "cannot listen" : "cannot write FILE");
  }
  for (;;) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (o.link == Options::kTcp) {
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    if (o.link == Options::kUsb) {
      // The fake USB library opens with the product id it was given.
      uint8_t id[4];
      size_t got = 0;
      while (got < sizeof id) {
        const ssize_t n = read(fd, id + got, sizeof id - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      const uint8_t ready = 'K';
      if (got < sizeof id || write(fd, &ready, 1) != 1) {
        close(fd);
        continue;
      }
      if (g_log) {
        std::fprintf(g_log, "OPEN %u\n", static_cast<unsigned>(id[0] << 24 | id[1] << 16 | id[2] << 8 | id[3]));
        std::fflush(g_log);
      }
    }
    bool more = true;
    if (o.rsp)
      ServeRsp(fd);
    else
      more = peer.Serve(fd);
    close(fd);
    if (!more) break;
  }
  RemoveUsbSocket();
  return 0;
}

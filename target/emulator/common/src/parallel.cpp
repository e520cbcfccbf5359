// The parallel-port download path the emulator back-ends share.
#include "kzemu/parallel.h"

#include <cstring>

#include "kzcomm/trans.h"
#include "kzemu/request.h"
#include "pqdi_frame.h"

namespace kzemu {

namespace {
// Downloads blocks over the parallel port as numbered frames and asks the emulator with command
// 0x05 how they arrived. One static record holds the port, the next sequence number, its limit and
// the count of frames sent. The port is set first, then the initialisation opens it; each download
// frames its block, writes it, counts it and polls.
constexpr int kLink = 1537, kNoAdapter = 1538, kAdapterVersion = 1539;

struct Parallel {
  uint32_t port = 0;
  uint8_t frameMax = 16, sequence = 16;
  int32_t sent = 0;
};
Parallel& Prl() {
  static Parallel p;
  return p;
}

// Command 0x05 until the port reports the frames taken (at most 50 polls):
// its second byte an error entry, its third the frames received.
int PrlPoll() {
  Parallel& p = Prl();
  int link = 0;
  const uint8_t* reply = nullptr;
  for (int i = 0; i < 50; ++i) {
    Request q(0x05);
    link = q.Exchange();
    reply = q.Reply();
    if (link != 0 || reply[0] || reply[1] || reply[2]) break;
  }
  // The count is taken and cleared before the checks, so a failed poll does not carry its frames
  // into the next one.
  const int32_t sent = p.sent;
  p.sent = 0;
  if (link != 0 || reply[0] != 0) return kzframe::CheckReply(link, reply);
  if (reply[1] != 0) {
    // A count of one in front of the seven copied bytes gives them the form of an ordinary error
    // reply, which the reply check can decode.
    uint8_t entry[8] = {0x01, 0x01};
    std::memcpy(entry + 1, reply + 5, 7);
    return kzframe::CheckReply(0, entry);
  }
  return int8_t(reply[2]) == sent ? 0 : kzframe::HostSetError(kLink);
}
}  // namespace

void PrlSetPort(uint32_t port) { Prl().port = port; }
uint32_t PrlPort() { return Prl().port; }
void PrlSetFrameMax(uint8_t frames) { Prl().frameMax = frames; }

int PrlInit() {
  if (kzcomm::TransPrlOpen(int32_t(Prl().port)) != 0) return kzframe::HostSetError(kLink);
  Prl().sent = 0;
  Request q(0x05);
  const int link = q.Exchange();
  return link != 0 ? kzframe::ReportLinkError(link) : 0;
}
int PrlClose() { return kzcomm::TransPrlClose(); }

int PrlCheckAdapter(AdapterRead read) {
  uint8_t b[18] = {};
  if (const int e = read(b)) return e;
  if (std::memcmp(b, "CENTRO", 6) != 0) return kzframe::HostSetError(kNoAdapter);
  const int major = int(b[12]) - '0';
  int minor = 0;
  for (int i = 14; i < 17 && b[i] >= '0' && b[i] <= '9'; ++i) minor = minor * 10 + (b[i] - '0');
  if (major < 0 || (major == 0 && minor < 1)) return kzframe::HostSetError(kAdapterVersion);
  return 0;
}

std::vector<uint8_t> PrlFrame(const uint8_t* block, uint32_t n, uint8_t sequence) {
  std::vector<uint8_t> f{0x00, 0x00, 0x00, 0x10, 0x02, 0x00};
  uint8_t sum = 0;
  auto put = [&](uint8_t b) {
    f.push_back(b);
    // A 0x10 goes out twice, to differ from the 0x10 that starts the trailer, but enters the sum
    // once: sequence 0 with block 10 ends in 00 10 10 10 03 EF.
    if (b == 0x10) f.push_back(b);
    sum = uint8_t(sum + b);
  };
  put(sequence);
  for (uint32_t i = 0; i < n; ++i) put(block[i]);
  f.insert(f.end(), {0x10, 0x03, uint8_t(~sum)});
  return f;
}

int PrlDownload(const std::vector<uint8_t>& block) {
  Parallel& p = Prl();
  const std::vector<uint8_t> frame = PrlFrame(block.data(), uint32_t(block.size()), p.sequence);
  // With the initial values the first frame is numbered 16, and the following ones run from 0 to
  // 15 and wrap.
  p.sequence = uint8_t(p.sequence + 1 >= p.frameMax ? 0 : p.sequence + 1);
  if (kzcomm::TransPrlWrite(frame.data(), int32_t(frame.size())) != 0) return kzframe::HostSetError(kLink);
  ++p.sent;
  return PrlPoll();
}

}  // namespace kzemu

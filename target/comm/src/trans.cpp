// The library's functions: the process-wide values (worker, link time-out,
// logging, link format and protocol, block lengths) and the frame logging
// around the exchanges.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "kzcomm/trans.h"
#include "pqdi_frame.h"
#include "worker.h"

namespace kzcomm {

namespace {

struct Library {
  CommPolicy policy = BackEndPolicy();
  std::unique_ptr<TransWorker> worker;
  std::atomic<uint32_t> linkTimeout{25000};
  std::atomic<int32_t> frameLog{0};
  std::atomic<int32_t> boxLog{0};
  std::atomic<int32_t> format{0};
  std::atomic<int32_t> protocol{0};
  uint32_t sendBlock = 1000, receiveBlock = 64;
  LogBoxHandler boxHandler = nullptr;
  // The loaders' sequence byte, kept from one worker to the next.
  uint8_t savedSequence = 0;
};

Library& L() {
  static Library library;
  return library;
}

void Emit(const std::string& line) {
  Library& l = L();
  if (l.frameLog) {
    kzframe::HostOutputLine(line.c_str());
  } else if (l.boxLog) {
    if (l.boxHandler && !l.boxHandler(line.c_str())) l.boxLog = 0;
  }
}

bool Logging() { return L().frameLog || L().boxLog; }

// One head, then "XX " per byte; a line of `limit` characters or more is
// emitted before the next byte and continues under `next`.
void LogBytes(const std::string& head, const std::string& next, const uint8_t* bytes, int32_t n,
              const char* format, size_t limit) {
  std::string line = head;
  char piece[8];
  for (int32_t i = 0; i < n; ++i) {
    if (line.size() >= limit) {
      Emit(line);
      line = next;
    }
    std::snprintf(piece, sizeof piece, format, bytes[i]);
    line += piece;
  }
  Emit(line);
}

void LogSend(const TransMessage& m) {
  LogBytes("Send:", "Send:", m.sendBytes, m.sendLength < 0 ? 0 : m.sendLength, "%02X ", 253);
}

void LogReceive(const TransMessage& m) {
  const std::string head = "Recv(" + std::to_string(m.receiveLength) + "):\r\n----:";
  LogBytes(head, "----:", m.receiveBytes, m.receiveLength, "%02X ", 253);
}

// The loaders' and lanset's way of logging a block: "Send:" or "Recv:"
// lines of "%02X " per byte (a line of 256 characters or more is emitted
// before the next byte), then a line of one line feed.
void LogLoaderBlock(const char* head, const uint8_t* bytes, int32_t n) {
  LogBytes(head, head, bytes, n < 0 ? 0 : n, "%02X ", 256);
  Emit("\n");
}

}  // namespace

CommPolicy BackEndPolicy() { return CommPolicy{}; }

CommPolicy LoaderPolicy(LoaderVariant variant) {
  CommPolicy p;
  p.attempts = 6;
  p.linkTimeoutMs = 10000;
  p.bodyTimeoutMs = 0;
  p.asynchronous = false;
  p.deviceKinds = 1u << kDeviceRS | 1u << kDeviceLAN | 1u << kDeviceUSB;
  p.openTimeoutMs = 20000;
  p.keepSequence = true;
  p.failedOpenEndsWorker = true;
  p.serialPiece = 64;
  p.sendBlockLength = 400;
  const bool tgtboot = variant == LoaderVariant::kTgtboot;
  p.formats = tgtboot ? 1 : 3;
  p.loaderLog = tgtboot;
  p.frameLogging = tgtboot;
  p.serialHandshake = true;
  p.serialXonXoff = tgtboot;  // boardprog leaves the port's characters
  p.resyncOnWorker = !tgtboot;
  p.threadOnDemand = true;
  p.tcpReadAhead = false;
  p.usbBuild = CommPolicy::UsbBuild::kLoader;
  return p;
}

CommPolicy LansetPolicy() {
  CommPolicy p;
  p.linkTimeoutMs = 10000;
  p.bodyTimeoutMs = 0;
  p.asynchronous = false;
  p.frameWrites = 3;
  p.serialWriteSleepMs = 100;
  p.formats = 2;
  p.frameLogging = false;
  p.messageBytes = kLansetMessageBytes;
  p.rawBytes = true;
  p.serialHandshake = true;
  p.serialXonXoff = false;
  p.tcpReadAhead = false;
  p.usbBuild = CommPolicy::UsbBuild::kLanset;
  return p;
}

void TransSetPolicy(const CommPolicy& policy) {
  L().policy = policy;
  L().linkTimeout = policy.linkTimeoutMs;
  L().sendBlock = policy.sendBlockLength;
  L().receiveBlock = 64;
  L().savedSequence = 0;
  if (!policy.frameLogging) L().frameLog = 0;
}

namespace {

// Ends the worker as a close does, keeping its sequence byte for the next
// one when the build keeps it and the close reached the worker.
void EndWorker(bool keepSequence) {
  Library& l = L();
  if (keepSequence && l.policy.keepSequence) l.savedSequence = l.worker->sequence();
  l.worker->Quit();
  l.worker.reset();
}

}  // namespace

int TransOpenRS(const char* port, uint32_t baud, int32_t codingFlag) {
  TransOpenParams p;
  p.kind = kDeviceRS;
  p.name = port;
  p.baud = baud;
  p.coding = codingFlag != 0 ? 1 : 0;
  return TransOpenDevice(p);
}

int TransOpenLAN(const char* host) {
  TransOpenParams p;
  p.kind = kDeviceLAN;
  const std::string h = host ? host : "";
  if (strcasecmp(h.c_str(), "$$debug") == 0) {
    p.kind = kDeviceDBG;
  } else if (strcasecmp(h.c_str(), "$$debug2") == 0) {
    p.kind = kDeviceDBG;
    L().boxLog = 1;
  }
  p.name = host;
  p.coding = 1;
  return TransOpenDevice(p);
}

int TransOpenUSB(const char* libraryPath, uint32_t productId) {
  TransOpenParams p;
  p.kind = kDeviceUSB;
  p.coding = 1;
  if (libraryPath) std::snprintf(p.usbPath, sizeof p.usbPath, "%s", libraryPath);
  p.productId = productId;
  return TransOpenDevice(p);
}

int TransOpenDevice(const TransOpenParams& params) {
  Library& l = L();
  if (!l.worker) {
    const uint8_t saved = l.savedSequence == 0xFF ? 0 : l.savedSequence;
    auto worker = std::make_unique<TransWorker>(l.policy, l.linkTimeout, l.policy.keepSequence ? saved : 0);
    if (!worker->Start()) return 10;
    l.worker = std::move(worker);
  }
  if (l.policy.failedOpenEndsWorker && l.worker->isOpen()) {
    // A second open: the open device is closed rather than left behind.
    l.worker->Close();
    EndWorker(true);
    return 21;
  }
  if (l.policy.openTimeoutMs && (params.kind == kDeviceRS || params.kind == kDeviceLAN)) {
    l.linkTimeout = l.policy.openTimeoutMs;
    l.worker->SetStoredTimeOut(l.policy.openTimeoutMs);
  }
  const int r = l.worker->Open(params);
  if (r == 0) l.receiveBlock = params.kind == kDeviceRS ? 64 : 700;
  if (r != 0 && l.policy.failedOpenEndsWorker) EndWorker(false);
  return r;
}

int TransCloseDevice() {
  Library& l = L();
  if (!l.worker) return 21;
  const int r = l.worker->Close(true);
  EndWorker(true);
  return r;
}

int TransExchange(TransMessage& message) { return TransExchangeOverlapped(message, TransWork{nullptr, nullptr}); }

int TransExchangeOverlapped(TransMessage& message, const TransWork& work) {
  const TransWork* w = work.run ? &work : nullptr;
  Library& l = L();
  const int32_t limit = l.policy.messageBytes;
  if (message.sendLength > limit) {
    message.receiveLength = 0;
    return 12;
  }
  if (message.receiveLength > limit) message.receiveLength = limit;
  if (l.policy.loaderLog) {
    // Nothing is logged for a link that is not there.
    if (!l.worker || !l.worker->IsConnected()) {
      message.receiveLength = 0;
      return 32;
    }
    if (l.frameLog) LogLoaderBlock("Send:", message.sendBytes, message.sendLength);
    const int r = l.worker->Exchange(message, w);
    if (l.frameLog) LogLoaderBlock("Recv:", message.receiveBytes, message.receiveLength);
    return r;
  }
  if (Logging()) LogSend(message);
  int r = 32;
  if (l.worker)
    r = l.worker->Exchange(message, w);
  else
    message.receiveLength = 0;
  if (Logging()) LogReceive(message);
  return r;
}

int TransExchangeEx(TransMessage& message, int32_t mode) {
  Library& l = L();
  if (Logging()) LogSend(message);
  int r = 32;
  if (l.worker)
    r = l.worker->ExchangeEx(message, mode);
  else
    message.receiveLength = 0;
  if (Logging()) LogReceive(message);
  return r;
}

int TransSend(TransMessage& message) {
  Library& l = L();
  if (Logging())
    LogBytes("Send:", "Send:", message.sendBytes, message.sendLength < 0 ? 0 : message.sendLength, "%2X ", 256);
  return l.worker ? l.worker->SendOnly(message) : 32;
}

int TransPoll() { return L().worker ? L().worker->Poll() : 0; }

int TransReceive(TransMessage& message) {
  Library& l = L();
  int r = 32;
  if (l.worker)
    r = l.worker->Collect(message);
  else
    message.receiveLength = 0;
  if (Logging()) LogBytes("Recv:", "Recv:", message.receiveBytes, message.receiveLength, "%2X ", 256);
  return r;
}

int TransCancel() { return L().worker ? L().worker->Cancel() : 32; }

int TransSetTimeOut(uint32_t ms) {
  Library& l = L();
  if (!l.worker) {
    l.linkTimeout = ms;
    return 0;
  }
  const int r = l.worker->SetTimeOut(ms);
  if (r == 0) l.linkTimeout = ms;
  return r;
}

uint32_t TransGetTimeOut() { return L().linkTimeout; }

int TransGetDeviceKind(int32_t* kind) {
  const int32_t k = L().worker ? L().worker->deviceKind() : 0;
  if (kind) *kind = k;
  return k;
}

const char* TransGetDeviceName() {
  Library& l = L();
  return l.worker && l.worker->named() ? l.worker->name() : nullptr;
}

int TransDetachDevice() { return L().worker ? L().worker->Detach() : -1; }
int TransIsConnected() { return L().worker ? L().worker->IsConnected() : 0; }

int TransSetFrameLog(int32_t on) {
  if (!L().policy.frameLogging) return 0;
  L().frameLog = on != 0 ? 1 : 0;
  if (on) L().boxLog = 0;
  return L().frameLog;
}

void TransSetLogBoxHandler(LogBoxHandler handler) { L().boxHandler = handler; }

int TransSetLinkId(uint32_t id) {
  if (!L().worker) return 32;
  L().worker->setLinkId(id);
  return 0;
}

int TransGetLinkId(uint32_t* id) {
  if (!L().worker) return 32;
  if (id) *id = L().worker->linkId();
  return 0;
}

int TransSetBlockLengths(uint32_t send, uint32_t receive) {
  Library& l = L();
  int r = 0;
  auto take = [&r](uint32_t value, uint32_t& stored) {
    if (value == 0) return;
    if (value > 65536) {
      value = 65536;
      r = 34;
    }
    stored = value;
  };
  take(send, l.sendBlock);
  take(receive, l.receiveBlock);
  return r;
}

int TransGetBlockLengths(uint32_t* send, uint32_t* receive) {
  if (send) *send = L().sendBlock;
  if (receive) *receive = L().receiveBlock;
  return 0;
}

int TransSetWriteLength(int32_t length) {
  if (!L().worker) return 11;
  L().worker->SetWriteLength(length);
  return 0;
}

int32_t TransGetWriteLength() { return L().worker ? L().worker->GetWriteLength() : 0; }

int TransWriteRaw(const uint8_t* buffer, int32_t length) {
  if (!L().worker) return 11;
  return L().worker->Direct([&](CTransDev& d) { return d.Write(buffer, length); });
}

int TransBreakOn() { return L().worker ? L().worker->Direct([](CTransDev& d) { return d.BreakOn(); }) : 11; }
int TransBreakOff() { return L().worker ? L().worker->Direct([](CTransDev& d) { return d.BreakOff(); }) : 11; }
int TransRtsOn() { return L().worker ? L().worker->Direct([](CTransDev& d) { return d.RtsOn(); }) : 11; }
int TransRtsOff() { return L().worker ? L().worker->Direct([](CTransDev& d) { return d.RtsOff(); }) : 11; }

void TransSetLinkFormat(int32_t format) { L().format = format; }
void TransSetLinkProtocol(int32_t protocol) { L().protocol = protocol; }
int32_t TransGetLinkFormat() { return L().format; }
int32_t TransGetLinkProtocol() { return L().protocol; }

int32_t TransGetSequence() { return L().worker ? L().worker->sequence() : -1; }

int TransWriteRawByte(uint8_t byte) {
  Library& l = L();
  if (!l.policy.rawBytes || !l.worker) return 32;
  return l.worker->WriteRawByte(byte);
}

int TransReadRawByte(uint8_t* byte) {
  Library& l = L();
  if (!l.policy.rawBytes || !l.worker || !byte) return 32;
  return l.worker->ReadRawByte(byte);
}

}  // namespace kzcomm

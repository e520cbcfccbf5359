// The communication library of the emulator and monitor back-ends: one link
// per module, run by a worker thread that frames each request, repeats lost
// ones and turns link failures into the link error codes (0 success; the
// back-end reports the others through the frame's ReportLinkError).
//
// Every function is called on the debugger's thread. Every wait, for the
// link lock or for the worker, has a deadline: attempts x (link time-out +
// body time-out + resync) + 5 s, after which the call gives 17.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kzsys/clock.h"

namespace kzcomm {

inline constexpr int32_t kMessageBytes = 65536;

// The request/reply buffer of one transaction.
struct TransMessage {
  int32_t sendLength = 0;
  uint8_t sendBytes[kMessageBytes];
  int32_t receiveLength = 0;  // capacity before the exchange, reply length after
  uint8_t receiveBytes[kMessageBytes];
  // Read by TransExchangeEx only.
  int32_t blockLength = 0;
  uint8_t* blockAddress = nullptr;
};

enum DeviceKind : int32_t { kDeviceRS = 1, kDeviceLAN = 3, kDeviceUSB = 4, kDeviceDBG = 5 };

struct TransOpenParams {
  int32_t kind = 0;
  uint32_t linkId = 0;
  const char* name = nullptr;  // port, host or "$$debug"; none for USB
  uint32_t baud = 0;
  int32_t coding = 1;          // 1 binary frames, 0 hexadecimal text frames
  char usbPath[520] = {};      // absolute path of the USB transfer library
  uint32_t productId = 0;
  uint32_t secondWord = 0;
};

// How a user of the library runs its link: the back-ends, the loaders and
// lanset each have one.
struct CommPolicy {
  int32_t attempts = 4;             // sends of one request
  uint32_t linkTimeoutMs = 25000;   // the stored link time-out at load
  uint32_t bodyTimeoutMs = 25000;   // a DLE frame body; 0 leaves the device's time-out
  bool asynchronous = true;         // TransSend / TransReceive offered
  kzsys::Clock* clock = nullptr;    // null: the system's
  kzsys::Sleeper* sleeper = nullptr;
  // Where the loaders' and lanset's builds differ (the defaults are the
  // back-ends').
  uint32_t deviceKinds = 1u << kDeviceRS | 1u << kDeviceLAN | 1u << kDeviceUSB | 1u << kDeviceDBG;
  uint32_t openTimeoutMs = 0;       // opening RS-232C or TCP sets the link time-out; 0 leaves it
  bool keepSequence = false;        // a new worker goes on from the last one's sequence byte
  bool failedOpenEndsWorker = false;  // a failed or second open ends the worker
  // The open's resync with the device's open, right after it and before
  // the time-out is applied (boardprog); else on the caller after it.
  bool resyncOnWorker = false;
  // The worker's thread starts only when a command has to run beside the
  // caller (the loaders, which have no asynchronous exchange): until then
  // the open, close and time-out run on the caller, as an exchange on an
  // idle worker does, without a thread's start, hand-offs and end.
  bool threadOnDemand = false;
  int32_t serialPiece = 0;          // RS-232C writes in pieces of this size, 1 ms before each full one
  uint32_t serialWriteSleepMs = 0;  // a sleep before each RS-232C write
  int32_t frameWrites = 1;          // writes of one frame before the attempt fails
  uint32_t sendBlockLength = 1000;  // the send block length at load
  // The frames by the link format: 0 the back-ends' (DLE, length-prefixed,
  // plain text), 1 DLE for format 0 and length-prefixed for any other, 2
  // always DLE with protocol 0 (lanset), 3 always DLE (boardprog).
  int32_t formats = 0;
  bool loaderLog = false;           // "Send:"/"Recv:" lines, each block ended by a line feed
  bool frameLogging = true;         // TransSetFrameLog takes effect
  int32_t messageBytes = kMessageBytes;  // the largest request and reply
  bool rawBytes = false;            // TransWriteRawByte / TransReadRawByte offered
  // RS-232C: hardware handshake (CTS watched, RTS by the driver); the
  // XON/XOFF characters 17 and 19 set, or left as the port has them.
  bool serialHandshake = false;
  bool serialXonXoff = true;
  // TCP: a read takes all that is waiting (else one byte a receive) and the
  // send buffer is enlarged to 16384 bytes.
  bool tcpReadAhead = true;
  // USB: the back-ends' device (length-prefixed blocks, DMA read, write
  // length, connected state, the "_DK" twin), the loaders' (four entries,
  // 64-byte chunks, no connected state, the twin) or lanset's (five
  // entries, packets and blocks, connected state, no twin, unread bytes
  // kept over a write).
  enum class UsbBuild : int32_t { kBackEnd, kLoader, kLanset };
  UsbBuild usbBuild = UsbBuild::kBackEnd;
};
CommPolicy BackEndPolicy();
enum class LoaderVariant { kTgtboot, kBoardprog };
// tgtboot's and boardprog's build: six sends a request, the sequence byte
// kept over a reopen, a failed open ends the worker, 10 s link time-out
// (20 s once RS-232C or TCP opens), paced 64-byte serial pieces.
CommPolicy LoaderPolicy(LoaderVariant variant);
// lanset's build: 2148-byte messages, three writes a frame, 100 ms before
// each serial write, DLE frames only, the raw-byte calls.
CommPolicy LansetPolicy();
// lanset's message size.
inline constexpr int32_t kLansetMessageBytes = 2148;
// Takes effect for the next worker (the next first open).
void TransSetPolicy(const CommPolicy& policy);

int TransOpenRS(const char* port, uint32_t baud, int32_t codingFlag);
int TransOpenLAN(const char* host);
int TransOpenUSB(const char* libraryPath, uint32_t productId);
int TransOpenDevice(const TransOpenParams& params);
int TransCloseDevice();

int TransExchange(TransMessage& message);
// Work of the caller's that overlaps an exchange's wait for its reply.
struct TransWork {
  void (*run)(void* context);
  void* context;
};
// TransExchange that runs work at most once on the caller's thread while
// the exchange is under way: the request taken from the message (with the
// exchange on the caller's thread: its frame written, or the write failed)
// and the reply not yet given back. The caller prepares its next request
// while the target answers. It does not run when the exchange ends before
// taking the request (no link, a failed lock). work may rewrite the
// message's send bytes but not its receive part, and must not use the link.
int TransExchangeOverlapped(TransMessage& message, const TransWork& work);
int TransExchangeEx(TransMessage& message, int32_t mode);
int TransSend(TransMessage& message);
int TransPoll();
int TransReceive(TransMessage& message);
int TransCancel();

int TransSetTimeOut(uint32_t ms);
uint32_t TransGetTimeOut();
int TransGetDeviceKind(int32_t* kind);
const char* TransGetDeviceName();
int TransDetachDevice();
int TransIsConnected();
int TransSetFrameLog(int32_t on);
int TransSetLinkId(uint32_t id);
int TransGetLinkId(uint32_t* id);
int TransSetBlockLengths(uint32_t send, uint32_t receive);
int TransGetBlockLengths(uint32_t* send, uint32_t* receive);
int TransSetWriteLength(int32_t length);
int32_t TransGetWriteLength();
int TransWriteRaw(const uint8_t* buffer, int32_t length);
int TransBreakOn();
int TransBreakOff();
int TransRtsOn();
int TransRtsOff();
void TransSetLinkFormat(int32_t format);
void TransSetLinkProtocol(int32_t protocol);
int32_t TransGetLinkFormat();
int32_t TransGetLinkProtocol();

// The worker's sequence byte; -1 with no worker.
int32_t TransGetSequence();

// lanset's build: one byte written or read on the link outside any frame
// (32 with no worker or no open device; a read's byte is meaningful only
// with 0). Other builds: 32.
int TransWriteRawByte(uint8_t byte);
int TransReadRawByte(uint8_t* byte);

// Message-box logging ("$$debug2"): each log line goes to this handler,
// which answers false for Cancel (logging then stops). Without a handler
// the lines are dropped: the library shows no windows.
using LogBoxHandler = bool (*)(const char* line);
void TransSetLogBoxHandler(LogBoxHandler handler);

// The parallel-port download device, on the caller's thread: "LPT<index+1>"
// (kzcomm::ResolveParallelName) opened for writing, one at a time; 10 when
// it does not open or one is open already.
int TransPrlOpen(int32_t portIndex);
int TransPrlClose();
int TransPrlWrite(const uint8_t* buffer, int32_t length);

}  // namespace kzcomm

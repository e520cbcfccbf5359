// boardprog's load engine, free of any window: the link to the board, the
// reply codes and their messages, command files with their log, and the
// RAM-monitor family's loads (Intel HEX and S-record monitors, binary
// files, the restart). What the user sees goes through the Asker,
// Progress and MessageSink seams; waits through a kzsys::Sleeper.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kzsys/clock.h"

namespace kzcomm {
struct TransMessage;
struct TransWork;
}

namespace kzboardprog {

enum IceKind : int { kQE7210 = 0, kQE7310 = 1, kQE7320 = 2, kQE7250_01 = 3, kQE7250_05 = 4, kQE7330 = 5 };
inline bool IsFlashFamily(int kind) { return kind >= kQE7320 && kind <= kQE7250_05; }

// The form's link kinds (0 RS-232C, 1 LAN, 2 USB) and the engine's (1
// RS-232C, 0 LAN, 2 USB): one enum, one mapping.
enum class Link { kSerial, kLan, kUsb };
int FormLinkKind(Link link);
int EngineLinkKind(Link link);
Link LinkOfFormKind(int kind);
Link LinkOfEngineKind(int kind);

// Reply byte 1 of an error reply as a load error code (2073 when not listed).
int ReplyCodeTable(uint8_t code);
// The string of a failed exchange's code (link or load error code).
int LoadErrorString(int code);

class Asker {
 public:
  virtual ~Asker() = default;
  // A Yes/No question; true for Yes.
  virtual bool ask(int id, const std::string& text) = 0;
};
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void message(int id, const std::string& text) = 0;
};
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void open(const std::string& text) = 0;
  virtual void set(int percent) = 0;
  // Runs the windows' waiting messages; true when Abort was pressed since.
  virtual bool abortPressed() = 0;
  virtual void close() = 0;
  // The completion dialog (modal) and the 10 s initialisation window.
  virtual void completed() = 0;
  virtual void initWaitOpen() = 0;
  virtual void initWaitClose() = 0;
};

using TextOf = std::function<std::string(int id)>;

// The flash family's registration lists (0xF4) and FPGA areas (0xF6).
struct ProgramRecord {
  int major = -1, minor = -1, level = -1;
  int id = -1;
};
struct RegisteredMonitor {
  int major = 0, minor = 0, level = 0;
  uint16_t id = 0;
  int area = 0;
};
struct FpgaAreaEntry {
  int area = 0;
  int port = 0;
  bool valid = false;
  std::string file;
};
struct Registration {
  uint16_t emulatorType = 0;
  ProgramRecord loader, common, sub;
  std::vector<RegisteredMonitor> monitors;  // at most 32
  std::vector<FpgaAreaEntry> areas;         // at most 32
};
// What a monitor file declares about itself.
struct LoadFileInfo {
  int major = -1, minor = -1, level = -1;
  int id = -1;
  std::string type;
};
// The emulator type each flash-family ICE kind reports.
int ExpectedEmulatorType(int iceKind);

class CLoadEngine {
 public:
  CLoadEngine(Asker& asker, Progress& progress, MessageSink& messages, kzsys::Sleeper& sleeper, TextOf text);
  ~CLoadEngine();

  // Settings from the form and the command line.
  void SetLink(Link link) { link_ = link; }
  Link link() const { return link_; }
  void SetBaudRate(int baud) { baud_ = baud; }
  void SetComNumber(int n);
  const std::string& portName() const { return portName_; }
  void SetPortPath(const std::string& path) { portName_ = path; }  // a device path in place of COMn
  void SetHostName(const std::string& host) { host_ = host; }
  void SetIceKind(int kind) { iceKind_ = kind; }
  void SetPort(int port) { port_ = port; }
  void SetArea(int area) { area_ = area; }
  void SetFlashArea(int area) { flashArea_ = area; }
  void SetFilePath(const std::string& path) { path_ = path; }
  void SetProtocol(int protocol) { protocol_ = protocol; }
  void SetUsbLibrary(const std::string& path) { usbLibrary_ = path; }
  void SetLogPath(const std::string& path) { logPath_ = path; }
  // The "-x" write: one byte by 0xD4 before the end of a HEX monitor load.
  void SetWriteByte(bool on, uint32_t address, uint8_t value) {
    writeByte_ = on, writeAddress_ = address, writeValue_ = value;
  }

  // One load of the chosen file: 0 when it finished and the completion
  // dialog was shown, 1 otherwise.
  int RunLoad();
  int OpenLoadLink();
  // 0, a link error code or a load error code.
  int ExchangeAndMapReply(const uint8_t* request, int length);
  void LoadErrorMessage(int code);
  const std::vector<uint8_t>& reply() const { return reply_; }
  bool failed() const { return failed_; }

  // The file's header without the emulator (always 0).
  int ReadFileInformation(LoadFileInfo& info);
  // The flash family's single operations: 0, or 1 when the link could not
  // be opened or the work failed.
  int Erase(int flags, uint16_t monitorId);
  int ChangeMonitor(uint16_t monitorId);
  int Configure();
  int ReadRegistrationLists(Registration& out);
  const Registration& registration() const { return registration_; }

 private:
  void Message(int id);
  bool Ask(int id, const std::string& text);
  // Exchanges; a failure shows its message and marks the operation failed.
  bool Send(const std::vector<uint8_t>& request);
  // The message every exchange goes through; a request built in its send
  // bytes is exchanged where it stands.
  kzcomm::TransMessage& Request();
  // work (when given) runs while the reply is awaited (TransExchangeOverlapped).
  int ExchangeInPlace(int length, const kzcomm::TransWork* work = nullptr);
  bool SendInPlace(int length, const kzcomm::TransWork* work = nullptr);
  bool Aborted();
  void RunCommandFile();
  void LoadHexMonitor();
  void LoadBinaryBlocks();
  void SendBinaryBlocks(bool flash);
  void RestartMonitor();
  bool SendHexBlock();
  int ReadRegistration();
  int ReadFpgaAreas();
  int EraseFlashArea(int flags, uint16_t monitorId);
  void LoadFlashMonitor();
  // What one line of a flash monitor does to the pending block.
  enum class FlashStep : uint8_t { kEnd, kBad, kSkip, kJoined, kSend };
  struct FlashLine {
    FlashStep step = FlashStep::kEnd;
    uint32_t bytes = 0;    // the line's part of the file, for the progress
    uint32_t address = 0;  // kSend: the record that starts the next block,
    uint32_t count = 0;    // its data decoded `at` bytes into the block
    uint32_t at = 0;
  };
  // Decodes a record line into the pending block (state 0: the load's first
  // data record is still to come).
  FlashLine DecodeFlashLine(int state, std::string_view line);
  // Sends the pending block with the sequence byte; false after a failure
  // (shown, the load failed).
  bool SendFlashPending(uint8_t sequence, const kzcomm::TransWork* work);
  // After a block went out: the record that did not join it starts the next.
  void StartNextFlashBlock(const FlashLine& record);
  void LoadFpgaBlocks();
  bool AnnounceFpga(const std::string& name);
  void Log(const char* head, const uint8_t* bytes, size_t n);

  Asker& asker_;
  Progress& progress_;
  MessageSink& messages_;
  kzsys::Sleeper& sleeper_;
  TextOf text_;
  Link link_ = Link::kSerial;
  int baud_ = 9600, com_ = 1;
  std::string portName_ = "COM1", host_, path_, usbLibrary_, logPath_;
  int iceKind_ = kQE7210, port_ = 0, area_ = 0, flashArea_ = 0, protocol_ = 0;
  bool writeByte_ = false;
  uint32_t writeAddress_ = 0;
  uint8_t writeValue_ = 0;
  bool failed_ = false;
  // The Intel HEX block being filled.
  bool newBlock_ = true, blockOpen_ = false, segment_ = false;
  int blockCount_ = 0;
  uint16_t blockAddress_ = 0, blockStart_ = 0;
  std::vector<uint8_t> block_;
  uint32_t fileSize_ = 0;
  std::FILE* log_ = nullptr;
  std::vector<uint8_t> reply_;
  // The request and reply of every exchange (128 KB: made once, not per block).
  std::unique_ptr<kzcomm::TransMessage> message_;
  Registration registration_;
  LoadFileInfo file_;
  // The pending flash block of a monitor load: its data lies in the
  // message's send bytes behind the request's head.
  uint32_t flashStart_ = 0;
  size_t flashSize_ = 0;
  static constexpr int kBlockSize = 1000;
};

// boardprog's log: $XDG_STATE_HOME/kzsuite/boardprog.log (else
// ~/.local/state/kzsuite/boardprog.log), its folder made.
std::string DefaultLogPath();

}  // namespace kzboardprog

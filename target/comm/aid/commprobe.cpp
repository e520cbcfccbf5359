// commprobe: drives the communication library from a script, over the
// framework's fake debugger host. Each line is echoed as "> line"; then
// "result N" for a verb that returns a code, its own lines, the errors it
// pushed ("error C", "error C text T", "error C value 0xHHHHHHHH") and the
// output lines it wrote ("output T"). Status 0, or 2 on bad use.
//   commprobe [--root KVTOOL] [--policy backend|tgtboot|boardprog|lanset] SCRIPT
// --policy picks the build of the library the script runs (the back-ends'
// by default). "rawbyte write HH" and "rawbyte read" ("result N byte HH")
// are lanset's raw bytes; "devtrace on|off" shows each port write, sleep,
// resynchronisation and purge of the device ("dev write N", "dev sleep MS",
// "dev resync", "dev purge") and each receive of a TCP link ("dev receive
// N", the bytes it brought).
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kzcomm/byte_device.h"
#include "kzcomm/debugdev.h"
#include "kzcomm/framing.h"
#include "kzcomm/short_commands.h"
#include "kzcomm/trans.h"
#include "kzemu/envelope.h"
#include "kzsys/clock.h"
#include "kzsys/toolroot.h"
#include "pqdi_fake_host.h"
#include "pqdi_frame.h"

namespace {

using namespace kzcomm;

// Runs a script of verbs against the communication library and prints every outcome as text. main
// sets the policy, opens the script and then builds the Probe, whose constructor installs the fake
// host, the reply decoder and the emulated debug device before the first line runs. Probe::Line
// splits a line into words, Verb makes the library call, and Report prints and clears what the
// host collected. Error codes from the library are ordinary output, whereas a mistake in the
// script throws this struct, which main catches to close the device and end with status 2.
struct BadUse {
  std::string what;
};

// Accepts a word only if the whole of it is a number: 0x hexadecimal, or decimal with an optional
// minus. "12z" leaves text behind and fails, and "+5" fails on its first character. Hexadecimal
// goes through the unsigned parser, so 0xFFFFFFFFFFFFFFFF comes out as -1. On failure out may have
// been written, so it must not be used.
bool ParseNumber(const std::string& word, int64_t& out) {
  if (word.empty()) return false;
  char* end = nullptr;
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  const bool negative = word[0] == '-';
  out = hex ? static_cast<int64_t>(std::strtoull(word.c_str() + 2, &end, 16)) : std::strtoll(word.c_str(), &end, 10);
  return end && *end == 0 && (hex || negative || std::isdigit(static_cast<unsigned char>(word[0])));
}

// Two digits a byte with blanks between: the bytes 10 and 255 give "0A FF", and no bytes give an
// empty string.
std::string Hex(const uint8_t* bytes, size_t n) {
  std::string s;
  // Just large enough for a blank, two digits and the closing null.
  char piece[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(piece, sizeof piece, i ? " %02X" : "%02X", bytes[i]);
    s += piece;
  }
  return s;
}

// Keeps a text with line ends on one line of output, which the line-based format relies on.
std::string Escaped(const std::string& text) {
  std::string s;
  for (char c : text) {
    if (c == '\r')
      s += "\\r";
    else if (c == '\n')
      s += "\\n";
    else
      s += c;
  }
  return s;
}

// The dialogs of the debug device answered from the script: "asker ok ID
// NAME=VALUE..." answers the next dialog ID with OK and those fields (the
// numbers in the dialogs' own radix forms), every other dialog is cancelled.
// Each question is reported as "asked ID".
class ScriptAsker : public Asker {
 public:
  // An empty pending_ is what Take reads as "cancel the next dialog".
  void Cancel() { pending_.clear(); }
  // Arms one answer and drops any earlier one that was not used. The answer waits until the dialog
  // with this ID is asked.
  void Answer(int id, const std::vector<std::string>& fields) {
    pending_.clear();
    id_ = id;
    for (const std::string& f : fields) {
      const size_t eq = f.find('=');
      if (eq == std::string::npos) throw BadUse{"'" + f + "' is not NAME=VALUE"};
      // Splits at the first "=", so a value may itself contain one.
      pending_.push_back({f.substr(0, eq), f.substr(eq + 1)});
    }
    // A nameless entry stands for OK with no fields. Without it pending_ would be empty and the
    // dialog would count as cancelled.
    if (pending_.empty()) pending_.push_back({"", ""});
  }
  bool AskTwoValues(uint32_t& a, uint32_t& b) override {
    if (!Take(10100)) return false;
    // The current value is passed as the fallback, so a field the script does not name stays as it
    // was. The other dialogs work the same way.
    a = U32("first", a);
    b = U32("second", b);
    return true;
  }
  bool AskStatus(StatusAnswer& s) override {
    if (!Take(10101)) return false;
    s.breakChoice = int(U32("break", uint32_t(s.breakChoice)));
    s.value = U32("value", s.value);
    s.choice1 = int(U32("choice1", uint32_t(s.choice1)));
    s.choice2 = int(U32("choice2", uint32_t(s.choice2)));
    // The limit of 255 is given so that the cast to a byte cannot cut a larger number short.
    s.byte1 = uint8_t(U32("byte1", s.byte1, 255));
    s.byte2 = uint8_t(U32("byte2", s.byte2, 255));
    // "check" may be given several times, and each one adds a number to the list; U32 would find
    // just the first.
    for (const auto& [name, value] : taken_)
      if (name == "check") s.checked.push_back(int(std::strtol(value.c_str(), nullptr, 10)));
    return true;
  }
  bool AskEntry(uint32_t, uint32_t, EntryAnswer& e) override {
    if (!Take(10102)) return false;
    e.radio = uint8_t(U32("radio", e.radio, 255));
    // With the limit 1, a check box takes 0 or 1.
    e.check1 = U32("check1", e.check1, 1) != 0;
    e.check2 = U32("check2", e.check2, 1) != 0;
    e.number1 = U32("number1", e.number1);
    e.number2 = U32("number2", e.number2);
    e.combo1 = uint8_t(U32("combo1", e.combo1, 255));
    e.combo2 = uint8_t(U32("combo2", e.combo2, 255));
    return true;
  }
  bool AskTraceCount(uint32_t& count, uint32_t& kind) override {
    if (!Take(10103)) return false;
    count = U32("count", count, 255);
    kind = U32("kind", kind, 255);
    return true;
  }
  bool AskTraceValue(uint32_t, uint32_t, uint32_t& value) override {
    if (!Take(10104)) return false;
    value = U32("value", value, 65535);
    return true;
  }
  bool AskMeasurement(int32_t& value) override {
    if (!Take(10105)) return false;
    for (const auto& [name, text] : taken_)
      if (name == "value") value = text == "off" ? -1 : int32_t(U32("value", 0, 65535));
    return true;
  }

 private:
  // Reports the question, then decides between OK and cancel. Every Ask method calls it first,
  // since U32 reads from taken_, which is filled here.
  bool Take(int id) {
    std::cout << "asked " << id << "\n";
    taken_.clear();
    // Another dialog's ID cancels that dialog but leaves the answer armed. After "asker ok 10103
    // count=5", a question 10101 is cancelled and a later 10103 still gets the 5.
    if (pending_.empty() || id != id_) return false;
    // The swap also empties pending_, so an answer serves once.
    taken_.swap(pending_);
    return true;
  }
  // Looks up the first field with this name. A missing field gives the fallback silently; one that
  // does not parse within the limit is reported as "bad" and gives the fallback too.
  uint32_t U32(const char* name, uint32_t fallback, uint64_t largest = 0xFFFFFFFFu) {
    for (const auto& [n, text] : taken_) {
      if (n != name) continue;
      uint64_t v = 0;
      if (!ParseDialogNumber(text, largest, v)) {
        std::cout << "bad " << name << " " << text << "\n";
        return fallback;
      }
      return uint32_t(v);
    }
    return fallback;
  }
  // Has a meaning only while pending_ is not empty.
  int id_ = 0;
  std::vector<std::pair<std::string, std::string>> pending_, taken_;
};

// The device's events while "devtrace on".
class LineTrace : public DeviceTrace {
 public:
  // Atomic, so the flag may be switched by the script while a device reports from another thread.
  std::atomic<bool> on{false};
  void Event(const char* what, long value) override {
    if (!on) return;
    const std::string w = what;
    // These three events carry a number worth showing; for the others the value is left out.
    if (w == "write" || w == "sleep" || w == "receive")
      std::cout << "dev " << w << " " << value << "\n";
    else
      std::cout << "dev " << w << "\n";
  }
};

class Probe {
 public:
  Probe() {
    kzframe::InstallHostTables(host_.Tables());
    kzemu::InstallReplyDecoder();
    // "$$debug" links answer from the debug device's emulator model.
    DeviceContext c = CurrentDeviceContext();
    c.simulator = &model_;
    c.trace = &trace_;
    SetDeviceContext(c);
  }

  // Blank lines and those whose first word starts with "#" are skipped without an echo. If Verb
  // throws, Report is not reached for that line.
  void Line(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '#') return;
    std::cout << "> " << line << "\n";
    Verb(w);
    Report();
  }

 private:
  // The index counts from 0 with the verb as word 0, while the message counts from 1: "timeout
  // abc" complains about word 2.
  int64_t Num(const std::vector<std::string>& w, size_t i) {
    int64_t v = 0;
    if (i >= w.size() || !ParseNumber(w[i], v)) throw BadUse{"'" + w[0] + "' needs a number at word " + std::to_string(i + 1)};
    return v;
  }
  std::vector<uint8_t> Bytes(const std::vector<std::string>& w, size_t from) {
    std::vector<uint8_t> out;
    for (size_t i = from; i < w.size(); ++i) {
      int64_t v = 0;
      // Words of one or two characters are hexadecimal without a prefix, longer ones follow
      // ParseNumber. So "10" is 16, "0x10" is 16 as well, "100" is decimal 100, and "300" is
      // refused as above 255.
      const std::string word = w[i].size() <= 2 ? "0x" + w[i] : w[i];
      if (!ParseNumber(word, v) || v < 0 || v > 255) throw BadUse{"'" + w[i] + "' is not a byte"};
      out.push_back(static_cast<uint8_t>(v));
    }
    return out;
  }
  // The limits include the verb itself, so a verb with no arguments has 1 and 1.
  void Need(const std::vector<std::string>& w, size_t least, size_t most) {
    if (w.size() < least || w.size() > most) throw BadUse{"wrong number of words for '" + w[0] + "'"};
  }
  static void Result(int r) { std::cout << "result " << r << "\n"; }
  std::unique_ptr<TransMessage> Message(const std::vector<uint8_t>& bytes, int64_t capacity) {
    // Checked before the copy below, because sendBytes has a fixed size.
    if (bytes.size() > static_cast<size_t>(kMessageBytes)) throw BadUse{"request too long"};
    auto m = std::make_unique<TransMessage>();
    m->sendLength = static_cast<int32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), m->sendBytes);
    // Carries the room for the reply on the way in; after a successful receive, Reply reads the
    // same field as the number of bytes that came.
    m->receiveLength = static_cast<int32_t>(capacity);
    return m;
  }
  // Call it only after a result of 0, when receiveLength is the length of a real reply.
  static void Reply(const TransMessage& m) {
    std::cout << "reply" << (m.receiveLength ? " " : "") << Hex(m.receiveBytes, static_cast<size_t>(m.receiveLength))
              << "\n";
  }

  // Each branch checks its word count before it reads the words. Library codes go to Result, and
  // the errors behind them are printed later by Report.
  void Verb(const std::vector<std::string>& w) {
    const std::string& v = w[0];
    if (v == "open") {
      if (w.size() < 2) throw BadUse{"open needs a kind"};
      if (w[1] == "rs") {
        Need(w, 5, 5);
        Result(TransOpenRS(w[2].c_str(), static_cast<uint32_t>(Num(w, 3)), static_cast<int32_t>(Num(w, 4))));
      } else if (w[1] == "lan") {
        Need(w, 3, 3);
        Result(TransOpenLAN(w[2].c_str()));
      } else if (w[1] == "usb") {
        Need(w, 4, 4);
        Result(TransOpenUSB(w[2].c_str(), static_cast<uint32_t>(Num(w, 3))));
      } else {
        throw BadUse{"unknown link kind '" + w[1] + "'"};
      }
    } else if (v == "asker") {
      if (w.size() == 2 && w[1] == "cancel") {
        asker_.Cancel();
      } else if (w.size() >= 3 && w[1] == "ok") {
        // The fields begin at word 3 and may be none, which answers OK and changes nothing.
        asker_.Answer(static_cast<int>(Num(w, 2)), std::vector<std::string>(w.begin() + 3, w.end()));
      } else {
        throw BadUse{"asker takes 'cancel' or 'ok ID NAME=VALUE...'"};
      }
    } else if (v == "dialogshot") {
      // A picture of a debug device dialog from the aids' build of
      // commdlg.so (proberoot/bin beside this program), which has the
      // pictures the shipped module lacks.
      Need(w, 4, 4);
      if (w[2] != "en" && w[2] != "ja") throw BadUse{"dialogshot takes en or ja"};
      // Found through the program's own location, so the script can be run from any folder.
      std::string aids = kzsys::program_path();
      aids = aids.substr(0, aids.rfind('/'));
      // The module keeps the Qt application it makes: it is never unloaded.
      void* dialogs = dlopen((aids + "/proberoot/bin/commdlg.so").c_str(), RTLD_NOW);
      if (!dialogs) throw BadUse{"no proberoot/bin/commdlg.so beside commprobe"};
      using Shot = int (*)(int, int, const char*);
      const auto shot = reinterpret_cast<Shot>(dlsym(dialogs, "CommDlgShot"));
      if (!shot) throw BadUse{"commdlg.so has no CommDlgShot"};
      // The language is passed as a number: 1 for Japanese, 0 for English.
      Result(shot(static_cast<int>(Num(w, 1)), w[2] == "ja", w[3].c_str()));
    } else if (v == "dialogchecks") {
      // The check boxes of a debug device dialog, "check ID TEXT" each.
      Need(w, 3, 3);
      if (w[2] != "en" && w[2] != "ja") throw BadUse{"dialogchecks takes en or ja"};
      std::string aids = kzsys::program_path();
      aids = aids.substr(0, aids.rfind('/'));
      void* dialogs = dlopen((aids + "/proberoot/bin/commdlg.so").c_str(), RTLD_NOW);
      if (!dialogs) throw BadUse{"no proberoot/bin/commdlg.so beside commprobe"};
      using Texts = int (*)(int, int, char*, int);
      const auto texts = reinterpret_cast<Texts>(dlsym(dialogs, "CommDlgCheckTexts"));
      if (!texts) throw BadUse{"commdlg.so has no CommDlgCheckTexts"};
      std::vector<char> buffer(8192);
      // The size goes along with the buffer, and a negative result means that there is nothing to
      // list.
      const int n = texts(static_cast<int>(Num(w, 1)), w[2] == "ja", buffer.data(), int(buffer.size()));
      if (n < 0) throw BadUse{"dialog " + w[1] + " has no check boxes to list"};
      // The module gives all the texts in one string, one to a line.
      std::istringstream lines(std::string(buffer.data()));
      for (std::string line; std::getline(lines, line);) std::cout << "check " << line << "\n";
    } else if (v == "close") {
      Need(w, 1, 1);
      Result(TransCloseDevice());
    } else if (v == "timeout") {
      Need(w, 1, 2);
      // With a number the verb sets the value and prints the result code; alone it prints the
      // value in force. "writelength" follows the same pattern.
      if (w.size() == 2)
        Result(TransSetTimeOut(static_cast<uint32_t>(Num(w, 1))));
      else
        std::cout << "timeout " << TransGetTimeOut() << "\n";
    } else if (v == "format") {
      Need(w, 2, 2);
      TransSetLinkFormat(static_cast<int32_t>(Num(w, 1)));
    } else if (v == "protocol") {
      Need(w, 2, 2);
      TransSetLinkProtocol(static_cast<int32_t>(Num(w, 1)));
    } else if (v == "linkid") {
      Need(w, 2, 2);
      Result(TransSetLinkId(static_cast<uint32_t>(Num(w, 1))));
    } else if (v == "exchange") {
      if (w.size() < 2) throw BadUse{"exchange needs a capacity"};
      // Word 1 is the room for the reply and the request starts at word 2: "exchange 64 01 02"
      // sends two bytes and takes up to 64 back.
      auto m = Message(Bytes(w, 2), Num(w, 1));
      const int r = TransExchange(*m);
      Result(r);
      if (r == 0) Reply(*m);
    } else if (v == "send") {
      // Held in a member and not in a local, so that the message stays alive for the "poll",
      // "receive" and "cancel" lines that follow a send.
      pending_ = Message(Bytes(w, 1), kMessageBytes);
      Result(TransSend(*pending_));
    } else if (v == "poll") {
      Need(w, 1, 1);
      std::cout << "poll " << TransPoll() << "\n";
    } else if (v == "receive") {
      Need(w, 2, 2);
      // The request part is empty; only the capacity matters for a receive.
      auto m = Message({}, Num(w, 1));
      const int r = TransReceive(*m);
      Result(r);
      if (r == 0) Reply(*m);
    } else if (v == "cancel") {
      Need(w, 1, 1);
      Result(TransCancel());
    } else if (v == "kind") {
      Need(w, 1, 1);
      int32_t k = 0;
      TransGetDeviceKind(&k);
      std::cout << "kind " << k << "\n";
    } else if (v == "name") {
      Need(w, 1, 1);
      const char* n = TransGetDeviceName();
      // A null name is printed as "-", since streaming a null character pointer is undefined.
      std::cout << "name " << (n ? n : "-") << "\n";
    } else if (v == "blocklengths") {
      // Two numbers set both lengths. Any other form must be the bare verb, which Need enforces.
      if (w.size() == 3) {
        Result(TransSetBlockLengths(static_cast<uint32_t>(Num(w, 1)), static_cast<uint32_t>(Num(w, 2))));
      } else {
        Need(w, 1, 1);
        uint32_t s = 0, r = 0;
        TransGetBlockLengths(&s, &r);
        std::cout << "blocklengths " << s << " " << r << "\n";
      }
    } else if (v == "framelog") {
      Need(w, 2, 2);
      Result(TransSetFrameLog(static_cast<int32_t>(Num(w, 1))));
    } else if (v == "break" || v == "rts") {
      Need(w, 2, 2);
      if (w[1] != "on" && w[1] != "off") throw BadUse{v + " takes on or off"};
      const bool on = w[1] == "on";
      Result(v == "break" ? (on ? TransBreakOn() : TransBreakOff()) : (on ? TransRtsOn() : TransRtsOff()));
    } else if (v == "raw") {
      const auto bytes = Bytes(w, 1);
      Result(TransWriteRaw(bytes.data(), static_cast<int32_t>(bytes.size())));
    } else if (v == "rawbyte") {
      if (w.size() == 3 && w[1] == "write") {
        // The word count of 3 guarantees exactly one byte, so index 0 exists.
        Result(TransWriteRawByte(Bytes(w, 2)[0]));
      } else if (w.size() == 2 && w[1] == "read") {
        // Preset, because the byte is printed whatever the result code is.
        uint8_t b = 0;
        const int r = TransReadRawByte(&b);
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", b);
        std::cout << "result " << r << " byte " << hex << "\n";
      } else {
        throw BadUse{"rawbyte takes 'write HH' or 'read'"};
      }
    } else if (v == "devtrace") {
      Need(w, 2, 2);
      if (w[1] != "on" && w[1] != "off") throw BadUse{"devtrace takes on or off"};
      trace_.on = w[1] == "on";
    } else if (v == "writelength") {
      Need(w, 1, 2);
      if (w.size() == 2)
        Result(TransSetWriteLength(static_cast<int32_t>(Num(w, 1))));
      else
        std::cout << "writelength " << TransGetWriteLength() << "\n";
    } else if (v == "sleep") {
      Need(w, 2, 2);
      kzsys::system_sleeper().sleep_ms(static_cast<uint32_t>(Num(w, 1)));
    } else if (v == "sequence") {
      Need(w, 1, 1);
      const int32_t s = TransGetSequence();
      // A negative number means no sequence to show and is printed as "-".
      std::cout << "sequence " << (s < 0 ? std::string("-") : std::to_string(s)) << "\n";
    } else if (v == "clock") {
      Need(w, 1, 1);
      std::cout << "clock " << kzsys::monotonic_ms() << "\n";
    } else if (v == "encode") {
      if (w.size() < 5) throw BadUse{"encode needs FORMAT CODING ID SEQ"};
      // The payload starts after the four header words and may be empty.
      const auto bytes = Bytes(w, 5);
      std::vector<uint8_t> frame(kFrameBufferBytes);
      const size_t n = EncodeFrame(static_cast<int32_t>(Num(w, 1)), Num(w, 2) != 0, static_cast<uint8_t>(Num(w, 3)),
                                   static_cast<uint8_t>(Num(w, 4)), bytes.data(), bytes.size(), frame.data(), frame.size());
      // Prints the n bytes that were produced, not the whole buffer.
      std::cout << "frame " << Hex(frame.data(), n) << "\n";
    } else if (v == "ack") {
      Need(w, 3, 3);
      uint8_t frame[16];
      const size_t n = EncodeAck(static_cast<uint8_t>(Num(w, 1)), static_cast<uint8_t>(Num(w, 2)), frame, sizeof frame);
      std::cout << "frame " << Hex(frame, n) << "\n";
    } else if (v == "decode") {
      if (w.size() < 7) throw BadUse{"decode needs FORMAT PROTOCOL CODING ID SEQ CAP"};
      // Plays the given bytes as if they came from a device, so that a reply frame can be decoded
      // without an open link.
      testing::ByteDevice device(Bytes(w, 7));
      auto layer = std::make_unique<LinkLayer>();
      // Coding, link ID and sequence are state that a running link would hold; they must be in
      // place before ReceiveReply is called.
      layer->binary = Num(w, 3) != 0;
      layer->linkId = static_cast<uint8_t>(Num(w, 4));
      layer->sequence = static_cast<uint8_t>(Num(w, 5));
      auto m = Message({}, Num(w, 6));
      const int r = layer->ReceiveReply(device, *m, static_cast<int32_t>(Num(w, 1)), static_cast<int32_t>(Num(w, 2)));
      Result(r);
      if (r == 0) Reply(*m);
    } else if (v == "short") {
      Need(w, 4, 4);
      Result(IceSendShort(static_cast<uint32_t>(Num(w, 1)), static_cast<int32_t>(Num(w, 2)), static_cast<int32_t>(Num(w, 3))));
    } else if (v == "linkmode") {
      LinkMode(w);
    } else if (v == "checkreply") {
      if (w.size() < 2) throw BadUse{"checkreply needs a result"};
      auto reply = std::make_unique<TransMessage>();
      const auto bytes = Bytes(w, 2);
      std::copy(bytes.begin(), bytes.end(), reply->receiveBytes);
      Result(kzframe::CheckReply(static_cast<int32_t>(Num(w, 1)), reply->receiveBytes));
    } else if (v == "chip") {
      Need(w, 2, 2);
      const int r = kzemu::SetChipClass(static_cast<uint32_t>(Num(w, 1)));
      Result(r);
      // The cast makes the model byte print as a character and not as a number.
      if (r == 0) std::cout << "chip " << kzemu::GetChipId() << " model " << static_cast<char>(kzemu::ModelByte()) << "\n";
    } else if (v == "blocksizes") {
      Need(w, 2, 2);
      kzemu::ApplyBlockSizes(static_cast<int32_t>(Num(w, 1)));
      uint32_t s = 0, r = 0;
      // Reads the sizes back from the library, which shows what the call above really set.
      ReadComNumber(&s, &r);
      std::cout << "blocksizes " << s << " " << r << "\n";
    } else {
      throw BadUse{"unknown verb '" + v + "'"};
    }
  }

  // The bare verb prints the state. "codes" registers two numbers and has no result line, while
  // "protocol" and "format" print the code they get.
  void LinkMode(const std::vector<std::string>& w) {
    if (w.size() == 1) {
      const LinkModeState s = GetLinkModeState();
      std::cout << "linkmode protocol " << s.monitorProtocol << " format " << s.monitorCommFormat << " nibble "
                << s.modeNibble << " pcap " << s.protocolCapability << " fcap " << s.formatCapability << "\n";
    } else if (w[1] == "codes") {
      Need(w, 4, 4);
      RegisterLinkModeCodes(static_cast<int32_t>(Num(w, 2)), static_cast<int32_t>(Num(w, 3)));
    } else if (w[1] == "protocol") {
      Need(w, 3, 3);
      Result(SetMonitorProtocol(static_cast<int32_t>(Num(w, 2))));
    } else if (w[1] == "format") {
      Need(w, 3, 3);
      Result(SetMonitorCommFormat(static_cast<int32_t>(Num(w, 2))));
    } else {
      throw BadUse{"unknown linkmode word '" + w[1] + "'"};
    }
  }

  // Runs after each verb: first the errors with their optional text and value, then the output
  // lines. Other entries of the host's log are passed over.
  void Report() {
    for (const auto& e : host_.Errors()) {
      std::cout << "error " << e.code;
      if (e.hasText) std::cout << " text " << e.text;
      if (e.hasValue) {
        char v[16];
        std::snprintf(v, sizeof v, "0x%08X", e.value.low);
        std::cout << " value " << v;
      }
      std::cout << "\n";
    }
    for (const std::string& entry : host_.Log()) {
      const std::string head = "outputLine(";
      // Strips the "outputLine(" at the front and the ")" at the end: "outputLine(hi)" has 14
      // characters and the head 11, so 14 - 11 - 1 = 2 are kept, "hi". The size test keeps that
      // subtraction from going below zero.
      if (entry.rfind(head, 0) == 0 && entry.size() > head.size())
        std::cout << "output " << Escaped(entry.substr(head.size(), entry.size() - head.size() - 1)) << "\n";
    }
    // What was shown is dropped: each verb reports its own.
    host_.ClearErrors();
    host_.ClearLog();
    // Flushed per verb, so the output up to here is not lost if a later call crashes or hangs.
    std::cout.flush();
  }

  kzframe::testing::FakeHost host_;
  LineTrace trace_;
  // Must stay declared before model_, which is given its address when it is constructed.
  ScriptAsker asker_;
  DebugDeviceModel model_{&asker_};
  // The message of the last "send". It is freed with the Probe, and main closes the device before
  // that.
  std::unique_ptr<TransMessage> pending_;
};

}  // namespace

// Handles the options in their order, then runs the script to its end or to the first bad line.
// Status 2 covers wrong options, an unreadable script and bad script lines.
int main(int argc, char** argv) {
  std::string script;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--root" && i + 1 < argc) {
      // The tool root of the programs the script names (the library needs
      // none of its own).
      setenv("KVTOOL", argv[++i], 1);
    } else if (a == "--policy" && i + 1 < argc) {
      // Takes effect during option parsing, hence before the Probe exists and before any device
      // can be opened.
      const std::string p = argv[++i];
      if (p == "backend") TransSetPolicy(BackEndPolicy());
      else if (p == "tgtboot") TransSetPolicy(LoaderPolicy(LoaderVariant::kTgtboot));
      else if (p == "boardprog") TransSetPolicy(LoaderPolicy(LoaderVariant::kBoardprog));
      else if (p == "lanset") TransSetPolicy(LansetPolicy());
      else {
        std::cerr << "commprobe: --policy takes backend, tgtboot, boardprog or lanset\n";
        return 2;
      }
    } else if (script.empty() && a[0] != '-') {
      script = a;
    } else {
      std::cerr << "commprobe: usage: commprobe [--root KVTOOL] [--policy backend|tgtboot|boardprog|lanset] SCRIPT\n";
      return 2;
    }
  }
  if (script.empty()) {
    std::cerr << "commprobe: usage: commprobe [--root KVTOOL] [--policy backend|tgtboot|boardprog|lanset] SCRIPT\n";
    return 2;
  }
  // Opened before the Probe is built, so a script that cannot be read ends the run with nothing
  // installed.
  std::ifstream in(script);
  if (!in) {
    std::cerr << "commprobe: cannot read " << script << "\n";
    return 2;
  }
  Probe probe;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counts blank and comment lines too, so that the number in an error message matches the line
    // in an editor.
    ++number;
    // Lets scripts with CR LF line ends work, and keeps the CR out of the echo.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      probe.Line(line);
    } catch (const BadUse& bad) {
      // Puts the results of the earlier lines out before the message on the error stream, so they
      // appear in order when both go to one place.
      std::cout.flush();
      std::cerr << "commprobe: " << script << "(" << number << "): " << bad.what << "\n";
      TransCloseDevice();
      return 2;
    }
  }
  // Done while probe is still alive, since the device context points at its trace and its emulator
  // model.
  TransCloseDevice();
  return 0;
}

// The emulator model behind the debug device ("$$debug"): each request frame
// is answered by command byte from a simulated register file and memory;
// the status and measurement commands ask the tester through an Asker
// (dialogs 10100-10105 in a GUI process, Cancel without one).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kzcomm/device.h"

namespace kzcomm {

// A number typed into a dialog: blanks trimmed; D' or 0n decimal, Q' octal,
// B' binary, H' or 0x hexadecimal, no prefix hexadecimal. False when it does
// not parse or exceeds the largest value.
bool ParseDialogNumber(const std::string& text, uint64_t largest, uint64_t& value);

// The answers of the six dialogs. Each Ask returns false for Cancel.
struct StatusAnswer {
  int breakChoice = 0;           // combo 10247: entry 1 reports the stop
  uint32_t value = 0;            // text 10206
  std::vector<int> checked;      // ids of the ticked check boxes
  int choice1 = 0, choice2 = 0;  // combos 10200, 10201
  uint8_t byte1 = 0, byte2 = 0;  // texts 10215, 10246
};
// The status reply's bits that the status dialog's check boxes set: the
// box's id, the reply byte and the bit in it, in the order shown.
struct StatusCheckBit {
  int id;
  int byte;
  int bit;
};
inline constexpr StatusCheckBit kStatusCheckBits[] = {
    {10204, 4, 0}, {10205, 4, 1}, {10207, 4, 3}, {10209, 4, 4}, {10211, 4, 6}, {10213, 3, 0}, {10217, 3, 2},
    {10219, 3, 3}, {10221, 3, 5}, {10223, 3, 6}, {10225, 3, 7}, {10227, 6, 2}, {10229, 7, 0}, {10231, 7, 1},
    {10233, 6, 0}, {10235, 6, 1}, {10238, 6, 3}, {10240, 6, 4}, {10242, 6, 5}, {10244, 6, 6}, {10245, 6, 7}};
struct EntryAnswer {
  uint8_t radio = 0;              // group 10210
  bool check1 = false, check2 = false;  // 10220, 10222
  uint32_t number1 = 0, number2 = 0;    // texts 10224, 10248
  uint8_t combo1 = 0, combo2 = 0;       // 10226, 10201
};
class Asker {
 public:
  virtual ~Asker() = default;
  // 10100: the two values are used whether OK or Cancel ends it.
  virtual bool AskTwoValues(uint32_t& first, uint32_t& second) = 0;
  // 10101: preset with the remembered values.
  virtual bool AskStatus(StatusAnswer& answer) = 0;
  // 10102: entry index of count.
  virtual bool AskEntry(uint32_t index, uint32_t count, EntryAnswer& answer) = 0;
  // 10103: trace entry count and kind.
  virtual bool AskTraceCount(uint32_t& count, uint32_t& kind) = 0;
  // 10104: the value of trace entry index of count, preset.
  virtual bool AskTraceValue(uint32_t index, uint32_t count, uint32_t& value) = 0;
  // 10105: the measurement setting (-1: off).
  virtual bool AskMeasurement(int32_t& value) = 0;
};
// Cancels every dialog: the headless answer.
class CancelAsker : public Asker {
 public:
  bool AskTwoValues(uint32_t&, uint32_t&) override { return false; }
  bool AskStatus(StatusAnswer&) override { return false; }
  bool AskEntry(uint32_t, uint32_t, EntryAnswer&) override { return false; }
  bool AskTraceCount(uint32_t&, uint32_t&) override { return false; }
  bool AskTraceValue(uint32_t, uint32_t, uint32_t&) override { return false; }
  bool AskMeasurement(int32_t&) override { return false; }
};

class DebugDeviceModel : public DebugSimulator {
 public:
  explicit DebugDeviceModel(Asker* asker = nullptr);
  int Simulate(const uint8_t* frame, int32_t length, uint8_t* reply, int32_t capacity, int32_t& replyLength) override;
  // The reply payload (status byte first) to a request payload; false for an
  // error reply (its status in status).
  bool Answer(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply, uint8_t& status);
  void SetAsker(Asker* asker) { asker_ = asker; }

 private:
  uint8_t* At(uint32_t address);
  bool Status(std::vector<uint8_t>& reply);

  Asker* asker_;
  CancelAsker cancel_;
  uint32_t regs_[24] = {};
  uint8_t order_[24];
  std::unique_ptr<uint8_t[]> areas_[4];
  bool strict_ = true, stopped_ = false;
  uint8_t counter_ = 0;
  uint8_t remembered1_ = 0, remembered2_ = 0;
  uint32_t rememberedValue_ = 0;
  int32_t measurement_ = -1;
};

}  // namespace kzcomm

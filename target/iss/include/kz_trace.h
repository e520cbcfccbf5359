// The simulator's execution trace: a ring of 1001 records of 33 words that
// the core fills after each executed instruction (every instruction, or one
// record per new source line), with the state, mode and buffer-full rules
// the trace entries of the interface read and set.
#pragma once
#include <cstdint>
#include <string>

namespace kz::iss {

class Trace {
 public:
  static constexpr uint32_t kRecords = 1001;
  static constexpr uint32_t kWords = 33;
  enum State : uint32_t { kInitial = 1, kTracing = 2, kStopped = 3 };

  // Line look-up of the debugger: 1 and the line's number and file when the
  // address has line information.
  using FindLineFn = int (*)(uint32_t address, uint32_t* line, std::string* file);

  ~Trace();
  void Init();                        // state 1, counts 0, buffer freed
  int SetControl(uint32_t c, uint32_t pc);  // 0, or -1 when the buffer cannot be had (report 264)
  void Clear();
  // Called by the core after an instruction at pc with its bytes; 0 or 912.
  uint32_t Record(uint32_t pc, const uint16_t* words, uint32_t length) {
    if (state != kTracing) return 0;
    return RecordSlow(pc, words, length);
  }
  // Copies up to *count trace records from index (from the oldest) to out.
  void Read(uint32_t index, uint32_t* count, uint32_t* out) const;
  // Search of words 0 by match and mask; see the trace entries.
  void Search(const uint32_t* criteria, uint32_t* result, uint32_t maximum) const;

  uint32_t state = kInitial;
  uint32_t mode = 0;         // 0 every instruction, 2 source lines
  uint32_t bufferFullMode = 0;
  uint32_t writePos = 0, count = 0, oldest = 0;
  FindLineFn findLine = nullptr;
  bool failAllocation = false;  // test aid: the buffer cannot be allocated

 private:
  uint32_t RecordSlow(uint32_t pc, const uint16_t* words, uint32_t length);
  bool SwitchOn(uint32_t pc);
  uint32_t* buffer_ = nullptr;
  uint32_t lastPc_ = 0;
  uint32_t lastLine_ = 0;
  bool haveLine_ = false;
  std::string lastFile_;
};

}  // namespace kz::iss

// emupeer's parallel download channel (--parallel FIFO): the FIFO stands for
// the emulator's printer port. A reader thread keeps the FIFO drained; the
// poll request 0x05 takes the frames that came in before it (DLE STX, the
// address byte, the sequence and the block with DLE doubled, DLE ETX and the
// complemented sum), hands each good frame's block to the model as a
// request and answers: status 0, an error flag, the count of good frames,
// two zero bytes and, with the flag, the first error entry of a block the
// model refused.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace emupeer {

class ParallelChannel {
 public:
  ~ParallelChannel();
  // Opens the FIFO for reading (held open for writing too, so that it never
  // reads as ended) and starts the reader; false when it does not open.
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // A fault on purpose: the poll reports this many frames more (or fewer,
  // not below none) than it took.
  void SetCountSkew(int skew) { skew_ = skew; }
  // The reply to the poll 0x05. answer gets each block and gives the
  // model's reply; log gets each frame ("PRL seq hex" or "PRL BAD").
  using Answer = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& block)>;
  using Log = std::function<void(const char* head, int seq, const std::vector<uint8_t>& bytes)>;
  std::vector<uint8_t> Poll(const Answer& answer, const Log& log);

 private:
  void Drain();  // under lock_
  int fd_ = -1, stop_[2] = {-1, -1}, skew_ = 0;
  std::mutex lock_;
  std::vector<uint8_t> in_;
  std::thread reader_;
};

}  // namespace emupeer

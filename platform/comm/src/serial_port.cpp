// The serial port: termios set-up, reads and writes with poll() deadlines,
// purge and the line controls.
#include "kzcomm/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace kzcomm {

// Sets a terminal to raw mode and moves bytes through a non-blocking descriptor, so waits happen
// in poll() with the time left to a deadline. Reads pass through a read-ahead buffer that ReadByte
// fills and hands out byte by byte, and that Open, Close and both purges empty. An eventfd lets
// another thread end a wait in ReadByte. Break and RTS calls go to the LineControl chosen at
// construction.
int LineControl::SetBreak(int fd, bool on) {
  return ioctl(fd, on ? TIOCSBRK : TIOCCBRK) == 0 ? 0 : -1;
}

int LineControl::SetRts(int fd, bool on) {
  int bits = TIOCM_RTS;
  return ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0 ? 0 : -1;
}

LineControl& SystemLineControl() {
  static LineControl lines;
  return lines;
}

bool IsAcceptedBaud(uint32_t baud) {
  switch (baud) {
    case 0: case 4800: case 9600: case 19200: case 38400: case 56000:
    case 57600: case 115200: case 128000: case 256000:
      return true;
    default:
      return false;
  }
}

// The port keeps plain pointers and deletes neither object, so a caller's lines and clock must
// outlive it.
SerialPort::SerialPort(LineControl* lines, kzsys::Clock* clock)
    : lines_(lines ? lines : &SystemLineControl()), clock_(clock ? clock : &kzsys::system_clock()) {}

SerialPort::~SerialPort() { Close(); }

int SerialPort::Open(const std::string& path, uint32_t baud, const LineSettings& line) {
  if (fd_ >= 0 || !IsAcceptedBaud(baud)) return 10;
  if (baud == 0) baud = 9600;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 10;
  termios t{};
  // Not shared: a second opener of the same port is refused.
  if (!isatty(fd) || tcgetattr(fd, &t) != 0 || ioctl(fd, TIOCEXCL) != 0) {
    ::close(fd);
    return 10;
  }
  cfmakeraw(&t);
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  if (line.hardwareHandshake) t.c_cflag |= CRTSCTS;
  t.c_iflag &= ~(IXON | IXOFF | IXANY | IGNPAR | PARMRK);
  // With IGNPAR and PARMRK off, a byte the driver reports with a parity or framing error is read
  // as 0, not dropped or marked.
  t.c_iflag |= INPCK;
  t.c_cc[VMIN] = 1;  // with O_NONBLOCK: an empty read is EAGAIN, 0 is a hang-up
  t.c_cc[VTIME] = 0;
  if (line.setXonXoffCharacters) {
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
  }
  // The speed goes last: t still carries the speed read from the port, and applying it afterwards
  // would undo the new one.
  if (tcsetattr(fd, TCSANOW, &t) != 0 || !SetTerminalSpeed(fd, baud)) {
    ::close(fd);
    return 10;
  }
  tcflush(fd, TCIOFLUSH);
  // A failed eventfd leaves wake_ at -1 and the port still opens; reads then end only by data,
  // error or deadline.
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  fd_ = fd;
  baud_ = baud;
  ahead_pos_ = ahead_count_ = 0;
  hung_up_ = false;
  return 0;
}

void SerialPort::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (wake_ >= 0) ::close(wake_);
  wake_ = -1;
  ahead_pos_ = ahead_count_ = 0;
}

int SerialPort::Write(const uint8_t* data, size_t length, uint32_t timeout_ms) {
  if (fd_ < 0) return 11;
  const uint64_t deadline = clock_->now_ms() + timeout_ms;
  size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(fd_, data + done, length - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    const uint64_t now = clock_->now_ms();
    if (now >= deadline) break;
    pollfd p{fd_, POLLOUT, 0};
    if (poll(&p, 1, static_cast<int>(deadline - now)) < 0 && errno != EINTR) break;
  }
  // A partial write counts as success: 3 of 10 bytes sent by the deadline gives 0, and the caller
  // does not learn the count.
  return done > 0 || length == 0 ? 0 : 11;
}

int SerialPort::ReadByte(uint8_t& out, uint32_t timeout_ms) {
  if (fd_ < 0) return 17;
  // Bytes read ahead are served without a system call: a read that brings 5 bytes also answers the
  // next four calls.
  if (ahead_pos_ == ahead_count_) {
    ahead_pos_ = ahead_count_ = 0;
    const uint64_t deadline = clock_->now_ms() + timeout_ms;
    for (;;) {
      // Reading comes before polling, so a waiting byte is taken even with a time-out of 0 or an
      // interrupt pending.
      const ssize_t n = ::read(fd_, ahead_, sizeof ahead_);
      if (n > 0) {
        ahead_count_ = static_cast<size_t>(n);
        break;
      }
      // 0 is the far end of a pseudo-terminal gone; EIO likewise.
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        if (n == 0 || errno == EIO) hung_up_ = true;
        return 17;
      }
      const uint64_t now = clock_->now_ms();
      if (now >= deadline) return 17;
      pollfd p[2] = {{fd_, POLLIN, 0}, {wake_, POLLIN, 0}};
      const int r = poll(p, wake_ >= 0 ? 2 : 1, static_cast<int>(deadline - now));
      if (r < 0 && errno != EINTR) return 17;
      // POLLHUP is not tested here: the next read meets the hang-up and sets hung_up_.
      if (r > 0 && (p[0].revents & (POLLERR | POLLNVAL))) return 17;
      if (r > 0 && wake_ >= 0 && (p[1].revents & POLLIN)) {
        ClearInterrupt();
        return 17;
      }
    }
  }
  out = ahead_[ahead_pos_++];
  return 0;
}

void SerialPort::Interrupt() {
  // The eventfd adds up its signals and one read resets it, so several interrupts before a wait
  // end just one read.
  const uint64_t one = 1;
  if (wake_ >= 0) (void)!::write(wake_, &one, sizeof one);
}

void SerialPort::ClearInterrupt() {
  uint64_t count = 0;
  if (wake_ >= 0) (void)!::read(wake_, &count, sizeof count);
}

void SerialPort::Drain() {
  if (fd_ >= 0) tcdrain(fd_);
}

void SerialPort::PurgeInput() {
  // These bytes have already left the driver, so tcflush alone would let old input through.
  ahead_pos_ = ahead_count_ = 0;
  if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

void SerialPort::Purge() {
  ahead_pos_ = ahead_count_ = 0;
  if (fd_ >= 0) tcflush(fd_, TCIOFLUSH);
}

int SerialPort::BreakOn() { return fd_ < 0 ? -1 : lines_->SetBreak(fd_, true); }
int SerialPort::BreakOff() { return fd_ < 0 ? -1 : lines_->SetBreak(fd_, false); }
int SerialPort::RtsOn() { return fd_ < 0 ? -1 : lines_->SetRts(fd_, true); }
int SerialPort::RtsOff() { return fd_ < 0 ? -1 : lines_->SetRts(fd_, false); }

}  // namespace kzcomm

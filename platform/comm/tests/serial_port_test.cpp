// The serial port against the far end of a pseudo-terminal: set-up, speeds,
// reads and writes with deadlines, line controls and port names.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kzcomm/link_fakes.h"
#include "kzcomm/serial_port.h"
#include "kzsettings/registry.h"
#include "kzsys/clock.h"

namespace {

using kzcomm::SerialPort;

// The master side of a fresh pseudo-terminal and its slave's path.
struct Pty {
  // -1 means there is nothing to close; a test that closes the master itself must put -1 back, or
  // the destructor closes that number again.
  int master = -1;
  std::string path;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The path stays empty when any step fails, which a test can check before it opens the port.
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) path = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  // Waits for n bytes from the port (no time limit of its own: the test's).
  std::vector<uint8_t> Take(size_t n) {
    std::vector<uint8_t> got;
    while (got.size() < n) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, -1) <= 0) break;
      uint8_t b[256];
      // Reads no more than is still missing, so bytes past n stay queued for a later Take: with 9
      // wanted and 4 got, at most 5 are asked for.
      const ssize_t k = read(master, b, n - got.size() < sizeof b ? n - got.size() : sizeof b);
      // An end or error stops the loop, and the caller gets fewer than n bytes, which its
      // comparison then reports.
      if (k <= 0) break;
      got.insert(got.end(), b, b + k);
    }
    return got;
  }
};

// Speed 0 is accepted and runs at 9600; 2400 and below are refused with 10, and the third column
// of those rows is never looked at.
TEST(SerialPort, SpeedsAcceptedAndRefused) {
  struct Case {
    uint32_t baud;
    int result;
    uint32_t runs;
  } cases[] = {{2400, 10, 0},      {1200, 10, 0},      {300, 10, 0},       {0, 0, 9600},
               {4800, 0, 4800},    {115200, 0, 115200}, {56000, 0, 56000},  {128000, 0, 128000},
               {256000, 0, 256000}, {57600, 0, 57600}};
  for (const Case& c : cases) {
    // Each row gets its own terminal, so a speed set by an earlier row cannot make a later one
    // pass.
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    SerialPort port;
    EXPECT_EQ(port.Open(pty.path, c.baud), c.result) << c.baud;
    if (c.result == 0) {
      EXPECT_EQ(kzcomm::GetTerminalSpeed(port.fd()), c.runs) << c.baud;
    }
  }
}

TEST(SerialPort, RawEightBitsNoParityOneStopNoFlowControl) {
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.Open(pty.path, 115200), 0);
  termios t{};
  ASSERT_EQ(tcgetattr(port.fd(), &t), 0);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
  EXPECT_TRUE(t.c_iflag & INPCK);
  // ICRNL would turn a received 0x0D into 0x0A, ISTRIP would cut 0xFF to 0x7F, and IXON would take
  // the stop and start characters out of the data.
  EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(t.c_oflag & OPOST);
}

TEST(SerialPort, BytesCrossBothWaysUnchanged) {
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  const std::vector<uint8_t> out = {0x10, 0x02, 0x0D, 0x0A, 0x11, 0x13, 0x03, 0xFF, 0x00};
  ASSERT_EQ(port.Write(out.data(), out.size(), 1000), 0);
  EXPECT_EQ(pty.Take(out.size()), out);
  ASSERT_EQ(write(pty.master, out.data(), out.size()), static_cast<ssize_t>(out.size()));
  for (uint8_t want : out) {
    uint8_t b = 0;
    ASSERT_EQ(port.ReadByte(b, 5000), 0);
    EXPECT_EQ(b, want);
  }
}

TEST(SerialPort, ReadTimesOutNoSoonerThanItsTime) {
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  // Taken before the call, so the difference covers the whole wait. Only the lower bound is
  // checked, as a busy machine can make it longer.
  const uint64_t start = kzsys::monotonic_ms();
  uint8_t b = 0;
  EXPECT_EQ(port.ReadByte(b, 60), 17);
  EXPECT_GE(kzsys::monotonic_ms() - start, 60u);
}

TEST(SerialPort, ReadFailsWhenTheFarEndIsGone) {
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  uint8_t b = 0;
  EXPECT_EQ(port.ReadByte(b, 10), 17);  // a time-out: the line is still up
  EXPECT_FALSE(port.HungUp());
  // Closing the master hangs up the slave side, which the port still holds open.
  close(pty.master);
  pty.master = -1;
  EXPECT_EQ(port.ReadByte(b, 30000), 17);
  // Told apart from a time-out, so that a wait for a reply can end.
  EXPECT_TRUE(port.HungUp());
}

TEST(SerialPort, PurgeDropsWhatWasReadAhead) {
  Pty pty;
  SerialPort port;
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  const uint8_t first[] = {1, 2, 3};
  ASSERT_EQ(write(pty.master, first, 3), 3);
  uint8_t b = 0;
  ASSERT_EQ(port.ReadByte(b, 5000), 0);
  // Bytes 2 and 3 are still unread here, whether in the port's buffer or the terminal's queue; if
  // either survived, the next ReadByte would not give 9.
  port.Purge();
  const uint8_t later = 9;
  // Written only after the purge, which would otherwise be free to drop it too.
  ASSERT_EQ(write(pty.master, &later, 1), 1);
  ASSERT_EQ(port.ReadByte(b, 5000), 0);
  EXPECT_EQ(b, 9);
}

TEST(SerialPort, LineControlsGoThroughTheSeam) {
  Pty pty;
  kzcomm::testing::SeenLines lines;
  // The port keeps using the seam through this pointer, so lines is declared first and destroyed
  // last.
  SerialPort port(&lines);
  EXPECT_EQ(port.BreakOn(), -1);  // not open: nothing reaches the seam
  ASSERT_EQ(port.Open(pty.path, 9600), 0);
  // A pseudo-terminal has no modem lines; a break it takes and drops.
  EXPECT_EQ(port.RtsOn(), -1);
  EXPECT_EQ(port.RtsOff(), -1);
  EXPECT_EQ(port.BreakOn(), 0);
  EXPECT_EQ(port.BreakOff(), 0);
  // SeenLines records a call before passing it on, so the two refused RTS calls are listed, while
  // the BreakOn made before Open is not.
  EXPECT_EQ(lines.calls, (std::vector<std::string>{"rts on", "rts off", "break on", "break off"}));
}

TEST(PortNames, ComNamesAndTerminalPaths) {
  Pty pty;
  auto& registry = kzsettings::Registry::user();
  // Points COM3 at a terminal that exists only in this test; the COM3 and Com3 rows both expect
  // it, so case does not matter.
  ASSERT_EQ(registry.set(kzsettings::Root::current_user, "Software\\kzsuite\\Comm\\Ports", "COM3",
                         kzsettings::Value::sz(pty.path)),
            kzsettings::Status::ok);
  // COMn maps to the device one lower, so com12 is /dev/ttyS11. A terminal's own path resolves to
  // itself, but /dev/null and /tmp, which exist without being terminals, give 10.
  struct Case {
    std::string name;
    int result;
    std::string path;
  } cases[] = {
      {"COM1", 0, "/dev/ttyS0"},  {"com12", 0, "/dev/ttyS11"}, {"COM3", 0, pty.path},
      {"Com3", 0, pty.path},      {pty.path, 0, pty.path},     {"COM0", 10, ""},
      {"COM", 10, ""},            {"COM1x", 10, ""},           {"LPT1", 10, ""},
      {"/dev/null", 10, ""},      {"/tmp", 10, ""},            {"ttyS0", 10, ""},
      {"", 10, ""},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(kzcomm::ResolvePortName(c.name, path), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(path, c.path) << c.name;
    }
  }
}

}  // namespace

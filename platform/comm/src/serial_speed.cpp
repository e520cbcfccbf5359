// Terminal speeds by number: termios2 with BOTHER carries the speeds that
// the classic Bnnn table lacks (56000, 128000, 256000). The kernel's termios
// header cannot meet the C library's, so this file stands alone.
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cstdint>

namespace kzcomm {

bool SetTerminalSpeed(int fd, uint32_t baud) {
  struct termios2 t {};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag &= ~CBAUD;
  t.c_cflag |= BOTHER;
  t.c_cflag &= ~(CBAUD << IBSHIFT);
  t.c_cflag |= BOTHER << IBSHIFT;
  t.c_ispeed = baud;
  t.c_ospeed = baud;
  return ioctl(fd, TCSETS2, &t) == 0;
}

uint32_t GetTerminalSpeed(int fd) {
  struct termios2 t {};
  return ioctl(fd, TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}

}  // namespace kzcomm

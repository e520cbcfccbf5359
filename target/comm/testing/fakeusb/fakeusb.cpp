// A fake USB transfer library: the Usb calls carried over the stream socket
// that KZ_FAKEUSB names (emupeer --usb serves it). UsbOpen sends the
// product id and waits for the peer's go-ahead; reads wait at most
// KZ_FAKEUSB_TIMEOUT ms (default 30000) and give what one socket read
// brings. KZ_FAKEUSB_LOG, when set, gets one line per call. Built with
// KZ_FAKEUSB_NONE it finds no board at all.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define KZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_fd = -1;
int32_t g_writeLength = 4096;

void Log(const char* format, long a, long b) {
  const char* path = std::getenv("KZ_FAKEUSB_LOG");
  if (!path || !*path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, format, a, b);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

int TimeoutMs() {
  const char* t = std::getenv("KZ_FAKEUSB_TIMEOUT");
  return t && *t ? std::atoi(t) : 30000;
}

int32_t ReadSome(uint8_t* buffer, int32_t length) {
  if (g_fd < 0 || length <= 0) return 0;
  pollfd p{g_fd, POLLIN, 0};
  if (poll(&p, 1, TimeoutMs()) <= 0) return 0;
  const ssize_t n = read(g_fd, buffer, static_cast<size_t>(length));
  return n > 0 ? static_cast<int32_t>(n) : 0;
}
}  // namespace

KZ_EXPORT int32_t UsbOpen(int32_t productId) {
  Log("open %ld%.0ld", productId, 0);
#ifdef KZ_FAKEUSB_NONE
  return -1;
#else
  const char* path = std::getenv("KZ_FAKEUSB");
  if (!path || !*path) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path);
  const uint8_t id[4] = {static_cast<uint8_t>(productId >> 24), static_cast<uint8_t>(productId >> 16),
                         static_cast<uint8_t>(productId >> 8), static_cast<uint8_t>(productId)};
  uint8_t ready = 0;
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || write(fd, id, 4) != 4 ||
      read(fd, &ready, 1) != 1 || ready != 'K') {
    if (fd >= 0) close(fd);
    return -1;
  }
  g_fd = fd;
  return 1;
#endif
}

KZ_EXPORT void UsbClose() {
  if (g_fd >= 0) close(g_fd);
  g_fd = -1;
}

KZ_EXPORT int32_t UsbRead(int32_t, uint8_t* buffer, int32_t length) {
  const int32_t n = ReadSome(buffer, length);
  Log("read %ld -> %ld", length, n);
  return n;
}

KZ_EXPORT int32_t UsbReadDMA(int32_t, uint8_t* buffer, int32_t length) { return ReadSome(buffer, length); }

KZ_EXPORT int32_t UsbWrite(int32_t, const uint8_t* data, int32_t length) {
  if (g_fd < 0) return 0;
  int32_t done = 0;
  while (done < length) {
    const int32_t piece = length - done < g_writeLength ? length - done : g_writeLength;
    const ssize_t n = send(g_fd, data + done, static_cast<size_t>(piece), MSG_NOSIGNAL);
    if (n <= 0) break;
    done += static_cast<int32_t>(n);
  }
  Log("write %ld -> %ld", length, done);
  return done;
}

KZ_EXPORT int32_t UsbSetWriteLen(int32_t length) {
  g_writeLength = length;
  return length;
}

KZ_EXPORT int32_t UsbGetWriteLen() { return g_writeLength; }

// Port names of the link set-up: "COMn" through the registry stand-in, or a
// terminal's own /dev path.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "kzcomm/serial_port.h"
#include "kzsettings/registry.h"

namespace kzcomm {

namespace {

// n of "COMn" (any case, n 1 to 255), else 0.
int ComNumber(const std::string& name) {
  if (name.size() < 4 || name.size() > 6) return 0;
  for (int i = 0; i < 3; ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return 0;
  int n = 0;
  for (size_t i = 3; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n >= 1 && n <= 255 ? n : 0;
}

bool IsTerminal(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool tty = isatty(fd);
  ::close(fd);
  return tty;
}

}  // namespace

int ResolvePortName(const std::string& name, std::string& path) {
  if (const int n = ComNumber(name)) {
    const std::string value = "COM" + std::to_string(n);
    kzsettings::Value v;
    if (kzsettings::Registry::user().get(kzsettings::Root::current_user, "Software\\kzsuite\\Comm\\Ports",
                                         value, v) == kzsettings::Status::ok &&
        v.type == kzsettings::ValueType::sz && !v.data.empty())
      path = v.data;
    else
      path = "/dev/ttyS" + std::to_string(n - 1);
    return 0;
  }
  // Only a terminal under /dev, by a path without "..": nothing else can be
  // named as a port.
  if (name.rfind("/dev/", 0) == 0 && name.find("/../") == std::string::npos && IsTerminal(name)) {
    path = name;
    return 0;
  }
  return 10;
}

}  // namespace kzcomm

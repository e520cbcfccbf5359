// fake_writer: a console tool for the command runner's tests.
//   fake_writer [--gap MS] [--exit N] [--env NAME] [--fds] [--lines N --width W] [--wait-int] [CHUNK...]
// Writes each chunk (escapes \r \n \t \\ \xHH; a chunk starting "2:" goes
// to standard error) flushed, MS ms apart (default 200); then --env writes
// "NAME=VALUE" or "NAME unset", --fds "fds" and its open descriptors, each
// with CR LF; --lines N lines of W-2 letters and CR LF; --wait-int waits
// for SIGINT; the exit status is N.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>
#include <vector>

namespace {

volatile sig_atomic_t g_int = 0;
void on_int(int) { g_int = 1; }

std::string unescape(const char* s) {
  std::string out;
  for (; *s; ++s) {
    if (*s != '\\' || !s[1]) {
      out += *s;
      continue;
    }
    ++s;
    switch (*s) {
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'x': {
        char hex[3] = {s[1], s[1] ? s[2] : char(0), 0};
        out += static_cast<char>(std::strtol(hex, nullptr, 16));
        s += s[1] && s[2] ? 2 : (s[1] ? 1 : 0);
        break;
      }
      default: out += *s;
    }
  }
  return out;
}

void put(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int gap = 200, status = 0;
  long lines = 0, width = 80;
  bool fds = false, wait_int = false;
  std::string env;
  std::vector<std::string> chunks;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--gap") gap = std::atoi(next());
    else if (a == "--exit") status = std::atoi(next());
    else if (a == "--env") env = next();
    else if (a == "--fds") fds = true;
    else if (a == "--lines") lines = std::atol(next());
    else if (a == "--width") width = std::atol(next());
    else if (a == "--wait-int") wait_int = true;
    else chunks.push_back(a);
  }
  if (wait_int) {
    struct sigaction sa {};
    sa.sa_handler = on_int;
    sigaction(SIGINT, &sa, nullptr);
  }
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0 && gap > 0) usleep(static_cast<useconds_t>(gap) * 1000);
    const bool err = chunks[i].rfind("2:", 0) == 0;
    put(err ? 2 : 1, unescape(chunks[i].c_str() + (err ? 2 : 0)));
  }
  if (!env.empty()) {
    const char* v = std::getenv(env.c_str());
    put(1, v ? env + "=" + v + "\r\n" : env + " unset\r\n");
  }
  if (fds) {
    std::string t = "fds";
    DIR* d = opendir("/proc/self/fd");
    const int own = d ? dirfd(d) : -1;
    std::vector<int> list;
    while (dirent* e = d ? readdir(d) : nullptr)
      if (e->d_name[0] != '.' && std::atoi(e->d_name) != own) list.push_back(std::atoi(e->d_name));
    if (d) closedir(d);
    std::sort(list.begin(), list.end());
    for (int f : list) t += " " + std::to_string(f);
    put(1, t + "\r\n");
  }
  if (lines > 0) {
    std::string line;
    for (long k = 0; k < width - 2; ++k) line += static_cast<char>('a' + k % 26);
    line += "\r\n";
    std::string block;
    for (long k = 0; k < lines; ++k) {
      block += line;
      if (block.size() >= 65536) {
        put(1, block);
        block.clear();
      }
    }
    put(1, block);
  }
  if (wait_int)
    while (!g_int) usleep(10000);
  return status;
}

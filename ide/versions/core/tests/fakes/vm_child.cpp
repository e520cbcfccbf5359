// A child program for the runner's tests:
//   vm_child burst N CODE   writes N bytes at once, ends with status CODE
//   vm_child late TEXT      ends with status 3; a process it leaves behind
//                           writes TEXT once it has ended
//   vm_child -V             prints a tool's banner line
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "-V") == 0) {
    std::printf("KZ Family C Compiler Driver V60L01 (2026)\n");
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "burst") == 0) {
    std::string bytes(size_t(std::atoi(argv[2])), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
    if (::write(1, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return 99;
    return std::atoi(argv[3]);
  }
  if (argc == 3 && std::strcmp(argv[1], "late") == 0) {
    int fds[2];
    if (::pipe(fds) != 0) return 99;
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::fork() == 0) {
        // The write end goes with the parent: end of file is its end.
        ::close(fds[1]);
        char c;
        while (::read(fds[0], &c, 1) > 0) {
        }
        if (::write(1, argv[2], std::strlen(argv[2])) < 0) _exit(1);
        _exit(0);
      }
      _exit(0);
    }
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return 3;
  }
  return 2;
}

// A stand-in for the C++ pre-linker in the linker's tests. Its behaviour is
// set by environment variables:
//   FAKE_PRELINK_RECORD  file that receives the arguments (one a line), a
//                        line "--", then the content of the list file named
//                        after -f; written completely before anything else
//   FAKE_PRELINK_WAIT    seconds to sleep after recording (a slow pre-linker)
//   FAKE_PRELINK_EXIT    exit code (default 0)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string read_all(const char* path) {
  std::string text;
  if (std::FILE* fp = std::fopen(path, "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) text.append(buf, n);
    std::fclose(fp);
  }
  return text;
}

void record(const char* target, int argc, char** argv) {
  std::string text;
  const char* list = nullptr;
  for (int i = 0; i < argc; ++i) {
    text += argv[i];
    text += '\n';
    if (i > 0 && std::string(argv[i - 1]) == "-f") list = argv[i];
  }
  text += "--\n";
  if (list) text += read_all(list);
  std::string temp = std::string(target) + ".part";
  if (std::FILE* fp = std::fopen(temp.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), fp);
    std::fclose(fp);
    std::rename(temp.c_str(), target);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* target = std::getenv("FAKE_PRELINK_RECORD")) record(target, argc, argv);
  if (const char* wait = std::getenv("FAKE_PRELINK_WAIT")) sleep(static_cast<unsigned>(std::atoi(wait)));
  int code = 0;
  if (const char* exit_code = std::getenv("FAKE_PRELINK_EXIT")) code = std::atoi(exit_code);
  if (code == 0)
    std::printf("PRELINKER COMPLETED FOUND NO ERROR\n");
  else
    std::printf("PRELINKER COMPLETED FOUND 1 ERROR\n");
  return code;
}

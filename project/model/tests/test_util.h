// Helpers of the project model's tests: a recording message box, a scratch
// folder, file reading and writing.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kzprj/message.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"

namespace kzprj::test {

class RecordingUi : public MessageUi {
 public:
  struct Box {
    std::string text;  // CP932
    int style, help;
  };
  RecordingUi() { previous_ = SetMessageUi(this); }
  ~RecordingUi() override { SetMessageUi(previous_); }
  int show(const std::string& text, int style, int help) override {
    boxes.push_back({text, style, help});
    if (answers.empty()) return (style & 0xF) == kMbYesNo || (style & 0xF) == kMbYesNoCancel ? kIdYes : kIdOk;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  void output(const std::string& text) override { lines.push_back(text); }
  // The six-character codes of the boxes, in order.
  std::vector<std::string> codes() const {
    std::vector<std::string> c;
    for (const auto& b : boxes) c.push_back(b.text.substr(0, 6));
    return c;
  }
  std::vector<Box> boxes;
  std::vector<std::string> lines;
  std::deque<int> answers;

 private:
  MessageUi* previous_;
};

// Routes the option model's messages to the recording box too.
class ScopedModelHost {
 public:
  ScopedModelHost() { previous_ = kzopt::set_host(&host_); }
  ~ScopedModelHost() { kzopt::set_host(previous_); }

 private:
  ModelHost host_;
  kzopt::Host* previous_;
};

class TempDir {
 public:
  TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/prjXXXXXX";
    char* d = ::mkdtemp(t.data());
    path_ = d ? d : "";
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& native() const { return path_; }
  // The folder as a path text ending with "\".
  std::string win() const { return kzsys::from_native(path_) + "\\"; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string read(const std::string& native) {
  std::ifstream f(native, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
inline void write(const std::string& native, const std::string& text) {
  std::ofstream f(native, std::ios::binary);
  f << text;
}
inline std::string utf8_of(const std::string& cp932) {
  std::string out;
  kzsys::sjis_to_utf8(cp932, out);
  return out;
}
inline std::string sjis(const char* utf8) {
  std::string out;
  kzsys::utf8_to_sjis(utf8, out);
  return out;
}

}  // namespace kzprj::test

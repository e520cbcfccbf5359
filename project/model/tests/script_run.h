// The script runner of the aid tests: a script with "$D" (the scratch
// folder) and "$CSV" (the tool root's chip list) replaced, run by
// build/aids/prjmodel run with the given arguments before it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kzsys/process.h"
#include "test_util.h"

namespace kzprj {

struct Output {
  int status;
  std::string out, err, d;
  bool has(const std::string& line) const { return ("\n" + out).find("\n" + line + "\n") != std::string::npos; }
  bool contains(const std::string& text) const { return out.find(text) != std::string::npos; }
  // The output lines after the echo of the line that starts with cmd.
  std::vector<std::string> after(std::string cmd) const {
    if (size_t p = cmd.find("$D"); p != std::string::npos) cmd.replace(p, 2, d);
    std::vector<std::string> lines, got;
    std::string l;
    for (char c : out) {
      if (c == '\n') {
        lines.push_back(l);
        l.clear();
      } else {
        l += c;
      }
    }
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind("> " + cmd, 0) == 0) {
        for (size_t j = i + 1; j < lines.size() && lines[j].rfind("> ", 0) != 0; ++j) got.push_back(lines[j]);
        break;
      }
    return got;
  }
};

inline std::string root() { return std::string(std::getenv("KZ_AIDS")) + "/../kvtool"; }

class ScriptTest : public ::testing::Test {
 protected:
  Output script(std::string text, const std::vector<std::string>& answers = {}) const {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"$CSV", root() + "/lib/604/604.csv"},
                                   {"$D", dir.native()}})
      for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
    test::TempDir scratch;
    const std::string file = scratch.file("s.scr");
    test::write(file, text);
    std::vector<std::string> argv{std::string(std::getenv("KZ_AIDS")) + "/prjmodel", "run"};
    for (const auto& a : answers) {
      // "-old-options=FILE" passes that option, anything else an answer.
      if (a.rfind("-old-options=", 0) == 0) {
        argv.push_back("-old-options");
        argv.push_back(a.substr(13));
        continue;
      }
      argv.push_back("-answer");
      argv.push_back(a);
    }
    argv.push_back(file);
    kzsys::ProcessOptions opts;
    opts.stdout_path = scratch.file("out");
    opts.stderr_path = scratch.file("err");
    opts.env = {"KVTOOL=" + root(), "KZSUITE_REGISTRY=" + dir.file("registry")};
    Output r;
    r.status = kzsys::run_process(argv, opts);
    r.out = test::read(opts.stdout_path);
    r.err = test::read(opts.stderr_path);
    r.d = dir.native();
    return r;
  }
  std::string file(const std::string& name) const { return dir.file(name); }
  test::TempDir dir;
};

}  // namespace kzprj

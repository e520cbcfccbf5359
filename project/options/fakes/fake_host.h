// A recording host for tests of the option model and its users: message
// boxes answered from a script, output lines kept, modes, environment,
// option directory and tool root set by the test, command runs recorded.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kzopt/host.h"

namespace kzopt {

class FakeHost : public Host {
 public:
  struct Box {
    int id;
    std::string text;  // before + string text + after (CP932)
    bool to_output;
    int style;
  };
  FakeHost();
  ~FakeHost() override;

  int message_box(int string_id, const std::string& before, const std::string& after, bool to_output,
                  int style) override;
  void display_string(const std::string& text, int kind) override;
  void display_color_string(const std::string& text, uint32_t colour) override;
  int can_save_file(const std::string& path) override;
  int exec_redirect_file(const std::string& command, const std::string& out_file) override;
  std::string update_build_info(int kind, const std::string& source) override;
  int manager_mode(int n) override;
  std::string env_value(const std::string& name) override;
  bool begin_execution(int kind) override;
  void end_execution() override;
  std::string option_directory() override;
  std::string tool_root() override;

  // Message codes ("E4134W") of the boxes shown, in order.
  std::vector<std::string> codes() const;

  std::vector<Box> boxes;
  std::deque<int> answers;  // next buttons; empty: kIdCancel (kIdOk for OK boxes)
  // Called before a box returns (a test can mend the file between tries).
  std::function<void(const Box&)> on_box;
  std::vector<std::string> output;
  std::map<int, int> modes;
  std::map<std::string, std::string> env;
  std::string option_dir;
  std::string root;  // native tool root; empty: the real one
  std::string build_info;
  bool busy = false;
  int executions = 0;
  std::vector<std::pair<std::string, std::string>> runs;
  // Writes the output of a run (the command and the out file given).
  std::function<int(const std::string&, const std::string&)> run;
  bool real_can_save = true;
  int can_save_result = 0;

 private:
  Host* previous_;
};

}  // namespace kzopt

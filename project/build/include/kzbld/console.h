// The console side of the common services for a headless build: output
// window lines on standard output (UTF-8, CR LF as LF), children started
// from argument vectors with their output shown line by line while they
// run, a stop that ends the running child's process group, and the tool
// environment, modes and execution state answered from the settings.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>

#include "kzbld/build.h"
#include "kzopt/host.h"

namespace kzbld {

class ConsoleHost : public kzopt::Host {
 public:
  ConsoleHost(CManSetting& settings, ExecutionState& state, std::string toolRoot);

  void display_string(const std::string& text, int kind) override;
  void display_color_string(const std::string& text, uint32_t colour) override;
  int exec_command(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
                   const std::string& out_file, bool show) override;
  void stop_command() override;
  int manager_mode(int n) override;
  std::string env_value(const std::string& name) override;
  bool begin_execution(int kind) override;
  void end_execution() override;
  std::string tool_root() override { return root_; }
  std::string option_directory() override;

  // Called once a child has started (its number from 1).
  std::function<void(int)> onStarted;
  int started() const { return started_; }

 private:
  CManSetting& settings_;
  ExecutionState& state_;
  std::string root_;
  pid_t running_ = -1;
  int started_ = 0;
  std::string partial_;
};

}  // namespace kzbld

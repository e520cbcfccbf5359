#include "fake_host.h"

namespace kzopt {

FakeHost::FakeHost() { previous_ = set_host(this); }
FakeHost::~FakeHost() { set_host(previous_); }

int FakeHost::message_box(int string_id, const std::string& before, const std::string& after, bool to_output,
                          int style) {
  Box b{string_id, before + (string_id ? message_text(string_id) : std::string()) + after, to_output, style};
  boxes.push_back(b);
  if (on_box) on_box(b);
  if (to_output) {
    output.push_back(b.text + "\r\n");
    return 0;
  }
  if (!answers.empty()) {
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  return (style & 0xF) == kMbOk ? kIdOk : kIdCancel;
}

void FakeHost::display_string(const std::string& text, int) { output.push_back(text); }
void FakeHost::display_color_string(const std::string& text, uint32_t) { output.push_back(text); }

int FakeHost::can_save_file(const std::string& path) {
  return real_can_save ? Host::can_save_file(path) : can_save_result;
}

int FakeHost::exec_redirect_file(const std::string& command, const std::string& out_file) {
  runs.emplace_back(command, out_file);
  return run ? run(command, out_file) : -1;
}

std::string FakeHost::update_build_info(int, const std::string&) { return build_info; }

int FakeHost::manager_mode(int n) {
  auto it = modes.find(n);
  return it == modes.end() ? 0 : it->second;
}

std::string FakeHost::env_value(const std::string& name) {
  auto it = env.find(name);
  return it == env.end() ? std::string() : it->second;
}

bool FakeHost::begin_execution(int) {
  if (busy) return false;
  busy = true;
  ++executions;
  return true;
}

void FakeHost::end_execution() { busy = false; }

std::string FakeHost::option_directory() { return option_dir; }

std::string FakeHost::tool_root() { return root.empty() ? Host::tool_root() : root; }

std::vector<std::string> FakeHost::codes() const {
  std::vector<std::string> out;
  for (const auto& b : boxes) out.push_back(b.text.substr(0, b.text.find(':')));
  return out;
}

}  // namespace kzopt

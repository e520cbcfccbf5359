// A project model stand-in for the macro expander: one project with one
// configuration whose names, directories, members and sub-projects the test
// sets.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "kzopt/macro.h"

namespace kzopt {

class FakeMacroContext : public MacroContext {
 public:
  struct SubProject {
    int type = 2;
    std::string target;        // of the linked configuration
    bool linked = true;        // false: linking the active one first
    bool has_active = true;
  };
  struct Config {
    std::string name = "Debug";
    std::map<int, std::string> dirs;  // kinds 1 to 5
    std::string target, cpu = "QC44010";
    std::vector<Member> members;
    std::vector<SubProject> subs;
  } config;
  bool workspace = true, project = true, has_config = true;
  int type = 1;
  std::string wsp_file, wsp_dir, prj_dir, prj_file, opt_data;
  std::map<std::string, std::string> env;
  std::string registry_root;
  std::map<void*, std::string> folders, outnames;
  int rewrites = 0, links = 0;

  MacroConfig* cfg() { return reinterpret_cast<MacroConfig*>(&config); }

  MacroConfig* current_config() override { return workspace && has_config ? cfg() : nullptr; }
  bool has_project(MacroConfig*) override { return project; }
  int project_type(MacroConfig*) override { return type; }
  std::string project_dir_text(MacroConfig*) override { return prj_dir; }
  std::string project_file_path(MacroConfig*) override { return prj_file; }
  std::string option_data_file(MacroConfig*) override { return opt_data; }
  std::string workspace_file_path() override { return workspace ? wsp_file : ""; }
  std::string workspace_dir_text() override { return workspace ? wsp_dir : ""; }
  std::string config_dir(MacroConfig*, int kind) override {
    auto it = config.dirs.find(kind);
    return it == config.dirs.end() ? "" : it->second;
  }
  std::string target_file_path(MacroConfig*) override { return config.target; }
  std::string config_name(MacroConfig*) override { return config.name; }
  std::string cpu_name(MacroConfig*) override { return config.cpu; }
  std::string folder_path(void* item) override { return folders[item]; }
  std::string output_name(void* member) override { return outnames[member]; }
  std::vector<Member> members(MacroConfig*) override { return config.members; }
  int sub_project_count(MacroConfig*) override { return static_cast<int>(config.subs.size()); }
  int sub_project_type(MacroConfig*, int i) override { return config.subs[static_cast<size_t>(i)].type; }
  std::string sub_project_target(MacroConfig*, int i, bool& linked_now) override {
    SubProject& s = config.subs[static_cast<size_t>(i)];
    linked_now = false;
    if (!s.linked) {
      if (!s.has_active) return "";
      s.linked = true;
      linked_now = true;
      ++links;
    }
    return s.target;
  }
  void rewrite_linker_options(MacroConfig*) override { ++rewrites; }
  std::string registry_tool_root() override { return registry_root; }
  std::string env_value(const std::string& name) override {
    auto it = env.find(name);
    return it == env.end() ? "" : it->second;
  }
};

}  // namespace kzopt

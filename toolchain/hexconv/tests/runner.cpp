// Starts the converters under test with posix_spawn, in their own folder,
// their standard output going to a file that is read back.
#include "runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace hextest {

namespace fs = std::filesystem;

namespace {

RunResult spawn(const std::string& program, std::vector<std::string> argv, const std::string& folder,
                const std::vector<std::string>& env) {
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : env) {
      std::string name = x.substr(0, x.find('='));
      if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
    }
    if (!replaced) envs.push_back(entry);
  }
  for (const std::string& x : env)
    if (x.find('=') != std::string::npos) envs.push_back(x);
  std::vector<char*> av, ev;
  for (std::string& a : argv) av.push_back(a.data());
  av.push_back(nullptr);
  for (std::string& e : envs) ev.push_back(e.data());
  ev.push_back(nullptr);

  std::string out_path = (fs::path(folder) / ".stdout").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, folder.c_str());
  posix_spawn_file_actions_addopen(&fa, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  RunResult r;
  pid_t pid;
  if (posix_spawnp(&pid, program.c_str(), &fa, nullptr, av.data(), ev.data()) == 0) {
    int ws = 0;
    waitpid(pid, &ws, 0);
    r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  posix_spawn_file_actions_destroy(&fa);
  r.out = read_text(out_path);
  fs::remove(out_path);
  return r;
}

}  // namespace

RunResult run_tool(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::vector<std::string>& env) {
  const char* root = std::getenv("KVTOOL");
  std::string path = std::string(root ? root : ".") + "/bin/" + program;
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), args.begin(), args.end());
  return spawn(path, argv, folder, env);
}

RunResult run_command(const std::vector<std::string>& argv, const std::string& folder) {
  return spawn(argv[0], argv, folder, {});
}

std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

bool have_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && ::access((fs::path(d) / name).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace hextest

// Runs a built program for the end-to-end tests of every module: from an
// argument vector, in a folder, with environment entries added for that run,
// its standard output and error captured in files and read back.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kzsys/files.h"
#include "kzsys/process.h"

namespace kztest {

struct RunResult {
  int status = -1;  // exit code; -1 when not started or ended by a signal
  std::string out;  // standard output
  std::string err;  // standard error
};

struct RunOptions {
  // "NAME=value" entries added to, or replacing, the inherited environment,
  // in order; "NAME" alone removes that variable.
  std::vector<std::string> env;
  // Folder of the child; empty keeps ours.
  std::filesystem::path cwd;
  // Files that take standard output and error. Left empty, they are
  // ".stdout" and ".stderr" in cwd (or ours) and removed once read, so the
  // folder holds only what the program wrote; named files are kept.
  std::filesystem::path out_file, err_file;
  // File read as standard input; empty keeps ours.
  std::filesystem::path in_file;
  // Starts the child as the leader of its own process group.
  bool new_process_group = false;
};

// A variable of our environment, empty when unset.
inline std::string env_or_empty(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A whole file; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::string s;
  kzsys::read_file(path.string(), s);
  return s;
}

// A CPU information table (a tool root's lib/604/604.csv) with one item of
// the named MCU's line set to the value, e.g. item 48 (the extra-event level
// the debugger asks of an emulator).
inline std::string with_cpu_item(const std::string& table, const std::string& mcu, size_t item, const std::string& value) {
  std::string out;
  size_t at = 0;
  while (at < table.size()) {
    size_t end = table.find('\n', at);
    if (end == std::string::npos) end = table.size();
    std::string line = table.substr(at, end - at);
    if (line.rfind(mcu + ",", 0) == 0) {
      std::vector<std::string> fields;
      for (size_t from = 0;;) {
        const size_t comma = line.find(',', from);
        fields.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      if (fields.size() > item) fields[item] = value;
      line.clear();
      for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
    }
    out += line + "\n";
    at = end + 1;
  }
  return out;
}

// The names (without extension) of the files of the test data folder
// (KZ_TEST_DATA) with the extension, sorted; none when it is unset.
inline std::vector<std::string> data_cases(const std::string& extension) {
  std::vector<std::string> out;
  const char* data = std::getenv("KZ_TEST_DATA");
  if (!data) return out;
  for (const auto& e : std::filesystem::directory_iterator(data))
    if (e.path().extension() == extension) out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Paths of a program of the built tool root and of a test aid.
// Every occurrence of from replaced by to (none for an empty from).
inline std::string replace_all(std::string s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

inline std::string tool_path(const std::string& name) { return env_or_empty("KVTOOL") + "/bin/" + name; }
inline std::string aid_path(const std::string& name) { return env_or_empty("KZ_AIDS") + "/" + name; }

namespace detail {

inline std::filesystem::path capture_file(const std::filesystem::path& named, const RunOptions& o, const char* base) {
  return named.empty() ? o.cwd / base : named;
}

}  // namespace detail

// Starts argv (argv[0] looked up on PATH when it has no '/') without waiting;
// -1 when it could not be started.
inline pid_t start(const std::vector<std::string>& argv, const RunOptions& o = {}) {
  kzsys::ProcessOptions po;
  po.env = o.env;
  po.cwd = o.cwd.string();
  po.new_process_group = o.new_process_group;
  po.stdout_path = detail::capture_file(o.out_file, o, ".stdout").string();
  po.stderr_path = detail::capture_file(o.err_file, o, ".stderr").string();
  po.stdin_path = o.in_file.string();
  pid_t pid = -1;
  return kzsys::spawn_process(argv, po, pid) ? pid : -1;
}

// Waits for a child from start (with the same options) and reads its output.
inline RunResult finish(pid_t pid, const RunOptions& o = {}) {
  RunResult r;
  if (pid > 0) r.status = kzsys::wait_process(pid);
  const std::filesystem::path out = detail::capture_file(o.out_file, o, ".stdout");
  const std::filesystem::path err = detail::capture_file(o.err_file, o, ".stderr");
  r.out = read_file(out);
  r.err = read_file(err);
  std::error_code ec;
  if (o.out_file.empty()) std::filesystem::remove(out, ec);
  if (o.err_file.empty()) std::filesystem::remove(err, ec);
  return r;
}

// Runs argv and waits for it.
inline RunResult run(const std::vector<std::string>& argv, const RunOptions& o = {}) {
  return finish(start(argv, o), o);
}

}  // namespace kztest

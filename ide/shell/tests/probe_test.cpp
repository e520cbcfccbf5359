// The host driven from outside: every tests/data/NAME.probe is an ideprobe
// script run against the fake modules, its output compared with NAME.out.
// Lines at the head of a script set up its run (ideprobe skips them as
// comments):
//   #mod FILE FAKE          FILE.so in $MODS, a copy of build/aids/fakemods/FAKE.so
//                           (else of the aids' build of the real module FAKE, with
//                           the probe's entries, else of the tool root's bin/FAKE.so)
//   #reg SUBKEY NAME VALUE  a text under the profile root (NAME - is the default value)
//   #regkey KEY NAME VALUE  a text under HKEY_CURRENT_USER\KEY
//   #regdword SUBKEY NAME N a number under the profile root
//   #fake FILE LINE         an answer line of $MODS/FILE.fake
//   #file PATH TEXT         a file under $DIR (\n in TEXT a line end; a PATH with
//                           blanks in double quotes)
//   #bytes PATH HEX         a file under $DIR of the bytes the hex pairs give
//   #aid NAME ARG...        build/aids/NAME run in $DIR with the case's tool root
//                           and registry (a project made by the model's aid)
//   #root                   a tool root of its own in $DIR/root (program and string tables)
//   #dynamic N [P]          N subkeys P000... (P is D unless given) of AddinDLL with empty paths
//   #chmod PATH MODE        the mode (octal) of a file under $DIR
//   #xvfb                   under Xvfb (xvfb-run) instead of offscreen
//   #env NAME=VALUE         for ideprobe's environment
//   #opt OPTION             an ideprobe option
// $DIR is the case's scratch folder, $MODS its module folder and $AIDS the aids' folder, $KVTOOL the tool root (in the
// directives and the script); in the output $DIR, $AIDS and $KVTOOL stand
// for those folders ($WDIR for $DIR in its stored Windows form), and
// _wbN.tmp for the name of a backup copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "kzsettings/registry.h"
#include "kztest/regex.h"
#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;

using kztest::replace_all;

void make_dir(const fs::path& p) {
  fs::create_directories(p);
  ::chmod(p.c_str(), 0755);
}

class ProbeCase : public testing::TestWithParam<std::string> {};

TEST_P(ProbeCase, MatchesItsOutput) {
  const std::string name = GetParam();
  const fs::path data = std::getenv("KZ_TEST_DATA");
  const fs::path dir = fs::absolute(fs::path("cases") / name);
  fs::remove_all(dir);
  make_dir(dir);
  ::chmod(fs::path("cases").c_str(), 0755);
  const fs::path mods = dir / "mods";
  make_dir(mods);
  const fs::path fakes = fs::path(kztest::aid_path("fakemods"));
  kzsettings::Registry reg((dir / "reg").string());
  const std::string root_key = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
  kztest::RunOptions options;
  options.cwd = dir;
  options.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS", "XDG_DATA_HOME=" + (dir / "data").string()};
  std::vector<std::string> argv = {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string()};

  std::ifstream script(data / (name + ".probe"));
  std::ofstream copy(dir / (name + ".probe"));
  std::string line;
  auto subst = [&](std::string s) {
    s = replace_all(s, "$AIDS", kztest::env_or_empty("KZ_AIDS"));
    s = replace_all(s, "$KVTOOL", kztest::env_or_empty("KVTOOL"));
    return replace_all(replace_all(s, "$MODS", mods.string()), "$DIR", dir.string());
  };
  while (std::getline(script, line)) {
    copy << subst(line) << "\n";
    if (line.rfind("#", 0) != 0) continue;
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    rest = subst(rest);
    std::istringstream words(rest);
    if (verb == "#mod") {
      std::string file, fake;
      words >> file >> fake;
      // A fake, else a real module: the aids' build of it where one carries
      // the probe's entries, else the tool root's.
      fs::path from = fakes / (fake + ".so");
      if (!fs::exists(from)) from = fs::path(kztest::aid_path("proberoot")) / "bin" / (fake + ".so");
      if (!fs::is_regular_file(fs::symlink_status(from)))
        from = fs::path(kztest::env_or_empty("KVTOOL")) / "bin" / (fake + ".so");
      fs::copy_file(from, mods / (file + ".so"), fs::copy_options::overwrite_existing);
    } else if (verb == "#reg" || verb == "#regkey") {
      std::string key, value_name, value;
      words >> key >> value_name;
      std::getline(words, value);
      if (!value.empty() && value[0] == ' ') value.erase(0, 1);
      if (value_name == "-") value_name.clear();
      const std::string full = verb == "#reg" ? (key == "-" ? root_key : root_key + "\\" + key) : key;
      ASSERT_EQ(reg.set(kzsettings::Root::current_user, full, value_name, kzsettings::Value::sz(value)),
                kzsettings::Status::ok)
          << line;
    } else if (verb == "#regdword") {
      std::string key, value_name;
      long long n = 0;
      words >> key >> value_name >> n;
      ASSERT_EQ(reg.set(kzsettings::Root::current_user, root_key + "\\" + key, value_name,
                        kzsettings::Value::dword(static_cast<uint32_t>(n))),
                kzsettings::Status::ok)
          << line;
    } else if (verb == "#fake") {
      std::string file, answer;
      words >> file;
      std::getline(words, answer);
      if (!answer.empty() && answer[0] == ' ') answer.erase(0, 1);
      std::ofstream(mods / (file + ".fake"), std::ios::app) << answer << "\n";
    } else if (verb == "#file") {
      std::string path, text;
      words >> std::quoted(path);
      std::getline(words, text);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      const fs::path p = dir / path;
      make_dir(p.parent_path());
      std::ofstream(p, std::ios::binary) << replace_all(replace_all(text, "\\r", "\r"), "\\n", "\n");
    } else if (verb == "#bytes") {
      std::string path, hex;
      words >> std::quoted(path) >> hex;
      ASSERT_EQ(hex.size() % 2, 0u) << line;
      std::string bytes;
      for (size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
      const fs::path p = dir / path;
      make_dir(p.parent_path());
      std::ofstream(p, std::ios::binary) << bytes;
    } else if (verb == "#aid") {
      std::vector<std::string> aid_argv;
      std::string w;
      while (words >> w) aid_argv.push_back(w);
      ASSERT_FALSE(aid_argv.empty()) << line;
      aid_argv[0] = kztest::aid_path(aid_argv[0]);
      kztest::RunOptions aid_options;
      aid_options.cwd = dir;
      aid_options.env = {"KVTOOL=" + kztest::env_or_empty("KVTOOL"), "KZSUITE_REGISTRY=" + (dir / "reg").string()};
      const kztest::RunResult ran = kztest::run(aid_argv, aid_options);
      ASSERT_EQ(ran.status, 0) << line << "\n" << ran.out << ran.err;
    } else if (verb == "#root") {
      const fs::path root = dir / "root";
      make_dir(root / "bin");
      make_dir(root / "lib" / "strings");
      make_dir(root / "lib" / "604");
      fs::copy_file(kztest::tool_path("benchshell"), root / "bin" / "benchshell");
      for (const auto& e : fs::directory_iterator(fs::path(kztest::env_or_empty("KVTOOL")) / "lib" / "strings"))
        fs::copy_file(e.path(), root / "lib" / "strings" / e.path().filename());
      argv.push_back("--root");
      argv.push_back(root.string());
    } else if (verb == "#dynamic") {
      int n = 0;
      std::string prefix;
      words >> n;
      if (!(words >> prefix)) prefix = "D";
      for (int i = 0; i < n; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "%s%03d", prefix.c_str(), i);
        ASSERT_EQ(reg.set(kzsettings::Root::current_user, root_key + "\\AddinDLL\\" + key, "PathName",
                          kzsettings::Value::sz("")),
                  kzsettings::Status::ok);
      }
    } else if (verb == "#chmod") {
      std::string path, mode;
      words >> path >> mode;
      ASSERT_EQ(::chmod((dir / path).c_str(), static_cast<mode_t>(std::stoul(mode, nullptr, 8))), 0) << line;
    } else if (verb == "#xvfb") {
      if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is missing";
      argv.insert(argv.begin(), {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"});
      options.env.push_back("QT_QPA_PLATFORM");
    } else if (verb == "#env") {
      options.env.push_back(rest);
    } else if (verb == "#opt") {
      std::string w;
      while (words >> w) argv.push_back(w);
    }
  }
  copy.close();
  argv.push_back((dir / (name + ".probe")).string());
  const kztest::RunResult r = kztest::run(argv, options);
  std::string got = replace_all(r.out, dir.string(), "$DIR");
  // The folder in its stored Windows form, as quoted ("\\" for each "\").
  got = replace_all(got, replace_all(dir.string(), "/", "\\\\"), "$WDIR");
  if (!kztest::env_or_empty("KZ_AIDS").empty()) got = replace_all(got, kztest::env_or_empty("KZ_AIDS"), "$AIDS");
  if (!kztest::env_or_empty("KVTOOL").empty()) got = replace_all(got, kztest::env_or_empty("KVTOOL"), "$KVTOOL");
  // Unique names of backup copies.
  got = kztest::regex_replace_all(got, "_wb[0-9A-F]+\\.tmp", "_wbN.tmp");
  // Process ids of started programs.
  got = kztest::regex_replace_all(got, "\nstarted [0-9]+\n", "\nstarted PID\n");
  // Peers on the window bus: their process ids and the handles made of them.
  got = kztest::regex_replace_all(got, "pid [0-9]+", "pid PID");
  got = kztest::regex_replace_all(got, "process [0-9]+", "process PID");
  got = kztest::regex_replace_all(got, "Connected 0x[0-9A-F]+", "Connected 0xPID");
  // The EasyCODE link's process.
  got = kztest::regex_replace_all(got, "\nlink [0-9]+ window", "\nlink PID window");
  const std::string expected = kztest::read_file(data / (name + ".out"));
  std::ofstream(dir / (name + ".got")) << got;
  EXPECT_EQ(got, expected) << "stderr:\n" << r.err;
  EXPECT_EQ(r.status, got.find("\n! ") == std::string::npos && got.rfind("! ", 0) != 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ProbeCase, testing::ValuesIn(kztest::data_cases(".probe")),
                         [](const testing::TestParamInfo<std::string>& i) {
                           std::string n = i.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(Ideprobe, BadUseIsStatusTwo) {
  for (const std::vector<std::string>& a : std::vector<std::vector<std::string>>{
           {}, {"--lang", "fr", "x"}, {"--bogus", "x"}, {"/nonexistent/script.probe"}}) {
    std::vector<std::string> argv = {kztest::aid_path("ideprobe")};
    argv.insert(argv.end(), a.begin(), a.end());
    const kztest::RunResult r = kztest::run(argv);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("ideprobe: ", 0), 0u) << r.err;
  }
}

}  // namespace

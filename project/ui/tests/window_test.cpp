// The manager window in the real host: every tests/data/NAME.wprobe is an
// ideprobe script run with the real cmnmod (slot 0) and prjmod (slot 1)
// from the tool root, over a workspace made by the prjmodel aid; the output
// must equal NAME.wout. Head lines:
//   #model LINE      a line of the prjmodel script (run in $DIR first)
//   #file PATH TEXT  a file under $DIR (\n a line end, \t a tab)
//   #exec PATH       makes a file under $DIR executable
//   #mtime PATH SECONDS  a file's last-modified time (the host then runs
//                    with TZ=UTC, so the times it shows are fixed)
//   #replace PATH FROM TO  in a file under $DIR once the model has run
//   #reg SUBKEY NAME VALUE  a text under the profile root (or SUBKEY|NAME|VALUE; $DIR and $WDIR put in;
//                   SUBKEY .. is the application key above the root)
//   #regdword SUBKEY NAME N a number under the profile root
//   #recent N PATH   entry ProjN of the recent-project list in the profile
//   #opt OPTION...   ideprobe options
//   #cmnfake LINE    slot 0 is the fake module (fake20) instead of cmnmod,
//                    with LINE (NAME=VALUE) among its answers
//   #debfake LINE    the same for the debugger's slot (instead of fakebare);
//                    its PreTranslateMessage lines, which come with the
//                    host's own events, are left out of the output
//   #env NAME=VALUE  an environment variable of the host
//   #kcf LINE        the configurator of our own (fakekcf) in the
//                    "OsManager" slot, LINE a line of its [Kcf] section;
//                    it logs its calls to $DIR/kcf.log
//   #xvfb            under Xvfb instead of offscreen
//   #regafter SUBKEY NAME  (or SUBKEY|NAME) a value under the profile root once the host has
//                    ended, appended to the output ("reg NAME "TEXT"" or
//                    "reg NAME absent")
// $DIR is the case's scratch folder and $KVTOOL the tool root, in the
// script and (put back) in the output; $WDIR is $DIR in the stored Windows
// form (and $WKVTOOL the tool root so, put back in the output only); $LEN is the length of a text answer holding the scratch path
// ("$LEN+1" with its terminator).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "kzsettings/registry.h"
#include "kzsys/drives.h"
#include "kztest/regex.h"
#include "kztest/tool_run.h"

namespace {

namespace fs = std::filesystem;

using kztest::replace_all;

class WindowCase : public testing::TestWithParam<std::string> {};

TEST_P(WindowCase, MatchesItsOutput) {
  const std::string name = GetParam();
  const fs::path data = std::getenv("KZ_TEST_DATA");
  const fs::path dir = fs::absolute(fs::path("window") / name);
  fs::remove_all(dir);
  fs::create_directories(dir / "reg");
  std::string kvtool = kztest::env_or_empty("KVTOOL");
  while (kvtool.size() > 1 && kvtool.back() == '/') kvtool.pop_back();
  const std::string wdir = kzsys::from_native(dir.string());
  auto subst = [&](std::string s) {
    return replace_all(replace_all(replace_all(s, "$WDIR", wdir), "$DIR", dir.string()), "$KVTOOL", kvtool);
  };
  kzsettings::Registry reg((dir / "reg").string());
  const std::string root_key = "Software\\Korvane\\Veltrix\\60\\Veltrix604";
  auto set = [&](const std::string& key, const std::string& value_name, const kzsettings::Value& v) {
    const std::string full = key == ".." ? root_key.substr(0, root_key.rfind('\\')) : root_key + "\\" + key;
    ASSERT_EQ(reg.set(kzsettings::Root::current_user, full, value_name, v), kzsettings::Status::ok);
  };
  set("AddinDLL\\Common", "PathName", kzsettings::Value::sz(kvtool + "/bin/cmnmod.so"));
  set("AddinDLL\\Manager", "PathName", kzsettings::Value::sz(kvtool + "/bin/prjmod.so"));
  set("AddinDLL\\Debugger", "PathName", kzsettings::Value::sz(kztest::aid_path("fakemods") + "/fakebare.so"));
  set("Common", "YiiEdCheckVer", kzsettings::Value::dword(0));
  kztest::RunOptions options;
  options.cwd = dir;
  options.env = {"QT_QPA_PLATFORM=offscreen", "KZSUITE_HELD_KEYS", "KZSUITE_REGISTRY=" + (dir / "reg").string()};
  std::vector<std::string> argv = {kztest::aid_path("ideprobe"), "--registry", (dir / "reg").string()};
  std::ifstream in(data / (name + ".wprobe"));
  std::ofstream script(dir / "run.probe");
  std::string model;
  std::vector<std::vector<std::string>> replaces;
  std::vector<std::pair<std::string, long long>> mtimes;
  std::vector<std::pair<std::string, std::string>> after;
  bool deb_fake = false;
  for (std::string line; std::getline(in, line);) {
    line = subst(line);
    script << line << "\n";
    if (line.rfind("#", 0) != 0) continue;
    std::istringstream words(line);
    std::string verb, rest;
    words >> verb;
    std::getline(words, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (verb == "#model") {
      model += rest + "\n";
    } else if (verb == "#file") {
      const size_t sp = rest.find(' ');
      const fs::path p = dir / rest.substr(0, sp);
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << replace_all(replace_all(sp == std::string::npos ? "" : rest.substr(sp + 1), "\\n", "\n"), "\\t", "\t");
    } else if (verb == "#replace") {
      std::istringstream w(rest);
      std::string path, from, to;
      w >> path >> from >> to;
      replaces.push_back({path, from, to});
    } else if (verb == "#mtime") {
      std::istringstream w(rest);
      std::string path;
      long long seconds = 0;
      w >> path >> seconds;
      mtimes.emplace_back(path, seconds);
    } else if (verb == "#exec") {
      ASSERT_EQ(::chmod((dir / rest).c_str(), 0755), 0) << line;
    } else if (verb == "#reg" || verb == "#regdword") {
      // SUBKEY NAME VALUE, or SUBKEY|NAME|VALUE for a key with blanks.
      std::string key, value_name, value;
      if (const size_t bar = rest.find('|'); bar != std::string::npos) {
        const size_t bar2 = rest.find('|', bar + 1);
        key = rest.substr(0, bar);
        value_name = rest.substr(bar + 1, bar2 - bar - 1);
        value = bar2 == std::string::npos ? "" : rest.substr(bar2 + 1);
      } else {
        std::istringstream w(rest);
        w >> key >> value_name;
        std::getline(w, value);
        if (!value.empty() && value[0] == ' ') value.erase(0, 1);
      }
      set(key, value_name,
          verb == "#reg" ? kzsettings::Value::sz(subst(value)) : kzsettings::Value::dword(static_cast<uint32_t>(std::stoul(value))));
    } else if (verb == "#recent") {
      const size_t sp = rest.find(' ');
      set("Manager\\Recent Proj List", "Proj" + rest.substr(0, sp), kzsettings::Value::sz(rest.substr(sp + 1)));
    } else if (verb == "#cmnfake") {
      fs::create_directories(dir / "mods");
      fs::copy_file(kztest::aid_path("fakemods") + "/fake20.so", dir / "mods" / "cmn.so",
                    fs::copy_options::overwrite_existing);
      std::ofstream(dir / "mods" / "cmn.fake", std::ios::app) << rest << "\n";
      set("AddinDLL\\Common", "PathName", kzsettings::Value::sz((dir / "mods" / "cmn.so").string()));
    } else if (verb == "#debfake") {
      deb_fake = true;
      fs::create_directories(dir / "mods");
      fs::copy_file(kztest::aid_path("fakemods") + "/fake20.so", dir / "mods" / "deb.so",
                    fs::copy_options::overwrite_existing);
      std::ofstream(dir / "mods" / "deb.fake", std::ios::app) << rest << "\n";
      set("AddinDLL\\Debugger", "PathName", kzsettings::Value::sz((dir / "mods" / "deb.so").string()));
    } else if (verb == "#opt") {
      std::istringstream w(rest);
      for (std::string o; w >> o;) argv.insert(argv.end() - 0, o);
    } else if (verb == "#regafter") {
      // SUBKEY NAME, or SUBKEY|NAME for a key with blanks.
      std::string key, value_name;
      if (const size_t bar = rest.find('|'); bar != std::string::npos) {
        key = rest.substr(0, bar);
        value_name = rest.substr(bar + 1);
      } else {
        std::istringstream w(rest);
        w >> key >> value_name;
      }
      after.emplace_back(key, value_name);
    } else if (verb == "#env") {
      options.env.push_back(rest);
    } else if (verb == "#kcf") {
      if (!fs::exists(dir / "kcf.ini")) {
        std::ofstream(dir / "kcf.ini") << "[Kcf]\n";
        set("AddinDLL\\OsManager", "PathName", kzsettings::Value::sz(kztest::aid_path("fakekcf.so")));
        options.env.push_back("KZ_FAKEKCF=" + (dir / "kcf.ini").string());
        options.env.push_back("KZ_FAKEKCF_LOG=" + (dir / "kcf.log").string());
      }
      std::ofstream(dir / "kcf.ini", std::ios::app) << rest << "\n";
    } else if (verb == "#xvfb") {
      if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is missing";
      argv.insert(argv.begin(), {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"});
      options.env.push_back("QT_QPA_PLATFORM");
    }
  }
  script.close();
  if (!model.empty()) {
    std::ofstream(dir / "model.scr") << model;
    kztest::RunOptions mo = options;
    const kztest::RunResult m = kztest::run({kztest::aid_path("prjmodel"), "run", (dir / "model.scr").string()}, mo);
    ASSERT_EQ(m.status, 0) << m.out << m.err;
  }
  for (const auto& r : replaces) {
    const std::string t = kztest::read_file(dir / r[0]);
    ASSERT_NE(t.find(r[1]), std::string::npos) << r[0] << " " << r[1];
    std::ofstream(dir / r[0], std::ios::binary) << replace_all(t, r[1], r[2]);
  }
  for (const auto& [path, seconds] : mtimes) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / path).c_str(), times, 0), 0) << path;
  }
  if (!mtimes.empty()) options.env.push_back("TZ=UTC");
  argv.push_back((dir / "run.probe").string());
  const kztest::RunResult r = kztest::run(argv, options);
  // A text answer's length that holds the scratch path varies with where the
  // tree is: written $LEN when it is the length of the buffer shown after it.
  std::string out;
  {
    size_t done = 0;
    for (const kztest::RegexMatch& m : kztest::regex_all(r.out, "result ([0-9]+)\nbuf \"([^\"\n]*)\"")) {
      out += r.out.substr(done, m.position - done);
      const long extra = std::stol(m[1]) - static_cast<long>(m[2].size());
      const bool scratch = m[2].find(dir.string()) != std::string::npos && (extra == 0 || extra == 1);
      out += scratch ? std::string("result $LEN") + (extra ? "+1" : "") + "\nbuf \"" + m[2] + "\"" : m[0];
      done = m.position + m.length;
    }
    out += r.out.substr(done);
  }
  for (const auto& [key, value_name] : after) {
    kzsettings::Registry now((dir / "reg").string());
    kzsettings::Value v;
    const bool there = now.get(kzsettings::Root::current_user, root_key + "\\" + key, value_name, v) == kzsettings::Status::ok;
    // A number as "reg NAME = N", a text quoted.
    if (there && v.type == kzsettings::ValueType::dword) out += "reg " + value_name + " = " + std::to_string(v.number) + "\n";
    else out += "reg " + value_name + (there ? " \"" + v.data + "\"\n" : " absent\n");
  }
  if (deb_fake) {
    std::string kept;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("fake deb PreTranslateMessage", 0) != 0) kept += l + "\n";
    out = kept;
  }
  // A temporary file name shows as $TEMPn, n counting the distinct names
  // in order (so a new name at each refresh shows as a new n).
  {
    std::vector<std::string> names;
    std::string renamed;
    size_t done = 0;
    for (const kztest::RegexMatch& m : kztest::regex_all(out, "_kv[A-Za-z0-9]{6}")) {
      auto at = std::find(names.begin(), names.end(), m[0]);
      if (at == names.end()) at = names.insert(names.end(), m[0]);
      renamed += out.substr(done, m.position - done) + "$TEMP" + std::to_string(at - names.begin() + 1);
      done = m.position + m.length;
    }
    out = renamed + out.substr(done);
  }
  // The Windows form also as the probe quotes it (backslashes doubled).
  std::string got = replace_all(out, replace_all(wdir, "\\", "\\\\"), "$WDIR");
  const std::string wkvtool = kzsys::from_native(kvtool);
  if (!wkvtool.empty())
    got = replace_all(replace_all(got, replace_all(wkvtool, "\\", "\\\\"), "$WKVTOOL"), wkvtool, "$WKVTOOL");
  got = replace_all(replace_all(replace_all(got, wdir, "$WDIR"), dir.string(), "$DIR"), kvtool, "$KVTOOL");
  std::ofstream(dir / (name + ".got")) << got;
  EXPECT_EQ(got, kztest::read_file(data / (name + ".wout"))) << "stderr:\n" << r.err;
}

INSTANTIATE_TEST_SUITE_P(Scripts, WindowCase, testing::ValuesIn(kztest::data_cases(".wprobe")),
                         [](const testing::TestParamInfo<std::string>& i) {
                           std::string n = i.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace

// The command line's walk: options, values, verbs and their arguments.
#include <gtest/gtest.h>

#include "kzversions/engine.h"

namespace {

using kzver::LaunchOptions;

std::vector<std::string> argv_of(std::vector<std::string> args) {
  args.insert(args.begin(), "/opt/kz/bin/vermgr");
  return args;
}

TEST(CommandLine, OptionsAndVerbsFillTheOptions) {
  const std::string long_path = "/" + std::string(299, 'p');
  struct Case {
    std::vector<std::string> args;
    std::function<void(const LaunchOptions&)> check;
  } cases[] = {
      {{"-V60", "-FAMILY", "kz", "-ID", "1", "EXECUTE"},
       [](const LaunchOptions& o) {
         EXPECT_EQ(o.verb, 8);
         EXPECT_EQ(o.version, 60);
         EXPECT_EQ(o.family, 2);
         EXPECT_EQ(o.id, 1);
         EXPECT_EQ(o.cursor, 7);
       }},
      {{"EXECUTE", "-v6", "-FAMILY", "KZ-V", "-ID", "03"},
       [](const LaunchOptions& o) {
         EXPECT_EQ(o.verb, 8);
         EXPECT_EQ(o.family, 3);
         EXPECT_EQ(o.id, 3);
         EXPECT_EQ(o.cursor, 2);
       }},
      {{"-PARAM", "a", "b c", "SET", "-x"},
       [](const LaunchOptions& o) {
         EXPECT_EQ(o.params, " a \"b c\" SET -x");
         EXPECT_EQ(o.verb, 0);
       }},
      {{"copy", "21", "22", "del", "5"},
       [](const LaunchOptions& o) {
         EXPECT_EQ(o.verb, 4);
         EXPECT_EQ(o.cursor, 5);
       }},
      {{"-SPATH", long_path},
       [&](const LaunchOptions& o) { EXPECT_EQ(o.source_path, long_path.substr(0, 260) + "/"); }},
      {{"-SPATH", "C:\\cd"}, [](const LaunchOptions& o) { EXPECT_EQ(o.source_path, "C:\\cd\\"); }},
      {{"-SPATH", "/media/cd/"}, [](const LaunchOptions& o) { EXPECT_EQ(o.source_path, "/media/cd/"); }},
      {{"-DPATH", "/opt/v6//"}, [](const LaunchOptions& o) { EXPECT_EQ(o.dest_path, "/opt/v6"); }},
      {{"-DPATH", "C:\\Veltrix6\\\\"}, [](const LaunchOptions& o) { EXPECT_EQ(o.dest_path, "C:\\Veltrix6"); }},
      {{"-DPATH", long_path + "/"}, [&](const LaunchOptions& o) { EXPECT_EQ(o.dest_path, long_path.substr(0, 260)); }},
      {{"-RESTOREINSTALL", "12x", "-CHIP", "kz-v", "-MAXID", "20", "-GUID", "{A}"},
       [](const LaunchOptions& o) {
         EXPECT_EQ(o.restore_install, 1);
         EXPECT_EQ(o.restore_slot, 12);
         EXPECT_EQ(o.chip, 48);
         EXPECT_EQ(o.max_id, 20);
         EXPECT_EQ(o.guid, "{A}");
       }},
      {{"-CHIP", "other", "-NOUPDATE", "-UPDATE", "-DATA", "/d/x.rgd", "-MAXID"},
       [](const LaunchOptions& o) {
         EXPECT_EQ(o.chip, -1);
         EXPECT_EQ(o.update, 1);
         EXPECT_EQ(o.no_update, 0);
         EXPECT_EQ(o.settings.data_file, "/d/x.rgd");
         EXPECT_EQ(o.max_id, 10);
       }},
  };
  for (const auto& c : cases) {
    LaunchOptions o;
    ASSERT_EQ(kzver::ParseCommandLine(o, argv_of(c.args)), 0) << c.args[0];
    c.check(o);
  }
}

TEST(CommandLine, BadOptionsAndMissingValues) {
  const struct {
    std::vector<std::string> args;
    int result;
  } cases[] = {
      {{"-ID", "4"}, -1},        {{"-ID", "1x"}, -1},   {{"-ID", ""}, -1},     {{"-bogus"}, -1},
      {{"EXE", "21", "t", "-x"}, -1}, {{"-FAMILY"}, -3}, {{"-FAMILY", "ABC"}, -3}, {{"-ID"}, -3},
      {{"-TITLE"}, -3},          {{"-SPATH"}, -3},       {{"-DPATH"}, -3},      {{"-GUID"}, -3},
      {{"-GUIDFILE"}, -3},       {{"-RESTOREINSTALL"}, -3}, {{"-CHIP"}, -3},
  };
  for (const auto& c : cases) {
    LaunchOptions o;
    EXPECT_EQ(kzver::ParseCommandLine(o, argv_of(c.args)), c.result) << c.args[0];
  }
}

TEST(CommandLine, AliasNamesPresetTheirOptions) {
  const struct {
    std::string argv0;
    int no_update, cleanup;
    std::string name;
  } cases[] = {
      {"/x/vermgrSet", 1, 0, "vermgr"},
      {"/x/VERMGRCLEAR.exe", 0, 1, "vermgr"},
      {"/x/vermgr", 0, 0, "vermgr"},
      {"/x/other.bin", 0, 0, "other"},
  };
  for (const auto& c : cases) {
    LaunchOptions o;
    ASSERT_EQ(kzver::ParseCommandLine(o, {c.argv0}), 0);
    EXPECT_EQ(o.no_update, c.no_update) << c.argv0;
    EXPECT_EQ(o.cleanup, c.cleanup) << c.argv0;
    EXPECT_EQ(o.settings.program_name, c.name) << c.argv0;
    EXPECT_EQ(o.settings.program_path, c.argv0);
    EXPECT_EQ(o.program_folder, "/x");
  }
  // A relative argv[0] names the running program.
  LaunchOptions o;
  ASSERT_EQ(kzver::ParseCommandLine(o, {"vermgrSet", "-UPDATE"}), 0);
  EXPECT_EQ(o.update, 1);
  EXPECT_EQ(o.no_update, 0);
  EXPECT_EQ(o.settings.program_path.front(), '/');
  EXPECT_NE(o.settings.program_path.find("kz_versions_tests"), std::string::npos);
}

TEST(CommandLine, NextArgumentWalksTheVerbsArguments) {
  LaunchOptions o;
  ASSERT_EQ(kzver::ParseCommandLine(o, argv_of({"-V60", "EXE", "21", "tool", "a"})), 0);
  std::vector<std::string> got;
  for (std::string a; kzver::NextArgument(o, a);) got.push_back(a);
  EXPECT_EQ(got, (std::vector<std::string>{"21", "tool", "a"}));
}

}  // namespace

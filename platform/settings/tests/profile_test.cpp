// Tests of the framework profile: sections as subkeys, deletes, and the
// "IniFile" redirect.
#include "kzsettings/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kzsys/files.h"
#include "scratch.h"

namespace {

using namespace kzsettings;
namespace fs = std::filesystem;

constexpr char kRoot[] = "Software\\Korvane\\Veltrix\\60\\Veltrix604";

class ProfileTest : public kzsettings_test::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    reg_ = std::make_unique<Registry>(dir_ + "/registry");
  }
  std::unique_ptr<Registry> reg_;
};

TEST_F(ProfileTest, SectionsAreSubkeysOfTheApplicationKey) {
  Profile p(*reg_, kRoot);
  EXPECT_FALSE(p.redirected());
  EXPECT_EQ(p.get_string("Settings\\Window", "Size", "none"), "none");
  EXPECT_EQ(p.get_int("Settings\\Window", "State", 1), 1);
  ASSERT_TRUE(p.write_string("Settings\\Window", "Size", "1 2 3 4"));
  ASSERT_TRUE(p.write_int("Settings\\Window", "State", -1));
  Value v;
  ASSERT_EQ(reg_->get(Root::current_user, std::string(kRoot) + "\\Settings\\Window", "Size", v), Status::ok);
  EXPECT_EQ(v, Value::sz("1 2 3 4"));
  ASSERT_EQ(reg_->get(Root::current_user, std::string(kRoot) + "\\settings\\window", "state", v), Status::ok);
  EXPECT_EQ(v, Value::dword(0xFFFFFFFFu));
  EXPECT_EQ(p.get_string("settings\\WINDOW", "size"), "1 2 3 4");
  EXPECT_EQ(p.get_int("Settings\\Window", "State", 1), -1);
  // A value of another type reads as absent.
  EXPECT_EQ(p.get_int("Settings\\Window", "Size", 7), 7);
  EXPECT_EQ(p.get_string("Settings\\Window", "State", "d"), "d");
  // Writing no value deletes the entry; no entry deletes the section.
  ASSERT_TRUE(p.write_string("Settings\\Window", "Size", nullptr));
  EXPECT_EQ(p.get_string("Settings\\Window", "Size", "gone"), "gone");
  ASSERT_TRUE(p.write_string("Settings\\Window", "Size", nullptr));  // absent: still fine
  ASSERT_TRUE(p.write_string("Settings", nullptr, nullptr));
  EXPECT_EQ(reg_->key_exists(Root::current_user, std::string(kRoot) + "\\Settings\\Window"), Status::absent);
  EXPECT_EQ(reg_->key_exists(Root::current_user, kRoot), Status::ok);
}

TEST_F(ProfileTest, IniFileRedirectsReadsAndWrites) {
  const std::string ini = dir_ + "/shell.ini";
  std::ofstream(ini, std::ios::binary) << "[Settings\\Window]\r\nState=3\r\n";
  ASSERT_EQ(reg_->set(Root::current_user, kRoot, "IniFile", Value::sz(ini)), Status::ok);
  ASSERT_EQ(reg_->set(Root::current_user, std::string(kRoot) + "\\Settings\\Window", "State", Value::dword(9)),
            Status::ok);
  Profile p(*reg_, kRoot);
  ASSERT_TRUE(p.redirected());
  EXPECT_EQ(p.ini_path(), ini);
  EXPECT_EQ(p.get_int("Settings\\Window", "State", 1), 3);
  ASSERT_TRUE(p.write_int("Settings\\Window", "Tab", 0));
  ASSERT_TRUE(p.write_string("Debugger\\File", "HelpPath", "/h"));
  std::string text;
  kzsys::read_file(ini, text);
  EXPECT_EQ(text, "[Settings\\Window]\r\nState=3\r\nTab=0\r\n[Debugger\\File]\r\nHelpPath=/h\r\n");
  EXPECT_EQ(p.get_string("Debugger\\File", "HelpPath"), "/h");
  // The registry is untouched.
  Value v;
  EXPECT_EQ(reg_->get(Root::current_user, std::string(kRoot) + "\\Settings\\Window", "Tab", v), Status::absent);
  ASSERT_TRUE(p.write_string("Settings\\Window", nullptr, nullptr));
  kzsys::read_file(ini, text);
  EXPECT_EQ(text, "[Debugger\\File]\r\nHelpPath=/h\r\n");
}

TEST_F(ProfileTest, BinaryValuesKeepEveryByte) {
  const std::string bytes("\x00\x01\x7F\x80\xFF state", 11);
  Profile p(*reg_, kRoot);
  std::string got = "untouched";
  EXPECT_FALSE(p.get_binary("Settings", "DOCKINGBAR", got));
  EXPECT_EQ(got, "untouched");
  ASSERT_TRUE(p.write_binary("Settings", "DOCKINGBAR", bytes));
  Value v;
  ASSERT_EQ(reg_->get(Root::current_user, std::string(kRoot) + "\\Settings", "DOCKINGBAR", v), Status::ok);
  EXPECT_EQ(v, Value::binary(bytes));
  ASSERT_TRUE(p.get_binary("settings", "dockingbar", got));
  EXPECT_EQ(got, bytes);
  // A value of another type is no binary value.
  ASSERT_TRUE(p.write_string("Settings", "Text", "AB"));
  EXPECT_FALSE(p.get_binary("Settings", "Text", got));

  // In an INI file: two letters per byte, low nibble first.
  const std::string ini = dir_ + "/shell.ini";
  std::ofstream(ini, std::ios::binary) << "[Settings]\r\nBad=AQZ\r\nOdd=ABC\r\nEmpty=\r\n";
  ASSERT_EQ(reg_->set(Root::current_user, kRoot, "IniFile", Value::sz(ini)), Status::ok);
  Profile q(*reg_, kRoot);
  ASSERT_TRUE(q.redirected());
  ASSERT_TRUE(q.write_binary("Settings", "Bar", std::string("\x12\xF0\x00", 3)));
  std::string text;
  kzsys::read_file(ini, text);
  EXPECT_NE(text.find("\r\nBar=CBAPAA\r\n"), std::string::npos) << text;
  ASSERT_TRUE(q.get_binary("Settings", "Bar", got));
  EXPECT_EQ(got, std::string("\x12\xF0\x00", 3));
  ASSERT_TRUE(q.write_binary("Settings", "Long", bytes));
  ASSERT_TRUE(q.get_binary("Settings", "Long", got));
  EXPECT_EQ(got, bytes);
  for (const char* name : {"Bad", "Odd", "Missing"}) EXPECT_FALSE(q.get_binary("Settings", name, got)) << name;
  ASSERT_TRUE(q.get_binary("Settings", "Empty", got));
  EXPECT_EQ(got, "");
}

TEST_F(ProfileTest, RedirectOnlyToARegularFileOfTheUsersOwn) {
  ASSERT_EQ(reg_->set(Root::current_user, std::string(kRoot) + "\\S", "k", Value::sz("from registry")), Status::ok);
  std::vector<std::string> targets = {dir_ + "/missing.ini", dir_, ""};
  // A file that group or others may write is no redirect either.
  const std::string open_file = dir_ + "/open.ini";
  std::ofstream(open_file) << "[S]\nk=open\n";
  ASSERT_EQ(chmod(open_file.c_str(), 0664), 0);
  targets.push_back(open_file);
  const std::string foreign = dir_ + "/foreign.ini";
  if (geteuid() == 0) {
    std::ofstream(foreign) << "[S]\nk=foreign\n";
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    targets.push_back(foreign);
  }
  for (const std::string& t : targets) {
    ASSERT_EQ(reg_->set(Root::current_user, kRoot, "IniFile", Value::sz(t)), Status::ok);
    Profile p(*reg_, kRoot);
    EXPECT_FALSE(p.redirected()) << t;
    EXPECT_EQ(p.get_string("S", "k"), "from registry") << t;
  }
  // A value of another type is no redirect either.
  ASSERT_EQ(reg_->set(Root::current_user, kRoot, "IniFile", Value::dword(1)), Status::ok);
  EXPECT_FALSE(Profile(*reg_, kRoot).redirected());
}

// Two instances of the program on one store: what one instance only read
// and writes back unchanged at its exit leaves the other's newer values;
// what it changed is written; a value it wrote and writes again is not
// written twice.
TEST_F(ProfileTest, AnExitWritesOnlyWhatThisInstanceChanged) {
  Registry other_store(dir_ + "/registry");
  Profile first(*reg_, kRoot), second(other_store, kRoot);
  ASSERT_TRUE(second.write_string("Manager\\Recent Proj List", "Proj1", "/w/a.wsp"));
  ASSERT_TRUE(second.write_int("Settings\\Window", "State", 1));
  // The first instance starts and reads both lists.
  const std::string read = first.get_string("Manager\\Recent Proj List", "Proj1");
  EXPECT_EQ(first.get_string("Manager\\Recent Proj List", "Proj2", "-"), "-");
  EXPECT_EQ(first.get_int("Settings\\Window", "State", 0), 1);
  // The second opens another workspace and exits.
  ASSERT_TRUE(second.write_string("Manager\\Recent Proj List", "Proj1", "/w/b.wsp"));
  ASSERT_TRUE(second.write_string("Manager\\Recent Proj List", "Proj2", "/w/a.wsp"));
  ASSERT_TRUE(second.write_int("Settings\\Window", "State", 3));
  // The first exits: its unchanged values (and an absent one deleted again)
  // leave the second's; the one it changed is written.
  EXPECT_TRUE(first.write_string("Manager\\Recent Proj List", "Proj1", read.c_str()));
  EXPECT_TRUE(first.write_string("Manager\\Recent Proj List", "Proj2", nullptr));
  EXPECT_TRUE(first.write_int("Settings\\Window", "State", 1));
  EXPECT_TRUE(first.write_string("Settings\\Window", "Size", "1 2 3 4"));
  Profile after(*reg_, kRoot);
  EXPECT_EQ(after.get_string("Manager\\Recent Proj List", "Proj1"), "/w/b.wsp");
  EXPECT_EQ(after.get_string("Manager\\Recent Proj List", "Proj2"), "/w/a.wsp");
  EXPECT_EQ(after.get_int("Settings\\Window", "State", 0), 3);
  EXPECT_EQ(after.get_string("Settings\\Window", "Size"), "1 2 3 4");
  // A change of the first's own wins over the second's.
  EXPECT_TRUE(first.write_string("Manager\\Recent Proj List", "Proj1", "/w/c.wsp"));
  EXPECT_EQ(after.get_string("Manager\\Recent Proj List", "Proj1"), "/w/c.wsp");
}

// Every string value of the store is UTF-8: a code page 932 text is stored
// converted (through the code page 932 entries or as a text that is no
// UTF-8), and a value an earlier version stored in code page 932 is read in
// the caller's code page.
TEST_F(ProfileTest, StringValuesAreStoredInUtf8) {
  Profile p(*reg_, kRoot);
  const std::string utf8 = "/w/\xE3\x83\x97\xE3\x83\xAD 1/a.wsp";  // "/w/プロ 1/a.wsp"
  const std::string cp932 = "\\w\\\x83\x76\x83\x8D 1\\a.wsp";   // "\w\プロ 1\a.wsp" in code page 932
  const std::string cp932_utf8 = "\\w\\\xE3\x83\x97\xE3\x83\xAD 1\\a.wsp";
  const std::string key = std::string(kRoot) + "\\Manager\\Recent Proj List";
  ASSERT_TRUE(p.write_string_cp932("Manager\\Recent Proj List", "Proj1", cp932.c_str()));
  ASSERT_TRUE(p.write_string("Manager\\Recent Proj List", "Proj2", cp932.c_str()));
  ASSERT_TRUE(p.write_string("Manager\\CommonDlgDir", "Dir2", utf8.c_str()));
  Value v;
  ASSERT_EQ(reg_->get(Root::current_user, key, "Proj1", v), Status::ok);
  EXPECT_EQ(v.data, cp932_utf8);
  ASSERT_EQ(reg_->get(Root::current_user, key, "Proj2", v), Status::ok);
  EXPECT_EQ(v.data, cp932_utf8);
  ASSERT_EQ(reg_->get(Root::current_user, std::string(kRoot) + "\\Manager\\CommonDlgDir", "Dir2", v), Status::ok);
  EXPECT_EQ(v.data, utf8);
  EXPECT_EQ(p.get_string_cp932("Manager\\Recent Proj List", "Proj1"), cp932);
  EXPECT_EQ(p.get_string("Manager\\Recent Proj List", "Proj1"), cp932_utf8);
  // A store of an earlier version, in code page 932.
  ASSERT_EQ(reg_->set(Root::current_user, key, "Proj3", Value::sz(cp932)), Status::ok);
  Profile q(*reg_, kRoot);
  EXPECT_EQ(q.get_string_cp932("Manager\\Recent Proj List", "Proj3"), cp932);
  EXPECT_EQ(q.get_string("Manager\\Recent Proj List", "Proj3"), cp932_utf8);
  EXPECT_EQ(q.get_string_cp932("Manager\\Recent Proj List", "Proj9", "none"), "none");
}

}  // namespace

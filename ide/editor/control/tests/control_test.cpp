// The editor control from outside: the member table, the module's
// registration, and golden scripts of the edctl aid over fixture files
// (NAME.ed runs in a folder of its own; its output, with that folder
// written $DIR, must equal NAME.out). Scripts named en_* run in English.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "kzedctl/identity.h"
#include "kzedctl/interface.h"
#include "kzsettings/registry.h"
#include "kzsys/module.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps CR, LF and NUL bytes exactly as given. The stream is a temporary, so the file
// is flushed and closed when the statement ends, before a script can read it.
void put(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// The same two characters in both encodings: EUC 0xA4A2 less 0x8080 is JIS 0x2422, whose Shift-JIS
// form is 0x82A0.
const std::string kSjis = "\x82\xa0\x8a\xbf";
const std::string kEuc = "\xa4\xa2\xb4\xc1";

void fixtures(const fs::path& d) {
  put(d / "sjis_lf.txt", kSjis + "\na\n");
  put(d / "crlf.txt", "a\r\nb\rc");
  put(d / "euc_lf.txt", kEuc + "\nb");
  put(d / "euc_crlf.txt", kEuc + "\r\nb");
  // The first EUC pair stands after the first line break, so detection finds it only when the
  // language is Japanese.
  put(d / "euc_late.txt", "a\n" + kEuc + "\n");
  // The length is spelled out because the literal holds NUL bytes, at the first of which a plain
  // string construction would stop.
  put(d / "utf16.txt", std::string("\xff\xfe\x42\x30\x61\x00\r\0\n\0", 10));
  // The literal is split because "b" is a hex digit and would otherwise join the escape before it.
  put(d / "ill.txt", "a\x80" "b\n\xfd\n");
  put(d / "a.c", "one\r\n");
  put(d / "tree/a.c", "int x;\r\nprint(y);\r\nint_x = (int)z;\nabc\r\n");
  put(d / "tree/b.h", "extern int b;");
  put(d / "tree/c.txt", "int no;\n");
  put(d / "tree/sub/d.c", "x int\n");
  put(d / "tree/sub/big.c", std::string(2000, 'a') + " int\n");
  put(d / "empty/x.c", "");
  put(d / "CKWFile.txt", std::string("int\0print\0", 10));
  put(d / "ext.txt", "[YiiEd EXTENDED KEYWORD_FILE]\r\nint\r\n");
}

using kztest::replace_all;

// The script's folder is both the working directory and the home of its registry, so what one
// script registers does not reach the next.
kztest::RunResult run_script(const fs::path& script, const fs::path& dir, const std::string& root,
                             const std::vector<std::string>& extra = {}) {
  kztest::RunOptions o;
  o.cwd = dir;
  o.env = {"KZSUITE_REGISTRY=" + (dir / "registry").string(), "QT_QPA_PLATFORM=offscreen"};
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // "en_a.ed" runs in English, "open_a.ed" in Japanese.
  std::vector<std::string> argv = {kztest::aid_path("edctl"), "--root", root, "--lang",
                                   script.filename().string().rfind("en_", 0) == 0 ? "en" : "ja"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(script.string());
  return kztest::run(argv, o);
}

}  // namespace

TEST(Members, TableMatchesTheInterface) {
  const auto& m = kzedctl::DispatchMembers();
  ASSERT_EQ(m.size(), 232u);
  // Rows 0 to 26 carry ids 1 to 27. Text, at row 27, has a negative id and so uses up a row but no
  // number, which makes row and id equal from 28 to 230.
  for (int i = 0; i < 27; ++i) {
    EXPECT_EQ(m[i].dispid, i + 1);
    EXPECT_EQ(m[i].kind, kzui::MemberKind::property);
  }
  EXPECT_EQ(m[27].name, "Text");
  EXPECT_EQ(m[27].dispid, -517);
  for (int i = 28; i < 231; ++i) EXPECT_EQ(m[i].dispid, i);
  EXPECT_EQ(m[231].name, "AboutBox");
  EXPECT_EQ(m[229].name, "GetUndoRedoStackSize");
  EXPECT_EQ(m[229].dispid, 229);
  const auto& e = kzedctl::EventMembers();
  ASSERT_EQ(e.size(), 22u);
  EXPECT_EQ(e[12].name, "HitText");
  EXPECT_EQ(e[12].params, (std::vector<kzui::VarType>{kzui::VarType::text, kzui::VarType::i4, kzui::VarType::text}));
}

TEST(Module, RegistrationIsIdempotentAndRemovable) {
  kzsys::ModuleHandle h;
  ASSERT_TRUE(h.open(kztest::tool_path("editctl.so"))) << h.error();
  auto reg = h.function<int32_t (*)()>("DllRegisterServer");
  auto unreg = h.function<int32_t (*)()>("DllUnregisterServer");
  ASSERT_TRUE(reg && unreg && h.symbol("DllGetClassObject") && h.symbol("DllCanUnloadNow"));
  EXPECT_EQ(reg(), 0);
  // Registering over an existing registration has to succeed as well.
  EXPECT_EQ(reg(), 0);
  auto& r = kzsettings::Registry::user();
  using kzsettings::Root;
  const std::string clsid = std::string("CLSID\\") + kzedctl::kClsid;
  std::vector<std::string> keys;
  // The comparison depends on order, so the names are expected sorted.
  ASSERT_EQ(r.subkeys(Root::classes_root, clsid, keys), kzsettings::Status::ok);
  EXPECT_EQ(keys, (std::vector<std::string>{"Control", "InprocServer32", "Insertable", "MiscStatus", "ProgID",
                                            "ToolboxBitmap32", "TypeLib", "Version"}));
  kzsettings::Value v;
  ASSERT_EQ(r.get(Root::classes_root, clsid + "\\InprocServer32", "", v), kzsettings::Status::ok);
  EXPECT_EQ(v.data, kztest::tool_path("editctl.so"));
  ASSERT_EQ(r.get(Root::classes_root, clsid + "\\MiscStatus", "", v), kzsettings::Status::ok);
  EXPECT_EQ(v.data, "131473");
  ASSERT_EQ(r.get(Root::classes_root, std::string(kzedctl::kProgId) + "\\CLSID", "", v), kzsettings::Status::ok);
  EXPECT_EQ(v.data, kzedctl::kClsid);
  EXPECT_EQ(r.key_exists(Root::classes_root, std::string("TypeLib\\") + kzedctl::kLibId + "\\1.0"),
            kzsettings::Status::ok);
  // Unregistering has to take away the class, its program id and the property page's class.
  EXPECT_EQ(unreg(), 0);
  EXPECT_EQ(r.key_exists(Root::classes_root, clsid), kzsettings::Status::absent);
  EXPECT_EQ(r.key_exists(Root::classes_root, kzedctl::kProgId), kzsettings::Status::absent);
  EXPECT_EQ(r.key_exists(Root::classes_root, std::string("CLSID\\") + kzedctl::kPageClsid),
            kzsettings::Status::absent);
}

TEST(Edctl, GoldenScripts) {
  std::vector<fs::path> all;
  for (const auto& e : fs::directory_iterator(kztest::env_or_empty("KZ_TEST_DATA")))
    if (e.path().extension() == ".ed") all.push_back(e.path());
  // A directory is listed in no particular order; sorting makes each run go through the scripts
  // alike.
  std::sort(all.begin(), all.end());
  // A folder without scripts fails the test instead of passing with nothing compared.
  ASSERT_FALSE(all.empty());
  for (const fs::path& script : all) {
    SCOPED_TRACE(script.filename().string());
    const fs::path dir = fs::current_path() / ("edctl-" + script.stem().string());
    // Leftovers of an earlier run, its registry among them, would change the output.
    fs::remove_all(dir);
    fixtures(dir);
    const kztest::RunResult r = run_script(script, dir, kztest::env_or_empty("KVTOOL"));
    fs::path out = script;
    out.replace_extension(".out");
    // The folder's absolute path differs between machines, so it is replaced before the
    // comparison. EXPECT lets the remaining scripts run after a mismatch.
    EXPECT_EQ(replace_all(r.out, dir.string(), "$DIR"), kztest::read_file(out));
  }
}

// The English module only from the control's folder, and only with the
// control's version.
TEST(Edctl, EnglishModuleMissingOrOld) {
  const fs::path base = fs::current_path() / "roots";
  fs::remove_all(base);
  struct Case {
    const char* name;
    const char* english;  // file put in as edtexten.so, or null
    const char* expect;
  } cases[] = {
      {"missing", nullptr, "msg 1425 "},
      {"old", "edtexten_old.so", "msg 1424 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a root of its own, holding just the files copied below, so the state of the
    // English module is decided by the case alone.
    const fs::path root = base / c.name;
    fs::create_directories(root / "bin");
    fs::create_directories(root / "lib/strings");
    const std::string kv = kztest::env_or_empty("KVTOOL");
    fs::copy_file(kv + "/bin/editctl.so", root / "bin/editctl.so");
    fs::copy_file(kv + "/lib/strings/editctl.ja.txt", root / "lib/strings/editctl.ja.txt");
    fs::copy_file(kv + "/lib/strings/kzui.ja.txt", root / "lib/strings/kzui.ja.txt");
    fs::copy_file(kv + "/lib/strings/kzui.en.txt", root / "lib/strings/kzui.en.txt");
    // With a null name nothing is copied and bin has no edtexten.so.
    if (c.english) fs::copy_file(fs::path(kv) / "../tests/modules" / c.english, root / "bin/edtexten.so");
    const fs::path script = root / "lang.ed";
    put(script, "register\ncreate x YiiEd2.YiiEdCtrl.1\nput Lang 1\nget Lang\n");
    const kztest::RunResult r = run_script(script, root, root.string());
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
    // The refused put must leave the language at 0, which the script reads back.
    EXPECT_NE(r.out.find("> get Lang\n0\n"), std::string::npos) << r.out;
  }
}

// End-to-end tests of objlib's command line, CPU checks and listing: the
// messages of option errors, the banner and help, the compatibility rules
// between the chip and the objects, and the listing against golden files.
#include <algorithm>

#include "objlib_run.h"

namespace objlib_test {
namespace {

struct CliCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;
  std::string default_options;  // objlib.opt in the OPT folder, when set
  std::string option_file;      // x.opt, when set
};

class CliTest : public ObjlibTest, public ::testing::WithParamInterface<CliCase> {};

TEST_P(CliTest, Messages) {
  const CliCase& c = GetParam();
  put("x.obj", object("x", {"_x"}));
  if (!c.default_options.empty()) write_bytes(dir_ / "objlib.opt", c.default_options);
  if (!c.option_file.empty()) write_bytes(dir_ / "x.opt", c.option_file);
  RunResult r = objlib(c.args);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.out, c.out);
}

const std::string kBanner =
    "VELTRIX Librarian V60L04\n"
    "Copyright (C) VELTRIX Corporation. All rights reserved.\n"
    "Licensed for use with the KZ family tool chain.\n";

INSTANTIATE_TEST_SUITE_P(
    Options, CliTest,
    ::testing::Values(
        // The banner alone: 9052 is not shown but still sets the status.
        CliCase{"banner_alone", {"-V"}, 3, kBanner, "", ""},
        CliCase{"extended_banner",
                {"-@V", "-Xdof", "-cpu", "QC44010", "t.lib", "-a", "x"},
                0,
                kBanner + "KvOMF Library V03L01R05\nROZe Library V02L01R04\n",
                "", ""},
        CliCase{"no_cpu", {"t.lib", "-a", "x"}, 3, "*** F9052U: No -cpu option\n", "", ""},
        CliCase{"cpu_from_default_file", {"t.lib", "-a", "x"}, 0, "", "-cpu QC44010 # the chip\n", ""},
        CliCase{"default_file_skipped", {"t.lib", "-a", "x", "-Xdof"}, 3, "*** F9052U: No -cpu option\n",
                "-cpu QC44010\n", ""},
        // Only command-line arguments are looked at for -Xdof.
        CliCase{"xdof_in_option_file", {"-f", "x.opt"}, 0, "", "-cpu QC44010\n", "t.lib -a x -Xdof\n"},
        // The later -cpu is in force: a KZ80 chip reports the VA20 object.
        CliCase{"later_cpu_wins", {"t.lib", "-a", "x", "-cpu", "QC44810"}, 0,
                "*** W1412U: VA20 object in a KZ80 library (x.obj)\n", "-cpu QC44010\n", ""},
        CliCase{"unknown_chip", {"t.lib", "-a", "x", "-cpu", "QC99999"}, 2, "*** E4473U: Chip not found\n", "", ""},
        // A missing -f operand drops the rest of the command line.
        CliCase{"f_without_operand", {"-f", "-a", "x.obj"}, 2, "*** E0100U: Invalid operand (-f option)\n", "", ""},
        CliCase{"missing_option_file", {"-f", "more.opt", "t.lib", "-a", "x", "-cpu", "QC44010"}, 2,
                "*** E0130U: Can not open file (more.opt)\n", "", ""},
        CliCase{"f_in_option_file", {"-f", "x.opt", "-cpu", "QC44010"}, 2, "*** E0115U: -f in an option file\n",
                "", "t.lib -f y.opt -a x\n"},
        CliCase{"unknown_option", {"t.lib", "-zz", "-a", "x", "-cpu", "QC44010"}, 2,
                "*** E0101U: Unknown option (-zz)\n", "", ""},
        CliCase{"second_library", {"t.lib", "u.lib", "-a", "x", "-cpu", "QC44010"}, 2,
                "*** E0129U: Second library name (u.lib)\n", "", ""},
        CliCase{"check_not_alone", {"t.lib", "-c", "-a", "x", "-cpu", "QC44010"}, 2,
                "*** E0117U: -c must be used alone\n", "", ""},
        CliCase{"optimize_not_alone", {"t.lib", "-O", "-d", "x", "-cpu", "QC44010"}, 2,
                "*** E0116U: -O must be used alone\n", "", ""},
        CliCase{"nothing_to_do", {"t.lib", "-cpu", "QC44010"}, 2, "*** E0118U: Nothing to do\n", "", ""},
        CliCase{"no_library", {"-a", "x", "-cpu", "QC44010"}, 2, "*** E0128U: No library name\n", "", ""},
        CliCase{"g_needs_add", {"t.lib", "-g", "-d", "x", "-cpu", "QC44010"}, 2,
                "*** W0114U: -g needs -a or -r\n*** E0119U: Module not in library (x)\n", "", ""},
        CliCase{"page_length_range", {"t.lib", "-m", "-", "-pl", "19", "-cpu", "QC44010"}, 2,
                "*** E0127U: Number out of range (19)\n", "", ""},
        CliCase{"empty_list_element", {"t.lib", "-a", "x,,y", "-cpu", "QC44010"}, 2,
                "*** E0100U: Invalid operand (-a option)\n", "", ""},
        CliCase{"bad_detail", {"t.lib", "-m", "-", "-dt", "s,q", "-cpu", "QC44010"}, 2,
                "*** E0100U: Invalid operand (-dt option)\n", "", ""},
        CliCase{"wildcard_without_match", {"t.lib", "-a", "nope*", "-cpu", "QC44010"}, 2,
                "*** E0134U: No file matches (nope*)\n*** E0100U: Invalid operand (-a option)\n", "", ""},
        CliCase{"check_needs_library", {"t.lib", "-c", "-cpu", "QC44010"}, 2,
                "*** E0130U: Can not open file (t.lib)\n", "", ""},
        CliCase{"completion_line", {"t.lib", "-a", "x*", "-cpu", "QC44010", "-cmsg"}, 0,
                "objlib completed, found no error.\n", "", ""}),
    [](const ::testing::TestParamInfo<CliCase>& i) { return std::string(i.param.name); });

TEST_F(ObjlibTest, HelpText) {
  RunResult r = objlib({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Librarian of the KZ tool chain.\n", 0), 0u) << r.out;
  RunResult h = objlib({"-help"});
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out, r.out);
}

struct CpuCase {
  const char* name;
  std::string chip;
  std::string object_cpu;
  std::vector<std::string> extra;
  std::string out;
  bool added;
};

class CpuTest : public ObjlibTest, public ::testing::WithParamInterface<CpuCase> {};

// A CPU information file with one chip of the KZ-V family, for -cif.
const char* const kKzvFile =
    "817,14\n"
    "QC47550,KZ550,0x00000000:0x0003FFFF,256,0x00FF0000:0x00FFFFFF,0x00400000:0x00403FFF:0:0:0x00400000:"
    "0x00403FFF,,,,,,64,,,0xFF,0x01,0x02,32,16:32,8:16,3,,,,,,,0,0x400,0x430,KZ-V test chip,,,,20,,,,,,,,,,,0,,0,0,"
    "2.7\n";

TEST_P(CpuTest, ObjectsForTheChip) {
  const CpuCase& c = GetParam();
  write_bytes(dir_ / "kzv.csv", kKzvFile);
  put("o.obj", object("o", {"_o"}, {}, c.object_cpu));
  std::vector<std::string> a = {"t.lib", "-a", "o", "-cpu", c.chip};
  a.insert(a.end(), c.extra.begin(), c.extra.end());
  RunResult r = objlib(a);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(fs::exists(dir_ / "t.lib"), c.added);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, CpuTest,
    ::testing::Values(CpuCase{"same_core", "QC44010", "VA20", {}, "", true},
                      CpuCase{"common_object", "qc44010", "KZCOM", {}, "", true},
                      CpuCase{"kz80_into_va20", "QC44010", "KZ80", {}, "*** E4412U: Object refused for this CPU (o.obj)\n",
                              false},
                      CpuCase{"kz80_into_va20_unchecked", "QC44010", "KZ80", {"-@NCTK"}, "", true},
                      CpuCase{"other_family", "QC44010", "KZ500", {}, "*** E0107U: Object for another CPU (o.obj)\n",
                              false},
                      CpuCase{"va20_level_0", "QC44810", "VA20", {"-omcl", "0"}, "", true},
                      CpuCase{"va20_level_1", "QC44810", "VA20", {}, "*** W1412U: VA20 object in a KZ80 library (o.obj)\n",
                              true},
                      CpuCase{"va20_level_2", "QC44810", "VA20", {"-omcl", "2"},
                              "*** E4412U: Object refused for this CPU (o.obj)\n", false},
                      CpuCase{"kzv_compatible_core", "QC47550", "KZ500", {"-cif", "kzv.csv"},
                              "*** W0133U: Object for a compatible core accepted (o.obj)\n", true},
                      CpuCase{"kzv_other_core", "QC47550", "KZ600", {"-cif", "kzv.csv"},
                              "*** E0107U: Object for another CPU (o.obj)\n", false},
                      CpuCase{"kzv_other_core_unchecked", "QC47550", "KZ600", {"-cif", "kzv.csv", "-@NCTK"}, "", true},
                      CpuCase{"kzv_not_kz", "QC47550", "VA20", {"-cif", "kzv.csv"},
                              "*** E0107U: Object for another CPU (o.obj)\n", false},
                      CpuCase{"cif_without_chip", "QC44010", "VA20", {"-cif", "kzv.csv"},
                              "*** E4471U: Chip not in CPU information file (kzv.csv)\n", false},
                      // A chip from the folder files is found after the main file.
                      CpuCase{"folder_file_chip", "QC44820", "KZ80", {}, "", true}),
    [](const ::testing::TestParamInfo<CpuCase>& i) { return std::string(i.param.name); });

TEST_F(ObjlibTest, LibraryOfAnotherFamily) {
  put("o.obj", object("o", {"_o"}));
  kzobj::Module m = object("m", {"_m"});
  kzobj::LibraryLayout kzv;
  kzv.cpu = "QC47001";
  ASSERT_TRUE(kzobj::write_library_file((dir_ / "kzv.lib").string(), kzobj::members({m}), kzv));
  std::string before = file("kzv.lib");
  RunResult r = objlib({"kzv.lib", "-a", "o", "-cpu", "QC44010"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "*** E0107U: Object for another CPU (kzv.lib)\n");
  EXPECT_EQ(file("kzv.lib"), before);

  kzobj::LibraryLayout other;
  other.cpu = "QC21001";
  ASSERT_TRUE(kzobj::write_library_file((dir_ / "old.lib").string(), kzobj::members({m}), other));
  r = objlib({"old.lib", "-a", "o", "-cpu", "QC44010"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(parse_library(file("old.lib")).cpu, "QC44010");
}

// Replaces the library's run stamps in a listing by "<stamp>".
std::string mask_stamps(std::string text, const LibFile& lib) {
  auto shown = [](const std::string& s) {
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(8, 2) + ":" +
           s.substr(10, 2) + ":" + s.substr(12, 2);
  };
  for (const std::string& s : {lib.created, lib.revised}) {
    std::string from = shown(s);
    for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), "<stamp>            ");
  }
  return text;
}

class ListingTest : public ObjlibTest {
 protected:
  void SetUp() override {
    ObjlibTest::SetUp();
    kzobj::Module s = object("short", {"_short1", "_s2"}, {"_ext_missing"});
    s.units[0].section("a_data_section_with_a_long_name", kzobj::kData, 0x120);
    put("short.obj", s);
    put("n21.obj", object("abcdefghijklmnopqrstu", {"_a_really_long_public_symbol_name_that_wraps_around_twice_x"},
                          {"_short1", "_ext_missing", "_other"}));
    put("n22.obj", object("abcdefghijklmnopqrstuv", {}));
    put("long.obj", object("a_module_name_that_needs_three_lines_of_listing", {"_long"}));
    ASSERT_EQ(objlib({"t.lib", "-a", "short,n21,n22,long", "-cpu", "QC44010"}).status, 0);
  }

  void expect_golden(const std::string& golden, const std::string& text) {
    std::string path = std::string(std::getenv("KZ_TEST_DATA")) + "/" + golden;
    std::string masked = mask_stamps(text, parse_library(file("t.lib")));
    if (std::getenv("KZ_UPDATE_GOLDEN")) write_bytes(path, masked);
    EXPECT_EQ(masked, read_file(path)) << masked;
  }
};

TEST_F(ListingTest, AllDetailsAt80Columns) {
  RunResult r = objlib({"t.lib", "-m", "-", "-dt", "s,r,d,a", "-pl", "0", "-cpu", "QC44010"});
  EXPECT_EQ(r.status, 0);
  expect_golden("listing_all.txt", r.out);
}

TEST_F(ListingTest, FileAndPages) {
  RunResult r = objlib({"t.lib", "-m", "t", "-dt", "s,a", "-pl", "20", "-pw", "100", "-cpu", "QC44010"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  expect_golden("listing_pages.txt", file("t.mp2"));
}

TEST_F(ListingTest, ListingAloneDoesNotRewrite) {
  std::string before = file("t.lib");
  RunResult r = objlib({"t.lib", "-m", "-", "-cpu", "QC44010"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(file("t.lib"), before);
  EXPECT_NE(r.out.find("Number of Modules :    4\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace objlib_test

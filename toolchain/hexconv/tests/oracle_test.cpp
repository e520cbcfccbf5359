// srec_cat as an independent reader: every image a converter writes must
// read back, with srec_cat, into the same memory as its input. Images are
// compared in srec_cat's own canonical S-record form (sorted, merged, no
// header or start records). Skipped when srec_cat is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "kzhex/hexconv.h"
#include "loadmodule.h"
#include "runner.h"

namespace {

namespace fs = std::filesystem;
using hextest::read_text;
using hextest::run_command;
using hextest::run_tool;

class Oracle : public testing::Test {
 protected:
  void SetUp() override {
    if (!hextest::have_program("srec_cat")) GTEST_SKIP() << "srec_cat is not installed";
    dir_ = fs::absolute("oracle").string();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }

  // The memory an image holds, as srec_cat sees it.
  std::string canon(const std::vector<std::string>& inputs) {
    std::vector<std::string> argv{"srec_cat"};
    argv.insert(argv.end(), inputs.begin(), inputs.end());
    for (const char* a : {"-o", "-", "-motorola", "-address-length=4", "-disable=header",
                          "-disable=exec-start-address", "-disable=data-count"})
      argv.push_back(a);
    hextest::RunResult r = run_command(argv, dir_);
    EXPECT_EQ(r.status, 0) << argv[1];
    return r.out;
  }

  void write_bin(const std::string& name, const std::vector<uint8_t>& b) {
    hextest::write_text(dir_ + "/" + name, std::string(b.begin(), b.end()));
  }

  std::vector<uint8_t> random_bytes(size_t n) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng_());
    return v;
  }

  void run_ok(const std::string& program, const std::vector<std::string>& args) {
    hextest::RunResult r = run_tool(program, args, dir_);
    EXPECT_EQ(r.status, 0) << program << ": " << r.out;
  }

  std::string dir_;
  std::mt19937 rng_{604};
};

// Regions of a load module: (address, length); byte i is (address + i).
struct Region {
  uint32_t address, length;
};

TEST_F(Oracle, ObjectConvertersKeepTheMemory) {
  struct {
    const char* program;
    std::vector<std::string> options;
    std::vector<Region> regions;
    const char* out;
    const char* format;
  } rows[] = {
      {"objtohex", {}, {{0, 100}, {0xFFF0, 40}, {0x3FFF8, 20}, {0x2000000, 33}, {0x1000, 5}}, "m.hex", "-intel"},
      {"objtohex", {"-I20"}, {{0x10, 64}, {0xEFFF0, 0x30}}, "m.hex", "-intel"},
      {"objtoehex", {}, {{0x8000, 0x9000}, {0xF0000, 17}}, "m.ehx", "-intel"},
      {"objtoihex", {}, {{0, 1}, {0x7000, 0x1000}}, "m.ihx", "-intel"},
      {"objtosrec", {}, {{0xFFF0, 0x20}, {0xFFFFF0, 0x20}, {0x100, 7}}, "m.mhx", "-motorola"},
      {"objtosrec", {"-S3"}, {{0x40000000, 300}}, "m.mhx", "-motorola"},
  };
  for (const auto& r : rows) {
    std::string lm = "unit\nsection 0\n";
    std::vector<std::string> expected_inputs;
    int i = 0;
    for (const Region& g : r.regions) {
      lm += "text 0 0 " + std::to_string(g.address) + " " + std::to_string(g.length) + "\n";
      std::vector<uint8_t> b;
      for (uint32_t k = 0; k < g.length; ++k) b.push_back(static_cast<uint8_t>(g.address + k));
      std::string name = "r" + std::to_string(i++) + ".bin";
      write_bin(name, b);
      expected_inputs.insert(expected_inputs.end(), {name, "-binary", "-offset", std::to_string(g.address)});
    }
    ASSERT_EQ(hextest::write_load_module(lm, dir_ + "/m.abs"), "");
    std::vector<std::string> args = r.options;
    args.push_back("m.abs");
    run_ok(r.program, args);
    EXPECT_EQ(canon({r.out, r.format}), canon(expected_inputs)) << r.program;
  }
}

TEST_F(Oracle, TextConvertersKeepTheMemory) {
  write_bin("low.bin", random_bytes(0x3000));
  write_bin("mid.bin", random_bytes(0x2345));
  // Input S-records from srec_cat itself, records of several lengths.
  for (const char* len : {"16", "32", "250"}) {
    hextest::RunResult made = run_command(
        {"srec_cat", "low.bin", "-binary", "-offset", "0xE800", "mid.bin", "-binary", "-offset", "0x2F000", "-o",
         "in.mhx", "-motorola", "-disable=data-count", "-execution-start-address=0x1234", "-obs=" + std::string(len)},
        dir_);
    ASSERT_EQ(made.status, 0);
    run_ok("srectoehex", {"in.mhx"});
    EXPECT_EQ(canon({"in.ehx", "-intel"}), canon({"in.mhx"})) << len;
    run_ok("ehextosrec", {"in.ehx", "-o", "back"});
    EXPECT_EQ(canon({"back.mhx"}), canon({"in.mhx"})) << len;
    // Plain Intel HEX keeps what lies below 0x10000.
    run_ok("srectoihex", {"in.mhx"});
    std::string low = canon({"in.mhx", "-crop", "0", "0x10000"});
    EXPECT_EQ(canon({"in.ihx", "-intel"}), low) << len;
    run_ok("ihextosrec", {"in.ihx", "-o", "back16"});
    EXPECT_EQ(canon({"back16.mhx"}), low) << len;
  }
}

TEST_F(Oracle, AdjustersAndBinaryConverters) {
  write_bin("a.bin", random_bytes(0x1500));
  write_bin("b.bin", random_bytes(0x300));
  ASSERT_EQ(run_command({"srec_cat", "a.bin", "-binary", "-offset", "0xFF00", "b.bin", "-binary", "-offset",
                         "0x1000F0", "-o", "in.mhx", "-motorola", "-disable=data-count",
                         "-execution-start-address=0"},
                        dir_)
                .status,
            0);
  ASSERT_EQ(run_command({"srec_cat", "in.mhx", "-o", "in.hex", "-intel"}, dir_).status, 0);
  struct {
    const char* start;
    const char* end;  // one past the last address, for srec_cat
    const char* ran;
    const char* len;
  } ranges[] = {{"0xFF00", "0x11400", "0xFF00,0x113FF", "16"},
                {"0xFFFE0", "0x100400", "0xFFFE0,0x1003FF", "128"},
                {"0x10008", "0x10011", "0x10008,0x10010", "32"}};
  for (const auto& g : ranges) {
    std::string want = canon({"in.mhx", "-fill", "0xFF", g.start, g.end, "-crop", g.start, g.end});
    run_ok("srecadjust", {"in.mhx", "-ran", g.ran, "-len", g.len, "-o", "adj.mhx"});
    EXPECT_EQ(canon({"adj.mhx"}), want) << g.ran;
    run_ok("hexadjust", {"in.hex", "-ran", g.ran, "-len", g.len, "-o", "adj.hex"});
    EXPECT_EQ(canon({"adj.hex", "-intel"}), want) << g.ran;
    run_ok("hextobin", {"in.hex", "-ran", g.ran, "-o", "img.bin"});
    hextest::RunResult bin = run_command({"srec_cat", "in.mhx", "-fill", "0xFF", g.start, g.end, "-crop", g.start,
                                          g.end, "-offset", std::string("-") + g.start, "-o", "-", "-binary"},
                                         dir_);
    EXPECT_EQ(read_text(dir_ + "/img.bin"), bin.out) << g.ran;
  }
}

// The strict readers of srectobin and hextobin take a record's digits from
// the input chunk at once where it holds them: records of every length and
// at every place against the chunks' ends read back as srec_cat reads them,
// and a digit it must refuse (lower case, no digit) anywhere in a record
// is the broken-record message with no image written.
TEST_F(Oracle, StrictReadersTakeEveryRecordWhole) {
  std::string srec = "S00600004844521B\r\n";
  std::vector<uint8_t> bytes = random_bytes(120000);
  size_t at = 0;
  for (size_t k = 0; at < bytes.size(); ++k) {
    size_t n = std::min<size_t>(1 + (k * 37) % 250, bytes.size() - at);
    kzhex::srec_format(srec, 3, static_cast<uint32_t>(at), 4, bytes.data() + at, n);
    at += n;
  }
  kzhex::srec_format(srec, 7, 0, 4, nullptr, 0);
  hextest::write_text(dir_ + "/in.mhx", srec);
  ASSERT_EQ(run_command({"srec_cat", "in.mhx", "-o", "in.hex", "-intel"}, dir_).status, 0);
  const std::string ran = "0x0," + std::to_string(bytes.size() - 1);
  run_ok("srectobin", {"in.mhx", "-ran", ran, "-o", "s.bin"});
  EXPECT_EQ(read_text(dir_ + "/s.bin"), std::string(bytes.begin(), bytes.end()));
  run_ok("hextobin", {"in.hex", "-ran", ran, "-o", "h.bin"});
  EXPECT_EQ(read_text(dir_ + "/h.bin"), std::string(bytes.begin(), bytes.end()));

  // One wrong character at a time in a long record near the middle.
  const size_t line = srec.find("\r\nS3", srec.size() / 2) + 2;
  const size_t len = srec.find('\r', line) - line;
  ASSERT_GT(len, 80u);
  for (size_t place : {size_t{4}, size_t{13}, size_t{20}, size_t{31}, size_t{44}, len - 3, len - 1}) {
    for (char wrong : {'a', 'G', ' '}) {
      std::string broken = srec;
      broken[line + place] = wrong;
      hextest::write_text(dir_ + "/bad.mhx", broken);
      fs::remove(dir_ + "/bad.bin");
      hextest::RunResult r = run_tool("srectobin", {"bad.mhx", "-ran", ran, "-o", "bad.bin"}, dir_);
      EXPECT_EQ(r.status, 3) << place << " " << wrong;
      EXPECT_NE(r.out.find("F0138U"), std::string::npos) << place << " " << wrong << ": " << r.out;
      EXPECT_FALSE(fs::exists(dir_ + "/bad.bin")) << place << " " << wrong;
    }
  }
  // Digits that stay digits: a count and a check sum that do not fit.
  for (size_t place : {size_t{3}, len - 1}) {
    std::string broken = srec;
    broken[line + place] = broken[line + place] == '0' ? '1' : '0';
    hextest::write_text(dir_ + "/bad.mhx", broken);
    fs::remove(dir_ + "/bad.bin");
    hextest::RunResult r = run_tool("srectobin", {"bad.mhx", "-ran", ran, "-o", "bad.bin"}, dir_);
    EXPECT_EQ(r.status, 3) << place;
    EXPECT_NE(r.out.find("F0138U"), std::string::npos) << place << ": " << r.out;
  }
}

// Data records of every type and count byte, one after another in their
// usual form (what srectobin decodes where they lie), among them records
// too short for their address: the image they describe, the data records
// counted for S5, and a wrong check sum at each kind of length refused.
TEST_F(Oracle, DataRecordsOfEveryTypeAndCount) {
  auto record = [](int type, const std::vector<uint8_t>& b) {
    char head[8];
    std::snprintf(head, sizeof head, "S%d%02X", type, static_cast<unsigned>(b.size() + 1));
    std::string t = head;
    uint32_t sum = static_cast<uint32_t>(b.size() + 1);
    for (uint8_t x : b) {
      std::snprintf(head, sizeof head, "%02X", x);
      t += head;
      sum += x;
    }
    std::snprintf(head, sizeof head, "%02X\r\n", static_cast<unsigned>(~sum & 0xFF));
    return t + head;
  };
  for (int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    const size_t ab = static_cast<size_t>(type + 1);
    std::vector<uint8_t> want;
    std::vector<std::string> lines;
    for (size_t count = 1; count <= 255; ++count) {
      std::vector<uint8_t> b = random_bytes(count - 1);
      if (count - 1 >= ab) {
        const uint32_t at = static_cast<uint32_t>(want.size());
        for (size_t i = 0; i < ab; ++i) b[i] = static_cast<uint8_t>(at >> (8 * (ab - 1 - i)));
        want.insert(want.end(), b.begin() + static_cast<long>(ab), b.end());
      }
      lines.push_back(record(type, b));
    }
    // broken: the record whose check sum (or, with wrong, whose character
    // at place) is spoilt.
    auto file = [&](size_t broken, uint16_t counted, size_t place = 0, char wrong = 0) {
      std::string t = "S00600004844521B\r\n";
      for (size_t i = 0; i < lines.size(); ++i) {
        std::string l = lines[i];
        if (i == broken && wrong) l[place] = wrong;
        else if (i == broken) l[l.size() - 3] = l[l.size() - 3] == '0' ? '1' : '0';
        t += l;
      }
      t += record(5, {static_cast<uint8_t>(counted >> 8), static_cast<uint8_t>(counted)});
      return t + record(10 - type, std::vector<uint8_t>(ab, 0));
    };
    const std::string ran = "0x0," + std::to_string(want.size() - 1);
    hextest::write_text(dir_ + "/all.mhx", file(lines.size(), 255));
    fs::remove(dir_ + "/all.bin");
    run_ok("srectobin", {"all.mhx", "-ran", ran, "-o", "all.bin"});
    EXPECT_EQ(read_text(dir_ + "/all.bin"), std::string(want.begin(), want.end()));
    for (size_t broken : {size_t{lines.size()}, size_t{0}, ab - 1, ab, ab + 16, size_t{200}, size_t{254}}) {
      hextest::write_text(dir_ + "/bad.mhx", file(broken, broken == lines.size() ? 254 : 255));
      fs::remove(dir_ + "/bad.bin");
      hextest::RunResult r = run_tool("srectobin", {"bad.mhx", "-ran", ran, "-o", "bad.bin"}, dir_);
      EXPECT_EQ(r.status, 3) << broken;
      EXPECT_NE(r.out.find("F0138U"), std::string::npos) << broken << ": " << r.out;
      EXPECT_FALSE(fs::exists(dir_ + "/bad.bin")) << broken;
    }
    // A character no digit in each place of the record of 16 data bytes.
    const size_t sixteen = ab + 16;
    for (size_t place = 2; place + 2 < lines[sixteen].size(); ++place) {
      hextest::write_text(dir_ + "/bad.mhx", file(sixteen, 255, place, 'g'));
      hextest::RunResult r = run_tool("srectobin", {"bad.mhx", "-ran", ran, "-o", "bad.bin"}, dir_);
      EXPECT_NE(r.out.find("F0138U"), std::string::npos) << place << ": " << r.out;
    }
  }
}

// srectobin writes ascending records straight to its output; records that
// go back below what was written, overlap or leave gaps, spread over two
// files and several megabytes, give the image the records describe in
// order (the later wins, gaps are the fill), and an output that cannot be
// made still comes after a broken input in the order of the messages.
TEST_F(Oracle, BinaryImageWhateverTheRecordsOrder) {
  constexpr uint32_t kSize = 0x300000;
  std::vector<uint8_t> want(kSize, 0xA5);
  std::string first = "S00600004844521B\r\n", second = first;
  auto record = [&](std::string& file, uint32_t at, size_t n) {
    std::vector<uint8_t> b = random_bytes(n);
    kzhex::srec_format(file, 3, at, 4, b.data(), n);
    std::copy(b.begin(), b.end(), want.begin() + at);
  };
  for (uint32_t at = 0; at < 0x180000; at += 200) record(first, at, 200);  // past the first megabyte
  record(first, 0x1000, 64);                                                // back into written bytes
  for (uint32_t at = 0x200010; at < 0x2FFF00; at += 250) record(first, at, 250);  // after a gap
  kzhex::srec_format(first, 7, 0, 4, nullptr, 0);
  record(second, 0x17FFF0, 40);  // the next file starts below the end of the first
  record(second, 0x2FFFF0, 16);  // up to the range's last byte
  kzhex::srec_format(second, 7, 0, 4, nullptr, 0);
  hextest::write_text(dir_ + "/one.mhx", first);
  hextest::write_text(dir_ + "/two.mhx", second);
  const std::string ran = "0x0," + std::to_string(kSize - 1);
  run_ok("srectobin", {"one.mhx", "two.mhx", "-ran", ran, "-p", "0xA5", "-o", "img.bin"});
  EXPECT_EQ(read_text(dir_ + "/img.bin"), std::string(want.begin(), want.end()));

  std::string broken = first;
  broken[broken.size() / 2 + broken.substr(broken.size() / 2).find("\r\nS3") + 6] = 'g';
  hextest::write_text(dir_ + "/bad.mhx", broken);
  hextest::RunResult r = run_tool("srectobin", {"bad.mhx", "-ran", ran, "-o", "none/img.bin"}, dir_);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("F0138U"), std::string::npos) << r.out;
  r = run_tool("srectobin", {"one.mhx", "-ran", ran, "-o", "none/img.bin"}, dir_);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("F0113U"), std::string::npos) << r.out;
}

}  // namespace

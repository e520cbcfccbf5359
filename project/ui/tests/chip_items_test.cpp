// The chip setup items on a configuration's working chip information: the
// loads with their defaults and E4204W, the stores in the family's address
// width, the run-mode, bus-width and mode-pin checks, and the address range
// check's messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kzprj/config.h"
#include "kzprj/message.h"
#include "kzprjmod/adapter.h"
#include "kzprjmod/chip_items.h"
#include "kzprjmod/values.h"

namespace {

using namespace kzprjmod;

// Numbered messages answered and kept.
class Messages : public kzprj::MessageUi {
 public:
  // The previous handler is saved and put back by the destructor, so an object answers only within
  // its own scope. Nested objects must end in reverse order, or a dead one would be reinstalled.
  Messages() : previous_(kzprj::SetMessageUi(this)) {}
  ~Messages() override { kzprj::SetMessageUi(previous_); }
  // Both vectors grow together, so ids[n] and texts[n] belong to the same message.
  int show_message(uint32_t id, const std::string& text, int, int) override {
    ids.push_back(id);
    texts.push_back(text);
    return kzprj::kIdOk;
  }
  std::vector<uint32_t> ids;
  std::vector<std::string> texts;

 private:
  kzprj::MessageUi* previous_;
};

// 24 bits show in the stores as six hex digits, against eight for the base adapter, and put the
// highest address at 0xFFFFFF.
class Family24 : public CKzFamilyAdapter {
 public:
  int32_t GetAddressBits() const override { return 24; }
};

// Two vectors from 64, or four from 16.
class FamilyVectors : public CKzFamilyAdapter {
 public:
  // The vectors run from first to first + count - 1, so (64, 2) covers 64 and 65.
  FamilyVectors(int first, int count) : first_(first), count_(count) {}
  int32_t GetFirstVector() const override { return first_; }
  int32_t GetVectorCount() const override { return count_; }

 private:
  int first_, count_;
};

class ChipItems : public testing::Test {
 protected:
  // Valid items are 0 to 59. set() and item() index without a bounds check, so a test on a higher
  // item needs a larger list here.
  ChipItems() { config.GetWorkChipInfoList().resize(60); }
  void set(int item, const std::string& t) { config.GetWorkChipInfoList()[static_cast<size_t>(item)].text = t; }
  std::string item(int n) { return config.GetWorkChipInfoList()[static_cast<size_t>(n)].text; }
  kzprj::CPrjConfig config;
};

TEST_F(ChipItems, AreaLoadsGiveTheirDefaultsAndNameABadNumberOnce) {
  struct Case {
    const char* text;
    int result;
    uint32_t start, end;
    // A missing field fails silently, while one that is present but unreadable costs one message.
    // Digits are hexadecimal with or without 0x: "700" is 0x700.
    size_t messages;
  } cases[] = {{"0x1000:0x1FFF", 1, 0x1000, 0x1FFF, 0}, {"700:7ff", 1, 0x700, 0x7FF, 0}, {"", 0, 0, 0, 0},
               {"0x1000", 0, 0, 0, 0},                  {"0x1000:", 0, 0, 0, 0},         {"0x1000:zz", 0, 0, 0, 1},
               {"g:0x10", 0, 0, 0, 1},                  {"0x:0x10", 0, 0, 0, 1}};
  for (const Case& c : cases) {
    set(4, c.text);
    Messages m;
    // Starting from 9 shows that a failed load writes zeros itself instead of leaving the caller's
    // values alone.
    uint32_t s = 9, e = 9;
    EXPECT_EQ(LoadChipIoArea(s, e, &config), c.result) << c.text;
    EXPECT_EQ(s, c.start) << c.text;
    EXPECT_EQ(e, c.end) << c.text;
    EXPECT_EQ(m.ids.size(), c.messages) << c.text;
    if (c.messages) {
      EXPECT_EQ(m.ids.front(), 8068u) << c.text;
    }
  }

  // Item 5: read to the first missing field; a bad field keeps the values
  // read before it.
  struct RamCase {
    const char* text;
    int result;
    // A failed load still hands over what it read: "10:20:q:40" returns 0 but keeps 0x10 and 0x20.
    // In "10::30" the empty second field ends the reading without a message, so 30 is never
    // reached.
    std::vector<uint32_t> values;
    size_t messages;
  } ram[] = {{"1:2:3:4:5:6", 1, {1, 2, 3, 4, 5, 6}, 0},
             {"0x100:0x1FF", 1, {0x100, 0x1FF, 0, 0, 0, 0}, 0},
             {"", 0, {0, 0, 0, 0, 0, 0}, 0},
             {"10:20:q:40", 0, {0x10, 0x20, 0, 0, 0, 0}, 1},
             {"10::30", 1, {0x10, 0, 0, 0, 0, 0}, 0}};
  for (const RamCase& c : ram) {
    set(5, c.text);
    Messages m;
    uint32_t v[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(LoadChipRamAreas(v, &config), c.result) << c.text;
    EXPECT_EQ(std::vector<uint32_t>(v, v + 6), c.values) << c.text;
    EXPECT_EQ(m.ids.size(), c.messages) << c.text;
  }
}

TEST_F(ChipItems, SwitchesAndTheStandbyAddressLoadTheirDefaults) {
  struct Case {
    int item;
    const char* text;
    int value;
    size_t messages;
  } cases[] = {{25, "", -1, 0}, {25, "1", 1, 0}, {25, "x", -1, 1},  {26, "0", 0, 0},
               {26, "", -1, 0}, {26, "-1", -1, 0}, {26, "1x", -1, 1}, {24, "0xFFFE0", 0xFFFE0, 0},
               {24, "", 0, 0},  {24, "0xZ", 0, 1}};
  for (const Case& c : cases) {
    set(c.item, c.text);
    Messages m;
    // Item 24 has a loader of its own; the cast lets one int column hold both kinds of result. A
    // switch's "-1" equals its default, so only the message count tells it from a bad text such as
    // "1x".
    const int v = c.item == 24 ? static_cast<int>(LoadChipStandbyAddress(&config)) : LoadChipSwitch(c.item, &config);
    EXPECT_EQ(v, c.value) << c.item << " " << c.text;
    EXPECT_EQ(m.ids.size(), c.messages) << c.item << " " << c.text;
  }
}

TEST_F(ChipItems, StoresWriteTheAddressWidthAndAnEmptyAreaOutOfOrder) {
  const CKzFamilyAdapter kz;
  const Family24 f24;
  StoreChipIoArea(0x700, 0x7FF, kz, &config);
  EXPECT_EQ(item(4), "0x00000700:0x000007FF");
  // The start lies above the end, so the text stored just before is replaced by an empty one.
  StoreChipIoArea(0x1000, 0x0FFF, kz, &config);
  EXPECT_EQ(item(4), "");
  StoreChipIoArea(0x10, 0x20, f24, &config);
  EXPECT_EQ(item(4), "0x000010:0x000020");
  // The first two pairs have their start above their end, yet they are written as they stand,
  // unlike the single area of item 4.
  const uint32_t v[6] = {1, 0, 1, 0, 0xFFFF0000, 0xFFFFFFFF};
  StoreChipRamAreas(v, kz, &config);
  EXPECT_EQ(item(5), "0x00000001:0x00000000:0x00000001:0x00000000:0xFFFF0000:0xFFFFFFFF");
  StoreChipStandbyAddress(0xABC, f24, &config);
  EXPECT_EQ(item(24), "0x000ABC");
  StoreChipSwitch(25, 1, &config);
  EXPECT_EQ(item(25), "1");
  // What the stores write the loads read back.
  uint32_t back[6];
  EXPECT_EQ(LoadChipRamAreas(back, &config), 1);
  EXPECT_EQ(std::vector<uint32_t>(back, back + 6), std::vector<uint32_t>(v, v + 6));
  EXPECT_EQ(ChipHighestAddress(f24), 0xFFFFFFu);
  EXPECT_EQ(ChipHighestAddress(kz), 0xFFFFFFFFu);
}

TEST_F(ChipItems, TheInterruptTableRoundTripsAndTheDsuTypeDefaults) {
  const FamilyVectors two(64, 2), four(16, 4);
  // Item 12 is still empty here, and the default gives each vector its own position in the table.
  EXPECT_EQ(LoadChipIcrTable(four, &config), (std::vector<int>{0, 1, 2, 3}));
  // Entry i belongs to vector first + i, hence 64:2 and 65:-1 in the text.
  StoreChipIcrTable({2, -1}, two, &config);
  EXPECT_EQ(item(12), "64:2:65:-1");
  EXPECT_EQ(LoadChipIcrTable(two, &config), (std::vector<int>{2, -1}));
  // Vectors outside the table are passed over; a bad field stops the
  // reading with the entries so far.
  set(12, "63:1:64:0:66:1:65:x:64:1");
  {
    Messages m;
    // 63 and 66 are skipped, 64 takes 0, and the x after 65 stops the reading before the last 64:1
    // could change it. Vector 65 stays at -1, not at the default 1 that an empty item gives.
    EXPECT_EQ(LoadChipIcrTable(two, &config), (std::vector<int>{0, -1}));
    EXPECT_EQ(m.ids, std::vector<uint32_t>{8068});
  }
  struct Case {
    const char* text;
    int type;
    // Here an empty text is reported too, unlike in the other loads, and 9 is taken without a
    // message.
    size_t messages;
  } dsu[] = {{"3", 3, 0}, {"", 2, 1}, {"x", 2, 1}, {"9", 9, 0}};
  for (const Case& c : dsu) {
    set(20, c.text);
    Messages m;
    EXPECT_EQ(LoadChipDsuType(&config), c.type) << c.text;
    EXPECT_EQ(m.ids.size(), c.messages) << c.text;
  }
}

TEST_F(ChipItems, RunModeBusWidthAndModePinChecks) {
  set(14, "1");
  set(15, "FF");
  set(16, "0xff");
  set(17, "x");
  // Mode n reads item 13 + n. The values 1 and 0 count as set, FF does not, with or without 0x.
  EXPECT_EQ(IsChipRunModeSet(1, &config), 1);
  EXPECT_EQ(IsChipRunModeSet(2, &config), 0);
  EXPECT_EQ(IsChipRunModeSet(3, &config), 0);
  EXPECT_EQ(IsChipRunModeSet(4, &config), 0);  // item 17 is no run mode
  EXPECT_EQ(IsChipRunModeSet(0, &config), 0);
  set(16, "0");
  EXPECT_EQ(IsChipRunModeSet(3, &config), 1);

  set(18, "8:FF::20:zz");
  struct Field {
    int field, result;
    uint32_t value;
  } fields[] = {{0, 1, 8}, {1, 0, 99}, {2, 0, 99}, {3, 1, 0x20}, {4, 0, 99}, {5, 0, 99}, {-1, 0, 99}};
  for (const Field& f : fields) {
    // 99 must survive each failed call: the output is written only on success.
    uint32_t v = 99;
    EXPECT_EQ(GetChipBusWidthField(f.field, v, &config), f.result) << f.field;
    EXPECT_EQ(v, f.value) << f.field;
  }

  struct Text {
    const char* text;
    // Item 38 is read as hexadecimal, so "2045", the decimal form of 0x7FD, does not match. Item
    // 48 takes plain digits as decimal: 258 equals 0x102, and both give 2, without the 0x100 bit.
    int value;
  } item38[] = {{"7FD", 1}, {"0x7fd", 1}, {"2045", 0}, {"", 0}, {"7FE", 0}},
    item48[] = {{"2", 2}, {"258", 2}, {"0x102", 2}, {"", 0}, {"x", 0}, {"12", 12}};
  for (const Text& t : item38) {
    set(38, t.text);
    EXPECT_EQ(IsChipModePinChip(&config), t.value) << t.text;
  }
  for (const Text& t : item48) {
    set(48, t.text);
    EXPECT_EQ(GetChipModePinFlags(&config), t.value) << t.text;
  }
  // The loop above left "12" in the item.
  EXPECT_EQ(IsChipItemSet(48, &config), 1);
  set(48, "");
  EXPECT_EQ(IsChipItemSet(48, &config), 0);
  // An index past the 60 items answers 0.
  EXPECT_EQ(IsChipItemSet(500, &config), 0);
}

TEST(CheckAddressRange, OneMessageAndTheResultOfTheFirstFault) {
  struct Case {
    uint32_t start, end, highest;
    // The order is checked first: 0x2000000 to 0x1000000 also exceeds the limit, yet gives 3. Then
    // a start above the limit gives 1, before an end above it gives 2. The limit itself is
    // allowed.
    int result;
    uint32_t message;
    const char* names;
  } cases[] = {{0, 0x7FF, 0x7FF, 0, 0, ""},
               {0x800, 0x7FF, 0x7FF, 3, 8133, "E4421W"},
               {0, 0x1000000, 0xFFFFFF, 2, 8132, "0xFFFFFF"},
               {0x1000000, 0x1000001, 0xFFFFFF, 1, 8132, "0xFFFFFF"},
               {0x2000000, 0x1000000, 0xFFFFFF, 3, 8133, "E4421W"}};
  for (const Case& c : cases) {
    Messages m;
    EXPECT_EQ(CheckAddressRange(c.start, c.end, c.highest), c.result) << c.start << " " << c.end;
    // ASSERT leaves the test on a mismatch, so ids[0] and texts[0] are not read from empty
    // vectors.
    ASSERT_EQ(m.ids.size(), c.message ? 1u : 0u) << c.start << " " << c.end;
    if (!c.message) continue;
    EXPECT_EQ(m.ids[0], c.message);
    EXPECT_NE(m.texts[0].find(c.names), std::string::npos) << m.texts[0];
    // The limit must have replaced the placeholder in the message's text.
    if (c.message == 8132) {
      EXPECT_EQ(m.texts[0].find("%X"), std::string::npos) << m.texts[0];
    }
  }
}

}  // namespace

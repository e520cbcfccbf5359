// Helpers of the setting pages: numbers shown without prefix read in a
// radix, ranges, list counts, text and file-name fields, and the setters
// of the watch, error and load pages.
#include "kzdbg/setting_helpers.h"

#include "core_fixture.h"
#include "kzdbg/deb_setting.h"
#include "kzdbg/error_sink.h"

namespace {

class SettingHelpers : public CoreTest {};

TEST_F(SettingHelpers, NumberWithRadix) {
  struct Case {
    const char* text;
    uint32_t value;
  } cases[] = {{"1F", 0x1F}, {"H'1F", 0x1F}, {"h'1f", 0x1F}, {"D'10", 0x10}, {"DEAD", 0xDEAD}, {"B'11", 0x11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CValueField f;
    f.ExprValueReset(0);
    EXPECT_EQ(ValueFieldSetWithRadix(f, c.text, "H'"), 0);
    EXPECT_EQ(f.ExprValueGetWord(), c.value);
  }
  CValueField f;
  EXPECT_NE(ValueFieldSetWithRadix(f, "XYZ", "H'"), 0);
  dbgClearErrors();
  // From an address or a text: address mode, the prefix flag as given.
  ValueFieldFromAddress(f, TargetAddress{0x1234, 0, 0}, 0);
  EXPECT_EQ(f.addressMode, 1u);
  EXPECT_EQ(f.ExprValueGetText(), "00001234");  // no prefix
  ValueFieldFromText(f, "nothing+", 1);
  EXPECT_EQ(dbgGetErrorCount(), 0);
  ValueFieldFromText(f, "H'40", 1);
  EXPECT_EQ(f.ExprValueGetAddress().offset, 0x40u);
}

TEST_F(SettingHelpers, RangeListsAndTextFields) {
  CExprValueEx f;
  f.ExprValueReset(0);
  ExprValueSetRange(f, 1, 65535);
  uint32_t v = 0;
  for (auto [text, inside] : {std::pair{"0", false}, {"65536", false}, {"1", true}, {"65535", true}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(f.ExprValueParseInRange((std::string("D'") + text).c_str(), &v), inside ? 0 : 1);
  }
  CValueList list;
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_EQ(list.header.value.size, 4u);
  EXPECT_EQ(list.header.allowEmpty, 0);
  list.header.ExprValueSetSize(8);
  for (int i = 0; i < 3; ++i) list.ValueListAddI64(I64Value{0, 1, 2});
  EXPECT_EQ(list.GetCount(), 3u);

  CTextField t;
  EXPECT_EQ(t.mayBeEmpty, 1u);
  EXPECT_EQ(t.limit, 2048u);
  t.SetRequired();
  EXPECT_EQ(t.mayBeEmpty, 0u);
  t.Assign("abc");
  t.Append("def");
  char small[4];
  t.CopyTo(small, sizeof small);
  EXPECT_STREQ(small, "abc");
  CFileNameField n;
  n.AssignPath("dir/x.LsT");
  EXPECT_EQ(n.kind, kFileList);
  n.AssignPath("dir/noext");
  EXPECT_EQ(n.kind, kFileLoadModule);
}

TEST_F(SettingHelpers, PageSetters) {
  CDebSetting s;
  s.SetAutoMap(1);
  EXPECT_EQ(s.GetAutoMap(), 1);
  EXPECT_EQ(s.nonAutoMap, 0);
  s.SetAutoMap(0);
  EXPECT_EQ(s.nonAutoMap, 1);
  s.SetWatchMode(2);
  s.SetArrayCountFlag(5);
  s.SetArrayCount(12);
  EXPECT_EQ(s.GetWatchMode(), 2u);
  EXPECT_EQ(s.GetWatchCheck(), 1u);
  EXPECT_EQ(s.GetArrayCount(), 12u);
  s.SetPreLoadBatch("pre.prc");
  EXPECT_EQ(s.beforeBatchFile, "pre.prc");
  // The mask: in each pair the first bit is the dialog bit.
  s.SetErrorOutputMask(0x1 | 0x8 | 0x30);
  EXPECT_EQ(std::vector<int32_t>({s.guiErrorOutput, s.commandErrorOutput, s.batchErrorOutput}),
            std::vector<int32_t>({2, 1, 3}));
  EXPECT_EQ(GetErrorOutputSettings().batch, 3u);
  s.SetErrorLevel(2);
  EXPECT_EQ(GetErrorOutputSettings().level, 2u);
  s.SetErrorOutputMask(0x0F);
  SetErrorOutputSettings(ErrorOutputSettings());
}

}  // namespace

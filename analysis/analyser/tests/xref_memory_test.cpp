// The cross reference when memory runs out: the tests' allocator fails one
// chosen allocation of the build, for every allocation the build
// makes in turn. The build never throws, shows box 2709 once, and any
// report it gives holds whole lines of the full one, each table a prefix
// of the full table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kzanalyser/model.h"
#include "kzanalyser/reports.h"
#include "kzanatest/model_files.h"
#include "kzanatest/qdb_builder.h"
#include "kztest/failing_new.h"

namespace {

class BoxLog : public kzanalyser::AnaPrompts {
 public:
  int Box(int kind, int id, const std::string&) override {
    boxes.push_back({kind, id});
    return 1;
  }
  std::vector<std::pair<int, int>> boxes;
};

bool IsPrefix(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

TEST(CrossReferenceMemory, EveryFailedAllocationStopsOneTableOrTheReport) {
  kzanatest::QdbBuilder a;
  a.source("a.c").file(0, "a.c").mac_file(2, "inc.h");
  a.macro(32, 0, "MAX", 0, 3, "100").macro(33, 0, "MAX", 0, 10).macro(32, 0, "MIN", 2, 4, "0");
  a.xref_file(16, 0, "a.c").xref_file(17, 5, "inc.h");
  a.declaration(48, -1, "point", "struct point", 0, 2, "");
  a.entry({"count", "int", 66, 0, 0, 0, 0, {{1, 0, 0, 1}, {2, 1, 0, 5}, {3, 1, 5, 6}}, kzanatest::int32s({0, -1})});
  a.entry({"other", "int", 66, 0, 0, 0, 0, {{3, 2, 0, 3}}, kzanatest::int32s({0, -1})});
  const int32_t f = a.entry({"f", "int (void)", 64, 0, 1, 0, 0, {{2, 1, 0, 4}}});
  a.function(1, f, 0, {});
  kzanatest::ModelFiles files("xrefmem");
  files.write("a", a);
  kzanalyser::AnalysisModel model;
  ASSERT_TRUE(files.load(model));
  const kzanalyser::AnaFunction* fn = kzanatest::ModelFiles::fn(model, "f");
  ASSERT_NE(fn, nullptr);
  const kzanalyser::ReportText text = [](int id) { return "<" + std::to_string(id) + ">%s"; };

  BoxLog quiet;
  const std::optional<kzanalyser::CrossReference> full = kzanalyser::BuildCrossReference(*fn, text, quiet);
  ASSERT_TRUE(full.has_value());
  ASSERT_TRUE(quiet.boxes.empty());

  int shortened = 0, refused = 0;
  for (long at = 0;; ++at) {
    BoxLog boxes;
    std::optional<kzanalyser::CrossReference> x;
    bool threw = false;
    kztest::fail_allocation_number(at);
    try {
      x = kzanalyser::BuildCrossReference(*fn, text, boxes);
    } catch (...) {
      threw = true;
    }
    if (!kztest::stop_counting_allocations()) {
      // Past the build's last allocation: the whole report again.
      ASSERT_TRUE(x.has_value());
      for (int t = 0; t < 4; ++t) EXPECT_EQ(x->tables[t], full->tables[t]);
      break;
    }
    ASSERT_FALSE(threw) << "allocation " << at;
    ASSERT_EQ(boxes.boxes, (std::vector<std::pair<int, int>>{{0x30, 2709}})) << "allocation " << at;
    if (!x) {
      ++refused;
      continue;
    }
    bool whole = true;
    for (int t = 0; t < 4; ++t) {
      EXPECT_TRUE(IsPrefix(x->tables[t], full->tables[t])) << "allocation " << at << " table " << t;
      whole = whole && x->tables[t] == full->tables[t];
    }
    if (!whole) ++shortened;
    ASSERT_FALSE(x->tables[kzanalyser::CrossReference::kIdentifiers].empty());
  }
  // Both outcomes are reached: a table cut short, and no report.
  EXPECT_GT(shortened, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace

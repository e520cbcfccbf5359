// Tests of the linker's containers: record pools, the string pool, the name
// tree, the row tables with their sorted indexes, the file-name list, the
// name comparisons and demangle_name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kzlink/link.h"
#include "kzlink/map_writer.h"
#include "kzlink/tables.h"
#include "link_fixture.h"

namespace kzlink {
namespace {

using testing::LinkTest;
namespace fs = std::filesystem;

// The pointer member lets the test check that fresh records hold null as well as zero.
struct Rec {
  uint32_t a, b;
  const char* name;
};

TEST_F(LinkTest, PoolStartsSecondBlockAndKeepsAddresses) {
  RecordPool pool(sizeof(Rec), 512);
  std::vector<Rec*> recs;
  // One record more than the 512 of a block, so the last take has to open the second block.
  for (int i = 0; i < 513; ++i) {
    Rec* r = pool_take<Rec>(pool);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->a, 0u);
    EXPECT_EQ(r->name, nullptr);
    r->a = static_cast<uint32_t>(i);
    recs.push_back(r);
  }
  EXPECT_EQ(pool.block_count(), 2u);
  // Reading the values back after the second block exists shows that the first was neither moved
  // nor overwritten.
  for (int i = 0; i < 513; ++i) EXPECT_EQ(recs[i]->a, static_cast<uint32_t>(i));
  // Records of one block are consecutive and do not overlap.
  std::set<Rec*> distinct(recs.begin(), recs.end());
  EXPECT_EQ(distinct.size(), 513u);
  // Holds within the first block only; recs[512] lies in another allocation, so no distance to it
  // is defined.
  EXPECT_EQ(recs[511] - recs[0], 511);
  pool.release();
  EXPECT_EQ(pool.block_count(), 0u);
  // A released pool can be used again without being set up anew.
  EXPECT_NE(pool_take<Rec>(pool), nullptr);
}

TEST_F(LinkTest, StringPoolItemsNeverFillTheirChunk) {
  StringPool sp;
  ASSERT_TRUE(sp.create());
  // Fill the first chunk until exactly 10 bytes are left.
  std::string big(StringPool::kChunkSize - 10 - 1, 'x');
  // The text has kChunkSize - 11 characters and its terminator takes one more byte, which leaves
  // 10.
  char* first = sp.copy_string(big);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(sp.room(), 10u);
  char* ten = sp.copy_string("0123456789");  // needs 11
  ASSERT_NE(ten, nullptr);
  EXPECT_EQ(sp.chunk_count(), 2u);
  EXPECT_STREQ(ten, "0123456789");
  EXPECT_EQ(std::string(first), big);

  // With 12 bytes left an 11-byte item fits and leaves one byte.
  StringPool sp2;
  ASSERT_TRUE(sp2.create());
  sp2.copy_string(std::string(StringPool::kChunkSize - 12 - 1, 'y'));
  ASSERT_EQ(sp2.room(), 12u);
  sp2.copy_string("0123456789");
  EXPECT_EQ(sp2.chunk_count(), 1u);
  EXPECT_EQ(sp2.room(), 1u);

  // copy_bytes keeps embedded bytes and terminates.
  const char raw[] = {'a', 0, 'b'};
  char* bytes = sp2.copy_bytes(raw, 3);
  ASSERT_NE(bytes, nullptr);
  // memcmp is needed because a string comparison would stop at the embedded zero.
  EXPECT_EQ(std::memcmp(bytes, raw, 3), 0);
  EXPECT_EQ(bytes[3], 0);
}

TEST_F(LinkTest, StringPoolTakesItemsLargerThanAChunk) {
  StringPool sp;
  ASSERT_TRUE(sp.create());
  char* small = sp.copy_string("abc");
  std::string huge(StringPool::kChunkSize * 2, 'h');
  char* h = sp.copy_string(huge);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(h), huge);
  // Filling goes on in the chunk it was in.
  char* next = sp.copy_string("def");
  // "abc" and its terminator take 4 bytes, so the next item follows directly, as if the huge one
  // had not come between.
  EXPECT_EQ(next, small + 4);
}

TEST_F(LinkTest, NameTreeKeepsOneNodePerNameAndStaysBalanced) {
  RecordPool nodes(sizeof(NameTreeNode), 256);
  NameTree tree;
  std::vector<std::string> names;
  // Starting at 100000 gives all numbers six digits, so byte order equals numeric order and the
  // walk below can be compared with names as it stands. Ascending input would turn an unbalanced
  // tree into a chain of 2000 nodes; the height limit here works out as 15 + 1 = 16.
  for (int i = 0; i < 2000; ++i) names.push_back("sym" + std::to_string(100000 + i));  // ascending
  int marker[2000];
  for (int i = 0; i < 2000; ++i) {
    bool added = false;
    ASSERT_EQ(name_tree_insert(tree, nodes, &marker[i], names[i].c_str(), &added), 0);
    EXPECT_TRUE(added);
  }
  int other = 0;
  // Starts as true so that a call which leaves the flag untouched fails the test.
  bool added = true;
  EXPECT_EQ(name_tree_insert(tree, nodes, &other, "sym100500", &added), 0);
  EXPECT_FALSE(added);
  EXPECT_EQ(tree.count, 2000u);
  ASSERT_NE(name_tree_find(tree, "sym100500"), nullptr);
  // The repeated insert returned 0, yet the node keeps its first record and not &other.
  EXPECT_EQ(name_tree_find(tree, "sym100500")->record, &marker[500]);
  EXPECT_EQ(name_tree_find(tree, "sym0"), nullptr);
  // An AVL tree of n nodes is at most about 1.44 log2(n) high.
  EXPECT_LE(name_tree_height(tree.root), static_cast<int>(1.45 * std::log2(2001.0)) + 1);

  std::vector<std::string> walked;
  name_tree_walk(tree.root, [&](NameTreeNode* n) { walked.push_back(n->name); });
  EXPECT_EQ(walked, names);
}

// The bytes 0x81 and 0xE0 must sort after the letters. With signed characters they would be
// negative and come first, which is how name_compare orders them, so the two orders must not be
// mixed.
TEST_F(LinkTest, NameTreeOrdersBytesUnsigned) {
  RecordPool nodes(sizeof(NameTreeNode), 256);
  NameTree tree;
  const char* names[] = {"\xE0x", "b", "B", "ab", "a", "\x81"};
  for (const char* n : names) ASSERT_EQ(name_tree_insert(tree, nodes, nullptr, n), 0);
  std::vector<std::string> walked;
  name_tree_walk(tree.root, [&](NameTreeNode* n) { walked.push_back(n->name); });
  EXPECT_EQ(walked, (std::vector<std::string>{"B", "a", "ab", "b", "\x81", "\xE0x"}));
}

TEST_F(LinkTest, NameIndexKeepsOneNodePerNameOutsideTheTree) {
  RecordPool nodes(sizeof(NameTreeNode), 256);
  NameTree tree;
  int marker[3];
  const char* names[] = {"b", "a", "c"};
  for (int i = 0; i < 3; ++i) {
    bool added = false;
    ASSERT_EQ(name_tree_index(tree, nodes, &marker[i], names[i], &added), 0);
    EXPECT_TRUE(added);
  }
  bool added = true;
  // A repeat is no error, and its null record does not replace &marker[1].
  EXPECT_EQ(name_tree_index(tree, nodes, nullptr, "a", &added), 0);
  EXPECT_FALSE(added);
  EXPECT_EQ(tree.count, 3u);
  ASSERT_NE(name_tree_find(tree, "a"), nullptr);
  EXPECT_EQ(name_tree_find(tree, "a")->record, &marker[1]);
  // Names that were only indexed are found by name_tree_find, but a walk from the root does not
  // reach them.
  EXPECT_EQ(tree.root, nullptr);
}

TEST_F(LinkTest, PendingReferencesComeInUnsignedByteOrderWithoutTheBound) {
  const char* names[] = {"\xE0x", "b", "B", "ab", "a", "\x81"};
  LinkSymbol refs[6] = {};
  for (int i = 0; i < 6; ++i) {
    refs[i].name = names[i];
    g_link.data.pending.push_back(&refs[i]);
  }
  // The entries were pushed directly and out of order, so the flag must say that sorting is still
  // to be done.
  g_link.data.pending_sorted = false;
  refs[1].flags = kSymbolBound;  // "b"
  std::vector<std::string> order;
  for (const LinkSymbol* s : pending_in_name_order()) order.push_back(s->name);
  EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab", "\x81", "\xE0x"}));
  // Six references less the bound "b".
  EXPECT_EQ(g_link.data.unresolved_count, 5u);
  // The list points into the local array refs and must not outlive it.
  g_link.data.pending.clear();
}

TEST_F(LinkTest, ModuleTableGrowsByBlocksUpToItsDirectory) {
  RowTable<ModuleRow> t;
  // 1024 rows make a block. With 512 as the last argument the table still takes 513 blocks, or
  // 525312 rows, before it refuses one.
  ASSERT_EQ(t.create("Module", 1024, 512), 0);
  ModuleRow row{"m", nullptr};
  for (uint32_t i = 0; i < 1025; ++i) ASSERT_EQ(t.append(row), 0);
  EXPECT_EQ(t.block_count(), 2u);
  ModuleRow* r1024 = t.row(1024);
  ASSERT_NE(r1024, nullptr);
  // An index equal to the size gives null, although the second block already has room for that
  // row.
  EXPECT_EQ(t.row(1025), nullptr);
  for (uint32_t i = 1025; i < 513u * 1024u; ++i) ASSERT_EQ(t.append(row), 0);
  EXPECT_EQ(t.row(1024), r1024);  // rows never move
  EXPECT_EQ(messages(), "");
  EXPECT_EQ(t.append(row), 3);  // a 514th block would be needed
  EXPECT_EQ(messages(), "*** E9076L: Table full (Module)\n");
  // The refused row leaves the size as it was.
  EXPECT_EQ(t.size(), 513u * 1024u);
}

// Packs type and link class into one word, the class from bit 14 up: type 3 with class 2 gives
// 0x8003.
SectionRow section(const char* name, uint8_t type, uint32_t link_class) {
  return SectionRow{0, 0, 0, type | (link_class << 14), 0, name};
}

TEST_F(LinkTest, SectionIndexRefusesASecondSectionOfTheSameName) {
  AbsListTables& t = g_link.abs_tables;
  ASSERT_EQ(section_table_append(t, section("code", 0, 0), false), 0);
  ASSERT_EQ(section_table_append(t, section("data", 1, 0), false), 0);
  EXPECT_EQ(section_table_append(t, section("code", 0, 0), false), 3);
  EXPECT_EQ(messages(), "*** E9054L: Section name used twice (code)\n*** E0999L: Internal error (601) \n");
  // Type and class both differ from the stored "data", and the row is refused all the same: the
  // name alone decides.
  EXPECT_EQ(section_table_append(t, section("data", 0, 1), false), 3);
  EXPECT_EQ(t.sections.size(), 2u);
  // Fetching the messages also empties them, which drops the text of the second refusal.
  messages();

  IndexPosition pos;
  // The result is 0 for a match, 1 when the name exists with another type or class, and -1 when
  // there is no such name.
  EXPECT_EQ(section_index_find(t, "data", 1, 0, pos, false), 0);
  EXPECT_EQ(static_cast<SectionRow*>(t.section_index.at(pos))->name, std::string("data"));
  EXPECT_EQ(section_index_find(t, "data", 0, 0, pos, false), 1);  // other type
  ASSERT_EQ(section_table_append(t, section("rom", 3, 2), false), 0);
  EXPECT_EQ(section_index_find(t, "rom", 3, 0, pos, false), 1);   // other class
  EXPECT_EQ(section_index_find(t, "rom", 3, 0, pos, true), 0);    // -.sec
  // A mere prefix of "code" does not match.
  EXPECT_EQ(section_index_find(t, "cod", 0, 0, pos, false), -1);
}

TEST_F(LinkTest, SymbolIndexStaysSortedAcrossBlockSplits) {
  AbsListTables& t = g_link.abs_tables;
  t.symbol_indexing = true;
  // The fixed seed gives the same names on every run.
  std::mt19937 rng(7);
  std::vector<std::string> names;
  for (int i = 0; i < 6000; ++i) names.push_back("_s" + std::to_string(rng()));
  std::sort(names.begin(), names.end());
  // A number drawn twice would make a repeated name, which the append below refuses, so repeats
  // are removed first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<std::string> shuffled = names;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  for (const std::string& n : shuffled) {
    SymbolRow row{};
    row.name = g_link.strings.copy_string(n);
    ASSERT_EQ(symbol_table_append(t, row), 0);
  }
  std::vector<std::string> order;
  for (void* e : t.symbol_index.entries()) order.push_back(static_cast<SymbolRow*>(e)->name);
  EXPECT_EQ(order, names);
  IndexPosition pos;
  ASSERT_TRUE(symbol_index_find(t, names[4321].c_str(), pos));
  EXPECT_EQ(t.symbol_index.name_at(pos), names[4321]);
  // "_t" sorts after every "_s" name, so this search runs off the end of the index.
  EXPECT_FALSE(symbol_index_find(t, "_t", pos));

  // A repeated name is refused unless the collector allows it.
  g_link.output_name = "out.abs";
  SymbolRow dup{};
  dup.name = names[0].c_str();
  EXPECT_EQ(symbol_table_append(t, dup), 3);
  EXPECT_EQ(messages(), "*** E0999L: Internal error (602) out.abs\n");
  t.allow_duplicates = true;
  EXPECT_EQ(symbol_table_append(t, dup), 0);
  // Just the allowed append counts; the refused one left no entry behind.
  EXPECT_EQ(t.symbol_index.size(), names.size() + 1);
}

TEST_F(LinkTest, NameListExpandsWildcardsAndReportsMisses) {
  fs::create_directories("nl");
  for (const char* f : {"nl/b.lst", "nl/A.lst", "nl/c.txt"}) std::ofstream(f) << "x";
  NameList list;
  // A name without wildcards is taken as it is; this test creates no such file.
  EXPECT_EQ(list.add("first.lst"), 0);
  EXPECT_EQ(list.add("nl/*.lst"), 0);
  // A pattern without a match still returns 0 and adds nothing, so the message is the only sign of
  // it.
  EXPECT_EQ(list.add("nl/*.none"), 0);
  EXPECT_EQ(messages(), "*** E9047L: No file matches (nl/*.none)\n");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_STREQ(list.get(0), "first.lst");
  EXPECT_STREQ(list.get(1), "nl/A.lst");
  EXPECT_STREQ(list.get(2), "nl/b.lst");
  // Asking for the index equal to the size gives null and also reports internal error 703.
  EXPECT_EQ(list.get(3), nullptr);
  EXPECT_EQ(messages(), "*** E0999L: Internal error (703) \n");
  fs::remove_all("nl");
}

TEST_F(LinkTest, NameComparisons) {
  struct Case {
    const char* a;
    const char* b;
    // Expected signs, with and without regard to case. "Zebra" against "apple" changes sign: 'Z'
    // (0x5A) is below 'a' (0x61), but z comes after a once case is ignored.
    int plain, nocase;
  } cases[] = {
      {"abc", "abc", 0, 0},
      {"ab", "abc", -1, -1},     // a ends first
      {"abc", "ab", 1, 1},
      {"ABC", "abc", -1, 0},
      {"a_b", "A_B", 1, 0},
      {"\x81", "a", -1, -1},     // bytes compare signed: 0x81 is below 'a'
      {"Zebra", "apple", -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    // Only the sign of a result is checked, so the comparisons may return differences of any size.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(name_compare(c.a, c.b)), c.plain);
    EXPECT_EQ(sign(name_compare_nocase(c.a, c.b)), c.nocase);
  }
  EXPECT_EQ(name_compare_n("abcX", "abcY", 3), 0);
  // The first name ends within the three characters compared, so it counts as the smaller.
  EXPECT_LT(name_compare_n("ab", "abc", 3), 0);
  EXPECT_GT(name_compare_n("abc", "ab", 3), 0);
  EXPECT_EQ(name_compare_n_nocase("ABcx", "abCy", 3), 0);
}

TEST_F(LinkTest, SmallHelpers) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
  EXPECT_EQ(read_be32(bytes), 0x12345678u);
  EXPECT_EQ(low_bits_mask(0x100), 0u);  // only the low byte counts
  EXPECT_EQ(low_bits_mask(5), 0x1Fu);
  EXPECT_EQ(low_bits_mask(31), 0x7FFFFFFFu);
  // Counts of 32 and more must be handled apart, since shifting a 32-bit value that far is
  // undefined in C++.
  EXPECT_EQ(low_bits_mask(40), 0xFFFFFFFFu);
}

TEST_F(LinkTest, DemangleNameGrowsItsBufferAndStripsUnderscores) {
  ASSERT_EQ(demangle_name("___ct__3FooFi"), 0);  // decodes once an underscore is dropped
  EXPECT_STREQ(demangled_text(), "Foo::Foo(int)");
  // A name longer than the first buffer.
  std::string longname(600, 'q');
  longname += "__Fi";
  ASSERT_EQ(demangle_name(longname.c_str()), 0);
  EXPECT_EQ(std::string(demangled_text()), std::string(600, 'q') + "(int)");
  EXPECT_EQ(demangle_name("f__Q"), 2);
  // Leading underscores may be dropped, but that alone does not make a name decode.
  EXPECT_EQ(demangle_name("__f__FiX"), 2);
}

// Kept outside the test because the heading lambda captures nothing and cannot reach a local
// counter.
int g_headings = 0;

TEST_F(LinkTest, MapLinesArePageWideAndCountedForPageBreaks) {
  // The dot in the directory name checks that only the extension of the last path component is
  // replaced.
  g_link.output_name = "dir.x/m.abs";
  g_link.opt.page_width = 10;
  g_link.opt.page_length = 3;
  g_link.msg.phase = kPhaseSectionMap;
  fs::create_directories("dir.x");
  ASSERT_EQ(open_map_file(g_map.file[2], g_map.name[2], ".mpm"), 0);
  EXPECT_EQ(g_map.name[2], "dir.x/m.mpm");
  EXPECT_FALSE(fs::exists("dir.x/m.mpm"));  // appears only when complete
  g_map.page_heading = [] {
    ++g_headings;
    std::memcpy(g_map.column(0), "HEAD", 4);
    map_put_line();
  };
  map_clear_line();
  // The line is a fixed-width field, so the three characters are copied without a terminator.
  std::memcpy(g_map.column(2), "abc", 3);
  map_put_line();
  map_put_newline();
  // Two line ends do not fill the page; the third makes the break due.
  EXPECT_FALSE(g_map.page_due);
  map_put_newline();  // the fourth line of a three-line page
  EXPECT_TRUE(g_map.page_due);
  map_new_page();
  EXPECT_FALSE(g_map.page_due);
  EXPECT_EQ(g_map.page, 2u);
  EXPECT_EQ(g_headings, 1);
  // The file must be closed before it is read back, since it appears under its name only when
  // complete.
  close_map_file(g_map.file[2]);
  g_link.msg.phase = 0;
  // Binary mode keeps the line ends untranslated for the exact comparison.
  std::ifstream f("dir.x/m.mpm", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(f)), {});
  // Lines put with map_put_line are padded to the page width of 10, bare newlines are not, and the
  // form feed stands directly before the heading. The blanks after HEAD show that the line was
  // cleared in between, or the "c" of "abc" would still stand in column 4.
  EXPECT_EQ(text, "  abc     \n\n\n\fHEAD      \n");
  fs::remove_all("dir.x");
}

}  // namespace
}  // namespace kzlink

// Tests of the debug-information directives and their records: source lines
// are parsed through the token reader into statement nodes, the records are
// written to a temporary file and decoded back with the KvOMF decoders.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "kvomf/omf.h"
#include "kzasm/cpu_options.h"
#include "kzasm/dbginfo.h"
#include "kzasm/options.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "kzasm/token.h"
#include "test_support.h"

namespace {

using namespace kzasm;

// Holds a copy of the undecoded bytes. write() collects these first, and decode() interprets them
// later, when the names they refer to are available.
struct Record {
  int type;
  std::vector<uint8_t> body;
};

// A test feeds source lines, calls write() for the raw records, decodes those it wants to look
// into and ends with free_decoded(), as TearDown does not release decoded records.
class DbgTest : public kzasm_test::AsmTest {
 protected:
  void SetUp() override {
    AsmTest::SetUp();
    load_messages();
    g_cpu = CpuSettings{};
    // With branch optimisation off, the tests count on the sizes passed to code() adding up
    // unchanged when they work out offsets.
    g_cpu.branch_opt = false;
    STMinit();
    DBGreset();
    // Set directly instead of through a command line; a test that wants no debug information puts
    // it back to 0 before its first line.
    g_opt[kOptDebugInfo].specified = 1;
    ASSERT_EQ(omf_init(4, 0, 1, 2), 0);
  }
  void TearDown() override {
    // The name record from write() is released while the record library is still open; omf_term
    // comes after it, and the base class is taken down last. names_ is still null if the test
    // never called write().
    omf_free_record(names_, 0xB3);
    omf_close_name_area();
    omf_close_debug_name_area();
    omf_term();
    DBGreset();
    MMrelease();
    TOKclose();
    AsmTest::TearDown();
  }

  // One source line: the directive name is read as the front end reads it,
  // then its handler runs and the line's node is finished.
  void line(const std::string& text) {
    TOKset_line(text.c_str());
    TOKset_skip_blanks(false);
    std::string name;
    // The name ends at the first blank or comma, so "._POINTER,1" still finds its handler. With
    // neither present, the whole line is the name.
    const size_t end = text.find_first_of(" ,");
    const std::string want = text.substr(0, end);
    // A name spans several tokens, a '.' and then the word, so they are joined until the length is
    // reached. This leaves the reader directly behind the name, where the handler starts on the
    // operands.
    while (name.size() < want.size()) {
      const Token* t = TOKnext();
      // Ends the loop if the line runs out before the name is complete; otherwise it could wait
      // for ever.
      if (t->kind == kTokEnd) break;
      name += t->kind == '.' ? std::string(".") : std::string(TXTstr(t->text));
    }
    // Names are looked up in upper case. The cast keeps a negative char away from toupper, for
    // which it would be undefined.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    DbgDirectiveFn fn = DBGfind_directive(name.c_str());
    // A failed assert leaves only line(), not the test: the handler is not called and the line is
    // not finished.
    ASSERT_NE(fn, nullptr) << name;
    fn();
    end_line();
  }
  void lines(std::initializer_list<const char*> texts) {
    for (const char* t : texts) line(t);
  }
  void end_line() {
    // Each source line is counted before its node is finished, for directives and instructions
    // alike.
    STMadd_pending_lines(1);
    STMfinish_line();
  }
  // An instruction of the given size at the current location.
  void code(uint8_t size) {
    // A test may emit code without opening a section, so the default one is opened at first need.
    // Each call moves the location on by size, which is what gives the ._LINE entries different
    // offsets.
    if (!SECcurrent()) SECopen_default();
    InstrRecord r;
    r.id = 5;
    r.size = size;
    STMinstruction(r);
    end_line();
  }

  // Writes the records and reads them back (the debug-name area made the
  // current one so that decoded names resolve).
  std::vector<Record> write() {
    // The phase is left at this value afterwards, so tests call write() only after their last
    // source line.
    g_run.phase = kPhaseOBJ;
    std::FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    const OmfFileHeader h{3, 1, 0, {'t', 'e', 's', 't', ' ', ' '}};
    EXPECT_EQ(omf_write_file_header_v2(f, &h), 0);
    // Measured from behind the file header to before the name area, so written_ counts debug
    // records alone and is 0 when there are none.
    const long start = std::ftell(f);
    EXPECT_EQ(DBGwrite_debug_records(f, 0), 0);
    written_ = std::ftell(f) - start;
    // The name area lies behind the records that refer to it. That is why the loop below only
    // stores the bodies: by the time a test calls decode(), the names have been read.
    EXPECT_EQ(omf_write_debug_name_area(f), 0);
    std::rewind(f);
    std::vector<Record> out;
    const uint8_t* body = nullptr;
    int type = 0;
    uint32_t length = 0;
    while (omf_read_record(f, &body, &type, &length) == 0) {
      if (type == 0x81) continue;
      if (type == 0xB3) {
        // An area kept from an earlier write() is released before it is replaced.
        omf_free_record(names_, 0xB3);
        names_ = nullptr;
        EXPECT_EQ(omf_parse_record(0xB3, body, length, &names_), 0);
        continue;
      }
      out.push_back({type, std::vector<uint8_t>(body, body + length)});
    }
    std::fclose(f);
    return out;
  }
  template <typename T>
  T* decode(const Record& r) {
    // p stays null if parsing fails, which the callers check where they go on to use it. T is not
    // verified against the record type, so the caller must pair them correctly, as OmfLineTable
    // with 0xD8. The result is valid until free_decoded().
    void* p = nullptr;
    EXPECT_EQ(omf_parse_record(r.type, r.body.data(), static_cast<uint32_t>(r.body.size()), &p), 0);
    decoded_.push_back({p, r.type});
    return static_cast<T*>(p);
  }
  static std::vector<int> types(const std::vector<Record>& recs) {
    std::vector<int> t;
    for (const auto& r : recs) t.push_back(r.type);
    return t;
  }
  void free_decoded() {
    for (auto& d : decoded_) omf_free_record(d.first, d.second);
    decoded_.clear();
  }

  void* names_ = nullptr;
  long written_ = 0;
  std::vector<std::pair<void*, int>> decoded_;
};

// The other directives are refused until a ._LANGUAGE line has been read, so most tests begin with
// this one.
constexpr const char* kLanguage = "._LANGUAGE C, N, S, N";

TEST_F(DbgTest, NothingWithoutTheDebugOption) {
  g_opt[kOptDebugInfo].specified = 0;
  // The last line is malformed and must be just as silent as the others: without the option the
  // operands are not even reported on.
  lines({kLanguage, "._LINE 1,10", "._POINTER 3", "._BTYPE 0,4", "._ARRAY 1,0", "._LINE x y z"});
  EXPECT_EQ(output(), "");
  for (const StmtNode* n = STMhead(); n; n = n->next()) EXPECT_NE(n->kind, kNodeDebug);
  // Not even the 0xB0 and 0xB2 records appear, which otherwise come first in each list.
  EXPECT_TRUE(write().empty());
  EXPECT_EQ(written_, 0);
}

TEST_F(DbgTest, LineTableEntriesAndRuns) {
  lines({kLanguage, "._FILE \"a.c\",1", "._FILE \"b.h\",2"});
  line("._LINE 1,10");
  code(4);
  line("._LINE 1,11");
  code(2);
  line("._LINE 2,5");
  code(4);
  line("._LINE 1,12");
  const DbgState& st = DBGstate();
  EXPECT_EQ(st.line_total, 4u);
  EXPECT_EQ(st.file_changes, 3u);
  ASSERT_EQ(st.line_runs.size(), 3u);
  EXPECT_EQ(st.line_runs[0].count, 2u);
  EXPECT_EQ(st.debug_file_name, "a.c");
  // 629 is the number that accompanies the operand errors, so its absence means that no directive
  // was refused.
  EXPECT_EQ(output().find("629"), std::string::npos);

  const auto recs = write();
  ASSERT_EQ(types(recs), (std::vector<int>{0xB0, 0xB2, 0xD8}));
  const auto* t = decode<OmfLineTable>(recs[2]);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->count, 4u);
  // Grouped by file and sorted by line; the offsets are those of the
  // directives' places in the code.
  struct Want { uint32_t file, line, offset; };
  const Want want[] = {{1, 10, 0}, {1, 11, 4}, {1, 12, 10}, {2, 5, 6}};
  const uint32_t section = SECcurrent()->number;
  for (uint32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t->entries[i].file, want[i].file);
    EXPECT_EQ(t->entries[i].line, want[i].line);
    EXPECT_EQ(t->entries[i].offset, want[i].offset);
    EXPECT_EQ(t->entries[i].section, section);
  }
  free_decoded();
}

TEST_F(DbgTest, PointerAndArrayRecords) {
  lines({kLanguage, "._POINTER 3", "._ARRAY 5,2,0,9,1,4", "._POINTER 0"});
  EXPECT_EQ(output(), "");
  const auto recs = write();
  // The operand of ._POINTER is a number of records: 3 gives three of type 0xC8 and 0 gives none,
  // so the array comes last. Its operands are the value 5, the count 2 and then the pairs 0,9 and
  // 1,4.
  ASSERT_EQ(types(recs), (std::vector<int>{0xB0, 0xB2, 0xC8, 0xC8, 0xC8, 0xC6}));
  const auto* a = decode<OmfDebugArray>(recs[5]);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->value, 5u);
  ASSERT_EQ(a->count, 2u);
  EXPECT_EQ(a->pairs[0].first, 0u);
  EXPECT_EQ(a->pairs[0].second, 9u);
  EXPECT_EQ(a->pairs[1].first, 1u);
  EXPECT_EQ(a->pairs[1].second, 4u);
  free_decoded();
}

TEST_F(DbgTest, BasicTypeNumbers) {
  struct Case { const char* text; bool ok; };
  // The cases sit on the edges: 1 and 15 pass while 0 and 16 do not, and with the top bit set
  // 0x80000001 passes while 0x80000000 does not.
  const Case cases[] = {{"._BTYPE 0,4", false},  {"._BTYPE 1,1", true},
                        {"._BTYPE 15,2", true},  {"._BTYPE 16,4", false},
                        {"._BTYPE 0x80000000,4", false}, {"._BTYPE 0x80000001,4", true}};
  line(kLanguage);
  std::vector<uint32_t> accepted;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    line(c.text);
    // output() hands over the text gathered since its last call, so each case sees only its own
    // messages.
    const std::string out = output();
    EXPECT_EQ(out.find("-- invalid value --") != std::string::npos, !c.ok) << out;
    // Eight characters skip "._BTYPE ", and base 0 reads both the decimal and the 0x numbers.
    if (c.ok) accepted.push_back(static_cast<uint32_t>(std::stoul(c.text + 8, nullptr, 0)));
  }
  EXPECT_EQ(DBGtype_size(15), 2u);
  // A refused type leaves no size behind; an unknown type has size 0.
  EXPECT_EQ(DBGtype_size(16), 0u);
  const auto recs = write();
  // The records 0xB0 and 0xB2 come first, so the accepted types start at index 2.
  ASSERT_EQ(recs.size(), 2 + accepted.size());
  for (size_t i = 0; i < accepted.size(); ++i) {
    ASSERT_EQ(recs[2 + i].type, 0xC2);
    EXPECT_EQ(decode<OmfDebugBasicType>(recs[2 + i])->type, accepted[i]);
  }
  free_decoded();
}

// Malformed directives: each gives its message and no node.
TEST_F(DbgTest, OperandErrors) {
  struct Case { const char* text; const char* message; };
  const Case cases[] = {
      {"._LINE 1 2", "-- missing comma --"},
      {"._LINE \"a\",2", "-- missing integer --"},
      {"._FILE 1,2", "-- missing string --"},
      {"._TYPED 3", "-- missing name --"},
      {"._TYPED Q", "-- invalid keyword --"},
      {"._ARRAY 1,0", "-- invalid value(in operand 2) --"},
      {"._ARRAY 1,2,0,9,1", "-- missing comma --"},
      {"._MEMBER S,15,0,S", "-- invalid value --"},
      {"._LANGUAGE C, N, S, N", "-- duplicate directive --"},
      {"._SYMBOL \"x\",B,1", "-- invalid keyword --"},
      {"._POINTER,1", "-- meaningless describe --"},
  };
  line(kLanguage);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    line(c.text);
    const std::string out = output();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("629"), std::string::npos) << out;
    // Walks all statements so far, so a stray node from an earlier case shows too. The accepted
    // ._LANGUAGE line is the one debug node expected, and its code is 37.
    for (const StmtNode* n = STMhead(); n; n = n->next()) {
      if (n->kind == kNodeDebug) {
        EXPECT_EQ(n->payload.debug->code, 37);
      }
    }
  }
}

TEST_F(DbgTest, OrderAndLanguageName) {
  line("._POINTER 1");
  EXPECT_NE(output().find("-- missing ._language directive --"), std::string::npos);
  line("._LANGUAGE cp-kz_2, W, L, F");
  EXPECT_EQ(output(), "");
  EXPECT_EQ(DBGstate().language, "CP-KZ_2");
  EXPECT_EQ(DBGstate().attribute1, 1);
  EXPECT_EQ(DBGstate().attributes23, 129);
  EXPECT_EQ(DBGstate().cplusplus, 1);
  // After .DEBUG OFF the directives are passed over, also malformed ones.
  AMopt_debug(0);
  line("._POINTER x");
  EXPECT_EQ(output(), "");
  AMopt_debug(1);
  line("._POINTER 2");
  EXPECT_EQ(output(), "");
  // Both 0xC8 records stem from ._POINTER 2. The line before ._LANGUAGE and the one read while
  // debugging was off have left nothing.
  EXPECT_EQ(types(write()), (std::vector<int>{0xB0, 0xB2, 0xC8, 0xC8}));
}

TEST_F(DbgTest, SymbolsResolveProgramNames) {
  AsmSection* s = nullptr;
  SECopen("P", &s);
  SECset_type(s, kSecCode, true);
  // Puts _main at 8, so that a resolved address differs from the 0 of an unresolved one.
  SECadvance(8);
  AsmSymbol* sym = nullptr;
  ASSERT_EQ(SYMdef_label("_main", &sym), 0);
  end_line();
  lines({kLanguage, "._SYMBOL \"main\",F,1,E,\"_main\",F", "._SYMBOL \"gone\",V,1,E,\"_gone\"",
         "._SYMBOL \"auto\",V,3,A,-8", "._SYMBOL \"g\",G,0,E", "._SYMBOL \"k\",E,2,0x1234",
         "._BTYPE 2,2"});
  EXPECT_EQ(output(), "");
  const auto recs = write();
  // The missing _gone is reported by write(), not when its directive is read, because names are
  // resolved only at that point. Its record is still written, with section and value 0.
  EXPECT_NE(output().find("-- undefined symbol --"), std::string::npos);
  ASSERT_EQ(types(recs), (std::vector<int>{0xB0, 0xB2, 0xB4, 0xB4, 0xB4, 0xB4, 0xB4, 0xC2}));
  const auto* f = decode<OmfDebugSymbol>(recs[2]);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->name, "main");
  EXPECT_EQ(f->location->section, s->number);
  EXPECT_EQ(f->location->value, 8u);
  EXPECT_STREQ(f->location->name2, "_main");
  const auto* v = decode<OmfDebugSymbol>(recs[3]);
  EXPECT_EQ(v->location->section, 0u);
  EXPECT_EQ(v->location->value, 0u);
  // The offset -8 is stored as a 32-bit two's complement number.
  EXPECT_EQ(decode<OmfDebugSymbol>(recs[4])->location->value, 0xFFFFFFF8u);
  const auto* e = decode<OmfDebugSymbol>(recs[6]);
  // The ._BTYPE line giving type 2 its size comes after the symbol that uses it, so the size has
  // to be looked up at writing time. The bytes are stored high byte first.
  ASSERT_EQ(e->expression->count, 2);  // type 2 is two bytes
  EXPECT_EQ(e->expression->bytes[0], 0x12);
  EXPECT_EQ(e->expression->bytes[1], 0x34);
  // The external function and the global; the unresolved variable is not.
  const auto& list = DBGsymbols();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "main");
  EXPECT_EQ(list[0].scope, 1);
  EXPECT_EQ(list[1].name, "g");
  EXPECT_EQ(list[1].scope, 3);
  free_decoded();
}

TEST_F(DbgTest, ConfigurationBlocks) {
  line(kLanguage);
  // An end without an open block is reported, and the message names the start form it misses.
  line("._CONFIG E");
  EXPECT_NE(output().find("._CONFIG S"), std::string::npos);
  line("._CONFIG S,F,7");
  code(4);
  line("._CONFIG R");
  code(2);
  line("._CONFIG E");
  EXPECT_EQ(output().find("573"), std::string::npos);
  const auto recs = write();
  // Three accepted directives give only two records. The first is completed later: its length 6 is
  // 4 + 2, the code on both sides of ._CONFIG R.
  ASSERT_EQ(types(recs), (std::vector<int>{0xB0, 0xB2, 0xD2, 0xD2}));
  const auto* start = decode<OmfDebugConfig>(recs[2]);
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->kind, 0);
  EXPECT_EQ(start->form, 1);
  EXPECT_EQ(start->value, SECcurrent()->number);
  EXPECT_EQ(start->address, 0u);
  ASSERT_EQ(start->count, 1u);
  EXPECT_EQ(start->addresses[0], 7u);
  EXPECT_EQ(start->last_address, 6u);  // the block's length
  EXPECT_EQ(decode<OmfDebugConfig>(recs[3])->kind, 1);
  free_decoded();
}

// Inside a structure definition no node is made, but the type sizes and
// line counts are still kept.
TEST_F(DbgTest, StructureDefinitionsMakeNoNodes) {
  line(kLanguage);
  AsmSection* st = nullptr;
  SECopen("ST", &st);
  // Marked by hand, which puts the following directives inside a structure without reading a
  // structure directive.
  st->structure = 1;
  SECset_current(st);
  lines({"._BTYPE 3,2", "._POINTER 1", "._TYPED Q"});
  EXPECT_EQ(output(), "");  // the invalid keyword is passed over too
  EXPECT_EQ(DBGtype_size(3), 2u);
  int debug_nodes = 0;
  for (const StmtNode* n = STMhead(); n; n = n->next()) debug_nodes += n->kind == kNodeDebug;
  EXPECT_EQ(debug_nodes, 1);  // ._LANGUAGE only
}

// ._DEFINE reports a missing text but still makes its node.
TEST_F(DbgTest, DefineWithoutItsSecondText) {
  lines({kLanguage, "._DEFINE D,3,\"NAME\"", "._DEFINE U,4,\"OLD\""});
  EXPECT_NE(output().find("-- missing comma --"), std::string::npos);
  const auto recs = write();
  ASSERT_EQ(types(recs), (std::vector<int>{0xB0, 0xB2, 0xCD, 0xCD}));
  const auto* d = decode<OmfDebugDefine>(recs[2]);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->value, 3u);
  EXPECT_STREQ(d->name, "NAME");
  // Unlike the lines in OperandErrors, this one keeps its record despite the message; the absent
  // text is decoded as an empty string, not as null.
  EXPECT_STREQ(d->name2, "");
  EXPECT_STREQ(decode<OmfDebugDefine>(recs[3])->name, "OLD");
  free_decoded();
}

}  // namespace

// Tests of symbol binding: kind compatibility in both input orders,
// duplicate definitions and their exceptions, the references bound after
// reading, -df definitions, the entry symbol of -e and unit-name clashes.
#include <gtest/gtest.h>

#include "link_run.h"

namespace kzlink {
namespace {

using testing::code_object;
using testing::LinkRun;

// a.obj refers to _x (and then _y); d.obj defines both.
struct KindCase {
  // Kind given to the reference in a.obj. The 0xFF rows bind silently to kinds 0 and 3 alike; the
  // other values are weighed against the definition's kind.
  uint8_t ref_kind;
  uint8_t def_kind;
  // Compared with everything the link returns, so an empty string demands a silent run. Both input
  // orders must give the same text.
  const char* messages;
  bool usable;  // false: 211
};

// Rows read reference first, definition second, and kinds may differ and still bind: 0 referring
// to 4 only warns with W0210L, while 3 referring to 0 is refused with E0211L.
const KindCase kKindCases[] = {
    {0xFF, 0, "", true},
    {0xFF, 3, "", true},
    {0, 0, "", true},
    {4, 4, "", true},
    {0, 4, "*** W0210L: Symbol kinds differ (_x)\n", true},
    {1, 2, "*** W0210L: Symbol kinds differ (_x)\n", true},
    {0, 5, "*** W0210L: Symbol kinds differ (_x)\n", true},
    {1, 0, "*** E0211L: Symbol kind not usable (_x)\n", false},
    {0, 1, "*** E0211L: Symbol kind not usable (_x)\n", false},
    {2, 3, "*** W0210L: Symbol kinds differ (_x)\n", true},
    {3, 0, "*** E0211L: Symbol kind not usable (_x)\n", false},
};

// Both tests write the same two objects and differ only in the order they pass to link. input_of_a
// must hold the position of a.obj on that command line before ref() is called, because modules are
// numbered in input order.
class KindCompatibility : public LinkRun, public ::testing::WithParamInterface<KindCase> {
 protected:
  void write_inputs() {
    const KindCase& c = GetParam();
    kzobj::Module a = code_object("a");
    // _x has to come first: the agreeing reference to _y behind it shows whether reading goes on
    // after _x has been refused.
    a.units[0].refer("_x", c.ref_kind).refer("_y", 0);
    write("a.obj", a);
    kzobj::Module d = code_object("d");
    kzobj::Unit& u = d.units[0];
    u.define("_x", 0, 2, c.def_kind).define("_y", 0, 0);
    // Definitions of kinds 3 to 5 carry constant bytes, here the single byte 0x12; the others keep
    // just the section and offset passed to define. defs[0] is _x because it was defined first.
    if (c.def_kind >= 3 && c.def_kind <= 5) u.defs[0].constant = {0x12};
    write("d.obj", d);
  }
  // at() throws if the reader kept fewer references than were written, instead of reading past the
  // end.
  LinkSymbol* ref(uint32_t n) { return module(input_of_a).units[0].refs.at(n); }
  size_t input_of_a = 0;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// KindCase. The casts make the uint8_t kinds print as numbers, such as 255->0, and not as
// characters.
void PrintTo(const KindCase& c, std::ostream* os) { *os << int(c.ref_kind) << "->" << int(c.def_kind); }

TEST_P(KindCompatibility, DefinitionReadFirst) {
  write_inputs();
  // d.obj is input 0 here, which makes a.obj input 1.
  input_of_a = 1;
  EXPECT_EQ(link("d.obj a.obj"), GetParam().messages);
  LinkSymbol* def = find_public("_x");
  ASSERT_NE(def, nullptr);
  // Refused while it was read, the reference is only looked up by name
  // once all inputs are read.
  EXPECT_EQ(ref(0)->flags, GetParam().usable ? kSymbolBound : 0);
  // The link is set in the refused rows too, so a non-null link does not prove that kSymbolBound
  // is set.
  EXPECT_EQ(ref(0)->link, def);
  // The references after it are read all the same.
  EXPECT_EQ(ref(1)->link, find_public("_y"));
}

TEST_P(KindCompatibility, ReferenceReadFirst) {
  write_inputs();
  EXPECT_EQ(link("a.obj d.obj"), GetParam().messages);
  // The pending reference is bound either way; a definition of an unusable
  // kind stays out of the public table.
  LinkSymbol* def = module(1).units[0].defs.at(0);
  // def is taken from the module's own list because in the refused rows a lookup by name finds
  // nothing.
  EXPECT_EQ(ref(0)->link, def);
  EXPECT_EQ(def->flags, kSymbolDefinition | kSymbolBound);
  EXPECT_EQ(find_public("_x"), GetParam().usable ? def : nullptr);
  EXPECT_EQ(ref(1)->link, find_public("_y"));
}

// The generated names must be unique and may hold only letters, digits and underscores, so each
// pair of kinds can stand in the table once. The row {0xFF, 3} becomes ref255_def3.
INSTANTIATE_TEST_SUITE_P(Symbols, KindCompatibility, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& i) {
                           return "ref" + std::to_string(i.param.ref_kind) + "_def" + std::to_string(i.param.def_kind);
                         });

TEST_F(LinkRun, DuplicateDefinitions) {
  struct {
    const char* name;
    uint8_t link_a, link_b;  // link attributes of the defining sections
    // The section in a.obj is always kConst, so kData here makes the two types differ.
    uint8_t type_b;
    const char* messages;
  } cases[] = {
      {"_x", kzobj::kPublic, kzobj::kPublic, kzobj::kConst, "*** E0129L: Symbol defined twice (_x)\n"},
      {"___TIR__x", kzobj::kPublic, kzobj::kPublic, kzobj::kConst, ""},
      {"___CBI__x", kzobj::kPublic, kzobj::kPublic, kzobj::kConst, ""},
      {"___DNI__x", kzobj::kPublic, kzobj::kPublic, kzobj::kConst, ""},
      {"__TIR__x", kzobj::kPublic, kzobj::kPublic, kzobj::kConst, "*** E0129L: Symbol defined twice (__TIR__x)\n"},
      // Both in no-link sections of one name and type: the same instance.
      {"_x", kzobj::kNoLink, kzobj::kNoLink, kzobj::kConst, ""},
      {"_x", kzobj::kNoLink, kzobj::kPublic, kzobj::kConst, "*** E0129L: Symbol defined twice (_x)\n"},
      {"_x", kzobj::kNoLink, kzobj::kNoLink, kzobj::kData, "*** E0129L: Symbol defined twice (_x)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.link_b) + " " + std::to_string(c.type_b));
    // Every case needs empty tables, or the definitions of the case before would count as
    // duplicates.
    g_link.reset();
    ASSERT_EQ(linker_tables_create(), 0);
    g_link.cpu_tag = "VA20";
    kzobj::Module a = kzobj::object("a");
    a.units[0].section("T", kzobj::kConst, 4).link = c.link_a;
    a.units[0].define(c.name, 0, 0);
    kzobj::Module b = kzobj::object("b");
    b.units[0].section("T", c.type_b, 4).link = c.link_b;
    b.units[0].define(c.name, 0, 0);
    write("a.obj", a);
    write("b.obj", b);
    // Where both messages are due, the duplicate comes before the section warning: the kNoLink and
    // kPublic row of _x gives E0129L, then W0111L.
    std::string out = link("a.obj b.obj");
    // Sections of one name and different attributes give 111 as well.
    if (c.link_a != c.link_b || c.type_b != kzobj::kConst)
      EXPECT_EQ(out, std::string(c.messages) + "*** W0111L: Sections of the same name not combined alike (T)\n");
    else
      EXPECT_EQ(out, c.messages);
    LinkSymbol* def = find_public(c.name);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->module, &module(0));  // the first one stays
    linker_tables_release();
  }
}

// Two inputs refer to _x before the third defines it, so one definition has to satisfy references
// from several modules.
TEST_F(LinkRun, LaterReferencesBindWhenAllInputsAreRead) {
  kzobj::Module a = code_object("a");
  a.units[0].refer("_x");
  kzobj::Module b = code_object("b");
  b.units[0].refer("_x").refer("_none");
  kzobj::Module c = code_object("c");
  c.units[0].define("_x", 0, 0);
  write("a.obj", a);
  write("b.obj", b);
  write("c.obj", c);
  EXPECT_EQ(link("a.obj b.obj c.obj"), "");
  LinkSymbol* def = find_public("_x");
  EXPECT_EQ(module(0).units[0].refs[0]->link, def);
  EXPECT_EQ(module(1).units[0].refs[0]->link, def);
  EXPECT_EQ(module(1).units[0].refs[1]->link, nullptr);  // reported where a fixup uses it
  // Only _none is left over; both references to _x count as resolved.
  EXPECT_EQ(count_unresolved(), 1u);
}

TEST_F(LinkRun, SymbolDefinitionsOfTheOptionDf) {
  kzobj::Module a = code_object("a");
  a.units[0].refer("_n").refer("_alias").refer("_lost").refer("_defined");
  a.units[0].define("_main", 0, 2).define("_defined", 0, 0);
  write("a.obj", a);
  // Messages follow the order of the options. _unused is an error because nothing refers to it,
  // and _defined because a.obj already defines it.
  EXPECT_EQ(link("a.obj -df _n=0x100 -df _alias=_main -df _lost=_nowhere -df _defined=1 -df _unused=5"),
            "*** E0105L: Undefined symbol (_nowhere)\n"
            "*** E0129L: Symbol defined twice (_defined)\n"
            "*** E0104L: Symbol not found (_unused)\n");
  const std::vector<LinkSymbol*>& refs = module(0).units[0].refs;
  ASSERT_NE(refs[0]->link, nullptr);
  EXPECT_EQ(refs[0]->flags, kSymbolFromOption | kSymbolBound);
  EXPECT_EQ(refs[0]->link->flags, kSymbolFromOption | kSymbolBound | kSymbolDefinition);
  EXPECT_EQ(refs[0]->link->kind, 2);
  EXPECT_EQ(refs[0]->link->value, 0x100u);
  // A symbol made by the option belongs to no input, so code that follows module must expect null
  // here.
  EXPECT_EQ(refs[0]->link->module, nullptr);
  // An alias takes two steps: the reference links to the option's symbol, whose own link leads to
  // _main.
  EXPECT_EQ(refs[1]->link->link, find_public("_main"));
  // _lost itself gets a symbol, but the name it stands for was not found, so the second step ends
  // in null.
  EXPECT_EQ(refs[2]->link->link, nullptr);
  // The definition from the input wins over the option's value 1.
  EXPECT_EQ(find_public("_defined")->module, &module(0));
  EXPECT_EQ(find_public("_n"), refs[0]->link);
}

TEST_F(LinkRun, DfIsRefusedInRelocatableLinks) {
  kzobj::Module a = code_object("a");
  a.units[0].refer("_n");
  write("a.obj", a);
  EXPECT_EQ(link("-r a.obj -df _n=1"), "*** W0221L: Option not valid in REL mode (-df)\n");
  EXPECT_EQ(module(0).units[0].refs[0]->link, nullptr);
}

TEST_F(LinkRun, EntrySymbolOfTheOptionE) {
  kzobj::Module a = code_object("a");
  a.unit("a2").section("Q", kzobj::kCode, 2);
  // An entry in an input is what makes -e report W0144L.
  a.entry = kzobj::Entry{0, 0, 0};
  kzobj::Module b = code_object("b");
  b.unit("b2").section("R", kzobj::kCode, 2);
  // _start sits in the second unit of b.obj. The two units of a.obj come before it, so its number
  // over the whole link is 2 + 1 = 3. _k is a constant, which cannot serve as an entry.
  b.units[1].define("_start", 0, 6).define_constant("_k", {1});
  write("a.obj", a);
  write("b.obj", b);
  struct {
    const char* option;
    const char* messages;
    uint32_t unit, section, offset;
  } cases[] = {
      // The entry's unit counts the units of the inputs before it.
      {"-e _start", "*** W0144L: Entry point replaced by -e\n", 3, 0, 6},
      {"-e _k", "*** W0144L: Entry point replaced by -e\n*** E0211L: Symbol kind not usable (_k)\n", 0, 0, 0},
      {"-e _nowhere", "*** W0144L: Entry point replaced by -e\n*** E0104L: Symbol not found (_nowhere)\n", 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The object files are written once; only the linker's state is rebuilt for each option.
    g_link.reset();
    ASSERT_EQ(linker_tables_create(), 0);
    g_link.cpu_tag = "VA20";
    EXPECT_EQ(link(std::string("a.obj b.obj ") + c.option), c.messages) << c.option;
    const EntryPoint& e = g_link.data.entry;
    EXPECT_EQ(e.unit, c.unit) << c.option;
    EXPECT_EQ(e.section, c.section) << c.option;
    EXPECT_EQ(e.offset, c.offset) << c.option;
    linker_tables_release();
  }
}

// The clash is between the second unit of a.obj and the first of b.obj, so position within the
// file does not matter. Each gets its own message, in input order, and c.obj adds none.
TEST_F(LinkRun, UnitNamesUsedTwiceAreReportedForEachUnit) {
  kzobj::Module a = code_object("a");
  a.unit("shared").section("Q", kzobj::kCode, 2);
  kzobj::Module b = code_object("b");
  b.units[0].name = "shared";
  write("a.obj", a);
  write("b.obj", b);
  write("c.obj", code_object("c"));
  EXPECT_EQ(link("a.obj b.obj c.obj"),
            "*** W1367L: Unit name used twice (a.obj, shared)\n"
            "*** W1367L: Unit name used twice (b.obj, shared)\n");
}

}  // namespace
}  // namespace kzlink

// The front end, the converter and the checker's driver end to end: the
// built tools on zlib's example programs (real code nobody here wrote) and
// on small fixtures, run as anaview and chkview run them, and the
// databases read back by the analyser's own loader, class model and
// reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../chkdrive/src/chkdrive_internal.h"
#include "kzana/qdb.h"
#include "kzanalyser/classes.h"
#include "kzanalyser/model.h"
#include "kzanalyser/namespaces.h"
#include "kzanalyser/reports.h"
#include "kzanarec/records.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/process.h"

namespace fs = std::filesystem;

namespace {

const char* const kExamples = "/usr/share/doc/zlib1g-dev/examples";

std::string ToolRoot() {
  const char* r = std::getenv("KVTOOL");
  return r ? r : "";
}
std::string Data(const std::string& name) { return std::string(std::getenv("KZ_TEST_DATA")) + "/" + name; }

struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun RunTool(const std::vector<std::string>& argv, const std::string& cwd = {}) {
  kzsys::WorkFile out;
  EXPECT_TRUE(kzsys::create_work_file((fs::current_path() / "outXXXXXX").string(), out));
  std::fclose(out.fp);
  out.fp = nullptr;
  kzsys::ProcessOptions po;
  po.stdout_path = out.path;
  po.cwd = cwd;
  ToolRun r;
  r.status = kzsys::run_process(argv, po);
  kzsys::read_file(out.path, r.out);
  kzsys::remove_work_file(out);
  return r;
}

// anadrive on one source as anaview's analysis run starts it.
ToolRun Analyse(const std::string& source, const std::string& folder, bool c, std::vector<std::string> extra = {}) {
  std::vector<std::string> argv = {ToolRoot() + "/bin/anadrive", "-c", "-arc=604", "-w1", "-dir=" + folder, "-J", "e"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  if (c) argv.push_back("--c");
  else argv.insert(argv.end(), {"-D__embedded_cplusplus", "-D__cplusplus", "-Dc_plusplus"});
  argv.push_back(source);
  return RunTool(argv);
}

std::string Win(const std::string& native) { return kzsys::from_native(native); }

// The analyser's model over the databases of some sources in a folder.
struct Model {
  kzanalyser::ClassModel classes;
  kzanalyser::NamespaceModel namespaces;
  kzanalyser::ClassModelLoaderHooks hooks{classes};
  kzanalyser::AnalysisModel model{&hooks};
  int Load(const std::string& folder, const std::vector<std::string>& sources) {
    classes.SetNamespaceModel(&namespaces);
    model.SetOutputFolder(Win(folder));
    std::vector<std::string> win;
    for (const std::string& s : sources) win.push_back(Win(s));
    model.SetDatabasePathsFromSources(win);
    return model.LoadAndLinkAnalysis();
  }
  kzanalyser::AnaFunction* Find(const std::string& name) {
    for (auto& f : model.functions())
      if (f->name == name) return f.get();
    return nullptr;
  }
  std::vector<std::string> Callees(const std::string& name) {
    std::vector<std::string> out;
    if (auto* f = Find(name))
      for (auto* c : f->callees) out.push_back(c->name);
    return out;
  }
};

class Frontend : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = (fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name()).string();
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  std::string folder_;
};

TEST_F(Frontend, ZpipeCallTreeAsAnaviewRunsIt) {
  const std::string src = std::string(kExamples) + "/zpipe.c";
  ASSERT_TRUE(fs::exists(src)) << "zlib1g-dev's examples are missing";
  ToolRun r = Analyse(src, folder_, true);
  EXPECT_EQ(r.status, 0) << r.out;
  Model m;
  ASSERT_EQ(m.Load(folder_, {src}), 1);
  const std::vector<std::string> main_calls = m.Callees("main");
  for (const char* f : {"def", "inf", "zerr", "strcmp", "fputs"})
    EXPECT_NE(std::find(main_calls.begin(), main_calls.end(), f), main_calls.end()) << f;
  const std::vector<std::string> def_calls = m.Callees("def");
  for (const char* f : {"deflateInit_", "deflate", "deflateEnd", "fread", "ferror", "feof", "fwrite", "__assert_fail"})
    EXPECT_NE(std::find(def_calls.begin(), def_calls.end(), f), def_calls.end()) << f;
  // C names carry no parameter texts.
  for (auto& f : m.model.functions()) EXPECT_EQ(f->name.find('('), std::string::npos) << f->name;
  auto* def = m.Find("def");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->source_name, Win(src));
}

std::vector<std::string> Examples() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(kExamples))
    if (e.path().extension() == ".c") out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

class Boxes : public kzanalyser::AnaPrompts {
 public:
  int Box(int, int id, const std::string&) override {
    ids.push_back(id);
    return 1;
  }
  std::vector<int> ids;
};

TEST_F(Frontend, TheTwelveExamplesLoadButInfcover) {
  const std::vector<std::string> sources = Examples();
  ASSERT_EQ(sources.size(), 12u);
  std::string infcover_out;
  for (const std::string& s : sources) {
    ToolRun r = Analyse(s, folder_, true);
    const bool infcover = s.find("infcover.c") != std::string::npos;
    EXPECT_EQ(fs::exists(fs::path(folder_) / (fs::path(s).stem().string() + ".q")), !infcover) << s;
    EXPECT_EQ(r.status != 0, infcover) << s << r.out;
    if (infcover) infcover_out = r.out;
  }
  EXPECT_NE(infcover_out.find("*** \"" + Win(std::string(kExamples) + "/infcover.c") + "\"(17) "), std::string::npos)
      << infcover_out;
  EXPECT_NE(infcover_out.find(": 'inftrees.h' file not found"), std::string::npos) << infcover_out;
  // Eleven databases, every one whole (no damage box), filling the lists.
  Model m;
  ASSERT_EQ(m.Load(folder_, sources), 1);
  EXPECT_EQ(m.model.files().size(), 11u);
  std::set<std::string> sources_seen;
  for (auto& f : m.model.functions())
    if (f->flags & kzanalyser::AnaFunction::kDefined) sources_seen.insert(std::string(f->source_name));
  EXPECT_EQ(sources_seen.size(), 11u);
  // The cross reference of def names the deflateInit macro and its locals.
  Boxes boxes;
  auto text = [](int id) { return "<" + std::to_string(id) + ">"; };
  auto* def = m.Find("def");
  ASSERT_NE(def, nullptr);
  std::optional<kzanalyser::CrossReference> x = kzanalyser::BuildCrossReference(*def, text, boxes);
  ASSERT_TRUE(x.has_value());
  bool all[4] = {true, true, true, true};
  const std::string shown = kzanalyser::ShowCrossReference(*x, all, nullptr);
  for (const char* n : {"deflateInit", "strm", "flush", "deflateInit_"})
    EXPECT_NE(shown.find(n), std::string::npos) << n << "\n" << shown;
  EXPECT_TRUE(boxes.ids.empty());
}

// The dependency run's command: the trace names the example's own header,
// which the "#mac" file list holds too, so the include check passes.
TEST_F(Frontend, DependencyTraceAndIncludeCheck) {
  for (const char* name : {"gzlog", "zran"}) {
    const std::string src = std::string(kExamples) + "/" + name + ".c";
    const std::string dea = folder_ + "/" + name + ".dea";
    ToolRun r = RunTool({ToolRoot() + "/bin/anadrive", "-arc=604", "-$", "-Hf=" + dea, "--c", src});
    EXPECT_EQ(r.status, 0) << r.out;
    std::string trace;
    ASSERT_TRUE(kzsys::read_file(dea, trace)) << name;
    const std::string header = Win(std::string(kExamples) + "/" + name + ".h");
    EXPECT_EQ(trace, header + "\r\n");
    Analyse(src, folder_, true);
    std::string db;
    ASSERT_TRUE(kzsys::read_file(folder_ + "/" + name + ".q", db));
    EXPECT_EQ(kzanalyser::DatabaseIncludesKnown(db, {kzanalyser::IncludeNameOf(header)}), 1);
    EXPECT_EQ(kzanalyser::DatabaseIncludesKnown(db, {}), 0);
  }
}

// The logic mode: srcfront's stream through flowscan gives def's items.
TEST_F(Frontend, LogicStreamOfZpipe) {
  const std::string src = std::string(kExamples) + "/zpipe.c";
  const std::string stream = folder_ + "/zpipe.pl", empty = folder_ + "/zpipe.o";
  ToolRun r = RunTool({ToolRoot() + "/lib/604/srcfront", "--c", "--zvalg=" + stream, "-E", "-o" + empty, src});
  ASSERT_EQ(r.status, 0) << r.out;
  std::string bytes, none;
  ASSERT_TRUE(kzsys::read_file(stream, bytes));
  ASSERT_TRUE(kzsys::read_file(empty, none));
  EXPECT_TRUE(none.empty());
  ASSERT_GT(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(0, 4), "##pl");
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 2 | (19 << 2) | 0x80);
  ToolRun listing = RunTool({ToolRoot() + "/lib/604/flowscan", "-Dout", "-i", stream, "-o", folder_ + "/zpipe.log"});
  ASSERT_EQ(listing.status, 0) << listing.out;
  // def's do loop and its if statement are items of the listing.
  EXPECT_NE(listing.out.find("do {"), std::string::npos) << listing.out;
  EXPECT_NE(listing.out.find("if (ret != Z_OK)"), std::string::npos) << listing.out;
  // Through anadrive: a database of the three records.
  ToolRun a = Analyse(src, folder_, true, {"-va=log"});
  EXPECT_EQ(a.status, 0) << a.out;
  std::string db;
  ASSERT_TRUE(kzsys::read_file(folder_ + "/zpipe.q", db));
  kzana::AnaDatabase d = kzana::read_ana_database(db);
  EXPECT_TRUE(d.ok) << d.error;
  EXPECT_FALSE(d.log.empty());
}

// A C++ source: the class views' rows, the namespace's members and two
// overloads as two functions.
TEST_F(Frontend, ClassesNamespacesAndOverloads) {
  const std::string src = Data("shapes.cpp");
  ToolRun r = Analyse(src, folder_, false);
  EXPECT_EQ(r.status, 0) << r.out;  // the __cplusplus test passes
  Model m;
  ASSERT_EQ(m.Load(folder_, {src}), 1);
  EXPECT_NE(m.Find("f(int)"), nullptr);
  EXPECT_NE(m.Find("f(char)"), nullptr);
  std::map<std::string, uint32_t> ids;
  for (auto& c : m.classes.classes()) ids[c->name] = c->id;
  ASSERT_TRUE(ids.count("Shape") && ids.count("Square"));
  EXPECT_EQ(m.classes.GetClassInfo(ids["Shape"]).abstract_text, "Abstract");
  EXPECT_EQ(m.classes.GetClassInfo(ids["Square"]).abstract_text, "Non Abstract");
  const std::vector<kzanalyser::BaseRow> bases = m.classes.ExportBases(ids["Square"]);
  ASSERT_EQ(bases.size(), 1u);
  EXPECT_EQ(bases[0].name, "Shape");
  EXPECT_EQ(bases[0].access, "Public");
  EXPECT_EQ(bases[0].kind, "Non Virtual");
  std::map<std::string, std::string> attributes;
  for (const auto& row : m.classes.ExportMemberFunctions(ids["Shape"])) attributes[row.name] = row.attributes;
  EXPECT_EQ(attributes["area"], "Virtual, Pure, Const");
  const std::vector<kzanalyser::DataMemberRow> data = m.classes.ExportDataMembers(ids["Shape"]);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].access, "Protected");
  // The namespace lists both overloads.
  const std::vector<int32_t> ns = m.namespaces.ExportNamespaceIds();
  ASSERT_EQ(ns.size(), 1u);
  EXPECT_EQ(m.namespaces.GetNamespaceDisplayName(ns[0]), "geo");
  std::multiset<std::string> members;
  for (const auto& member : m.namespaces.ExportNamespaceMembers(ns[0])) members.insert(member.name);
  EXPECT_EQ(members.count("f"), 2u) << ::testing::PrintToString(members);
}

// C++ shapes of real sources: each is analysed with status 0, its database
// loads and the class and namespace models build over it (a union member
// and a template that derives from itself once stopped the front end by
// recursion; streams once failed on the family's "__io" macro; std opened
// again in a header once made the class model refuse the database).
TEST_F(Frontend, CxxShapesOfRealSources) {
  struct Case {
    const char* file;
    const char* function;   // a function the model holds
    const char* cls;        // a class of the class model ("" none)
    const char* nspace;     // a namespace of the namespace model ("" none)
  } cases[] = {
      {"union_member.cpp", "get(Value)", "", ""},
      {"recursive_base.cpp", "three()", "Count", ""},
      {"std_reopened.cpp", "Shown(int)", "Name", "mine"},
      {"kz_header_words.cpp", "isr()", "", ""},  // the family's words met first in a header
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string src = Data(c.file);
    ToolRun r = Analyse(src, folder_, false);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("***"), std::string::npos) << r.out;
    Model m;
    ASSERT_EQ(m.Load(folder_, {src}), 1);
    EXPECT_NE(m.Find(c.function), nullptr);
    EXPECT_EQ(m.classes.last_build_result(), 0);
    std::set<std::string> classes, namespaces;
    for (auto& k : m.classes.classes()) classes.insert(k->name);
    for (int32_t id : m.namespaces.ExportNamespaceIds()) namespaces.insert(m.namespaces.GetNamespaceDisplayName(id));
    if (*c.cls) {
      EXPECT_EQ(classes.count(c.cls), 1u) << ::testing::PrintToString(classes);
    }
    if (*c.nspace) {
      EXPECT_EQ(namespaces.count(c.nspace), 1u) << ::testing::PrintToString(namespaces);
    }
  }
}

// Templates are read where they are written: a function template and a
// class template's members are defined functions that the calls of their
// instances reach, each once; a lambda's body belongs to its function and
// makes no class; overloads with a one-letter result keep their
// parameters in their names.
TEST_F(Frontend, TemplatesLambdasAndShortResults) {
  const std::string src = Data("templates.cpp");
  ToolRun r = Analyse(src, folder_, false);
  EXPECT_EQ(r.status, 0) << r.out;
  Model m;
  ASSERT_EQ(m.Load(folder_, {src}), 1);
  for (const char* f : {"make(int)", "make(double)", "twice(T)", "Box::get() const", "Box::as() const", "run()"}) {
    kzanalyser::AnaFunction* fn = m.Find(f);
    ASSERT_NE(fn, nullptr) << f;
    EXPECT_TRUE(fn->flags & kzanalyser::AnaFunction::kDefined) << f;
    EXPECT_EQ(fn->source_name, Win(src)) << f;
  }
  std::vector<std::string> calls = m.Callees("run()");
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"Box::as() const", "Box::get() const", "make(double)", "make(int)", "twice(T)"}));
  for (auto& f : m.model.functions()) EXPECT_EQ(f->name.find("operator()"), std::string::npos) << f->name;
  std::map<std::string, uint32_t> ids;
  for (auto& c : m.classes.classes()) ids[c->name] = c->id;
  EXPECT_EQ(ids.size(), 2u) << ::testing::PrintToString(ids);
  ASSERT_TRUE(ids.count("A") && ids.count("Box"));
  // Each member once, at the line of its declaration in the class.
  std::multimap<std::string, uint32_t> members;
  for (const auto& row : m.classes.ExportMemberFunctions(ids["Box"])) members.emplace(row.name, row.line);
  for (const auto& row : m.classes.ExportDataMembers(ids["Box"])) members.emplace(row.name, row.line);
  for (const auto& [n, line] : members) EXPECT_EQ(members.count(n), 1u) << n;
  for (const auto& [n, line] : std::map<std::string, uint32_t>{{"get", 10}, {"as", 11}, {"v_", 14}}) {
    ASSERT_EQ(members.count(n), 1u) << n;
    EXPECT_EQ(members.find(n)->second, line) << n;
  }
}

// A call in a template that depends on its argument reaches its callee
// (the one function of its name, or the one overload that takes as many
// arguments); the members the compiler makes are neither members nor
// callees, a default one written is; a destructor's name has no noexcept
// that nobody wrote (one written through a macro stays); the unnamed namespace and an alias are namespaces of
// the namespace view, the alias naming the namespace it stands for.
TEST_F(Frontend, DependentCallsImplicitMembersAndNamespaces) {
  const std::string src = Data("dependent.cpp");
  ToolRun r = Analyse(src, folder_, false);
  EXPECT_EQ(r.status, 0) << r.out;
  Model m;
  ASSERT_EQ(m.Load(folder_, {src}), 1);
  using Names = std::set<std::string>;
  struct Case {
    const char* function;
    Names callees;
  } cases[] = {
      {"Box::f() const", {"pick(int, int)", "twice(int)"}},
      {"run()", {"Box::f() const", "Made::Made()", "hidden()"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> calls = m.Callees(c.function);
    EXPECT_EQ(Names(calls.begin(), calls.end()), c.callees) << c.function;
  }
  Names functions;
  for (auto& f : m.model.functions()) functions.insert(f->name);
  EXPECT_EQ(functions.count("Box::~Box()"), 1u) << ::testing::PrintToString(functions);
  EXPECT_EQ(functions.count("Kept::~Kept() noexcept"), 1u) << ::testing::PrintToString(functions);  // written through a macro
  for (const std::string& f : functions) {
    if (f.rfind("Kept::", 0) != 0) {
      EXPECT_EQ(f.find("noexcept"), std::string::npos) << f;
    }
  }
  std::map<std::string, uint32_t> ids;
  for (auto& c : m.classes.classes()) ids[c->name] = c->id;
  ASSERT_TRUE(ids.count("Box") && ids.count("Made")) << ::testing::PrintToString(ids);
  struct Members {
    const char* cls;
    Names functions;
  } members[] = {{"Box", {"f", "~Box"}}, {"Made", {"Made"}}};
  for (const Members& c : members) {
    Names shown;
    for (const auto& row : m.classes.ExportMemberFunctions(ids[c.cls])) shown.insert(row.name);
    EXPECT_EQ(shown, c.functions) << c.cls;
  }
  Names namespaces;
  for (int32_t id : m.namespaces.ExportNamespaceIds()) namespaces.insert(m.namespaces.GetNamespaceDisplayName(id));
  EXPECT_EQ(namespaces,
            (Names{"outer", "outer::inner", "outer::(anonymous namespace)", "outer::in = outer::inner"}));
}

// Names in UTF-8 (a source with CR LF line ends) reach the views in the
// records' code page 932; a name without a form there is named by its code
// points, never stored as UTF-8 that the views would read as other
// characters.
TEST_F(Frontend, Utf8NamesAreStoredInCodePage932) {
  const std::string src = Data("utf8_crlf.cpp");
  ToolRun r = Analyse(src, folder_, false);
  EXPECT_EQ(r.status, 0) << r.out;
  Model m;
  ASSERT_EQ(m.Load(folder_, {src}), 1);
  const std::string kanji = "\x8A\xD6\x90\x94(int)", latin = "gr<U+00F6><U+00DF>e(int)";
  ASSERT_NE(m.Find(kanji), nullptr);
  ASSERT_NE(m.Find(latin), nullptr);
  EXPECT_EQ(m.Callees("caller()"), std::vector<std::string>{kanji});
  EXPECT_EQ(m.Callees(kanji), std::vector<std::string>{latin});
  EXPECT_EQ(m.Find(kanji)->flags & kzanalyser::AnaFunction::kDefined, kzanalyser::AnaFunction::kDefined);
  // The macro continued over a CR LF line end is one line in the report.
  Boxes boxes;
  std::optional<kzanalyser::CrossReference> x =
      kzanalyser::BuildCrossReference(*m.Find(latin), [](int id) { return std::to_string(id); }, boxes);
  ASSERT_TRUE(x.has_value());
  bool all[4] = {true, true, true, true};
  const std::string shown = kzanalyser::ShowCrossReference(*x, all, nullptr);
  const size_t twice = shown.find("TWICE ");
  ASSERT_NE(twice, std::string::npos) << shown;
  const std::string line = shown.substr(twice, shown.find('\n', twice) - twice);
  EXPECT_EQ(line.rfind("TWICE               (x) ((x) * 2) ", 0), 0u) << line;
  EXPECT_EQ(line.find('\\'), std::string::npos) << line;
}

// cppcheck's copy of a source: characters beyond ASCII in the code become
// ASCII names, comments and literals keep theirs, the lines stay.
TEST(CheckerCopy, AsciiCode) {
  struct Case {
    const char* text;
    const char* copy;
    size_t names;
  } cases[] = {
      {"int x; // \xC3\xA4\n", "int x; // \xC3\xA4\n", 0},
      {"int \xE9\x96\xA2\xE6\x95\xB0();\n", "int kz_u95A2_kz_u6570_();\n", 2},
      {"/* \xC3\xA4\n */ int g\xC3\xB6\xC3\xB6;", "/* \xC3\xA4\n */ int gkz_u00F6_kz_u00F6_;", 1},
      {"s = \"\xC3\xA4\\\"\xC3\xA4\"; c = '\xC3\xA4';", "s = \"\xC3\xA4\\\"\xC3\xA4\"; c = '\xC3\xA4';", 0},
      {"a \xFF b", "a kz_u00FF_ b", 1},  // a byte that is no UTF-8
  };
  for (const Case& c : cases) {
    const kzfront::chk::AsciiCopy copy = kzfront::chk::AsciiCode(c.text);
    EXPECT_EQ(copy.text, c.copy) << c.text;
    EXPECT_EQ(copy.names.size(), c.names) << c.text;
  }
}

// chkdrive on C++ sources with UTF-8 names, in the source or only in its
// header: cppcheck checks the whole of both (it stopped at the first such
// name, so the null pointers went unseen and the name was reported as an
// error), and the findings name the files, never cppcheck's copies.
TEST_F(Frontend, CheckerChecksASourceWithUtf8Names) {
  struct Case {
    const char* source;
    std::vector<std::pair<const char*, const char*>> findings;  // file, "LINE) CODE"
  } cases[] = {
      {"utf8_faults.cpp", {{"utf8_faults.cpp", "11) E4101K"}, {"utf8_faults.cpp", "14) E4102K"}, {"utf8_faults.cpp", "15) E4103K"}}},
      {"utf8_header.cpp", {{"utf8_header.h", "5) E4101K"}, {"utf8_header.cpp", "5) E4102K"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string err = folder_ + "/~checker.tmp";
    ToolRun r = RunTool({ToolRoot() + "/bin/chkdrive", "-f", "/dev/null", "--checker_quality_miss", "--error_output", err,
                         Data(c.source)});
    EXPECT_EQ(r.status, 1) << r.out;
    std::string text;
    ASSERT_TRUE(kzsys::read_file(err, text));
    for (const auto& [file, f] : c.findings)
      EXPECT_NE(text.find("*** \"" + Win(Data(file)) + "\"(" + f), std::string::npos) << file << f << "\n" << text;
    EXPECT_EQ(text.find("unhandled character"), std::string::npos) << text;
    EXPECT_EQ(text.find("CHKDRIVE"), std::string::npos) << text;
  }
}

// The checker's parse of a source that includes the host's streams (no
// error of the family's words in the host's library), and of one whose
// header alone holds the family's words (each is defined with its meaning).
TEST_F(Frontend, CheckerReadsTheHostStreamsAndTheFamilysWords) {
  for (const char* source : {"std_reopened.cpp", "kz_header_words.cpp"}) {
    const std::string err = folder_ + "/~checker.tmp";
    ToolRun r = RunTool({ToolRoot() + "/bin/chkdrive", "-f", "/dev/null", "--error_output", err, Data(source)});
    EXPECT_LT(r.status, 16) << source << r.out;
    std::string text;
    ASSERT_TRUE(kzsys::read_file(err, text));
    EXPECT_EQ(text.find("E4001K"), std::string::npos) << source << "\n" << text;
  }
}

// The family's words give at most warnings; a missing ";" gives the place
// line that anaview's message window jumps from, and no database; a source
// that is not there is refused by anadrive itself, naming it.
TEST_F(Frontend, FamilyWordsAndAMissingSemicolon) {
  struct Case {
    const char* file;
    int status;
    bool database;
    const char* line;  // a message line's tail, after the quoted name
  } cases[] = {
      {"kz_words.c", 0, true, "(6) W1001C: '__near' is not known: defined away"},
      {"missing_semicolon.c", 1, false, "(3) E4004C: expected ';' at end of declaration"},
      {"none.c", 1, false, nullptr},
  };
  for (const Case& c : cases) {
    ToolRun r = Analyse(Data(c.file), folder_, true);
    EXPECT_EQ(r.status, c.status) << c.file << r.out;
    const std::string line = c.line ? "*** \"" + Win(Data(c.file)) + "\"" + c.line
                                    : "ANADRIVE: " + Data(c.file) + ": No such file or directory";
    EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    EXPECT_EQ(fs::exists(fs::path(folder_) / (fs::path(c.file).stem().string() + ".q")), c.database) << c.file;
  }
  Model m;
  ASSERT_EQ(m.Load(folder_, {Data("kz_words.c")}), 1);
  EXPECT_NE(m.Find("isr"), nullptr);
  EXPECT_EQ(m.Callees("isr"), (std::vector<std::string>{"f", "reset_port"}));
  // reset_port is declared by its call: the cross reference says so.
  Boxes boxes;
  std::optional<kzanalyser::CrossReference> x =
      kzanalyser::BuildCrossReference(*m.Find("isr"), [](int id) { return std::to_string(id); }, boxes);
  ASSERT_TRUE(x.has_value());
  bool all[4] = {true, true, true, true};
  const std::string shown = kzanalyser::ShowCrossReference(*x, all, nullptr);
  EXPECT_NE(shown.find("Function Implicit"), std::string::npos) << shown;
  // The family's macro is defined: the #ifdef's variable is there.
  bool family_variable = false;
  for (const auto& f : m.model.files()) family_variable |= f->xref_record.find("compiled_for_the_family") != std::string::npos;
  EXPECT_TRUE(family_variable);
}

// chkdrive as chkview's pass starts it: three errors by line.
TEST_F(Frontend, CheckerFindsTheThreeErrors) {
  const std::string opt = folder_ + "/CCDRIVECHK.opt", err = folder_ + "/~checker.tmp";
  ASSERT_TRUE(kzsys::write_file_atomic(opt,
                                       "--cc ccdrive -v -r  --checker_quality_trans --checker_quality_miss "
                                       "--checker_quality_mainte -I \"\\lib\\604\\include\" -D \"__COMPILER_CCDRIVE__\" "
                                       "-D \"__CPU_KZ__\" "));
  ToolRun r = RunTool({ToolRoot() + "/bin/chkdrive", "-f", opt, "--error_output", err, "--message_file",
                       ToolRoot() + "/lib/604/Zpp604_a.chk", "--no_line_comment", Data("faulty.c")});
  EXPECT_EQ(r.status, 1) << r.out;
  std::string text;
  ASSERT_TRUE(kzsys::read_file(err, text));
  std::vector<std::string> errors;
  const std::string head = "*** \"" + Win(Data("faulty.c")) + "\"(";
  for (size_t at = 0; (at = text.find(head, at)) != std::string::npos; at += head.size()) {
    const size_t close = text.find(')', at);
    if (text.compare(close + 2, 1, "E") == 0) errors.push_back(text.substr(at + head.size(), close - at - head.size()) + text.substr(close + 1, 7));
  }
  EXPECT_EQ(errors, (std::vector<std::string>{"6 E4101K", "12 E4102K", "18 E4103K"})) << text;
}

TEST_F(Frontend, CheckerCannotWork) {
  const std::string err = folder_ + "/~checker.tmp";
  // cppcheck off PATH, an option file that is not there.
  kzsys::ProcessOptions po;
  po.env = {"PATH=" + folder_};
  ToolRun none;
  EXPECT_EQ(kzsys::run_process({ToolRoot() + "/bin/chkdrive", "--error_output", err, Data("faulty.c")}, po), 16);
  std::string text;
  ASSERT_TRUE(kzsys::read_file(err, text));
  EXPECT_EQ(text, "*** F9016K: cppcheck: not found on PATH\n");
  ToolRun r = RunTool({ToolRoot() + "/bin/chkdrive", "-f", folder_ + "/none.opt", "--error_output", err, Data("faulty.c")});
  EXPECT_EQ(r.status, 16);
  ASSERT_TRUE(kzsys::read_file(err, text));
  EXPECT_NE(text.find("none.opt: the option file cannot be read"), std::string::npos) << text;
}

// A header check: the declaration file names the non-system includes.
TEST_F(Frontend, CheckerHeaderCheck) {
  const std::string dec = folder_ + "/gzlog.dec", ipp = folder_ + "/gzlog.ipp", err = folder_ + "/~checker.tmp";
  ToolRun r = RunTool({ToolRoot() + "/bin/chkdrive", "-f", "/dev/null", "--message_file", "x", "-P", "-o", ipp, "-e",
                       "10000", "--error_output", err, "--header_file_name", dec, std::string(kExamples) + "/gzlog.c"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::string text;
  ASSERT_TRUE(kzsys::read_file(dec, text));
  EXPECT_EQ(text, Win(std::string(kExamples) + "/gzlog.h") + "\r\n");
  EXPECT_TRUE(fs::exists(ipp));
}

// The converter spreads whole records over its three files; damage
// leaves all three empty with status 2, so that the merge still finds them.
TEST_F(Frontend, ConverterSpreadsOrRefuses) {
  using kzanarec::record;
  struct Case {
    const char* what;
    std::string input;
    int status;
    std::string mc, xr, dt;
  } cases[] = {
      {"whole", record("#mac", "m") + record("#xre", "x") + record("#grf", "g") + record("#msg", ""), 0,
       record("#mac", "m"), record("#xre", "x"), record("#grf", "g") + record("#msg", "")},
      {"cut short", record("#mac", "m").substr(0, 7), 2, "", "", ""},
      {"length past the end", record("#mac", "mmmm").substr(0, 10), 2, "", "", ""},
      {"unknown tag", record("#zzz", ""), 2, "", "", ""},
      {"empty", "", 2, "", "", ""},
  };
  for (const Case& c : cases) {
    const std::string in = folder_ + "/slot0";
    ASSERT_TRUE(kzsys::write_file_atomic(in, c.input));
    ToolRun r = RunTool({ToolRoot() + "/lib/604/ilconv", "-zva=mc=" + folder_ + "/mc", "-zva=xr=" + folder_ + "/xr",
                         "-zva=dt=" + folder_ + "/dt", in});
    EXPECT_EQ(r.status, c.status) << c.what << r.out;
    std::string mc, xr, dt;
    ASSERT_TRUE(kzsys::read_file(folder_ + "/mc", mc) && kzsys::read_file(folder_ + "/xr", xr) &&
                kzsys::read_file(folder_ + "/dt", dt))
        << c.what;
    EXPECT_EQ(mc, c.mc) << c.what;
    EXPECT_EQ(xr, c.xr) << c.what;
    EXPECT_EQ(dt, c.dt) << c.what;
  }
}

}  // namespace

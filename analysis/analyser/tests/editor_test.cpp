// The outside editor's argument vector and the open of a file at a line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kzanalyser/editor.h"
#include "kzsys/drives.h"
#include "kzsys/process.h"
#include "kztest/tool_run.h"

namespace fs = std::filesystem;
using namespace kzanalyser;

namespace {

// The template is cut into words at blanks first, with double quotes holding a word together, and
// the placeholders are filled in afterwards. So a file name with a space and a semicolon stays one
// argument, and shell signs such as $(rm) pass through as plain text. An empty template still
// hands over the file.
TEST(Editor, TemplateWords) {
  struct Case {
    const char* tmpl;
    std::vector<std::string> args;
  } cases[] = {
      {"+%l %f", {"ed", "+12", "/src/my file;x.c"}},
      {"", {"ed", "/src/my file;x.c"}},
      {"%%l", {"ed", "12"}},
      {"%%f", {"ed", "/src/my file;x.c"}},
      {"-d %x -n%l", {"ed", "-d", "/prj", "-n12"}},
      {"\"--file %f\"  --line=%l", {"ed", "--file /src/my file;x.c", "--line=12"}},
      {"$(rm) `x` ;", {"ed", "$(rm)", "`x`", ";"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildEditorArguments("ed", c.tmpl, std::string("/src/my file;x.c"), 12, "/prj"), c.args) << c.tmpl;
  // Without a file the template is dropped whole: even "+%l", which needs no file, leaves no
  // argument behind.
  EXPECT_EQ(BuildEditorArguments("ed", "+%l %f", std::nullopt, 1, "/prj"), std::vector<std::string>{"ed"});
}

class Boxes : public AnaPrompts {
 public:
  // Answers 1 at once and keeps the box as "kind id text", so a test can tell that no box came
  // from an empty list.
  int Box(int kind, int id, const std::string& text) override {
    shown.push_back(std::to_string(kind) + " " + std::to_string(id) + " " + text);
    return 1;
  }
  std::vector<std::string> shown;
};

// Runs the editor to its end, so that the test reads what it wrote.
class WaitingLauncher : public AnaLauncher {
 public:
  // The wait makes the exit status known: a status other than 0 counts as a failed start here.
  bool Start(const std::vector<std::string>& argv, const std::string& cwd) override {
    kzsys::ProcessOptions o;
    o.cwd = cwd;
    return kzsys::run_process(argv, o) == 0;
  }
};

class Internal : public AnaEditorOpener {
 public:
  void Open(const std::optional<std::string>& file, int32_t line) override {
    opened.push_back(file.value_or("(new)") + ":" + std::to_string(line));
  }
  std::vector<std::string> opened;
};

TEST(Editor, OpenFileAtLine) {
  fs::path dir = fs::current_path() / "editor_open";
  fs::remove_all(dir);
  fs::create_directories(dir / "work");
  fs::path src = dir / "my file.c";
  std::ofstream(src) << "int x;\n";
  fs::path script = dir / "ed.sh";
  // The relative seen.txt lands in the folder the script runs in, so finding it under work already
  // proves the working folder. The first redirection starts the file afresh, the loop appends each
  // argument in brackets to show where it begins and ends.
  std::ofstream(script) << "#!/bin/sh\npwd > seen.txt\nfor a in \"$@\"; do echo \"[$a]\" >> seen.txt; done\n";
  fs::permissions(script, fs::perms::owner_all);
  AnaState state;
  state.project_folder = kzsys::from_native(dir.string());
  ExternalEditor ed{"sh", kzsys::from_native(script.string()), kzsys::from_native((dir / "work").string()),
                    "+%l %f -p %x"};
  Boxes boxes;
  WaitingLauncher launcher;
  Internal internal;
  std::string file = kzsys::from_native(src.string());
  // The name goes in with quotes around it and must reach the script without them; %x becomes the
  // project folder set in the state.
  OpenFileAtLine(state, true, ed, "\"" + file + "\"", 7, boxes, launcher, internal, nullptr, {});
  EXPECT_TRUE(boxes.shown.empty());
  // The child ran in its working folder; ours is unchanged.
  EXPECT_EQ(kztest::read_file(dir / "work" / "seen.txt"),
            (dir / "work").string() + "\n[+7]\n[" + src.string() + "]\n[-p]\n[" + dir.string() + "]\n");
  // The box's text from the program's strings, the quoted path for its %s.
  auto text = [](int id) { return id == 2187 ? std::string("The file %s does not exist.") : std::string(); };
  OpenFileAtLine(state, true, ed, file + ".missing", 1, boxes, launcher, internal, nullptr, text);
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"48 2187 The file \"" + file + ".missing\" does not exist."});
  // With the second argument false the internal opener is called instead of the launcher, again
  // with the quotes taken off.
  OpenFileAtLine(state, false, ed, "\"" + file + "\"", 3, boxes, launcher, internal, nullptr, {});
  OpenFileAtLine(state, false, ed, std::nullopt, 1, boxes, launcher, internal, nullptr, {});
  EXPECT_EQ(internal.opened, (std::vector<std::string>{file + ":3", "(new):1"}));
}

// Test mode: each opening also shows what it did in the message window.
TEST(Editor, OpenFileAtLineInTestMode) {
  fs::path dir = fs::current_path() / "editor_test_view";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path src = dir / "a.c";
  std::ofstream(src) << "int x;\n";
  AnaState state;
  state.project_folder = kzsys::from_native(dir.string());
  std::vector<std::string> lines;
  AnaTestView view;
  // Each string comes back as its number in angle brackets, so the expected lines show which
  // string was used, whatever its wording.
  view.text = [](int id) { return "<" + std::to_string(id) + ">"; };
  view.show = [&lines](const std::string& l) { lines.push_back(l); };
  Boxes boxes;
  WaitingLauncher launcher;
  Internal internal;
  const std::string file = kzsys::from_native(src.string());
  ExternalEditor ed{"true", "/bin/true", "", "+%l \"%f\""};
  OpenFileAtLine(state, true, ed, file, 4, boxes, launcher, internal, &view, {});
  // This program does not exist, so the start fails. In test mode that shows as the line <2181>
  // and no box comes up.
  ExternalEditor none{"gone", kzsys::from_native((dir / "no-such-editor").string()), "", ""};
  OpenFileAtLine(state, true, none, file, 1, boxes, launcher, internal, &view, {});
  OpenFileAtLine(state, false, ed, "\"" + file + "\"", 2, boxes, launcher, internal, &view, {});
  OpenFileAtLine(state, false, ed, std::nullopt, 1, boxes, launcher, internal, &view, {});
  // The first opening gives two lines, the editor's name and then its command line with only the
  // program quoted. The failed start gives one, and so does each internal opening, where <2188>
  // stands in the place of the file name.
  EXPECT_EQ(lines, (std::vector<std::string>{"<2180> true\r\n", "\"/bin/true\" +4 " + src.string() + "\r\n",
                                              "<2181>\r\n", "<2182>\"" + file + "\"\r\n", "<2182><2188>\r\n"}));
  EXPECT_TRUE(boxes.shown.empty());
  fs::remove_all(dir);
}

}  // namespace

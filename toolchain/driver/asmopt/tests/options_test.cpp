// The command line in-process: options and letter groups, the letter
// settings, option-file words, file names and the usage texts.

#include "inprocess.h"

using namespace kzasmopt;

namespace {

// Drives q_parse_args and q_option_file_words inside the test process and checks the settings,
// file names, messages and usage texts that result. The tests of command lines go through parse(),
// which resets the state, puts the program name in front and turns an ended run into a status.
// They then read g_q for what was set and said() for what was printed. Accepted command lines give
// -1; refusals and usage texts give 16. The state is shared, so a test has to look at its results
// before the next parse.
class Options : public asmopt_test::InProcess {
 protected:
  // Parses the arguments (after the program name); the status a message
  // ended the run with, or -1.
  int parse(std::vector<std::string> args) {
    // Settings must not leak from one command line to the next: the empty one in FileNames expects
    // no input name after three parses that each set one.
    fresh();
    args.insert(args.begin(), "asmopt");
    // Parsing starts at index 1, past the program name. A run that stops with a message comes back
    // as a status, so a table can go on to its next row.
    return ends([&] { q_parse_args(args, 1); });
  }
};

// -S= reads the leading digits, so 7x gives 7, no digits give 0, and 500 is held to 100. After -Wz
// a later number replaces the earlier one, so o2o4 leaves 4; after + the numbers combine, so 2 and
// 4 make 6. A minus takes bits out of a full letter: 255 less 2 is 253. The number 1 sets the
// whole letter, 255.
TEST_F(Options, SettingsAndLetters) {
  // Order within a row matters, as later options undo earlier ones: -C after -cycle turns the
  // cycles off, -sp after -OS leaves speed mode alone, and -Xalign clears what loop4 had set.
  struct Case {
    std::vector<std::string> args;
    bool (*check)(const q_options&);
  } cases[] = {
      {{"-S=500"}, [](const q_options& o) { return o.split_threshold == 100; }},
      {{"-S="}, [](const q_options& o) { return o.split_threshold == 0; }},
      {{"-S=7x"}, [](const q_options& o) { return o.split_threshold == 7; }},
      {{"-Wz,o2o4"}, [](const q_options& o) { return o.letters['o'] == 4; }},
      {{"+o2o4"}, [](const q_options& o) { return o.letters['o'] == 6; }},
      {{"+o-2"}, [](const q_options& o) { return o.letters['o'] == 253; }},
      {{"-Wz,o1"}, [](const q_options& o) { return o.letters['o'] == 255; }},
      {{"+o1"}, [](const q_options& o) { return o.letters['o'] == 255; }},
      {{"-Wz", "m62n254"}, [](const q_options& o) { return o.letters['m'] == 62 && o.letters['n'] == 254; }},
      {{"+m", "+m-"}, [](const q_options& o) { return o.letters['m'] == 0; }},
      {{"-Cw", "-cycle"}, [](const q_options& o) { return o.cycle && o.discard_comments && o.no_warnings; }},
      {{"-cycle", "-C"}, [](const q_options& o) { return !o.cycle && o.discard_comments; }},
      {{"-n", "-XC"}, [](const q_options& o) {
         return o.no_opt && !o.discard_comments && o.letters['m'] == 255 && o.letters['n'] == 255 && o.letters['o'] == 255;
       }},
      {{"-XZ", "-Xdummy"}, [](const q_options& o) { return !o.discard_comments; }},
      {{"-wF", "-XF"}, [](const q_options& o) { return o.no_warnings && !o.reuse_memory; }},
      {{"-CLNP"}, [](const q_options& o) { return o.discard_comments; }},
      {{"-align", "loop8"}, [](const q_options& o) { return o.bccopt && o.func_align == 8 && o.loop_align == 8; }},
      {{"-align,InnerLoop4"}, [](const q_options& o) {
         // An inner-loop alignment also gives the function the same 4 and turns bccopt on, but
         // leaves the plain loop alignment at 0. FUNC4 by itself does not touch bccopt.
         return o.bccopt && o.func_align == 4 && o.inner_loop_align == 4 && !o.loop_align;
       }},
      {{"-align,FUNC4"}, [](const q_options& o) { return o.func_align == 4 && !o.bccopt; }},
      {{"-align=label8"}, [](const q_options& o) { return o.label_align == 8; }},
      {{"-align=labelx"}, [](const q_options& o) { return o.label_align == 0; }},
      {{"-align", "loop4", "-Xalign"}, [](const q_options& o) { return !o.bccopt && !o.loop_align && !o.func_align; }},
      {{"-size"}, [](const q_options& o) { return o.size_mode && !o.speed_mode; }},
      {{"-OS", "-sp"}, [](const q_options& o) { return !o.size_mode && o.speed_mode; }},
      {{"-peep", "-p=3"}, [](const q_options& o) { return o.letters['m'] == 255 && o.peephole_times == 3; }},
      {{"-cc=40", "-llabel", "-@rmw", "-@other"}, [](const q_options& o) { return o.comment_column == 40 && o.local_dunder && o.rmw; }},
      {{"-Xdel0cmp", "-rollup", "-Bccopt"}, [](const q_options& o) { return !o.del0cmp && o.rollup && o.bccopt; }},
      {{"-cpu=QC44010", "-data=x", "-M", "name", "-mfoo", "-blkinvol"}, [](const q_options& o) { return o.blkinvol; }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.args), -1) << c.args[0] << ": " << said();
    EXPECT_TRUE(c.check(g_q.opt)) << c.args[0];
  }
  // The cycle count is read through q_cycles and not from q_options, so this option cannot be a
  // row of the table.
  EXPECT_EQ(parse({"-exectime_LD=3"}), -1);
  EXPECT_EQ(q_cycles(Q_LD), 3u);
}

TEST_F(Options, FileNames) {
  EXPECT_EQ(parse({"dir\\sub\\a.s"}), -1);
  EXPECT_EQ(g_q.output_name, "a.s.asm");
  EXPECT_EQ(parse({"/x/y.c", "-o", "\"out.s\""}), -1);
  EXPECT_EQ(g_q.output_name, "out.s");
  EXPECT_EQ(g_q.input_name, "/x/y.c");
  EXPECT_EQ(parse({"-oz.s", "\"a b.s\""}), -1);
  EXPECT_EQ(g_q.input_name, "a b.s");
  EXPECT_EQ(g_q.output_name, "z.s");
  EXPECT_EQ(parse({}), -1);
  EXPECT_FALSE(g_q.have_input);
  EXPECT_TRUE(g_q.output_name.empty());
}

TEST_F(Options, RefusedOptions) {
  const std::string usage =
      "Usage: asmopt [ Options ] [ filename ]\n"
      "Options: [-1|-2] [-A] [-C|-XC] [-cc=n] [-cycle] [-F|-XF] [-f optfile] [@optfile]\n"
      "         [-g] [-n] [-o asmfile] [-peep] [-p=n] [-S=n] [-size|-speed] [-V] [-w]\n"
      "         [-Wz,letters] [+letters] [-help] [--help] [-@rmw] [-llabel] [-blkinvol]\n"
      "         [-del0cmp|-Xdel0cmp][-rollup|-Xrollup][-align FUNC4|FUNC8]\n"
      "         [-Bccopt|-XBccopt]\n";
  // In a group of letters the message names only the letter that failed: -Cx accepts C and reports
  // -x. Options that are matched as words are reported whole, as -Bfoo is.
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"-Z"}, "asmopt: unrecognized option `-Z'\n" + usage},
      {{"-Cx"}, "asmopt: unrecognized option `-x'\n" + usage},
      {{"-w-C"}, "asmopt: unrecognized option `--'\n" + usage},
      {{"-Bfoo"}, "asmopt: unrecognized option `-Bfoo'\n" + usage},
      {{"-OX"}, "asmopt: unrecognized option `-OX'\n" + usage},
      {{"-S5"}, "asmopt: unrecognized option `-S5'\n" + usage},
      {{"-sx"}, "asmopt: unrecognized option `-sx'\n" + usage},
      {{"-px"}, "asmopt: unrecognized option `-px'\n" + usage},
      {{"-rx"}, "asmopt: unrecognized option `-rx'\n" + usage},
      {{"-dx"}, "asmopt: unrecognized option `-dx'\n" + usage},
      {{"-cx"}, "asmopt: unrecognized option `-cx'\n" + usage},
      {{"-exectime_LD=x"}, "asmopt: unrecognized option `-exectime_LD=x'\n" + usage},
      {{"-XBx"}, "asmopt: unrecognized option `-XBx'\n" + usage},
      {{"-Xax"}, "asmopt: unrecognized option `-Xax'\n" + usage},
      {{"-Xrx"}, "asmopt: unrecognized option `-Xrx'\n" + usage},
      {{"-align:func4"}, "asmopt: unrecognized option `-align:func4'\n" + usage},
      {{"-align,bogus"}, "asmopt: unrecognized option `-align,bogus'\n" + usage},
      {{"--x"}, "asmopt: unrecognized option `--x'\n" + usage},
      {{"-Wx"}, "asmopt: unrecognized option `-Wx'\n" + usage},
      {{"-f"}, "asmopt: -f option needed option file name\n"},
      {{"@"}, "asmopt: -f option needed option file name\n"},
      {{"-o"}, "asmopt: -o option needed option file name\n"},
      {{"-o", "\"x.s\"y"}, "asmopt: illegal file name\n"},
      {{"\"x.s"}, "asmopt: illegal file name\n"},
  };
  // The whole output is compared, so the rows on missing or illegal file names also prove that no
  // usage text follows those messages.
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.args), 16) << c.args[0];
    EXPECT_EQ(said(), c.said) << c.args[0];
  }
}

TEST_F(Options, OptionFileWords) {
  // A comment swallows its newline too, so -w and -C join into one word, the one RefusedOptions
  // sees refused at its second dash. In the next text the newline before the '#' still ends -n.
  EXPECT_EQ(q_option_file_words("-w#note\n-C\n"), (std::vector<std::string>{"-w-C"}));
  EXPECT_EQ(q_option_file_words("-o \"a b.s\"\t-n\n# all a comment\n  -g"),
            (std::vector<std::string>{"-o", "a b.s", "-n", "-g"}));
  // A piece is at most 4096 characters: a '#' cuts only its own piece.
  const std::string longline = std::string(4095, 'x') + " #c\n";
  // The 4095 letters and the space fill the first piece exactly, so the '#' opens the second one
  // and the long word before it survives.
  const std::vector<std::string> w = q_option_file_words(longline);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].size(), 4095u);
}

TEST_F(Options, UsageTexts) {
  EXPECT_EQ(parse({"-h"}), 16);
  const std::string full = said();
  // rfind with position 0 can match only at the start, so this checks how the text begins without
  // fixing all of it.
  EXPECT_EQ(full.rfind("Usage: asmopt [ Options ] [ filename ]\n"
                       "Options: -1             error message output to stdout (default)\n"
                       "         -2             error message output to stderr\n",
                       0),
            0u)
      << full;
  EXPECT_NE(full.find("         -llabel        label of the prefix \"__\" is treated as a local label\n"
                      "         -blkinvol      block which includes volatile access is targeted\n"),
            std::string::npos);
  EXPECT_NE(full.find("         -Xrollup       disable -rollup\n"
                      "         -align FUNC{4|8} function head align-adjustment by 4 or 8 byte\n"
                      "         -Bccopt        optimization for branch insturuction\n"),
            std::string::npos);
  const std::string tail = "         --help         detail SYSDEBUG option\n";
  EXPECT_EQ(full.substr(full.size() - tail.size()), tail);
  EXPECT_EQ(parse({"-help"}), 16);
  EXPECT_EQ(said(), full);
  // Two dashes and an h are enough for the detailed text, which puts the letter settings after the
  // short usage; -h and -help both give the full option list instead.
  EXPECT_EQ(parse({"--hx"}), 16);
  const std::string sys = said();
  EXPECT_NE(sys.find("[-Bccopt|-XBccopt]\nSYSDEBUG Options:\n        l2   : print command line option\n"), std::string::npos);
  EXPECT_NE(sys.find("        n128 : disable peephole optimizations after deleyed instruction\n"), std::string::npos);
  const std::string last = "        o128 : disable compose bit operation\n";
  EXPECT_EQ(sys.substr(sys.size() - last.size()), last);
}

}  // namespace

// edcore: test aid that drives one editor document from a script.
//
//   edcore [SCRIPT]        (standard input without SCRIPT)
//
// One command a line; blank lines and lines starting with '#' are skipped.
// Arguments are words or texts in double quotes with the escapes \r \n \t
// \\ \" \xHH; the bytes of a text are taken as they stand (code page 932).
// Texts in the output are quoted the same way, every byte outside printable
// ASCII as \xHH. A message the document raises prints at once as
// msg ID "TEXT", its text in UTF-8. A malformed line prints
// "edcore: line N: ..." on standard error and ends with status 2.
//
// Commands (results in brackets):
//   text "T"                 set the text as a load does
//   load FILE                the same with a file's bytes
//   get ["T"]   lines [N FIRST CONT;...]   sel S E   getsel [S E]
//   replace "T"   type "T"   backspace   delete   clear
//   undo [1|0]   redo [1|0]   stacksize N   modified [0|1|2]
//   tabwidth N   maxline N   column P [COL LINE|fail]
//   findtext|findpattern FLAGS DIR "TEXT" "PAT"   [found S E|none]
//   comments OPEN "LINE"     [S E FLAGS;...|none]
//   versions "A" "B" [1|0]   linelimit AVERAGE_WIDTH [N|unlimited]
//   startfind "P" DIRECT STARTPOS WD CAPS SEIKI AIMAI   [N]
//   nextfind [N]   findall ... [N]
//   startrep "S" "R" DIRECT STARTPOS WD CAPS SEIKI AIMAI   [N]
//   nextrep [N]   repall ... [N]   report 0|1
//   settag|disperr|seterr|resettag N   jumptag 0|1   disptagall ["T"]
//   marks [LINE KINDS SHOWN;...|none]
//   kwreset "DIR" KIND [1|0]   kwresetex "DIR" "NAME" KIND CASE [1|0]
//   kwwords KIND [N "w1" ...]   hlkeyword KIND STATUS   mask [N]
//   mkdir "DIR"   write "PATH" "BYTES"   size "PATH" [N|none]
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "kzedtext/document.h"
#include "kzedtext/keywords.h"
#include "kzedtext/search.h"
#include "kzsys/files.h"
#include "kzsys/text.h"
#include "kztest/script_words.h"

using namespace kzedtext;

namespace {

using Arg = kztest::ScriptWord;

struct Malformed {
  std::string what;
};

std::string quote(std::string_view s, bool keep_high) { return kztest::quote_script_text(s, keep_high); }

std::vector<Arg> split(const std::string& line) {
  try {
    return kztest::split_script_line(line);
  } catch (const kztest::ScriptLineError& e) {
    throw Malformed{e.what};
  }
}

class Runner {
 public:
  Runner() : doc_(&host_) {
    host_.keep = false;
    host_.on_event = [](const RecordingHost::Event& e) {
      if (e.kind != RecordingHost::Kind::kMessage) return;
      std::string utf8;
      if (!kzsys::sjis_to_utf8(e.text, utf8)) utf8 = e.text;
      std::printf("msg %d %s\n", e.id, quote(utf8, true).c_str());
    };
  }

  void run(const std::vector<Arg>& a) {
    args_ = &a;
    const std::string& c = a[0].text;
    if (c == "text") {
      want(1), doc_.SetText(str(1));
    } else if (c == "load") {
      want(1);
      std::string bytes;
      if (!kzsys::read_file(a[1].text, bytes)) throw Malformed{"cannot read " + a[1].text};
      doc_.SetText(std::move(bytes));
    } else if (c == "get") {
      want(0), out(quote(doc_.Text(), false));
    } else if (c == "lines") {
      want(0);
      std::string s;
      for (uint32_t i = 0; i < doc_.LineCount(); ++i) {
        LineRecordInfo r;
        doc_.FindLineRecord(i, true, &r);
        if (i) s += ';';
        s += std::to_string(r.number) + " " + std::to_string(r.first_row) + " " + std::to_string(r.continuation_rows);
      }
      out(s);
    } else if (c == "sel") {
      want(2), doc_.SetSel(u32(1), u32(2));
    } else if (c == "getsel") {
      want(0), out(std::to_string(doc_.SelStart()) + " " + std::to_string(doc_.SelEnd()));
    } else if (c == "replace") {
      want(1), doc_.ReplaceSelection(str(1), true);
    } else if (c == "type") {
      want(1), doc_.Type(str(1));
    } else if (c == "backspace") {
      want(0), doc_.Backspace();
    } else if (c == "delete") {
      want(0), doc_.Delete();
    } else if (c == "clear") {
      want(0), doc_.ClearText();
    } else if (c == "undo") {
      want(0), out(doc_.Undo() ? "1" : "0");
    } else if (c == "redo") {
      want(0), out(doc_.Redo() ? "1" : "0");
    } else if (c == "stacksize") {
      want(1), doc_.SetUndoRedoStackSize(static_cast<int32_t>(num(1)));
    } else if (c == "modified") {
      want(0), out(std::to_string(doc_.ModifiedState()));
    } else if (c == "tabwidth") {
      want(1), doc_.SetTabWidth(static_cast<int32_t>(num(1)));
    } else if (c == "maxline") {
      want(1), doc_.SetMaxLineLength(u32(1)), doc_.CheckLongLines();
    } else if (c == "column") {
      want(1);
      uint32_t col, line;
      out(doc_.ColumnOfPosition(u32(1), &col, &line) ? std::to_string(col) + " " + std::to_string(line) : "fail");
    } else if (c == "findtext" || c == "findpattern") {
      want(4);
      const std::string t = str(3), p = str(4);
      const char *s, *e;
      const auto f = c == "findtext" ? FindText : FindPattern;
      if (f(t.data(), t.size(), p.data(), p.size(), u32(1), static_cast<int>(num(2)), &s, &e, nullptr))
        out("found " + std::to_string(s - t.data()) + " " + std::to_string(e - t.data()));
      else
        out("none");
    } else if (c == "versions") {
      want(2), out(VersionsEqual(str(1), str(2)) ? "1" : "0");
    } else if (c == "linelimit") {
      want(1);
      bool unlimited = false;
      const int32_t n = MaxLineLength(int32(1), &unlimited);
      out(unlimited ? "unlimited" : std::to_string(n));
    } else if (c == "comments") {
      want(2);
      const std::string l = str(2);
      std::vector<CommentRange> r;
      ScanComments(l.data(), l.size(), num(1) != 0, r);
      std::string s;
      for (const CommentRange& x : r)
        s += (s.empty() ? "" : ";") + std::to_string(x.start) + " " + std::to_string(x.end) + " " +
             std::to_string(x.flags);
      out(s.empty() ? "none" : s);
    } else if (c == "startfind" || c == "findall") {
      want(7);
      const int32_t r = std::invoke(c == "startfind" ? &EditDocument::StartFind : &EditDocument::FindAll,
          doc_, str(1), int32(2), int32(3), num(4) != 0, num(5) != 0, num(6) != 0, num(7) != 0);
      out(std::to_string(r));
    } else if (c == "nextfind") {
      want(0), out(std::to_string(doc_.NextFind()));
    } else if (c == "startrep" || c == "repall") {
      want(8);
      const int32_t r = std::invoke(c == "startrep" ? &EditDocument::StartRep : &EditDocument::RepAll,
          doc_, str(1), str(2), int32(3), int32(4), num(5) != 0, num(6) != 0, num(7) != 0, num(8) != 0);
      out(std::to_string(r));
    } else if (c == "nextrep") {
      want(0), out(std::to_string(doc_.NextRep()));
    } else if (c == "report") {
      want(1), doc_.SetDispFindAllResult(num(1) != 0);
    } else if (c == "settag") {
      want(1), doc_.SetTag(int32(1));
    } else if (c == "disperr") {
      want(1), doc_.DispErr(int32(1));
    } else if (c == "seterr") {
      want(1), doc_.SetErr(int32(1));
    } else if (c == "resettag") {
      want(1), doc_.ResetTag(int32(1));
    } else if (c == "jumptag") {
      want(1), doc_.JumpTag(num(1) != 0);
    } else if (c == "disptagall") {
      want(0), out(quote(doc_.DispTagAll(), false));
    } else if (c == "marks") {
      want(0);
      std::string s;
      for (const Mark& m : doc_.Marks())
        s += (s.empty() ? "" : ";") + std::to_string(m.line) + " " + std::to_string(m.kinds) + " " +
             (m.shown ? "1" : "0");
      out(s.empty() ? "none" : s);
    } else if (c == "kwreset") {
      want(2), out(doc_.KWReset(str(1), u32(2)) ? "1" : "0");
    } else if (c == "kwresetex") {
      want(4), out(doc_.KWResetEx(str(1), str(2), u32(3), num(4) != 0) ? "1" : "0");
    } else if (c == "kwwords") {
      want(1);
      const KeywordSet* set = KeywordSetOf(u32(1));
      if (!set) throw Malformed{"bad kind " + a[1].text};
      std::string s = std::to_string(set->words.size());
      for (const std::string& w : set->words) s += " " + quote(w, false);
      out(s);
    } else if (c == "hlkeyword") {
      want(2), doc_.HlKeyword(u32(1), int32(2));
    } else if (c == "mask") {
      want(0), out(std::to_string(doc_.HighlightMask()));
    } else if (c == "mkdir") {
      want(1);
      if (mkdir(str(1).c_str(), 0777) != 0 && errno != EEXIST) throw Malformed{"cannot make " + a[1].text};
    } else if (c == "write") {
      want(2);
      if (!kzsys::write_file_atomic(str(1), str(2))) throw Malformed{"cannot write " + a[1].text};
    } else if (c == "size") {
      want(1);
      struct stat st;
      out(stat(str(1).c_str(), &st) == 0 ? std::to_string(st.st_size) : "none");
    } else {
      throw Malformed{"unknown command " + c};
    }
  }

 private:
  void want(size_t n) const {
    if (args_->size() != n + 1)
      throw Malformed{(*args_)[0].text + " takes " + std::to_string(n) + " argument" + (n == 1 ? "" : "s")};
  }
  const std::string& str(size_t i) const {
    if (!(*args_)[i].quoted) throw Malformed{"argument " + std::to_string(i) + " must be a quoted text"};
    return (*args_)[i].text;
  }
  int64_t num(size_t i) const {
    const Arg& a = (*args_)[i];
    char* end = nullptr;
    errno = 0;
    const long long v = a.quoted ? 0 : std::strtoll(a.text.c_str(), &end, 0);
    if (a.quoted || a.text.empty() || *end || errno) throw Malformed{"argument " + std::to_string(i) + " must be a number"};
    return v;
  }
  uint32_t u32(size_t i) const {
    const int64_t v = num(i);
    if (v < 0 || v > 0xFFFFFFFFll) throw Malformed{"argument " + std::to_string(i) + " is out of range"};
    return static_cast<uint32_t>(v);
  }
  int32_t int32(size_t i) const {
    const int64_t v = num(i);
    if (v < INT32_MIN || v > INT32_MAX) throw Malformed{"argument " + std::to_string(i) + " is out of range"};
    return static_cast<int32_t>(v);
  }
  static void out(const std::string& s) { std::printf("%s\n", s.c_str()); }

  RecordingHost host_;
  EditDocument doc_;
  const std::vector<Arg>* args_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: edcore [SCRIPT]\n");
    return 2;
  }
  std::string script;
  if (argc == 2) {
    if (!kzsys::read_file(argv[1], script)) {
      std::fprintf(stderr, "edcore: cannot read %s\n", argv[1]);
      return 2;
    }
  } else {
    script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  Runner runner;
  size_t pos = 0;
  for (unsigned line_no = 1; pos < script.size(); ++line_no) {
    size_t nl = script.find('\n', pos);
    if (nl == std::string::npos) nl = script.size();
    std::string line = script.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    try {
      const std::vector<Arg> args = split(line);
      if (args[0].quoted) throw Malformed{"a command name is a word"};
      runner.run(args);
    } catch (const Malformed& m) {
      std::fflush(stdout);
      std::fprintf(stderr, "edcore: line %u: %s\n", line_no, m.what.c_str());
      return 2;
    }
    std::fflush(stdout);
  }
  return 0;
}

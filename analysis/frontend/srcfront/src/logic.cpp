// The logic stream of a parse: "##pl", the source entered (form 2, code
// 19, id 0), then a line record for every physical line of each file that
// is not a system file, an #include of such a file entering it (form 2 the
// first time, form 1 after) and a leaving record back to the includer.
#include <cstring>
#include <set>

#include "front_internal.h"
#include "kzanarec/records.h"

namespace kzfront {

namespace {

// kIf to kElse must stay consecutive, because File tests them as a range. kLeave shares the value
// 1 with kIf; the form tells them apart, 1 for leaving and 0 for a line.
enum : int { kIf = 1, kIfdef = 2, kIfndef = 3, kElif = 4, kElse = 5, kEndif = 6, kEnter = 8, kOther = 12,
             kSource = 19, kLeave = 1 };

struct Range {
  unsigned first, last;  // the directive lines that open and close a skipped region
};

class Stream {
 public:
  Stream(CXTranslationUnit tu, const FileTable& files) : tu_(tu), files_(files) {}
  // Good for one call: the finished text is moved out of out_.
  std::string Build() {
    out_ = "##pl";
    const FileTable::File& src = files_.files()[0];
    Head(2, kSource, true);
    Place(0, 0, &src.windows);
    entered_.insert(0);
    File(src.file, 0, false);
    out_ += '\n';
    return std::move(out_);
  }

 private:
  // The form takes bits 0-1, the code bits 2-6 and the flag bit 7, so a code must stay below 32.
  // The source's head is 2 | 19 << 2 | 0x80 = 0xCE.
  void Head(int form, int code, bool flag) {
    out_ += static_cast<char>(form | (code << 2) | (flag ? 0x80 : 0));
  }
  // The stored length leaves out the closing zero byte. A null name writes neither length nor
  // text, as when a file is entered again.
  void Place(int32_t line, int32_t id, const std::string* name) {
    kzanarec::put32(out_, static_cast<uint32_t>(line));
    kzanarec::put16(out_, static_cast<uint16_t>(id));
    if (name) {
      kzanarec::put16(out_, static_cast<uint16_t>(name->size()));
      out_ += *name;
      out_ += '\0';
    }
  }
  // The word ends at the first character that is neither a lower-case letter nor "_", so "#if(X)"
  // is still kIf while "#include_next" is kOther. -1 marks an #include, which File resolves.
  static int Directive(const char* at, const char* end) {
    while (at < end && (*at == ' ' || *at == '\t')) ++at;
    if (at == end || *at != '#') return kOther;
    ++at;
    while (at < end && (*at == ' ' || *at == '\t')) ++at;
    const char* word = at;
    while (at < end && ((*at >= 'a' && *at <= 'z') || *at == '_')) ++at;
    const std::string w(word, at);
    if (w == "if") return kIf;
    if (w == "ifdef") return kIfdef;
    if (w == "ifndef") return kIfndef;
    if (w == "elif") return kElif;
    if (w == "else") return kElse;
    if (w == "endif") return kEndif;
    if (w == "include") return -1;
    return kOther;
  }

  // With again set, every line is written with its flag clear and no #include is followed. This
  // ends the recursion when files include each other.
  void File(CXFile f, int32_t id, bool again) {
    size_t size = 0;
    const char* text = clang_getFileContents(tu_, f, &size);
    if (!text) return;
    std::vector<Range> skipped;
    if (CXSourceRangeList* list = clang_getSkippedRanges(tu_, f)) {
      for (unsigned i = 0; i < list->count; ++i) {
        unsigned a, b;
        clang_getSpellingLocation(clang_getRangeStart(list->ranges[i]), nullptr, &a, nullptr, nullptr);
        clang_getSpellingLocation(clang_getRangeEnd(list->ranges[i]), nullptr, &b, nullptr, nullptr);
        skipped.push_back({a, b});
      }
      clang_disposeSourceRangeList(list);
    }
    auto inside = [&](unsigned line) {
      for (const Range& r : skipped)
        if (line > r.first && line < r.last) return true;
      return false;
    };
    auto opens = [&](unsigned line) {
      for (const Range& r : skipped)
        if (line == r.first) return true;
      return false;
    };
    const char* p = text;
    const char* end = text + size;
    for (unsigned line = 1; p < end; ++line) {
      const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* stop = eol ? eol : end;
      int code = Directive(p, stop);
      const bool in_skip = again || inside(line);
      if (code == -1) {
        CXFile included = in_skip ? nullptr : files_.included_at(f, line);
        const int32_t inc_id = included ? files_.id(included) : -1;
        // A system file (-1) and the source itself (0) are not entered; their #include becomes an
        // ordinary kOther line.
        if (inc_id > 0) {
          // The id is inserted before the recursive call, so an #include back to this file from
          // within it already counts as a repeat.
          const bool first = entered_.insert(inc_id).second;
          if (first) {
            Head(2, kEnter, true);
            const std::string& name = files_.files()[static_cast<size_t>(inc_id)].windows;
            Place(0, inc_id, &name);
          } else {
            Head(1, kEnter, true);
            Place(0, inc_id, nullptr);
          }
          File(included, inc_id, !first);
          Head(1, kLeave, true);
          // The place names the includer, whose lines follow. The entered #include gets no line
          // record of its own.
          Place(0, id, nullptr);
          p = eol ? eol + 1 : end;
          continue;
        }
        code = kOther;
      }
      bool flag = !in_skip;
      // A conditional that opens a skipped region has its flag cleared although it lies outside
      // that region; #endif is exempt.
      if (code >= kIf && code <= kElse) flag = flag && !opens(line);
      Head(0, code, flag);
      p = eol ? eol + 1 : end;
    }
  }

  CXTranslationUnit tu_;
  const FileTable& files_;
  std::string out_;
  std::set<int32_t> entered_;
};

}  // namespace

std::string LogicStream(CXTranslationUnit tu, const FileTable& files) { return Stream(tu, files).Build(); }

}  // namespace kzfront

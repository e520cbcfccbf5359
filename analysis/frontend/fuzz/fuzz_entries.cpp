// The front end's fuzz entries: each reader on the input, then the checks
// of what its result promises.
#include "fuzz_entries.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../chkdrive/src/chkdrive_internal.h"
#include "kzana/qdb.h"
#include "kzfront/ilconv.h"
#include "kzfront/srcfront.h"

namespace {

// The abort is what makes libFuzzer or a test runner record the input as a failure, so the message
// has to reach stderr first.
[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "front end reader: %s\n", what);
  std::abort();
}

// Splits the range at each NUL. An empty word between two NULs is kept, but a NUL at the very end
// adds none: "a\0\0b\0" gives "a", "" and "b". An empty range gives no words.
std::vector<std::string> words_of(const char* p, const char* end) {
  std::vector<std::string> words;
  while (p < end) {
    const char* w = p;
    while (p < end && *p) ++p;
    words.emplace_back(w, p);
    ++p;
  }
  return words;
}

}  // namespace

void ilconv_fuzz_one(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  std::string out[3], why;
  // A refusal is a valid answer as long as it carries a reason. What out[] holds by then is not
  // checked, since records ahead of the damage may already be in it.
  if (!kzfront::SpreadRecords(in, out, why)) {
    if (why.empty()) broken("a refusal without a reason");
    return;
  }
  // Every byte lands in one file, as whole records of that file's tags.
  if (out[0].size() + out[1].size() + out[2].size() != in.size()) broken("bytes lost or added");
  // A file that takes one tag lists it twice, so the same two comparisons serve all three files.
  static const char* const tags[3][2] = {{"#mac", "#mac"}, {"#xre", "#xre"}, {"#grf", "#msg"}};
  for (int i = 0; i < 3; ++i)
    for (size_t at = 0; at < out[i].size();) {
      // The loop keeps at below the size, so this subtraction cannot wrap, and eight bytes are
      // there for the length and the tag.
      if (out[i].size() - at < 8) broken("a cut record kept");
      const uint32_t length = kzana::get_le32(out[i].data() + at);
      const std::string tag = out[i].substr(at + 4, 4);
      if (length < 8 || length > out[i].size() - at) broken("a record's length kept past its file");
      if (tag != tags[i][0] && tag != tags[i][1]) broken("a record in another file");
      at += length;
    }
}

void chkdrive_options_fuzz_one(const uint8_t* data, size_t size) {
  const char* p = reinterpret_cast<const char*>(data);
  const char* end = p + size;
  const char* nul = p;
  while (nul < end && *nul) ++nul;
  const std::string file(p, nul);
  // Without a NUL the whole input is the option file and the command line is empty.
  const std::vector<std::string> args = words_of(nul < end ? nul + 1 : end, end);
  kzfront::chk::Settings s, line;
  // s gets the file's settings together with the command line's, while line below gets the command
  // line's alone, so comparing the two shows which side won.
  kzfront::chk::ReadOptionFile(file, args, s);
  // The command line's own words decide over the file's.
  kzfront::chk::ReadWords(args, line);
  // Only texts that the command line sets are compared; one it leaves empty may come from the
  // file.
  for (const auto& [mine, theirs] : {std::pair{&s.source, &line.source}, {&s.error_output, &line.error_output},
                                     {&s.header_file, &line.header_file}, {&s.ipp_output, &line.ipp_output},
                                     {&s.option_file, &line.option_file}})
    if (!theirs->empty() && *mine != *theirs) broken("the option file decided over the command line");
  // Folders and macros add up from both sides, so only their number is compared, not their order
  // or content.
  if (s.include_dirs.size() < line.include_dirs.size() || s.macros.size() < line.macros.size())
    broken("the command line's folders or macros lost");
  // The implication runs one way: the file may turn a switch on by itself, but cannot turn off one
  // given on the command line.
  if ((line.miss && !s.miss) || (line.header_check && !s.header_check)) broken("a command line switch lost");
}

void chkdrive_report_fuzz_one(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<kzfront::chk::Finding> out;
  kzfront::chk::ReadCppcheckReport(text, "/src/main.c", out);
  size_t lines = 0;
  // Counts a last line without a newline too: "a\nb" is two lines, "a\n" is one and an empty text
  // none.
  for (size_t at = 0; at < text.size(); ++lines) {
    const size_t eol = text.find('\n', at);
    at = eol == std::string::npos ? text.size() : eol + 1;
  }
  if (out.size() > lines) broken("more findings than lines");
  for (const kzfront::chk::Finding& f : out)
    if (f.code.size() != 6 || f.file.empty()) broken("a finding without its code or file");
}

void srcfront_options_fuzz_one(const uint8_t* data, size_t size) {
  const char* p = reinterpret_cast<const char*>(data);
  const std::vector<std::string> args = words_of(p, p + size);
  kzfront::FrontOptions o;
  std::string error;
  const bool ok = kzfront::ParseFrontOptions(args, o, error);
  // Success, a named source and an empty error must go together; any other mix of the three
  // aborts.
  if (ok == o.source.empty() || ok != error.empty()) broken("the answer and the source disagree");
  if (o.error_limit < 0) broken("a negative error limit");
}

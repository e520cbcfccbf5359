// flowscan's program: options, the input stream and the sources it names,
// the debug listings and the output record (written by temp+rename).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "kzana/flowscan.h"
#include "kzana/qdb.h"
#include "kzsys/files.h"

namespace kzana {
namespace {

// Turns the arguments into Options, checks the input, then takes one of two paths. With -cppout
// the raw stream is printed as a table and the run ends there; otherwise read_logic_stream()
// replays it and write_logic_record() forms the bytes of the output file. Each failure inside
// run() prints a "fatal:" line and gives status 1. The output is opened before the stream is
// replayed but committed last, so an early return leaves it uncommitted.
struct Options {
  std::string in, out;
  bool dout = false, dcpp = false, cppout = false;
};

// Goes to stdout, while the perror() lines printed beside it go to stderr.
void message(const char* kind, const std::string& text) { std::printf("flowscan: %s %s\n", kind, text.c_str()); }

// A regular file read whole; errno_out set on failure with the fatal text.
bool read_regular(const std::string& path, std::string& data, std::string& fatal_text) {
  std::FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) {
    fatal_text = "open error (fopen())";
    return false;
  }
  struct stat sb;
  if (::fstat(fileno(fp), &sb) != 0) {
    std::fclose(fp);
    fatal_text = "cannot get file mode (fstat)";
    return false;
  }
  if (!S_ISREG(sb.st_mode)) {
    std::fclose(fp);
    // Set after fclose(), which may change errno, so that the caller's perror() names a reason
    // that fits.
    errno = EINVAL;
    fatal_text = "invalid file mode";
    return false;
  }
  data.resize(static_cast<size_t>(sb.st_size));
  size_t got = data.empty() ? 0 : std::fread(data.data(), 1, data.size(), fp);
  std::fclose(fp);
  if (got != data.size()) {
    fatal_text = "read error (fread())";
    return false;
  }
  return true;
}

void print_cppout_head(std::FILE* f, const std::string& name, size_t length) {
  std::fprintf(f, "file-name   = %s\n", name.c_str());
  std::fprintf(f, "file-length = %d\n", static_cast<int>(length));
  std::fprintf(f, "file-id     = %d\n", 0);
  std::fprintf(f, "line-no     = %d\n", 0);
  std::fprintf(f, "kind type revail    lineno fileid len  filename\n");
  std::fprintf(f, "------------------------------------------------------------\n");
}

// "-cppout": the stream as a table; 1 at a record of form 3.
int print_stream_table(const std::string& name, const std::string& data) {
  print_cppout_head(stdout, name, data.size());
  size_t end = data.size();
  // A closing newline is not a record: 0x0A would decode as form 2, code 2 and start a record that
  // has no fields.
  if (end > 4 && data[end - 1] == '\n') --end;
  const auto* u = reinterpret_cast<const unsigned char*>(data.data());
  size_t pos = 4;
  while (pos < end) {
    unsigned char h = u[pos++];
    // Bits 0-1 are the form, 2-6 the code and 7 the flag: 0x9D gives form 1, code 7, flag 1.
    int form = h & 3, code = (h >> 2) & 0x1F, flag = h >> 7;
    if (form == 3) {
      std::printf("Bad kind. Kind must be 0, 1, or 2.\n");
      return 1;
    }
    std::printf("  %1d,  %2d,  %1d,", form, code, flag);
    if (form == 0) {
      std::printf("\n");
      continue;
    }
    // A record cut short ends the table quietly with status 0, where StreamReader::decode() throws
    // SL:0005 for the same bytes.
    if (end - pos < 6) break;
    int32_t line = static_cast<int32_t>(get_le32(data.data() + pos));
    int id = static_cast<int16_t>(u[pos + 4] | u[pos + 5] << 8);
    pos += 6;
    if (form == 1) {
      std::printf("%10d, %5d,\n", line, id);
      continue;
    }
    if (end - pos < 2) break;
    int n = static_cast<int16_t>(u[pos] | u[pos + 1] << 8);
    pos += 2;
    // The extra 1 is the byte after the name, skipped unread. The sign test must come first: for n
    // = -1 the cast plus 1 wraps to 0 and would pass the size check.
    if (n < 0 || end - pos < static_cast<size_t>(n) + 1) break;
    std::string nm(data.data() + pos, static_cast<size_t>(n));
    pos += static_cast<size_t>(n) + 1;
    std::printf("%10d, %5d,%5d,  %s\n", line, id, n, nm.c_str());
  }
  return 0;
}

int run(const std::vector<std::string>& args) {
  Options o;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.empty() || a[0] != '-' || a == "-") break;
    // Takes "-ifoo" as foo, and "-i foo" by moving i on to the next argument. A bare "-i" at the
    // end leaves the string as it was, so the empty check after the loop reports it.
    auto value = [&](std::string& into, size_t skip) {
      if (a.size() > skip) into = a.substr(skip);
      else if (i + 1 < args.size()) into = args[++i];
    };
    // These two are prefix tests, so any argument that starts with -i or -o is taken here: "-info"
    // sets the input to "nfo".
    if (a.rfind("-i", 0) == 0) value(o.in, 2);
    else if (a.rfind("-o", 0) == 0) value(o.out, 2);
    else if (a == "-V") std::fprintf(stderr, "flowscan: C/C++ Logic Analyzer 4.0.2 (May 13 2004)\n");
    else if (a == "-usage") std::fprintf(stderr, "usage: flowscan -i infile -o outfile\n");
    else if (a == "-help" || a == "--help") {
      std::printf("usage: flowscan -i infile -o outfile\n");
      return 0;
    }
    else if (a == "-Dout") o.dout = true;
    else if (a == "-Dcpp") o.dcpp = true;
    else if (a == "-cppout") o.cppout = true;
    else if (a == "-d" || a == "-x") ++i;
    else if (a.rfind("-d", 0) == 0 || a.rfind("-x", 0) == 0) continue;
    else std::printf("flowscan: warning: unknown option %s\n", a.c_str());
  }
  if (i < args.size()) message("warning:", "too many parameters");

  if (o.in.empty()) {
    message("fatal:", "specify input-file");
    return 1;
  }
  std::string data, text;
  {
    // Opened and closed at once, so an input that cannot be opened is reported before the output
    // is opened. The bytes are read later by read_regular().
    std::FILE* probe = kzsys::open_input(o.in);
    if (!probe) {
      std::perror(("input file " + o.in).c_str());
      message("fatal:", "open error (fopen())");
      return 1;
    }
    std::fclose(probe);
  }
  if (o.cppout) {
    if (!read_regular(o.in, data, text)) {
      std::perror(o.in.c_str());
      message("fatal:", text);
      return 1;
    }
    if (data.size() < 4 || data.compare(0, 4, "##pl") != 0) {
      message("fatal:", "invalid input-file format");
      return 1;
    }
    return print_stream_table(o.in, data);
  }
  if (o.out.empty()) {
    message("fatal:", "specify output-file");
    return 1;
  }
  kzsys::OutputFile out;
  if (!out.open(o.out, true)) {
    std::perror(("output file " + o.out).c_str());
    message("fatal:", "open error (fopen())");
    return 1;
  }
  if (!read_regular(o.in, data, text)) {
    std::perror(o.in.c_str());
    message("fatal:", text);
    return 1;
  }
  // Relative names in the stream are resolved against this folder, so the result depends on where
  // the program is started.
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) {
    std::perror("getcwd()");
    message("fatal:", "cannot get current directory");
    return 1;
  }
  FlowOptions fo;
  fo.start_folder = cwd;
  // Only the heading is printed here; StreamReader::list() adds a row as each record is decoded.
  if (o.dcpp) {
    fo.record_listing = stdout;
    print_cppout_head(stdout, o.in, data.size());
  }
  if (o.dout) {
    fo.item_listing = stdout;
    std::printf("kind nest inc fid  line flg lsn start   end source\n");
    std::printf("------------------------------------------------------------\n");
  }
  // The reason text is dropped because StreamReader::enter() raises its own error with the
  // source's name.
  ReadSource read_source = [](const std::string& path, std::string& t) {
    std::string why;
    return read_regular(path, t, why);
  };
  LogicResult result;
  try {
    result = read_logic_stream(data, read_source, fo);
  } catch (const FlowError& e) {
    // system is the name perror() puts before the errno text; it is empty for errors that have no
    // system cause, such as a bad format.
    if (!e.system.empty()) std::perror(e.system.c_str());
    message("fatal:", e.internal ? "internal error: " + e.text : e.text);
    return 1;
  }
  if (o.dout) {
    std::printf("\n  fileid H-flag P-flag length   filename\n");
    // The H and P columns show the bits that enter() stores for codes 7 and 8.
    for (const LogicFile& f : result.files)
      std::printf("%8d %6d %6d %6d  %s\n", f.id, (f.flags & 0x80) ? 1 : 0, (f.flags & 0x40) ? 1 : 0,
                  static_cast<int>(f.name.size()), f.name.c_str());
  }
  std::string record = write_logic_record(result);
  // commit() is reached only when every byte was accepted, so a short write never replaces an
  // earlier output.
  if (std::fwrite(record.data(), 1, record.size(), out.fp()) != record.size() || !out.commit()) {
    std::perror(("output file " + o.out).c_str());
    message("fatal:", "write error (fwrite())");
    return 1;
  }
  return 0;
}

}  // namespace

int flowscan_run(const std::vector<std::string>& args) {
  try {
    return run(args);
  } catch (const std::bad_alloc&) {
    // Printed from a literal: message() would build a std::string and might allocate again just
    // after memory ran out.
    std::fprintf(stderr, "flowscan: fatal: vertual memory exhausted\n");
    return 1;
  }
}

}  // namespace kzana

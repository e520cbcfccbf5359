// The pre-linker's command line, option files, banner, help and main
// sequence, and the interrupt check between the passes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "kvomf/omf.h"
#include "kzprelink/prelinker.h"
#include "kzsys/signals.h"
#include "kzsys/toolroot.h"
#include "lines.h"

namespace kzprelink {

namespace fs = std::filesystem;

namespace {

// Any failure of stat counts as "not there", and is_dir then keeps its old value, so callers read
// it only after a true result.
bool exists(const std::string& path, bool& is_dir) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  is_dir = S_ISDIR(st.st_mode);
  return true;
}

// The object's name with its extension replaced by ".ii" (appended when the
// file name has none).
std::string instantiation_name(const std::string& object) {
  // A dot before the last slash belongs to a folder: "sub.d/a" becomes "sub.d/a.ii", while
  // "sub/a.obj" becomes "sub/a.ii".
  const size_t slash = object.rfind('/');
  const size_t dot = object.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return object + ".ii";
  return object.substr(0, dot) + ".ii";
}

}  // namespace

// Fatal conditions leave as a PlExit from any depth and become the return value here, so the steps
// below need no status checks of their own.
int Prelinker::run(const std::vector<std::string>& args) {
  try {
    kzsys::install_interrupt_handler();
    const char* lang = std::getenv("KVLANG");
    language_ = lang && std::string(lang) == "SJIS" ? 3 : lang && std::string(lang) == "EUC" ? 2 : 1;
    std::error_code ec;
    cwd_ = fs::current_path(ec).string();
    if (ec) message(9999, "getcwd failed");
    // The current folder is the first project folder; add_object() adds those of the objects.
    // within_project() accepts only these and the folders below them.
    project_dirs_.push_back(fs::weakly_canonical(cwd_, ec).string());
    tool_root_ = kzsys::tool_root();

    if (args.empty()) help_ = true;
    for (size_t i = 0; i < args.size(); ++i) {
      if (args[i] == "-f") {
        if (i + 1 >= args.size() || (!args[i + 1].empty() && args[i + 1][0] == '-')) message(9023, "-f");
        read_option_file(args[++i]);
      } else {
        argument(args[i]);
      }
    }
    check_interrupt();

    // counted_ counts the objects named, not those kept for the passes, so a command line whose
    // objects all lack a .ii file is not a missing input.
    if (counted_ == 0 && !start_message_) {
      if (!help_) message(9030);
      print_help();
      release();
      return 0;
    }
    if (help_) {
      print_help();
      release();
      return 0;
    }
    if (start_message_) print_banner();

    int result = objects_.empty() ? 0 : run_passes();
    check_interrupt();
    release();
    if (completion_line_) {
      if (errors_ == 0)
        std::fputs("PRELINKER COMPLETED FOUND NO ERROR\n", out_);
      else
        std::fprintf(out_, "PRELINKER COMPLETED FOUND %u ERROR\n", errors_);
    }
    // Counted errors (a name that could not be decoded) fail the run too.
    if (result == 0 && errors_ > 0) result = 1;
    return result;
  } catch (const PlExit& e) {
    return e.status;
  }
}

// Serves both the command line and option files. Settings are applied in order, so a later -XV or
// -Xcmsg undoes an earlier -V or -cmsg.
void Prelinker::argument(const std::string& arg) {
  if (arg == "-V") {
    start_message_ = true;
  } else if (arg == "-@V") {
    start_message_ = library_version_ = true;
  } else if (arg == "-XV") {
    start_message_ = library_version_ = false;
  } else if (arg == "-help") {
    help_ = true;
  } else if (arg == "-cmsg") {
    completion_line_ = true;
  } else if (arg == "-Xcmsg") {
    completion_line_ = false;
  } else if (arg == "-Symerr") {
  } else if (arg == "-Cmplerr") {
    compile_status_ = true;
  } else if (!arg.empty() && arg[0] == '-') {
    message(9022, arg);
  } else {
    add_object(arg);
  }
}

// Each line is one whole argument: "-V -cmsg" on a single line is an unknown option, not two
// options.
void Prelinker::read_option_file(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "r"));
  if (!f) message(9015, path);
  std::string line;
  for (;;) {
    const LineResult r = read_line(f.get(), line);
    if (r == LineResult::kEnd) break;
    if (r == LineResult::kTooLong) message(9999, "pl_read_input_line: input line too long.");
    if (line.empty() || line[0] == '#') continue;
    // Anything starting with -f is refused, so option files cannot nest.
    if (line.compare(0, 2, "-f") == 0) message(9027);
    // A '#' outside double quotes starts a comment; the blanks before it go.
    bool quoted = false;
    // The quote state keeps a '#' inside a quoted file name. For a quoted name followed by blanks
    // and "# the object", the line is cut right after the closing quote.
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') quoted = !quoted;
      if (line[i] == '#' && !quoted) {
        size_t end = i;
        while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t')) --end;
        line.erase(end);
        break;
      }
    }
    argument(line);
  }
}

void Prelinker::add_object(const std::string& arg) {
  std::string name = arg;
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  bool is_dir = false;
  if (!exists(name, is_dir)) message(9011, name);
  if (is_dir) message(9015, name);
  if (::access(name.c_str(), R_OK) != 0) message(9016, name);
  ++counted_;
  std::error_code ec;
  const fs::path dir = fs::weakly_canonical(fs::absolute(name, ec), ec).parent_path();
  // The folder is added even if the object turns out to have no .ii file, so a recompilation may
  // run there for another object.
  if (!ec) project_dirs_.push_back(dir.string());

  const std::string ii = instantiation_name(name);
  // Without a .ii file there is nothing to assign, so the object is counted but takes no part in
  // the passes, not even for its references.
  if (!exists(ii, is_dir)) return;
  if (::access(ii.c_str(), R_OK) != 0) message(9016, ii);
  if (::access(ii.c_str(), W_OK) != 0) message(9017, ii);
  auto o = std::make_unique<PlObject>();
  o->object = name;
  o->ii = ii;
  objects_.push_back(std::move(o));
}

// The interrupt is only polled, here and between passes, so a recompilation in progress is
// finished first.
void Prelinker::check_interrupt() {
  if (!kzsys::interrupted()) return;
  // Only the pre-linker's own work files go; objects and instantiation
  // files belong to the build.
  release();
  throw PlExit{3};
}

void Prelinker::release() {
  kzsys::remove_work_file(listing_);
  kzsys::remove_work_file(option_file_);
  // Members and assigned lists point into symbols_, so they are emptied along with it; the objects
  // themselves stay in the list.
  symbols_.clear();
  specializations_.clear();
  for (auto& o : objects_) {
    o->members.clear();
    o->assigned.clear();
  }
  omf_term();
}

}  // namespace kzprelink

// The pre-linker's passes: the symbol listing is read into members and
// occurrences, the instantiation files give the current assignments, the
// members decide what is referenced, defined and instantiable, instances
// are kept, dropped or newly assigned, and changed objects get their .ii
// file rewritten and are recompiled through ccdrive.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "kvomf/omf.h"
#include "kzdemangle/demangle.h"
#include "kzprelink/listing.h"
#include "kzprelink/prelinker.h"
#include "kzsys/process.h"
#include "lines.h"

namespace kzprelink {

namespace fs = std::filesystem;

namespace {

// Counts passes, not recompilations: a thirtieth pass that changes nothing ends the run normally,
// while one that still made a change ends it with message 9999.
constexpr uint32_t kMaxPasses = 30;

bool starts_with(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

// Paths read from a .ii file may be in Windows form.
std::string native_path(std::string p) {
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

}  // namespace

// Symbols are created on first mention and owned through unique_ptr, so the pointer handed out
// stays valid while the table grows, until pass() or release() clears symbols_. A name holding
// "__S" is noted once for check_specializations, because only creation gets that far.
PlSymbol* Prelinker::lookup(const std::string& name) {
  auto it = symbols_.find(name);
  if (it != symbols_.end()) return it->second.get();
  auto s = std::make_unique<PlSymbol>();
  s->name = name;
  PlSymbol* p = s.get();
  symbols_.emplace(name, std::move(s));
  if (name.find("__S") != std::string::npos) specializations_.push_back(p);
  return p;
}

// The symbol an occurrence stands for: the marked name for the prefixes
// "__TIR__", "__DNI__" and (in plain objects) "__CBI__", else its own name.
PlSymbol* Prelinker::symbol_of(PlOccurrence& occ, const std::string& name) {
  // The first call fixes the symbol and later calls ignore the name. member_needed and
  // process_member can both visit an occurrence, and both derive the name with mark_of, so they
  // agree.
  if (!occ.symbol) occ.symbol = lookup(name);
  return occ.symbol;
}

std::string Prelinker::source_form(const std::string& name) {
  if (std::optional<std::string> s = kzdemangle::demangle(name)) return *s;
  message(4702, name);
  return name;
}

// Each pass starts again from the objects and .ii files on disk, because a recompiled object may
// bring new references or definitions.
int Prelinker::run_passes() {
  for (uint32_t n = 1;; ++n) {
    bool changed = false;
    int result = pass(changed);
    // Only a pass that still changed something needs another one.
    if (n >= kMaxPasses && changed && result == 0)
      message(9999, "Times of instantiation loop process is equal to maximum number of iterations");
    // This has to come before the next pass() clears the symbols. It can raise result from 0 to 1,
    // which stops the loop even if the pass changed something.
    check_specializations(result);
    check_interrupt();
    if (result != 0 || !changed) return result;
  }
}

int Prelinker::pass(bool& changed) {
  // Occurrences and assigned lists hold plain pointers into symbols_, so they are emptied together
  // with it.
  symbols_.clear();
  specializations_.clear();
  for (auto& o : objects_) {
    o->members.clear();
    o->assigned.clear();
    o->carries_members = o->changed = false;
  }
  // The listing tells which inputs carry members, which the next two steps need; assign() then
  // compares the .ii assignments with the definers that process_members() found.
  make_listing();
  read_instantiation_files();
  process_members();
  changed = false;
  // Two rounds give objects compiled in the current folder the first choice; within a round the
  // command-line order decides. assign() stands left of ||, so it still runs once changed is true.
  for (bool local : {true, false})
    for (auto& o : objects_)
      if (o->local == local && !o->carries_members && !o->members.empty()) changed = assign(*o) || changed;
  return rewrite_and_recompile();
}

void Prelinker::make_listing() {
  omf_init(0, 0, 0, 0);
  if (!kzsys::create_work_file("plXXXXXX", listing_)) message(9999, "Cannot make temporary file name.");
  std::vector<ListingEntry> entries;
  for (auto& o : objects_) {
    try {
      list_object(o->object, entries);
    } catch (const ListingError& e) {
      message(e.message, e.detail);
    }
  }
  for (const ListingEntry& e : entries) std::fputs(format_entry(e).c_str(), listing_.fp);
  // The same stream is read next, so buffered output must reach the file and the position must
  // return to the start.
  if (std::fflush(listing_.fp) != 0 || std::fseek(listing_.fp, 0, SEEK_SET) != 0)
    message(9015, "temporary file");

  std::string line;
  PlObject* current = nullptr;
  bool any = false;
  for (;;) {
    const LineResult r = read_line(listing_.fp, line);
    if (r == LineResult::kEnd || (r == LineResult::kLine && starts_with(line, "*** "))) break;
    if (r == LineResult::kTooLong) message(9999, "pl_read_input_line: input line too long.");
    any = true;
    if (line.empty()) continue;
    ListedLine l;
    if (!parse_listing_line(line, l)) message(9999, "invalid output format of symbol information command");
    PlObject* o = nullptr;
    for (auto& x : objects_)
      if (x->object == l.object) o = x.get();
    if (!o) message(9999, "Input file not in list");
    // The lines of one object must stand together: switching to an object empties its members, so
    // a second group would replace the first. The first line of the group settles whether the
    // object carries members.
    if (o != current) {
      current = o;
      o->members.clear();
      o->carries_members = l.has_member;
    }
    // A plain object gets a single member named after its own file. In a load module a new member
    // starts whenever the name differs from the last one, so a member's lines must be adjacent
    // too.
    if (!o->carries_members) {
      if (o->members.empty()) o->members.push_back(PlMember{o->object, {}, false});
    } else if (o->members.empty() || o->members.back().name != l.member) {
      o->members.push_back(PlMember{l.member, {}, false});
    }
    PlOccurrence occ;
    occ.name = l.name;
    switch (l.letter) {
      case 'C': occ.common = true; break;
      case 'D': case 'N': case 'T': occ.defined = true; break;
      case 'U': occ.referenced = true; break;
      // Other letters, such as 'F' and 'A', record no occurrence, but the member already exists by
      // now, so an object with only such lines still has one.
      default: continue;
    }
    o->members.back().occurrences.push_front(std::move(occ));
  }
  if (!any) message(9999, "no output is produced by symbol information process");
  kzsys::remove_work_file(listing_);
}

void Prelinker::read_instantiation_files() {
  for (auto& o : objects_) {
    if (o->carries_members) continue;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(o->ii.c_str(), "r"));
    if (!f) continue;
    std::string line;
    for (uint32_t n = 1;; ++n) {
      const LineResult r = read_line(f.get(), line);
      if (r == LineResult::kEnd) break;
      if (r == LineResult::kTooLong) message(9999, "pl_read_input_line: input line too long.");
      // This is an exact text comparison: the folder has to be spelled as current_path() gives it
      // for the object to count as local.
      if (n == 2) o->local = line == cwd_;
      if (n <= 3 || line.empty()) continue;
      PlSymbol* s = lookup(line);
      // A symbol may be assigned to one object. The same name twice in one file is an internal
      // error; in two files it is 9073, naming the file read first.
      if (s->assigned == o.get()) message(9999, "Duplicated instantiation information in " + o->ii);
      if (s->assigned) message(9073, s->assigned->ii + "," + o->ii);
      s->assigned = o.get();
      o->assigned.push_front(s);
    }
  }
}

namespace {

// The name of the symbol an occurrence stands for, and its marking.
enum class Mark { kNone, kRequest, kNoInstance, kCanInstance };

// Each prefix is seven characters long, so "__TIR__f__Fi" gives the target "f__Fi" and kRequest.
// In a load module "__CBI__f__Fi" stays an ordinary name, as such inputs are never assigned
// instances.
Mark mark_of(const std::string& name, bool carries_members, std::string& target) {
  if (starts_with(name, "__TIR__")) {
    target = name.substr(7);
    return Mark::kRequest;
  }
  if (starts_with(name, "__DNI__")) {
    target = name.substr(7);
    return Mark::kNoInstance;
  }
  if (starts_with(name, "__CBI__") && !carries_members) {
    target = name.substr(7);
    return Mark::kCanInstance;
  }
  target = name;
  return Mark::kNone;
}

}  // namespace

// The member is needed if it supplies something still missing: a symbol not yet defined that is
// referenced, or one that is only common so far while the member really defines it.
bool Prelinker::member_needed(PlObject& o, PlMember& m) {
  bool needed = false;
  std::string target;
  for (PlOccurrence& occ : m.occurrences) {
    if (!occ.defined && !occ.common) continue;
    mark_of(occ.name, o.carries_members, target);
    PlSymbol* s = symbol_of(occ, target);
    if (!s->defined && (s->referenced || (s->common && occ.defined))) needed = true;
  }
  // A member left out could still supply its symbols, so they are marked and assign() does not
  // generate them. With part.rel defining f__Fi ahead of a.obj, nothing refers to f__Fi yet when
  // the member is examined; only this mark keeps a.obj from getting the instance. The loop above
  // has set occ.symbol for these occurrences.
  if (!needed)
    for (PlOccurrence& occ : m.occurrences)
      if (occ.defined || occ.common) occ.symbol->maybe_in_member = true;
  return needed;
}

void Prelinker::process_member(PlObject& o, PlMember& m) {
  m.processed = true;
  std::string target;
  for (PlOccurrence& occ : m.occurrences) {
    const Mark mark = mark_of(occ.name, o.carries_members, target);
    PlSymbol* s = symbol_of(occ, target);
    switch (mark) {
      case Mark::kRequest:
        s->instantiation = s->referenced = true;
        break;
      case Mark::kNoInstance:
        occ.do_not_instantiate = true;
        break;
      case Mark::kCanInstance:
        s->instantiation = s->can_be_instantiated = true;
        // An object's occurrences are handled in one go, so if it was already added it is at the
        // front, and looking there is enough to avoid a duplicate.
        if (s->can_instantiate.empty() || s->can_instantiate.front() != &o) s->can_instantiate.push_front(&o);
        break;
      case Mark::kNone:
        if (occ.referenced) s->referenced = true;
        if (occ.defined) {
          // The first definition processed keeps the role of definer; a further one only sets
          // multiply_defined, which makes assign() give up an assigned instance.
          if (s->defined) {
            s->multiply_defined = true;
          } else {
            s->defined = true;
            s->definer = &o;
          }
        }
        if (occ.common) s->common = true;
        break;
    }
  }
}

void Prelinker::process_members() {
  for (auto& o : objects_) {
    if (o->members.empty()) continue;
    if (!o->carries_members) {
      process_member(*o, o->members.front());
      continue;
    }
    // Taking one member may add references that an earlier member satisfies, so the scan repeats
    // until a round adds nothing.
    for (bool added = true; added;) {
      added = false;
      for (PlMember& m : o->members)
        if (!m.processed && member_needed(*o, m)) {
          process_member(*o, m);
          added = true;
        }
    }
  }
}

bool Prelinker::assign(PlObject& o) {
  bool change = false;
  for (auto it = o.assigned.begin(); it != o.assigned.end();) {
    PlSymbol* s = *it;
    // An instance is kept only if this object is its sole definer and it is still wanted. A
    // dropped one can be taken again below in the same pass, as happens when a recompilation left
    // it out; the object counts as changed either way.
    if (!s->multiply_defined && s->definer == &o && s->instantiation && s->referenced) {
      s->taken = true;
      ++it;
    } else {
      s->assigned = nullptr;
      it = o.assigned.erase(it);
      o.changed = change = true;
    }
  }
  for (PlOccurrence& occ : o.members.front().occurrences) {
    PlSymbol* s = occ.symbol;
    // taken is set by the first object that keeps or gets the instance, so later objects pass it
    // by. A definition elsewhere, or a possible one in an unused member, also rules it out.
    if (!s || !s->instantiation || !s->can_be_instantiated || s->taken) continue;
    if (!(s->referenced || s->common) || s->defined || s->maybe_in_member || occ.do_not_instantiate) continue;
    bool can = false;
    for (PlObject* x : s->can_instantiate) can = can || x == &o;
    if (!can) continue;
    o.assigned.push_front(s);
    s->assigned = &o;
    s->taken = true;
    o.changed = change = true;
  }
  return change;
}

int Prelinker::rewrite_and_recompile() {
  for (auto& o : objects_) {
    if (!o->changed) continue;
    std::string header[3];
    {
      // Only the instance names were kept from the earlier reading, so the three header lines are
      // read again; fewer than three is 9033. The enclosing block closes the file before it is
      // replaced.
      std::unique_ptr<std::FILE, FileCloser> f(std::fopen(o->ii.c_str(), "r"));
      if (!f) message(9074, o->ii);
      for (std::string& h : header) {
        const LineResult r = read_line(f.get(), h);
        if (r == LineResult::kEnd) message(9033, o->ii);
        if (r == LineResult::kTooLong) message(9999, "pl_read_input_line: input line too long.");
      }
    }
    std::string text = header[0] + "\n" + header[1] + "\n" + header[2] + "\n";
    for (const PlSymbol* s : o->assigned) text += s->name + "\n";
    kzsys::OutputFile out;
    if (!out.open(o->ii, false) || std::fputs(text.c_str(), out.fp()) == EOF || !out.commit())
      message(9017, o->ii);
    // A failed recompilation must not leave the old object behind.
    std::remove(o->object.c_str());
    const int status = recompile(*o, header[0], header[1], header[2]);
    if (status == 0) continue;
    // Status 1 becomes the result at once and leaves later changed objects untouched; any other
    // non-zero status is reported as 9072.
    if (status == 1) return 1;
    message(9072);
  }
  return 0;
}

void Prelinker::check_specializations(int& result) {
  const std::vector<PlSymbol*> specs = specializations_;
  for (PlSymbol* s : specs) {
    std::string base = s->name;
    // "f__Fi__S" becomes "f__Fi". Searching from the start each time also removes a "__S" formed
    // by the erasure, so the base is never itself noted as a specialization.
    for (size_t at; (at = base.find("__S")) != std::string::npos;) base.erase(at, 3);
    PlSymbol* b = lookup(base);
    if (b->referenced || b->defined) {
      message(4701, source_form(base));
      if (result == 0) result = 1;
    } else {
      b->referenced = s->referenced;
      b->defined = s->defined;
    }
  }
}

// The stored project folders were resolved when they were added, so dir is resolved the same way
// before comparing; ".." is gone by then.
bool Prelinker::within_project(const std::string& dir) const {
  std::error_code ec;
  const std::string d = fs::weakly_canonical(fs::absolute(dir, ec), ec).string();
  if (ec) return false;
  for (const std::string& p : project_dirs_) {
    if (d == p) return true;
    // The added slash keeps the match to whole folder names: "/w/proj" admits "/w/proj/sub" but
    // not "/w/proj2".
    const std::string prefix = p.empty() || p.back() == '/' ? p : p + "/";
    if (d.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

int Prelinker::recompile(const PlObject& o, const std::string& command, const std::string& dir,
                         const std::string& source) {
  // The recompilation runs in the folder the source was compiled in, which
  // must be one of the project's folders (ours or an object's).
  kzsys::ProcessOptions opts;
  std::string prefix;
  if (!dir.empty() && dir != cwd_) {
    const std::string native = native_path(dir);
    std::error_code ec;
    if (!within_project(native) || !fs::is_directory(native, ec)) message(9070, dir);
    // The absolute path also prefixes the option file, so its name holds both here and in the
    // child's folder. When the folder is ours, the name stays relative.
    opts.cwd = fs::absolute(native, ec).string();
    prefix = opts.cwd + "/";
  }

  // The program is the first token: quoted, or up to the first blank.
  const std::string text = command + " " + source;
  std::string program;
  size_t rest;
  if (!text.empty() && text[0] == '"') {
    const size_t q = text.find('"', 1);
    if (q == std::string::npos) message(9999, "cannot get command name");
    program = text.substr(1, q - 1);
    rest = q + 1;
  } else {
    const size_t b = text.find(' ');
    if (b == std::string::npos) message(9999, "cannot get command name");
    program = text.substr(0, b);
    rest = b;
  }
  // Only the suite's own compiler driver is run, the one of our tool root.
  std::string base = fs::path(native_path(program)).filename().string();
  if (base.size() > 4 && base.compare(base.size() - 4, 4, ".exe") == 0) base.erase(base.size() - 4);
  if (base != "ccdrive") message(9033, o.ii);
  const std::string ccdrive = tool_root_ + "bin/ccdrive";

  // The rest goes into an option file, one token a line; a quoted token
  // holding blanks stays one line.
  std::vector<std::string> lines;
  for (size_t p = rest; p < text.size();) {
    if (text[p] == ' ' || text[p] == '\t') {
      ++p;
      continue;
    }
    size_t e = p;
    while (e < text.size() && text[e] != ' ' && text[e] != '\t') ++e;
    std::string token = text.substr(p, e - p);
    // The token was cut at the first blank, so an opening quote without its partner means the rest
    // must be joined on. For "-DX=a  b" in quotes, the token so far is the quote and -DX=a, and
    // inner is the two blanks and b.
    if (token[0] == '"' && token.find('"', 1) == std::string::npos) {
      const size_t q = text.find('"', e);
      if (q == std::string::npos) {
        message(9999, "cannot find quote in *.ii file");
      }
      std::string inner = text.substr(e, q - e);
      token += " ";
      size_t i = 0;
      while (i < inner.size() && (inner[i] == ' ' || inner[i] == '\t')) ++i;
      bool blank = false;
      // A run of blanks is written as one, and only once a further character follows, so blanks
      // before the closing quote go. The example ends as "-DX=a b".
      for (; i < inner.size(); ++i) {
        const bool b = inner[i] == ' ' || inner[i] == '\t';
        if (!b && blank) token += ' ';
        if (!b) token += inner[i];
        blank = b;
      }
      token += '"';
      e = q + 1;
    }
    lines.push_back(token);
    p = e;
  }

  if (!kzsys::create_work_file(prefix + "prelinker_XXXXXX", option_file_))
    message(9015, "cannot open option file for re-compile");
  bool ok = true;
  for (const std::string& l : lines) ok = std::fprintf(option_file_.fp, "%s\n", l.c_str()) >= 0 && ok;
  ok = std::fclose(option_file_.fp) == 0 && ok;
  // The file is closed so that the child sees every line; the null pointer records that, while the
  // path is still needed for the child and for the removal.
  option_file_.fp = nullptr;
  if (!ok) message(9017, option_file_.path);

  // Text still buffered here would otherwise appear after the output of the child.
  std::fflush(out_);
  std::fflush(stdout);
  int status;
  pid_t pid;
  if (kzsys::spawn_process({ccdrive, "-f", option_file_.path}, opts, pid)) {
    status = kzsys::wait_process(pid);
    if (compile_status_) {
      if (status == 2) std::fputs("*** Compile Process: status = 2(ERROR)\n", out_);
      else if (status == 3) std::fputs("*** Compile Process: status = 3(FATAL ERROR)\n", out_);
      else if (status > 3) std::fprintf(out_, "*** Compile Process: status = %d(not-defined value)\n", status);
      else if (status < 0) std::fputs("*** Compile Process: Not-defined error happened.\n", out_);
    }
  } else {
    status = errno ? errno : -1;
    if (compile_status_) {
      const char* why = errno == ENOENT   ? "No file name or path found."
                        : errno == E2BIG  ? "Argument list size is over 1024 byte."
                        : errno == ENOMEM ? "Cannot execute child process because of not enough memory."
                        : errno == EINVAL ? "Mode of parent process is invalid."
                                          : "Not-defined error happened.";
      std::fprintf(out_, "*** Compile Process: %s\n", why);
    }
    // An errno of 1 would look like a compiler that ended with status 1, which
    // rewrite_and_recompile() passes on without a message; -1 leads to 9072 instead.
    if (status == 0 || status == 1) status = -1;
  }
  kzsys::remove_work_file(option_file_);
  return status;
}

}  // namespace kzprelink

// anadrive's run: start-up, the work folder, the phases of each source, the
// merge into its database, the exit status, and cancel.
#include <sys/stat.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "driver_state.h"
#include "kzana/anadrive.h"
#include "kzana/qdb.h"
#include "kzsys/event.h"
#include "kzsys/process.h"
#include "kzsys/toolroot.h"

namespace kzana::drive {
namespace {

// Cancel: 0 none, -1 the cancel event, else the signal that arrived. The
// handlers and the event's watcher also stop the running phase's group.
std::atomic<int> g_cancel{0};
// Process group of the running phase, 0 between phases. Handlers and the watcher thread read it,
// hence the atomic.
std::atomic<pid_t> g_phase_group{0};

// The negative number addresses the whole group, so children of the phase end too. The test keeps
// out 0, which would signal the driver's own group. Runs inside a signal handler, so it may use
// nothing beyond atomics and kill.
void stop_phase() {
  pid_t g = g_phase_group.load();
  if (g > 0) ::kill(-g, SIGTERM);
}

void on_signal(int sig) {
  int none = 0;
  // Only the first cause is kept, as it decides the exit status; a later signal still stops the
  // phase again.
  g_cancel.compare_exchange_strong(none, sig);
  stop_phase();
}

void install_signal_handlers() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    // A signal the parent set to be ignored stays ignored, so a run started under nohup outlives
    // its terminal.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

void start_cancel_watcher(const Settings& s) {
  std::unique_ptr<kzsys::NamedEvent> ev = kzsys::NamedEvent::open(s.event_name);
  // If the event can't be opened the run goes on, and only signals can cancel it.
  if (!ev) return;
  // The watcher lives until the process ends; it only waits for the event.
  std::thread([e = std::move(ev)] {
    if (!e->wait(-1)) return;
    int none = 0;
    g_cancel.compare_exchange_strong(none, -1);
    stop_phase();
  }).detach();
}

// The printed form of a command: the words joined by blanks, a word that
// holds a blank in double quotes.
std::string printed(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    // Left out here because run_phase also drops empty words from the real argument vector.
    if (w.empty()) continue;
    if (!out.empty()) out += ' ';
    if (w.find(' ') != std::string::npos && w[0] != '"')
      out += '"' + w + '"';
    else
      out += w;
  }
  return out;
}

// One driver run: the settings, the private folder, and the paths handed from phase to phase.
// make_work_files comes first, add_phase_words once after it, then sources; remove_work_files
// closes each ending.
struct Run {
  explicit Run(Settings& settings) : s(settings) {}
  Settings& s;
  std::string work_dir;
  std::string slots[7];
  std::string database_in_progress;

  // In logic mode the front end writes 1 and 2, and the flow phase reads 1 and writes 6. Otherwise
  // the front end writes 0, which the converter turns into 3, 4 and 5.
  std::vector<int> mode_slots() const {
    return s.logic ? std::vector<int>{1, 2, 6} : std::vector<int>{0, 3, 4, 5};
  }

  void make_work_files() {
    // TMP wins over TMPDIR, and an empty variable counts as unset; after these the system's
    // default temporary folder is taken.
    const char* tmp = std::getenv("TMP");
    if (tmp == nullptr || *tmp == '\0') tmp = std::getenv("TMPDIR");
    std::string base = tmp != nullptr && *tmp != '\0' ? tmp : std::filesystem::temp_directory_path().string();
    if (base.back() != '/') base += '/';
    std::string templ = base + "ANADRIVEXXXXXX";
    // mkdtemp replaces the six X in place and creates the folder for this user alone, so parallel
    // runs do not share work files.
    if (::mkdtemp(templ.data()) == nullptr) report_system(3, base + "ANADRIVE", errno);
    work_dir = templ;
    for (int slot : mode_slots()) slots[slot] = work_dir + "/ANADRIVE" + std::to_string(slot);
  }

  // Ends of every kind: the slot files (with their "rm" lines in dry-run
  // and echo mode) and the work folder go.
  void remove_work_files(bool quiet) {
    // A second call does nothing: cancel() cleans up and then throws, and the handler in
    // anadrive_run calls this again.
    if (work_dir.empty()) return;
    for (int slot : mode_slots()) {
      if (!quiet && (s.dry_run || s.echo)) std::fprintf(stderr, "rm %s\n", slots[slot].c_str());
      if (!s.dry_run) ::unlink(slots[slot].c_str());
    }
    // Errors go into ec, as an exception here would hide the exit status already chosen.
    std::error_code ec;
    std::filesystem::remove_all(work_dir, ec);
    work_dir.clear();
  }

  // Appends the words that hold for all sources, so it must run only once; a second call would
  // double them. The slot paths must be set by then. Each source overwrites the same slot files.
  void add_phase_words() {
    std::vector<std::string>& f = s.args[kFront];
    if (!s.mode_option.empty()) f.push_back(s.mode_option);
    if (s.boolean) f.push_back("--bool");
    f.push_back("-D__QCC_VERSION=400");
    const char* dialect = s.dialect == 1 ? "-a" : s.dialect == 2 ? "--ec++" : nullptr;
    // The dialect goes before all other words, while the rest are appended after the user's
    // options.
    if (dialect != nullptr) f.insert(f.begin(), dialect);
    if (s.cpp && s.exceptions) f.push_back("-x");
    if (s.instantiate_used) f.push_back("--instantiate=used");
    if (s.logic) {
      f.push_back("--zvalg=" + slots[1]);
      f.push_back("-E");
      f.push_back("-o" + slots[2]);
      s.args[kFlow].insert(s.args[kFlow].end(), {"-i", slots[1], "-o", slots[6]});
    } else {
      f.push_back("-o" + slots[0]);
      std::vector<std::string>& c = s.args[kConvert];
      c.insert(c.end(), {"-zva=mc=" + slots[3], "-zva=xr=" + slots[4], "-zva=dt=" + slots[5], slots[0]});
    }
  }

  // A phase's exit status, 1 read as 0; -1 when it was ended by a signal.
  int run_phase(int phase, const std::string& source) {
    std::vector<std::string> words{s.programs[phase]};
    words.insert(words.end(), s.args[phase].begin(), s.args[phase].end());
    if (phase == kFront) words.push_back(source);
    // Empties the driver's buffers so that its earlier lines come before the output of the child.
    std::fflush(stdout);
    std::fflush(stderr);
    // Reports success without starting anything, so that the commands of the later phases are
    // printed too.
    if (s.dry_run) {
      std::fprintf(stderr, "%s\n", printed(words).c_str());
      return 0;
    }
    if (s.echo) std::fprintf(stderr, "%s\n", printed(words).c_str());
    std::fflush(stderr);
    std::vector<std::string> argv;
    for (const std::string& w : words)
      if (!w.empty()) argv.push_back(w);
    kzsys::ProcessOptions po;
    po.new_process_group = true;
    pid_t pid = 0;
    // A cancel that came between phases had no group to stop, so no new phase may start.
    if (g_cancel.load() != 0) return -1;
    if (!kzsys::spawn_process(argv, po, pid)) report_system(3, s.programs[phase], errno);
    g_phase_group.store(pid);
    // Catches a cancel that arrived after the spawn but before the group was stored, when
    // stop_phase still saw 0. Without it the phase would run on to its end.
    if (g_cancel.load() != 0) stop_phase();
    int status = kzsys::wait_process(pid);
    // Cleared once the child is gone, so that a late cancel does not signal an unrelated group
    // that got the same number.
    g_phase_group.store(0);
    return status == 1 ? 0 : status;
  }

  // Removes the unfinished database and the work files, then leaves by exception. The status is
  // the signal's number, or 1 for the cancel event.
  [[noreturn]] void cancel() {
    int why = g_cancel.load();
    if (!database_in_progress.empty()) ::unlink(database_in_progress.c_str());
    remove_work_files(true);
    std::fflush(stdout);
    std::fflush(stderr);
    throw DriverExit{why > 0 ? why : 1};
  }

  int sources() {
    bool failed = false;
    for (const SourceEntry& e : s.sources) {
      if (g_cancel.load() != 0) cancel();
      // Empty in a dry run, so that a cancel does not delete a database this run never touched.
      database_in_progress = s.dry_run ? std::string() : e.database;
      if (s.sources.size() > 1) std::fprintf(stderr, "%s:\n", e.name.c_str());
      int merge_after = s.logic ? kFlow : kConvert;
      for (int p = 0; p <= s.last_phase; ++p) {
        // The converter and the flow phase exclude each other, so each mode skips the other's.
        if ((s.logic && p == kConvert) || (!s.logic && p == kFlow)) continue;
        int st = run_phase(p, e.name);
        // Tested before the status, because a stopped phase also returns nonzero and would be
        // counted as an ordinary failure.
        if (g_cancel.load() != 0) cancel();
        // A phase ended by a signal or with a negative status failed.
        if (st != 0) failed = true;
        // A converter error marks the run as failed but still lets its output be merged. A front
        // end or flow phase that fails ends this source, and the next one is tried.
        if (p == kConvert) st = 0;
        if (st != 0) break;
        if (p == merge_after && !s.dry_run) {
          std::vector<std::string> inputs;
          if (s.logic) inputs = {slots[6]};
          else inputs = {slots[3], slots[4], slots[5]};
          std::string error;
          // A failed merge ends the whole run with status 1, and the remaining sources are not
          // started.
          if (!merge_phase_outputs(e.database, inputs, error)) {
            std::fflush(stderr);
            std::printf("ANADRIVE: %s\n", error.c_str());
            throw DriverExit{1};
          }
        }
      }
    }
    database_in_progress.clear();
    return failed ? 1 : 0;
  }
};

}  // namespace
}  // namespace kzana::drive

namespace kzana {

int anadrive_run(const std::vector<std::string>& argv) {
  using namespace drive;
  Settings s;
  Run run(s);
  try {
    // With an empty argv both iterators are the end, which gives an empty list.
    std::vector<std::string> args(argv.size() > 1 ? argv.begin() + 1 : argv.end(), argv.end());
    // The event counts only as the first word and is taken out before the options are read:
    // "$$$stop" names the event "stop", and a bare "$$$" sets event_given without a name.
    if (!args.empty() && args[0].rfind("$$$", 0) == 0) {
      if (args[0].size() > 3) s.event_name = args[0].substr(3);
      s.event_given = true;
      args.erase(args.begin());
    }
    start_cancel_watcher(s);
    install_signal_handlers();
    const char* kvtool = std::getenv("KVTOOL");
    if ((kvtool == nullptr || *kvtool == '\0') && kzsys::program_path().empty()) report(s, 998, "anadrive");
    s.root = kzsys::tool_root();
    std::error_code ec;
    if (!std::filesystem::is_directory(s.root, ec)) report(s, 999, s.root);
    find_phase_programs(s);
    parse_driver_options(s, args);
    if (s.version) std::fprintf(stderr, "KZ-V/KZ Family Veltrix C/C++ Analyzer Driver V50L10\n");
    if (s.sources.empty()) report(s, 9);
    // A source that is not there or is a folder is named before any phase
    // runs.
    for (const SourceEntry& e : s.sources) {
      struct stat st;
      if (::stat(e.name.c_str(), &st) != 0) report_system(3, e.name, errno);
      if (S_ISDIR(st.st_mode)) report_system(3, e.name, EISDIR);
    }
    // The folder must exist before add_phase_words, which writes the slot paths into the
    // arguments.
    run.make_work_files();
    run.add_phase_words();
    int status = run.sources();
    // The normal end prints the "rm" lines in dry-run and echo mode; the ending by exception below
    // removes without printing.
    run.remove_work_files(false);
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
  } catch (const DriverExit& e) {
    run.remove_work_files(true);
    std::fflush(stdout);
    std::fflush(stderr);
    return e.status;
  }
}

}  // namespace kzana

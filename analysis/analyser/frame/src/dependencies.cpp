// The frame's dependency handling: the dependency run on its worker, the
// include traces (.dea) read into the include records (headers joining and
// leaving the project), and the check that each database knows no include
// its trace lacks.
#include <QApplication>
#include <QScrollBar>
#include <QPlainTextEdit>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "kzanalyser/globals.h"
#include "kzanalyser/main_frame.h"
#include "kzanalyser/messages.h"
#include "kzanalyser/paths.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzui/dispatcher.h"

namespace kzanalyser {

namespace {

// An empty folder stays empty, so the file name joined to it remains relative instead of starting
// at the root.
std::string with_backslash(std::string s) {
  if (!s.empty() && !HasTrailingBackslash(s)) s += '\\';
  return s;
}

bool holds_no_case(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& x) { return EqualNoCaseMb(x, name); });
}

// The write time of a file (Windows text); false when it is not there.
bool write_time(const std::string& win, timespec& t) {
  struct stat st {};
  if (::stat(kzsys::to_native(win).c_str(), &st) != 0) return false;
  t = st.st_mtim;
  return true;
}

// Strictly older: with equal seconds the nanoseconds decide, and two identical times are not older
// in either direction.
bool older(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

// The trace lies in the output folder under the source's base name, beside the ".q" database:
// main.c with output folder "X:\out" gives "X:\out\main.dea".
std::string CMainFrame::DependencyFile(const CSourcePathInfo& source) const {
  return with_backslash(project_.project.output_dir) + RemoveExtension(source.file_name) + ".dea";
}

// With pending set, runs only the sources that ListStaleDependencies left in pending_, so that
// must be called first; otherwise it runs all project sources.
void CMainFrame::StartDependencyRun(bool pending) {
  included_names_.clear();
  CheckSourcesExist();
  std::vector<CSourcePathInfo> sources;
  if (pending) {
    for (const PendingJob& j : pending_) sources.push_back(j.source);
  } else {
    sources = project_.project.sources;
  }
  // Returns before busy and the wait cursor are set, since DependencyRunFinished, which undoes
  // both, will not be called for an empty run.
  if (sources.empty()) return;
  busy.store(true);
  dependency_run = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  AnaRunSetup setup = RunSetup();
  setup.sources = std::move(sources);
  tool_failed_.store(false);
  dep_run_ = std::make_unique<DependencyRun>(setup, *this, worker_prompts_,
                                             [this](int id) { return text(id).toStdString(); });
  dep_run_->Start();
  // The end comes back as a queued call.
  dep_waiter_ = std::thread([this] {
    dep_run_->Wait();
    kzui::UiDispatcher::instance().post([this] { DependencyRunFinished(); });
  });
}

void CMainFrame::DependencyRunFinished() {
  // Joined before dep_run_ is reset, so the run is not destroyed while the waiter may still be
  // inside Wait.
  if (dep_waiter_.joinable()) dep_waiter_.join();
  const bool cancelled = !dep_run_ || dep_run_->cancelled();
  dep_run_.reset();
  busy.store(false);
  RefreshProjectState();
  QApplication::restoreOverrideCursor();
  if (cancelled) {
    dependency_run = false;
    no_view_ = false;
  } else {
    // ReadDependencyResults clears dependency_run on both of its exits, which is why only the
    // cancelled branch does it here.
    if (ReadDependencyResults() == 1) {
      dependencies_applied_ = true;
      AppendText(text(kMsgDependencyDone).toStdString());
      if (!no_view_) OpenAnalysisView(remembered_view_);
      no_view_ = false;
    } else {
      AppendText(text(kMsgDependencyNotRead).toStdString());
      AppendText(text(kMsgDependencyStopped).toStdString());
    }
  }
  commands().update_toolbars();
  if (on_run_end) on_run_end();
}

// Refills pending_ and returns true if nothing is stale. A source is pending when its trace is
// missing or older than its database: a trace of 10:00 with a database of 10:05 is pending, equal
// times are not. Without a database an existing trace is accepted.
bool CMainFrame::ListStaleDependencies() {
  pending_.clear();
  bool all = true;
  for (const CSourcePathInfo& s : project_.project.sources) {
    if (s.kind != 0 && s.kind != 1) continue;
    const std::string db = with_backslash(project_.project.output_dir) + RemoveExtension(s.file_name) + ".q";
    const std::string dea = DependencyFile(s);
    struct stat dst {};
    const bool exists = ::stat(kzsys::to_native(dea).c_str(), &dst) == 0;
    timespec db_time{};
    if (!exists || (!S_ISDIR(dst.st_mode) && write_time(db, db_time) && older(dst.st_mtim, db_time))) {
      pending_.push_back({db, s});
      all = false;
    }
  }
  return all;
}

// Reads the trace of each source of kind 0 or 1, replaces the include records and then adjusts the
// project's headers. An unreadable trace returns 0 at once; records replaced before it stay
// replaced, but the header lists have not been touched yet.
int CMainFrame::ReadDependencyResults() {
  included_names_.clear();
  // Taken before anything changes, for the comparison at the end that decides whether the project
  // is modified.
  const std::vector<uint8_t> before = BuildSettingsSignature(RunSetup());
  AppendText(text(kMsgDependencyReading).toStdString());
  std::vector<std::string> files;
  for (const CSourcePathInfo& s : project_.project.sources)
    if (s.kind == 0 || s.kind == 1) files.push_back(DependencyFile(s));
  for (const std::string& file : files) {
    std::string body;
    const std::string native = kzsys::to_native(file);
    // Cleared so that the cause below is not derived from an error left by an earlier call.
    errno = 0;
    if (native.empty() || !kzsys::read_file(native, body)) {
      const int cause = errno == ENOENT || native.empty() ? 2 : errno == EACCES ? 5 : 1;
      ReportFileException(cause, file, ui_, [this](int id) { return text(id).toStdString(); });
      dependency_run = false;
      return 0;
    }
    IncludeRecord record;
    std::string shown;
    size_t p = 0;
    // The first line names the source, the later ones its includes. n counts blank and repeated
    // lines too, so the number shown is the line's position in the trace: a header on the third
    // line appears as [#2]. A last line without a line end is also read.
    for (int n = 0; p < body.size(); ++n) {
      const size_t e = body.find('\n', p);
      std::string line = body.substr(p, e == std::string::npos ? std::string::npos : e - p);
      p = e == std::string::npos ? body.size() : e + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (n == 0) {
        record.source = line;
        std::string head = text(kMsgDependencyHeading).toStdString();
        const size_t at = head.find("%s");
        if (at != std::string::npos) head.replace(at, 2, GetFileNameFromPath(line));
        if (!head.empty()) head.pop_back();
        // Fills the heading with dashes to 78 characters: one of 30 gets 48 more. Longer headings
        // are not cut.
        if (head.size() < 78) head.append(78 - head.size(), '-');
        shown += head + "\n";
        continue;
      }
      if (line.empty()) continue;
      const std::string name = IncludeNameOf(line);
      if (!holds_no_case(record.includes, name)) {
        record.includes.push_back(name);
        // The header as the person's path (its stored form names it in
        // Windows form), in the pane's code page.
        const std::string native = kzsys::to_native(name);
        shown += "   [#" + std::to_string(n) + "]" + (native.empty() ? name : kzsys::message_form(native)) + "\n";
      }
      // Gathered over all the traces, unlike record.includes, so a header shared by two sources is
      // listed once here and once in each record.
      if (!holds_no_case(included_names_, name)) included_names_.push_back(name);
    }
    AppendText(shown);
    // An earlier record of the same source is removed first, so each source has one record and its
    // outdated includes no longer count.
    includes_.erase(std::remove_if(includes_.begin(), includes_.end(),
                                   [&](const IncludeRecord& r) { return EqualNoCaseMb(r.source, record.source); }),
                    includes_.end());
    includes_.push_back(std::move(record));
  }
  // Headers named by a trace join; headers no trace names any more leave.
  AnaProjectSettings& p = project_.project;
  for (const std::string& name : included_names_) {
    const bool member = std::any_of(project_.all_files.begin(), project_.all_files.end(),
                                    [&](const CSourcePathInfo& m) { return EqualNoCaseMb(m.full_path, name); });
    if (!member) {
      AddMember(CSourcePathInfo(name, 2));
      project_.modified = true;
    }
  }
  auto named = [&](const std::string& header) {
    // Asks the records held, so a header stays as long as at least one source still includes it.
    return std::any_of(includes_.begin(), includes_.end(),
                       [&](const IncludeRecord& r) { return holds_no_case(r.includes, header); });
  };
  // Collected first and erased afterwards, since erasing from p.headers inside the loop would
  // invalidate its iterators.
  std::vector<std::string> leaving;
  for (const std::string& h : p.headers)
    if (!named(h)) leaving.push_back(h);
  if (!leaving.empty()) {
    auto gone = [&](const std::string& path) { return holds_no_case(leaving, path); };
    // Only members of kind 2 may leave, so a source with the same path keeps its place.
    auto gone_member = [&](const CSourcePathInfo& m) { return m.kind == 2 && gone(m.full_path); };
    p.headers.erase(std::remove_if(p.headers.begin(), p.headers.end(), gone), p.headers.end());
    p.sources.erase(std::remove_if(p.sources.begin(), p.sources.end(), gone_member), p.sources.end());
    auto& all = project_.all_files;
    all.erase(std::remove_if(all.begin(), all.end(), gone_member), all.end());
  }
  if (SignaturesDiffer(before, BuildSettingsSignature(RunSetup())) || !leaving.empty()) project_.modified = true;
  RefreshProjectTree();
  dependency_run = false;
  return 1;
}

// Returns 1 only if each recorded source has a readable database that passes the include check,
// and 0 at the first that does not. With no records the result is 1.
int CMainFrame::CheckDatabaseIncludes() {
  for (const IncludeRecord& r : includes_) {
    const std::string db = with_backslash(project_.project.output_dir) + RemoveExtension(GetFileNameFromPath(r.source)) + ".q";
    const std::string native = kzsys::to_native(db);
    struct stat st {};
    if (native.empty() || ::stat(native.c_str(), &st) != 0) {
      std::string folder = db.substr(0, db.rfind('\\') + 1);
      // The message shows the folder without its final backslash, except for a drive root:
      // "X:\out\" becomes "X:\out", while "X:\" has only three characters and is kept.
      if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
      QString t = text(2089);
      t.replace("%s", QString::fromStdString(folder));
      ui_.Box(0x30, 2089, t.toStdString());
      return 0;
    }
    std::string data;
    if (!kzsys::read_file(native, data)) return 0;
    if (DatabaseIncludesKnown(data, r.includes) == 0) return 0;
  }
  return 1;
}

}  // namespace kzanalyser

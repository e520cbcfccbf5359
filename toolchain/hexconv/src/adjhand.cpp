// -adjust of objtohex and objtosrec: the converter has written its output
// into an intermediate file; it writes an option file for the adjuster
// (hexadjust or srecadjust), runs it, and reports when it did not complete.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "cvrun.h"
#include "kzsys/process.h"

namespace kzhex {

using kzumsg::umsg_str;

namespace {

// A file's identity, to tell whether the adjuster replaced it: device and
// inode, and its change time; all 0 when there is none.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec changed = {};
  bool operator!=(const FileId& o) const {
    return dev != o.dev || ino != o.ino || changed.tv_sec != o.changed.tv_sec || changed.tv_nsec != o.changed.tv_nsec;
  }
};

FileId file_id(const std::string& path) {
  struct stat st;
  FileId id;
  if (::stat(path.c_str(), &st) != 0) return id;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.changed = st.st_ctim;
  return id;
}

std::string hex32(uint32_t v) {
  char b[11];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

}  // namespace

void adj_run(CvRun& run) {
  const CvSettings& s = run.s;
  const bool hex = run.prog.tool == CvTool::objtohex;
  uint32_t start = run.any_block ? run.block_low : 0xFFFFFFFF;
  uint32_t end = run.any_block ? run.block_high : 0;
  if (s.ran_given) {
    start = s.ran_start;
    end = s.ran_end;
  } else {
    uint32_t limit = 0xFFFFFFFF;
    if (hex && (s.mode == IhxMode::i16 || s.mode == IhxMode::ihex_form)) limit = 0xFFFF;
    if (hex && (s.mode == IhxMode::i20 || s.mode == IhxMode::ehex_form)) limit = 0xFFFFF;
    if (!hex && s.srec_type == 1) limit = 0xFFFF;
    if (!hex && s.srec_type == 2) limit = 0xFFFFFF;
    start = std::min(start, limit);
    end = std::min(end, limit);
  }

  std::string text;
  text += "\"" + run.mid_path + ".\"\n";
  text += "-ran " + hex32(start) + "," + hex32(end) + "\n";
  text += "-o \"" + s.output + "\"\n";
  if (s.st_given) text += "-ST " + hex32(s.st) + "\n";
  if (s.len_given) text += "-len " + hex32(s.len) + "\n";
  if (s.fill_given && s.fill_single) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", s.fill_byte);
    text += std::string("-p ") + b + "\n";
  }
  if (s.banner) text += "\"-V\"\n";
  if (s.cmsg) text += "\"-cmsg\"\n";
  if (hex) {
    if (s.mode == IhxMode::i16) text += "-I16\n";
    if (s.mode == IhxMode::i20) text += "-I20\n";
    if (s.mode == IhxMode::i32) text += "-I32\n";
  } else if (s.srec_type) {
    text += "-S" + std::to_string(s.srec_type) + "\n";
  }
  std::FILE* fp = std::fopen(run.adjust_option_path.c_str(), "wb");
  bool ok = fp && std::fwrite(text.data(), 1, text.size(), fp) == text.size();
  if (fp && std::fclose(fp) != 0) ok = false;
  if (!ok) {
    run.report(114, {umsg_str(run.adjust_option_path)});
    return;
  }

  std::string program = run.tool_root + "bin/" + (hex ? "hexadjust" : "srecadjust");
  std::vector<std::string> argv = {program, "-f", run.adjust_option_path};
  if (s.skip_dof) argv.push_back("-Xdof");
  std::fflush(stdout);
  // The adjuster prints its own messages; a run that fails or cannot start
  // is this converter's error too.
  const FileId before = file_id(s.output);
  pid_t pid = 0;
  int status = -1;
  if (kzsys::spawn_process(argv, {}, pid)) {
    // A stop of this converter stops the adjuster too; what it wrote under
    // the output's name goes, and an earlier file that it did not replace
    // stays.
    bool stopping = false;
    for (int waited = 0; !kzsys::wait_process_for(pid, 50, status);) {
      if (!cv_cancel_requested()) continue;
      if (!stopping) {
        ::kill(pid, SIGINT);
        stopping = true;
      } else if ((waited += 50) >= 2000) {
        ::kill(pid, SIGKILL);
      }
    }
    if (stopping) {
      if (file_id(s.output) != before) std::remove(s.output.c_str());
      return;
    }
  }
  if (status != 0) run.report(147, {umsg_str(hex ? "hexadjust" : "srecadjust")});
}

}  // namespace kzhex

// -adjust of objtohex and objtosrec: the converter has written its output
// into an intermediate file; it writes an option file for the adjuster
// (hexadjust or srecadjust), runs it, and reports when it did not complete.
#include <algorithm>
#include <cstdio>

#include "cvrun.h"
#include "kzsys/process.h"

namespace kzhex {

using kzumsg::umsg_str;

namespace {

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
  if (kzsys::run_process(argv) != 0) run.report(147, {umsg_str(hex ? "hexadjust" : "srecadjust")});
}

}  // namespace kzhex

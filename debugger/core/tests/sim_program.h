// Programs of the simulator end-to-end tests, built by objasm and objlink
// of the tool root in a folder of the test's scratch area.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kztest/tool_run.h"

inline kztest::RunResult RunInFolder(const std::string& program, const std::vector<std::string>& args,
                                     const std::filesystem::path& dir) {
  kztest::RunOptions o;
  o.env = {"TMP=" + dir.string(), "KVLANG=", "OPT604", "LIB604"};
  o.cwd = dir;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), args.begin(), args.end());
  return kztest::run(argv, o);
}

struct SimSource {
  std::string name;  // NAME.asm
  std::string text;
  bool debug = true;  // assembled with -g
};

// Assembles the sources and links them into dir/OUT.abs with the given
// section list (-sc); "" on success, else what the tools said.
inline std::string BuildSimProgram(const std::filesystem::path& dir, const std::vector<SimSource>& sources,
                                   const std::string& out, const std::string& sections) {
  std::filesystem::create_directories(dir);
  std::vector<std::string> link = {"-Xdof", "-XPLNK", "-.test", "-Xm", "-cpu", "QC44010", "-g",
                                   "-o", out + ".abs", "-sc", sections};
  for (const SimSource& s : sources) {
    std::ofstream(dir / (s.name + ".asm")) << s.text;
    std::vector<std::string> args = {"-cpu", "QC44010"};
    if (s.debug) args.push_back("-g");
    args.push_back(s.name + ".asm");
    const kztest::RunResult a = RunInFolder(kztest::tool_path("objasm"), args, dir);
    if (a.status != 0) return a.out + a.err;
    link.push_back(s.name + ".obj");
  }
  const kztest::RunResult l = RunInFolder(kztest::tool_path("objlink"), link, dir);
  return l.status == 0 ? std::string() : l.out + l.err;
}

// A real-time kernel's data as its link-time symbols show it (code at
// P, data at D): a task table with one dormant task of priority 5, its
// control block, and the words of the kernel's debug data that the task
// trace and the dispatch and system-call breaks use (a task trace buffer of
// traceFrames frames). Without withDebugData only the task table and the
// block.
inline std::string KernelProgram(const std::string& name, bool withDebugData, int traceFrames = 6) {
  // With the debug data five tasks (ids the kernel breaks may name), else one.
  const int tasks = withDebugData ? 5 : 1;
  std::string s = "\t.PROGRAM " + name + "\n\t.SECTION P,CODE,ALIGN=2\nmain:\tNOP\ndone:\tBRA done\n"
                  "\t.SECTION D,DATA,ALIGN=4\n\t.EXPORT R_Itsk\n"
                  "R_Itsk:\t.HALF " + std::to_string(tasks) + ",24\n";  // highest id, entry size
  for (int i = 1; i <= tasks; ++i) {
    const std::string n = std::to_string(i);
    s += "entry" + n + ":\t.WORD tcb" + n + "\n\t.HALF " + n + ",5\n\t.WORD H'E000000" + n + ",0,0,0\n";
  }
  for (int i = 1; i <= tasks; ++i) {
    const std::string n = std::to_string(i);
    s += "tcb" + n + ":\t.WORD 0,0,H'10\n\t.HALF 5,0,0,0\n"  // state: dormant
         "\t.WORD 0,0,0,entry" + n + ",0,0\n";
  }
  if (withDebugData)
    s += "\t.EXPORT R_D_trcbuf,R_D_bufsiz,R_D_trctop2,R_D_trccnt,R_D_trcid,R_D_brkflg2\n"
         "\t.EXPORT R_D_xbrsrc,R_D_xbrdes,R_D_sbrfnc,R_D_sbrtsk\n"
         "R_D_trcbuf:\t.RES.B " + std::to_string(6 * traceFrames) + "\nR_D_bufsiz .EQU " +
         std::to_string(6 * traceFrames) + "\nR_D_trctop2:\t.WORD R_D_trcbuf\n"
         "R_D_trccnt:\t.HALF 0\nR_D_trcid:\t.HALF 0\nR_D_brkflg2:\t.HALF 0\n"
         "R_D_xbrsrc:\t.HALF 0\nR_D_xbrdes:\t.HALF 0\nR_D_sbrfnc:\t.HALF 0\nR_D_sbrtsk:\t.HALF 0\n";
  return s + "\t.END main\n";
}

// A program whose data section lays a kernel's objects out behind their
// symbols: three tasks 44 bytes apart in the timeout queue (sleep 5, delay
// 3, sleep 2), one semaphore without waiters, a cyclic handler that is on
// with 5 left, an alarm handler not defined, an empty timer handler queue,
// two empty ready queues; and a kernel stub at vector 64 (section V at
// 0xFFEFC) that keeps R4, R5, R6 and R12 in "seen" and answers E_OK with
// H'2000 in R13. Sections "P=0x1000,D=0x400000,V=0xFFEFC".
inline std::string KernelObjectsProgram(const std::string& name) {
  std::string s = "\t.PROGRAM " + name + "\n\t.SECTION P,CODE,ALIGN=2\nmain:\tNOP\ndone:\tBRA done\n"
                  "stub:\tLDI:32 #seen,R0\n\tST R4,@R0\n\tADD #4,R0\n\tST R5,@R0\n\tADD #4,R0\n\tST R6,@R0\n"
                  "\tADD #4,R0\n\tST R12,@R0\n\tLDI:8 #0,R12\n\tLDI:32 #H'2000,R13\n\tRET\n"
                  "\t.SECTION V,CODE,ALIGN=4\n\t.WORD stub\n"
                  "\t.SECTION D,DATA,ALIGN=4\n"
                  "\t.EXPORT R_Itsk,R_Isem,R_Icyc,R_Ialm,R_Tmoq_32,R_Tmoq_64,R_Tpri_Lev,R_Rdyq_Tbl,seen\n"
                  "seen:\t.RES.W 4\n"
                  "R_Itsk:\t.HALF 3,24\n";
  for (int i = 1; i <= 3; ++i)
    s += "e" + std::to_string(i) + ":\t.WORD tcb" + std::to_string(i) + "\n\t.HALF " + std::to_string(i) +
         ",5\n\t.WORD H'E000000" + std::to_string(i) + ",0,0,0\n";
  const char* states[3] = {"H'10004", "H'20004", "H'10004"};
  const char* counts[3] = {"5", "3", "2"};
  const char* links[3] = {"tcb2", "tcb3", "R_Tmoq_32"};
  for (int i = 0; i < 3; ++i)
    s += "tcb" + std::to_string(i + 1) + ":\t.WORD " + links[i] + ",0," + states[i] + "\n\t.HALF 5,0,0,0\n\t.WORD " +
         counts[i] + ",0,0,0,e" + std::to_string(i + 1) + ",0\n";
  s += "R_Tmoq_32:\t.WORD tcb1\n"
       "R_Isem:\t.HALF 1,16\n\t.WORD sem1\n\t.HALF 1,0\n\t.WORD H'E0000011\n\t.HALF 0,3\n"
       "sem1:\t.WORD sem1,0\n\t.HALF 2,0\n\t.WORD 0\n"
       "R_Icyc:\t.HALF 1,12\n\t.WORD cyc1\n\t.HALF 1,0\n\t.WORD H'E0000021\n"
       "cyc1:\t.WORD 0,R_Tmoq_64,0,5,cycdef,1,0\n"
       "cycdef:\t.WORD H'E0000021,0,H'1234,0,0,10\n"
       "R_Ialm:\t.HALF 1,12\n\t.WORD alm1\n\t.HALF 1,0\n\t.WORD 0\n"
       "alm1:\t.WORD 0,R_Tmoq_64,0,0,H'FFFFFFFF,0,0\n"
       "R_Tmoq_64:\t.WORD R_Tmoq_64\n"
       "R_Tpri_Lev:\t.WORD 2\n"
       "R_Rdyq_Tbl:\t.WORD R_Rdyq_Tbl,0,R_Rdyq_Tbl+8,0\n"
       "\t.END main\n";
  return s;
}

// asmopt's main sequence: options, files, the program's nodes, blocks and
// functions, the optimising passes, the output, and the exit status.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <new>
#include <cstring>

#include "kzasmopt/asmopt.h"
#include "kzsys/files.h"
#include "kzsys/signals.h"

namespace kzasmopt {

q_state g_q;
namespace {

// List scheduling, code motion between blocks, and the filling of delay
// slots and load gaps.
void schedule_and_move() {
  q_schedule();
  q_global_moves();
  q_fill_delay_slots();
}

}  // namespace

q_pass_table q_passes = {q_build_all, q_peephole, schedule_and_move, q_analyse_loops, q_bccopt, q_align_loop_labels};

void q_reset() {
  n_release_all();
  q_clear_hash();
  q_set_load_cycles(1);
  q_dataflow_reset();
  g_q.~q_state();
  new (&g_q) q_state();
}

namespace {

// The whole input; the name as given, else with '\' taken as '/'.
bool read_input() {
  if (!g_q.have_input) {
    std::vector<char>& in = g_q.input;
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) in.insert(in.end(), buf, buf + n);
    return !std::ferror(stdin);
  }
  std::string name = g_q.input_name;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f && name.find('\\') != std::string::npos) {
    for (char& c : name)
      if (c == '\\') c = '/';
    f = std::fopen(name.c_str(), "rb");
  }
  if (!f) return false;
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) g_q.input.reserve(static_cast<size_t>(st.st_size));
  bool ok = !(fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode));
  if (!ok) errno = EISDIR;
  char buf[1 << 16];
  size_t n;
  while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) g_q.input.insert(g_q.input.end(), buf, buf + n);
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  return ok;
}

void echo_command_line(const std::vector<std::string>& args) {
  std::string line;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) line += ' ';
    line += args[i];
  }
  q_msg("%s\n", line.c_str());
}

void run_pass(void (*pass)()) {
  q_check_interrupt();
  if (pass) pass();
}

void write_failed() {
  q_msg("%s: %s: cannot write the output: %s\n", g_q.program.c_str(),
        g_q.output_name.empty() ? "<stdout>" : g_q.output_name.c_str(), std::strerror(errno ? errno : EIO));
  end_run();
}

}  // namespace

int asmopt_run(const std::vector<std::string>& args) {
  q_reset();
  kzsys::OutputFile file;
  int status = 0;
  try {
    // 1. Options.
    if (!args.empty()) g_q.program = args[0];
    q_parse_args(args, 1);
    if (g_q.msg_to_stderr) g_q.msg = stderr;

    // 2. Input and output.
    // What the system said about the file (a folder, a missing folder of
    // the output), not one fixed reason.
    errno = 0;
    if (!read_input()) {
      q_msg("%s: %s: %s\n", g_q.program.c_str(), g_q.input_name.c_str(), std::strerror(errno ? errno : ENOENT));
      end_run();
    }
    if (!g_q.output_name.empty()) {
      errno = 0;
      if (!file.open(g_q.output_name, true)) {
        q_msg("%s: %s: %s\n", g_q.program.c_str(), g_q.output_name.c_str(), std::strerror(errno ? errno : EACCES));
        end_run();
      }
      g_q.out = file.fp();
    } else {
      g_q.out = stdout;
      g_q.msg = stderr;
    }
    q_out_begin(g_q.out);

    // 3. Banner and command-line echo.
    if (g_q.opt.version) q_banner();
    if (g_q.opt.letter('l', 2)) echo_command_line(args);

    // 4. Derived settings.
    q_options& o = g_q.opt;
    if (o.rmw || o.no_opt) o.bccopt = false;
    auto loop_active = [&] { return (o.loop_align || o.inner_loop_align) && !o.no_opt && !o.rmw; };

    // 5-6. The program: nodes, blocks, functions.
    q_hash_instructions();
    q_read_program();
    q_split();
    q_group_functions();

    // 7-14. The passes. Only the optimising passes read the dependence
    // graph, so a -n run does not build it.
    if (!o.no_opt) run_pass(q_passes.build_all);
    if (!o.no_opt) run_pass(q_passes.peephole);
    q_link_blocks();
    if (o.bccopt || loop_active()) o.letters['n'] |= 2 | 4 | 8;
    if (!o.no_opt) run_pass(q_passes.schedule);
    if (loop_active()) {
      q_link_blocks();
      run_pass(q_passes.loop_analysis);
    }
    if (o.bccopt) run_pass(q_passes.bccopt);
    if (loop_active()) run_pass(q_passes.loop_nops);
    o.loop_align_active = loop_active();

    // 15. The output.
    q_write_program();
    errno = 0;
    if (!q_out_finish()) write_failed();
    if (file.is_open() && !file.commit()) write_failed();
  } catch (const q_run_end& e) {
    status = e.status;
  }
  std::fflush(g_q.msg);
  if (file.is_open()) file.discard();
  n_release_all();
  q_clear_hash();
  return status;
}

int asmopt_main(int argc, char** argv) {
  // A closed pipe is a write error that the run reports, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  // SIGINT and SIGTERM set a flag that the run tests at every line.
  kzsys::install_interrupt_handler();
  return asmopt_run(std::vector<std::string>(argv, argv + argc));
}

}  // namespace kzasmopt

// The objlink driver: the main sequence of a run, the start-up, the settings
// that follow from the options, the mode step, and the final and abort
// clean-ups with the exit status.
#include "kzlink/driver.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>

#include "kvomf/omf.h"
#include "kzcpuinfo/cpuinfo.h"
#include "kzlink/options.h"
#include "kzlink/phases.h"
#include "kzlink/prelink.h"
#include "kzlink/state.h"
#include "kzsys/datetime.h"
#include "kzsys/files.h"
#include "kzsys/signals.h"
#include "kzsys/toolroot.h"
#include "link_internal.h"
#include "paths.h"

namespace kzlink {

namespace {

constexpr const char* kBanner = "KZ/KZ80 Family VELTRIX Linker V60L07\n";
constexpr const char* kTestBanner = "Integrated Linker\n";
constexpr const char* kInternalVersion = "KORVANE KVTOOL KZ/KZ80 Family VELTRIX Linker V60L07\n";

// stat follows symbolic links, so a link to a regular file counts as one. An empty name, a failed
// stat, a directory and a device all give false.
bool is_regular_file(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name left empty, or one that names a device such as /dev/null, is passed over, so callers can
// hand in a name without testing it first.
void remove_if_regular(const std::string& path) {
  if (is_regular_file(path)) ::unlink(path.c_str());
}

// Clearing the pointer turns a second close into a no-op, so this can run again on a file that is
// already closed. The file itself stays on disk until its name is removed.
void close_work_file(kzsys::WorkFile& wf) {
  if (wf.fp) {
    std::fclose(wf.fp);
    wf.fp = nullptr;
  }
}

// A unique work file in the work directory; its name, or empty.
std::string make_work_file(kzsys::WorkFile& wf) {
  // On success wf holds an open stream besides the path, and the caller has to close it:
  // link_settings does so at once, while link_startup keeps its two files open for the run.
  if (!kzsys::create_work_file(join_path(g_link.work_dir, "__XXXXXX"), wf)) return {};
  return wf.path;
}

// After the replay of the deferred messages: options but no input file.
void report_missing_inputs() {
  uint32_t bits = g_link.mode_setting & 0x700;
  if (g_link.msg.exit_status < 3 && g_link.inputs.count == 0 && (bits == 0x100 || bits == 0x500 || bits == 0x700)) {
    g_link.msg.msg_reset_args();
    link_report(940);
  }
}

// A failed load ends the process here. On success the file number, the core name and the areas are
// taken from the loaded data before roze_free_cpu_info lets it go, so a new query of that data
// belongs above that call.
void load_cpu_information() {
  LinkOptions& o = g_link.opt;
  // The cast matters: toupper is undefined for a negative argument other than EOF, which a byte
  // above 0x7F would give where char is signed.
  for (char& ch : o.cpu_name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  bool cif = !o.cif_name.empty();
  int r = roze_load_cpu_info(kCpuFamilyKz, o.cpu_name.c_str(), g_link.tool_root.c_str(),
                             cif ? o.cif_name.c_str() : nullptr);
  const char* file = cif ? o.cif_name.c_str() : nullptr;
  // Codes -1, -3 and -6 have two message numbers each, one for a run with a cif name and one
  // without. For example -1 gives 4370 with the name, or 4372 with a null argument.
  switch (r) {
    case 0: break;
    case -1: link_report(cif ? 4370 : 4372, file); break;
    case -3: link_report(cif ? 4371 : 4373, file); break;
    case -5: link_report(936); break;
    case -6: link_report(cif ? 138 : 9075, file); break;
    default: link_report(999, "106"); break;
  }
  // The status is read only after link_finish, because that call can still raise it from
  // list_status or turn a 1 into 0.
  if (r != 0) {
    link_finish();
    std::exit(g_link.msg.exit_status);
  }
  if (roze_get_file_number() == 0) link_report(9056);
  const char* core = roze_get_core_name();
  // The core name "KZ" is stored as the tag "VA20", and another non-empty name is stored
  // unchanged. A null or empty name reports 999 and leaves cpu_tag as it was.
  if (core && std::strcmp(core, "KZ") == 0)
    g_link.cpu_tag = "VA20";
  else if (core && *core)
    g_link.cpu_tag = core;
  else
    link_report(999, "501");
  if (!g_link.relocatable() && o.set_rora) cpu_areas_to_options();
  if (g_link.msg.exit_status < 3) build_cpu_areas();
  roze_free_cpu_info();
}

// Checks that the output can be written without leaving anything behind.
bool check_output(const std::string& name) {
  // A missing output is tried out by creating it, opening it again for reading and unlinking it.
  // An existing one has to be a regular file with read and write access; it is only asked about
  // and not opened, so its contents stay. A directory or device gives 9015.
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) {
    // Mode "w" empties a file that exists, so this branch has to stay limited to names that stat
    // did not find.
    std::FILE* f = std::fopen(name.c_str(), "w");
    bool ok = f != nullptr;
    if (f) std::fclose(f);
    if (ok) {
      f = std::fopen(name.c_str(), "r");
      ok = f != nullptr;
      if (f) std::fclose(f);
    }
    ::unlink(name.c_str());
    if (ok) return true;
  } else if (S_ISREG(st.st_mode) && ::access(name.c_str(), R_OK | W_OK) == 0) {
    return true;
  }
  link_report(9015, name.c_str());
  return false;
}

// An empty result means the map is off, and link_settings passes over empty names in its clash
// tests. Without a given name the map is named after output_name, which therefore has to be
// settled before this is called.
std::string derived_map_name(bool on, const std::string& given, const char* ext) {
  if (!on) return {};
  if (!given.empty()) return with_default_extension(given, ext);
  return with_extension(g_link.output_name, ext);
}

bool list_file_on() { return !(g_link.mode_setting & kModeNoListFile); }

void print_work_file_names() {
  std::printf("Linker_internal_V :%s\n", kInternalVersion);
  std::printf("Temp_error_message:%s\n", g_link.message_copy_name.c_str());
  std::printf("Temp_error_stack  :%s\n", g_link.message_work_name.c_str());
  std::printf("Temp_option_file  :%s\n", g_link.option_record_name.c_str());
  std::printf("Temp_loadmodule   :%s\n", g_link.temp_module_name.c_str());
}

// Removes the work files of the run that still exist.
void remove_work_files() {
  // The temporary load module is not among these names: its OutputFile object owns it and either
  // commits or discards it.
  remove_if_regular(g_link.message_copy_name);
  remove_if_regular(g_link.message_work_name);
  remove_if_regular(g_link.option_record_name);
  remove_if_regular(g_link.module_work_names[0]);
  remove_if_regular(g_link.module_work_names[1]);
  remove_if_regular(g_link.prelink_list_name);
}

// list_file is cleared because link_startup pointed it at the stream of message_copy, which is
// closed next; a message written later would otherwise go to a closed stream.
void close_run_files() {
  omf_close_name_area();
  omf_close_debug_name_area();
  g_link.msg.list_file = nullptr;
  close_work_file(g_link.message_copy);
  close_work_file(g_link.option_record);
  std::fflush(nullptr);
}

}  // namespace

void print_banner() {
  std::printf("%s", g_link.opt.test_mode ? kTestBanner : kBanner);
  if (g_link.opt.library_banners) {
    std::printf("%s\n", omf_get_version());
    std::printf("%s\n", roze_get_version());
  }
}

// ---- Start-up -------------------------------------------------------------------

bool link_startup(int argc, const char* const* argv) {
  // The order counts here: the message fields are filled in before the table is loaded, and the
  // work files exist before list_file points at one and before the options are processed. A false
  // result sends link_main straight to link_finish.
  kzmsg::MsgContext& m = g_link.msg;
  g_link.tool_root = kzsys::tool_root();

  m.tool_letter = 'L';
  m.stem = "toolmsg604";
  m.tool_root = g_link.tool_root;
  m.lib_folder = "lib/604/";
  // The message code gets link_finish as its clean-up. Its finished flag lets the main sequence
  // call it again afterwards without a second release.
  m.cleanup = [] { link_finish(); };
  m.after_replay = report_missing_inputs;
  m.msg_load_table();

  g_link.buffers[0].assign(4096, 0);
  g_link.buffers[1].assign(4096, 0);

  const char* tmp = std::getenv("TMP");
  // An unset or empty TMP falls back to the current directory.
  g_link.work_dir = tmp && *tmp ? tmp : ".";
  m.work_folder = g_link.work_dir;
  m.work_prefix = "__";
  for (kzsys::WorkFile* wf : {&g_link.message_copy, &g_link.option_record}) {
    if (make_work_file(*wf).empty()) {
      std::string name = join_path(g_link.work_dir, "__XXXXXX");
      m.msg_reset_args();
      link_report_direct(60000, name.c_str());
    }
  }
  g_link.message_copy_name = g_link.message_copy.path;
  g_link.option_record_name = g_link.option_record.path;
  // The stream is shared, not duplicated: message_copy still owns it, and close_run_files closes
  // it.
  m.list_file = g_link.message_copy.fp;

  g_link.symbol_pool.preallocate();
  g_link.tree_node_pool.preallocate();

  if (argc > 1) {
    g_link.mode_setting |= kModeHasArguments;
    process_options(argc, argv);
  }
  // argc == 2 means the banner option stood alone. The test comes before held_banner is applied,
  // so a held banner does not turn the run into a version query. The status is set to 0 whatever
  // the option processing left there.
  if (argc == 2 && (g_link.mode_setting & kModeBanner)) {
    print_banner();
    g_link.version_query = true;
    m.exit_status = 0;
    return false;
  }
  if (g_link.opt.held_banner) {
    g_link.mode_setting |= kModeBanner;
    if (g_link.opt.held_library_banners) g_link.opt.library_banners = true;
  }
  bool help = g_link.opt.help || argc <= 1;
  if ((g_link.mode_setting & kModeBanner) || help) print_banner();
  if (help) {
    // The deferred messages of option processing (941 among them) go out
    // before the help ends the run, and keep their exit status.
    const auto after = m.after_replay;
    // The hook is taken out for this replay, so a help run without input files does not also
    // report 940, and is put back afterwards.
    m.after_replay = nullptr;
    m.msg_replay_file();
    m.after_replay = after;
    std::fflush(stdout);
    m.msg_print_help();
    return false;
  }
  g_link.message_work_name = m.work_file_path();
  m.msg_replay_file();
  // link_settings depends on this result: it reads inputs.head->path without a null test when no
  // output name was given.
  return g_link.inputs.count != 0;
}

// ---- Settings -------------------------------------------------------------------

void link_settings() {
  // The names are settled in the order of their dependence: first the output, then the list and
  // map names derived from it, then the clash tests. There is no early return after an error, so
  // one run can report several.
  LinkOptions& o = g_link.opt;

  if (!o.cpu_name.empty())
    load_cpu_information();
  else
    link_report(9052, "", "-cpu");

  if (g_link.allocation_method() == 2 && (o.rom_area_texts.empty() || o.ram_area_texts.empty()))
    link_report(9053);

  const char* ext = g_link.relocatable() ? ".rel" : ".abs";
  if (!o.output_name.empty())
    g_link.output_name = with_default_extension(o.output_name, ext);
  else
    g_link.output_name = with_extension(file_name_part(g_link.inputs.head->path), ext);

  if (check_output(g_link.output_name)) {
    // The pointer stays set even when the open fails, which is why link_finish tests temp_path()
    // as well before it commits or discards.
    g_link.load_module = std::make_unique<kzsys::OutputFile>();
    if (g_link.load_module->open(g_link.output_name, true))
      g_link.temp_module_name = g_link.load_module->temp_path();
    else
      link_report(9015, g_link.output_name.c_str());
  }

  for (std::string& name : g_link.module_work_names) {
    kzsys::WorkFile wf;
    // Only the name is wanted. Creating the file reserves it on disk, the stream is closed at
    // once, and remove_work_files deletes it at the end. A failed creation leaves an empty name.
    name = make_work_file(wf);
    close_work_file(wf);
  }

  // base is a view into output_name, so output_name must not change while base is still in use
  // below.
  std::string_view base = file_name_part(g_link.output_name);
  // The cut is at the first dot, not the last: "prog.v1.abs" gives "prog". Without a dot, find
  // returns npos and the whole name is taken.
  g_link.module_name = std::string(base.substr(0, base.find('.')));

  g_link.list_name = o.list_name.empty() ? with_extension(base, ".mp1") : with_default_extension(o.list_name, ".mp1");
  bool list_on = list_file_on();
  if (list_on && g_link.list_name == g_link.output_name) link_report(130, g_link.output_name.c_str());

  g_link.section_map_name = derived_map_name(o.section_map, o.section_map_name, ".mpm");
  g_link.xref_map_name = derived_map_name(o.xref_map, o.xref_map_name, ".mpx");
  g_link.local_map_name = derived_map_name(o.local_map, o.local_map_name, ".mps");
  const std::string* maps[] = {&g_link.xref_map_name, &g_link.local_map_name, &g_link.section_map_name};
  for (const std::string* map : maps) {
    if (map->empty()) continue;
    if (*map == g_link.output_name || (list_on && *map == g_link.list_name)) link_report(130, map->c_str());
  }

  // Outputs are compared with the inputs by name and by file (device and
  // inode), so that none is written over an input named in another way; the
  // list file is written even after errors, so it is switched off. Each
  // output is looked up once, and an input only when some output exists.
  struct Output {
    // Points at a string inside g_link, so those names must stay unchanged while the table is in
    // use.
    const std::string* name;
    bool list;
    bool exists;
    struct stat st;
  };
  std::vector<Output> outputs;
  const auto output = [&](const std::string& name, bool list) {
    Output o{&name, list, false, {}};
    o.exists = !name.empty() && ::stat(name.c_str(), &o.st) == 0;
    outputs.push_back(o);
  };
  output(g_link.output_name, false);
  if (list_on) output(g_link.list_name, true);
  for (const std::string* map : maps)
    if (!map->empty()) output(*map, false);
  for (LinkInput* in = g_link.inputs.head; in; in = in->next) {
    struct stat st;
    int looked = 0;  // 0 not yet, 1 found, -1 missing
    for (const Output& o : outputs) {
      bool same = *o.name == in->path;
      if (!same && o.exists) {
        // The first output that needs it triggers the stat, and later outputs reuse the answer. st
        // holds data only when looked is 1, so the next line tests that before it compares.
        if (!looked) looked = ::stat(in->path, &st) == 0 ? 1 : -1;
        same = looked > 0 && st.st_dev == o.st.st_dev && st.st_ino == o.st.st_ino;
      }
      if (!same) continue;
      if (o.list) g_link.list_is_input = true;
      link_report(9032, o.name->c_str());
      break;
    }
  }

  if (!g_link.relocatable()) check_areas_in_cpu();

  // A width of 75 becomes 80 with message 311, while 69 and 80 pass through unchanged.
  if (o.page_width >= 70 && o.page_width <= 79) {
    o.page_width = 80;
    link_report(311, "-pw");
  }
  omf_name_hash_size = name_hash_size(o.program_size);
}

// Both stamps come from one time value, so they cannot fall on different seconds. Test mode gives
// zeros in the same 19 and 14 character layouts, which keeps its output independent of the clock.
void link_take_date_stamps() {
  if (g_link.opt.test_mode) {
    g_link.date19 = "0000-00-00 00:00:00";
    g_link.date14 = "00000000000000";
    return;
  }
  std::time_t now = std::time(nullptr);
  g_link.date19 = kzsys::format_time(now, "%Y-%m-%d %H:%M:%S");
  g_link.date14 = kzsys::stamp14(now);
}

void link_mode_step() {
  const char* mode = g_link.mode_name();
  if (g_link.mode_setting & kModeBanner) std::printf("** %s mode **\n", mode);
  // For relocatable output, options that were switched on are first reported with 221 and then
  // cleared together with the values built from them. Later tests, such as the one for
  // write_abs_list in link_main, then find them off.
  if (!g_link.relocatable()) return;
  LinkOptions& o = g_link.opt;
  struct Off {
    bool on;
    const char* name;
  } offs[] = {
      {o.alr, "-alr"}, {o.alrf, "-alrf"}, {o.als, "-als"}, {o.alsf, "-alsf"},
      {!o.fill_texts.empty(), "-fill"}, {!o.check_sum_texts.empty(), "-cs"},
  };
  for (const Off& f : offs)
    if (f.on) link_report(221, mode, f.name);
  o.alr = o.alrf = o.als = o.alsf = false;
  o.fill_texts.clear();
  o.check_sum_texts.clear();
  o.fill_areas.clear();
  o.check_sums.clear();
  o.alin.clear();
  o.alout.clear();
  o.abs_sort_by_address = false;
}

// ---- End and abort ---------------------------------------------------------------

void link_check_interrupt() {
  // The clean-up runs here and not in the signal handler, because closing streams and calling exit
  // are not allowed inside one. A long loop has to call this itself, as compute_check_sums does
  // after each window.
  if (kzsys::interrupted()) link_abort();
}

// This path does not go through link_finish: no load module is committed, the work files go even
// when they were to be kept, and the status is 3. Streams are closed before their files are
// removed.
void link_abort() {
  close_run_files();
  for (kzsys::OutputFile* out : g_link.open_outputs) out->discard();
  g_link.open_outputs.clear();
  if (g_link.load_module) g_link.load_module->discard();
  if (g_link.msg.work_file_path().size()) g_link.message_work_name = g_link.msg.work_file_path();
  remove_work_files();
  std::fflush(nullptr);
  std::exit(3);
}

void link_finish() {
  if (g_link.finished) return;
  // Set before any work is done, so a message reported from within this function cannot start the
  // clean-up a second time through the cleanup hook.
  g_link.finished = true;
  kzmsg::MsgContext& m = g_link.msg;

  abs_tables_release(g_link.abs_tables);

  // The output is replaced only by a complete load module of a run without
  // errors; otherwise an earlier output stays as it was.
  bool keep = g_link.mode_setting & kModeKeepWorkFiles;
  if (g_link.load_module && g_link.load_module->temp_path().size()) {
    if (m.exit_status < 2 && g_link.load_module_complete) {
      if (!g_link.load_module->commit()) link_report_direct(9015, g_link.output_name.c_str());
    } else if (!keep) {
      g_link.load_module->discard();
    }
  }

  close_run_files();
  if (m.work_file_path().size()) g_link.message_work_name = m.work_file_path();
  if (keep) {
    print_work_file_names();
    // The temporary load module stays for inspection.
    (void)g_link.load_module.release();
  } else {
    remove_work_files();
  }

  omf_term();
  record_arena_release();
  linker_tables_release();

  // list_status is merged in only here, after the load module was committed or discarded, so on
  // its own it raises the final status without holding back the output. A status of 1 then becomes
  // 0 unless cwno is set; 2 and above stay.
  if (g_link.list_status > m.exit_status) m.exit_status = g_link.list_status;
  if (m.exit_status == 1 && !g_link.opt.cwno) m.exit_status = 0;

  if (g_link.opt.cmsg) {
    if (m.error_count == 0)
      std::printf("objlink Completed found no error\n");
    else
      std::printf("objlink Completed found %u error\n", m.error_count);
  }
  roze_term();
  g_link.buffers[0].clear();
  g_link.buffers[1].clear();
  std::fflush(nullptr);
}

// ---- Main sequence ---------------------------------------------------------------

int link_main(int argc, const char* const* argv) {
  // The status steers the sequence: from 3 on, the pre-linker and the linking are skipped, and
  // from 2 on the maps and the absolute list. The list file is written at either status, unless it
  // is switched off or memory has run out.
  kzmsg::MsgContext& m = g_link.msg;

  // 1. Ctrl-C is ignored until the tables exist; then it only raises a flag.
  ::signal(SIGINT, SIG_IGN);
  g_link.reset();
  linker_tables_create();
  kzsys::install_interrupt_handler();

  // 2-3. Start-up; help, a version query and a run without inputs end here.
  m.phase = kPhaseLink;
  bool link = link_startup(argc, argv);
  link_check_interrupt();

  if (link) {
    // 4-5. Settings, then the pre-linker; its result never lowers the status.
    link_settings();
    std::fflush(nullptr);
    if (m.exit_status < 3 && g_link.opt.prelink) {
      int r = run_prelinker();
      if (r > m.exit_status) m.exit_status = r;
    }
    // 6-7. Date stamps, pass 1, the mode step and the link proper.
    link_take_date_stamps();
    if (m.exit_status < 3) {
      // link_settings has already tested the allocation method by now, so clearing the bits here
      // does not suppress its message 9053.
      if (g_link.opt.rom_area_texts.empty() && g_link.opt.ram_area_texts.empty())
        g_link.mode_setting &= ~kModeAllocMask;
      read_input_headers();
      link_mode_step();
      link_inputs();
    }
    // 8. Checks after linking, the list file, the maps and the absolute list.
    link_check_interrupt();
    if (!g_link.relocatable()) {
      if (g_link.opt.check_locate) check_locations();
      if (g_link.opt.check_section) check_sections();
    }
    if (list_file_on() && !m.out_of_memory) {
      link_check_interrupt();
      list_write();
    }
    if (m.exit_status < 2) {
      const LinkOptions& o = g_link.opt;
      struct {
        bool on;
        void (*write)();
      } lists[] = {
          {o.section_map, write_section_map},
          {o.xref_map, write_xref_map},
          {o.local_map, write_local_map},
          {o.als || o.alsf || o.alr || o.alrf, write_abs_list},
      };
      // The lists are written in table order. A list_status of 3 or more, left by the list file or
      // an earlier entry, stops the remaining ones.
      for (const auto& l : lists) {
        if (!l.on || g_link.list_status >= 3) continue;
        link_check_interrupt();
        l.write();
      }
    }
  }

  // 9. The end of the run.
  link_check_interrupt();
  link_finish();
  return m.exit_status;
}

}  // namespace kzlink

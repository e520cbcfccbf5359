// The process-wide run state of objlink and the linker's message reporting.
#include "kzlink/state.h"

#include "kzlink/link.h"
#include "kzlink/map_writer.h"

namespace kzlink {

// All phases share this one object, so a process runs one link at a time and calls reset before
// reusing it.
LinkRunState g_link;

LinkRunState::LinkRunState() = default;
LinkRunState::~LinkRunState() = default;

// Gives the bucket count of the public symbol table, which is created on first use. A value
// outside the enumeration gets the size of S.
uint32_t name_hash_size(ProgramSize size) {
  switch (size) {
    case ProgramSize::T: return 62501;
    case ProgramSize::S: return 262121;
    case ProgramSize::M: return 524287;
    case ProgramSize::L: return 1048573;
    case ProgramSize::H: return 3633299;
  }
  return 262121;
}

// Clears results, options and lists but leaves the pools, string storage and absolute tables
// alone; those belong to linker_tables_create and linker_tables_release.
void LinkRunState::reset() {
  mode_setting = 0;
  list_status = 0;
  msg.exit_status = 0;
  msg.error_count = msg.warning_count = msg.late_error_count = 0;
  for (int& m : msg.phase_max_severity) m = 0;
  msg.out_of_memory = false;
  msg.phase = 0;
  msg.warning_level = 1;
  output_name.clear();
  list_name.clear();
  xref_map_name.clear();
  local_map_name.clear();
  section_map_name.clear();
  module_name.clear();
  module_work_names[0].clear();
  module_work_names[1].clear();
  prelink_list_name.clear();
  load_module.reset();
  temp_module_name.clear();
  load_module_complete = false;
  open_outputs.clear();
  date19.clear();
  date14.clear();
  cpu_tag.clear();
  inputs.clear();
  images.clear();
  libraries.clear();
  default_libraries.clear();
  opt = LinkOptions{};
  data = LinkData{};
  version_query = reading_option_file = reading_default_file = drop_default_file = false;
  finished = false;
}

int link_report(uint32_t number, const char* first, const char* second, int32_t value) {
  // Slot 3 joins the first string for some messages; clear what an earlier
  // message left there.
  if (!second) g_link.msg.msg_set_string(3, nullptr);
  return g_link.msg.msg_report(number, first, second, value);
}

// The count covers the two leading argument slots plus one per string given, so it is 2, 3 or 4. A
// second string without a first is ignored.
int link_report_direct(uint32_t number, const char* first, const char* second) {
  kzmsg::MsgContext& m = g_link.msg;
  m.msg_reset_args();
  int count = 2;
  m.msg_set_string(3, nullptr);
  if (first) {
    m.msg_set_string(2, first);
    count = 3;
    if (second) {
      m.msg_set_string(3, second);
      count = 4;
    }
  }
  return m.msg_print(number, m.args, count, false);
}

int linker_tables_create() {
  // The absolute tables are attempted only once the string storage exists; failure of either gives
  // 936 and return code 3.
  if (!g_link.strings.create() || abs_tables_create(g_link.abs_tables)) {
    link_report(936);
    return 3;
  }
  return 0;
}

void linker_tables_release() {
  // The link data goes first, while the pools its symbols and names point into still exist.
  link_data_release();
  abs_tables_release(g_link.abs_tables);
  g_link.input_pool.release();
  g_link.symbol_pool.release();
  g_link.tree_node_pool.release();
  g_link.strings.release();
  demangle_release();
}

}  // namespace kzlink

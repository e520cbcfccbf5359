// The link proper in its order: pass 2 over all inputs, binding and library
// extraction, the -df definitions and the remaining references, output
// sections and groups, allocation, the entry symbol, the address list with
// the ROM images, the overlap check, and the load module with relocation.
#include <new>

#include "kzlink/phases.h"
#include "link_internal.h"

namespace kzlink {

namespace {

// Options that a relocatable link refuses.
void refuse_absolute_only_options() {
  const LinkOptions& o = g_link.opt;
  const struct {
    bool given;
    const char* name;
  } refused[] = {
      {!o.groups.empty(), "-gr"},
      {!o.locations.empty(), "-sc"},
      {!o.rom_area_texts.empty(), "-ro"},
      {!o.ram_area_texts.empty(), "-ra"},
  };
  for (const auto& r : refused)
    if (r.given) link_report(221, g_link.mode_name(), r.name);
}

void report_unused_libraries() {
  if (g_link.opt.warning_level != 2) return;
  for (LinkInput* l = g_link.libraries.head; l; l = l->next)
    if (!l->used) link_report(118, l->path);
}

}  // namespace

void link_inputs() {
  try {
    read_all_inputs();
    count_unresolved();
    library_phase();
    report_unused_libraries();
    apply_symbol_definitions();
    bind_remaining_references();
    check_unit_names();

    bool relocatable = g_link.relocatable();
    if (relocatable) refuse_absolute_only_options();
    expand_section_wildcards();
    build_output_sections();
    if (!relocatable) form_groups();
    if (g_link.msg.exit_status >= 3) return;

    allocate_sections();
    set_entry_symbol();
    build_address_list();
    add_image_sections();
    number_image_sections();
    check_overlaps();
    if (g_link.msg.exit_status < 3) write_load_module();
  } catch (const std::bad_alloc&) {
    link_report(936);
  }
}

}  // namespace kzlink

// The pre-linker call: the list of the link's inputs goes to a work file,
// the pre-linker is started from the tool root with an argument vector and
// its exit code decides.
#include "kzlink/prelink.h"

#include <string>
#include <vector>

#include "kzlink/state.h"
#include "kzsys/files.h"
#include "kzsys/process.h"
#include "paths.h"

namespace kzlink {

namespace {

bool write_list_line(std::FILE* fp, const char* path) {
  return std::fputc('"', fp) != EOF && std::fputs(path, fp) != EOF && std::fputs("\"\n", fp) != EOF;
}

}  // namespace

int run_prelinker() {
  kzmsg::MsgContext& m = g_link.msg;
  m.msg_reset_args();

  kzsys::WorkFile list;
  std::string name_template = join_path(g_link.work_dir, "__XXXXXX");
  if (!kzsys::create_work_file(name_template, list)) {
    link_report_direct(114, name_template.c_str());
    return 3;
  }
  g_link.prelink_list_name = list.path;

  // The link's inputs in list order, then the libraries of -l.
  bool ok = true;
  for (const LinkInputList* l : {&g_link.inputs, &g_link.libraries})
    for (LinkInput* in = l->head; in && ok; in = in->next) ok = write_list_line(list.fp, in->path);
  ok = std::fflush(list.fp) == 0 && ok;
  ok = std::fclose(list.fp) == 0 && ok;
  list.fp = nullptr;
  if (!ok) {
    link_report_direct(114, list.path.c_str());
    return 3;
  }

  // The child gets its arguments as they are: no shell, no quoting.
  std::vector<std::string> argv = {join_path(g_link.tool_root, "bin/prelinker"), "-f", list.path};
  int rc = kzsys::run_process(argv);
  // Ctrl-C reaches the pre-linker too; the interruption wins over its result.
  link_check_interrupt();
  if (rc != 0) {
    link_report_direct(9055, "");
    return 3;
  }
  return 0;
}

}  // namespace kzlink

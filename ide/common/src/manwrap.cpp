// The build requests: the output bar is shown, the error search starts
// again at the top, then the project manager does the work.
#include "manwrap.h"

#include "bars/output.h"

namespace kzcmn {

CYciManWrap& man() {
  static CYciManWrap unbound(nullptr);
  return module().man ? *module().man : unbound;
}

namespace {

void prepare_build() {
  show_output_bar();
  if (COutputView* v = output()) v->set_current_line(0);
}

}  // namespace

}  // namespace kzcmn

using namespace kzcmn;

CMN_API int32_t YciCmnBuild() {
  prepare_build();
  return man().YciManBuild();
}
CMN_API int32_t YciCmnMake() {
  prepare_build();
  return man().YciManMake();
}
CMN_API int32_t YciCmnCompile() {
  prepare_build();
  return man().YciManCompile();
}
CMN_API int32_t YciCmnVqaAnalyze(int32_t value) {
  prepare_build();
  return man().YciManVqaAnalyze(value);
}
CMN_API void YciCmnAbort() {
  show_output_bar();
  man().YciManAbort();
}
CMN_API int32_t YciCmnInitExec() {
  show_output_bar();
  if (COutputView* v = output()) v->clear();
  return 0;
}
CMN_API void YciCmnEndExec() {}

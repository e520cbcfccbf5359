// EXAMINE and SHOW MEMORY: values of expressions and of target memory,
// following their types.
#include "handlers.h"

namespace cmdl {
void resetExamineState() {}
}  // namespace cmdl

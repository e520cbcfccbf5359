// Names of std, a class in a namespace and the host's streams (whose
// library names its parameters "__io").
#include <sstream>
#include "std_reopened.h"
namespace mine {
size_t Key(const Name& n) { return std::hash<Name>()(n); }
std::string Shown(int v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace mine

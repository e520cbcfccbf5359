// A header that opens namespace std again after <string> has.
#include <string>
namespace mine {
struct Name {
  std::string text;
};
}  // namespace mine
namespace std {
template <> struct hash<mine::Name> {
  size_t operator()(const mine::Name& n) const { return n.text.size(); }
};
}  // namespace std

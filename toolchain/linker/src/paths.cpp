// Path pieces of native file names (split at '/', extension at the last '.').
#include "paths.h"

namespace kzlink {

std::string_view file_name_part(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view directory_part(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

bool has_extension(std::string_view path) {
  return file_name_part(path).find('.') != std::string_view::npos;
}

std::string with_default_extension(std::string_view path, std::string_view ext) {
  std::string out(path);
  if (!has_extension(path)) out += ext;
  return out;
}

std::string with_extension(std::string_view path, std::string_view ext) {
  std::string_view name = file_name_part(path);
  size_t dot = name.rfind('.');
  size_t keep = dot == std::string_view::npos ? path.size() : path.size() - name.size() + dot;
  std::string out(path.substr(0, keep));
  out += ext;
  return out;
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

bool has_wildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

}  // namespace kzlink

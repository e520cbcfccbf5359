// The IDE's macros for the checker's import, over the analyser's expansion
// with the checker's policy.
#include "kzchk/idemacro.h"

#include "kzanalyser/ide_env.h"
#include "kzchk/app.h"

namespace kzchk {
namespace {

// Builds an IDE environment from the application's import state and answers macro, directory,
// registry and environment questions through it. Nearly all functions here make a fresh
// environment per call, so a change of import_file or import_prj_name shows at the next call.
kzanalyser::IdeEnvironment environment(CheckerApp& app) {
  kzanalyser::IdeContext ctx;
  ctx.project_file = app.import_file;
  ctx.configuration = app.import_prj_name;
  ctx.japanese_ui = app.japanese_ui();
  // Both callbacks hold app by reference and read it when they are called, so app has to outlive
  // the environment.
  ctx.project_value = [&app](const std::string& section, const std::string& key) {
    return app.ReadIdeProjectString(section, key, "");
  };
  ctx.kvtool = [&app] { return app.IdeToolRoot(); };
  ctx.keep_unknown_modifier = true;
  ctx.data_file_at_last_dot = true;
  return kzanalyser::IdeEnvironment(app.registry(), std::move(ctx));
}

}  // namespace

std::string ExpandIdeMacros(CheckerApp& app, const std::string& text, const std::string& file) {
  return environment(app).ExpandIdeMacros(text, file);
}

// An unknown modifier returns false and leaves out untouched.
bool ApplyPathModifier(const std::string& path, const std::string& base, std::string& out,
                       const std::string& modifier) {
  if (!kzanalyser::KnownPathModifier(modifier)) return false;
  out = kzanalyser::ApplyPathModifier(path, base, modifier);
  return true;
}

std::string GetIdeDirectory(CheckerApp& app, int kind) {
  std::string d = environment(app).GetDirInfoPath(kind);
  kzanalyser::RemoveTrailingBackslash(d);
  return d;
}

void ExpandToolRootAndEnv(CheckerApp& app, std::string& text) { environment(app).ExpandEnvironmentValue(text); }

std::string GetEnvironmentValue(CheckerApp& app, const std::string& name) {
  return environment(app).GetEnvironmentValue(name);
}

int ReadIdeRegistryInt(CheckerApp& app, const std::string& subkey, const std::string& name) {
  return environment(app).ReadIdeRegistryDword(subkey, name);
}

std::string ReadIdeRegistryString(CheckerApp& app, const std::string& subkey, const std::string& name) {
  return environment(app).ReadIdeRegistryString(subkey, name);
}

std::string GetIdeProductKey60(CheckerApp& app) {
  return "Software\\Korvane\\Veltrix\\60\\Veltrix" + environment(app).Series();
}

std::string GetIdeProductKey50(CheckerApp& app) {
  return "Software\\Korvane\\Veltrix\\50\\Veltrix" + environment(app).Series();
}

int GetIdeEnvironmentCount(CheckerApp& app) { return static_cast<int>(environment(app).GetIdeEnvironmentCount()); }

void GetIdeEnvironmentEntry(CheckerApp& app, int n, std::string& name, std::string& value) {
  // The cast turns a negative n into a very large index; callers stay within 0 and the count less
  // one.
  environment(app).GetIdeEnvironmentEntry(static_cast<uint32_t>(n), name, value);
}

// Uses one environment for the whole loop, so that count and entries belong together. The name
// must match exactly, the first match wins, and an unknown name gives the same empty text as an
// empty value.
std::string IdeEnvironmentValue(CheckerApp& app, const std::string& name) {
  kzanalyser::IdeEnvironment env = environment(app);
  for (uint32_t i = 0, n = env.GetIdeEnvironmentCount(); i < n; ++i) {
    std::string en, ev;
    env.GetIdeEnvironmentEntry(i, en, ev);
    if (en == name) return ev;
  }
  return {};
}

std::string IdeDataFile(CheckerApp& app) { return environment(app).DataFilePath(); }

// Expands just the part before the first backslash: in "%X%\src\a.c" that is "%X%", and "\src\a.c"
// is appended unchanged, even if it holds a "%". A path that doesn't begin with "%" comes back as
// it is.
std::string ExpandFirstComponent(CheckerApp& app, const std::string& path) {
  if (path.empty() || path[0] != '%') return path;
  size_t bs = path.find('\\');
  std::string first = bs == std::string::npos ? path : path.substr(0, bs);
  std::string rest = bs == std::string::npos ? std::string() : path.substr(bs);
  return ExpandIdeMacros(app, first, "") + rest;
}

}  // namespace kzchk

// The load-module page's view of the engine: the loaded module's units,
// source files and functions, the source-file search and the function
// look-up. The only place the page calls the symbol tables and the
// variable engine; what the variable engine interface offers (the module,
// the names) goes through it, the unit records and look-ups it lacks
// through the tables and the core's engine.
#include <cstring>

#include "kzdbg/deb_core.h"
#include "kzdbg/error_sink.h"
#include "kzdbg/var_engine.h"
#include "kzdbg/var_engine_api.h"
#include "kzdbgui/wspage.h"
#include "loader/tables.h"
#include "symbols/declare.h"
#include "symbols/enumerate.h"
#include "symbols/sources.h"
#include "symbols/units.h"

namespace {

class EngineTables : public LoadModuleTables {
 public:
  std::string ModulePath() override {
    DebVarEngine& e = TheVarEngine();
    return e.Loaded() ? e.GetLoadModuleName() : std::string();
  }
  int UnitCount() override { return symHasUnits() ? int(symGetUnitTotal()) : 0; }
  bool Unit(int n, LmUnitInfo* out) override {
    CompileUnit* u = n >= 0 ? symGetUnit(uint32_t(n)) : nullptr;
    if (!u) return false;
    out->name = u->name ? u->name : "";
    out->kindByte = u->kind;
    out->hasDebugInfo = u->hasDebugInfo != 0;
    out->loadState = u->loadState;
    out->sources.clear();
    for (uint32_t i = 0; i < u->sourceCount; ++i)
      out->sources.push_back(u->sources[i].recordedPath ? u->sources[i].recordedPath : "");
    return true;
  }
  std::vector<LmFunctionInfo> Functions(int unit) override {
    std::vector<LmFunctionInfo> out;
    CompileUnit* u = unit >= 0 ? symGetUnit(uint32_t(unit)) : nullptr;
    if (!u || !symEnsureUnitLoaded(u)) {
      ErrorClear();
      return out;
    }
    for (FunctionScope* s = u->scopeFirst; s; s = s->next) {
      if (!s->function || !s->function->name) continue;
      LmFunctionInfo f;
      f.name = s->function->name;
      f.display = TheVarEngine().VarEngineDemangle(f.name.c_str(), 1);
      if (f.display.empty()) f.display = f.name;
      f.address = s->start;
      f.word = s->function->storage;
      SourcePosition line{};
      const TargetAddress start{s->start, 0, 0};
      if (symFindLineOfAddress(&line, &start, 1) && line.fileName)
        for (uint32_t i = 0; i < u->sourceCount; ++i)
          if (u->sources[i].fileName && std::strcmp(u->sources[i].fileName, line.fileName) == 0) f.source = int(i);
      out.push_back(f);
    }
    return out;
  }
  std::string FindSource(const std::string& path) override {
    char found[521] = "";
    return srcFindFile(path.c_str(), found) ? std::string(found) : std::string();
  }
  int FunctionAddress(const std::string& text, uint32_t* address) override {
    CDebCore* core = GetDebCore();
    TargetAddress a{};
    if (!core || core->varEngine.VarEngineLookupSymbol(text.c_str(), &a) != 1) return 0;
    *address = a.offset;
    return 1;
  }
  int FunctionSymbol(const std::string& text, LmSymbolTexts* out) override {
    const size_t cut = text.rfind('\\');
    const std::string unitName = cut == std::string::npos ? std::string() : text.substr(0, cut);
    const std::string name = cut == std::string::npos ? text : text.substr(cut + 1);
    uint32_t address = 0;
    if (!FunctionAddress(text, &address)) {
      ErrorClear();
      return 0;
    }
    // The unit named by the text, else the first whose globals hold it.
    SymbolRecord r{};
    int32_t unit = -1;
    for (int32_t u = 0; u < symGetUnitCount() && unit < 0; ++u) {
      const char* n = symGetUnitName(u);
      if (!unitName.empty() && (!n || unitName != n)) continue;
      if (symFindUnitGlobal(name.c_str(), u, &r)) unit = u;
    }
    if (unit < 0) {
      ErrorClear();
      return 0;
    }
    out->scope.clear();
    if (r.symKind != 4 && r.symKind != 5 && r.symKind != 6) {
      if (r.storage == 2 || r.storage == 3) out->scope = "\\";
      else if (r.storage == 1 || (r.storage >= 4 && r.storage <= 6)) out->scope = std::string(symGetUnitName(unit)) + "\\";
    }
    char buffer[2048];
    if (symFormatDeclaration(&r, buffer, sizeof buffer) != 0) return ErrorClear(), 0;
    out->name = buffer;
    if (symFormatStorageClass(&r, buffer, sizeof buffer) != 0) return ErrorClear(), 0;
    out->storage = buffer;
    if (symFormatLocation(&r, text.c_str(), buffer, sizeof buffer) != 0) return ErrorClear(), 0;
    out->address = buffer;
    return 1;
  }
};

}  // namespace

LoadModuleTables& LoadModuleTables::Engine() {
  static EngineTables tables;
  return tables;
}

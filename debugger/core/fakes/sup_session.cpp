// The session's order of the settings phases (see sup_session.h).
#include "sup_session.h"

#include "kzdbg/deb_setting.h"
#include "kzdbg/env_setting.h"

// Each || runs its right side only after the left succeeded. A failure skips the later phases but
// undoes nothing the earlier ones did.
int SupLoadPhases(CDebSetting& deb, CEnvSetting& env, const char* path) {
  env.ResetDebugTypeMode();
  env.ResetMonitorSettings();
  if (deb.ReadDebugTypeChange(path) != 0) return -1;
  deb.SetSetupFile(path);
  env.SetSetupFile(path);
  if (deb.LoadEarly(path) != 0 || env.LoadEarly(path) != 0) return -1;
  if (deb.ApplyAfterBind() != 0) return -1;
  if (deb.ReadChangeFlags(path) != 0 || env.ConvertChangedSetup(path) != 0) return -1;
  if (env.LoadAndApply() != 0 || deb.LoadAndApply() != 0) return -1;
  return 0;
}

// The environment is saved only after the debug settings were, and its result is passed on
// unchanged.
int SupSavePhases(CDebSetting& deb, CEnvSetting& env, const char* path) {
  if (deb.SaveAll(path) != 0) return -1;
  return env.SaveAll(path);
}

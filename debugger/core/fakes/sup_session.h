// The reading and saving order of a debug session over the two settings
// objects, for the settings tests and the supcheck aid (the session object
// drives the same phases with the target library in between).
#pragma once

class CDebSetting;
class CEnvSetting;
class CTargetEnv;

// Reset, ReadDebugTypeChange, SetSetupFile, LoadEarly (debug settings,
// then environment), SetupCommunication, ReadChangeFlags,
// ConvertChangedSetup, LoadAndApply (environment, then debug settings).
// Stops at the first failing phase: 0 or -1.
int SupLoadPhases(CDebSetting& deb, CEnvSetting& env, const char* path);
// SaveAll of the debug settings, then of the environment: 0 or -1.
int SupSavePhases(CDebSetting& deb, CEnvSetting& env, const char* path);

// ue: the target environment. What the connected target can do (the command
// capability table UeCmdCaps and its set-up per target kind and monitor
// program), the environment record of the debug setup, the monitoring
// choice, waits, watch voltages, the power-on debug mode, the small target
// switches (ports, interrupts, verify, watchdog, parallel download) and the
// source path list. Module state; results 0 or the target's code.
#pragma once

#include <cstdint>

#include "pqdi.h"

// ---- Command capability table --------------------------------------------
inline constexpr int kUeCmdCount = 276;
// The command ids in table order (CommandStateIdList, ended by 0).
const uint32_t* ueCommandIdList();
// Position of a command id in the list, -1 when absent.
int ueCommandIndex(uint32_t commandId);
// The table (276 words) and one word by command id (0 when absent).
uint32_t* ueGetCmdCaps();
uint32_t ueGetCmdCapsOf(uint32_t commandId);
// Back to the initial words (the table is otherwise kept across sessions).
void ueResetCmdCaps();

// ---- Environment record ----------------------------------------------------
struct UeEnvRecord {
  uint32_t chipId;
  TargetAddress rangeStart;
  TargetAddress rangeEnd;
  int32_t maxInterrupts;
  const int32_t* interruptLevels;  // one per interrupt
  TargetAddress icrStart;
  TargetAddress dirAddress;
  uint32_t dirInfo;
  uint32_t defaultWait;
  uint32_t powerOnDebug;
  uint32_t evalRomData[32];  // passed by address
  uint32_t evalRomSwitch;
  uint32_t clock;            // 0: not given
  uint32_t option;           // bits: 0 extra events, 2 option flag, 3 supervisor, 4 ICR simulation
  double lowerVolt;
  uint32_t spare[950 - 64];
};

enum : uint32_t {
  UE_OPT_EXTRA_EVENT = 1u << 0,
  UE_OPT_ENV_FLAG = 1u << 2,
  UE_OPT_SUPERVISOR = 1u << 3,
  UE_OPT_ICR_SIMULATION = 1u << 4,
};

int ueInitChipSetting(const UeEnvRecord* record);
int ueSetupCapabilities(const UeEnvRecord* record);
const UeEnvRecord* ueGetEnvRecord();
int ueIsAddressInRange(const TargetAddress* address);
int ueGetMaxInterrupts();
int ueGetAddressBits();

// Chip and monitor identity (low 12 bits).
uint32_t ueChipId();
uint32_t ueMonitorId();
int ueIsMonitorId356();
int ueIsEmulatorOrSimulator();

// ---- Monitoring choice -------------------------------------------------------
enum : int { UE_MONITOR_REALTIME = 132, UE_MONITOR_RAMCHECK = 156 };
int ueAllocFeatureList(int n);
int ueSetFeatureKind(int n, uint32_t kind);
int ueSetFeatureName(int n, const char* text);
int ueHasMonitorChoice();
int ueGetMonitorChoiceCount();
int ueGetMonitorChoice();
int ueGetMonitorChoiceName(int n, char* buffer, uint32_t size);
int ueGetMonitorFunction();
int ueIsMonitorFunctionAvailable(int kind);
int ueGetChoiceConfig(int n, uint8_t* bytes, uint32_t size);
int ueSelectMonitorChoice(int n);
int ueApplyMonitorChoice(int n);
void ueUpdateMonitorCmdCaps();
void ueUpdateConditionCmdCaps();

// ---- Monitor version, watchdog, waits ------------------------------------------
void ueSetMonitorVersion(uint32_t word);
int ueIsMonitorVersionBelow101();
int ueHasWatchdogControl();
// The same for a chip id.
int ueChipHasWatchdog(uint32_t chip);
int ueSetWatchdog(int on);
int ueReadWatchdog(uint32_t* state);
int ueGetAutoWaitCount();
uint32_t ueGetAutoWaitValue(int n);
uint32_t ueWaitForClock(uint32_t clock);
int ueSetAutoWait(uint32_t value);
int ueReadAutoWait(uint32_t* value);
int ueApplyAutoWait(uint32_t clock);
int ueApplyDefaultAutoWait(uint32_t clock);
int ueSetDefaultAutoWait(uint32_t value);
int ueHasAutoWait();
int ueGetAutoWaitKind();

// ---- Memory areas, resources, caches (forwarded) ------------------------------
int ueInitAccessBusWidth();
int ueInitAccessBusWidth2();
int ueSetAccessBusWidth(const PqdiRange* area, uint32_t bits);
int ueSetAccessBusWidth2(const PqdiRange* area, uint32_t code);
int ueGetAccessBusWidth2(int32_t n, PqdiRange* area, uint32_t* code);
int ueClearAccessBusWidth2(int32_t n);
const uint32_t* ueGetAccessWidthTable();
int ueInitAccessArea();
int ueSetAccessArea(const TargetAddress* start, const TargetAddress* end);
int ueInitInaccessibleAreas();
int ueSetInaccessibleArea(const PqdiRange* area, uint32_t flag);
int ueGetInaccessibleArea(int32_t n, PqdiRange* area, uint32_t* flag);
int ueEnableInaccessibleArea(int32_t n);
int ueDisableInaccessibleArea(int32_t n);
int ueInitModeRegister();
int ueSetModeRegister(const TargetAddress* address, uint32_t value, uint32_t flag);
int ueSetResource(uint32_t value);
int ueReadResource(uint32_t* value);
int ueCheckResource();
int ueCheckICache();
int ueSetICache(uint32_t on);
int ueReadICache(uint32_t* on);
int ueCheckDCache();
int ueSetDCache(uint32_t on);
int ueReadDCache(uint32_t* on);
int ueSetInRomEmulation(uint32_t flag);
int ueSetInRomEmlInfo(uint32_t area, TargetAddress record, uint16_t value);

// ---- Emulation memory, stub MCU ----------------------------------------------
void ueSetEmlMemorySetting(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
void ueGetEmlMemorySetting(uint32_t out[4]);
int ueApplyEmlMemory();
int ueHasEmlMemory();
int ueIsStubMcu();

// ---- Real-time memory monitoring -----------------------------------------------
int ueInitRealtimeMonMap();
int ueSetRealtimeMonMap(const TargetAddress* area, uint32_t window);
int ueReadRealtimeMonMap(TargetAddress* out, uint32_t window);
int ueGetRealtimeAreaCount();
void ueFormatRealtimeHeader(char* buffer, uint32_t size);
void ueFormatRealtimeArea(uint32_t window, const TargetAddress* area, char* buffer, uint32_t size);

// ---- Power-on debug mode and voltages --------------------------------------------
int ueSetPowerOnDebugMode(int32_t mode);
int ueResetPowerOnDebugMode();
int32_t ueGetPowerOnDebugMode();
void ueSetUpperVoltage(double v);
void ueSetLowerVoltage(double v);
void ueGetVoltageLimits(double* upper, double* lower);
int ueSetWatchVolt(double upper, double lower);
int ueApplyWatchVolt();
int ueReadUserVolt(uint32_t* state);

// ---- Flags read by other parts ----------------------------------------------------
int ueGetExtraEventLevel();
int ueGetEnvOptionFlag();
int ueGetEvalRomOption();
int ueGetChipOptionFlag();
int ueIsCapabilitySet(int capability);
int ueQuerySaveOption();

// ---- Ports, interrupts, switches ------------------------------------------------------
int uePortSetAddress(const TargetAddress* address, uint32_t size, uint32_t kind);
int uePortClearAddress(const TargetAddress* address, uint32_t size, uint32_t kind);
int uePortInit();
int ueSetHitInterrupt(int32_t number);
int ueReadILMax();
int ueReadILMSft();
int ueCheckInterrupt(uint32_t number, uint32_t* level);
int ueCheckIlm(uint32_t value);
int ueSetVerify(uint32_t flag);
int ueReadVerify(uint32_t* flag);
int ueEnableVerifyAtStart();
int ueDisableWatchdogAtStart();
int ueReadWatchdogRaw(uint32_t* state);
int ueSetWatchdogRaw(int on);
int umParallelInit(uint32_t port);
int umParallelClose();
int umParallelSetPort(uint32_t port);
int umParallelGetPort();
int umParallelCheckAdapter();
int umParallelWrite(const TargetAddress* address, uint32_t sizeCode, uint32_t count, const void* data, uint32_t unused);
void ueSetParallelLoad(uint32_t on);
int ueIsParallelLoad();
// The parallel download channel of one load: open() checks the adapter and
// opens the channel on the chosen port when the emulator loads over it;
// the channel is closed by close() or when the object goes.
class UmParallelChannel {
 public:
  UmParallelChannel() = default;
  ~UmParallelChannel() { close(); }
  UmParallelChannel(const UmParallelChannel&) = delete;
  UmParallelChannel& operator=(const UmParallelChannel&) = delete;
  // 0 when parallel loading is not chosen or the channel opened; else the
  // code of the failed check or open (not pushed).
  int open();
  void close();
  bool isOpen() const { return open_; }

 private:
  bool open_ = false;
};
void utSetSourceDisplay(uint32_t flag);
uint32_t utGetSourceDisplay();
void utResetSourceDisplay();

// ---- Source path list ---------------------------------------------------------------
const char* ueGetPathList();
int ueSetPathList(const char* text, int append);

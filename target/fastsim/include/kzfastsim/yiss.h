/* The peripheral-simulation plug-in "YiCmIO.so" of the high-speed simulators:
 * the entries a back-end calls in it, their records, and the call-backs the
 * back-end exports for it (found with dlsym on the module handle InitDLL
 * gets). Records are plain structs of uint32_t fields in order; pointers are
 * pointer-sized; value slots are uint32_t in host order. */
#ifndef KZFASTSIM_YISS_H
#define KZFASTSIM_YISS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct YissInfo {
  uint32_t sixteen;          /* 16 */
  uint32_t interruptCount;   /* number of interrupt sources */
} YissInfo;

typedef struct YissReadRecord {
  uint32_t address;
  uint32_t size;             /* 1, 2 or 4 */
  uint32_t cycleLow;
  uint32_t zero;
  uint32_t* value;           /* the plug-in's answer when it returns 0 */
  uint32_t* wait;
  uint32_t attribute;
} YissReadRecord;

typedef struct YissWriteRecord {
  uint32_t address;
  uint32_t size;
  uint32_t value;
  uint32_t cycleLow;
  uint32_t zero;
  uint32_t* wait;
  uint32_t attribute;
} YissWriteRecord;

typedef struct YissInsRecord {
  uint32_t address;
  uint32_t cycleLow;
} YissInsRecord;

typedef struct YissInterruptRecord {
  uint32_t vector;
  uint32_t cycleLow;
  uint32_t zero;
  uint32_t* extraCycles;
} YissInterruptRecord;

/* The chip settings handed to InitDLL; the first two words are the plug-in's. */
typedef struct YissSettingsBlock {
  uint32_t plugin[2];
  uint32_t icrCount;
  uint32_t attributeMask;    /* 4095 */
  uint32_t delayedIntRegister;
  uint32_t delayedIntNumber;
  uint32_t icrBase;
  char archFileName[1025];
} YissSettingsBlock;

/* The plug-in's entries. */
int InitCommonHandle(void* commonHandle);
int InitDLL(void* backEndModule, YissSettingsBlock* settings, uint32_t zero);
int YISS_Set_Info(YissInfo* info, uint32_t a, uint32_t b, uint32_t c);
int YISS_Init(void);
int YISS_Ready(void);
int YISS_End(void);
int YISS_Reset_Event(void);
int YISS_Read_Event(YissReadRecord* record);
int YISS_Write_Event(YissWriteRecord* record);
int YISS_Ins_Start_Event(YissInsRecord* record);
int YISS_Ins_End_Event(uint32_t cycleLow);
int YISS_Interrupt_Event(YissInterruptRecord* record);

/* The back-end's call-backs (TargetAddress as in the target interface). */
struct TargetAddress;
typedef int (*PqdiReadMemoryFn)(struct TargetAddress* address, uint32_t unit, uint32_t* count, void* buffer);
typedef int (*PqdiWriteMemoryFn)(struct TargetAddress* address, uint32_t unit, uint32_t count, const void* buffer);
typedef int (*PqdiReadRegisterFn)(uint32_t id, uint32_t* value);
typedef int (*PqdiWriteRegisterFn)(uint32_t id, uint32_t value);
typedef int (*PqdiOccurInterruptFn)(uint32_t count, const uint32_t* vectors);
typedef int (*PqdiRequestAbortFn)(void);
typedef int (*PqdiClearCycleFn)(void);
typedef int (*PqdiResetMcuFn)(uint32_t kind);
/* The names the back-end exports them under, with their types. */
#define YISS_BACKEND_CALLBACKS(X)          \
  X(Pqdi_Read_Memory, PqdiReadMemoryFn)     \
  X(Pqdi_Write_Memory, PqdiWriteMemoryFn)   \
  X(Pqdi_Read_Register, PqdiReadRegisterFn) \
  X(Pqdi_Write_Register, PqdiWriteRegisterFn) \
  X(Pqdi_Occur_Interrupt, PqdiOccurInterruptFn) \
  X(Pqdi_Request_Abort, PqdiRequestAbortFn) \
  X(Pqdi_Clear_Cycle, PqdiClearCycleFn)     \
  X(Pqdi_Reset_MCU, PqdiResetMcuFn)

#ifdef __cplusplus
}
#endif

#endif

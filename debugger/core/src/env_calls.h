// Target calls of the environment settings that the engine does not keep
// state for: trace control, buffer-full modes, trace areas, the alignment
// and trigger modes and the RAM checker's channels and options. Each is a
// thin forward to the bound back-end (results as the back-end gives them);
// the few values the target cannot give back are kept here.
#pragma once

#include <cstdint>
#include <string>

#include "pqdi.h"

namespace envcall {

int monitorId();  // low 12 bits
int chipKind();   // low 12 bits
bool extraEvents();

int setTrigMode(uint32_t on);
int readTrigMode(uint32_t* on);
int setAlignMode(uint32_t mode);  // bit 0 code, bit 1 data
int readAlignMode(uint32_t* mode);
int setTraceLostBreak(uint32_t on);
int getTraceLostBreak();

int setBufferFullMode(uint32_t mode);
uint32_t getBufferFullMode();  // 0 when the read fails
int setTraceControl(uint32_t on);
int isTraceOn();
int setBufferFullTrace(uint32_t on);
int readBufferFullTrace(uint32_t* on);
int setDataArea(const TargetAddress* address, uint32_t mask, uint32_t mode);
int readDataArea(TargetAddress* address, uint32_t* mask, uint32_t* mode);
int setDataTraceArea(const TargetAddress* address, uint32_t size, uint32_t flags);
int getDataTraceArea(TargetAddress* address, uint32_t* size, uint32_t* flags);

// The RAM checker: supported (monitor 356 over a USB connection); available
// when also selected as the monitoring function and with a channel.
bool ramCheckSupported(int32_t commKind);
bool ramCheckAvailable(int32_t commKind);
int ramCheckChannels();
int ramCheckSetAddress(uint32_t channel, const TargetAddress* address, uint32_t sizeCode, uint32_t extra);
int ramCheckGetAddress(uint32_t channel, TargetAddress* address, uint32_t* sizeCode, uint32_t* extra);
int ramCheckCancelAddress(uint32_t channel);
int ramCheckEnable(uint32_t on);
int ramCheckIsEnabled();
void ramCheckSetSaveMode(uint32_t mode);
uint32_t ramCheckGetSaveMode();
int ramCheckSetSampling(uint32_t mode);
uint32_t ramCheckGetSampling();
void ramCheckSetLogFile(const std::string& name);
std::string ramCheckGetLogFile();
int ramCheckSetLogFormat(uint32_t csv);
uint32_t ramCheckGetLogFormat();

}  // namespace envcall

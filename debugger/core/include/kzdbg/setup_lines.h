// kzdbg/setup_lines.h: the list lines of the debug setup file. Each line
// carries the words of one engine record (breaks, data breaks, code and
// data events, event breaks, sequencer levels, performance events, trace
// triggers, map areas, RAM-check points) as blank-separated fields in a
// fixed order, most of them followed by a symbolic form of the address
// that makes the line follow its symbol when the program was rebuilt.
#pragma once

#include <cstdint>
#include <string>

#include "pqdi.h"

enum class SetupLineForm {
  CodeBreak, CodeBreakStub,
  DataBreak, DataBreakStub, DataBreakPlain,  // extra events, stub MCU, simulator and monitor
  CodeEvent, CodeEventStub, DataEvent, DataEventStub,
  WatchBreak,
  SeqLevelCode, SeqLevelData, PerfEventCode, PerfEventData, TriggerCode, TriggerData,
  MapArea, RamPoint,
  Condition0, Condition1,  // the break condition of a stub MCU: memory, register
};

// The line of a record (words: the record as 32-bit words) with up to two
// symbol texts after the fields (empty texts are left out, except that a
// form that carries a symbol always ends with one field: "?" when none).
std::string SetupFormatLine(SetupLineForm form, const uint32_t* words, const std::string& symbol = std::string(),
                            const std::string& symbol2 = std::string());
// Fills the form's words of a record (the others stay as given) and the
// symbol texts after them; false when a field is missing or does not scan.
bool SetupParseLine(SetupLineForm form, const std::string& line, uint32_t* words, std::string* symbol = nullptr,
                    std::string* symbol2 = nullptr);
// Whether the form's symbol takes an "&" and "?" when there is none (break
// kinds) or stays bare and empty (events).
bool SetupLineSymbolIsAddress(SetupLineForm form);

// The symbolic text of an address: the symbol at it (with "&" where the
// text would otherwise give the symbol's value), else its source position
// "FILE$LINE", else "?" (address forms) or "" (event forms). Only a text
// that evaluates back to the address is given.
std::string SetupSymbolText(const TargetAddress& address, bool addressForm);
// The break condition as the 16 words of its line (the engine's call-back
// word stays 0), and back (the call-back cleared).
struct UbCondition;
void SetupConditionWords(const UbCondition& condition, uint32_t words[16]);
void SetupConditionFromWords(const uint32_t words[16], UbCondition* condition);

// The chip's on-chip I/O area (0 to 0xFFF, read and write), as the
// simulator's default map holds it: a map built from the CPU information
// ends with it, so that an internal ROM or RAM listed over it never takes
// the interrupt control and standby registers from the program.
inline UmMapArea SetupChipIoArea() { return UmMapArea{TargetAddress{0, 0, 0}, 0xFFF, PQDI_ATTR_READ | PQDI_ATTR_WRITE, 0, 0}; }

// Evaluates a symbol text of a line without side effects; "FILE$LINE" is
// read as the quoted file name. False (and the address unchanged) when it
// is empty or does not evaluate; the errors of the evaluation are dropped.
bool SetupResolveSymbolText(const std::string& text, TargetAddress* address);

// The command language's vocabulary as data: the verb and qualifier
// keyword tables, the identification table (command words to id), the
// syntax table (qualifier slots, variants and argument descriptors of every
// command), the availability table and the handler table. One row per
// command; the rows follow the commands sorted by their last word.
#include "kzdbg/cmdlang.h"
#include "handlers.h"
#include "handlers_target.h"

namespace {

static const CmdQualSlot kQuals_CANCEL_ALIAS[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_ALIAS[] = {CMD_ARG_NAME|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_CANCEL_ALIAS_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_ALIAS[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_ALIAS_ALL}, {0, 0, nullptr, 0, nullptr}};
static const uint32_t kArgs_SET_ALIAS[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_NAME, CMD_ARG_STRING, 0};
static const CmdQualSlot kQuals_DISABLE_ALIGNMENTBREAK[] = {{QUAL_CODE, 0, 0}, {QUAL_DATA, 0, 1}, {0, 0, 0}};
static const CmdQualSlot kQuals_ENABLE_ALIGNMENTBREAK[] = {{QUAL_CODE, 0, 0}, {QUAL_DATA, 0, 1}, {0, 0, 0}};
static const uint32_t kArgs_ASSEMBLE[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL, CMD_ARG_PATH, CMD_ARG_ALT, CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_DOT|CMD_ARG_OPTIONAL, CMD_ARG_PATH, 0};
static const CmdQualSlot kQuals_BATCH[] = {{QUAL_ICON, 0, 0}, {QUAL_NOICON, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_BATCH[] = {CMD_ARG_REST, 0};
static const CmdQualSlot kQuals_CANCEL_BREAK[] = {{QUAL_ALL, 0, 0}, {QUAL_COUNT, 0, 0}, {QUAL_DATAWATCH, 0, 0}, {QUAL_NORMAL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_BREAK[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_CANCEL_BREAK_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_BREAK[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_BREAK_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_DISABLE_BREAK[] = {{QUAL_ALL, 0, 0}, {QUAL_COUNT, 0, 0}, {QUAL_DATAWATCH, 0, 0}, {QUAL_NORMAL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_DISABLE_BREAK[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_DISABLE_BREAK_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_DISABLE_BREAK[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_DISABLE_BREAK_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_ENABLE_BREAK[] = {{QUAL_ALL, 0, 0}, {QUAL_COUNT, 0, 0}, {QUAL_DATAWATCH, 0, 0}, {QUAL_NORMAL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_ENABLE_BREAK[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_ENABLE_BREAK_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_ENABLE_BREAK[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_ENABLE_BREAK_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_BREAK[] = {{QUAL_SOFT, 0, 0}, {QUAL_HARD, 0, 0}, {QUAL_DATAWATCH, 0, 0}, {QUAL_COUNT, 0, 0}, {QUAL_BREAKCONDITION, 0, 1}, {QUAL_BYTE, 0, 2}, {QUAL_HALFWORD, 0, 2}, {QUAL_WORD, 0, 2}, {QUAL_ANYTHING, 0, 2}, {QUAL_READ, 0, 3}, {QUAL_WRITE, 0, 4}, {0, 0, 0}};
static const uint32_t kArgs_SET_BREAK[] = {CMD_ARG_ADDRESS, CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, 0};
static const uint32_t kArgs_SET_BREAK_DATAWATCH[] = {CMD_ARG_ADDRESS, CMD_ARG_DATA_ADDRESS, CMD_ARG_GROUP, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_D, CMD_ARG_DATA_VALUE, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, CMD_ARG_ALT, CMD_ARG_ADDRESS, CMD_ARG_DATA_ADDRESS, CMD_ARG_GROUP, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_NOT_D, CMD_ARG_DATA_VALUE, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, CMD_ARG_ALT, CMD_ARG_ADDRESS, CMD_ARG_DATA_ADDRESS, 0};
static const CmdQualVariant kVariants_SET_BREAK[] = {{QUAL_DATAWATCH, 4, nullptr, 0, kArgs_SET_BREAK_DATAWATCH}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SHOW_BREAK[] = {{QUAL_ALL, 0, 0}, {QUAL_COUNT, 0, 0}, {QUAL_DATAWATCH, 0, 0}, {QUAL_NORMAL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_BREAK[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_SHOW_BREAK_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_SHOW_BREAK[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_SHOW_BREAK_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_BREAKCONDITION[] = {{QUAL_EQ, 0, 0}, {QUAL_NE, 0, 0}, {QUAL_BYTE, 0, 1}, {QUAL_HALFWORD, 0, 1}, {QUAL_WORD, 0, 1}, {QUAL_ADDRESS, 0, 2}, {QUAL_REGISTERINDIRECT, 0, 2}, {0, 0, 0}};
static const uint32_t kArgs_SET_BREAKCONDITION[] = {CMD_ARG_ADDRESS, CMD_ARG_VALUE, 0};
static const uint32_t kArgs_SET_BREAKCONDITION_REGISTERINDIRECT[] = {CMD_ARG_REGISTER, CMD_ARG_DECIMAL, CMD_ARG_VALUE, 0};
static const CmdQualVariant kVariants_SET_BREAKCONDITION[] = {{QUAL_REGISTERINDIRECT, 3, nullptr, 0, kArgs_SET_BREAKCONDITION_REGISTERINDIRECT}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_CALL[] = {{QUAL_DISPLAY, 0, 0}, {QUAL_NODISPLAY, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CALL[] = {CMD_ARG_REST, 0};
static const uint32_t kArgs_SHOW_CALLS[] = {CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, 0};
static const uint32_t kArgs_CMD[] = {CMD_ARG_REST, 0};
static const CmdQualSlot kQuals_CANCEL_CODEEVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_CODEEVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 8, 0};
static const uint32_t kArgs_CANCEL_CODEEVENT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_CODEEVENT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_CODEEVENT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_DISABLE_CODEEVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_DISABLE_CODEEVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 8, 0};
static const uint32_t kArgs_DISABLE_CODEEVENT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_DISABLE_CODEEVENT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_DISABLE_CODEEVENT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_ENABLE_CODEEVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_ENABLE_CODEEVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 8, 0};
static const uint32_t kArgs_ENABLE_CODEEVENT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_ENABLE_CODEEVENT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_ENABLE_CODEEVENT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_CODEEVENT[] = {{QUAL_BREAKCONDITION, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SET_CODEEVENT[] = {CMD_ARG_DECIMAL, CMD_ARG_DATA_ADDRESS, CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, 0};
static const CmdQualSlot kQuals_SHOW_CODEEVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_CODEEVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 2, 0};
static const uint32_t kArgs_SHOW_CODEEVENT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_SHOW_CODEEVENT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_SHOW_CODEEVENT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const uint32_t kArgs_COMPARE[] = {CMD_ARG_ADDRESS|CMD_ARG_RANGE, CMD_ARG_ADDRESS, 0};
static const CmdQualSlot kQuals_CANCEL_DATABREAK[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_DATABREAK[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_CANCEL_DATABREAK_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_DATABREAK[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_DATABREAK_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_DISABLE_DATABREAK[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_DISABLE_DATABREAK[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_DISABLE_DATABREAK_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_DISABLE_DATABREAK[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_DISABLE_DATABREAK_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_ENABLE_DATABREAK[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_ENABLE_DATABREAK[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_ENABLE_DATABREAK_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_ENABLE_DATABREAK[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_ENABLE_DATABREAK_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_DATABREAK[] = {{QUAL_READ, 0, 0}, {QUAL_WRITE, 0, 1}, {QUAL_BYTE, 0, 2}, {QUAL_HALFWORD, 0, 2}, {QUAL_WORD, 0, 2}, {0, 0, 0}};
static const uint32_t kArgs_SET_DATABREAK[] = {CMD_ARG_REST, 0};
static const CmdQualSlot kQuals_SHOW_DATABREAK[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_DATABREAK[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_SHOW_DATABREAK_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_SHOW_DATABREAK[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_SHOW_DATABREAK_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_CANCEL_DATAEVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_DATAEVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 8, 0};
static const uint32_t kArgs_CANCEL_DATAEVENT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_DATAEVENT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_DATAEVENT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_DISABLE_DATAEVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_DISABLE_DATAEVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 8, 0};
static const uint32_t kArgs_DISABLE_DATAEVENT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_DISABLE_DATAEVENT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_DISABLE_DATAEVENT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_ENABLE_DATAEVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_ENABLE_DATAEVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 8, 0};
static const uint32_t kArgs_ENABLE_DATAEVENT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_ENABLE_DATAEVENT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_ENABLE_DATAEVENT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_DATAEVENT[] = {{QUAL_BREAKCONDITION, 0, 0}, {QUAL_READ, 0, 1}, {QUAL_WRITE, 0, 2}, {QUAL_BYTE, 0, 3}, {QUAL_HALFWORD, 0, 3}, {QUAL_WORD, 0, 3}, {0, 0, 0}};
static const uint32_t kArgs_SET_DATAEVENT[] = {CMD_ARG_DECIMAL, CMD_ARG_DATA_ADDRESS, CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_D, CMD_ARG_DATA_VALUE, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, CMD_ARG_ALT, CMD_ARG_DECIMAL, CMD_ARG_DATA_ADDRESS, CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_NOT_D, CMD_ARG_DATA_VALUE, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, 0};
static const CmdQualSlot kQuals_SHOW_DATAEVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_DATAEVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 2, 0};
static const uint32_t kArgs_SHOW_DATAEVENT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_SHOW_DATAEVENT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_SHOW_DATAEVENT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_DATATRACEAREA[] = {{QUAL_READ, 0, 0}, {QUAL_WRITE, 0, 1}, {QUAL_CODE, 0, 2}, {0, 0, 0}};
static const uint32_t kArgs_SET_DATATRACEAREA[] = {CMD_ARG_DATA_ADDRESS, 0};
static const CmdQualSlot kQuals_SHOW_DETAILTRACE[] = {{QUAL_INSTRUCTION, 0, 0}, {QUAL_SOURCE, 0, 0}, {QUAL_ONEFRAME, 0, 1}, {QUAL_ALL, 0, 1}, {QUAL_FILE, 0, 2}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_DETAILTRACE[] = {CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_F, CMD_ARG_DECIMAL, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, 0};
static const uint32_t kArgs_DISASSEMBLE[] = {CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL|CMD_ARG_RANGE, CMD_ARG_ALT, CMD_ARG_DOT|CMD_ARG_OPTIONAL, 0};
static const CmdQualSlot kQuals_DUMP[] = {{QUAL_BIT, 0, 0}, {QUAL_BYTE, 0, 0}, {QUAL_HALFWORD, 0, 0}, {QUAL_WORD, 0, 0}, {QUAL_DWORD, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_DUMP[] = {CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL|CMD_ARG_RANGE, 0};
static const CmdQualSlot kQuals_ENTER[] = {{QUAL_BYTE, 0, 0}, {QUAL_HALFWORD, 0, 0}, {QUAL_WORD, 0, 0}, {QUAL_DWORD, 0, 0}, {QUAL_SINGLE, 0, 0}, {QUAL_DOUBLE, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_ENTER[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_VARIABLE, CMD_ARG_VALUE, 0};
static const CmdQualSlot kQuals_CANCEL_EVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_EVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 8, 0};
static const uint32_t kArgs_CANCEL_EVENT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_EVENT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_EVENT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_DISABLE_EVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_DISABLE_EVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 8, 0};
static const uint32_t kArgs_DISABLE_EVENT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_DISABLE_EVENT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_DISABLE_EVENT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_ENABLE_EVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_ENABLE_EVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 8, 0};
static const uint32_t kArgs_ENABLE_EVENT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_ENABLE_EVENT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_ENABLE_EVENT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_EVENT[] = {{QUAL_READ, 0, 0}, {QUAL_WRITE, 0, 1}, {QUAL_CODE, 0, 2}, {QUAL_BYTE, 0, 3}, {QUAL_HALFWORD, 0, 3}, {QUAL_WORD, 0, 3}, {QUAL_ANYTHING, 0, 3}, {0, 0, 0}};
static const uint32_t kArgs_SET_EVENT[] = {CMD_ARG_REST, 0};
static const CmdQualSlot kQuals_SHOW_EVENT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_EVENT[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 8, 0};
static const CmdQualSlot kQuals_EXAMINE[] = {{QUAL_BINARY, 0, 0}, {QUAL_OCTAL, 0, 0}, {QUAL_DECIMAL, 0, 0}, {QUAL_HEXADECIMAL, 0, 0}, {QUAL_ADDRESS, 0, 1}, {0, 0, 0}};
static const uint32_t kArgs_EXAMINE[] = {CMD_ARG_VARIABLE|CMD_ARG_LIST, 128, 0};
static const CmdQualSlot kQuals_EXIT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const CmdQualSlot kQuals_SET_EXTERNALMEMORY[] = {{QUAL_ROM, 0, 0}, {QUAL_RAM, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SET_EXTERNALMEMORY[] = {CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, 0};
static const CmdQualSlot kQuals_FILL[] = {{QUAL_BYTE, 0, 0}, {QUAL_HALFWORD, 0, 0}, {QUAL_WORD, 0, 0}, {QUAL_DWORD, 0, 0}, {QUAL_ASCII, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_FILL[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_ADDRESS|CMD_ARG_RANGE, CMD_ARG_VALUE|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_FILL_ASCII[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_ADDRESS|CMD_ARG_RANGE, CMD_ARG_BYTES|CMD_ARG_LIST, 128, 0};
static const CmdQualVariant kVariants_FILL[] = {{QUAL_ASCII, 1, nullptr, 0, kArgs_FILL_ASCII}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_GO[] = {{QUAL_RETURN, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_GO[] = {CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL, CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL, 0};
static const uint32_t kArgs_GO_RETURN[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_GO[] = {{QUAL_RETURN, 1, nullptr, 0, kArgs_GO_RETURN}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_INITIALIZE[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_INITIALIZE[] = {CMD_ARG_PATH|CMD_ARG_OPTIONAL, 0};
static const CmdQualSlot kQuals_CANCEL_INPORT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_INPORT[] = {CMD_ARG_ADDRESS|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_CANCEL_INPORT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_INPORT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_INPORT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_INPORT[] = {{QUAL_ASCII, 0, 0}, {QUAL_BYTE, 0, 1}, {QUAL_HALFWORD, 0, 1}, {QUAL_WORD, 0, 1}, {0, 0, 0}};
static const uint32_t kArgs_SET_INPORT[] = {CMD_ARG_ADDRESS, CMD_ARG_INTEGER, CMD_ARG_PATH, CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, 0};
static const CmdQualSlot kQuals_CANCEL_INTERRUPT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_INTERRUPT[] = {CMD_ARG_DECIMAL|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_CANCEL_INTERRUPT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_INTERRUPT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_INTERRUPT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_INTERRUPT[] = {{QUAL_INTERVAL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SET_INTERRUPT[] = {CMD_ARG_DECIMAL, CMD_ARG_DECIMAL, 0};
static const uint32_t kArgs_LIST[] = {CMD_ARG_SOURCE_LINE|CMD_ARG_OPTIONAL|CMD_ARG_RANGE_DEC, CMD_ARG_ALT, CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL, CMD_ARG_ALT, CMD_ARG_DOT|CMD_ARG_OPTIONAL, 0};
static const CmdQualSlot kQuals_LOAD[] = {{QUAL_OBJECT, 0, 0}, {QUAL_DEBUG, 0, 0}, {QUAL_ALIAS, 0, 0}, {QUAL_BINARY, 0, 0}, {QUAL_COVERAGE, 0, 0}, {QUAL_READ, 0, 1}, {QUAL_AUTOMATIC, 0, 2}, {QUAL_MANUAL, 0, 2}, {QUAL_BYTE, 0, 3}, {QUAL_HALFWORD, 0, 3}, {QUAL_WORD, 0, 3}, {QUAL_DWORD, 0, 3}, {QUAL_ONDEMAND, 0, 4}, {0, 0, 0}};
static const uint32_t kArgs_LOAD[] = {CMD_ARG_PATH, 0};
static const uint32_t kArgs_LOAD_BINARY[] = {CMD_ARG_PATH, CMD_ARG_ADDRESS, CMD_ARG_INTEGER|CMD_ARG_OPTIONAL, CMD_ARG_INTEGER|CMD_ARG_OPTIONAL, 0};
static const CmdQualVariant kVariants_LOAD[] = {{QUAL_BINARY, 4, nullptr, 0, kArgs_LOAD_BINARY}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_LOGGING[] = {{QUAL_OPEN, 0, 0}, {QUAL_APPEND, 0, 0}, {QUAL_EXPANSION, 0, 1}, {QUAL_UNEXPANSION, 0, 1}, {QUAL_COMMAND, 0, 1}, {0, 0, 0}};
static const uint32_t kArgs_SET_LOGGING[] = {CMD_ARG_PATH|CMD_ARG_OPTIONAL, 0};
static const CmdQualSlot kQuals_CANCEL_MAP[] = {{QUAL_ALL, 0, 0}, {QUAL_INACCESSIBLE, 0, 1}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_MAP[] = {CMD_ARG_ADDRESS|CMD_ARG_RANGE, 0};
static const uint32_t kArgs_CANCEL_MAP_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_MAP[] = {{QUAL_ALL, 2, nullptr, 0, kArgs_CANCEL_MAP_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_DISABLE_MAP[] = {{QUAL_INACCESSIBLE, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_DISABLE_MAP[] = {CMD_ARG_DECIMAL, 0};
static const CmdQualSlot kQuals_ENABLE_MAP[] = {{QUAL_INACCESSIBLE, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_ENABLE_MAP[] = {CMD_ARG_DECIMAL, 0};
static const CmdQualSlot kQuals_SET_MAP[] = {{QUAL_READ, 0, 0}, {QUAL_WRITE, 0, 1}, {QUAL_CODE, 0, 2}, {QUAL_INACCESSIBLE, 0, 3}, {0, 0, 0}};
static const uint32_t kArgs_SET_MAP[] = {CMD_ARG_ADDRESS|CMD_ARG_RANGE, 0};
static const CmdQualSlot kQuals_SHOW_MAP[] = {{QUAL_INACCESSIBLE, 0, 0}, {0, 0, 0}};
static const CmdQualSlot kQuals_SEARCH_MEMORY[] = {{QUAL_BYTE, 0, 0}, {QUAL_HALFWORD, 0, 0}, {QUAL_WORD, 0, 0}, {QUAL_DWORD, 0, 0}, {QUAL_ASCII, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SEARCH_MEMORY[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_ADDRESS|CMD_ARG_RANGE, CMD_ARG_VALUE|CMD_ARG_LIST, 128, CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_S, CMD_ARG_INTEGER, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, 0};
static const uint32_t kArgs_SEARCH_MEMORY_ASCII[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_ADDRESS|CMD_ARG_RANGE, CMD_ARG_BYTES|CMD_ARG_LIST, 128, CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_S, CMD_ARG_INTEGER, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, 0};
static const CmdQualVariant kVariants_SEARCH_MEMORY[] = {{QUAL_ASCII, 1, nullptr, 0, kArgs_SEARCH_MEMORY_ASCII}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_MEMORY[] = {{QUAL_BIT, 0, 0}, {QUAL_BYTE, 0, 0}, {QUAL_HALFWORD, 0, 0}, {QUAL_WORD, 0, 0}, {QUAL_DWORD, 0, 0}, {QUAL_SINGLE, 0, 0}, {QUAL_DOUBLE, 0, 0}, {QUAL_STRING, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SET_MEMORY[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL|CMD_ARG_OR_DOT, CMD_ARG_VALUE|CMD_ARG_LIST, 128, CMD_ARG_ALT, CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL|CMD_ARG_OR_DOT, CMD_ARG_BYTES|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_SET_MEMORY_STRING[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL|CMD_ARG_OR_DOT, CMD_ARG_BYTES|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_SET_MEMORY_BIT[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_BIT_ADDRESS|CMD_ARG_OPTIONAL|CMD_ARG_OR_DOT, CMD_ARG_VALUE|CMD_ARG_LIST, 128, 0};
static const CmdQualVariant kVariants_SET_MEMORY[] = {{QUAL_STRING, 1, nullptr, 0, kArgs_SET_MEMORY_STRING}, {QUAL_BIT, 1, nullptr, 0, kArgs_SET_MEMORY_BIT}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SHOW_MEMORY[] = {{QUAL_BIT, 0, 0}, {QUAL_BYTE, 0, 0}, {QUAL_HALFWORD, 0, 0}, {QUAL_WORD, 0, 0}, {QUAL_DWORD, 0, 0}, {QUAL_SINGLE, 0, 0}, {QUAL_DOUBLE, 0, 0}, {QUAL_ASCII, 0, 0}, {QUAL_STRING, 0, 0}, {QUAL_BINARY, 0, 1}, {QUAL_OCTAL, 0, 1}, {QUAL_DECIMAL, 0, 1}, {QUAL_HEXADECIMAL, 0, 1}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_MEMORY[] = {CMD_ARG_ADDRESS|CMD_ARG_MAY_END|CMD_ARG_LIST|CMD_ARG_OR_DOT|CMD_ARG_RANGE, 128, 0};
static const uint32_t kArgs_SHOW_MEMORY_BIT[] = {CMD_ARG_BIT_ADDRESS|CMD_ARG_MAY_END|CMD_ARG_LIST|CMD_ARG_OR_DOT|CMD_ARG_RANGE, 128, 0};
static const CmdQualVariant kVariants_SHOW_MEMORY[] = {{QUAL_BIT, 2, nullptr, 0, kArgs_SHOW_MEMORY_BIT}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_MODE[] = {{QUAL_NORMAL, 0, 0}, {QUAL_PERFORMANCE, 0, 0}, {QUAL_CONFIG, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SET_MODE[] = {CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, 0};
static const uint32_t kArgs_MOVE[] = {CMD_ARG_ADDRESS|CMD_ARG_RANGE, CMD_ARG_ADDRESS, 0};
static const CmdQualSlot kQuals_SHOW_OBJECT[] = {{QUAL_TSK, 0, 0}, {QUAL_SEM, 0, 0}, {QUAL_FLG, 0, 0}, {QUAL_MBX, 0, 0}, {QUAL_MPL, 0, 0}, {QUAL_MPF, 0, 0}, {QUAL_CYC, 0, 0}, {QUAL_ALM, 0, 0}, {QUAL_RDYQ, 0, 0}, {QUAL_TMOQ, 0, 0}, {QUAL_TMHQ, 0, 0}, {QUAL_TMOOQ, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_OBJECT[] = {CMD_ARG_INTEGER|CMD_ARG_OPTIONAL, 0};
static const CmdQualSlot kQuals_CANCEL_OUTPORT[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_OUTPORT[] = {CMD_ARG_ADDRESS|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_CANCEL_OUTPORT_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_OUTPORT[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_OUTPORT_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_OUTPORT[] = {{QUAL_ASCII, 0, 0}, {QUAL_BYTE, 0, 1}, {QUAL_HALFWORD, 0, 1}, {QUAL_WORD, 0, 1}, {0, 0, 0}};
static const uint32_t kArgs_SET_OUTPORT[] = {CMD_ARG_ADDRESS, CMD_ARG_INTEGER, CMD_ARG_PATH, 0};
static const CmdQualSlot kQuals_SET_OUTPUT[] = {{QUAL_INSTRUCTION, 0, 0}, {QUAL_SOURCE, 0, 0}, {QUAL_SINGLE, 0, 1}, {QUAL_MULTI, 0, 1}, {QUAL_ASK, 0, 2}, {QUAL_NOASK, 0, 2}, {0, 0, 0}};
static const CmdQualSlot kQuals_SET_PATH[] = {{QUAL_APPEND, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SET_PATH[] = {CMD_ARG_TEXT|CMD_ARG_MAY_END|CMD_ARG_LIST, 128, 0};
static const CmdQualSlot kQuals_SET_PERFORMANCE[] = {{QUAL_BREAK, 0, 0}, {QUAL_NOBREAK, 0, 0}, {0, 0, 0}};
static const CmdQualSlot kQuals_SHOW_PERFORMANCE[] = {{QUAL_TIME, 0, 0}, {QUAL_STATUS, 0, 0}, {QUAL_COUNT, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_PERFORMANCE[] = {CMD_ARG_DECIMAL, CMD_ARG_ALT, CMD_ARG_DECIMAL, CMD_ARG_DECIMAL, CMD_ARG_DECIMAL, CMD_ARG_DECIMAL, 0};
static const uint32_t kArgs_SHOW_PERFORMANCE_STATUS[] = {CMD_ARG_NONE, 0};
static const uint32_t kArgs_SHOW_PERFORMANCE_COUNT[] = {CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, 0};
static const CmdQualVariant kVariants_SHOW_PERFORMANCE[] = {{QUAL_STATUS, 1, nullptr, 0, kArgs_SHOW_PERFORMANCE_STATUS}, {QUAL_COUNT, 1, nullptr, 0, kArgs_SHOW_PERFORMANCE_COUNT}, {0, 0, nullptr, 0, nullptr}};
static const uint32_t kArgs_PRINTF[] = {CMD_ARG_STRING, CMD_ARG_TEXT|CMD_ARG_MAY_END|CMD_ARG_LIST, 128, 0};
static const CmdQualSlot kQuals_SET_RADIX[] = {{QUAL_BINARY, 0, 0}, {QUAL_OCTAL, 0, 0}, {QUAL_DECIMAL, 0, 0}, {QUAL_HEXADECIMAL, 0, 0}, {0, 0, 0}};
static const CmdQualSlot kQuals_CANCEL_RAMCHECK[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_RAMCHECK[] = {CMD_ARG_ADDRESS, 0};
static const uint32_t kArgs_CANCEL_RAMCHECK_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_RAMCHECK[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_RAMCHECK_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_RAMCHECK[] = {{QUAL_BYTE, 0, 0}, {QUAL_HALFWORD, 0, 0}, {QUAL_WORD, 0, 0}, {QUAL_SAMPLING, 0, 1}, {QUAL_LOGNAME, 0, 2}, {QUAL_VELTRIX, 0, 3}, {QUAL_CSV, 0, 3}, {QUAL_READ, 0, 4}, {QUAL_WRITE, 0, 5}, {0, 0, 0}};
static const uint32_t kArgs_SET_RAMCHECK[] = {CMD_ARG_ADDRESS, 0};
static const uint32_t kArgs_SET_RAMCHECK_SAMPLING[] = {CMD_ARG_DECIMAL, 0};
static const uint32_t kArgs_SET_RAMCHECK_LOGNAME[] = {CMD_ARG_PATH, 0};
static const uint32_t kArgs_SET_RAMCHECK_VELTRIX[] = {CMD_ARG_PATH, 0};
static const uint32_t kArgs_SET_RAMCHECK_CSV[] = {CMD_ARG_PATH, 0};
static const CmdQualVariant kVariants_SET_RAMCHECK[] = {{QUAL_SAMPLING, 1, nullptr, 0, kArgs_SET_RAMCHECK_SAMPLING}, {QUAL_LOGNAME, 2, nullptr, 0, kArgs_SET_RAMCHECK_LOGNAME}, {QUAL_VELTRIX, 2, nullptr, 0, kArgs_SET_RAMCHECK_VELTRIX}, {QUAL_CSV, 2, nullptr, 0, kArgs_SET_RAMCHECK_CSV}, {0, 0, nullptr, 0, nullptr}};
// "register = value" (the command table) and "register, value".
static const uint32_t kArgs_SET_REGISTER[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_REGISTER, CMD_ARG_VALUE, CMD_ARG_ALT, CMD_ARG_REGISTER, CMD_ARG_VALUE, 0};
static const CmdQualSlot kQuals_SHOW_REGISTER[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_REGISTER[] = {CMD_ARG_TEXT|CMD_ARG_OPTIONAL, 0};
static const CmdQualSlot kQuals_SET_RUNMODE[] = {{QUAL_TRACE, 0, 0}, {QUAL_REALTIME, 0, 0}, {QUAL_INTERNALTRACE, 0, 0}, {QUAL_EXTERNALTRACE, 0, 0}, {0, 0, 0}};
static const CmdQualSlot kQuals_SAVE[] = {{QUAL_ALIAS, 0, 0}, {QUAL_BINARY, 0, 0}, {QUAL_COVERAGE, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SAVE[] = {CMD_ARG_PATH, CMD_ARG_ADDRESS|CMD_ARG_RANGE, 0};
static const uint32_t kArgs_SAVE_ALIAS[] = {CMD_ARG_PATH, 0};
static const CmdQualVariant kVariants_SAVE[] = {{QUAL_ALIAS, 1, nullptr, 0, kArgs_SAVE_ALIAS}, {QUAL_COVERAGE, 1, nullptr, 0, kArgs_SAVE_ALIAS}, {0, 0, nullptr, 0, nullptr}};
static const uint32_t kArgs_SET_SBREAK[] = {CMD_ARG_TEXT|CMD_ARG_OPTIONAL, CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_T, CMD_ARG_INTEGER, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, 0};
static const CmdQualSlot kQuals_SET_SEQUENCE[] = {{QUAL_ON, 0, 0}, {QUAL_OFF, 0, 0}, {QUAL_CODE, 0, 1}, {QUAL_DATA, 0, 1}, {QUAL_ALL, 0, 1}, {0, 0, 0}};
static const uint32_t kArgs_SET_SEQUENCE[] = {CMD_ARG_REST, 0};
static const CmdQualSlot kQuals_SET_SOURCE[] = {{QUAL_DISPLAY, 0, 0}, {QUAL_NODISPLAY, 0, 0}, {0, 0, 0}};
static const CmdQualSlot kQuals_SET_STEP[] = {{QUAL_INSTRUCTION, 0, 0}, {QUAL_LINE, 0, 0}, {QUAL_AUTOMATIC, 0, 0}, {QUAL_INTO, 0, 1}, {QUAL_OVER, 0, 1}, {0, 0, 0}};
static const CmdQualSlot kQuals_STEP[] = {{QUAL_INSTRUCTION, 0, 0}, {QUAL_LINE, 0, 0}, {QUAL_AUTOMATIC, 0, 0}, {QUAL_INTO, 0, 1}, {QUAL_OVER, 0, 1}, {0, 0, 0}};
static const uint32_t kArgs_STEP[] = {CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, 0};
static const uint32_t kArgs_SYSTEMCALL[] = {CMD_ARG_REST, 0};
static const CmdQualSlot kQuals_SEARCH_TRACE[] = {{QUAL_ALL, 0, 0}, {QUAL_ONEFRAME, 0, 0}, {QUAL_CYCLE, 0, 1}, {QUAL_INSTRUCTION, 0, 1}, {QUAL_BYTE, 0, 2}, {QUAL_HALFWORD, 0, 2}, {QUAL_WORD, 0, 2}, {QUAL_READ, 0, 3}, {QUAL_WRITE, 0, 4}, {QUAL_CODE, 0, 5}, {0, 0, 0}};
static const uint32_t kArgs_SEARCH_TRACE[] = {CMD_ARG_DATA_ADDRESS|CMD_ARG_OPTIONAL, CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_F, CMD_ARG_DECIMAL, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, CMD_ARG_ALT, CMD_ARG_GROUP, 3, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_D, CMD_ARG_DATA_VALUE, CMD_ARG_KEYWORD_END, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_R, CMD_ARG_DECIMAL, CMD_ARG_KEYWORD_END, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_F, CMD_ARG_DECIMAL, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, 0};
static const CmdQualSlot kQuals_SET_TRACE[] = {{QUAL_BREAK, 0, 0}, {QUAL_NOBREAK, 0, 0}, {QUAL_STOP, 0, 0}, {QUAL_NOSTOP, 0, 0}, {QUAL_FULL, 0, 1}, {QUAL_TRIGGER, 0, 1}, {0, 0, 0}};
static const CmdQualSlot kQuals_SHOW_TRACE[] = {{QUAL_CYCLE, 0, 0}, {QUAL_INSTRUCTION, 0, 0}, {QUAL_SOURCE, 0, 0}, {QUAL_ONEFRAME, 0, 1}, {QUAL_FILE, 0, 2}, {QUAL_STATUS, 0, 3}, {QUAL_DATA, 0, 3}, {QUAL_APPEND, 0, 4}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_TRACE[] = {CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL|CMD_ARG_RANGE_DEC, 0};
static const uint32_t kArgs_SHOW_TRACE_STATUS[] = {CMD_ARG_NONE, 0};
static const CmdQualSlot kQuals_SHOW_TRACE_FILE[] = {{QUAL_CYCLE, 0, 0}, {QUAL_INSTRUCTION, 0, 0}, {QUAL_SOURCE, 0, 0}, {QUAL_FILE, 0, 2}, {QUAL_DATA, 0, 3}, {QUAL_APPEND, 0, 4}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_TRACE_FILE[] = {CMD_ARG_PATH|CMD_ARG_OPTIONAL, 0};
static const CmdQualVariant kVariants_SHOW_TRACE[] = {{QUAL_STATUS, 5, nullptr, 0, kArgs_SHOW_TRACE_STATUS}, {QUAL_FILE, 3, kQuals_SHOW_TRACE_FILE, 0, kArgs_SHOW_TRACE_FILE}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_CANCEL_TRACETRIGGER[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_TRACETRIGGER[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 4, 0};
static const CmdQualSlot kQuals_DISABLE_TRACETRIGGER[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_DISABLE_TRACETRIGGER[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 4, 0};
static const CmdQualSlot kQuals_ENABLE_TRACETRIGGER[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_ENABLE_TRACETRIGGER[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 4, 0};
static const CmdQualSlot kQuals_SET_TRACETRIGGER[] = {{QUAL_CODE, 0, 0}, {QUAL_READ, 0, 1}, {QUAL_WRITE, 0, 2}, {QUAL_ENABLETRACE, 0, 3}, {QUAL_DISABLETRACE, 0, 3}, {QUAL_BYTE, 0, 4}, {QUAL_HALFWORD, 0, 4}, {QUAL_WORD, 0, 4}, {QUAL_ANYTHING, 0, 4}, {0, 0, 0}};
static const uint32_t kArgs_SET_TRACETRIGGER[] = {CMD_ARG_ADDRESS, 0};
static const uint32_t kArgs_SET_TRACETRIGGER_READ[] = {CMD_ARG_DATA_ADDRESS, CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_D, CMD_ARG_DATA_VALUE, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, CMD_ARG_ALT, CMD_ARG_DATA_ADDRESS, CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_NOT_D, CMD_ARG_DATA_VALUE, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, 0};
static const uint32_t kArgs_SET_TRACETRIGGER_WRITE[] = {CMD_ARG_DATA_ADDRESS, CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_D, CMD_ARG_DATA_VALUE, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, CMD_ARG_ALT, CMD_ARG_DATA_ADDRESS, CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 1, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_NOT_D, CMD_ARG_DATA_VALUE, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, 0};
static const CmdQualVariant kVariants_SET_TRACETRIGGER[] = {{QUAL_READ, 4, nullptr, 0, kArgs_SET_TRACETRIGGER_READ}, {QUAL_WRITE, 4, nullptr, 0, kArgs_SET_TRACETRIGGER_WRITE}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SHOW_TRACETRIGGER[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_TRACETRIGGER[] = {CMD_ARG_DECIMAL|CMD_ARG_MAY_END|CMD_ARG_LIST, 4, 0};
static const CmdQualSlot kQuals_SET_TRIGGER[] = {{QUAL_BREAK, 0, 0}, {QUAL_NOBREAK, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SET_TTRACE[] = {CMD_ARG_INTEGER|CMD_ARG_OPTIONAL, 0};
static const CmdQualSlot kQuals_SHOW_TTRACE[] = {{QUAL_STATUS, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_TTRACE[] = {CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL|CMD_ARG_RANGE_DEC, 0};
static const uint32_t kArgs_SHOW_TTRACE_STATUS[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_SHOW_TTRACE[] = {{QUAL_STATUS, 1, nullptr, 0, kArgs_SHOW_TTRACE_STATUS}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_CANCEL_VARIABLE[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_VARIABLE[] = {CMD_ARG_NAME|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_CANCEL_VARIABLE_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_CANCEL_VARIABLE[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_VARIABLE_ALL}, {0, 0, nullptr, 0, nullptr}};
static const uint32_t kArgs_SET_VARIABLE[] = {CMD_ARG_SEPARATED, CMD_SEP_EQUALS, CMD_ARG_NAME, CMD_ARG_REST, 0};
static const CmdQualSlot kQuals_SHOW_VARIABLE[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_SHOW_VARIABLE[] = {CMD_ARG_NAME|CMD_ARG_MAY_END|CMD_ARG_LIST, 128, 0};
static const uint32_t kArgs_SHOW_VARIABLE_ALL[] = {CMD_ARG_NONE, 0};
static const CmdQualVariant kVariants_SHOW_VARIABLE[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_SHOW_VARIABLE_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_COPY_VECTOR[] = {{QUAL_ALL, 0, 0}, {QUAL_MINIMUM, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_COPY_VECTOR[] = {CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL, 0};
static const uint32_t kArgs_COPY_VECTOR_ALL[] = {CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL, CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL, 0};
static const uint32_t kArgs_COPY_VECTOR_MINIMUM[] = {CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL, CMD_ARG_ADDRESS|CMD_ARG_OPTIONAL, 0};
static const CmdQualVariant kVariants_COPY_VECTOR[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_COPY_VECTOR_ALL}, {QUAL_MINIMUM, 1, nullptr, 0, kArgs_COPY_VECTOR_MINIMUM}, {0, 0, nullptr, 0, nullptr}};
static const uint32_t kArgs_SET_VECTOR[] = {CMD_ARG_DECIMAL, CMD_ARG_ADDRESS, 0};
static const uint32_t kArgs_SHOW_VECTOR[] = {CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL|CMD_ARG_RANGE_DEC, 0};
static const CmdQualSlot kQuals_CANCEL_WATCH[] = {{QUAL_ALL, 0, 0}, {0, 0, 0}};
static const uint32_t kArgs_CANCEL_WATCH[] = {CMD_ARG_TEXT, CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, 0};
static const uint32_t kArgs_CANCEL_WATCH_ALL[] = {CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, 0};
static const CmdQualVariant kVariants_CANCEL_WATCH[] = {{QUAL_ALL, 1, nullptr, 0, kArgs_CANCEL_WATCH_ALL}, {0, 0, nullptr, 0, nullptr}};
static const CmdQualSlot kQuals_SET_WATCH[] = {{QUAL_BINARY, 0, 0}, {QUAL_OCTAL, 0, 0}, {QUAL_DECIMAL, 0, 0}, {QUAL_HEXADECIMAL, 0, 0}, {QUAL_AUTOMATIC, 0, 1}, {QUAL_C, 0, 1}, {QUAL_ASSEMBLER, 0, 1}, {QUAL_BYTE, 0, 2}, {QUAL_HALFWORD, 0, 2}, {QUAL_WORD, 0, 2}, {QUAL_DWORD, 0, 2}, {QUAL_SINGLE, 0, 2}, {QUAL_DOUBLE, 0, 2}, {QUAL_MONITORING, 0, 3}, {QUAL_NOMONITORING, 0, 3}, {0, 0, 0}};
static const uint32_t kArgs_SET_WATCH[] = {CMD_ARG_TEXT, CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, CMD_ARG_DECIMAL|CMD_ARG_OPTIONAL, 0};
static const uint32_t kArgs_SET_XBREAK[] = {CMD_ARG_GROUP|CMD_ARG_OPTIONAL, 2, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_ST, CMD_ARG_INTEGER, CMD_ARG_KEYWORD_END, CMD_ARG_KEYWORD, CMD_ARG_KEYWORD_MARK, CMD_SEP_EQUALS, CMD_KW_DT, CMD_ARG_INTEGER, CMD_ARG_KEYWORD_END, CMD_ARG_GROUP_END, 0};

const CmdKeyword kVerbTable[] = {
  {"#", 0},
  {"ALIAS", VERB_ALIAS},
  {"ALIGNMENTBREAK", VERB_ALIGNMENTBREAK},
  {"ASSEMBLE", VERB_ASSEMBLE},
  {"BATCH", VERB_BATCH},
  {"BREAK", VERB_BREAK},
  {"BREAKCONDITION", VERB_BREAKCONDITION},
  {"CALL", VERB_CALL},
  {"CALLS", VERB_CALLS},
  {"CANCEL", VERB_CANCEL},
  {"CLEAR", VERB_CLEAR},
  {"CMD", VERB_CMD},
  {"CODEEVENT", VERB_CODEEVENT},
  {"COMPARE", VERB_COMPARE},
  {"COPY", VERB_COPY},
  {"DATABREAK", VERB_DATABREAK},
  {"DATAEVENT", VERB_DATAEVENT},
  {"DATATRACEAREA", VERB_DATATRACEAREA},
  {"DETAILTRACE", VERB_DETAILTRACE},
  {"DISABLE", VERB_DISABLE},
  {"DISASSEMBLE", VERB_DISASSEMBLE},
  {"DOWN", VERB_DOWN},
  {"DUMP", VERB_DUMP},
  {"ENABLE", VERB_ENABLE},
  {"ENTER", VERB_ENTER},
  {"EVENT", VERB_EVENT},
  {"EXAMINE", VERB_EXAMINE},
  {"EXIT", VERB_EXIT},
  {"EXTERNALMEMORY", VERB_EXTERNALMEMORY},
  {"FILL", VERB_FILL},
  {"GO", VERB_GO},
  {"INITIALIZE", VERB_INITIALIZE},
  {"INPORT", VERB_INPORT},
  {"INTERRUPT", VERB_INTERRUPT},
  {"LIST", VERB_LIST},
  {"LOAD", VERB_LOAD},
  {"LOGGING", VERB_LOGGING},
  {"MAP", VERB_MAP},
  {"MEMORY", VERB_MEMORY},
  {"MODE", VERB_MODE},
  {"MOVE", VERB_MOVE},
  {"OBJECT", VERB_OBJECT},
  {"OUTPORT", VERB_OUTPORT},
  {"OUTPUT", VERB_OUTPUT},
  {"PATH", VERB_PATH},
  {"PERFORMANCE", VERB_PERFORMANCE},
  {"PRINTF", VERB_PRINTF},
  {"QUIT", VERB_QUIT},
  {"RADIX", VERB_RADIX},
  {"REGISTER", VERB_REGISTER},
  {"RESET", VERB_RESET},
  {"RUNMODE", VERB_RUNMODE},
  {"SAVE", VERB_SAVE},
  {"SBREAK", VERB_SBREAK},
  {"SCOPE", VERB_SCOPE},
  {"SEARCH", VERB_SEARCH},
  {"SEQUENCE", VERB_SEQUENCE},
  {"SET", VERB_SET},
  {"SHOW", VERB_SHOW},
  {"SOURCE", VERB_SOURCE},
  {"STATUS", VERB_STATUS},
  {"STEP", VERB_STEP},
  {"SYSTEM", VERB_SYSTEM},
  {"SYSTEMCALL", VERB_SYSTEMCALL},
  {"TIMER", VERB_TIMER},
  {"TRACE", VERB_TRACE},
  {"TRACETRIGGER", VERB_TRACETRIGGER},
  {"TRIGGER", VERB_TRIGGER},
  {"TTRACE", VERB_TTRACE},
  {"UP", VERB_UP},
  {"VARIABLE", VERB_VARIABLE},
  {"VECTOR", VERB_VECTOR},
  {"VERIFYMODE", VERB_VERIFYMODE},
  {"WATCH", VERB_WATCH},
  {"WATCHDOG", VERB_WATCHDOG},
  {"XBREAK", VERB_XBREAK},
  {"RAMCHECK", VERB_RAMCHECK},
  {"", 0},
};

const CmdKeyword kQualifierTable[] = {
  {"ADDRESS", QUAL_ADDRESS},
  {"ALIAS", QUAL_ALIAS},
  {"ALL", QUAL_ALL},
  {"ALM", QUAL_ALM},
  {"ANYTHING", QUAL_ANYTHING},
  {"APPEND", QUAL_APPEND},
  {"ASCII", QUAL_ASCII},
  {"ASK", QUAL_ASK},
  {"ASSEMBLER", QUAL_ASSEMBLER},
  {"AUTOMATIC", QUAL_AUTOMATIC},
  {"BINARY", QUAL_BINARY},
  {"BIT", QUAL_BIT},
  {"BREAK", QUAL_BREAK},
  {"BREAKCONDITION", QUAL_BREAKCONDITION},
  {"BYTE", QUAL_BYTE},
  {"CODE", QUAL_CODE},
  {"COMMAND", QUAL_COMMAND},
  {"CONFIG", QUAL_CONFIG},
  {"COUNT", QUAL_COUNT},
  {"COVERAGE", QUAL_COVERAGE},
  {"C", QUAL_C},
  {"CSV", QUAL_CSV},
  {"CYC", QUAL_CYC},
  {"CYCLE", QUAL_CYCLE},
  {"DATA", QUAL_DATA},
  {"DATAWATCH", QUAL_DATAWATCH},
  {"DEBUG", QUAL_DEBUG},
  {"DECIMAL", QUAL_DECIMAL},
  {"DETAIL", QUAL_DETAIL},
  {"DISPLAY", QUAL_DISPLAY},
  {"DISABLETRACE", QUAL_DISABLETRACE},
  {"DOUBLE", QUAL_DOUBLE},
  {"DWORD", QUAL_DWORD},
  {"ENABLETRACE", QUAL_ENABLETRACE},
  {"EQ", QUAL_EQ},
  {"EXPANSION", QUAL_EXPANSION},
  {"EXTERNALTRACE", QUAL_EXTERNALTRACE},
  {"FILE", QUAL_FILE},
  {"FLG", QUAL_FLG},
  {"FULL", QUAL_FULL},
  {"GENERAL", QUAL_GENERAL},
  {"HALFWORD", QUAL_HALFWORD},
  {"HARD", QUAL_HARD},
  {"HEXADECIMAL", QUAL_HEXADECIMAL},
  {"ICON", QUAL_ICON},
  {"INACCESSIBLE", QUAL_INACCESSIBLE},
  {"INSTRUCTION", QUAL_INSTRUCTION},
  {"INTERNALTRACE", QUAL_INTERNALTRACE},
  {"INTERVAL", QUAL_INTERVAL},
  {"INTO", QUAL_INTO},
  {"LINE", QUAL_LINE},
  {"LOST", QUAL_LOST},
  {"MANUAL", QUAL_MANUAL},
  {"MBX", QUAL_MBX},
  {"MINIMUM", QUAL_MINIMUM},
  {"MONITORING", QUAL_MONITORING},
  {"MODULE", QUAL_MODULE},
  {"MPF", QUAL_MPF},
  {"MPL", QUAL_MPL},
  {"MULTI", QUAL_MULTI},
  {"NE", QUAL_NE},
  {"NOASK", QUAL_NOASK},
  {"NOBREAK", QUAL_NOBREAK},
  {"NODISPLAY", QUAL_NODISPLAY},
  {"NOICON", QUAL_NOICON},
  {"NOLOST", QUAL_NOLOST},
  {"NOMONITORING", QUAL_NOMONITORING},
  {"NORMAL", QUAL_NORMAL},
  {"OBJECT", QUAL_OBJECT},
  {"OCTAL", QUAL_OCTAL},
  {"OFF", QUAL_OFF},
  {"ON", QUAL_ON},
  {"ONDEMAND", QUAL_ONDEMAND},
  {"ONEFRAME", QUAL_ONEFRAME},
  {"OPEN", QUAL_OPEN},
  {"OVER", QUAL_OVER},
  {"PERFORMANCE", QUAL_PERFORMANCE},
  {"RAM", QUAL_RAM},
  {"RDYQ", QUAL_RDYQ},
  {"READ", QUAL_READ},
  {"REALTIME", QUAL_REALTIME},
  {"REGISTERINDIRECT", QUAL_REGISTERINDIRECT},
  {"RETURN", QUAL_RETURN},
  {"ROM", QUAL_ROM},
  {"SEM", QUAL_SEM},
  {"SINGLE", QUAL_SINGLE},
  {"SOFT", QUAL_SOFT},
  {"SOURCE", QUAL_SOURCE},
  {"STATUS", QUAL_STATUS},
  {"STRING", QUAL_STRING},
  {"TIME", QUAL_TIME},
  {"TMHQ", QUAL_TMHQ},
  {"TMOOQ", QUAL_TMOOQ},
  {"TMOQ", QUAL_TMOQ},
  {"TOTAL", QUAL_TOTAL},
  {"TRACE", QUAL_TRACE},
  {"TRIGGER", QUAL_TRIGGER},
  {"TSK", QUAL_TSK},
  {"UNEXPANSION", QUAL_UNEXPANSION},
  {"WORD", QUAL_WORD},
  {"WRITE", QUAL_WRITE},
  {"FILE", QUAL_FILE},
  {"STOP", QUAL_STOP},
  {"NOSTOP", QUAL_NOSTOP},
  {"VELTRIX", QUAL_VELTRIX},
  {"CSV", QUAL_CSV},
  {"SAMPLING", QUAL_SAMPLING},
  {"LOGNAME", QUAL_LOGNAME},
  {"", 0},
};

const CmdIdEntry kIdTable[] = {
  {CMD_CANCEL_ALIAS, VERB_ALIAS, VERB_CANCEL},
  {CMD_SET_ALIAS, VERB_ALIAS, VERB_SET},
  {CMD_SHOW_ALIAS, VERB_ALIAS, VERB_SHOW},
  {CMD_DISABLE_ALIGNMENTBREAK, VERB_ALIGNMENTBREAK, VERB_DISABLE},
  {CMD_ENABLE_ALIGNMENTBREAK, VERB_ALIGNMENTBREAK, VERB_ENABLE},
  {CMD_SHOW_ALIGNMENTBREAK, VERB_ALIGNMENTBREAK, VERB_SHOW},
  {CMD_ASSEMBLE, VERB_ASSEMBLE, 0},
  {CMD_BATCH, VERB_BATCH, 0},
  {CMD_CANCEL_BREAK, VERB_BREAK, VERB_CANCEL},
  {CMD_DISABLE_BREAK, VERB_BREAK, VERB_DISABLE},
  {CMD_ENABLE_BREAK, VERB_BREAK, VERB_ENABLE},
  {CMD_SET_BREAK, VERB_BREAK, VERB_SET},
  {CMD_SHOW_BREAK, VERB_BREAK, VERB_SHOW},
  {CMD_SET_BREAKCONDITION, VERB_BREAKCONDITION, VERB_SET},
  {CMD_SHOW_BREAKCONDITION, VERB_BREAKCONDITION, VERB_SHOW},
  {CMD_CALL, VERB_CALL, 0},
  {CMD_CLEAR_CALL, VERB_CALL, VERB_CLEAR},
  {CMD_SHOW_CALLS, VERB_CALLS, VERB_SHOW},
  {CMD_CMD, VERB_CMD, 0},
  {CMD_CANCEL_CODEEVENT, VERB_CODEEVENT, VERB_CANCEL},
  {CMD_DISABLE_CODEEVENT, VERB_CODEEVENT, VERB_DISABLE},
  {CMD_ENABLE_CODEEVENT, VERB_CODEEVENT, VERB_ENABLE},
  {CMD_SET_CODEEVENT, VERB_CODEEVENT, VERB_SET},
  {CMD_SHOW_CODEEVENT, VERB_CODEEVENT, VERB_SHOW},
  {CMD_COMPARE, VERB_COMPARE, 0},
  {CMD_CANCEL_DATABREAK, VERB_DATABREAK, VERB_CANCEL},
  {CMD_DISABLE_DATABREAK, VERB_DATABREAK, VERB_DISABLE},
  {CMD_ENABLE_DATABREAK, VERB_DATABREAK, VERB_ENABLE},
  {CMD_SET_DATABREAK, VERB_DATABREAK, VERB_SET},
  {CMD_SHOW_DATABREAK, VERB_DATABREAK, VERB_SHOW},
  {CMD_CANCEL_DATAEVENT, VERB_DATAEVENT, VERB_CANCEL},
  {CMD_DISABLE_DATAEVENT, VERB_DATAEVENT, VERB_DISABLE},
  {CMD_ENABLE_DATAEVENT, VERB_DATAEVENT, VERB_ENABLE},
  {CMD_SET_DATAEVENT, VERB_DATAEVENT, VERB_SET},
  {CMD_SHOW_DATAEVENT, VERB_DATAEVENT, VERB_SHOW},
  {CMD_CANCEL_DATATRACEAREA, VERB_DATATRACEAREA, VERB_CANCEL},
  {CMD_SET_DATATRACEAREA, VERB_DATATRACEAREA, VERB_SET},
  {CMD_SHOW_DATATRACEAREA, VERB_DATATRACEAREA, VERB_SHOW},
  {CMD_SHOW_DETAILTRACE, VERB_DETAILTRACE, VERB_SHOW},
  {CMD_DISASSEMBLE, VERB_DISASSEMBLE, 0},
  {CMD_DOWN, VERB_DOWN, 0},
  {CMD_DUMP, VERB_DUMP, 0},
  {CMD_ENTER, VERB_ENTER, 0},
  {CMD_CANCEL_EVENT, VERB_EVENT, VERB_CANCEL},
  {CMD_DISABLE_EVENT, VERB_EVENT, VERB_DISABLE},
  {CMD_ENABLE_EVENT, VERB_EVENT, VERB_ENABLE},
  {CMD_SET_EVENT, VERB_EVENT, VERB_SET},
  {CMD_SHOW_EVENT, VERB_EVENT, VERB_SHOW},
  {CMD_EXAMINE, VERB_EXAMINE, 0},
  {CMD_EXIT, VERB_EXIT, 0},
  {CMD_DISABLE_EXTERNALMEMORY, VERB_EXTERNALMEMORY, VERB_DISABLE},
  {CMD_ENABLE_EXTERNALMEMORY, VERB_EXTERNALMEMORY, VERB_ENABLE},
  {CMD_SET_EXTERNALMEMORY, VERB_EXTERNALMEMORY, VERB_SET},
  {CMD_SHOW_EXTERNALMEMORY, VERB_EXTERNALMEMORY, VERB_SHOW},
  {CMD_FILL, VERB_FILL, 0},
  {CMD_GO, VERB_GO, 0},
  {CMD_INITIALIZE, VERB_INITIALIZE, 0},
  {CMD_CANCEL_INPORT, VERB_INPORT, VERB_CANCEL},
  {CMD_SET_INPORT, VERB_INPORT, VERB_SET},
  {CMD_SHOW_INPORT, VERB_INPORT, VERB_SHOW},
  {CMD_CANCEL_INTERRUPT, VERB_INTERRUPT, VERB_CANCEL},
  {CMD_SET_INTERRUPT, VERB_INTERRUPT, VERB_SET},
  {CMD_SHOW_INTERRUPT, VERB_INTERRUPT, VERB_SHOW},
  {CMD_LIST, VERB_LIST, 0},
  {CMD_LOAD, VERB_LOAD, 0},
  {CMD_CANCEL_LOGGING, VERB_LOGGING, VERB_CANCEL},
  {CMD_DISABLE_LOGGING, VERB_LOGGING, VERB_DISABLE},
  {CMD_ENABLE_LOGGING, VERB_LOGGING, VERB_ENABLE},
  {CMD_SET_LOGGING, VERB_LOGGING, VERB_SET},
  {CMD_SHOW_LOGGING, VERB_LOGGING, VERB_SHOW},
  {CMD_CANCEL_MAP, VERB_MAP, VERB_CANCEL},
  {CMD_DISABLE_MAP, VERB_MAP, VERB_DISABLE},
  {CMD_ENABLE_MAP, VERB_MAP, VERB_ENABLE},
  {CMD_SET_MAP, VERB_MAP, VERB_SET},
  {CMD_SHOW_MAP, VERB_MAP, VERB_SHOW},
  {CMD_SEARCH_MEMORY, VERB_MEMORY, VERB_SEARCH},
  {CMD_SET_MEMORY, VERB_MEMORY, VERB_SET},
  {CMD_SHOW_MEMORY, VERB_MEMORY, VERB_SHOW},
  {CMD_SET_MODE, VERB_MODE, VERB_SET},
  {CMD_SHOW_MODE, VERB_MODE, VERB_SHOW},
  {CMD_MOVE, VERB_MOVE, 0},
  {CMD_SHOW_OBJECT, VERB_OBJECT, VERB_SHOW},
  {CMD_CANCEL_OUTPORT, VERB_OUTPORT, VERB_CANCEL},
  {CMD_SET_OUTPORT, VERB_OUTPORT, VERB_SET},
  {CMD_SHOW_OUTPORT, VERB_OUTPORT, VERB_SHOW},
  {CMD_SET_OUTPUT, VERB_OUTPUT, VERB_SET},
  {CMD_SHOW_OUTPUT, VERB_OUTPUT, VERB_SHOW},
  {CMD_SET_PATH, VERB_PATH, VERB_SET},
  {CMD_SHOW_PATH, VERB_PATH, VERB_SHOW},
  {CMD_CLEAR_PERFORMANCE, VERB_PERFORMANCE, VERB_CLEAR},
  {CMD_SET_PERFORMANCE, VERB_PERFORMANCE, VERB_SET},
  {CMD_SHOW_PERFORMANCE, VERB_PERFORMANCE, VERB_SHOW},
  {CMD_PRINTF, VERB_PRINTF, 0},
  {CMD_QUIT, VERB_QUIT, 0},
  {CMD_SET_RADIX, VERB_RADIX, VERB_SET},
  {CMD_SHOW_RADIX, VERB_RADIX, VERB_SHOW},
  {CMD_CANCEL_RAMCHECK, VERB_RAMCHECK, VERB_CANCEL},
  {CMD_DISABLE_RAMCHECK, VERB_RAMCHECK, VERB_DISABLE},
  {CMD_ENABLE_RAMCHECK, VERB_RAMCHECK, VERB_ENABLE},
  {CMD_SET_RAMCHECK, VERB_RAMCHECK, VERB_SET},
  {CMD_SHOW_RAMCHECK, VERB_RAMCHECK, VERB_SHOW},
  {CMD_SET_REGISTER, VERB_REGISTER, VERB_SET},
  {CMD_SHOW_REGISTER, VERB_REGISTER, VERB_SHOW},
  {CMD_RESET, VERB_RESET, 0},
  {CMD_SET_RUNMODE, VERB_RUNMODE, VERB_SET},
  {CMD_SHOW_RUNMODE, VERB_RUNMODE, VERB_SHOW},
  {CMD_SAVE, VERB_SAVE, 0},
  {CMD_CANCEL_SBREAK, VERB_SBREAK, VERB_CANCEL},
  {CMD_SET_SBREAK, VERB_SBREAK, VERB_SET},
  {CMD_SHOW_SBREAK, VERB_SBREAK, VERB_SHOW},
  {CMD_SHOW_SCOPE, VERB_SCOPE, VERB_SHOW},
  {CMD_CANCEL_SEQUENCE, VERB_SEQUENCE, VERB_CANCEL},
  {CMD_DISABLE_SEQUENCE, VERB_SEQUENCE, VERB_DISABLE},
  {CMD_ENABLE_SEQUENCE, VERB_SEQUENCE, VERB_ENABLE},
  {CMD_SET_SEQUENCE, VERB_SEQUENCE, VERB_SET},
  {CMD_SHOW_SEQUENCE, VERB_SEQUENCE, VERB_SHOW},
  {CMD_SET_SOURCE, VERB_SOURCE, VERB_SET},
  {CMD_SHOW_SOURCE, VERB_SOURCE, VERB_SHOW},
  {CMD_SHOW_STATUS, VERB_STATUS, VERB_SHOW},
  {CMD_SET_STEP, VERB_STEP, VERB_SET},
  {CMD_SHOW_STEP, VERB_STEP, VERB_SHOW},
  {CMD_STEP, VERB_STEP, 0},
  {CMD_SHOW_SYSTEM, VERB_SYSTEM, VERB_SHOW},
  {CMD_SYSTEMCALL, VERB_SYSTEMCALL, 0},
  {CMD_CLEAR_TIMER, VERB_TIMER, VERB_CLEAR},
  {CMD_SHOW_TIMER, VERB_TIMER, VERB_SHOW},
  {CMD_CLEAR_TRACE, VERB_TRACE, VERB_CLEAR},
  {CMD_DISABLE_TRACE, VERB_TRACE, VERB_DISABLE},
  {CMD_ENABLE_TRACE, VERB_TRACE, VERB_ENABLE},
  {CMD_SEARCH_TRACE, VERB_TRACE, VERB_SEARCH},
  {CMD_SET_TRACE, VERB_TRACE, VERB_SET},
  {CMD_SHOW_TRACE, VERB_TRACE, VERB_SHOW},
  {CMD_CANCEL_TRACETRIGGER, VERB_TRACETRIGGER, VERB_CANCEL},
  {CMD_DISABLE_TRACETRIGGER, VERB_TRACETRIGGER, VERB_DISABLE},
  {CMD_ENABLE_TRACETRIGGER, VERB_TRACETRIGGER, VERB_ENABLE},
  {CMD_SET_TRACETRIGGER, VERB_TRACETRIGGER, VERB_SET},
  {CMD_SHOW_TRACETRIGGER, VERB_TRACETRIGGER, VERB_SHOW},
  {CMD_SET_TRIGGER, VERB_TRIGGER, VERB_SET},
  {CMD_SHOW_TRIGGER, VERB_TRIGGER, VERB_SHOW},
  {CMD_CLEAR_TTRACE, VERB_TTRACE, VERB_CLEAR},
  {CMD_DISABLE_TTRACE, VERB_TTRACE, VERB_DISABLE},
  {CMD_ENABLE_TTRACE, VERB_TTRACE, VERB_ENABLE},
  {CMD_SET_TTRACE, VERB_TTRACE, VERB_SET},
  {CMD_SHOW_TTRACE, VERB_TTRACE, VERB_SHOW},
  {CMD_UP, VERB_UP, 0},
  {CMD_CANCEL_VARIABLE, VERB_VARIABLE, VERB_CANCEL},
  {CMD_SET_VARIABLE, VERB_VARIABLE, VERB_SET},
  {CMD_SHOW_VARIABLE, VERB_VARIABLE, VERB_SHOW},
  {CMD_COPY_VECTOR, VERB_VECTOR, VERB_COPY},
  {CMD_SET_VECTOR, VERB_VECTOR, VERB_SET},
  {CMD_SHOW_VECTOR, VERB_VECTOR, VERB_SHOW},
  {CMD_DISABLE_VERIFYMODE, VERB_VERIFYMODE, VERB_DISABLE},
  {CMD_ENABLE_VERIFYMODE, VERB_VERIFYMODE, VERB_ENABLE},
  {CMD_SHOW_VERIFYMODE, VERB_VERIFYMODE, VERB_SHOW},
  {CMD_CANCEL_WATCH, VERB_WATCH, VERB_CANCEL},
  {CMD_SET_WATCH, VERB_WATCH, VERB_SET},
  {CMD_DISABLE_WATCHDOG, VERB_WATCHDOG, VERB_DISABLE},
  {CMD_ENABLE_WATCHDOG, VERB_WATCHDOG, VERB_ENABLE},
  {CMD_SHOW_WATCHDOG, VERB_WATCHDOG, VERB_SHOW},
  {CMD_CANCEL_XBREAK, VERB_XBREAK, VERB_CANCEL},
  {CMD_SET_XBREAK, VERB_XBREAK, VERB_SET},
  {CMD_SHOW_XBREAK, VERB_XBREAK, VERB_SHOW},
  {0, 0, 0},
};

const CmdSyntaxEntry kSyntaxTable[] = {
  {CMD_CANCEL_ALIAS, 1, kQuals_CANCEL_ALIAS, kVariants_CANCEL_ALIAS, kArgs_CANCEL_ALIAS},
  {CMD_SET_ALIAS, 0, nullptr, nullptr, kArgs_SET_ALIAS},
  {CMD_SHOW_ALIAS, 0, nullptr, nullptr, nullptr},
  {CMD_DISABLE_ALIGNMENTBREAK, 2, kQuals_DISABLE_ALIGNMENTBREAK, nullptr, nullptr},
  {CMD_ENABLE_ALIGNMENTBREAK, 2, kQuals_ENABLE_ALIGNMENTBREAK, nullptr, nullptr},
  {CMD_SHOW_ALIGNMENTBREAK, 0, nullptr, nullptr, nullptr},
  {CMD_ASSEMBLE, 0, nullptr, nullptr, kArgs_ASSEMBLE},
  {CMD_BATCH, 1, kQuals_BATCH, nullptr, kArgs_BATCH},
  {CMD_CANCEL_BREAK, 1, kQuals_CANCEL_BREAK, kVariants_CANCEL_BREAK, kArgs_CANCEL_BREAK},
  {CMD_DISABLE_BREAK, 1, kQuals_DISABLE_BREAK, kVariants_DISABLE_BREAK, kArgs_DISABLE_BREAK},
  {CMD_ENABLE_BREAK, 1, kQuals_ENABLE_BREAK, kVariants_ENABLE_BREAK, kArgs_ENABLE_BREAK},
  {CMD_SET_BREAK, 4, kQuals_SET_BREAK, kVariants_SET_BREAK, kArgs_SET_BREAK},
  {CMD_SHOW_BREAK, 1, kQuals_SHOW_BREAK, kVariants_SHOW_BREAK, kArgs_SHOW_BREAK},
  {CMD_SET_BREAKCONDITION, 4, kQuals_SET_BREAKCONDITION, kVariants_SET_BREAKCONDITION, kArgs_SET_BREAKCONDITION},
  {CMD_SHOW_BREAKCONDITION, 0, nullptr, nullptr, nullptr},
  {CMD_CALL, 1, kQuals_CALL, nullptr, kArgs_CALL},
  {CMD_CLEAR_CALL, 0, nullptr, nullptr, nullptr},
  {CMD_SHOW_CALLS, 0, nullptr, nullptr, kArgs_SHOW_CALLS},
  {CMD_CMD, 0, nullptr, nullptr, kArgs_CMD},
  {CMD_CANCEL_CODEEVENT, 1, kQuals_CANCEL_CODEEVENT, kVariants_CANCEL_CODEEVENT, kArgs_CANCEL_CODEEVENT},
  {CMD_DISABLE_CODEEVENT, 1, kQuals_DISABLE_CODEEVENT, kVariants_DISABLE_CODEEVENT, kArgs_DISABLE_CODEEVENT},
  {CMD_ENABLE_CODEEVENT, 1, kQuals_ENABLE_CODEEVENT, kVariants_ENABLE_CODEEVENT, kArgs_ENABLE_CODEEVENT},
  {CMD_SET_CODEEVENT, 1, kQuals_SET_CODEEVENT, nullptr, kArgs_SET_CODEEVENT},
  {CMD_SHOW_CODEEVENT, 1, kQuals_SHOW_CODEEVENT, kVariants_SHOW_CODEEVENT, kArgs_SHOW_CODEEVENT},
  {CMD_COMPARE, 0, nullptr, nullptr, kArgs_COMPARE},
  {CMD_CANCEL_DATABREAK, 1, kQuals_CANCEL_DATABREAK, kVariants_CANCEL_DATABREAK, kArgs_CANCEL_DATABREAK},
  {CMD_DISABLE_DATABREAK, 1, kQuals_DISABLE_DATABREAK, kVariants_DISABLE_DATABREAK, kArgs_DISABLE_DATABREAK},
  {CMD_ENABLE_DATABREAK, 1, kQuals_ENABLE_DATABREAK, kVariants_ENABLE_DATABREAK, kArgs_ENABLE_DATABREAK},
  {CMD_SET_DATABREAK, 2, kQuals_SET_DATABREAK, nullptr, kArgs_SET_DATABREAK},
  {CMD_SHOW_DATABREAK, 1, kQuals_SHOW_DATABREAK, kVariants_SHOW_DATABREAK, kArgs_SHOW_DATABREAK},
  {CMD_CANCEL_DATAEVENT, 1, kQuals_CANCEL_DATAEVENT, kVariants_CANCEL_DATAEVENT, kArgs_CANCEL_DATAEVENT},
  {CMD_DISABLE_DATAEVENT, 1, kQuals_DISABLE_DATAEVENT, kVariants_DISABLE_DATAEVENT, kArgs_DISABLE_DATAEVENT},
  {CMD_ENABLE_DATAEVENT, 1, kQuals_ENABLE_DATAEVENT, kVariants_ENABLE_DATAEVENT, kArgs_ENABLE_DATAEVENT},
  {CMD_SET_DATAEVENT, 4, kQuals_SET_DATAEVENT, nullptr, kArgs_SET_DATAEVENT},
  {CMD_SHOW_DATAEVENT, 1, kQuals_SHOW_DATAEVENT, kVariants_SHOW_DATAEVENT, kArgs_SHOW_DATAEVENT},
  {CMD_CANCEL_DATATRACEAREA, 0, nullptr, nullptr, nullptr},
  {CMD_SET_DATATRACEAREA, 3, kQuals_SET_DATATRACEAREA, nullptr, kArgs_SET_DATATRACEAREA},
  {CMD_SHOW_DATATRACEAREA, 0, nullptr, nullptr, nullptr},
  {CMD_SHOW_DETAILTRACE, 3, kQuals_SHOW_DETAILTRACE, nullptr, kArgs_SHOW_DETAILTRACE},
  {CMD_DISASSEMBLE, 0, nullptr, nullptr, kArgs_DISASSEMBLE},
  {CMD_DOWN, 0, nullptr, nullptr, nullptr},
  {CMD_DUMP, 1, kQuals_DUMP, nullptr, kArgs_DUMP},
  {CMD_ENTER, 1, kQuals_ENTER, nullptr, kArgs_ENTER},
  {CMD_CANCEL_EVENT, 1, kQuals_CANCEL_EVENT, kVariants_CANCEL_EVENT, kArgs_CANCEL_EVENT},
  {CMD_DISABLE_EVENT, 1, kQuals_DISABLE_EVENT, kVariants_DISABLE_EVENT, kArgs_DISABLE_EVENT},
  {CMD_ENABLE_EVENT, 1, kQuals_ENABLE_EVENT, kVariants_ENABLE_EVENT, kArgs_ENABLE_EVENT},
  {CMD_SET_EVENT, 3, kQuals_SET_EVENT, nullptr, kArgs_SET_EVENT},
  {CMD_SHOW_EVENT, 1, kQuals_SHOW_EVENT, nullptr, kArgs_SHOW_EVENT},
  {CMD_EXAMINE, 2, kQuals_EXAMINE, nullptr, kArgs_EXAMINE},
  {CMD_EXIT, 1, kQuals_EXIT, nullptr, nullptr},
  {CMD_DISABLE_EXTERNALMEMORY, 0, nullptr, nullptr, nullptr},
  {CMD_ENABLE_EXTERNALMEMORY, 0, nullptr, nullptr, nullptr},
  {CMD_SET_EXTERNALMEMORY, 2, kQuals_SET_EXTERNALMEMORY, nullptr, kArgs_SET_EXTERNALMEMORY},
  {CMD_SHOW_EXTERNALMEMORY, 0, nullptr, nullptr, nullptr},
  {CMD_FILL, 1, kQuals_FILL, kVariants_FILL, kArgs_FILL},
  {CMD_GO, 1, kQuals_GO, kVariants_GO, kArgs_GO},
  {CMD_INITIALIZE, 1, kQuals_INITIALIZE, nullptr, kArgs_INITIALIZE},
  {CMD_CANCEL_INPORT, 1, kQuals_CANCEL_INPORT, kVariants_CANCEL_INPORT, kArgs_CANCEL_INPORT},
  {CMD_SET_INPORT, 2, kQuals_SET_INPORT, nullptr, kArgs_SET_INPORT},
  {CMD_SHOW_INPORT, 0, nullptr, nullptr, nullptr},
  {CMD_CANCEL_INTERRUPT, 1, kQuals_CANCEL_INTERRUPT, kVariants_CANCEL_INTERRUPT, kArgs_CANCEL_INTERRUPT},
  {CMD_SET_INTERRUPT, 1, kQuals_SET_INTERRUPT, nullptr, kArgs_SET_INTERRUPT},
  {CMD_SHOW_INTERRUPT, 0, nullptr, nullptr, nullptr},
  {CMD_LIST, 0, nullptr, nullptr, kArgs_LIST},
  {CMD_LOAD, 4, kQuals_LOAD, kVariants_LOAD, kArgs_LOAD},
  {CMD_CANCEL_LOGGING, 0, nullptr, nullptr, nullptr},
  {CMD_DISABLE_LOGGING, 0, nullptr, nullptr, nullptr},
  {CMD_ENABLE_LOGGING, 0, nullptr, nullptr, nullptr},
  {CMD_SET_LOGGING, 2, kQuals_SET_LOGGING, nullptr, kArgs_SET_LOGGING},
  {CMD_SHOW_LOGGING, 0, nullptr, nullptr, nullptr},
  {CMD_CANCEL_MAP, 2, kQuals_CANCEL_MAP, kVariants_CANCEL_MAP, kArgs_CANCEL_MAP},
  {CMD_DISABLE_MAP, 1, kQuals_DISABLE_MAP, nullptr, kArgs_DISABLE_MAP},
  {CMD_ENABLE_MAP, 1, kQuals_ENABLE_MAP, nullptr, kArgs_ENABLE_MAP},
  {CMD_SET_MAP, 4, kQuals_SET_MAP, nullptr, kArgs_SET_MAP},
  {CMD_SHOW_MAP, 1, kQuals_SHOW_MAP, nullptr, nullptr},
  {CMD_SEARCH_MEMORY, 1, kQuals_SEARCH_MEMORY, kVariants_SEARCH_MEMORY, kArgs_SEARCH_MEMORY},
  {CMD_SET_MEMORY, 1, kQuals_SET_MEMORY, kVariants_SET_MEMORY, kArgs_SET_MEMORY},
  {CMD_SHOW_MEMORY, 2, kQuals_SHOW_MEMORY, kVariants_SHOW_MEMORY, kArgs_SHOW_MEMORY},
  {CMD_SET_MODE, 1, kQuals_SET_MODE, nullptr, kArgs_SET_MODE},
  {CMD_SHOW_MODE, 0, nullptr, nullptr, nullptr},
  {CMD_MOVE, 0, nullptr, nullptr, kArgs_MOVE},
  {CMD_SHOW_OBJECT, 1, kQuals_SHOW_OBJECT, nullptr, kArgs_SHOW_OBJECT},
  {CMD_CANCEL_OUTPORT, 1, kQuals_CANCEL_OUTPORT, kVariants_CANCEL_OUTPORT, kArgs_CANCEL_OUTPORT},
  {CMD_SET_OUTPORT, 2, kQuals_SET_OUTPORT, nullptr, kArgs_SET_OUTPORT},
  {CMD_SHOW_OUTPORT, 0, nullptr, nullptr, nullptr},
  {CMD_SET_OUTPUT, 3, kQuals_SET_OUTPUT, nullptr, nullptr},
  {CMD_SHOW_OUTPUT, 0, nullptr, nullptr, nullptr},
  {CMD_SET_PATH, 1, kQuals_SET_PATH, nullptr, kArgs_SET_PATH},
  {CMD_SHOW_PATH, 0, nullptr, nullptr, nullptr},
  {CMD_CLEAR_PERFORMANCE, 0, nullptr, nullptr, nullptr},
  {CMD_SET_PERFORMANCE, 1, kQuals_SET_PERFORMANCE, nullptr, nullptr},
  {CMD_SHOW_PERFORMANCE, 1, kQuals_SHOW_PERFORMANCE, kVariants_SHOW_PERFORMANCE, kArgs_SHOW_PERFORMANCE},
  {CMD_PRINTF, 0, nullptr, nullptr, kArgs_PRINTF},
  {CMD_QUIT, 0, nullptr, nullptr, nullptr},
  {CMD_SET_RADIX, 1, kQuals_SET_RADIX, nullptr, nullptr},
  {CMD_SHOW_RADIX, 0, nullptr, nullptr, nullptr},
  {CMD_CANCEL_RAMCHECK, 1, kQuals_CANCEL_RAMCHECK, kVariants_CANCEL_RAMCHECK, kArgs_CANCEL_RAMCHECK},
  {CMD_DISABLE_RAMCHECK, 0, nullptr, nullptr, nullptr},
  {CMD_ENABLE_RAMCHECK, 0, nullptr, nullptr, nullptr},
  {CMD_SET_RAMCHECK, 2, kQuals_SET_RAMCHECK, kVariants_SET_RAMCHECK, kArgs_SET_RAMCHECK},
  {CMD_SHOW_RAMCHECK, 0, nullptr, nullptr, nullptr},
  {CMD_SET_REGISTER, 0, nullptr, nullptr, kArgs_SET_REGISTER},
  {CMD_SHOW_REGISTER, 1, kQuals_SHOW_REGISTER, nullptr, kArgs_SHOW_REGISTER},
  {CMD_RESET, 0, nullptr, nullptr, nullptr},
  {CMD_SET_RUNMODE, 1, kQuals_SET_RUNMODE, nullptr, nullptr},
  {CMD_SHOW_RUNMODE, 0, nullptr, nullptr, nullptr},
  {CMD_SAVE, 2, kQuals_SAVE, kVariants_SAVE, kArgs_SAVE},
  {CMD_CANCEL_SBREAK, 0, nullptr, nullptr, nullptr},
  {CMD_SET_SBREAK, 0, nullptr, nullptr, kArgs_SET_SBREAK},
  {CMD_SHOW_SBREAK, 0, nullptr, nullptr, nullptr},
  {CMD_SHOW_SCOPE, 0, nullptr, nullptr, nullptr},
  {CMD_CANCEL_SEQUENCE, 0, nullptr, nullptr, nullptr},
  {CMD_DISABLE_SEQUENCE, 0, nullptr, nullptr, nullptr},
  {CMD_ENABLE_SEQUENCE, 0, nullptr, nullptr, nullptr},
  {CMD_SET_SEQUENCE, 2, kQuals_SET_SEQUENCE, nullptr, kArgs_SET_SEQUENCE},
  {CMD_SHOW_SEQUENCE, 0, nullptr, nullptr, nullptr},
  {CMD_SET_SOURCE, 1, kQuals_SET_SOURCE, nullptr, nullptr},
  {CMD_SHOW_SOURCE, 0, nullptr, nullptr, nullptr},
  {CMD_SHOW_STATUS, 0, nullptr, nullptr, nullptr},
  {CMD_SET_STEP, 2, kQuals_SET_STEP, nullptr, nullptr},
  {CMD_SHOW_STEP, 0, nullptr, nullptr, nullptr},
  {CMD_STEP, 2, kQuals_STEP, nullptr, kArgs_STEP},
  {CMD_SHOW_SYSTEM, 0, nullptr, nullptr, nullptr},
  {CMD_SYSTEMCALL, 0, nullptr, nullptr, kArgs_SYSTEMCALL},
  {CMD_CLEAR_TIMER, 0, nullptr, nullptr, nullptr},
  {CMD_SHOW_TIMER, 0, nullptr, nullptr, nullptr},
  {CMD_CLEAR_TRACE, 0, nullptr, nullptr, nullptr},
  {CMD_DISABLE_TRACE, 0, nullptr, nullptr, nullptr},
  {CMD_ENABLE_TRACE, 0, nullptr, nullptr, nullptr},
  {CMD_SEARCH_TRACE, 3, kQuals_SEARCH_TRACE, nullptr, kArgs_SEARCH_TRACE},
  {CMD_SET_TRACE, 3, kQuals_SET_TRACE, nullptr, nullptr},
  {CMD_SHOW_TRACE, 5, kQuals_SHOW_TRACE, kVariants_SHOW_TRACE, kArgs_SHOW_TRACE},
  {CMD_CANCEL_TRACETRIGGER, 1, kQuals_CANCEL_TRACETRIGGER, nullptr, kArgs_CANCEL_TRACETRIGGER},
  {CMD_DISABLE_TRACETRIGGER, 1, kQuals_DISABLE_TRACETRIGGER, nullptr, kArgs_DISABLE_TRACETRIGGER},
  {CMD_ENABLE_TRACETRIGGER, 1, kQuals_ENABLE_TRACETRIGGER, nullptr, kArgs_ENABLE_TRACETRIGGER},
  {CMD_SET_TRACETRIGGER, 5, kQuals_SET_TRACETRIGGER, kVariants_SET_TRACETRIGGER, kArgs_SET_TRACETRIGGER},
  {CMD_SHOW_TRACETRIGGER, 1, kQuals_SHOW_TRACETRIGGER, nullptr, kArgs_SHOW_TRACETRIGGER},
  {CMD_SET_TRIGGER, 1, kQuals_SET_TRIGGER, nullptr, nullptr},
  {CMD_SHOW_TRIGGER, 0, nullptr, nullptr, nullptr},
  {CMD_CLEAR_TTRACE, 0, nullptr, nullptr, nullptr},
  {CMD_DISABLE_TTRACE, 0, nullptr, nullptr, nullptr},
  {CMD_ENABLE_TTRACE, 0, nullptr, nullptr, nullptr},
  {CMD_SET_TTRACE, 0, nullptr, nullptr, kArgs_SET_TTRACE},
  {CMD_SHOW_TTRACE, 1, kQuals_SHOW_TTRACE, kVariants_SHOW_TTRACE, kArgs_SHOW_TTRACE},
  {CMD_UP, 0, nullptr, nullptr, nullptr},
  {CMD_CANCEL_VARIABLE, 1, kQuals_CANCEL_VARIABLE, kVariants_CANCEL_VARIABLE, kArgs_CANCEL_VARIABLE},
  {CMD_SET_VARIABLE, 0, nullptr, nullptr, kArgs_SET_VARIABLE},
  {CMD_SHOW_VARIABLE, 1, kQuals_SHOW_VARIABLE, kVariants_SHOW_VARIABLE, kArgs_SHOW_VARIABLE},
  {CMD_COPY_VECTOR, 1, kQuals_COPY_VECTOR, kVariants_COPY_VECTOR, kArgs_COPY_VECTOR},
  {CMD_SET_VECTOR, 0, nullptr, nullptr, kArgs_SET_VECTOR},
  {CMD_SHOW_VECTOR, 0, nullptr, nullptr, kArgs_SHOW_VECTOR},
  {CMD_DISABLE_VERIFYMODE, 0, nullptr, nullptr, nullptr},
  {CMD_ENABLE_VERIFYMODE, 0, nullptr, nullptr, nullptr},
  {CMD_SHOW_VERIFYMODE, 0, nullptr, nullptr, nullptr},
  {CMD_CANCEL_WATCH, 1, kQuals_CANCEL_WATCH, kVariants_CANCEL_WATCH, kArgs_CANCEL_WATCH},
  {CMD_SET_WATCH, 4, kQuals_SET_WATCH, nullptr, kArgs_SET_WATCH},
  {CMD_DISABLE_WATCHDOG, 0, nullptr, nullptr, nullptr},
  {CMD_ENABLE_WATCHDOG, 0, nullptr, nullptr, nullptr},
  {CMD_SHOW_WATCHDOG, 0, nullptr, nullptr, nullptr},
  {CMD_CANCEL_XBREAK, 0, nullptr, nullptr, nullptr},
  {CMD_SET_XBREAK, 0, nullptr, nullptr, kArgs_SET_XBREAK},
  {CMD_SHOW_XBREAK, 0, nullptr, nullptr, nullptr},
  {0, 0, nullptr, nullptr, nullptr},
};

const CmdAvailEntry kAvailTable[] = {
  {CMD_CANCEL_ALIAS, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_ALIAS, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_ALIAS, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_ALIGNMENTBREAK, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_ALIGNMENTBREAK, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_ALIGNMENTBREAK, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ASSEMBLE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_BATCH, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_BREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_BREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_BREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_BREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_BREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_BREAKCONDITION, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_BREAKCONDITION, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CALL, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CLEAR_CALL, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_CALLS, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CMD, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_CODEEVENT, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_CODEEVENT, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_CODEEVENT, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_CODEEVENT, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_CODEEVENT, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_COMPARE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_DATABREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_DATABREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_DATABREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_DATABREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_DATABREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_DATAEVENT, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_DATAEVENT, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_DATAEVENT, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_DATAEVENT, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_DATAEVENT, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_DATATRACEAREA, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_DATATRACEAREA, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_DATATRACEAREA, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_DETAILTRACE, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISASSEMBLE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DOWN, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DUMP, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENTER, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_EVENT, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_EVENT, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_EVENT, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_EVENT, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_EVENT, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_EXAMINE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_EXIT, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_EXTERNALMEMORY, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_EXTERNALMEMORY, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_EXTERNALMEMORY, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_EXTERNALMEMORY, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_FILL, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_GO, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_INITIALIZE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_INPORT, CMD_AV_SIM | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_INPORT, CMD_AV_SIM | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_INPORT, CMD_AV_SIM | CMD_AV_SIM_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_INTERRUPT, CMD_AV_SIM | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_INTERRUPT, CMD_AV_SIM | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_INTERRUPT, CMD_AV_SIM | CMD_AV_SIM_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_LIST, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_LOAD, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_LOGGING, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_LOGGING, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_LOGGING, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_LOGGING, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_LOGGING, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_MAP, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_MAP, CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_MAP, CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_MAP, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_MAP, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SEARCH_MEMORY, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_MEMORY, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_MEMORY, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_MODE, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_MODE, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_MOVE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_OBJECT, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, nullptr},
  {CMD_CANCEL_OUTPORT, CMD_AV_SIM | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_OUTPORT, CMD_AV_SIM | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_OUTPORT, CMD_AV_SIM | CMD_AV_SIM_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_OUTPUT, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_OUTPUT, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_PATH, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_PATH, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CLEAR_PERFORMANCE, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_PERFORMANCE, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_PERFORMANCE, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_PRINTF, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_QUIT, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_RADIX, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_RADIX, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_RAMCHECK, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_RAMCHECK, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_RAMCHECK, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_RAMCHECK, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_RAMCHECK, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_REGISTER, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_REGISTER, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_RESET, CMD_AV_SIM | CMD_AV_EML | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_RUNMODE, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_RUNMODE, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SAVE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_SBREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, cmdCheckSysCallBreak},
  {CMD_SET_SBREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, cmdCheckSysCallBreak},
  {CMD_SHOW_SBREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, cmdCheckSysCallBreak},
  {CMD_SHOW_SCOPE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_SEQUENCE, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_SEQUENCE, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_SEQUENCE, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_SEQUENCE, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_SEQUENCE, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_SOURCE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_SOURCE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_STATUS, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_STEP, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_STEP, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_STEP, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_SYSTEM, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SYSTEMCALL, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, nullptr},
  {CMD_CLEAR_TIMER, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_TIMER, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CLEAR_TRACE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_TRACE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_TRACE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SEARCH_TRACE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_TRACE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_TRACE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_TRACETRIGGER, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_TRACETRIGGER, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_TRACETRIGGER, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_TRACETRIGGER, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_TRACETRIGGER, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_TRIGGER, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_TRIGGER, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CLEAR_TTRACE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, cmdCheckTaskTrace},
  {CMD_DISABLE_TTRACE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, cmdCheckTaskTrace},
  {CMD_ENABLE_TTRACE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, cmdCheckTaskTrace},
  {CMD_SET_TTRACE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, cmdCheckTaskTrace},
  {CMD_SHOW_TTRACE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, cmdCheckTaskTrace},
  {CMD_UP, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_VARIABLE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_VARIABLE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_VARIABLE, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_COPY_VECTOR, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_VECTOR, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_VECTOR, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_VERIFYMODE, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_VERIFYMODE, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_VERIFYMODE, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_WATCH, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SET_WATCH, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON | CMD_AV_SIM_RUN | CMD_AV_EML_RUN | CMD_AV_MON_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_DISABLE_WATCHDOG, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_ENABLE_WATCHDOG, CMD_AV_EML | CMD_AV_NO_KERNEL, nullptr},
  {CMD_SHOW_WATCHDOG, CMD_AV_EML | CMD_AV_EML_RUN | CMD_AV_NO_KERNEL, nullptr},
  {CMD_CANCEL_XBREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, cmdCheckDispatchBreak},
  {CMD_SET_XBREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, cmdCheckDispatchBreak},
  {CMD_SHOW_XBREAK, CMD_AV_SIM | CMD_AV_EML | CMD_AV_MON, cmdCheckDispatchBreak},
  {0, 0, nullptr},
};

const CmdHandlerEntry kHandlerTable[] = {
  {CMD_CANCEL_ALIAS, cmdCancelAlias},
  {CMD_SET_ALIAS, cmdSetAlias},
  {CMD_SHOW_ALIAS, cmdShowAlias},
  {CMD_DISABLE_ALIGNMENTBREAK, cmdDisableAlignmentBreak},
  {CMD_ENABLE_ALIGNMENTBREAK, cmdEnableAlignmentBreak},
  {CMD_SHOW_ALIGNMENTBREAK, cmdShowAlignmentBreak},
  {CMD_ASSEMBLE, cmdAssemble},
  {CMD_BATCH, cmdBatch},
  {CMD_CANCEL_BREAK, cmdCancelBreak},
  {CMD_DISABLE_BREAK, cmdDisableBreak},
  {CMD_ENABLE_BREAK, cmdEnableBreak},
  {CMD_SET_BREAK, cmdSetBreak},
  {CMD_SHOW_BREAK, cmdShowBreak},
  {CMD_SET_BREAKCONDITION, cmdSetBreakCondition},
  {CMD_SHOW_BREAKCONDITION, cmdShowBreakCondition},
  {CMD_CALL, cmdCall},
  {CMD_CLEAR_CALL, cmdClearCall},
  {CMD_SHOW_CALLS, cmdShowCalls},
  {CMD_CMD, cmdEmulatorCommand},
  {CMD_CANCEL_CODEEVENT, cmdCancelCodeEvent},
  {CMD_DISABLE_CODEEVENT, cmdDisableCodeEvent},
  {CMD_ENABLE_CODEEVENT, cmdEnableCodeEvent},
  {CMD_SET_CODEEVENT, cmdSetCodeEvent},
  {CMD_SHOW_CODEEVENT, cmdShowCodeEvent},
  {CMD_COMPARE, cmdCompare},
  {CMD_CANCEL_DATABREAK, cmdCancelDataBreak},
  {CMD_DISABLE_DATABREAK, cmdDisableDataBreak},
  {CMD_ENABLE_DATABREAK, cmdEnableDataBreak},
  {CMD_SET_DATABREAK, cmdSetDataBreak},
  {CMD_SHOW_DATABREAK, cmdShowDataBreak},
  {CMD_CANCEL_DATAEVENT, cmdCancelDataEvent},
  {CMD_DISABLE_DATAEVENT, cmdDisableDataEvent},
  {CMD_ENABLE_DATAEVENT, cmdEnableDataEvent},
  {CMD_SET_DATAEVENT, cmdSetDataEvent},
  {CMD_SHOW_DATAEVENT, cmdShowDataEvent},
  {CMD_CANCEL_DATATRACEAREA, cmdCancelDataTraceArea},
  {CMD_SET_DATATRACEAREA, cmdSetDataTraceArea},
  {CMD_SHOW_DATATRACEAREA, cmdShowDataTraceArea},
  {CMD_SHOW_DETAILTRACE, cmdShowDetailTrace},
  {CMD_DISASSEMBLE, cmdDisassemble},
  {CMD_DOWN, cmdDown},
  {CMD_DUMP, cmdDump},
  {CMD_ENTER, cmdEnter},
  {CMD_CANCEL_EVENT, cmdCancelEvent},
  {CMD_DISABLE_EVENT, cmdDisableEvent},
  {CMD_ENABLE_EVENT, cmdEnableEvent},
  {CMD_SET_EVENT, cmdSetEvent},
  {CMD_SHOW_EVENT, cmdShowEvent},
  {CMD_EXAMINE, cmdExamine},
  {CMD_EXIT, cmdExit},
  {CMD_DISABLE_EXTERNALMEMORY, cmdDisableExtMemory},
  {CMD_ENABLE_EXTERNALMEMORY, cmdEnableExtMemory},
  {CMD_SET_EXTERNALMEMORY, cmdSetExtMemory},
  {CMD_SHOW_EXTERNALMEMORY, cmdShowExtMemory},
  {CMD_FILL, cmdFill},
  {CMD_GO, cmdGo},
  {CMD_INITIALIZE, cmdInitialize},
  {CMD_CANCEL_INPORT, cmdCancelInPort},
  {CMD_SET_INPORT, cmdSetInPort},
  {CMD_SHOW_INPORT, cmdShowInPort},
  {CMD_CANCEL_INTERRUPT, cmdCancelInterrupt},
  {CMD_SET_INTERRUPT, cmdSetInterrupt},
  {CMD_SHOW_INTERRUPT, cmdShowInterrupt},
  {CMD_LIST, cmdList},
  {CMD_LOAD, cmdLoad},
  {CMD_CANCEL_LOGGING, cmdCancelLogging},
  {CMD_DISABLE_LOGGING, cmdDisableLogging},
  {CMD_ENABLE_LOGGING, cmdEnableLogging},
  {CMD_SET_LOGGING, cmdSetLogging},
  {CMD_SHOW_LOGGING, cmdShowLogging},
  {CMD_CANCEL_MAP, cmdCancelMap},
  {CMD_DISABLE_MAP, cmdDisableMap},
  {CMD_ENABLE_MAP, cmdEnableMap},
  {CMD_SET_MAP, cmdSetMap},
  {CMD_SHOW_MAP, cmdShowMap},
  {CMD_SEARCH_MEMORY, cmdSearchMemory},
  {CMD_SET_MEMORY, cmdSetMemory},
  {CMD_SHOW_MEMORY, cmdShowMemory},
  {CMD_SET_MODE, cmdSetMode},
  {CMD_SHOW_MODE, cmdShowMode},
  {CMD_MOVE, cmdMove},
  {CMD_SHOW_OBJECT, cmdShowObject},
  {CMD_CANCEL_OUTPORT, cmdCancelOutPort},
  {CMD_SET_OUTPORT, cmdSetOutPort},
  {CMD_SHOW_OUTPORT, cmdShowOutPort},
  {CMD_SET_OUTPUT, cmdSetOutput},
  {CMD_SHOW_OUTPUT, cmdShowOutput},
  {CMD_SET_PATH, cmdSetPath},
  {CMD_SHOW_PATH, cmdShowPath},
  {CMD_CLEAR_PERFORMANCE, cmdClearPerformance},
  {CMD_SET_PERFORMANCE, cmdSetPerformance},
  {CMD_SHOW_PERFORMANCE, cmdShowPerformance},
  {CMD_PRINTF, cmdPrintf},
  {CMD_QUIT, cmdQuit},
  {CMD_SET_RADIX, cmdSetRadix},
  {CMD_SHOW_RADIX, cmdShowRadix},
  {CMD_CANCEL_RAMCHECK, cmdCancelRamCheck},
  {CMD_DISABLE_RAMCHECK, cmdDisableRamCheck},
  {CMD_ENABLE_RAMCHECK, cmdEnableRamCheck},
  {CMD_SET_RAMCHECK, cmdSetRamCheck},
  {CMD_SHOW_RAMCHECK, cmdShowRamCheck},
  {CMD_SET_REGISTER, cmdSetRegister},
  {CMD_SHOW_REGISTER, cmdShowRegister},
  {CMD_RESET, cmdReset},
  {CMD_SET_RUNMODE, cmdSetRunMode},
  {CMD_SHOW_RUNMODE, cmdShowRunMode},
  {CMD_SAVE, cmdSave},
  {CMD_CANCEL_SBREAK, cmdCancelSysCallBreak},
  {CMD_SET_SBREAK, cmdSetSysCallBreak},
  {CMD_SHOW_SBREAK, cmdShowSysCallBreak},
  {CMD_SHOW_SCOPE, cmdShowScope},
  {CMD_CANCEL_SEQUENCE, cmdCancelSequence},
  {CMD_DISABLE_SEQUENCE, cmdDisableSequence},
  {CMD_ENABLE_SEQUENCE, cmdEnableSequence},
  {CMD_SET_SEQUENCE, cmdSetSequence},
  {CMD_SHOW_SEQUENCE, cmdShowSequence},
  {CMD_SET_SOURCE, cmdSetSource},
  {CMD_SHOW_SOURCE, cmdShowSource},
  {CMD_SHOW_STATUS, cmdShowStatus},
  {CMD_SET_STEP, cmdSetStep},
  {CMD_SHOW_STEP, cmdShowStep},
  {CMD_STEP, cmdStep},
  {CMD_SHOW_SYSTEM, cmdShowSystem},
  {CMD_SYSTEMCALL, cmdSystemCall},
  {CMD_CLEAR_TIMER, cmdClearTimer},
  {CMD_SHOW_TIMER, cmdShowTimer},
  {CMD_CLEAR_TRACE, cmdClearTrace},
  {CMD_DISABLE_TRACE, cmdDisableTrace},
  {CMD_ENABLE_TRACE, cmdEnableTrace},
  {CMD_SEARCH_TRACE, cmdSearchTrace},
  {CMD_SET_TRACE, cmdSetTrace},
  {CMD_SHOW_TRACE, cmdShowTrace},
  {CMD_CANCEL_TRACETRIGGER, cmdCancelTraceTrigger},
  {CMD_DISABLE_TRACETRIGGER, cmdDisableTraceTrigger},
  {CMD_ENABLE_TRACETRIGGER, cmdEnableTraceTrigger},
  {CMD_SET_TRACETRIGGER, cmdSetTraceTrigger},
  {CMD_SHOW_TRACETRIGGER, cmdShowTraceTrigger},
  {CMD_SET_TRIGGER, cmdSetTrigger},
  {CMD_SHOW_TRIGGER, cmdShowTrigger},
  {CMD_CLEAR_TTRACE, cmdClearTaskTrace},
  {CMD_DISABLE_TTRACE, cmdDisableTaskTrace},
  {CMD_ENABLE_TTRACE, cmdEnableTaskTrace},
  {CMD_SET_TTRACE, cmdSetTaskTrace},
  {CMD_SHOW_TTRACE, cmdShowTaskTrace},
  {CMD_UP, cmdUp},
  {CMD_CANCEL_VARIABLE, cmdCancelVariable},
  {CMD_SET_VARIABLE, cmdSetVariable},
  {CMD_SHOW_VARIABLE, cmdShowVariable},
  {CMD_COPY_VECTOR, cmdCopyVector},
  {CMD_SET_VECTOR, cmdSetVector},
  {CMD_SHOW_VECTOR, cmdShowVector},
  {CMD_DISABLE_VERIFYMODE, cmdDisableVerify},
  {CMD_ENABLE_VERIFYMODE, cmdEnableVerify},
  {CMD_SHOW_VERIFYMODE, cmdShowVerify},
  {CMD_CANCEL_WATCH, cmdCancelWatch},
  {CMD_SET_WATCH, cmdSetWatch},
  {CMD_DISABLE_WATCHDOG, cmdDisableWatchdog},
  {CMD_ENABLE_WATCHDOG, cmdEnableWatchdog},
  {CMD_SHOW_WATCHDOG, cmdShowWatchdog},
  {CMD_CANCEL_XBREAK, cmdCancelDispatchBreak},
  {CMD_SET_XBREAK, cmdSetDispatchBreak},
  {CMD_SHOW_XBREAK, cmdShowDispatchBreak},
  {0, nullptr},
};

const CmdTables kTables = {kVerbTable,  kQualifierTable, kIdTable, kSyntaxTable,
                           kAvailTable, kHandlerTable,   sizeof kHandlerTable / sizeof kHandlerTable[0]};

}  // namespace

const CmdTables* cmdTables(void) { return &kTables; }

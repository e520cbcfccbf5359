// The assembler list file (.lst) as a file format: page headings, part
// titles, the assemble-information box, the default column layout of the
// source listing and the columns of the section and cross-reference listings.
// objasm writes the file from these values; objlink's absolute-list writer
// reads it back and finds its fields at the same places. Columns count from 0.
#pragma once

#include <cstdint>

namespace kzlisting {

// ---- Page frame -------------------------------------------------------------
// Every page opens with: the rule line, the page heading, the part title and an
// empty line; the source, section and cross-reference listings add their
// column-heading line and one more empty line. With paging on, every page but
// the first is preceded by a form feed (no newline of its own).

inline constexpr char kFormFeed = '\x0C';
inline constexpr uint32_t kRuleLength = 77;      // rule line: 77 '_'
inline constexpr char kRuleChar = '_';
inline constexpr uint32_t kHeadingLength = 77;   // page heading, page number included
inline constexpr uint32_t kPageHeadLines = 4;    // rule, heading, title, empty line
inline constexpr uint32_t kColumnHeadLines = 2;  // column headings, empty line
inline constexpr uint32_t kDefaultPageLength = 60;  // option pl (0: no paging)
inline constexpr uint32_t kDefaultPageWidth = 100;  // option pw

// Page heading: product text and version word in 45 columns, a blank, the
// 19-character date stamp in 20 columns, two blanks, "Page:" and the number.
inline constexpr const char* kProductText = "KZ Family VELTRIX Assembler";
inline constexpr const char* kHeadingFormat = "%-45.45s %-20.20s  Page:%%4d\n";
inline constexpr const char* kTestVersion = "//TestMode//";
inline constexpr uint32_t kHeadingDateColumn = 46;
inline constexpr uint32_t kDateLength = 19;       // "yyyy-mm-dd hh:mm:ss"
inline constexpr const char* kPageLabel = "Page:";
inline constexpr uint32_t kPageLabelColumn = 68;
inline constexpr uint32_t kPageNumberColumn = 73; // "%4d": columns 73 to 76
inline constexpr uint32_t kPageNumberWidth = 4;

// Part titles (formats with the module name); the prefixes identify the part.
inline constexpr const char* kTitleInfo = "- ASSEMBLE INFORMATION - ( %s )\n";
inline constexpr const char* kTitleSource = "- SOURCE LISTING - ( %s )\n";
inline constexpr const char* kTitleSection = "- SECTION LISTING - ( %s )\n";
inline constexpr const char* kTitleCross = "- CROSSREFERENCE LISTING - ( %s )\n";
inline constexpr const char* kPrefixInfo = "- ASSEMBLE INFORMATION -";
inline constexpr const char* kPrefixSource = "- SOURCE LISTING -";
inline constexpr const char* kPrefixSection = "- SECTION LISTING -";
inline constexpr const char* kPrefixCross = "- CROSSREFERENCE LISTING -";
// A module name longer than this is cut there and followed by "..".
inline constexpr uint32_t kTitleNameMax = 46;
inline constexpr const char* kTitleNameCut = "..";

// ---- Assemble information ---------------------------------------------------
// A box: every line has '|' at columns 0 and 76; its bottom is the first 75
// characters of the rule line at column 1.

inline constexpr char kBoxBar = '|';
inline constexpr uint32_t kBoxLeft = 0;
inline constexpr uint32_t kBoxRight = 76;
inline constexpr uint32_t kBoxBottomColumn = 1;
inline constexpr uint32_t kBoxBottomLength = 75;

inline constexpr uint32_t kInfoLabelColumn = 14;
inline constexpr uint32_t kInfoColonColumn = 35;
inline constexpr uint32_t kInfoValueColumn = 38;
inline constexpr uint32_t kInfoValueWidth = 37;
inline constexpr uint32_t kInfoEnvValueColumn = 51;  // after "NAME       ="
inline constexpr uint32_t kInfoEnvValueWidth = 24;

// The command line: this label, then its text from kInfoValueColumn on this
// and the following lines, up to the totals line.
inline constexpr const char* kLabelCommandLine = "Command line";
inline constexpr const char* kTotalErrorsFormat = "%s Total errors";
inline constexpr const char* kTotalWarningsFormat = "%s Total warnings";
inline constexpr uint32_t kTotalsColumn = 11;
inline constexpr uint32_t kTotalsCountColumn = 38;   // "%3d"
inline constexpr uint32_t kTotalsFirstColumn = 45;   // "( First Line:%10ld )"
inline constexpr const char* kFirstLineFormat = "( First Line:%10ld )";
inline constexpr const char* kNoErrors = "There were no errors.";
inline constexpr uint32_t kNoErrorsColumn = 40;

inline constexpr const char* kLabelObjectFile = "Object file";
inline constexpr const char* kLabelListFile = "List file";
inline constexpr const char* kLabelCurrentPath = "Current path";
inline constexpr const char* kLabelIncludePath = "Include path";
inline constexpr const char* kLabelWorkPath = "Work file path";
inline constexpr const char* kLabelOptionFile = "Default Option file";
inline constexpr const char* kLabelOptionEnv = "Option Default Env.";
inline constexpr const char* kNone = "-None-";

// File tables (source files, option files): heading, entries, closing line,
// all from column 2. The kind word ("SOURCE" or "OPTION") replaces the six
// underscores at characters 12 to 17 of the heading.
inline constexpr uint32_t kFileTableColumn = 2;
inline constexpr const char* kFileTableHeading =
    "NO NEST     ______-FILE-NAME                     CREATE DATE/TIME";
inline constexpr uint32_t kFileTableKindOffset = 12;
inline constexpr const char* kFileTableRule =
    "-- -------- ------------------------------------ ------------------------";
inline constexpr uint32_t kFileNumberColumn = 2;   // "%2d"
inline constexpr uint32_t kFileNestColumn = 5;     // nesting x '*'
inline constexpr uint32_t kFileNameColumn = 14;
inline constexpr uint32_t kFileNameWidth = 36;
inline constexpr uint32_t kFileDateColumn = 51;

// ---- Source listing: default column layout ----------------------------------
// The columns with the defaults (lsn, llline, llnest on; lsline, lfn, llittle
// off; lobjwid 29; pw 100). Other option values move them (see the assembler's
// layout computation); lists read back by the linker use these.

inline constexpr uint32_t kDefaultObjWidth = 29;   // option lobjwid
inline constexpr uint32_t kSnColumn = 0;
inline constexpr uint32_t kSnWidth = 2;
inline constexpr uint32_t kLocColumn = 3;
inline constexpr uint32_t kLocWidth = 8;           // "%.08lX": columns 3 to 10
inline constexpr uint32_t kObjectColumn = 12;      // directive values: 12 to 40
inline constexpr uint32_t kObjectWidth = 29;
inline constexpr uint32_t kObjectCodeColumn = 12;  // instruction bytes: 12 to 36
inline constexpr uint32_t kObjectCodeWidth = 25;
inline constexpr uint32_t kRelocColumn = 38;       // relocation mark I, S, R
inline constexpr uint32_t kLlineColumn = 42;       // logical line: 42 to 51
inline constexpr uint32_t kLlineWidth = 10;
inline constexpr uint32_t kNestColumn = 52;        // "=%1d" of the include level
inline constexpr uint32_t kMarkerColumn = 55;      // statement marker
inline constexpr uint32_t kSourceColumn = 58;      // the source text
// Readers that look for a statement (".PROGRAM", ".SECTION"), blanks
// skipped, start here: past the LLINE field, before nest and marker.
inline constexpr uint32_t kStatementScanColumn = 53;
// The text of .PROGRAM and .DEBUG lines stands from column 0 in these columns.
inline constexpr uint32_t kProgramTextWidth = 41;

// Column headings of the source listing.
inline constexpr const char* kHeadSn = "SN";
inline constexpr const char* kHeadLoc = "LOC";
inline constexpr const char* kHeadObj = "OBJ";
inline constexpr const char* kHeadFn = "FN";
inline constexpr const char* kHeadSline = "SLINE";
inline constexpr const char* kHeadLline = "LLINE";
inline constexpr const char* kHeadSource = "SOURCE";

// Fixed texts in the object columns.
inline constexpr const char* kEndNoStart = "==";   // .END without start address
inline constexpr const char* kEndStart = "=>";     // .END with one, address 4 columns on
inline constexpr const char* kModuleName = "MODULE NAME = ";  // .PROGRAM, name at column 14
inline constexpr uint32_t kModuleNameColumn = 14;
inline constexpr const char* kDebugOn = "======";  // .DEBUG line prefix with option g
inline constexpr const char* kDebugIgnored = "Ignore";  // .DEBUG line prefix without g
inline constexpr char kSectionFill = '-';          // .SECTION: "<name>" centred in '-'
inline constexpr char kRepeatOpen = '[';           // repeat counts "[%lu]"
// Include banner: "<file>" from column 0; this text in the SLINE and LLINE
// columns that are on.
inline constexpr const char* kBannerLines = "==========";

// Statement markers.
inline constexpr char kMarkOptimised = 'O';
inline constexpr char kMarkMacro = '&';
inline constexpr char kMarkStruct = '>';
inline constexpr char kMarkCond = 'X';

// ---- Section listing --------------------------------------------------------

inline constexpr uint32_t kSecNumberColumn = 0;   // "%5d"
inline constexpr uint32_t kSecNumberWidth = 5;
inline constexpr uint32_t kSecNameColumn = 6;
inline constexpr uint32_t kSecNameWidth = 32;
inline constexpr uint32_t kSecSizeColumn = 40;    // "%.08lX", or "MAX" at 45
inline constexpr uint32_t kSecSizeWidth = 8;
inline constexpr uint32_t kSecMaxColumn = 45;
inline constexpr uint32_t kSecAttrColumn = 49;    // type name
inline constexpr uint32_t kSecAttrWidth = 30;
inline constexpr uint32_t kSecRelColumn = 57;     // "REL" or "ABS"
inline constexpr uint32_t kSecAlignColumn = 61;   // "ALIGN=%lu" or "LOCATE="
inline constexpr uint32_t kSecLocateColumn = 68;  // "%.08lX"
inline constexpr const char* kSecHeadNo = "   NO";
inline constexpr const char* kSecHeadName = "SECTION-NAME";
inline constexpr uint32_t kSecHeadSizeColumn = 42;
inline constexpr const char* kSecHeadSize = "SIZE";
inline constexpr const char* kSecHeadAttr = "ATTRIBUTES";

// ---- Cross-reference listing ------------------------------------------------

inline constexpr uint32_t kXrefNameColumn = 1;
inline constexpr uint32_t kXrefNameWidth = 28;
inline constexpr uint32_t kXrefAttrColumn = 30;   // "ABS", "REL", "SECT/DUM", ...
inline constexpr uint32_t kXrefValueColumn = 39;  // "%.08lX": columns 39 to 46
inline constexpr uint32_t kXrefValueWidth = 8;
inline constexpr uint32_t kXrefDefColumn = 48;    // definition's logical line
inline constexpr char kXrefDefMark = '#';
inline constexpr uint32_t kXrefDefMarkColumn = 59;
inline constexpr uint32_t kXrefRefColumn = 60;    // references, 11 wide each
inline constexpr uint32_t kXrefRefWidth = 11;
inline constexpr const char* kXrefHeadName = "NAME";
inline constexpr const char* kXrefHeadAttr = "ATTRIB.";
inline constexpr uint32_t kXrefHeadValueColumn = 40;
inline constexpr const char* kXrefHeadValue = "VALUE";
inline constexpr const char* kXrefHeadDef = "DEFINITION/REFERENCES";

}  // namespace kzlisting

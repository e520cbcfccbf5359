// The small option-parser interface the compiler driver is written against:
// an option table, a sink that receives plain arguments, options (in the
// order they take effect) and errors. It is served by the suite's shared
// command-argument parser (the one the assembler carries), so option files,
// their nesting and the default option file behave as in every tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kzdrv {

enum class ArgKind : uint8_t {
  Switch = 3,
  Number = 4,
  NumberOpt = 5,
  Keyword = 6,
  KeywordOpt = 7,
  Ident = 8,
  String = 9,
  StringOpt = 10,
  List = 11,
  Define = 12,
  OptionFile = 13,
  CancelFiles = 14,
  NoDefaultFile = 15,
};

// Number rule {rule, a, b}: 1 accepts a, 2 accepts a..b, 0 ends the table
// (its a is taken when an optional number is left out).
struct ArgRange {
  int32_t rule, a, b;
};
// Keyword (upper case) and its value; a null text ends the table.
struct ArgKeyword {
  const char* text;
  int16_t value;
};

struct ArgOption {
  const char* name;  // without '-'; null ends the table
  ArgKind kind;
  bool immediate;
  const ArgRange* ranges;
  const ArgKeyword* keywords;
  int id;  // the caller's own number for the option
};

struct ArgValue {
  std::string text;   // string kinds, option file name, Define's name
  bool has_text = false;
  std::string value;  // Define: the text after '='
  bool has_value = false;
  int32_t number = 0;
  int16_t keyword = 0;
  std::vector<std::string> list;
};

class ArgSink {
 public:
  virtual ~ArgSink() = default;
  virtual void plain(const std::string& arg) = 0;
  virtual void option(const ArgOption& opt, const ArgValue& value) = 0;
  // code 2..8 as the parser numbers them; detail names the option.
  virtual void error(int code, const std::string& detail) = 0;
};

// Parses args (args[0] is the program, skipped) with the default option file
// (empty: none), ';' as extra comment character and ".opt" as the option
// files' default extension. Returns 0, or -1 when memory ran out.
int parse_arguments(const std::vector<std::string>& args, const std::string& default_file,
                    const ArgOption* table, ArgSink& sink);

}  // namespace kzdrv

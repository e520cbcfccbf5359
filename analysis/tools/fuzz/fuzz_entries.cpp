// Fuzz entries of flowscan and stackcalc: every input must end in a result
// or a reported error, never a crash or a read past the data.
#include "fuzz_entries.h"

#include <cstdio>
#include <string>

#include "../stackcalc/src/model.h"
#include "kzana/flowscan.h"

// Drives the cores of both tools on arbitrary bytes: flowscan's reader and record writer on
// sources cut from the input itself, and stackcalc's steps once for each of six formats. FlowError
// and RunEnd count as normal ends, so another exception escapes to the caller.
void flowscan_fuzz_one(const uint8_t* data, size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  size_t split = all.find('\xFF');
  // Without a 0xFF byte split is npos and the whole input is the stream.
  std::string stream = all.substr(0, split);
  std::string text = split == std::string::npos ? "x = 1;\n" : all.substr(split + 1);
  kzana::ReadSource read = [&](const std::string&, std::string& t) {
    t = text;
    return true;
  };
  kzana::FlowOptions o;
  o.start_folder = "/fuzz";
  try {
    kzana::LogicResult r = kzana::read_logic_stream(stream, read, o);
    (void)kzana::write_logic_record(r);
  } catch (const kzana::FlowError&) {
  }
}

void stackcalc_fuzz_one(const uint8_t* data, size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  using namespace kzana::stk;
  for (int format = 0; format < 6; ++format) {
    // A new State each round, because the calculation leaves totals and marks in it.
    State st;
    st.msg = sink;
    st.root = "/nonexistent";
    st.format = static_cast<Format>(format);
    st.mli = st.format == Format::Mli;
    st.va = format % 2 == 1;
    st.maxroute = st.va;
    st.start_set = format < 3;
    st.sel_all = !st.start_set;
    st.out_path = "fuzz.stk";
    read_stack_text(st, "fuzz.stk", std::string_view(reinterpret_cast<const char*>(data), size));
    st.build_index();
    try {
      if (st.funcs.empty()) continue;
      calculate(st);
      mark_route(st);
      write_output(st, sink);
      st.print_warnings();
    } catch (const RunEnd&) {
    }
  }
}

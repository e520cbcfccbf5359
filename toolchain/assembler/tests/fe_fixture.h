// A fixture that runs the statement front end over small sources in the
// test process, with the CPU module set up and everything released after.
#pragma once

#include <cstdio>
#include <string>

#include "kzasm/cpu_module.h"
#include "kzasm/fe.h"
#include "kzasm/isa.h"
#include "kzasm/mcgen.h"
#include "kzasm/stmt.h"
#include "kzasm/symtab.h"
#include "test_support.h"

namespace kzasm_test {

class FrontEndFixture : public AsmTest {
 protected:
  void SetUp() override {
    AsmTest::SetUp();
    load_messages();
    kzasm::CPUinit_options();
    kzasm::CPUset_phase_flags();
    kzasm::g_run.phase = kzasm::kPhaseFE;
  }
  void TearDown() override {
    kzasm::FOPset_node_consumer(nullptr);
    kzasm::FOPset_failure_consumer(nullptr);
    kzasm::MCrelease_nodes();
    kzasm::MMrelease();
    kzasm::SYMfree();
    kzasm::MEMpool_free();
    AsmTest::TearDown();
  }
  // Runs the front end's phase over the source.
  void assemble(const std::string& source) {
    std::FILE* fp = std::tmpfile();
    std::fputs(source.c_str(), fp);
    std::rewind(fp);
    kzasm::FEphase_stream(fp);
    std::fclose(fp);
  }
};

}  // namespace kzasm_test

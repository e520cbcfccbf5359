/*
 * Runs one input through an open, change and close of a small workspace on disk. The first call
 * builds that workspace with the model itself in a temporary folder and keeps the texts of its
 * three files as templates. Each run then writes the templates back with the input in place of one
 * of them. A quiet UI, installed before the first model is made, answers the message boxes.
 */
#include "model_fuzz_entry.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "kzopt/family.h"
#include "kzprj/message.h"
#include "kzprj/workspace.h"
#include "kzsys/files.h"
#include "stand_in.h"

namespace kzprj::fuzz {
namespace {

class QuietUi : public MessageUi {
 public:
  int show(const std::string&, int style, int) override {
    // Only the low four bits of style choose the answer; its other bits are masked off.
    return (style & 0xF) == kMbYesNo || (style & 0xF) == kMbYesNoCancel ? kIdYes : kIdOk;
  }
  void output(const std::string&) override {}
};

const char* name_of(Input kind) {
  switch (kind) {
    case Input::project: return "x.prj";
    case Input::workspace: return "w.wsp";
    default: return "x.dat";
  }
}

struct Scratch {
  std::string dir;
  std::string texts[3];
  QuietUi ui;
  ModelHost host;
  Scratch() {
    SetMessageUi(&ui);
    kzopt::set_host(&host);
    const char* tmp = std::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/kzprjfuzzXXXXXX";
    if (!::mkdtemp(t.data())) std::abort();
    dir = t;
    CPrjModel model;
    if (!model.CreateWorkspace(dir, "w") ||
        !model.NewProjectInWorkspace(0, dir, "x", "QC44011", kzopt::KzFamily::DefaultCpuInfoFile(), 1, 1))
      std::abort();
    CPrjProject* p = model.GetWorkspace()->GetActiveProject();
    CPrjFilePath a("src\\a.c", p->GetProjectDirText(), 1, p);
    p->AddMember(a, kKindC, 1, 0, p->FindFolder("Source Files"));
    auto step = std::make_unique<CPrjToolStep>(p);
    step->SetToolExeName("e");
    step->SetToolFileData("l1\r\nl2\r\n");
    p->GetToolStepList(0)->push_back(std::move(step));
    p->SetProjectModified();
    if (model.CloseWorkspace() != 1) std::abort();
    // The files are read back after the close, and k follows the order of Input, so texts can be
    // indexed by kind.
    for (int k = 0; k < 3; ++k)
      if (!kzsys::read_file(dir + "/" + name_of(static_cast<Input>(k)), texts[k])) std::abort();
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

}  // namespace

std::string TemplateText(Input kind) { return scratch().texts[static_cast<int>(kind)]; }

int ModelFuzzOne(Input kind, const uint8_t* data, size_t size) {
  Scratch& s = scratch();
  // All three files are written anew, since the close of the previous run may have saved over
  // them.
  for (int k = 0; k < 3; ++k) {
    const std::string text = static_cast<Input>(k) == kind
                                 ? std::string(reinterpret_cast<const char*>(data), size)
                                 : s.texts[k];
    if (!kzsys::write_file_atomic(s.dir + "/" + name_of(static_cast<Input>(k)), text)) return 0;
  }
  CPrjModel model;
  const int opened = model.OpenWorkspace(s.dir + "/w.wsp") == 1 ? 1 : 0;
  if (opened && model.GetWorkspace()) {
    // The marks give the close below something to save even when the open changed nothing.
    model.GetWorkspace()->SetModified();
    if (CPrjProject* p = model.GetWorkspace()->GetActiveProject()) p->SetProjectModified();
  }
  model.CloseWorkspace();
  return opened;
}

}  // namespace kzprj::fuzz

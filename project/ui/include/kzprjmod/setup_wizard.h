// The setup wizard (CWizSheet): the few settings a debug setup file needs
// before the debugger starts, chosen from the CPU debug information read
// for the chip, written to the setup file on Finish. Module-side part over
// kz_ui.
#pragma once
#include <string>

namespace kzbld {
struct CpuDebugInfo;
}

namespace kzprjmod {

// Control ids of the wizard (the buttons and the pages' fields).
inline constexpr int kWizBack = 12323, kWizNext = 12324, kWizFinish = 12325;
inline constexpr int kWizKindList = 5830, kWizVariantList = 5840, kWizCoreLabel = 5841, kWizCoreList = 5842,
                     kWizMonitorCheck = 5845, kWizDeviceList = 5850, kWizPortList = 5851, kWizRateList = 5854,
                     kWizHostEdit = 5855, kWizFreqEdit = 5860, kWizClockOn = 5861, kWizClockOff = 5862,
                     kWizStartBatch = 5865, kWizStartBrowse = 5866, kWizAutoLoad = 5870, kWizBeforeBatch = 5871,
                     kWizAfterBatch = 5873, kWizSessionAll = 5880, kWizSessionChosen = 5881, kWizSessionButton = 5882;
// The session dialog's ten boxes: 5890 + the position in its order.
inline constexpr int kWizSessionBox = 5890;

// The wizard on the setup file (a native path) with the chip's default
// main frequency (-1 none): 1 when finished and written, else 0.
int RunSetupWizard(const std::string& setup_file, const kzbld::CpuDebugInfo& info, int frequency);

}  // namespace kzprjmod

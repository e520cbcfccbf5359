// The family's chip setup sheet (CPU information setting) over a list of
// configurations: the DSU type, the external interrupt to interrupt
// control register table and the delayed interrupt vector; the internal
// I/O, RAM and instruction RAM areas, the native check, the standby
// control register and the intelligent I/O service for a family layer that
// adds them; and the interrupt register dialog it opens. Module-side part
// over kz_ui.
#pragma once
#include <vector>

class QWidget;

namespace kzprj {
class CPrjConfig;
}

namespace kzprjmod {

class CFamilyAdapter;

// The pages, by dialog id.
inline constexpr int kChipPageDsu = 5243, kChipPageIrq = 5251, kChipPageDelay = 5242, kChipPageIo = 5250,
                     kChipPageInram = 5248, kChipPageExeRam = 5244, kChipPageNative = 5252, kChipPageStbyc = 5256,
                     kChipPageIios = 5247;

// Control ids of the pages and of the interrupt register dialog.
inline constexpr int kChipDsuList = 5836, kChipIcrList = 5852, kChipIcrChange = 5853, kChipDelayEdit = 5834;
inline constexpr int kIcrRegisterList = 5838;
inline constexpr int kChipIoStart = 5784, kChipIoEnd = 5780, kChipRamStart = 5805, kChipRamEnd = 5802;
inline constexpr int kChipExeReadLabel = 5787, kChipExeRead = 5786, kChipExeWriteLabel = 5791, kChipExeWrite = 5790,
                     kChipExeSize = 5788;
inline constexpr int kChipNativeOn = 5794, kChipNativeOff = 5793, kChipIiosNormal = 5800, kChipIiosExtended = 5799;
inline constexpr int kChipStbycEdit = 5821;

// Every page shows the first configuration's values; OK stores each shown
// page's values into every configuration of the list. The pages in the
// given order (unknown ids left out); the family's values from the given
// adapter, else the module's. 1 OK, 2 Cancel (also without a page).
int RunSetupChipSheet(const std::vector<kzprj::CPrjConfig*>& configs, const std::vector<int>& pages,
                      QWidget* parent = nullptr, const CFamilyAdapter* family = nullptr);
// The product family's sheet: the DSU, IRQ and delay pages.
int RunKzSetupChipSheet(const std::vector<kzprj::CPrjConfig*>& configs, QWidget* parent = nullptr);

// Dialog 5262 for table position p with the current register reg (-1
// none): on OK reg becomes the chosen register and 1 is returned, else 0.
int ChooseInterruptRegister(int position, int& reg, QWidget* parent = nullptr);

}  // namespace kzprjmod

// The family's chip setup sheet (CPU information setting): the DSU type,
// the external interrupt to interrupt control register table and the
// delayed interrupt vector of a list of configurations, and the interrupt
// register dialog it opens. Module-side part over kz_ui.
#pragma once
#include <vector>

class QWidget;

namespace kzprj {
class CPrjConfig;
}

namespace kzprjmod {

// Control ids of the pages and of the interrupt register dialog.
inline constexpr int kChipDsuList = 5836, kChipIcrList = 5852, kChipIcrChange = 5853, kChipDelayEdit = 5834;
inline constexpr int kIcrRegisterList = 5838;

// Every page shows the first configuration's values; OK stores each shown
// page's values into every configuration of the list. 1 OK, 2 Cancel.
int RunKzSetupChipSheet(const std::vector<kzprj::CPrjConfig*>& configs, QWidget* parent = nullptr);

// Dialog 5262 for table position p with the current register reg (-1
// none): on OK reg becomes the chosen register and 1 is returned, else 0.
int ChooseInterruptRegister(int position, int& reg, QWidget* parent = nullptr);

}  // namespace kzprjmod

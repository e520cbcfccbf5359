// The configuration dialog of the Project menu.
#pragma once

namespace kzprjmod {

// Adds, deletes and activates the workspace's configurations in one modal
// dialog (5292); its queue runs on OK (nothing without a workspace).
void RunConfigurationDialog();

}  // namespace kzprjmod

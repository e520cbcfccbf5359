// The button images of cmnmod's toolbars, 16 x 15 each, drawn at run time.
#pragma once

#include <QHash>
#include <QIcon>

#include <cstdint>
#include <vector>

namespace kzcmn {

// The images of toolbar commands, drawn in one pass; a plain button face
// for an unknown one.
QHash<uint32_t, QIcon> toolbar_images(const std::vector<uint32_t>& ids);

}  // namespace kzcmn

// The button images of cmnmod's toolbars, 16 x 15 each, drawn at run time.
#pragma once

#include <QIcon>

#include <cstdint>

namespace kzcmn {

// The image of a toolbar command; a plain button face for an unknown one.
QIcon toolbar_image(uint32_t id);

}  // namespace kzcmn

// The pictures of the interface's bitmap and icon resources, drawn in
// code: the project tree's file icons (500 to 522) and the call tree's
// bitmaps of its eight images (301 to 304, 306 to 308 and 310).
#pragma once

#include <QIcon>
#include <QPixmap>

namespace kzanalyser {

// The icon of one of the interface's icon resources (500 to 522) or the
// call tree's bitmaps; an empty icon for another id.
QIcon ResourceIcon(int id);

// A call tree bitmap (301 to 304, 306 to 308, 310) as its 16 x 16 picture on a
// transparent ground (the bitmaps' black mask already applied); a null
// pixmap for another id.
QPixmap CallTreeBitmap(int id);

}  // namespace kzanalyser

#pragma once

#include <QIcon>

namespace cardenor::ui {

// The images of the scan window, drawn rather than loaded: one per level of the result trees
// (0 meter, 1 variable, 2 detail) and the two of the wireless grid's "Encrypted" column
// (image 0 a closed padlock for an encrypted meter, image 1 an open one).
QIcon scanTreeLevelIcon(int level);
QIcon scanCriptedIcon(bool encrypted);

}  // namespace cardenor::ui

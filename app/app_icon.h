#pragma once

#include <QIcon>

namespace visage {

// The application icon in its five sizes, 128, 96, 64, 48 and 32 pixels,
// drawn rather than loaded.
QIcon AppIcon();

}  // namespace visage

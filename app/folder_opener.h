#pragma once

#include <QString>

namespace visage {

// Asks the desktop to show `folder` in its file manager. False where nothing
// can open a folder (no file manager registered, no way to ask), so the
// caller can say so instead of leaving the click without a trace.
bool OpenFolderOnDesktop(const QString& folder);

}  // namespace visage

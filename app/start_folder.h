#pragma once

#include <QString>

namespace visage {

// Where the window works, one file per system. BMPOUT is written under the
// current folder. On Linux that is the folder the window was started in. On
// Windows, a program started from Explorer or the Start menu starts in its
// own folder, where portraits do not belong and which may not be writable:
// there, and in any folder the user cannot write to, the window works in the
// user's Pictures folder instead. Call once the application object exists.
void ChooseStartFolder();

// Where the source file dialog first opens: empty for the current folder
// (Linux), the user's Pictures folder on Windows.
QString FirstSourceFolder();

}  // namespace visage

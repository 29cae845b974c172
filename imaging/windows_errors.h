#pragma once

#include <cstdint>

namespace visage {

// The errno value nearest to a Windows error code (GetLastError), so that the
// rooms above see the same reasons on every system; EIO for the rest.
int ErrnoFromWindowsError(std::uint32_t error);

// errno set from the thread's last Windows error, for callers that read errno.
void SetErrnoFromLastError();

}  // namespace visage

#pragma once

namespace visage {

// The folder, under the one a program starts in, that every save writes into
// unless told otherwise.
inline constexpr char kOutputFolderName[] = "BMPOUT";

}  // namespace visage

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "portrait/loaded_source.h"
#include "raster/image.h"

namespace visage {

// The portrait in the making. Touched only on the user-interface thread.
extern int g_step;                // index of the kind being placed, 0 to 4
extern int g_editing;             // 1 while a source is loaded and not yet saved
extern int g_continueMode;        // 1 once "继续制作下一张" was pressed; never cleared
extern float g_scale;             // zoom factor in the crop view
extern int g_sensitivity;         // wheel step in hundredths, 1 to 7
extern int g_offsetX, g_offsetY;  // committed placement (last button release)
extern int g_liveX, g_liveY;      // placement on show
extern int g_anchorX, g_anchorY;  // where the current drag began; 0,0 = no drag
extern int g_furthestStep;        // highest kind index placed in this portrait; -1 = none
extern std::string g_sourcePath;  // the file the portrait in the making comes from
extern int g_wheelDelta;          // wheel rotation not yet taken as a step, in 1/8 degrees

// The current source, made current only by InstallSource; null while there
// is none. g_sourceImage is the crop view's image of it (its own, so that
// what it keeps between redraws is never shared with another thread).
extern SharedSource g_source;
extern std::unique_ptr<raster::Image> g_sourceImage;

inline constexpr int kMinSensitivity = 1;
inline constexpr int kMaxSensitivity = 7;
inline constexpr int kWheelNotch = 120;  // one notch of a wheel, one zoom step

// Puts every global of the editing state (and the placements in g_kinds) back
// to its start-up value.
void ResetEditingState();

}  // namespace visage

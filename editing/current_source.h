#pragma once

#include <cstdint>

#include "editing/dialog_port.h"
#include "editing/export_pipeline.h"
#include "editing/loaded_source.h"

namespace visage {

// The one way a source becomes current, whatever brought it (a chosen file,
// a recipe, a folder's row): the crop view gets its own image of it, the
// proposals of the one before are forgotten and the window hands its
// background work a shared copy. Null puts no source in its place.
void InstallSource(DialogPort& port, SharedSource source);

// What the window asks of the portrait in the making.
SharedSource CurrentSource();
// The current source's serial; 0 when there is none.
std::uint64_t CurrentSourceSerial();
// A source is loaded and its portrait not yet saved or abandoned.
bool PortraitInMaking();
// The kind being placed (index 0 to 4).
int CurrentKindIndex();
// The placement on show in the crop view.
Placement LivePlacement();
// A drag of the picture is under way.
bool DragInProgress();
const KindsTable& KindsInUse();
const KindMasks& MasksInUse();

}  // namespace visage

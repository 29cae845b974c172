#pragma once

#include <cstdint>
#include <functional>

#include "dialog/dialog_port.h"
#include "portrait/export_pipeline.h"
#include "portrait/loaded_source.h"

namespace visage {

// The one way a source becomes current, whatever brought it (a chosen file,
// a recipe, a folder's row): the crop view gets its own image of it, the
// proposals of the one before are forgotten and the window hands its
// background work a shared copy. Null puts no source in its place. `show`,
// when given, runs once the source is current and before the window hears of
// it, so that a first frame drawn there is on screen before the background
// work (face search, preview) starts on the cores.
void InstallSource(DialogPort& port, SharedSource source, const std::function<void()>& show = {});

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
// Proposals were taken for the current source.
bool ProposalsTaken();
// The portrait was not placed yet: no proposals taken, at the first kind,
// no kind beyond it reached.
bool PortraitUntouched();
const KindsTable& KindsInUse();
const KindMasks& MasksInUse();

}  // namespace visage

#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "dialog/dialog_port.h"
#include "portrait/export_pipeline.h"

namespace visage {

// What the companion window asks of the portrait in the making, beyond the
// dialog's own handlers.

// "打开配方…": the recipe's source, number and five placements, at kind 32.
// Asks before abandoning a portrait in the making; a recipe that cannot be
// used is reported and changes nothing of the portrait on hand.
void OnOpenRecipe(DialogPort& port, const std::string& recipeFile);

// A row of a folder under review: its picture, number and five placements,
// at kind 32, as a recipe opens. Asks before abandoning a portrait in the
// making; a picture that cannot be read is reported. False when nothing
// changed.
bool OnOpenFolderRow(DialogPort& port, const std::filesystem::path& source, std::int32_t number,
                     const Placements& placements);

// True when kind `index` can be gone to now: a portrait is in the making, no
// drag is open, and the kind is placed already or the one after the furthest.
bool CanGoToKind(int index);
// Goes back (or forward) to kind `index`: the current placement is stored,
// the kind's stored placement returns to the frame and the buttons follow.
void OnGoToKind(DialogPort& port, int index);

// Shows kind `index` with the placement on hand: the frame's size, the
// caption, the buttons ("下一步" but at the last kind, "保存" once every kind
// is placed) and the focus on "保存" when it is usable, else on the frame.
void EnterKind(DialogPort& port, int index);

// Moves the picture by dx, dy pixels (arrow keys), committed at once.
void OnMoveBy(DialogPort& port, int dx, int dy);
// One zoom step in (`in`) or out about the frame's centre.
void OnZoomAboutCentre(DialogPort& port, bool in);
// The wheel's zoom (`delta` in eighths of a degree, a step per notch) about a
// point of the frame (frame pixels), when "以指针为中心缩放" is on.
void OnZoomAbout(DialogPort& port, int delta, Point framePoint);

// The placement each kind gets in the preview now: the kind being placed its
// live one, placed kinds their stored one, kinds not yet placed the current.
std::array<Placement, kKindCount> PreviewPlacements();

}  // namespace visage

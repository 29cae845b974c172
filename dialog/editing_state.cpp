/*
 * Defines the globals the dialog's handlers share, and resets them together with the saved
 * placements, the proposals flag and the undo history.
 */
#include "dialog/editing_state.h"

#include "dialog/placement_undo.h"
#include "dialog/taken_proposals.h"
#include "portrait/portrait_kinds.h"

namespace visage {

int g_step = 0;
int g_editing = 0;
int g_continueMode = 0;
float g_scale = 1.0f;
int g_sensitivity = 3;
int g_offsetX = 0, g_offsetY = 0;
int g_liveX = 0, g_liveY = 0;
int g_anchorX = 0, g_anchorY = 0;
int g_furthestStep = -1;
std::string g_sourcePath;
int g_wheelDelta = 0;

SharedSource g_source;
std::unique_ptr<raster::Image> g_sourceImage;

void ResetEditingState() {
  g_step = 0;
  g_editing = 0;
  g_continueMode = 0;
  g_scale = 1.0f;
  g_sensitivity = 3;
  g_offsetX = g_offsetY = 0;
  g_liveX = g_liveY = 0;
  g_anchorX = g_anchorY = 0;
  g_furthestStep = -1;
  g_sourcePath.clear();
  g_wheelDelta = 0;
  // The image goes before the source, being a view over its bytes.
  g_sourceImage.reset();
  g_source.reset();
  g_proposalsTaken = false;
  ForgetPlacementHistory();
  for (PortraitKind& kind : g_kinds) {
    kind.savedX = kind.savedY = 0;
    // Scale 0 marks a kind as not stored, which OnGoToKind and PreviewPlacements test.
    kind.savedScale = 0.0f;
  }
}

}  // namespace visage

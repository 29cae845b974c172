#pragma once

#include "editing/dialog_port.h"
#include "editing/messages.h"

namespace visage {

// Shows a fixed message in its box.
void Show(DialogPort& port, const Message& message);

// Releases g_sourceImage, first telling the preview to stop reading the source.
void ReleaseSource(DialogPort& port);

// Asks before giving up the portrait in the making; true when the user
// confirms, which closes it.
bool AbandonPortrait(DialogPort& port);

}  // namespace visage

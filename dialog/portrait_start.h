#pragma once

#include "dialog/dialog_port.h"
#include "portrait/messages.h"

namespace visage {

// Shows a fixed message in its box.
void Show(DialogPort& port, const Message& message);

// Releases g_sourceImage, first telling the preview to stop reading the source.
void ReleaseSource(DialogPort& port);

// Asks before giving up the portrait in the making; true when the user
// confirms, which closes it.
bool AbandonPortrait(DialogPort& port);

// A portrait begins at kind 32: only "下一步" of the workflow buttons is
// usable, kind 32's caption shows, the crop view has the focus and the
// editing flag is set.
void BeginAtFirstKind(DialogPort& port);

}  // namespace visage

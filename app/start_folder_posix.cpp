/*
 * Leaves the working folder alone and names no other one.
 */
#include "app/start_folder.h"

namespace visage {

void ChooseStartFolder() {}

QString FirstSourceFolder() { return {}; }

}  // namespace visage

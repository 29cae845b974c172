#pragma once

#include <string>

namespace visage {

// The fixed bottom line of the dialog. It is kept scrambled in the program and
// restored in place the first time it is asked for.
std::string CreditLine();

}  // namespace visage

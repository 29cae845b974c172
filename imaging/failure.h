#pragma once

#include <string>

namespace visage {

// Why a piece of work stopped, as every room reports it to the one above: the
// file concerned (empty when no file is at fault) and the reason, e.g. the
// system's "Is a directory".
struct Failure {
  std::string file;
  std::string reason;
};

}  // namespace visage

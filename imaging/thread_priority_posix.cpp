#include <sys/resource.h>
#include <unistd.h>

#include "imaging/thread_priority.h"

namespace visage {

// Linux nices threads one by one: only this one is lowered.
void LowerThisThreadPriority(int niceness) {
  if (niceness > 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), niceness);
}

}  // namespace visage

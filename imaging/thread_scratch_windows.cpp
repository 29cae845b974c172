#include <windows.h>

#include <new>

#include "imaging/thread_scratch.h"

namespace visage {

ThreadSlot::ThreadSlot(void (*destroy)(void*))
    : m_index(::FlsAlloc(reinterpret_cast<PFLS_CALLBACK_FUNCTION>(destroy))) {
  // Windows has thousands of slots and a handful are taken; without one, or
  // without the memory for a value, the work asking fails as out of memory.
  if (m_index == FLS_OUT_OF_INDEXES) throw std::bad_alloc();
}

void* ThreadSlot::get() const { return ::FlsGetValue(m_index); }

void ThreadSlot::set(void* value) const {
  if (!::FlsSetValue(m_index, value)) throw std::bad_alloc();
}

}  // namespace visage

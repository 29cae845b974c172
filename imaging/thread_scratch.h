#pragma once

#ifdef _WIN32
#include <memory>
#endif

namespace visage {

// Scratch space a thread keeps between calls, one object of type T for each
// thread and each `Site` (a tag type naming the place that uses it), made on
// first use and destroyed when its thread ends.
//
// Not a plain thread_local on Windows: mingw's runtime frees a thread's
// thread_local storage before it destroys the objects in it, so a destructor
// there works on freed memory and corrupts the heap. The object is held in
// fiber-local storage instead, whose callback deletes it as the thread ends.
template <typename T, typename Site>
T& ThreadScratch();

#ifdef _WIN32

// A fiber-local slot whose value `destroy` is called with as its thread ends.
// Slots live as long as the process. Throws std::bad_alloc when Windows has
// no slot or no room for the value.
class ThreadSlot {
 public:
  explicit ThreadSlot(void (*destroy)(void*));
  void* get() const;
  void set(void* value) const;

 private:
  unsigned long m_index;
};

template <typename T, typename Site>
T& ThreadScratch() {
  static const ThreadSlot* const slot =
      new ThreadSlot([](void* object) { delete static_cast<T*>(object); });
  if (auto* scratch = static_cast<T*>(slot->get())) return *scratch;
  auto made = std::make_unique<T>();
  slot->set(made.get());
  return *made.release();
}

#else

template <typename T, typename Site>
T& ThreadScratch() {
  thread_local T scratch;
  return scratch;
}

#endif

}  // namespace visage

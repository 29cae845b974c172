#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "editing/export_pipeline.h"
#include "raster/bitmap.h"
#include "raster/image.h"

namespace visage {

// Renders the five kinds for the preview on a thread of its own, with the
// export's own RenderKindCanvas, so the preview holds exactly the pixels of
// the files. Requests replace each other: only the newest waiting one is
// rendered, its first kind first, so the mouse never waits for a render.
class PreviewRenderer {
 public:
  // Called on the render thread with each finished kind and the number of the
  // request it belongs to.
  using Delivery =
      std::function<void(int kindIndex, const raster::Bitmap& canvas, std::uint64_t request)>;

  explicit PreviewRenderer(Delivery deliver);
  ~PreviewRenderer();
  PreviewRenderer(const PreviewRenderer&) = delete;
  PreviewRenderer& operator=(const PreviewRenderer&) = delete;

  // The source to render from: in-memory 32-bit BMPs whose bytes must stay
  // unchanged until ReleaseSource() or the next SetSource().
  void SetSource(const std::uint8_t* colorBmp, std::size_t colorSize, const std::uint8_t* alphaBmp,
                 std::size_t alphaSize);
  bool HasSourceAt(const std::uint8_t* colorBmp) const;
  // Returns once no render reads the source any more, which is then forgotten.
  void ReleaseSource();

  // Renders the kinds whose bit is set in `kindBits` (bit i: kind index i),
  // `first` before the others; returns the request's number.
  std::uint64_t Request(const KindsTable& kinds, const KindMasks& masks,
                        const Placements& placements, unsigned kindBits, int first);

  // Waits until every request made so far is rendered (tests and benchmarks).
  void WaitIdle();

 private:
  struct Job {
    KindsTable kinds;
    KindMasks masks;
    Placements placements;
    unsigned kindBits = 0;
    int first = 0;
    std::uint64_t number = 0;
  };
  struct Source;

  void Run();
  // Takes the waiting job and renders it; `lock` is held on entry and on return.
  void RenderWaiting(std::unique_lock<std::mutex>& lock);
  void Render(const Job& job, std::unique_lock<std::mutex>& lock);

  Delivery m_deliver;
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idle;
  std::unique_ptr<Source> m_source;
  std::optional<Job> m_waiting;
  std::uint64_t m_requests = 0;
  bool m_busy = false;
  bool m_cancel = false;  // ReleaseSource waits: stop after the kind in hand
  bool m_stop = false;
  raster::Bitmap m_canvas;
  std::thread m_thread;  // not started when no thread can be had: requests then run at once
};

}  // namespace visage

#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "jobs/latest_job_worker.h"
#include "portrait/export_pipeline.h"
#include "portrait/loaded_source.h"
#include "raster/bitmap.h"
#include "raster/image.h"

namespace visage {

// Renders the five kinds for the preview in the background, with the export's
// own RenderKindCanvas, so the preview holds exactly the pixels of the files.
// Requests replace each other: only the newest waiting one is rendered, its
// first kind first, so the mouse never waits for a render.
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

  // The source to render from (null: none); a render of the one before stops
  // after the kind in hand and delivers nothing more.
  void SetSource(SharedSource source);

  // Renders the kinds whose bit is set in `kindBits` (bit i: kind index i),
  // `first` before the others; returns the request's number. Nothing is
  // rendered without a source.
  std::uint64_t Request(const KindsTable& kinds, const KindMasks& masks,
                        const Placements& placements, unsigned kindBits, int first);

  // The number the next request will get: deliveries of requests below it
  // made before now.
  std::uint64_t NextRequestNumber();

  // Waits until every request made so far is rendered (tests and benchmarks).
  void WaitIdle() { m_worker.WaitIdle(); }

 private:
  struct Job {
    SharedSource source;
    KindsTable kinds;
    KindMasks masks;
    Placements placements;
    unsigned kindBits = 0;
    int first = 0;
    std::uint64_t number = 0;
  };
  // The images of the source last rendered, kept for the next render; touched
  // by jobs only, which run one at a time.
  struct Held {
    SharedSource source;
    raster::Image color;
    raster::Image alpha;
  };

  void Render(const Job& job, const LatestJobWorker::StopCheck& stop);
  bool IsCurrent(const SharedSource& source);
  const Held& HeldFor(const SharedSource& source);

  Delivery m_deliver;
  std::mutex m_mutex;  // guards m_source and m_requests
  SharedSource m_source;
  std::uint64_t m_requests = 0;
  Held m_held;
  raster::Bitmap m_canvas;
  LatestJobWorker m_worker;  // last: its thread stops before the rest goes
};

}  // namespace visage

/*
 * Renders portrait kinds on a worker thread and hands each finished canvas to a callback.
 * Request() fills a single waiting slot, Run() wakes and takes it, and Render() works through its
 * kinds. One mutex guards the slot, the source and the flags; it is released while pixels are
 * made, with m_busy marking that time. ReleaseSource() relies on that flag to know when the source
 * is no longer read.
 */
#include "editing/preview_renderer.h"

#include <system_error>

#include "imaging/source_bmp.h"

namespace visage {

struct PreviewRenderer::Source {
  const std::uint8_t* colorBytes;
  raster::Image color;
  raster::Image alpha;
  bool opaque;
};

PreviewRenderer::PreviewRenderer(Delivery deliver) : m_deliver(std::move(deliver)) {
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: each request is rendered where it is made.
  }
}

PreviewRenderer::~PreviewRenderer() {
  {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void PreviewRenderer::SetSource(const std::uint8_t* colorBmp, std::size_t colorSize,
                                const std::uint8_t* alphaBmp, std::size_t alphaSize) {
  // Ends the reads of the old source before the new one takes its place.
  ReleaseSource();
  auto source = std::make_unique<Source>(
      Source{colorBmp, raster::Image::FromBmp32(colorBmp, colorSize),
             raster::Image::FromBmp32(alphaBmp, alphaSize, raster::ImageTone::kGray),
             IsOpaqueBmp32({colorBmp, colorSize})});
  const std::lock_guard lock(m_mutex);
  m_source = std::move(source);
}

bool PreviewRenderer::HasSourceAt(const std::uint8_t* colorBmp) const {
  const std::lock_guard lock(m_mutex);
  return m_source && m_source->colorBytes == colorBmp;
}

void PreviewRenderer::ReleaseSource() {
  std::unique_lock lock(m_mutex);
  m_waiting.reset();
  // With the slot emptied, this makes a running render stop after its current kind. The flag is
  // lowered again under the same lock, so later requests are not cut short.
  m_cancel = true;
  m_idle.wait(lock, [this] { return !m_busy; });
  m_cancel = false;
  m_source.reset();
}

std::uint64_t PreviewRenderer::Request(const KindsTable& kinds, const KindMasks& masks,
                                       const Placements& placements, unsigned kindBits, int first) {
  std::unique_lock lock(m_mutex);
  const std::uint64_t number = ++m_requests;
  m_waiting = Job{kinds, masks, placements, kindBits, first, number};
  if (!m_thread.joinable()) {
    RenderWaiting(lock);
    return number;
  }
  lock.unlock();
  m_wake.notify_one();
  return number;
}

void PreviewRenderer::RenderWaiting(std::unique_lock<std::mutex>& lock) {
  // Copied out and the slot emptied first, so a request arriving during the render can wait there
  // without changing the job in hand.
  const Job job = *m_waiting;
  m_waiting.reset();
  m_busy = true;
  Render(job, lock);
  m_busy = false;
  m_idle.notify_all();
}

void PreviewRenderer::WaitIdle() {
  std::unique_lock lock(m_mutex);
  m_idle.wait(lock, [this] { return !m_busy && !m_waiting; });
}

void PreviewRenderer::Run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || m_waiting; });
    if (m_stop) return;
    RenderWaiting(lock);
  }
}

// Renders with the lock released, one kind at a time; a newer request cuts
// the rest of this one short.
void PreviewRenderer::Render(const Job& job, std::unique_lock<std::mutex>& lock) {
  if (!m_source) return;
  const Source& source = *m_source;  // stays while m_busy: ReleaseSource waits for it
  const PortraitSource portrait{source.color, source.alpha, source.opaque};
  for (int n = 0; n < kKindCount; ++n) {
    // Puts `first` in front and keeps the others in order: with first = 2 the indices run 2, 0, 1,
    // 3, 4.
    const int i = n == 0 ? job.first : (n <= job.first ? n - 1 : n);
    if (!(job.kindBits & (1u << i))) continue;
    // The n > 0 test lets the first kind finish even when requests keep coming, so the preview
    // still moves.
    if (n > 0 && (m_waiting || m_cancel)) return;
    lock.unlock();
    const bool rendered =
        !RenderKindCanvas(portrait, job.kinds, job.masks, i, job.placements[i], m_canvas);
    if (rendered) m_deliver(i, m_canvas, job.number);
    lock.lock();
  }
}

}  // namespace visage

/*
 * Renders portrait kinds in jobs posted to a worker and hands each canvas to the delivery callback
 * with its request's number. Request copies all a render needs into the job, so later edits of the
 * tables do not reach it. m_mutex guards the wanted source and the request counter, while the
 * images made from a source stay in m_held for the next render of the same one.
 */
#include "dialog/preview_renderer.h"

#include <string>
#include <utility>

#include "imaging/trace_marks.h"

namespace visage {

PreviewRenderer::PreviewRenderer(Delivery deliver) : m_deliver(std::move(deliver)) {}

// Posted jobs capture `this`, so they are cancelled before the members go.
PreviewRenderer::~PreviewRenderer() { m_worker.Cancel(); }

void PreviewRenderer::SetSource(SharedSource source) {
  {
    const std::lock_guard lock(m_mutex);
    m_source = std::move(source);
  }
  // No render of the old source goes on, and none keeps its images.
  m_worker.Cancel();
  // m_held is touched only inside posted jobs, so dropping it is posted as well. Setting the same
  // source again keeps its images.
  m_worker.Post([this](const LatestJobWorker::StopCheck&) {
    const std::lock_guard lock(m_mutex);
    if (m_held.source != m_source) m_held = Held{};
  });
}

std::uint64_t PreviewRenderer::Request(const KindsTable& kinds, const KindMasks& masks,
                                       const Placements& placements, unsigned kindBits, int first) {
  std::unique_lock lock(m_mutex);
  // Counted even when there is no source and nothing is posted.
  const std::uint64_t number = ++m_requests;
  Job job{m_source, kinds, masks, placements, kindBits, first, number};
  lock.unlock();
  if (!job.source) return number;
  m_worker.Post(
      [this, job = std::move(job)](const LatestJobWorker::StopCheck& stop) { Render(job, stop); });
  return number;
}

std::uint64_t PreviewRenderer::NextRequestNumber() {
  const std::lock_guard lock(m_mutex);
  // Holds only until another Request comes in between.
  return m_requests + 1;
}

bool PreviewRenderer::IsCurrent(const SharedSource& source) {
  const std::lock_guard lock(m_mutex);
  return source == m_source;
}

const PreviewRenderer::Held& PreviewRenderer::HeldFor(const SharedSource& source) {
  if (m_held.source != source) {
    // The old images are let go before the new ones are made, so two sets are not held at once.
    // Alpha is made from `color` before that is moved.
    m_held = Held{};
    raster::Image color = source->ColorImage();
    raster::Image alpha = source->AlphaImage(color);
    m_held = Held{source, std::move(color), std::move(alpha)};
  }
  return m_held;
}

// One kind at a time; a newer request or a new source cuts the rest short.
void PreviewRenderer::Render(const Job& job, const LatestJobWorker::StopCheck& stop) {
  TraceMark("preview: render begun");
  const Held& held = HeldFor(job.source);
  TraceMark("preview: images ready");
  const PortraitSource portrait{held.color, held.alpha, job.source->opaque()};
  for (int n = 0; n < kKindCount; ++n) {
    // The kind in `first` comes first, the rest in ascending order: with first 2 the order is 2,
    // 0, 1, 3, 4.
    const int i = n == 0 ? job.first : (n <= job.first ? n - 1 : n);
    if (!(job.kindBits & (1u << i))) continue;
    // Not asked on the first pass, so the most wanted kind is rendered even while newer requests
    // keep arriving.
    if (n > 0 && stop()) return;
    // A result that tests true skips delivery of this kind; the others still get their turn.
    if (RenderKindCanvas(portrait, job.kinds, job.masks, i, job.placements[i], m_canvas)) continue;
    if (!IsCurrent(job.source)) return;  // an answer nobody asks for any more
    m_deliver(i, m_canvas, job.number);
    TraceMark("preview: kind " + std::to_string(32 + i) + " rendered");
  }
}

}  // namespace visage

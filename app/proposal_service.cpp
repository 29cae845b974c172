#include "app/proposal_service.h"

#include <map>
#include <system_error>

#include "imaging/trace_marks.h"
#include "placing/landmark_model.h"
#include "placing/shared_face_finder.h"
#include "portrait/proposed_placements.h"

namespace visage {
namespace {

constexpr int kBackgroundNice = 10;

// Every window of the process shares one finder per model file, made when a
// source first needs it (mapping the cached model takes milliseconds); the
// installed model's is the process's own, which the folder review list uses.
std::shared_ptr<const placing::FaceFinder> LoadFinder(const std::filesystem::path& modelPath) {
  if (modelPath == placing::LandmarkModelPath()) return placing::SharedFaceFinder();
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::shared_ptr<const placing::FaceFinder>> loaded;
  const std::lock_guard lock(mutex);
  auto& finder = loaded[modelPath];
  if (!finder) finder = std::make_shared<const placing::FaceFinder>(modelPath);
  return finder;
}

}  // namespace

ProposalService::ProposalService(std::filesystem::path modelPath)
    : m_modelPath(std::move(modelPath)), m_worker(kBackgroundNice) {}

ProposalService::~ProposalService() { m_worker.Cancel(); }

std::shared_ptr<const placing::FaceFinder> ProposalService::Finder() {
  const std::lock_guard lock(m_finderMutex);
  if (!m_finder) m_finder = LoadFinder(m_modelPath);
  return m_finder;
}

void ProposalService::SetSource(const SharedSource& source) {
  m_serial = source ? source->serial() : 0;
  m_ready.reset();
  m_carefully = false;
  if (!source) return m_worker.Cancel();
  m_worker.Post([this, source](const LatestJobWorker::StopCheck& stop) { Search(source, stop); });
}

// On the worker's thread: a copy of the source's own, the search, and the
// answer sent to the user-interface thread, unless a newer source came first.
void ProposalService::Search(const SharedSource& source, const LatestJobWorker::StopCheck& stop) {
  TraceMark("face search: begun");
  const SourcePicture& picture = source->picture();
  const placing::SourcePixels pixels =
      placing::PixelsOfBmp32({picture.colorBmp.data(), picture.colorBmp.size()});
  const placing::GrayCopy copy = placing::MakeGrayCopy(pixels, placing::kDetectionLongSide);
  TraceMark("face search: gray copy made");
  const std::shared_ptr<const placing::FaceFinder> finder = Finder();
  TraceMark("face search: finder ready");
  if (stop()) return;
  const std::uint64_t serial = source->serial();
  placing::SearchHooks hooks;
  hooks.cancelled = stop;  // a newer source stops the search between its steps
  hooks.carefulStarts = [this, serial] {
    QMetaObject::invokeMethod(
        &m_receiver,
        [this, serial] {
          if (serial != m_serial || m_ready) return;
          m_carefully = true;
          if (m_onCareful) m_onCareful();
        },
        Qt::QueuedConnection);
  };
  placing::FaceProposals found =
      placing::ProposeFaces(*finder, copy, pixels.width, pixels.height, KindFrames(), hooks);
  TraceMark("face search: done");
  if (stop()) return;
  QMetaObject::invokeMethod(
      &m_receiver, [this, serial, found = std::move(found)] { Deliver(serial, found); },
      Qt::QueuedConnection);
}

void ProposalService::Deliver(std::uint64_t serial, placing::FaceProposals found) {
  if (serial != m_serial) return;  // made for a source no longer on show
  m_ready = std::move(found.faces);
  m_turned = found.turned;
  if (m_onReady) m_onReady();
}

bool ProposalService::ProposalsReady() const { return m_ready.has_value(); }

const std::vector<placing::Proposal>* ProposalService::ReadyFaces() const {
  return m_ready ? &*m_ready : nullptr;
}

const placing::Proposal* ProposalService::ReadyProposal() const {
  return m_ready && !m_ready->empty() ? &m_ready->front() : nullptr;
}

}  // namespace visage

#include "app/proposal_service.h"

#include <map>
#include <system_error>

#include "editing/current_source.h"
#include "editing/proposed_placements.h"
#include "editing/taken_proposals.h"
#include "placing/placing_messages.h"

namespace visage {
namespace {

constexpr char kProposalCaption[] = "自动放置";
constexpr int kBackgroundNice = 10;
constexpr char kNotReadyText[] = "正在寻找人脸，请稍候再试";

// The model takes most of a second to load: every window of the process
// shares one finder per model file.
std::shared_ptr<const placing::FaceFinder> LoadFinder(const std::filesystem::path& modelPath) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::shared_ptr<const placing::FaceFinder>> loaded;
  const std::lock_guard lock(mutex);
  auto& finder = loaded[modelPath];
  if (!finder) finder = std::make_shared<const placing::FaceFinder>(modelPath);
  return finder;
}

}  // namespace

ProposalService::ProposalService(std::filesystem::path modelPath)
    : m_modelPath(std::move(modelPath)), m_worker(kBackgroundNice) {
  // The model takes a while to load: it starts at once where it can run in
  // the background, else with the first search.
  if (m_worker.Threaded()) m_worker.Post([this](const LatestJobWorker::StopCheck&) { Finder(); });
}

ProposalService::~ProposalService() { m_worker.Cancel(); }

std::shared_ptr<const placing::FaceFinder> ProposalService::Finder() {
  const std::lock_guard lock(m_finderMutex);
  if (!m_finder) m_finder = LoadFinder(m_modelPath);
  return m_finder;
}

void ProposalService::SetSource(const SharedSource& source) {
  m_serial = source ? source->serial() : 0;
  m_ready.reset();
  if (!source) return m_worker.Cancel();
  m_worker.Post([this, source](const LatestJobWorker::StopCheck& stop) { Search(source, stop); });
}

// On the worker's thread: a copy of the source's own, the search, and the
// answer sent to the user-interface thread, unless a newer source came first.
void ProposalService::Search(const SharedSource& source, const LatestJobWorker::StopCheck& stop) {
  const SourcePicture& picture = source->picture();
  const placing::SourcePixels pixels =
      placing::PixelsOfBmp32({picture.colorBmp.data(), picture.colorBmp.size()});
  const placing::GrayCopy copy = placing::MakeGrayCopy(pixels, placing::kDetectionLongSide);
  const std::shared_ptr<const placing::FaceFinder> finder = Finder();
  if (stop()) return;
  placing::Proposal proposal =
      placing::ProposeFromCopy(*finder, copy, pixels.width, pixels.height, KindFrames());
  if (stop()) return;
  QMetaObject::invokeMethod(
      &m_receiver,
      [this, serial = source->serial(), proposal = std::move(proposal)] {
        Deliver(serial, proposal);
      },
      Qt::QueuedConnection);
}

void ProposalService::Deliver(std::uint64_t serial, placing::Proposal proposal) {
  if (serial != m_serial) return;  // made for a source no longer on show
  m_ready = std::move(proposal);
  if (m_onReady) m_onReady();
}

bool ProposalService::ProposalsReady() const { return m_ready.has_value(); }

const placing::Proposal* ProposalService::ReadyProposal() const {
  return m_ready ? &*m_ready : nullptr;
}

bool ProposalService::TakeProposals(DialogPort& port) {
  if (!PortraitInMaking()) return false;
  const std::string caption = kProposalCaption;
  if (!m_ready || m_serial != CurrentSourceSerial()) {
    port.ShowMessage(MessageBoxKind::kDialog, kNotReadyText, caption);
    return false;
  }
  const std::vector<std::string> notes = placing::ProposalNotes(*m_ready);
  if (!m_ready->found) {
    port.ShowMessage(MessageBoxKind::kDialog, notes.front(), caption);
    return false;
  }
  if (!visage::TakeProposals(port, ProposedPlacements(*m_ready), m_serial)) return false;
  if (!notes.empty()) {
    std::string text;
    for (const std::string& note : notes) text += (text.empty() ? "" : "\n") + note;
    port.ShowMessage(MessageBoxKind::kDialog, text, caption);
  }
  return true;
}

}  // namespace visage

#include "app/proposal_service.h"

#include <map>
#include <system_error>

#include "editing/editing_state.h"
#include "editing/proposed_placements.h"
#include "editing/taken_proposals.h"
#include "imaging/thread_priority.h"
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
    : m_modelPath(std::move(modelPath)) {
  try {
    m_thread = std::thread([this] { Work(); });
  } catch (const std::system_error&) {  // no thread to be had: proposals are made inline
  }
}

ProposalService::~ProposalService() {
  {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

const placing::FaceFinder& ProposalService::Finder() {
  const std::lock_guard lock(m_mutex);
  if (!m_finder) m_finder = LoadFinder(m_modelPath);
  return *m_finder;
}

void ProposalService::Work() {
  // Background work: the window, the preview and a save come first when the
  // cores are busy. Only this thread is lowered.
  LowerThisThreadPriority(kBackgroundNice);
  auto finder = LoadFinder(m_modelPath);
  std::unique_lock lock(m_mutex);
  if (!m_finder) m_finder = finder;
  finder.reset();
  for (;;) {
    m_wake.wait(lock, [this] { return m_stop || m_job; });
    if (m_stop) return;
    Job job = std::move(*m_job);
    m_job.reset();
    const std::shared_ptr<const placing::FaceFinder> loaded = m_finder;
    lock.unlock();
    placing::Proposal proposal =
        placing::ProposeFromCopy(*loaded, job.copy, job.width, job.height, KindFrames());
    QMetaObject::invokeMethod(
        &m_receiver,
        [this, serial = job.serial, proposal = std::move(proposal)] { Deliver(serial, proposal); },
        Qt::QueuedConnection);
    lock.lock();
  }
}

void ProposalService::SourceMaybeChanged() {
  if (!g_sourceImage || g_sourceSerial == m_serial) return;
  m_serial = g_sourceSerial;
  m_ready.reset();
  const placing::SourcePixels pixels =
      placing::PixelsOfBmp32({g_colorBmp.data(), g_colorBmp.size()});
  Job job{m_serial, placing::MakeGrayCopy(pixels, placing::kDetectionLongSide), pixels.width,
          pixels.height};
  if (!m_thread.joinable()) {
    Deliver(job.serial,
            placing::ProposeFromCopy(Finder(), job.copy, job.width, job.height, KindFrames()));
    return;
  }
  {
    const std::lock_guard lock(m_mutex);
    m_job = std::move(job);  // an older source's job still waiting is dropped
  }
  m_wake.notify_all();
}

void ProposalService::Deliver(int serial, placing::Proposal proposal) {
  if (serial != m_serial) return;  // made for a source no longer on show
  m_ready = std::move(proposal);
  if (m_onReady) m_onReady();
}

bool ProposalService::ProposalsReady() const { return m_ready.has_value(); }

const placing::Proposal* ProposalService::ReadyProposal() const {
  return m_ready ? &*m_ready : nullptr;
}

bool ProposalService::TakeProposals(DialogPort& port) {
  if (!g_editing || !g_sourceImage) return false;
  const std::string caption = kProposalCaption;
  if (!m_ready || m_serial != g_sourceSerial) {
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

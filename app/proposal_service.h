#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "editing/dialog_port.h"
#include "editing/latest_job_worker.h"
#include "editing/loaded_source.h"
#include "placing/proposal.h"

namespace visage {

// Proposes the five placements of the current source in the background, on a
// lowered thread, so the window never waits: each new source replaces the
// search for the one before. Used on the user-interface thread only.
class ProposalService {
 public:
  explicit ProposalService(std::filesystem::path modelPath);
  ~ProposalService();
  ProposalService(const ProposalService&) = delete;
  ProposalService& operator=(const ProposalService&) = delete;

  // The current source changed (null: none): forgets the proposal on hand and
  // starts the search for the new one.
  void SetSource(const SharedSource& source);

  // The proposal for the current source is ready (with or without a face).
  bool ProposalsReady() const;
  // That proposal; nothing while none is ready.
  const placing::Proposal* ReadyProposal() const;

  // The user takes the proposals: the current kind shows its own at once and
  // "下一步" moves to the next kind's. Says so, and changes nothing, when no
  // face was found or the proposal is not ready yet. True when taken.
  bool TakeProposals(DialogPort& port);

  // Called on the user-interface thread whenever a proposal becomes ready.
  void SetReadyCallback(std::function<void()> callback) { m_onReady = std::move(callback); }

  // Waits until the search in hand has ended (tests).
  void WaitIdleForTesting() { m_worker.WaitIdle(); }

 private:
  void Search(const SharedSource& source, const LatestJobWorker::StopCheck& stop);
  void Deliver(std::uint64_t serial, placing::Proposal proposal);
  std::shared_ptr<const placing::FaceFinder> Finder();

  const std::filesystem::path m_modelPath;
  QObject m_receiver;  // delivers results on the user-interface thread
  std::mutex m_finderMutex;
  std::shared_ptr<const placing::FaceFinder> m_finder;

  std::uint64_t m_serial = 0;  // source the current or pending proposal is for
  std::optional<placing::Proposal> m_ready;
  std::function<void()> m_onReady;
  LatestJobWorker m_worker;  // last: its thread ends before the rest goes
};

}  // namespace visage

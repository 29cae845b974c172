#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "dialog/dialog_port.h"
#include "jobs/latest_job_worker.h"
#include "placing/proposal.h"
#include "portrait/loaded_source.h"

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

  // The proposals for the current source are ready (with or without a face).
  bool ProposalsReady() const;
  // A search for the current source is under way.
  bool Searching() const { return m_serial != 0 && !m_ready; }
  // One for each face, the most confident first (none: no face); nothing
  // while none is ready.
  const std::vector<placing::Proposal>* ReadyFaces() const;
  // The most confident face's; nothing while none is ready or without a face.
  const placing::Proposal* ReadyProposal() const;
  // Without a face: how the picture's face lies, if one was found turned.
  placing::FaceTurn ReadyTurn() const { return m_turned; }
  // The search for the current source has gone on to the careful search.
  bool SearchingCarefully() const { return m_carefully; }
  // The source the ready or awaited proposals are for; 0: none.
  std::uint64_t serial() const { return m_serial; }

  // Called on the user-interface thread whenever a proposal becomes ready.
  void SetReadyCallback(std::function<void()> callback) { m_onReady = std::move(callback); }
  // Called on the user-interface thread when the search for the current
  // source goes on with the careful (CNN) search.
  void SetCarefulCallback(std::function<void()> callback) { m_onCareful = std::move(callback); }

  // Waits until the search in hand has ended (tests).
  void WaitIdleForTesting() { m_worker.WaitIdle(); }

 private:
  void Search(const SharedSource& source, const LatestJobWorker::StopCheck& stop);
  void Deliver(std::uint64_t serial, placing::FaceProposals found);
  std::shared_ptr<const placing::FaceFinder> Finder();

  const std::filesystem::path m_modelPath;
  QObject m_receiver;  // delivers results on the user-interface thread
  std::mutex m_finderMutex;
  std::shared_ptr<const placing::FaceFinder> m_finder;

  std::uint64_t m_serial = 0;  // source the current or pending proposal is for
  std::optional<std::vector<placing::Proposal>> m_ready;
  placing::FaceTurn m_turned = placing::FaceTurn::kUpright;
  bool m_carefully = false;
  std::function<void()> m_onReady;
  std::function<void()> m_onCareful;
  LatestJobWorker m_worker;  // last: its thread ends before the rest goes
};

}  // namespace visage

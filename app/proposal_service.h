#pragma once

#include <QObject>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "editing/dialog_port.h"
#include "placing/proposal.h"

namespace visage {

// Proposes the five placements of the source on show in the background: the
// landmark model loads on a thread of its own from construction on, and each
// new source is looked at there, so the window never waits. Used on the
// user-interface thread only.
class ProposalService {
 public:
  explicit ProposalService(std::filesystem::path modelPath);
  ~ProposalService();
  ProposalService(const ProposalService&) = delete;
  ProposalService& operator=(const ProposalService&) = delete;

  // Call after anything that may have chosen a new source; cheap otherwise.
  void SourceMaybeChanged();

  // The proposal for the source on show is ready (with or without a face).
  bool ProposalsReady() const;
  // That proposal; nothing while none is ready.
  const placing::Proposal* ReadyProposal() const;

  // The user takes the proposals: the current kind shows its own at once and
  // "下一步" moves to the next kind's. Says so, and changes nothing, when no
  // face was found or the proposal is not ready yet. True when taken.
  bool TakeProposals(DialogPort& port);

  // Called on the user-interface thread whenever a proposal becomes ready.
  void SetReadyCallback(std::function<void()> callback) { m_onReady = std::move(callback); }

 private:
  struct Job {
    int serial = 0;
    placing::GrayCopy copy;
    int width = 0, height = 0;
  };
  void Work();
  void Deliver(int serial, placing::Proposal proposal);
  const placing::FaceFinder& Finder();

  const std::filesystem::path m_modelPath;
  QObject m_receiver;  // delivers results on the user-interface thread

  // Shared with the worker.
  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::optional<Job> m_job;
  std::shared_ptr<const placing::FaceFinder> m_finder;
  bool m_stop = false;

  std::thread m_thread;  // not joinable when no thread could be had: work runs inline
  int m_serial = -1;     // source the current or pending proposal is for
  std::optional<placing::Proposal> m_ready;
  std::function<void()> m_onReady;
};

}  // namespace visage

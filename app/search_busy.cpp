/*
 * Polls the service with one single-shot timer: the first look comes kDelayMs after a source
 * change, then one every kPollMs while the search runs. Listeners hear only real changes of state.
 */
#include "app/search_busy.h"

#include "app/proposal_service.h"

namespace visage {
namespace {

constexpr int kPollMs = 100;

}  // namespace

SearchBusy::SearchBusy(const ProposalService& service, QObject* parent)
    : QObject(parent), m_service(service) {
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] { Check(); });
}

void SearchBusy::SourceChanged() {
  // Busy drops at once for a new source; start() restarts a pending timer, so the delay counts
  // afresh.
  Set(false);
  if (m_service.Searching()) m_timer.start(kDelayMs);
}

void SearchBusy::AddListener(std::function<void(bool)> listener) {
  m_listeners.push_back(std::move(listener));
}

// Still searching: busy, and asked again shortly; done: not busy.
void SearchBusy::Check() {
  const bool searching = m_service.Searching();
  Set(searching);
  if (searching) m_timer.start(kPollMs);
}

void SearchBusy::Set(bool busy) {
  if (busy == m_busy) return;
  m_busy = busy;
  for (const auto& listener : m_listeners) listener(busy);
}

}  // namespace visage

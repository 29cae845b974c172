#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

namespace visage {

class ProposalService;

// Whether a face search has been running for longer than half a second: the
// windows show that they are busy only then, so a quick search shows nothing.
class SearchBusy : public QObject {
 public:
  explicit SearchBusy(const ProposalService& service, QObject* parent = nullptr);

  // A source became current (or none): a search may have begun.
  void SourceChanged();
  bool busy() const { return m_busy; }
  // Told each time the busy state turns on or off.
  void AddListener(std::function<void(bool busy)> listener);

  static constexpr int kDelayMs = 500;

 private:
  void Check();
  void Set(bool busy);

  const ProposalService& m_service;
  QTimer m_timer;
  bool m_busy = false;
  std::vector<std::function<void(bool)>> m_listeners;
};

}  // namespace visage

#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace visage {

class CVisageDlg;
class ProposalService;

// "自动放置" (the button, Ctrl+F, the frame's menu): takes the proposals of
// the face search for all five kinds. Pressed before the search is done, it
// waits and takes them once they are ready; pressed again, it takes the next
// face by confidence. With "选好图片后自动放置" on, a new source's proposals are
// taken as soon as they are ready. Proposals that arrive after the person
// placed a kind by hand never overwrite that kind. What it does, and what the user should know
// about the proposals, goes to the status line, never into a box.
class AutoPlacer {
 public:
  AutoPlacer(CVisageDlg& dialog, ProposalService& service);

  void Press();
  // Another source is current (or none): what was said of the last one goes.
  void SourceChanged(bool any);
  void SetAutomatic(bool on) { m_automatic = on; }
  bool automatic() const { return m_automatic; }
  // Whether a press waits for the search.
  bool waiting() const { return m_waiting; }
  const QString& status() const { return m_status; }

  // Told every status line; and after proposals were taken.
  std::function<void(const QString&)> onStatus;
  std::function<void()> onTaken;

 private:
  void ProposalsReady();
  // `keepKinds`: kinds placed by hand, which keep their placement.
  void TakeFace(int index, unsigned keepKinds);
  void Say(const QString& text);

  CVisageDlg& m_dialog;
  ProposalService& m_service;
  bool m_automatic = false;
  bool m_waiting = false;
  std::uint64_t m_waitingSerial = 0;
  unsigned m_touchedAtPress = 0;   // kinds placed by hand before a waiting press
  std::uint64_t m_faceSerial = 0;  // the source the face below was taken for
  int m_face = -1;                 // index of the face taken last
  QString m_status;
};

}  // namespace visage

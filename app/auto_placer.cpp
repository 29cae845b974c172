#include "app/auto_placer.h"

#include <string>
#include <vector>

#include "app/proposal_service.h"
#include "app/visage_dlg.h"
#include "dialog/current_source.h"
#include "dialog/taken_proposals.h"
#include "placing/placing_messages.h"
#include "portrait/proposed_placements.h"

namespace visage {
namespace {

constexpr char kSearching[] = "正在寻找人脸…";

QString SearchingText(const ProposalService& service) {
  if (!service.SearchingCarefully()) return QString::fromUtf8(kSearching);
  const std::string_view careful = placing::kCarefulSearchText;
  return QString::fromUtf8(careful.data(), static_cast<qsizetype>(careful.size()));
}

}  // namespace

AutoPlacer::AutoPlacer(CVisageDlg& dialog, ProposalService& service)
    : m_dialog(dialog), m_service(service) {
  m_service.SetReadyCallback([this] { ProposalsReady(); });
  m_service.SetCarefulCallback([this] {
    if (m_status == QString::fromUtf8(kSearching)) Say(SearchingText(m_service));
  });
}

void AutoPlacer::Press() {
  if (!PortraitInMaking() || m_dialog.AnswerPending()) return;
  const std::vector<placing::Proposal>* faces = m_service.ReadyFaces();
  if (!faces || m_service.serial() != CurrentSourceSerial()) {
    m_waiting = true;
    m_waitingSerial = CurrentSourceSerial();
    Say(SearchingText(m_service));
    return;
  }
  // Again on the same source: the next face, round to the first after the last.
  const bool again = ProposalsTaken() && m_faceSerial == CurrentSourceSerial() && m_face >= 0;
  const int count = static_cast<int>(faces->size());
  TakeFace(again && count > 0 ? (m_face + 1) % count : 0);
}

void AutoPlacer::SourceChanged(bool any) {
  m_waiting = false;
  Say(any && m_automatic ? QString::fromUtf8(kSearching) : QString());
}

void AutoPlacer::ProposalsReady() {
  const std::vector<placing::Proposal>* faces = m_service.ReadyFaces();
  if (!faces || !PortraitInMaking() || m_service.serial() != CurrentSourceSerial()) return;
  const bool asked = m_waiting && m_waitingSerial == CurrentSourceSerial();
  m_waiting = false;
  // On its own only for a picture just chosen: a recipe's placements, or
  // kinds the user went on to, stay.
  const bool untouched = PortraitUntouched();
  if (asked || (m_automatic && untouched && !m_dialog.AnswerPending())) {
    TakeFace(0);
  } else if (faces->empty()) {
    Say(QString::fromStdString(std::string(placing::NoFaceText(m_service.ReadyTurn()))));
  } else {
    Say({});
  }
}

void AutoPlacer::TakeFace(int index) {
  const std::vector<placing::Proposal>& faces = *m_service.ReadyFaces();
  if (faces.empty()) {
    Say(QString::fromStdString(std::string(placing::NoFaceText(m_service.ReadyTurn()))));
    return;
  }
  const placing::Proposal& face = faces[index];
  if (!TakeProposals(m_dialog, ProposedPlacements(face), m_service.serial())) return;
  m_faceSerial = CurrentSourceSerial();
  m_face = index;
  QStringList lines;
  if (faces.size() > 1) lines << QStringLiteral("人脸 %1/%2").arg(index + 1).arg(faces.size());
  for (const std::string& note : placing::ProposalNotes(face))
    lines << QString::fromStdString(note);
  Say(lines.join(QStringLiteral("\n")));
  if (onTaken) onTaken();
}

void AutoPlacer::Say(const QString& text) {
  m_status = text;
  if (onStatus) onStatus(text);
}

}  // namespace visage

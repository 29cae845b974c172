/*
 * Joins the face search to the dialog's placements. A press and the service's ready callback both
 * end in TakeFace, which applies one face and composes the status line. Source serials tie a
 * waiting press, the search results and the last face taken to one picture, so results for a
 * picture no longer current are not applied. Each message passes through Say, which stores it
 * before telling the listener.
 */
#include "app/auto_placer.h"

#include <QStringList>
#include <string>
#include <vector>

#include "app/proposal_service.h"
#include "app/visage_dlg.h"
#include "dialog/current_source.h"
#include "dialog/placement_undo.h"
#include "dialog/taken_proposals.h"
#include "placing/placing_messages.h"
#include "portrait/portrait_kinds.h"
#include "portrait/proposed_placements.h"

namespace visage {
namespace {

constexpr char kSearching[] = "正在寻找人脸…";
constexpr char kReady[] = "建议位置已就绪：按“自动放置”使用";

// The kinds in `kinds`, as "32、33 号".
QString KindList(unsigned kinds) {
  QStringList numbers;
  for (int i = 0; i < kKindCount; ++i)
    if (kinds & (1u << i)) numbers << QString::number(kFirstKindNumber + i);
  return numbers.join(QStringLiteral("、")) + QStringLiteral(" 号");
}

// Kinds placed by hand; the kind being dragged counts, the drag not yet ended.
unsigned HandPlacedKinds() {
  // One bit per kind index: kinds 0 and 2 touched by hand give 0b101.
  return TouchedKinds() | (DragInProgress() ? 1u << CurrentKindIndex() : 0u);
}

QString SearchingText(const ProposalService& service) {
  if (!service.SearchingCarefully()) return QString::fromUtf8(kSearching);
  const std::string_view careful = placing::kCarefulSearchText;
  return QString::fromUtf8(careful.data(), static_cast<qsizetype>(careful.size()));
}

}  // namespace

AutoPlacer::AutoPlacer(CVisageDlg& dialog, ProposalService& service)
    : m_dialog(dialog), m_service(service) {
  m_service.SetReadyCallback([this] { ProposalsReady(); });
  // Rewords the line only while the plain searching text still stands, so a message said since
  // then is not overwritten.
  m_service.SetCarefulCallback([this] {
    if (m_status == QString::fromUtf8(kSearching)) Say(SearchingText(m_service));
  });
}

void AutoPlacer::Press() {
  if (!PortraitInMaking() || m_dialog.AnswerPending()) return;
  const std::vector<placing::Proposal>* faces = m_service.ReadyFaces();
  // Results of an earlier source count as not ready. The press is then remembered with its serial
  // and the kinds already touched, for ProposalsReady to judge.
  if (!faces || m_service.serial() != CurrentSourceSerial()) {
    m_waiting = true;
    m_waitingSerial = CurrentSourceSerial();
    m_touchedAtPress = TouchedKinds();
    Say(SearchingText(m_service));
    return;
  }
  // Again on the same source: the next face, round to the first after the last.
  const bool again = ProposalsTaken() && m_faceSerial == CurrentSourceSerial() && m_face >= 0;
  // The count guards the modulo against an empty list. With three faces, repeated presses take 0,
  // 1, 2, then 0 again. The zero mask keeps no kind back, so a press on ready results also covers
  // kinds placed by hand.
  const int count = static_cast<int>(faces->size());
  TakeFace(again && count > 0 ? (m_face + 1) % count : 0, 0);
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
  // If kind 0 was touched before the press and kind 2 during the wait, 0b101 & ~0b001 leaves
  // 0b100: only kind 2 keeps its placement. While an answer is pending neither taking branch runs,
  // and only the status line changes.
  if (asked && !m_dialog.AnswerPending()) {
    // What was placed by hand after the press is newer than the press.
    TakeFace(0, HandPlacedKinds() & ~m_touchedAtPress);
  } else if (m_automatic && untouched && !m_dialog.AnswerPending()) {
    TakeFace(0, HandPlacedKinds());
  } else if (faces->empty()) {
    Say(QString::fromStdString(std::string(placing::NoFaceText(m_service.ReadyTurn()))));
  } else {
    Say(QString::fromUtf8(kReady));
  }
}

void AutoPlacer::TakeFace(int index, unsigned keepKinds) {
  // The callers have checked that ReadyFaces is not null. An index other than 0 comes from a
  // modulo by the list's size.
  const std::vector<placing::Proposal>& faces = *m_service.ReadyFaces();
  if (faces.empty()) {
    Say(QString::fromStdString(std::string(placing::NoFaceText(m_service.ReadyTurn()))));
    return;
  }
  const placing::Proposal& face = faces[index];
  // When the taking is refused, the remembered face stays as it was and onTaken is not called, so
  // the next press does not skip a face.
  if (!TakeProposals(m_dialog, ProposedPlacements(face), m_service.serial(), keepKinds)) return;
  m_faceSerial = CurrentSourceSerial();
  m_face = index;
  QStringList lines;
  if (faces.size() > 1) lines << QStringLiteral("人脸 %1/%2").arg(index + 1).arg(faces.size());
  if (keepKinds != 0)
    lines << KindList(keepKinds) + QStringLiteral("保持你的放置；其他种类已按建议放置");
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

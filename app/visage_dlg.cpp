/*
 * Builds the main dialog from the control template and hands each button click to its handler,
 * with the dialog itself as the port the handler works through. Controls have to exist before the
 * buttons are connected and before OnInitDialog writes into them. A changed source passes through
 * SourceChanged to the search, the busy watch, the placer and, when one is set, the preview.
 */
#include "app/visage_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/app_icon.h"
#include "app/auto_placer.h"
#include "app/credit_line.h"
#include "app/crop_view_widget.h"
#include "app/dialog_template.h"
#include "app/digits_validator.h"
#include "app/edit_commands.h"
#include "app/picture_keys.h"
#include "app/proposal_command.h"
#include "app/proposal_service.h"
#include "app/search_busy.h"
#include "dialog/control_ids.h"
#include "dialog/current_source.h"
#include "dialog/handlers.h"
#include "dialog/preview_port.h"
#include "placing/landmark_model.h"

namespace visage {
namespace {

// Average character width and height of the dialog font, as the dialog
// manager measures them.
QSize DialogBaseUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The average over 52 letters, rounded to the nearest pixel in whole numbers: a width of 390
  // averages 7.5, and 390 / 26 = 15, (15 + 1) / 2 = 8.
  const int alphabet =
      metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return QSize((alphabet / 26 + 1) / 2, metrics.height());
}

}  // namespace

// m_proposals is declared before m_autoPlacer in the class, so it is built first and can be
// dereferenced here; swapping the two members would break this.
CVisageDlg::CVisageDlg(QWidget* parent)
    : QDialog(parent),
      m_proposals(std::make_unique<ProposalService>(placing::LandmarkModelPath())),
      m_autoPlacer(std::make_unique<AutoPlacer>(*this, *m_proposals)),
      m_appIcon(AppIcon()) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle(QString::fromUtf8(kDialogCaption));
  setWindowIcon(m_appIcon);
  setMouseTracking(true);
  CreateControls();
  ConnectButtons();
  m_takeProposals = InstallTakeProposalsCommand(*this, *m_autoPlacer);
  m_pictureKeys = new PictureKeys(*this);
  m_editCommands = std::make_unique<EditCommands>(*this, nullptr);
  m_searchBusy = new SearchBusy(*m_proposals, this);
  m_searchBusy->AddListener([this](bool) { ApplyCursor(); });
  // Comes last because SourceChanged uses the service, the busy watch and the placer without
  // checking them.
  OnInitDialog();
}

CVisageDlg::~CVisageDlg() = default;

void CVisageDlg::CreateControls() {
  // A Latin face gives the dialog its metrics, as the template's font does;
  // the Chinese texts come from the CJK face behind it.
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
  font.setPixelSize(11);
  setFont(font);
  const QSize base = DialogBaseUnits(font);
  setFixedSize(DialogUnitsToPixels({0, 0, kDialogWidthUnits, kDialogHeightUnits}, base.width(),
                                   base.height())
                   .size());
  QWidget* previous = nullptr;
  for (const ControlTemplate& c : DialogControls()) {
    QWidget* widget = nullptr;
    switch (c.kind) {
      case ControlKind::kPushButton: {
        auto* button = new QPushButton(QString::fromUtf8(c.text), this);
        button->setCursor(Qt::ArrowCursor);  // the hand belongs to the crop frame alone
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // fall to a button without the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
        widget = button;
        break;
      }
      case ControlKind::kEdit: {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(c.readOnly);
        widget = edit;
        break;
      }
      case ControlKind::kStatic:
        widget = new QLabel(QString::fromUtf8(c.text), this);
        break;
      case ControlKind::kCropView:
        widget = m_cropView = new CropViewWidget(this);
        break;
    }
    widget->setGeometry(DialogUnitsToPixels(c.units, base.width(), base.height()));
    // The template's own name wins; an empty one falls back to the visible text. c.name is
    // dereferenced, so it must not be null.
    widget->setAccessibleName(QString::fromUtf8(*c.name ? c.name : c.text));
    // A control that is no tab stop can still take the focus by a click.
    if (c.kind != ControlKind::kCropView && c.kind != ControlKind::kStatic)
      widget->setFocusPolicy(c.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    if (c.tabStop) {
      // Tab stops are chained in template order, so reordering the template changes the way Tab
      // moves.
      if (previous) setTabOrder(previous, widget);
      previous = widget;
    }
    // Controls with a negative id are left out of the map, and Control() cannot find them.
    if (c.id >= 0) m_controls[c.id] = widget;
  }
  auto* number = static_cast<QLineEdit*>(Control(IDC_RESOURCE_NUMBER));
  number->setValidator(new DigitsWithinWidthValidator(number));
}

void CVisageDlg::ConnectButtons() {
  const std::pair<int, void (*)(DialogPort&)> handlers[] = {
      {IDC_SELECT_SOURCE, OnSelectSource},
      {IDC_NEXT_STEP, OnNextStep},
      {IDC_SAVE, OnSave},
      {IDC_CONTINUE, OnContinue},
      {IDC_SENSITIVITY_DOWN, OnSensitivityDown},
      {IDC_SENSITIVITY_UP, OnSensitivityUp},
  };
  for (const auto& [id, handler] : handlers) {
    // The cast is unchecked: each id in the table must belong to a push button of the template.
    connect(static_cast<QPushButton*>(Control(id)), &QPushButton::clicked, this,
            [this, handler = handler] { handler(*this); });
  }
}

void CVisageDlg::SourceChanged(const SharedSource& source) {
  // The service gets the source first, because the busy watch asks it straight away whether it is
  // searching.
  m_proposals->SetSource(source);
  m_searchBusy->SourceChanged();
  m_autoPlacer->SourceChanged(source != nullptr);
  if (m_preview) m_preview->SourceChanged(source);
}

void CVisageDlg::SetPreview(PreviewPort* preview) {
  m_preview = preview;
  // A preview set late still learns the current source; null detaches the old one.
  if (m_preview) m_preview->SourceChanged(CurrentSource());
}

void CVisageDlg::OnInitDialog() {
  InitializeEditing(*this);
  SetControlText(IDC_CREDIT_LINE, CreditLine());
}

// Null for an unknown id; the callers in this file use the result unchecked.
QWidget* CVisageDlg::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

void CVisageDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show centres the dialog and sets the focus; a later one leaves it where the
  // user put it.
  if (m_initialised) return;
  m_initialised = true;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // With a free area of 1920 x 1040 at the origin and a dialog of 400 x 300, the centres are
    // (959, 519) and (199, 149), so it moves to (760, 370).
    move(area.center() - rect().center());
  }
  Control(IDC_SELECT_SOURCE)->setFocus();
}

// Enter clicks the push button that has the focus and does nothing else; Esc
// does nothing: only the close box ends the dialog.
void CVisageDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
        button->click();
      }
      event->accept();
      return;
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// QDialog's own version would hide the dialog; closeEvent ends it through done(0) instead.
void CVisageDlg::reject() {}

void CVisageDlg::closeEvent(QCloseEvent* event) {
  // The pending box is tested first, so OnCloseDialog does not run while another handler still
  // waits for its answer.
  if (AnswerPending() || !OnCloseDialog(*this)) {
    event->ignore();
    return;
  }
  event->accept();
  // Emits finished(), on which the application quits.
  done(0);
}

}  // namespace visage

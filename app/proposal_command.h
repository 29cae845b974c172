#pragma once

class QAction;
class QWidget;

namespace visage {

class CVisageDlg;
class ProposalService;

// "自动放置" (Ctrl+F): takes the proposals of `service` into the dialog. The
// action is a shortcut of the whole dialog and the entry of the crop frame's
// context menu; it is enabled while a portrait is in the making.
QAction* InstallTakeProposalsCommand(CVisageDlg& dialog, ProposalService& service);

}  // namespace visage

#pragma once

class QAction;
class QWidget;

namespace visage {

class AutoPlacer;
class CVisageDlg;

// "自动放置" (Ctrl+F): presses `placer`. The action is a shortcut of the whole
// dialog (and of the windows it is added to) and the entry of the crop
// frame's context menu; it is enabled while a portrait is in the making.
QAction* InstallTakeProposalsCommand(CVisageDlg& dialog, AutoPlacer& placer);

}  // namespace visage

#pragma once

#include "dialog/dialog_port.h"

namespace visage {

// The start-up steps of the main dialog that are not window plumbing: the
// kinds table, the crop view's first frame, the buttons, the sensitivity and
// the masks.
void InitializeEditing(DialogPort& port);

// "选择头像文件", and the selection run by "继续制作下一张".
void OnSelectSource(DialogPort& port);
// A picture opened without the file dialog (the command line, a drop): as if
// chosen there. Asks first where a portrait is in the making; true when the
// picture is now the portrait in the making.
bool OnOpenPicture(DialogPort& port, const std::string& path);
// "换一张图片…": the file dialog first, then the abandon question where a
// portrait is in the making; cancelling either keeps all of it.
void OnChangePicture(DialogPort& port);

// Crop view. Points of the button and move handlers are in the dialog's client
// coordinates, the wheel's in screen coordinates.
void OnLButtonDown(DialogPort& port, unsigned flags, Point point);
void OnMouseMove(DialogPort& port, unsigned flags, Point point);
void OnLButtonUp(DialogPort& port, unsigned flags, Point point);
void OnMouseWheel(DialogPort& port, unsigned flags, int delta, Point screenPoint);
void OnSensitivityDown(DialogPort& port);
void OnSensitivityUp(DialogPort& port);

// Composes the frame with the source at x, y and the current scale and shows
// it; only the width and height of `viewRect` are used. Needs g_sourceImage.
void RedrawCropView(DialogPort& port, int x, int y, const Rect& viewRect);

// "保存": the five portrait files into BMPOUT, then the end of the portrait.
void OnSave(DialogPort& port);

// "下一步" and "继续制作下一张".
void OnNextStep(DialogPort& port);
void OnContinue(DialogPort& port);

// The close box: true when the dialog may end. A portrait in the making is
// given up only after the abandon question; declining keeps all of it.
bool OnCloseDialog(DialogPort& port);

}  // namespace visage

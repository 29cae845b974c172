#include <limits>
#include <memory>
#include <string>

#include "dialog/control_ids.h"
#include "dialog/crop_frame.h"
#include "dialog/current_source.h"
#include "dialog/editing_state.h"
#include "dialog/handlers.h"
#include "dialog/portrait_start.h"
#include "imaging/file_io.h"
#include "imaging/source_bmp.h"
#include "imaging/trace_marks.h"
#include "imaging/utf8_path.h"
#include "portrait/decimal_text.h"
#include "portrait/messages.h"
#include "portrait/portrait_kinds.h"
#include "portrait/source_picture.h"
#include "raster/surface.h"

namespace visage {

void Show(DialogPort& port, const Message& message) {
  port.ShowMessage(message.kind, std::string(message.text), std::string(message.caption));
}

void ReleaseSource(DialogPort& port) { InstallSource(port, nullptr); }

bool AbandonPortrait(DialogPort& port) {
  if (!port.AskOkCancel(std::string(kAbandonQuestion), std::string(kWarningCaption))) return false;
  ReleaseSource(port);
  port.SetControlText(IDC_SOURCE_PATH, " ");
  port.ClearCropView();
  g_editing = 0;
  return true;
}

void BeginAtFirstKind(DialogPort& port) {
  port.EnableControl(IDC_SELECT_SOURCE, false);
  port.EnableControl(IDC_NEXT_STEP, true);
  port.EnableControl(IDC_CONTINUE, false);
  port.SetControlText(IDC_KIND_CAPTION, g_kindCaptions[0]);
  port.SetFocus(IDC_CROP_VIEW);
  g_editing = 1;
}

namespace {

bool CheckSource(DialogPort& port, const std::string& path) {
  const BmpCheckResult result = CheckBmpFile(PathFromUtf8(path));
  if (const auto message = CheckMessage(result)) Show(port, *message);
  if (result == BmpCheckResult::kRefusedSilently) {
    // A file that cannot be opened (gone, a folder, a pipe) is said, not passed over.
    std::string reason = ReadRefusalReason(PathFromUtf8(path));
    if (reason.empty()) reason = "无法读取";
    port.ShowMessage(MessageBoxKind::kSystemError, "文件读取失败：" + path + "（" + reason + "）",
                     std::string(kErrorCaption));
  }
  return result == BmpCheckResult::kPassed;
}

bool LoadPhoto(DialogPort& port, const std::string& path, SourcePicture& picture) {
  const PhotoOutcome outcome =
      LoadSourcePhoto(PathFromUtf8(path), picture.colorBmp, picture.colorBmpSize, picture.alphaBmp,
                      picture.alphaBmpSize, /*alphaImage=*/false);
  if (outcome.result == PhotoLoadResult::kLoaded) {
    if (!outcome.note.empty()) port.ShowMessage(MessageBoxKind::kDialog, outcome.note, "提示");
    return true;
  }
  port.ShowMessage(MessageBoxKind::kSystemError, PhotoMessageText(outcome, PathFromUtf8(path)),
                   std::string(kErrorCaption));
  return false;
}

// The file's picture, after the one on hand is let go; nothing (the refusal
// shown) when it cannot be decoded. No alpha image: draws read each pixel's
// alpha from the colour image (AlphaImageOf), which spares writing a second
// picture of the same size.
SharedSource LoadSource(DialogPort& port, const std::string& path, bool photo) {
  ReleaseSource(port);
  SourcePicture picture;
  if (photo) {
    if (!LoadPhoto(port, path, picture)) return nullptr;
    picture.opaque = IsOpaqueBmp32({picture.colorBmp.data(), picture.colorBmp.size()});
  } else {
    const BmpLoadResult result =
        LoadSourceBmp(PathFromUtf8(path), picture.colorBmp, picture.colorBmpSize, picture.alphaBmp,
                      picture.alphaBmpSize, &picture.opaque, /*alphaImage=*/false);
    if (const auto message = LoadMessage(result)) Show(port, *message);
    if (result != BmpLoadResult::kLoaded) return nullptr;
  }
  return std::make_shared<const LoadedSource>(path, std::move(picture));
}

// The picture at its own size at the frame's corner, default drawing settings.
void DrawFirstPicture(DialogPort& port) {
  const Rect view = port.CropViewClientRect();
  raster::Bitmap& frame = WhiteCropFrame(view.width(), view.height());
  raster::Image& image = *g_sourceImage;
  const float width = static_cast<float>(image.width()) * g_scale;
  const float height = static_cast<float>(image.height()) * g_scale;
  raster::Surface(frame).DrawImage(image, 0.0f, 0.0f, width, height);
  TraceMark("selection: picture drawn");
  port.ShowCropFrame(frame);
}

void CountNumberUp(DialogPort& port) {
  const std::string text = port.ControlText(IDC_RESOURCE_NUMBER);
  const std::int32_t number = text.empty() ? 1 : ParseDecimal(text);
  // The largest number stays: counting past it would wrap to a negative one.
  const std::int32_t next =
      number == std::numeric_limits<std::int32_t>::max() ? number : number + 1;
  port.SetControlText(IDC_RESOURCE_NUMBER, FormatDecimal(next));
}

// The chosen file's picture as the source of a new portrait at kind 32.
void OpenChosenSource(DialogPort& port, const std::string& path) {
  TraceMark("selection: file chosen");
  const bool photo = IsPhotoSource(PathFromUtf8(path));
  if (!photo && !CheckSource(port, path)) return;
  port.SetControlText(IDC_SOURCE_PATH, path);
  TraceMark("selection: checked");
  SharedSource source = LoadSource(port, path, photo);
  if (!source) return;
  TraceMark("selection: decoded");

  g_furthestStep = 0;
  g_scale = 1.0f;
  g_liveX = g_liveY = g_offsetX = g_offsetY = 0;
  InstallSource(port, std::move(source), [&port] {
    TraceMark("selection: installed");
    DrawFirstPicture(port);
    TraceMark("selection: first frame drawn");
  });

  BeginAtFirstKind(port);
  if (g_continueMode) CountNumberUp(port);
}

void StartAtFirstKind(DialogPort& port) {
  port.MoveCropView(kCropViewLeft, kCropViewTop, g_kinds[0].viewWidth, g_kinds[0].viewHeight);
  g_step = 0;
}

}  // namespace

void OnSelectSource(DialogPort& port) {
  if (g_editing && !AbandonPortrait(port)) return;
  StartAtFirstKind(port);
  const std::optional<std::string> path = port.ChooseSourceFile();
  if (!path) return;
  OpenChosenSource(port, *path);
}

bool OnOpenPicture(DialogPort& port, const std::string& path) {
  if (DragInProgress()) return false;
  const bool abandoning = g_editing != 0;
  if (abandoning && !AbandonPortrait(port)) return false;
  StartAtFirstKind(port);
  OpenChosenSource(port, path);
  // A portrait given up for a picture that could not be read: the way to
  // choose another stays open.
  if (abandoning && !PortraitInMaking()) port.EnableControl(IDC_SELECT_SOURCE, true);
  return PortraitInMaking();
}

void OnChangePicture(DialogPort& port) {
  if (DragInProgress()) return;
  const std::optional<std::string> path = port.ChooseSourceFile();
  if (path) OnOpenPicture(port, *path);
}

}  // namespace visage

#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace visage {

class CVisageDlg;
class ReviewWindow;

// Between the dialog and the folder review list: "打开文件夹…" asks for a
// folder and shows its rows, numbered from the dialog's number field; a row
// asked for opens in the dialog with its number and five placements; the
// dialog's save of that portrait checks its row and moves the list on.
class FolderReviewLink : public QObject {
 public:
  // `companion`: the dialog's preview, brought forward with it when a row opens.
  FolderReviewLink(CVisageDlg* dialog, QWidget* companion);
  ~FolderReviewLink() override;

  // "打开文件夹…": asks for the folder (over `parent`) and opens it in the list.
  void ChooseFolder(QWidget* parent);
  // Opens `folder` in the list (the command line, a drop), beside the preview.
  void OpenFolder(const std::string& folder);
  // Run once on the list's window when it is made (its shortcuts, drops).
  void SetWindowSetup(std::function<void(QWidget&)> setup) { m_setup = std::move(setup); }
  // The dialog saved a portrait: if it is the row opened from the list, the
  // row is checked and the list comes to the front on the next row.
  void PortraitSaved();

  ReviewWindow* window() const { return m_window.get(); }
  // Tests answer the folder dialog in advance; nothing cancels it.
  void AnswerNextFolderDialogForTesting(std::optional<std::string> folder) {
    m_folderAnswer = std::move(folder);
  }

 private:
  void OpenRow(std::size_t index);
  void PlaceBesidePreview();

  CVisageDlg* m_dialog;
  QWidget* m_companion;
  std::unique_ptr<ReviewWindow> m_window;
  std::optional<std::size_t> m_openedRow;
  std::uint64_t m_openedSerial = 0;  // of the source the opened row became
  std::optional<std::optional<std::string>> m_folderAnswer;
  std::function<void(QWidget&)> m_setup;
};

}  // namespace visage

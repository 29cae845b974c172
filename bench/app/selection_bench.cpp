// The window's selection path without the file dialog: from the chosen file to
// the first frame painted in the crop view (the check, the decode of the colour
// and alpha images, the source image, the first crop-view frame).
//   bench_selection [--runs N] SOURCE.bmp...
// Prints, per source, the median wall time and page faults of the runs, each
// in a fresh window with nothing kept from the one before but the face model.
#include <sys/resource.h>

#include <QApplication>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/proposal_service.h"
#include "app/visage_dlg.h"
#include "dialog/control_ids.h"
#include "dialog/editing_state.h"

namespace {

struct Run {
  double ms = 0;
  long faults = 0;
};

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// One selection in a new window; false when the picture did not come up.
bool SelectOnce(const std::string& path, Run& run) {
  visage::ResetEditingState();
  visage::CVisageDlg dialog;
  dialog.show();
  QApplication::processEvents();
  auto* button = static_cast<QPushButton*>(dialog.Control(visage::IDC_SELECT_SOURCE));
  dialog.AnswerNextFileDialogForTesting(path);
  const long faults = PageFaults();
  const auto start = std::chrono::steady_clock::now();
  button->click();  // the crop view repaints before the click returns
  const auto end = std::chrono::steady_clock::now();
  run.faults = PageFaults() - faults;
  run.ms = std::chrono::duration<double, std::milli>(end - start).count();
  const bool shown = visage::g_editing == 1;
  // The face search that follows a selection is background work: let it end
  // so that it does not run into the next selection timed.
  while (shown && !dialog.proposals().ProposalsReady()) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  visage::ResetEditingState();
  return shown;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int runs = 7;
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      sources.push_back(arg);
    }
  }
  if (sources.empty()) {
    std::fprintf(stderr, "usage: %s [--runs N] SOURCE.bmp...\n", argv[0]);
    return 2;
  }
  // One selection untimed first: the face model loads once per process.
  if (Run warmUp; !SelectOnce(sources.front(), warmUp)) {
    std::fprintf(stderr, "%s: the picture did not come up in the window\n",
                 sources.front().c_str());
    return 1;
  }
  std::printf("%-40s %10s %10s %10s\n", "source", "median_ms", "min_ms", "faults");
  for (const std::string& source : sources) {
    std::vector<double> ms;
    std::vector<long> faults;
    for (int r = 0; r < runs; ++r) {
      Run run;
      if (!SelectOnce(source, run)) {
        std::fprintf(stderr, "%s: the picture did not come up in the window\n", source.c_str());
        return 1;
      }
      ms.push_back(run.ms);
      faults.push_back(run.faults);
    }
    std::printf("%-40s %10.1f %10.1f %10ld\n", source.c_str(), Median(ms),
                *std::min_element(ms.begin(), ms.end()), Median(faults));
  }
  return 0;
}

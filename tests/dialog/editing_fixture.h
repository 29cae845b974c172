#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "dialog/control_ids.h"
#include "dialog/current_source.h"
#include "dialog/editing_state.h"
#include "dialog/handlers.h"
#include "fake_dialog_port.h"
#include "portrait/portrait_kinds.h"
#include "tests/portrait/test_bmp.h"

namespace visage::testing {

// A started dialog on a fake window, with a fresh editing state and a
// scratch folder for source files.
class EditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEditingState();
    m_dir = std::filesystem::temp_directory_path() /
            ("visage-editing-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    InitializeEditing(port);
  }
  void TearDown() override {
    ResetEditingState();
    std::filesystem::remove_all(m_dir);
  }

  // A 24-bit source: left half red, right half blue (top rows) over green.
  std::string QuadrantSource(int width = 100, int height = 80) {
    return WriteFile(m_dir / "quadrants.bmp", MakeBmp(width, height, 24, [=](int x, int y) {
                       if (y >= height / 2) return Bgra{0, 255, 0, 255};
                       return x < width / 2 ? Bgra{0, 0, 255, 255} : Bgra{255, 0, 0, 255};
                     }));
  }
  std::string SolidSource(int width, int height, Bgra colour, const char* name = "solid.bmp") {
    return WriteFile(m_dir / name, MakeBmp(width, height, 24, [=](int, int) { return colour; }));
  }

  // Selects `path` through the file dialog, answering the abandon question with `abandon`.
  void Select(const std::string& path) {
    port.fileAnswers.push_back(path);
    OnSelectSource(port);
  }

  bool Enabled(int id) { return port.enabled[id]; }
  // The enabled states of select, next, save and continue, as "1010".
  std::string Buttons() {
    std::string row;
    for (int id : {IDC_SELECT_SOURCE, IDC_NEXT_STEP, IDC_SAVE, IDC_CONTINUE})
      row += Enabled(id) ? '1' : '0';
    return row;
  }
  // Pixel of the last frame shown in the crop view.
  Bgra FramePixel(int x, int y) {
    const std::uint8_t* p = port.shownFrame.pixels() + y * port.shownFrame.stride() + 4 * x;
    return {p[0], p[1], p[2], p[3]};
  }
  Point Inside(int x, int y) { return {port.cropView.left + x, port.cropView.top + y}; }

  FakeDialogPort port;
  std::filesystem::path m_dir;
};

inline bool operator==(const Bgra& a, const Bgra& b) {
  return a.b == b.b && a.g == b.g && a.r == b.r && a.a == b.a;
}
inline std::ostream& operator<<(std::ostream& os, const Bgra& c) {
  return os << "(" << int(c.b) << "," << int(c.g) << "," << int(c.r) << "," << int(c.a) << ")";
}

inline constexpr Bgra kWhite{255, 255, 255, 255};
inline constexpr Bgra kRed{0, 0, 255, 255};
inline constexpr Bgra kBlue{255, 0, 0, 255};
inline constexpr Bgra kGreen{0, 255, 0, 255};

}  // namespace visage::testing

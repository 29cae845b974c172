#include "dialog/preview_renderer.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "editing_fixture.h"
#include "imaging/masks.h"
#include "jobs/thread_start.h"
#include "portrait/portrait_kinds.h"
#include "portrait/source_picture.h"

namespace visage::testing {
namespace {

// A source of one colour, `side` pixels square, loaded as the window loads one.
SharedSource SolidSource(const std::filesystem::path& folder, const char* name, Bgra colour,
                         int side = 64) {
  const std::string path =
      WriteFile(folder / name, MakeBmp(side, side, 24, [=](int, int) { return colour; }));
  SourcePicture picture;
  EXPECT_FALSE(LoadSourcePicture(path, picture));
  return std::make_shared<const LoadedSource>(path, std::move(picture));
}

class PreviewRendererTest : public ::testing::Test {
 protected:
  struct Delivered {
    int kind;
    std::uint64_t request;
    Bgra pixel;  // colour at 40, 40 (inside the picture, which covers every frame)
  };

  void SetUp() override {
    // A folder of each test's own: ctest runs the tests side by side.
    m_dir = std::filesystem::temp_directory_path() /
            ("preview-renderer-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(m_dir);
    m_kinds = StandardKinds();
    m_masks = FindMasks(BuiltInMaskResources(), nullptr);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  PreviewRenderer::Delivery Recorder() {
    return [this](int kind, const raster::Bitmap& canvas, std::uint64_t request) {
      const std::uint8_t* p = canvas.pixels() + canvas.stride() * 40 + 4 * 40;
      const std::lock_guard lock(m_mutex);
      m_delivered.push_back({kind, request, {p[0], p[1], p[2], 255}});
    };
  }

  std::filesystem::path m_dir;
  KindsTable m_kinds;
  KindMasks m_masks;
  std::mutex m_mutex;
  std::vector<Delivered> m_delivered;
};

// The frame covered by a big picture: every kind delivers its canvas, the
// first asked for first; a new source's renders show the new source only.
TEST_F(PreviewRendererTest, RendersTheSourceItHoldsFirstKindFirst) {
  PreviewRenderer renderer(Recorder());
  Placements placements;
  placements.fill({0, 0, 8.0f});
  EXPECT_EQ(renderer.Request(m_kinds, m_masks, placements, 0x1F, 2), 1u);
  renderer.WaitIdle();
  EXPECT_TRUE(m_delivered.empty()) << "nothing to render without a source";

  renderer.SetSource(SolidSource(m_dir, "red.bmp", kRed));
  const std::uint64_t red = renderer.Request(m_kinds, m_masks, placements, 0x1F, 2);
  renderer.WaitIdle();
  ASSERT_EQ(m_delivered.size(), 5u);
  EXPECT_EQ(m_delivered[0].kind, 2);
  for (const Delivered& d : m_delivered) {
    EXPECT_EQ(d.request, red);
    EXPECT_EQ(d.pixel, kRed) << d.kind;
  }

  m_delivered.clear();
  renderer.SetSource(SolidSource(m_dir, "green.bmp", kGreen));
  renderer.Request(m_kinds, m_masks, placements, 1u << 4, 4);
  renderer.WaitIdle();
  ASSERT_EQ(m_delivered.size(), 1u);
  EXPECT_EQ(m_delivered[0].kind, 4);
  EXPECT_EQ(m_delivered[0].pixel, kGreen);
}

// A newer request cuts the one in hand short after its kind in hand; a new
// source does too, and nothing more of the old one is delivered.
TEST_F(PreviewRendererTest, NewerRequestsAndSourcesCutTheRenderInHandShort) {
  Placements placements;
  placements.fill({0, 0, 8.0f});
  for (const bool newSource : {false, true}) {
    SCOPED_TRACE(newSource);
    std::vector<std::pair<int, std::uint64_t>> delivered;
    PreviewRenderer* self = nullptr;
    SharedSource green = SolidSource(m_dir, "green.bmp", kGreen);
    PreviewRenderer renderer([&](int kind, const raster::Bitmap&, std::uint64_t request) {
      delivered.emplace_back(kind, request);
      if (delivered.size() != 1) return;
      // Asked while kind 32 of the first request is delivered.
      if (newSource) self->SetSource(green);
      self->Request(m_kinds, m_masks, placements, 1u << 4, 4);
    });
    self = &renderer;
    renderer.SetSource(SolidSource(m_dir, "red.bmp", kRed));
    renderer.Request(m_kinds, m_masks, placements, 0x1F, 0);
    renderer.WaitIdle();
    const std::vector<std::pair<int, std::uint64_t>> wanted = {{0, 1}, {4, 2}};
    EXPECT_EQ(delivered, wanted);
  }
}

// Without a thread, a request renders where it is made.
// A source replaced while a kind of the old one is being rendered: that kind
// is never delivered, though its render finished.
TEST_F(PreviewRendererTest, ARenderOfAReplacedSourceIsNotDelivered) {
  const SharedSource red = SolidSource(m_dir, "red.bmp", kRed);
  const SharedSource blue = SolidSource(m_dir, "blue.bmp", {255, 0, 0, 255});
  PreviewRenderer renderer(Recorder());
  renderer.SetSource(red);
  bool replaced = false;
  renderer.SetRenderedHookForTesting([&](int) {
    if (std::exchange(replaced, true)) return;
    renderer.SetSource(blue);  // as a new picture chosen meanwhile
  });
  Placements placements{};
  renderer.Request(m_kinds, m_masks, placements, 0x1F, 0);
  renderer.WaitIdle();
  const std::lock_guard lock(m_mutex);
  EXPECT_TRUE(m_delivered.empty()) << m_delivered.size() << " kinds of the old source delivered";
}

TEST_F(PreviewRendererTest, WithoutAThreadRequestsRenderAtOnce) {
  RefuseThreadsForTesting(true);
  PreviewRenderer renderer(Recorder());
  RefuseThreadsForTesting(false);
  renderer.SetSource(SolidSource(m_dir, "red.bmp", kRed));
  Placements placements;
  placements.fill({0, 0, 8.0f});
  renderer.Request(m_kinds, m_masks, placements, 0x3, 1);
  ASSERT_EQ(m_delivered.size(), 2u);
  EXPECT_EQ(m_delivered[0].kind, 1);
  EXPECT_EQ(m_delivered[1].kind, 0);
}

}  // namespace
}  // namespace visage::testing

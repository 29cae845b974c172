/*
 * Checks that a portrait once saved can be made again from its recipe, the JSON text that holds
 * the source, its size, the number and five placements. Some tests pass text straight between
 * RecipeText and ParseRecipe. Others drive the dialog's handlers through the fixture's fake port:
 * they select a source, place five kinds, save, reopen, and then compare files under BMPOUT with
 * the editing globals. These handlers share global state and write below the process's current
 * directory, so the save tests run in a scratch folder and depend on the order of their calls.
 */
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <clocale>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "dialog/companion_handlers.h"
#include "editing_fixture.h"
#include "imaging/utf8_path.h"
#include "portrait/recipe.h"
#include "portrait/saved_files.h"

namespace visage::testing {
namespace {

// Binary mode keeps line ends as they are on disk, so two results can be compared byte for byte. A
// file that cannot be opened reads as an empty text.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The source need not exist, since the text tests only write and parse its path. The fourth
// placement (5, 5, 2.5) is the one several tests change.
Recipe SampleRecipe(const std::filesystem::path& source) {
  Recipe recipe;
  recipe.source = source;
  recipe.sourceWidth = 100;
  recipe.sourceHeight = 80;
  recipe.number = 7;
  // 0.1000004 needs seven significant digits: printed with six it would become 0.1 and read back
  // as another float.
  recipe.placements = {
      {{-30, 15, 1.03f}, {0, 0, 1.0f}, {12, -7, 0.1000004f}, {5, 5, 2.5f}, {-1, 2, 0.97f}}};
  return recipe;
}

// 1.03f is stored as roughly 1.02999997, yet "1.03" is enough to read the same float back. Whole
// scales get no decimal point, and 0.001 is written without an exponent.
TEST(RecipeText, ScalesAreTheShortestTextOfTheFloat) {
  const struct {
    float scale;
    const char* text;
  } cases[] = {
      {1.03f, "1.03"}, {0.97f, "0.97"}, {0.1000004f, "0.1000004"}, {2.0f, "2"}, {1.0e-3f, "0.001"}};
  for (const auto& c : cases) EXPECT_EQ(ScaleText(c.scale), c.text);
  // Whatever float goes in comes back out of the JSON text.
  std::mt19937 random(12);
  // The fixed seed gives the same draws on each run with the same library, so the draw number in a
  // failure message is enough to find the float again.
  std::uniform_real_distribution<float> scales(0.1f, 40.0f);
  for (int i = 0; i < 2000; ++i) {
    Recipe recipe = SampleRecipe("/pictures/a.bmp");
    recipe.placements[3].scale = scales(random);
    std::string reason;
    // Both calls get the same folder, because the source is written relative to it and resolved
    // against it again.
    const auto back = ParseRecipe(RecipeText(recipe, "/out/recipes"), "/out/recipes", reason);
    ASSERT_TRUE(back) << reason;
    // Compared exactly, not within a tolerance: one bit lost in the text would move pixels when
    // the portrait is made again.
    ASSERT_EQ(back->placements[3].scale, recipe.placements[3].scale) << "seed 12, draw " << i;
  }
}

TEST(RecipeText, KeysInAFixedOrderAndTheSourceRelativeToTheRecipe) {
  const std::string text = RecipeText(SampleRecipe("/work/pics/face.bmp"), "/work/BMPOUT/recipes");
  const char* keys[] = {"\"format\"",       "\"version\"", "\"source\"",    "\"sourceWidth\"",
                        "\"sourceHeight\"", "\"number\"",  "\"placements\""};
  std::size_t at = 0;
  for (const char* key : keys) {
    // The search starts at the key found before, so a key that is present but comes too early is
    // not found and fails here.
    const std::size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << " in order in\n" << text;
    at = found;
  }
  // From /work/BMPOUT/recipes two steps up lead to /work, and from there down to pics/face.bmp.
  EXPECT_NE(text.find("\"source\": \"../../pics/face.bmp\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"format\": \"visage-recipe\""), std::string::npos);
  EXPECT_NE(text.find("\"scale\": 1.03"), std::string::npos);
  EXPECT_NE(text.find("\"scale\": 0.1000004"), std::string::npos);
  EXPECT_NE(text.find("\"x\": -30"), std::string::npos);
}

// Built by the test run's locale fixture (localedef) under LOCPATH.
TEST(RecipeText, AGermanNumericLocaleChangesNothing) {
  const Recipe recipe = SampleRecipe("/work/pics/face.bmp");
  const std::string plain = RecipeText(recipe, "/work/BMPOUT/recipes");
  // Kept as a copy, since the text setlocale returns may be overwritten by the next call.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // Linux's name for it, then the Windows C runtime's.
  bool german = false;
  // Once a name is accepted, the || skips the names after it.
  for (const char* name : {"de_DE.UTF-8", "German_Germany.1252"})
    german = german || std::setlocale(LC_ALL, name) != nullptr;
  ASSERT_TRUE(german) << "the de_DE locale is not built";
  // Makes sure the locale took effect: with a point as the decimal sign the comparison below would
  // prove nothing.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  // Writing and parsing both run under the comma locale. A formatter that followed it would write
  // 1,03, and a parser that followed it would stop at the point in 1.03.
  const std::string germanText = RecipeText(recipe, "/work/BMPOUT/recipes");
  std::string reason;
  const auto back = ParseRecipe(germanText, "/work/BMPOUT/recipes", reason);
  // Put back before the checks, because a failing ASSERT returns at once and would leave the comma
  // locale to the tests that follow.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(germanText, plain);
  ASSERT_TRUE(back) << reason;
  for (int i = 0; i < kKindCount; ++i)
    EXPECT_EQ(back->placements[i].scale, recipe.placements[i].scale);
}

TEST(RecipeText, RefusesWhatIsNotARecipe) {
  const std::string good = RecipeText(SampleRecipe("/p/a.bmp"), "/p");
  // Changes one spot in a fresh copy of the good text. If the text sought is not there, replace
  // throws, so a change of format cannot quietly turn a case into the good recipe.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The first three are not a whole JSON object, the others differ from the good text in one
  // value. Kind 33 turned into 34 leaves no entry for 33, "5" is a string where a number belongs,
  // and 1e12 is valid JSON but too large for a 32-bit int.
  const std::string cases[] = {
      "",
      "{",
      "[]",
      replaced("visage-recipe", "other"),
      replaced("\"version\": 1", "\"version\": 9"),
      replaced("\"scale\": 2.5", "\"scale\": -2.5"),
      replaced("\"kind\": 33", "\"kind\": 34"),
      replaced("\"x\": 5", "\"x\": \"5\""),
      replaced("\"number\": 7", "\"number\": 1e12"),
  };
  for (const std::string& text : cases) {
    std::string reason;
    EXPECT_FALSE(ParseRecipe(text, "/p", reason)) << text;
    EXPECT_FALSE(reason.empty());
  }
  // The unchanged text has to pass, or the refusals above could have a cause that all the cases
  // share.
  std::string reason;
  EXPECT_TRUE(ParseRecipe(good, "/p", reason)) << reason;
}

// Saves through the fake window in a scratch current directory.
class RecipeSaveTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
  }
  // Undone in the reverse order of SetUp: the process leaves the scratch folder before the base's
  // own tear-down, since Windows does not remove a directory that is still a current one.
  void TearDown() override {
    std::filesystem::current_path(m_previous);
    EditingTest::TearDown();
  }
  // Selects the source and places each kind i at (i * 7 - 20, 3 - i) and a zoom of its own.
  void PlaceAndSave(const std::string& source, const char* number) {
    Select(source);
    for (int i = 0; i < kKindCount; ++i) {
      // Kind 32 (i = 0) lands at (-20, 3) with zoom 0.91, kind 36 (i = 4) at (8, -1) with zoom
      // 1.19.
      g_offsetX = g_liveX = i * 7 - 20;
      g_offsetY = g_liveY = 3 - i;
      g_scale = 0.91f + 0.07f * i;
      // Four steps serve five kinds: OnNextStep stores the kind being left, and the last kind,
      // still on show, is taken up by OnSave.
      if (i < kKindCount - 1) OnNextStep(port);
    }
    // The number goes in as typed text; "12" comes out padded to five digits, as in 00012.json.
    port.texts[IDC_RESOURCE_NUMBER] = number;
    OnSave(port);
  }
  // The name may hold a folder of its own, such as recipes/00012.json.
  std::filesystem::path Out(const std::string& name) { return m_dir / "BMPOUT" / name; }
  std::filesystem::path m_previous;
};

TEST_F(RecipeSaveTest, ASaveWritesItsRecipe) {
  PlaceAndSave(QuadrantSource(), "12");
  std::string error;
  const auto recipe = ReadRecipe(Out("recipes/00012.json"), error);
  ASSERT_TRUE(recipe) << error;
  // The recipe holds a relative path, but ReadRecipe hands back the resolved one without any ".."
  // left in it.
  EXPECT_EQ(recipe->source, (m_dir / "quadrants.bmp").lexically_normal());
  EXPECT_EQ(recipe->number, 12);
  EXPECT_EQ(recipe->sourceWidth, 100);
  EXPECT_EQ(recipe->sourceHeight, 80);
  for (int i = 0; i < kKindCount; ++i) {
    EXPECT_EQ(recipe->placements[i].x, i * 7 - 20);
    EXPECT_EQ(recipe->placements[i].y, 3 - i);
    // The same expression as in PlaceAndSave gives the same float, so exact equality is a fair
    // demand.
    EXPECT_EQ(recipe->placements[i].scale, 0.91f + 0.07f * i);
  }
  // Looks at the raw text, because the resolved path checked above would be the same had an
  // absolute path been written.
  EXPECT_NE(ReadText(Out("recipes/00012.json")).find("\"source\": \"../../quadrants.bmp\""),
            std::string::npos);
}

TEST_F(RecipeSaveTest, ReopenedAndSavedAgainGivesTheSameBytes) {
  PlaceAndSave(QuadrantSource(), "3");
  std::vector<std::string> first;
  for (int kind = 32; kind <= 36; ++kind) first.push_back(ReadText(Out(PortraitFileName(kind, 3))));
  const std::string firstRecipe = ReadText(Out("recipes/00003.json"));
  // The bitmaps go, so that those compared at the end can only come from the second save. The
  // recipe stays, as it is what gets opened.
  for (int kind = 32; kind <= 36; ++kind) std::filesystem::remove(Out(PortraitFileName(kind, 3)));

  // A number unlike the recipe's, to show that opening replaces what stands in the field.
  port.texts[IDC_RESOURCE_NUMBER] = "99";
  OnOpenRecipe(port, Out("recipes/00003.json").string());
  ASSERT_TRUE(port.messages.empty()) << port.messages[0].text;
  EXPECT_EQ(g_editing, 1);
  EXPECT_EQ(port.texts[IDC_RESOURCE_NUMBER], "3");
  EXPECT_EQ(g_step, 0);
  EXPECT_EQ(Buttons(), "0110") << "every kind placed: 保存 usable at once";
  EXPECT_EQ(port.focus, IDC_SAVE);
  EXPECT_EQ(g_offsetX, -20);
  EXPECT_EQ(g_scale, 0.91f);
  EXPECT_EQ(port.cropView.width(), 480);
  EXPECT_EQ(port.texts[IDC_KIND_CAPTION], g_kindCaptions[0]);
  // Walks through to kind 36 without touching anything, so each step has to bring up the stored
  // placement instead of carrying over the one before: 4 * 7 - 20 = 8.
  for (int i = 0; i < kKindCount - 1; ++i) OnNextStep(port);
  EXPECT_EQ(g_offsetX, 8) << "kind 36 gets its own placement back";
  EXPECT_EQ(g_scale, 0.91f + 0.07f * 4);
  OnSave(port);
  for (int kind = 32; kind <= 36; ++kind)
    EXPECT_EQ(ReadText(Out(PortraitFileName(kind, 3))), first[kind - 32]) << kind;
  // The recipe too has to match to the byte, so opening and saving must neither round a scale nor
  // change how the source path is written.
  EXPECT_EQ(ReadText(Out("recipes/00003.json")), firstRecipe);
}

// Text from the window is UTF-8 on every system: a Chinese folder is chosen,
// saved into the recipe and opened again (on Windows a path made from the
// text without conversion names another file).
TEST_F(RecipeSaveTest, AChineseFolderNameIsChosenSavedAndReopened) {
  const std::filesystem::path folder = m_dir / PathFromUtf8("头像素材");
  std::filesystem::create_directory(folder);
  const std::filesystem::path source = folder / PathFromUtf8("甲.bmp");
  std::filesystem::copy_file(QuadrantSource(), source);
  // The handlers take UTF-8 text, so the path is converted here and not passed in the system's own
  // narrow encoding.
  PlaceAndSave(Utf8FromPath(source), "5");
  ASSERT_TRUE(port.messages.empty()) << port.messages[0].text;
  ASSERT_TRUE(std::filesystem::exists(Out(PortraitFileName(36, 5))));
  std::string error;
  const auto recipe = ReadRecipe(Out("recipes/00005.json"), error);
  ASSERT_TRUE(recipe) << error;
  EXPECT_EQ(recipe->source, source.lexically_normal());

  OnOpenRecipe(port, Utf8FromPath(Out("recipes/00005.json")));
  ASSERT_TRUE(port.messages.empty()) << port.messages[0].text;
  EXPECT_EQ(port.texts[IDC_SOURCE_PATH], Utf8FromPath(source.lexically_normal()));
}

TEST_F(RecipeSaveTest, ASourceGoneOrResizedIsReported) {
  PlaceAndSave(QuadrantSource(), "4");
  const std::string recipe = Out("recipes/00004.json").string();
  // Overwrites quadrants.bmp in place. The recipe still says 100 x 80, and its placements would
  // not fit a picture of another size, so the message has to name both sizes.
  QuadrantSource(90, 80);  // same name, other size
  OnOpenRecipe(port, recipe);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_NE(port.messages[0].text.find("100 × 80"), std::string::npos) << port.messages[0].text;
  EXPECT_NE(port.messages[0].text.find("90 × 80"), std::string::npos);
  EXPECT_EQ(g_editing, 0);

  std::filesystem::remove(m_dir / "quadrants.bmp");
  OnOpenRecipe(port, recipe);
  // The messages add up over both openings, so the second one is at index 1.
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_NE(port.messages[1].text.find("quadrants.bmp"), std::string::npos);
  EXPECT_NE(port.messages[1].text.find("不存在"), std::string::npos);
  EXPECT_EQ(g_editing, 0);
}

TEST_F(RecipeSaveTest, ExistingFilesAreReplacedOnlyOnYes) {
  PlaceAndSave(QuadrantSource(), "5");
  ASSERT_TRUE(port.yesNoQuestions.empty()) << "nothing to replace the first time";
  // The time of one bitmap tells whether the refused save wrote over it.
  const auto before = std::filesystem::last_write_time(Out("00033_00005.bmp"));
  // Removed so that a save which writes its recipe in spite of the "no" shows by the file coming
  // back.
  std::filesystem::remove(Out("recipes/00005.json"));

  port.yesNoAnswers = {false};
  PlaceAndSave(QuadrantSource(), "5");
  ASSERT_EQ(port.yesNoQuestions.size(), 1u);
  EXPECT_NE(port.yesNoQuestions[0].find("5"), std::string::npos);
  // The last three digits stand for 下一步, 保存 and continue, in that order.
  EXPECT_EQ(Buttons(), "0010") << "back to the portrait, ready to save";
  EXPECT_EQ(port.focus, IDC_RESOURCE_NUMBER);
  EXPECT_EQ(g_editing, 1);
  EXPECT_EQ(std::filesystem::last_write_time(Out("00033_00005.bmp")), before);
  EXPECT_FALSE(std::filesystem::exists(Out("recipes/00005.json"))) << "nothing written";

  port.texts[IDC_RESOURCE_NUMBER] = "5";
  port.yesNoAnswers = {true};
  // Saves the portrait still on hand, without selecting again. The earlier "no" is not remembered
  // as an answer: the question is put a second time.
  OnSave(port);
  EXPECT_EQ(port.yesNoQuestions.size(), 2u);
  EXPECT_EQ(g_editing, 0);
  EXPECT_TRUE(std::filesystem::exists(Out("recipes/00005.json")));
}

// The dialog's question names the files of the number that are there, and
// only those.
TEST_F(RecipeSaveTest, TheReplaceQuestionNamesOnlyTheFilesThere) {
  PlaceAndSave(QuadrantSource(), "5");
  // Only kind 34's file of number 5 is left, neither the first nor the last of the five.
  for (const char* kind : {"00032", "00033", "00035", "00036"})
    std::filesystem::remove(Out(std::string(kind) + "_00005.bmp"));
  port.yesNoAnswers = {false};
  PlaceAndSave(QuadrantSource(), "5");
  ASSERT_EQ(port.yesNoQuestions.size(), 1u);
  const std::string& question = port.yesNoQuestions[0];
  EXPECT_NE(question.find("00034_00005.bmp"), std::string::npos) << question;
  // The underscore ties the match to the start of a file name.
  for (const char* kind : {"00032_", "00033_", "00035_", "00036_"})
    EXPECT_EQ(question.find(kind), std::string::npos) << question;
  EXPECT_NE(question.find("要替换它吗？"), std::string::npos) << question;
}

TEST(SavedFiles, AnyOneOfTheFiveCounts) {
  const auto dir = std::filesystem::temp_directory_path() / "visage-saved-files";
  // The folder's name is fixed, so files left by a run that broke off would otherwise be counted.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(ExistingPortraitFiles(dir, 9).empty());
  // The unnamed stream closes at the end of the statement, so the file is complete before the
  // folder is looked at. The second file has another number and must not count for 9.
  std::ofstream(dir / "00036_00009.bmp") << "x";
  std::ofstream(dir / "00036_00008.bmp") << "x";
  const auto existing = ExistingPortraitFiles(dir, 9);
  ASSERT_EQ(existing.size(), 1u);
  EXPECT_EQ(existing[0].filename(), "00036_00009.bmp");
  EXPECT_TRUE(existing[0].is_absolute());
  // The question names the files that are there, not the first of the five.
  const std::string question = ReplaceQuestion(9, existing);
  EXPECT_NE(question.find("00036_00009.bmp"), std::string::npos) << question;
  EXPECT_EQ(question.find("00032_"), std::string::npos) << question;
  EXPECT_EQ(question.find("00036_00008"), std::string::npos) << question;
  // Made after kind 36's file but expected before it: the names follow the order of the kinds, not
  // of their creation.
  std::ofstream(dir / "00034_00009.bmp") << "x";
  const std::string both = ReplaceQuestion(9, ExistingPortraitFiles(dir, 9));
  EXPECT_NE(both.find("00034_00009.bmp、00036_00009.bmp"), std::string::npos) << both;
  std::filesystem::remove_all(dir);
}

// A recipe that cannot be used is told before the portrait on hand is put at
// stake: no question, the picture and its buttons stay, and going on works.
TEST_F(RecipeSaveTest, AnUnusableRecipeLeavesThePortraitOnHand) {
  PlaceAndSave(QuadrantSource(), "6");
  const std::string recipe = Out("recipes/00006.json").string();
  // The recipe itself stays readable; only the picture it points to is no longer there.
  std::filesystem::rename(m_dir / "quadrants.bmp", m_dir / "moved.bmp");
  // The save has ended the first portrait, so this selection starts a new one without a question.
  Select(SolidSource(50, 40, kGreen));
  // Holding the pointer lets the test ask for the very same loaded source afterwards, not just an
  // equal picture.
  const SharedSource onHand = g_source;
  struct Case {
    std::string file;
    std::string says;
  };
  std::vector<Case> cases = {{recipe, "已不存在"}};
#ifndef _WIN32  // a pipe and a device, where a recipe read whole would wait or never end
  // Nobody writes to this pipe, so a plain open for reading would block the test for good.
  ASSERT_EQ(::mkfifo((m_dir / "pipe.json").c_str(), 0600), 0);
  cases.push_back({(m_dir / "pipe.json").string(), "不是普通文件"});
  cases.push_back({"/dev/zero", "不是普通文件"});
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    port.messages.clear();
    port.okCancelAnswers = {true};  // would give the portrait up, if asked
    OnOpenRecipe(port, c.file);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_NE(port.messages[0].text.find(c.says), std::string::npos) << port.messages[0].text;
    EXPECT_TRUE(port.questions.empty());
    EXPECT_EQ(g_source, onHand);
    EXPECT_EQ(g_editing, 1);
    EXPECT_EQ(Buttons(), "0100");
  }
  // Pixel (10, 10) lies inside the 50 x 40 picture, so green shows that the next step still draws
  // the source on hand.
  OnNextStep(port);
  EXPECT_EQ(FramePixel(10, 10), kGreen);
}

#ifndef _WIN32  // fork
// Temporaries that killed writers left among the recipes go with the next save.
TEST_F(RecipeSaveTest, ASaveSweepsDeadWritersTemporariesFromTheRecipes) {
  // The child ends at once and waitpid collects it, which leaves the id of a process that is
  // surely gone. Without the wait it would linger as a zombie, and its id would still count as in
  // use.
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  // _exit skips the exit handlers and the buffered output that the child copied from the test
  // process.
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  std::filesystem::create_directories(Out("recipes"));
  // The writer's process id is part of the name, which is how a leftover can be told from a file
  // still being written.
  const std::filesystem::path left = Out("recipes/.visage-" + std::to_string(dead) + "-3.tmp");
  WriteFile(left, {1, 2, 3});
  PlaceAndSave(QuadrantSource(), "8");
  EXPECT_TRUE(std::filesystem::exists(Out("recipes/00008.json")));
  EXPECT_FALSE(std::filesystem::exists(left));
}
#endif

}  // namespace
}  // namespace visage::testing

namespace visage::testing {
namespace {

// A row of a folder under review opens as a recipe does: its picture, number
// and five placements; a picture that cannot be read changes nothing.
TEST_F(RecipeSaveTest, AFolderRowOpensWithItsNumberAndPlacements) {
  Placements placements;
  // Kind 32 gets (-3, 5) at 0.5 and kind 36 gets (-7, 9) at about 0.9.
  for (int i = 0; i < kKindCount; ++i) placements[i] = {-3 - i, 5 + i, 0.5f + 0.1f * i};
  ASSERT_TRUE(OnOpenFolderRow(port, QuadrantSource(), 12, placements));
  ASSERT_TRUE(port.messages.empty()) << port.messages[0].text;
  EXPECT_EQ(g_editing, 1);
  EXPECT_EQ(port.texts[IDC_RESOURCE_NUMBER], "12");
  EXPECT_EQ(g_offsetX, -3);
  EXPECT_EQ(g_scale, 0.5f);
  // Kind 36 has not been on show yet, so its 5 + 4 = 9 must have been stored by the opening
  // itself.
  EXPECT_EQ(g_kinds[4].savedY, 9);
  const SharedSource onHand = g_source;

  // The signature is right, but the file ends after four bytes, well inside the 14-byte file
  // header.
  WriteFile(m_dir / "broken.bmp", {'B', 'M', 1, 2});
  // Number 13 differs from the 12 on hand, so a row that fails but still sets the number would
  // show.
  EXPECT_FALSE(OnOpenFolderRow(port, m_dir / "broken.bmp", 13, placements));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_NE(port.messages[0].text.find("broken.bmp"), std::string::npos) << port.messages[0].text;
  EXPECT_EQ(g_source, onHand);
  EXPECT_EQ(port.texts[IDC_RESOURCE_NUMBER], "12");
}

}  // namespace
}  // namespace visage::testing

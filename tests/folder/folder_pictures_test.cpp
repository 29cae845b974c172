/*
 * Checks which files of a folder are listed as pictures and in what order. PictureNameBefore is
 * tested alone on pairs of names, then ListFolderPictures on a real temporary folder, where a
 * picture's name or its first bytes are enough to list it. A folder that is gone gives an error
 * naming it, not an empty list.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "folder/folder_pictures.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;

TEST(FolderPictures, NamesSortWithTheirNumbersAsNumbers) {
  const struct {
    const char* a;
    const char* b;
  } before[] = {
      {"IMG_2.jpg", "IMG_10.jpg"}, {"a.jpg", "b.jpg"},   {"a1.jpg", "a1b.jpg"},
      {"a.jpg", "a0.jpg"},         {"7.png", "07b.png"}, {"x9y.jpg", "x10a.jpg"},
      {"007.jpg", "7.jpg"},  // same number: still one order
  };
  for (const auto& pair : before) {
    EXPECT_TRUE(PictureNameBefore(pair.a, pair.b)) << pair.a << " < " << pair.b;
    // The reverse must fail too, since sorting needs a strict order.
    EXPECT_FALSE(PictureNameBefore(pair.b, pair.a)) << pair.b << " > " << pair.a;
  }
  EXPECT_FALSE(PictureNameBefore("a.jpg", "a.jpg"));
}

TEST(FolderPictures, PicturesByNameOrByContent) {
  const fs::path dir = fs::temp_directory_path() / ("visage-folder-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // A directory with a picture's name, which must not be listed.
  fs::create_directories(dir / "sub.jpg");
  const auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  write("p10.JPG", "not even a picture");  // named as one: its decoder refuses it
  write("p2.png", "x");
  write("scan", "\x89PNG\r\n\x1a\n");
  write("old", "BM....");
  // The length is given because the bytes begin with zeros, where a plain C string would end. The
  // literal is split so that the f does not become part of the hex escape.
  write("phone", std::string("\0\0\0\x18"
                             "ftypheic",
                             12));
  write("web", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16));
  write("notes.txt", "hello");
  write("recipe.json", "{}");
  // Left out although both its name and its bytes say picture.
  write(".hidden.jpg", "\xFF\xD8\xFF");
  std::vector<std::string> names;
  const auto listed = ListFolderPictures(dir);
  ASSERT_TRUE(listed) << listed.error().reason;
  for (const fs::path& path : *listed) {
    EXPECT_EQ(path.parent_path(), dir);
    names.push_back(path.filename().string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"old", "p2.png", "p10.JPG", "phone", "scan", "web"}));
  fs::remove_all(dir);
  const auto gone = ListFolderPictures(dir);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().file, dir.string());
  EXPECT_FALSE(gone.error().reason.empty());
}

}  // namespace
}  // namespace visage::testing

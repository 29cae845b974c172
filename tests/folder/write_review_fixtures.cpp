// Writes the review fixture folder for the end-to-end run and prints one line
// per photo: its name, a tab, and "marked" when its row must be marked.
#include <iostream>

#include "folder/folder_review.h"
#include "imaging/utf8_path.h"
#include "review_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_review_fixtures FACE.bmp FOLDER\n";
    return 2;
  }
  for (const auto& row : visage::testing::WriteReviewFixtures(visage::PathFromUtf8(argv[1]),
                                                              visage::PathFromUtf8(argv[2])))
    std::cout << row.name << "\t" << (row.must != 0 ? "marked" : "") << "\n";
  return 0;
}

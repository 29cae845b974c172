#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace visage::testing {

// One photo of the review fixture folder and what its row must show.
struct FixtureRow {
  std::string name;
  unsigned must = 0;     // ReviewMark bits the row must carry
  unsigned mustNot = 0;  // and must not
  std::string words;     // a part its MarkText must hold; may be empty
};

// Writes the review fixture folder, made from the face fixture `face`
// (head and shoulders, 160 x 200), into `folder`: the face as an ordinary
// photo ending at the chest, the same cut at the hair, two faces side by
// side, the small face enlarged strongly, a picture without a face. Returns
// its rows in name order.
std::vector<FixtureRow> WriteReviewFixtures(const std::filesystem::path& face,
                                            const std::filesystem::path& folder);

// Writes an ordinary folder into `folder`: well-framed photos of the face
// at other sizes, positions, sides and exposures. Returns their names.
std::vector<std::string> WriteOrdinaryFolder(const std::filesystem::path& face,
                                             const std::filesystem::path& folder);

}  // namespace visage::testing

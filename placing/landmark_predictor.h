#pragma once

#include "placing/dlib_matrix_setup.h"

#include <dlib/array2d.h>
#include <dlib/image_processing/full_object_detection.h>
#include <dlib/image_processing/shape_predictor.h>

#include <vector>

#include "placing/landmark_layout.h"

namespace visage::placing {

// dlib's shape predictor run over a model in the native layout, where it
// lies: the cascade of dlib's operator() step for step, with dlib's own
// feature sampling and transforms, so the points are the ones dlib gives.
// Only the few small arrays dlib's sampling takes as vectors are copied.
class LandmarkPredictor {
 public:
  // `trees` must outlive the predictor.
  explicit LandmarkPredictor(const LandmarkTrees& trees);

  dlib::full_object_detection operator()(const dlib::array2d<unsigned char>& image,
                                         const dlib::rectangle& box) const;

 private:
  const LandmarkTrees& m_trees;
  dlib::matrix<float, 0, 1> m_initialShape;
  std::vector<std::vector<unsigned long>> m_anchors;
  std::vector<std::vector<dlib::vector<float, 2>>> m_deltas;
};

}  // namespace visage::placing

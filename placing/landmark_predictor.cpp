/*
 * Runs the cascaded regression trees of a landmark model over one face box. The constructor copies
 * the small arrays dlib's sampling wants as its own types, while splits and leaves are read from
 * the mapped model during each call. Every cascade samples pixels around the current shape, and
 * its trees then add their corrections to that shape. A call changes only its own locals.
 */
#include "placing/landmark_predictor.h"

namespace visage::placing {

LandmarkPredictor::LandmarkPredictor(const LandmarkTrees& trees) : m_trees(trees) {
  const LandmarkCounts& c = trees.counts();
  m_initialShape.set_size(2 * c.points);
  for (std::uint32_t k = 0; k < 2 * c.points; ++k) m_initialShape(k) = trees.InitialShape()[k];
  m_anchors.resize(c.cascades);
  m_deltas.resize(c.cascades);
  for (std::uint32_t cascade = 0; cascade < c.cascades; ++cascade) {
    const std::uint32_t* anchors = trees.Anchors(cascade);
    const float* deltas = trees.Deltas(cascade);
    m_anchors[cascade].assign(anchors, anchors + c.features);
    for (std::uint32_t f = 0; f < c.features; ++f)
      m_deltas[cascade].emplace_back(deltas[2 * f], deltas[2 * f + 1]);
  }
}

// As dlib::shape_predictor::operator() and impl::regression_tree::operator():
// each tree is walked from its root by the difference of two sampled pixels,
// and the leaf reached is added to the shape.
dlib::full_object_detection LandmarkPredictor::operator()(const dlib::array2d<unsigned char>& image,
                                                          const dlib::rectangle& box) const {
  const LandmarkCounts& c = m_trees.counts();
  dlib::matrix<float, 0, 1> shape = m_initialShape;
  std::vector<float> pixels;
  const std::size_t leafLength = 2 * std::size_t{c.points};
  for (std::uint32_t cascade = 0; cascade < c.cascades; ++cascade) {
    // Sampled once per cascade, from the shape the earlier cascades left; the trees below move the
    // shape but all compare these same pixels.
    dlib::impl::extract_feature_pixel_values(image, box, shape, m_initialShape, m_anchors[cascade],
                                             m_deltas[cascade], pixels);
    float* values = &shape(0);
    for (std::uint32_t tree = 0; tree < c.trees; ++tree) {
      const LandmarkSplit* splits = m_trees.Splits(cascade, tree);
      unsigned long node = 0;
      // Nodes are numbered level by level, the children of n being 2n + 1 and 2n + 2, so a number
      // of `splits` or more is a leaf. With 15 splits, node 17 is leaf 2, which for 68 points
      // starts 2 * 136 = 272 floats into the tree's leaves.
      while (node < c.splits) {
        const LandmarkSplit& split = splits[node];
        node = pixels[split.feature1] - pixels[split.feature2] > split.threshold
                   ? dlib::impl::left_child(node)
                   : dlib::impl::right_child(node);
      }
      const float* leaf = m_trees.Leaves(cascade, tree) + (node - c.splits) * leafLength;
      for (std::size_t k = 0; k < leafLength; ++k) values[k] += leaf[k];
    }
  }
  // The shape is held relative to the box, so its points are carried into the picture's
  // coordinates only here.
  const dlib::point_transform_affine toImage = dlib::impl::unnormalizing_tform(box);
  std::vector<dlib::point> parts(c.points);
  for (std::uint32_t i = 0; i < c.points; ++i) parts[i] = toImage(dlib::impl::location(shape, i));
  return dlib::full_object_detection(box, parts);
}

}  // namespace visage::placing

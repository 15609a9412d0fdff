/*
 * Pairs target features with frame keypoints close to where a known pose predicts them. The
 * frame's keypoints are first sorted into a grid; each predicted feature then compares descriptors
 * only with keypoints in nearby cells. Each keypoint remembers its closest train row, and the
 * result lists them by keypoint index. The reverse is not enforced, so one train row may appear in
 * several pairs.
 */
#include "platform/backends/opencv/guided_matching.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <opencv2/imgproc.hpp>

namespace kestrova::cvbackend {

std::vector<DescriptorMatch> GuidedMatches(const PackedDescriptors& query, const std::vector<cv::Point2f>& queryPoints,
                                           const PackedDescriptors& train, int first,
                                           const std::vector<cv::Point2f>& predicted, const GuidedRules& rules) {
  // The query keypoints bucketed by cells of the search radius over the area they cover: a
  // feature looks in the 3x3 cells around its predicted place.
  const float cell = std::max(1.0f, rules.radiusPx);
  cv::Rect2f area = cv::boundingRect(queryPoints);
  // The extra cell takes in the far edge: a width of 100 with cells of 3 gives 34 columns, 0 to
  // 33.
  const int columns = static_cast<int>(area.width / cell) + 1, rows = static_cast<int>(area.height / cell) + 1;
  std::vector<int> start(static_cast<std::size_t>(columns * rows + 1), 0), order(queryPoints.size());
  auto cellOf = [&](cv::Point2f p, int& cx, int& cy) {
    cx = static_cast<int>(std::floor((p.x - area.x) / cell));
    cy = static_cast<int>(std::floor((p.y - area.y) / cell));
    return cx >= 0 && cy >= 0 && cx < columns && cy < rows;
  };
  // Keypoints beyond the descriptor rows have nothing to compare and are left out.
  const int queries = std::min(static_cast<int>(queryPoints.size()), query.rows);
  for (int q = 0, cx, cy; q < queries; ++q)
    if (cellOf(queryPoints[static_cast<std::size_t>(q)], cx, cy))
      ++start[static_cast<std::size_t>(cy * columns + cx + 1)];
  // Running sums turn counts into offsets: cells holding 2, 0 and 3 keypoints give start 0, 2, 2,
  // 5, and cell c owns order[start[c]] up to start[c + 1].
  for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
  // A separate copy serves as write cursors, since the search below still needs start unchanged.
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (int q = 0, cx, cy; q < queries; ++q)
    if (cellOf(queryPoints[static_cast<std::size_t>(q)], cx, cy))
      order[static_cast<std::size_t>(fill[static_cast<std::size_t>(cy * columns + cx)]++)] = q;
  std::vector<DescriptorMatch> bestOfQuery(queryPoints.size(), {-1, -1, std::numeric_limits<int>::max()});
  const float r2 = rules.radiusPx * rules.radiusPx;
  for (int i = 0; i < static_cast<int>(predicted.size()) && first + i < train.rows; ++i) {
    const cv::Point2f p = predicted[static_cast<std::size_t>(i)];
    const std::uint64_t* b = &train.words[static_cast<std::size_t>(first + i) * 4];
    // The negated test also catches NaN, and it keeps the conversion to int in cellOf within
    // range.
    if (!(std::abs(p.x) < 1e6f && std::abs(p.y) < 1e6f)) continue;  // a pose that flings it off
    int px, py;
    // The return value is ignored on purpose: a prediction just outside the grid can still reach
    // keypoints in an edge cell, and the loops clamp their bounds.
    cellOf(p, px, py);
    for (int cy = std::max(0, py - 1); cy <= std::min(rows - 1, py + 1); ++cy)
      for (int cx = std::max(0, px - 1); cx <= std::min(columns - 1, px + 1); ++cx)
        for (int k = start[static_cast<std::size_t>(cy * columns + cx)];
             k < start[static_cast<std::size_t>(cy * columns + cx + 1)]; ++k) {
          int q = order[static_cast<std::size_t>(k)];
          cv::Point2f d = queryPoints[static_cast<std::size_t>(q)] - p;
          if (d.x * d.x + d.y * d.y > r2) continue;
          const std::uint64_t* a = &query.words[static_cast<std::size_t>(q) * 4];
          int distance = std::popcount(a[0] ^ b[0]) + std::popcount(a[1] ^ b[1]) + std::popcount(a[2] ^ b[2]) +
                         std::popcount(a[3] ^ b[3]);
          DescriptorMatch& best = bestOfQuery[static_cast<std::size_t>(q)];
          // Strictly less, so of two equally close train rows the lower one stays.
          if (distance <= rules.maxDistance && distance < best.distance) best = {q, first + i, distance};
        }
  }
  std::vector<DescriptorMatch> out;
  for (const DescriptorMatch& m : bestOfQuery)
    if (m.query >= 0) out.push_back(m);
  return out;
}

}  // namespace kestrova::cvbackend

#pragma once
// Matching again once a pose is known: each of the target's features is looked for only near
// where the pose puts it in the frame, so far more of them pair up (a looser descriptor
// distance is safe there) and the refitted pose rests on points from all over the target
// rather than on the few that passed the frame-wide search.

#include <vector>

#include <opencv2/core.hpp>

#include "platform/backends/opencv/binary_matcher.h"

namespace kestrova::cvbackend {

struct GuidedRules {
  float radiusPx = 3;    // how far from its predicted place a feature may be found
  int maxDistance = 64;  // of 256 bits
};

// Pairs (train row, query row) of `train` rows [first, first + predicted.size()) whose
// predicted frame positions lie near a query keypoint with a close descriptor; each query
// keypoint pairs at most once, with its closest train row.
std::vector<DescriptorMatch> GuidedMatches(const PackedDescriptors& query, const std::vector<cv::Point2f>& queryPoints,
                                           const PackedDescriptors& train, int first,
                                           const std::vector<cv::Point2f>& predicted, const GuidedRules& rules = {});

}  // namespace kestrova::cvbackend

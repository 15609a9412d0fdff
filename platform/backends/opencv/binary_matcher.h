#pragma once
// Brute-force matching of 256-bit binary descriptors with a popcount over packed 64-bit
// words, keeping for every query its best and second-best train row and for every train row
// its best query in the same pass, so the mutual cross-check costs nothing extra.

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

namespace kestrova::cvbackend {

// Descriptors as four 64-bit words a row (a CV_8U matrix of 32 columns).
struct PackedDescriptors {
  std::vector<std::uint64_t> words;
  int rows = 0;
  static PackedDescriptors From(const cv::Mat& descriptors);
  void Append(const PackedDescriptors& other);
};

struct DescriptorMatch {
  int query = 0, train = 0;
  int distance = 0;
};

struct MatchRules {
  int maxDistance = 64;    // of 256 bits
  float ratio = 0.9f;      // best must beat second best by this factor
  bool crossCheck = true;  // the train row's best query must be this query
};

std::vector<DescriptorMatch> MatchDescriptors(const PackedDescriptors& query, const PackedDescriptors& train,
                                              const MatchRules& rules = {});

}  // namespace kestrova::cvbackend

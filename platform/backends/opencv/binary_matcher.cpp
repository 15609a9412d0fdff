/*
 * Packs descriptor matrices into flat runs of 64-bit words and measures how far two descriptors
 * are apart by counting differing bits. Matching fills tables per query and per train row in one
 * double loop, then filters the queries in a second loop by distance, cross-check and ratio. The
 * filtering has to wait, because a train row's best query is settled only once the last query has
 * been compared.
 */
#include "platform/backends/opencv/binary_matcher.h"

#include <bit>
#include <cstring>
#include <limits>

namespace kestrova::cvbackend {

PackedDescriptors PackedDescriptors::From(const cv::Mat& descriptors) {
  PackedDescriptors p;
  // Any other shape or type yields zero rows, which the matcher treats as nothing to match.
  if (descriptors.empty() || descriptors.cols != 32 || descriptors.type() != CV_8U) return p;
  p.rows = descriptors.rows;
  p.words.resize(static_cast<std::size_t>(p.rows) * 4);
  // Copied row by row, since a matrix may have gaps between its rows.
  for (int r = 0; r < p.rows; ++r) std::memcpy(&p.words[static_cast<std::size_t>(r) * 4], descriptors.ptr(r), 32);
  return p;
}

void PackedDescriptors::Append(const PackedDescriptors& other) {
  words.insert(words.end(), other.words.begin(), other.words.end());
  rows += other.rows;
}

std::vector<DescriptorMatch> MatchDescriptors(const PackedDescriptors& query, const PackedDescriptors& train,
                                              const MatchRules& rules) {
  constexpr int kNone = std::numeric_limits<int>::max();
  std::vector<int> best(static_cast<std::size_t>(query.rows), kNone), second(best), bestTrain(best.size(), -1);
  std::vector<int> colBest(static_cast<std::size_t>(train.rows), kNone), colQuery(colBest.size(), -1);
  const std::uint64_t* t0 = train.words.data();
  for (int q = 0; q < query.rows; ++q) {
    const std::uint64_t* a = &query.words[static_cast<std::size_t>(q) * 4];
    const std::uint64_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    int b1 = kNone, b2 = kNone, bt = -1;
    for (int t = 0; t < train.rows; ++t) {
      const std::uint64_t* b = t0 + static_cast<std::size_t>(t) * 4;
      int d = std::popcount(a0 ^ b[0]) + std::popcount(a1 ^ b[1]) + std::popcount(a2 ^ b[2]) + std::popcount(a3 ^ b[3]);
      // A new best hands the old one down: distances 40, 30, 35 end with b1 = 30 and b2 = 35. On a
      // tie the earlier train row stays.
      if (d < b1) {
        b2 = b1;
        b1 = d;
        bt = t;
      } else if (d < b2) {
        b2 = d;
      }
      if (d < colBest[static_cast<std::size_t>(t)]) {
        colBest[static_cast<std::size_t>(t)] = d;
        colQuery[static_cast<std::size_t>(t)] = q;
      }
    }
    best[static_cast<std::size_t>(q)] = b1;
    second[static_cast<std::size_t>(q)] = b2;
    bestTrain[static_cast<std::size_t>(q)] = bt;
  }
  std::vector<DescriptorMatch> out;
  for (int q = 0; q < query.rows; ++q) {
    int t = bestTrain[static_cast<std::size_t>(q)], d = best[static_cast<std::size_t>(q)];
    if (t < 0 || d > rules.maxDistance) continue;
    if (rules.crossCheck && colQuery[static_cast<std::size_t>(t)] != q) continue;
    int s = second[static_cast<std::size_t>(q)];
    // With a single train row there is no second best, so the ratio test is skipped. At ratio 0.9
    // and a second best of 50, a distance of 30 passes and 48 is dropped.
    if (s != kNone && static_cast<float>(d) > rules.ratio * static_cast<float>(s)) continue;
    out.push_back({q, t, d});
  }
  return out;
}

}  // namespace kestrova::cvbackend

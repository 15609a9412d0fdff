#include <gtest/gtest.h>

#include <opencv2/features2d.hpp>

#include "platform/backends/opencv/binary_matcher.h"
#include "platform/backends/opencv/guided_matching.h"
#include "platform/backends/opencv/homography_fit.h"

namespace kestrova::cvbackend {
namespace {

// Each row is one descriptor of 32 bytes, or 256 bits. The upper bound of the fill is exclusive,
// so bytes run from 0 to 255.
cv::Mat RandomDescriptors(int rows, std::uint64_t seed) {
  cv::Mat d(rows, 32, CV_8U);
  cv::RNG rng(seed);
  rng.fill(d, cv::RNG::UNIFORM, 0, 256);
  return d;
}

// Flips a few bits so that a query row has a true partner in the train set.
cv::Mat Perturbed(const cv::Mat& d, int bits, std::uint64_t seed) {
  // A cv::Mat copy shares its pixels, so without the clone the flips would change the train rows
  // too. The same bit may be drawn twice and flip back, so a row ends at most `bits` away from its
  // source.
  cv::Mat out = d.clone();
  cv::RNG rng(seed);
  for (int r = 0; r < out.rows; ++r)
    for (int b = 0; b < bits; ++b) out.at<uchar>(r, rng.uniform(0, 32)) ^= static_cast<uchar>(1u << rng.uniform(0, 8));
  return out;
}

// Half of the 300 queries have a true partner and half are strangers. A distance limit of 256 is
// the most 32 bytes can differ, and a ratio of 1 relaxes the ambiguity rule, which leaves the
// cross-check to decide, as in the library matcher.
TEST(BinaryMatcher, AgreesWithTheLibraryCrossCheckedMatcher) {
  cv::Mat train = RandomDescriptors(400, 1);
  cv::Mat query;
  cv::vconcat(Perturbed(train.rowRange(0, 150), 12, 2), RandomDescriptors(150, 3), query);
  std::vector<cv::DMatch> expected;
  cv::BFMatcher(cv::NORM_HAMMING, true).match(query, train, expected);

  auto mine = MatchDescriptors(PackedDescriptors::From(query), PackedDescriptors::From(train),
                               {.maxDistance = 256, .ratio = 1.0f, .crossCheck = true});
  ASSERT_EQ(mine.size(), expected.size());
  for (std::size_t i = 0; i < mine.size(); ++i) {
    // Compared by position, so the matches must also come out in the library's order.
    EXPECT_EQ(mine[i].query, expected[i].queryIdx);
    EXPECT_EQ(mine[i].distance, static_cast<int>(expected[i].distance)) << "query " << mine[i].query;
  }
}

TEST(BinaryMatcher, RulesDropDistantAmbiguousAndOneSidedMatches) {
  cv::Mat train = RandomDescriptors(200, 5);
  cv::Mat query = Perturbed(train.rowRange(0, 50), 6, 6);
  auto strict = MatchDescriptors(PackedDescriptors::From(query), PackedDescriptors::From(train));
  // Every near copy finds its own row; random rows are ~128 bits away and fail the distance.
  ASSERT_EQ(strict.size(), 50u);
  for (const auto& m : strict) EXPECT_EQ(m.query, m.train);

  // A train row duplicated makes its match ambiguous for the ratio test.
  cv::Mat twice;
  // Row 0 now also stands at row 200. Query 0 is equally near to both and is dropped, which leaves
  // 49 of 50.
  cv::vconcat(train, train.row(0), twice);
  auto ambiguous = MatchDescriptors(PackedDescriptors::From(query), PackedDescriptors::From(twice));
  EXPECT_EQ(ambiguous.size(), 49u);

  // Two queries near one train row: the cross-check keeps only the nearer.
  cv::Mat pair;
  cv::vconcat(Perturbed(train.row(7), 2, 7), Perturbed(train.row(7), 9, 8), pair);
  // The queries are at most 2 and 9 bits from row 7. Both choose it, but it chooses only query 0
  // back. The ratio is 1 so that the cross-check alone is tested.
  auto mutual = MatchDescriptors(PackedDescriptors::From(pair), PackedDescriptors::From(train), {.ratio = 1.0f});
  ASSERT_EQ(mutual.size(), 1u);
  EXPECT_EQ(mutual[0].query, 0);
  EXPECT_TRUE(MatchDescriptors(PackedDescriptors{}, PackedDescriptors::From(train)).empty());
}

TEST(QuadCheck, RefusesQuadsNoViewOfAFlatPictureGives) {
  struct Case {
    const char* what;
    // Corners run top left, top right, bottom right, bottom left as seen in the frame, with y
    // pointing down.
    std::array<cv::Point2f, 4> quad;
    bool plausible;
  };
  // The mirrored quad has sound corners in the reverse turning order. The sliver is 300 pixels
  // wide and 4 high, the folded corner (200, 150) lies inside the triangle of the other three, and
  // the last quad has a top side of 600 against a bottom of 100.
  const Case cases[] = {
      {"a picture seen straight", {{{100, 100}, {400, 100}, {400, 300}, {100, 300}}}, true},
      {"in perspective", {{{150, 120}, {420, 90}, {460, 330}, {120, 300}}}, true},
      {"mirrored", {{{400, 100}, {100, 100}, {100, 300}, {400, 300}}}, false},
      {"twisted (bow tie)", {{{100, 100}, {400, 300}, {400, 100}, {100, 300}}}, false},
      {"a few pixels", {{{100, 100}, {110, 100}, {110, 106}, {100, 106}}}, false},
      {"collapsed to a sliver", {{{100, 100}, {400, 100}, {401, 104}, {101, 104}}}, false},
      {"one corner folded in", {{{100, 100}, {400, 100}, {200, 150}, {100, 300}}}, false},
      {"one side six times the other", {{{100, 100}, {700, 100}, {200, 300}, {100, 300}}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(QuadIsPlausible(c.quad, 640, 480), c.plausible) << c.what;
}

TEST(HomographyFit, NeedsEnoughAgreeingPoints) {
  cv::Matx33d truth(0.6, 0.1, 40, -0.05, 0.55, 60, 0.0002, 0.0001, 1);
  std::vector<cv::Point2f> target, frame;
  cv::RNG rng(9);
  for (int i = 0; i < 60; ++i) {
    cv::Point2f p(rng.uniform(0.f, 840.f), rng.uniform(0.f, 592.f));
    cv::Vec3d q = truth * cv::Vec3d(p.x, p.y, 1);
    target.push_back(p);
    // A third of the matches are wrong.
    frame.push_back(i % 3 == 0 ? cv::Point2f(rng.uniform(0.f, 640.f), rng.uniform(0.f, 480.f))
                               : cv::Point2f(static_cast<float>(q[0] / q[2]), static_cast<float>(q[1] / q[2])));
  }
  auto fit = FitHomography(target, frame, {}, {});
  ASSERT_TRUE(fit);
  EXPECT_EQ(fit->inliers.size(), 40u);
  auto corners = ProjectCorners(fit->homography, 840, 592);
  cv::Vec3d c = truth * cv::Vec3d(840, 592, 1);
  EXPECT_NEAR(corners[2].x, c[0] / c[2], 0.5);

  std::vector<cv::Point2f> few(target.begin(), target.begin() + 10), fewFrame(frame.begin(), frame.begin() + 10);
  EXPECT_FALSE(FitHomography(few, fewFrame, {}, {}));
}

// A pose is shown only on support that holds its corners: enough inliers spread over the
// target and fitting tightly. Points bunched in a corner or scattered by a pixel or two of
// noise each fit some homography, and would swing the far corners anywhere.
TEST(HomographyFit, RefusesSupportThatCannotHoldTheCorners) {
  cv::Matx33d truth(0.6, 0.1, 40, -0.05, 0.55, 60, 0.0002, 0.0001, 1);
  auto project = [&](cv::Point2f p) {
    cv::Vec3d q = truth * cv::Vec3d(p.x, p.y, 1);
    return cv::Point2f(static_cast<float>(q[0] / q[2]), static_cast<float>(q[1] / q[2]));
  };
  struct Case {
    const char* what;
    float spanX, spanY;  // where on the 840 x 592 target the points lie
    float noisePx;       // how far each frame point strays
    bool shown;
  };
  const Case cases[] = {
      {"spread and tight", 840, 592, 0.5f, true},
      {"bunched in one corner", 120, 90, 0.5f, false},
      {"spread but loose", 840, 592, 3.5f, false},
  };
  for (const Case& c : cases) {
    cv::RNG rng(21);
    std::vector<cv::Point2f> target, frame;
    for (int i = 0; i < 80; ++i) {
      cv::Point2f p(rng.uniform(0.f, c.spanX), rng.uniform(0.f, c.spanY));
      target.push_back(p);
      frame.push_back(project(p) + cv::Point2f(rng.uniform(-c.noisePx, c.noisePx), rng.uniform(-c.noisePx, c.noisePx)));
    }
    auto fit = FitHomography(target, frame, {}, {840, 592});
    EXPECT_EQ(fit.has_value(), c.shown) << c.what;
    if (!fit) continue;
    // Refitted on all its inliers, the far corner lands within a pixel.
    EXPECT_LT(cv::norm(ProjectCorners(fit->homography, 840, 592)[2] - project({840, 592})), 1.0) << c.what;
  }
}

// How far the corners could be off follows where the inliers lie: points over half the
// target, each a pixel off, pass every support rule yet leave the far corners loose, which
// the same points spread over the whole target do not.
TEST(HomographyFit, SaysHowLooselyItsPointsHoldTheCorners) {
  cv::Matx33d truth(0.6, 0.1, 40, -0.05, 0.55, 60, 0.0002, 0.0001, 1);
  struct Case {
    const char* what;
    float spanY;  // of the 592 rows of the target
    double atLeast, below;
  };
  const Case cases[] = {
      {"over the whole target", 592, 0.0, 1.0},
      {"over its upper third", 200, 2.0, 1e9},
  };
  for (const Case& c : cases) {
    cv::RNG rng(5);
    std::vector<cv::Point2f> target, frame;
    for (int i = 0; i < 60; ++i) {
      cv::Point2f p(rng.uniform(0.f, 840.f), rng.uniform(0.f, c.spanY));
      cv::Vec3d q = truth * cv::Vec3d(p.x, p.y, 1);
      target.push_back(p);
      frame.push_back(cv::Point2f(static_cast<float>(q[0] / q[2]) + rng.uniform(-1.5f, 1.5f),
                                  static_cast<float>(q[1] / q[2]) + rng.uniform(-1.5f, 1.5f)));
    }
    auto fit = FitHomography(target, frame, {}, {840, 592});
    ASSERT_TRUE(fit) << c.what;
    EXPECT_GE(fit->cornerSpreadPx, c.atLeast) << c.what;
    EXPECT_LT(fit->cornerSpreadPx, c.below) << c.what;
  }
}

TEST(GuidedMatching, PairsEachFrameFeatureWithTheClosestPredictedOneNearby) {
  // Three train rows predicted near three frame features; descriptors differ by a few bits
  // except where noted.
  cv::Mat train(3, 32, CV_8U, cv::Scalar(0)), query(4, 32, CV_8U, cv::Scalar(0));
  train.at<unsigned char>(1, 0) = 0x0F;  // 4 bits from the query rows
  query.at<unsigned char>(2, 5) = 0xFF;  // 8 bits from train row 0
  query.row(3).setTo(cv::Scalar(0xFF));  // all 256 bits from everything: too far in kind
  std::vector<cv::Point2f> predicted{{100, 100}, {101, 100}, {300, 300}};
  std::vector<cv::Point2f> framePoints{{100.5f, 100}, {200, 200}, {302, 301}, {100, 101}};
  cv::Mat both;
  cv::vconcat(std::vector<cv::Mat>(4, train.row(0)), both);
  cv::vconcat(both, train, both);  // the target's rows start at row 4
  auto matches = GuidedMatches(PackedDescriptors::From(query), framePoints, PackedDescriptors::From(both), 4, predicted,
                               {.radiusPx = 3, .maxDistance = 64});
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_EQ(matches[0].query, 0);  // near rows 4 and 5: the closer descriptor wins
  EXPECT_EQ(matches[0].train, 4);
  EXPECT_EQ(matches[1].query, 2);  // 2.2 px from its prediction, 8 bits off
  EXPECT_EQ(matches[1].train, 6);
  // Query 1 is near no prediction; query 3 is near but nothing like any train row.
}

}  // namespace
}  // namespace kestrova::cvbackend

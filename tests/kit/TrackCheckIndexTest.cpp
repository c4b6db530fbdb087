// The two indexes the track checks run on, against the plain tests they stand in for: the wall
// grid finds every segment a query segment meets at any cell size (random segments of mixed
// lengths, many ending on cell edges), and the banded loop answers inside or not as the
// even-odd test of the whole loop does.

#include "platform/kit/detail/LoopIndex.h"
#include "platform/kit/detail/PlanarGeometry.h"
#include "platform/kit/detail/SegmentGrid.h"

#include <glm/common.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <random>
#include <vector>

namespace {

glm::vec2 RandomPoint(std::mt19937& rng, float extent, float snap) {
  std::uniform_real_distribution<float> at(-extent, extent);
  glm::vec2 p(at(rng), at(rng));
  if (snap > 0.0f) p = glm::round(p / snap) * snap;  // on cell edges and corners
  return p;
}

TEST(SegmentGrid, FindsEveryMeetingSegmentAtAnyCellSize) {
  std::mt19937 rng(7);
  for (const float cell : {0.25f, 1.0f, 4.0f, 16.0f}) {
    for (const float snap : {0.0f, cell}) {
      kit::detail::SegmentGrid grid(cell);
      std::vector<std::pair<glm::vec2, glm::vec2>> walls;
      for (int i = 0; i < 300; ++i) {
        const glm::vec2 a = RandomPoint(rng, 40.0f, snap);
        const glm::vec2 b = i % 10 == 0 ? RandomPoint(rng, 40.0f, snap) : a + RandomPoint(rng, 3.0f, snap);
        walls.emplace_back(a, b);
        grid.Add(a, b, i);
      }
      for (int q = 0; q < 300; ++q) {
        const glm::vec2 a = RandomPoint(rng, 40.0f, snap), b = a + RandomPoint(rng, 10.0f, snap);
        std::vector<int> expected, found;
        for (int i = 0; i < static_cast<int>(walls.size()); ++i)
          if (kit::detail::SegmentsIntersect(a, b, walls[static_cast<std::size_t>(i)].first,
                                             walls[static_cast<std::size_t>(i)].second))
            expected.push_back(i);
        grid.Visit(a, b, 0.0f, [&](int index) {
          const auto& w = grid.At(index);
          if (kit::detail::SegmentsIntersect(a, b, w.a, w.b)) found.push_back(w.id);
          return false;
        });
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected) << "cell " << cell << ", snap " << snap << ", query " << q;
      }
    }
  }
}

TEST(LoopIndex, AgreesWithTheEvenOddTestOfTheWholeLoop) {
  std::mt19937 rng(11);
  // A star-shaped loop of 2,000 points, dense and jagged.
  kit::detail::Polyline loop;
  for (int i = 0; i < 2000; ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / 2000.0f;
    const float radius = 50.0f + (i % 2 ? 8.0f : 0.0f) + 5.0f * std::sin(angle * 7.0f);
    loop.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
  }
  const kit::detail::LoopIndex index(loop);
  for (int i = 0; i < 5000; ++i) {
    const glm::vec2 p = RandomPoint(rng, 70.0f, i % 2 ? 0.0f : 0.5f);
    EXPECT_EQ(index.Contains(p), kit::detail::PointInPolygon(p, loop)) << p.x << ", " << p.y;
  }
}

}  // namespace

#pragma once
// Reads what the live rating board of the running race shows, row by row in place order: the
// kit's race board (RaceRatingPlayerUI rows: place, name) or the drift board
// (DriftRatingPlayerUI rows: "place:name", score). No board, or one hidden for good (a lone
// player): no rows. The race commands print their live standings from these.

#include "scenes/RaceReport.h"

#include <vector>

namespace engine {
class World;
}

namespace scenes {

std::vector<BoardRow> BoardRows(engine::World& world);

}  // namespace scenes

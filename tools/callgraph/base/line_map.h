// Which line of one text stands for which line of another, where the second is the first with
// some lines added, dropped or changed (a filter's output beside its input). Lines that occur
// once in each are the anchors, the longest run of them in order is kept, and equal neighbours
// join them; a line matched to none is placed by its distance from the nearest matched line before
// it, never past the next.
#pragma once

#include <string>
#include <vector>

namespace line_map {

// For each line of `from` (element n - 1 for line n), the line of `to` it stands for, from 1.
std::vector<int> map_lines(const std::vector<std::string>& from, const std::vector<std::string>& to);

}  // namespace line_map

// The seven walk paths of the activity map, in map coordinates of the design
// frame: the last point of segment n lies beside activity n's icon. The map
// walks her along them and the asset generator draws the road beneath them,
// so both read this one table.
#pragma once

#include "engine/base/Geometry.h"

#include <array>
#include <vector>

namespace salon {

inline const std::array<std::vector<engine::Vec2>, 7> kLevelWalkPaths = {{
    {{513, 199}, {393, 261}, {225, 345}, {180, 394}, {267, 450}, {429, 531}},
    {{435, 531}, {516, 572}, {582, 610}, {657, 642}, {711, 703}, {566, 783}, {383, 891}, {436, 926}},
    {{413, 926}, {286, 928}, {201, 970}, {145, 998}, {250, 1066}, {340, 1118}, {311, 1188}},
    {{356, 1127}, {480, 1201}, {634, 1269}, {699, 1319}, {539, 1410}, {445, 1461}, {511, 1493}},
    {{459, 1453}, {336, 1515}, {210, 1578}, {147, 1625}, {239, 1684}, {324, 1726}, {403, 1768}, {318, 1798}},
    {{400, 1770},
     {478, 1809},
     {549, 1846},
     {619, 1878},
     {674, 1925},
     {541, 2002},
     {467, 2045},
     {392, 2082},
     {539, 2073}},
    {{469, 2042},
     {388, 2084},
     {321, 2125},
     {241, 2157},
     {163, 2221},
     {233, 2261},
     {318, 2304},
     {385, 2350},
     {339, 2382}},
}};

} // namespace salon

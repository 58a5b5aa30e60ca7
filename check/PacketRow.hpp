#pragma once
// One `Property : value` row of a packet shown to people (check/PacketView.hpp makes them).

#include <string>
#include <vector>

namespace mxfxmp::check {

struct PacketRow {
    std::string group; // "AS-11 core (as11c)", "Parts", "Dublin Core (dc)" ...
    std::string name;  // the prefixed property name, "Part 2 of 3" for a part
    std::vector<std::string> lines; // at least one
};

} // namespace mxfxmp::check

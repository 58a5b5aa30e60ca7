#pragma once
// A table of damaged MXF files made from a valid fixture by one mutation each: cut short, BER
// lengths that lie, primer missing, strong references in a cycle, InstanceUIDs shared, sets of
// length 0, sets larger than their partition, partition links that loop. Other subsystems reuse
// it: every case must end in a clean failure (or, where marked, a clean result), never a crash.

#include <cstdint>
#include <string>
#include <vector>

namespace sdktest {

struct DamagedFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    // The damage lies where every reader of the final header metadata must notice it.
    bool mustFail;
};

// The valid file the damage starts from: header partition with metadata and fill, a body
// partition of frames, a footer with an index table, a RIP.
std::vector<std::uint8_t> ValidFixture();

// One case per kind of damage, plus the file cut at every byte of the header metadata (or, with
// everyByte false, only around each of its KLV packets: a few dozen cuts, for tests that write
// each case to disk), in the header partition pack, inside essence and inside the footer.
std::vector<DamagedFile> DamagedFiles(bool everyByte = true);

} // namespace sdktest

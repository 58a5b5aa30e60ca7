// An object's backup over several backed-up stores: it always gives back the object as it was
// before the first one, tells the versions apart, and refuses a damaged or forged record.

#include "update/ObjectBackup.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace XMP_PLUGIN;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs series of stores against an object in memory and checks the backup after each one. A step
// hands the previous backup and a BackedUpStore to NextObjectBackup, passes the result through
// encode and decode, and only then moves the object on to its new bytes. Restored applies that
// backup to the current bytes and has to give the first original again. A second test damages an
// encoded record in several ways and expects a refusal each time.
struct Write {
    std::uint64_t offset;
    std::uint64_t length;
};

// One store: bytes written (new content) and the size after it.
struct Store {
    std::vector<Write> writes;
    std::uint64_t newSize;
};

Bytes Random(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(gen());
    return b;
}

// The returned function holds a reference, not a copy: object must outlive it, and it reads
// whatever object holds when called. The range must lie inside object, as nothing here checks it.
ObjectBytes Reader(const Bytes& object)
{
    return [&object](std::uint64_t offset, std::uint64_t length) {
        return Bytes(object.begin() + static_cast<std::ptrdiff_t>(offset),
                     object.begin() + static_cast<std::ptrdiff_t>(offset + length));
    };
}

// What a restore makes of `now`: the original bytes put back, cut (or grown) to the original size.
Bytes Restored(const ObjectBackup& backup, Bytes now)
{
    // The resize comes first because the copies below need room for their full extent.
    now.resize(static_cast<std::size_t>(backup.original.size));
    for (const ObjectBackupRange& r : backup.ranges)
        std::copy(r.oldBytes.begin(), r.oldBytes.end(), now.begin() + static_cast<std::ptrdiff_t>(r.offset));
    return now;
}

} // namespace

TEST(ObjectBackup, EveryStoreAddsWhatTheBackupLacksAndRestoreGivesBackTheFirstOriginal)
{
    struct Sequence {
        const char* name;
        std::vector<Store> stores;
    };
    // In the first series the second store covers 3500 to 8500. Bytes 4000 to 7000 already hold
    // the first store's content, so their originals can come only from the earlier backup, while
    // 3500 to 4000 and 7000 to 8500 are still original in the object.
    const Sequence sequences[] = {
        {"in place twice, the second wider", {{{{0, 100}, {4000, 3000}}, 60000}, {{{0, 100}, {3500, 5000}}, 60000}}},
        {"a relocation, then in place in the footer",
         {{{{0, 100}, {50000, 15000}}, 65000}, {{{52000, 400}}, 65000}}},
        {"a relocation, then one that shrinks the object",
         {{{{0, 100}, {50000, 15000}}, 65000}, {{{0, 100}, {40000, 2000}}, 42000}}},
        {"apart, then a change joining two ranges", {{{{100, 10}}, 60000}, {{{300, 10}}, 60000}, {{{105, 200}}, 60000}}},
        {"a store that writes nothing but the sidecar, then one that does", {{{}, 60000}, {{{7, 9}}, 60000}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        const Bytes original = Random(60000, 7);
        Bytes object = original;
        std::optional<ObjectBackup> backup;
        unsigned version = 0;
        for (const Store& s : sequence.stores) {
            Bytes made = object;
            made.resize(static_cast<std::size_t>(s.newSize));
            const Bytes fresh = Random(static_cast<std::size_t>(s.newSize), 100 + version);
            BackedUpStore store;
            store.bucket = "b";
            store.key = "k.mxf";
            store.current = {object.size(), "\"v" + std::to_string(version) + "\""};
            store.currentSidecar = version == 0 ? std::nullopt : std::optional<std::string>("sidecar " + std::to_string(version));
            for (const Write& w : s.writes) {
                std::copy_n(fresh.begin() + static_cast<std::ptrdiff_t>(w.offset), w.length,
                            made.begin() + static_cast<std::ptrdiff_t>(w.offset));
                store.touched.push_back({w.offset, w.offset + w.length});
            }
            // Bytes cut off count as touched too: going from 65000 to 42000 adds the range 42000
            // to 65000.
            if (s.newSize < object.size()) store.touched.push_back({s.newSize, object.size()});
            ++version;
            store.made = {made.size(), "\"v" + std::to_string(version) + "-2\""};
            store.madeSidecar = SidecarStateOf("sidecar " + std::to_string(version));
            store.currentBytes = Reader(object);
            store.madeBytes = Reader(made);
            // Through its record, as a restore meets it.
            backup = DecodeObjectBackup(EncodeObjectBackup(NextObjectBackup(backup, store)));
            // Must follow the making of the backup, because currentBytes reads object through a
            // reference.
            object = made;
            EXPECT_EQ(Restored(*backup, object), original) << "after store " << version;
            EXPECT_EQ(StateOf(*backup, {object.size(), store.made.etag}), BackedUpState::Stored);
            // version was raised above, so 1 means the first store, which started from the
            // original itself.
            EXPECT_EQ(StateOf(*backup, store.current), version == 1 ? BackedUpState::Original : BackedUpState::Previous);
            EXPECT_EQ(StateOf(*backup, {object.size(), "\"someone else\""}), BackedUpState::Other);
            EXPECT_FALSE(backup->originalSidecar) << "the sidecar before the first store: none";
            EXPECT_EQ(backup->storedSidecar, SidecarStateOf("sidecar " + std::to_string(version)));
            for (const ObjectBackupRange& r : backup->ranges) {
                // A range can reach past a shrunken object. At 42000 bytes, a range starting at
                // 50000 has nothing left and is hashed as empty.
                const std::uint64_t end = std::min<std::uint64_t>(r.offset + r.length, object.size());
                const Bytes there = end > r.offset ? Reader(object)(r.offset, end - r.offset) : Bytes();
                EXPECT_EQ(r.stored, Sha256(there)) << "range at " << r.offset;
                // The shrinking series comes closest to the limit: it touches the original from
                // 40000 to its end at 60000, which is 20000 bytes.
                EXPECT_LE(r.oldBytes.size(), 20000u) << "a backup holds the changed ranges, not the object";
            }
        }
    }
}

TEST(ObjectBackup, ADamagedOrForgedRecordIsRefused)
{
    ObjectBackup b;
    b.bucket = "b";
    b.key = "k.mxf";
    b.original = {1000, "\"o\""};
    b.previous = b.original;
    b.stored = {1200, "\"s-2\""};
    b.originalSidecar = "old sidecar";
    b.storedSidecar = SidecarStateOf("new");
    b.ranges.push_back({0, 10, Bytes(10, 1), {}});
    // The original ends at 1000, so a range from 990 to 1200 has just 10 old bytes to keep.
    b.ranges.push_back({990, 210, Bytes(10, 2), {}});
    const Bytes good = EncodeObjectBackup(b);
    const ObjectBackup back = DecodeObjectBackup(good);
    EXPECT_EQ(back.ranges.size(), 2u);
    EXPECT_EQ(back.ranges[1].oldBytes, Bytes(10, 2));
    EXPECT_EQ(back.originalSidecar, "old sidecar");
    EXPECT_EQ(back.stored, b.stored);

    struct Damage {
        const char* name;
        std::function<Bytes()> make;
    };
    // The ranges become 0 to 10 and 5 to 15. This record comes from the encoder, not from patching
    // finished bytes.
    const auto overlapping = [&] {
        ObjectBackup o = b;
        o.ranges[1].offset = 5;
        o.ranges[1].length = 10;
        o.ranges[1].oldBytes = Bytes(10, 3);
        return EncodeObjectBackup(o);
    };
    const Damage damages[] = {
        {"empty", [] { return Bytes(); }},
        {"cut short", [&] { return Bytes(good.begin(), good.end() - 50); }},
        {"a byte changed", [&] { Bytes d = good; d[140] ^= 1; return d; }},
        {"another magic", [&] { Bytes d = good; d[7] = 'J'; return d; }},
        {"the local journal's record", [&] { Bytes d = good; d[6] = 'U'; d[7] = 'J'; return d; }},
        {"ranges that overlap", overlapping},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Only the type of the exception is checked, not the reason for the refusal.
        EXPECT_THROW(DecodeObjectBackup(d.make()), ObjectBackupRefused);
    }
}

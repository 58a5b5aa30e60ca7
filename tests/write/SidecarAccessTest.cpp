// Who may read and replace a sidecar, through the real mxfxmp program: a store keeps the old
// sidecar's mode (and, run by root, its owner and group); a sidecar that is a symbolic link of the
// MXF file's owner to a file of theirs stays a link and its target is replaced beside itself; any
// other link is refused with nothing written; a backup is no more readable than the files whose
// bytes it holds; temporary files are used through the descriptor that created them. ExifTool
// reads the sidecars, MediaInfo the MXF files.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fixtures/FixturePresets.hpp"
#include "tests/fixtures/FixtureWriter.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/write/HostCommand.hpp"

namespace {

namespace fs = std::filesystem;
namespace fx = mxfxmp::fixtures;
using namespace mxfxmp::writetest;

constexpr uid_t kOwner = 65534;    // the MXF file's owner in these tests
constexpr uid_t kStranger = 65533; // someone else who may write the folder
constexpr gid_t kGroup = 100;

struct Stat {
    mode_t mode = 0; // permission bits
    uid_t owner = 0;
    gid_t group = 0;
    ino_t inode = 0;
    bool link = false;
};

Stat StatOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid, st.st_ino, S_ISLNK(st.st_mode)};
}

void Own(const fs::path& path, uid_t owner, gid_t group)
{
    ASSERT_EQ(::lchown(path.c_str(), owner, group), 0) << path;
}

void Mode(const fs::path& path, mode_t mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

std::string Octal(mode_t mode)
{
    std::ostringstream out;
    out << std::oct << mode;
    return out.str();
}

// Every name below `folder` with its content (links as their text, never followed), to prove
// that nothing was written.
void AddTree(const fs::path& folder, std::map<std::string, std::string>& tree)
{
    for (const auto& entry : fs::directory_iterator(folder)) {
        const fs::file_status status = entry.symlink_status();
        if (fs::is_symlink(status)) {
            tree[entry.path()] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_directory(status)) {
            tree[entry.path()] = "(folder)";
            AddTree(entry.path(), tree);
        } else {
            tree[entry.path()] = mxfxmp::test::readFile(entry.path());
        }
    }
}

std::map<std::string, std::string> Tree(const fs::path& root)
{
    std::map<std::string, std::string> tree;
    AddTree(root, tree);
    return tree;
}

std::string MediaInfoTitle(const fs::path& file)
{
    return MediaInfoItem(file.string(), "ProgrammeTitle");
}

// The title ExifTool reads from a sidecar (any XMP file).
std::string ExifToolTitle(const fs::path& sidecar)
{
    std::string title = Run("exiftool -s3 -XMP-as11c:ProgrammeTitle " + Quote(sidecar.string())).out;
    while (!title.empty() && title.back() == '\n')
        title.pop_back();
    return title;
}

class SidecarAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "giving files to other users needs root (CI runs as root)";
        fs::permissions(dir_.path(), fs::perms(0755));
        folder_ = dir_ / "media";
        fs::create_directory(folder_);
        Own(folder_, kOwner, kGroup);
        file_ = folder_ / "f.mxf";
        sidecar_ = file_.string() + ".xmp";
        fx::writeFixture(fx::presetOptions("ukdpp"), file_);
        Own(file_, kOwner, kGroup);
        Mode(file_, 0644);
        // A sidecar of the file as a store writes it, with a value only the sidecar holds, to be
        // put where each case wants it.
        ASSERT_EQ(Host({"set", "-q", file_.string(), "dc:description=Only in the sidecar"}).status, 0);
        packet_ = mxfxmp::test::readFile(sidecar_);
        fs::remove(sidecar_);
        original_ = mxfxmp::test::readFile(file_);
    }

    mxfxmp::test::ScratchDir dir_;
    fs::path folder_;
    fs::path file_;
    fs::path sidecar_;
    std::string packet_;
    std::string original_;
};

// The old sidecar's mode stays, and its owner and group when root stores; a user who cannot give
// the file its old group (not a member of it) gets a file whose group may not read it.
TEST_F(SidecarAccess, ANewSidecarKeepsTheOldOnesModeOwnerAndGroup)
{
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner;
        gid_t group;
        bool asOwner; // run by the MXF file's owner (65534, in no group but its own)
        mode_t newMode;
        gid_t newGroup;
    };
    const Case cases[] = {
        {"private, root stores", 0600, kOwner, kGroup, false, 0600, kGroup},
        {"group-readable, a strangers, root stores", 0640, kStranger, 0, false, 0640, 0},
        {"odd bits, root stores", 0604, 0, kGroup, false, 0604, kGroup},
        {"private, its owner stores", 0600, kOwner, 65534, true, 0600, 65534},
        {"group-readable, its owner stores", 0640, kOwner, 65534, true, 0640, 65534},
        {"a group its owner is not in", 0640, kOwner, kGroup, true, 0600, 65534},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mxfxmp::test::writeFile(sidecar_, packet_);
        Own(sidecar_, c.owner, c.group);
        Mode(sidecar_, c.mode);
        const std::vector<std::string> set = {"set", "-q", file_.string(), std::string("as11c:programmeTitle=") + c.what};
        const Outcome done = c.asOwner ? HostAsAnotherUser(set) : Host(set);
        ASSERT_EQ(done.status, 0) << done.err;
        const Stat now = StatOf(sidecar_);
        EXPECT_EQ(Octal(now.mode), Octal(c.newMode));
        EXPECT_EQ(now.owner, c.asOwner ? kOwner : c.owner);
        EXPECT_EQ(now.group, c.newGroup);
        EXPECT_EQ(ExifToolTitle(sidecar_), std::string(c.what));
        EXPECT_EQ(MediaInfoTitle(file_), std::string(c.what));
        fs::remove(sidecar_);
    }
}

// The owner's own links (relative, absolute, a chain of two) are followed: the link stays as it
// was, its target gets the new packet through a new file renamed over it beside it (a new inode
// with the old mode and owner), and no temporary file is left in either folder.
TEST_F(SidecarAccess, ASymlinkOfTheFilesOwnerStaysALinkAndItsTargetIsReplaced)
{
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directory(elsewhere);
    Own(elsewhere, kOwner, kGroup);
    const fs::path target = elsewhere / "packet.xmp";
    const fs::path middle = folder_ / "middle.xmp";
    struct Case {
        const char* what;
        std::string link;                 // the sidecar's link text
        std::optional<std::string> chain; // a second link at `middle`, when the first points there
        bool asOwner;
        gid_t group; // of the target, kept
    };
    const Case cases[] = {
        {"relative link, root stores", "../elsewhere/packet.xmp", std::nullopt, false, kGroup},
        {"absolute link, root stores", target.string(), std::nullopt, false, kGroup},
        {"two links, root stores", "middle.xmp", "../elsewhere/packet.xmp", false, kGroup},
        {"relative link, its owner stores", "../elsewhere/packet.xmp", std::nullopt, true, 65534},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mxfxmp::test::writeFile(target, packet_);
        Own(target, kOwner, c.group);
        Mode(target, 0640);
        fs::create_symlink(c.link, sidecar_);
        Own(sidecar_, kOwner, kGroup);
        if (c.chain) {
            fs::create_symlink(*c.chain, middle);
            Own(middle, kOwner, kGroup);
        }
        const ino_t before = StatOf(target).inode;

        // A plain store, then one that keeps a backup.
        for (const std::string& title : {std::string("First"), std::string(c.what)}) {
            std::vector<std::string> set = {"set", "-q", file_.string(), "as11c:programmeTitle=" + title};
            if (title != "First")
                set.insert(set.begin() + 1, "--backup");
            const Outcome done = c.asOwner ? HostAsAnotherUser(set) : Host(set);
            ASSERT_EQ(done.status, 0) << done.err;
            if (title == "First") {
                EXPECT_NE(StatOf(target).inode, before) << "the target was rewritten in place";
            }
        }
        EXPECT_TRUE(fs::is_symlink(sidecar_));
        EXPECT_EQ(fs::read_symlink(sidecar_).string(), c.link);
        const Stat now = StatOf(target);
        EXPECT_EQ(Octal(now.mode), "640");
        EXPECT_EQ(now.owner, kOwner);
        EXPECT_EQ(now.group, c.group);
        EXPECT_EQ(ExifToolTitle(target), std::string(c.what));
        EXPECT_EQ(MediaInfoTitle(file_), std::string(c.what));
        const Outcome read = Host({"read", "--json", file_.string()});
        EXPECT_TRUE(Contains(read.out, "Only in the sidecar")) << "the sidecar is not read through the link";

        // The backup undoes its store through the link too.
        const Outcome restore = Host({"restore", file_.string()});
        ASSERT_EQ(restore.status, 0) << restore.err;
        EXPECT_TRUE(fs::is_symlink(sidecar_));
        EXPECT_EQ(ExifToolTitle(target), "First");
        EXPECT_EQ(MediaInfoTitle(file_), "First");

        std::set<std::string> names;
        for (const fs::path& folder : {folder_, elsewhere})
            for (const auto& entry : fs::directory_iterator(folder))
                names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (c.chain ? std::set<std::string>{"f.mxf", "f.mxf.xmp", "middle.xmp", "packet.xmp"}
                                  : std::set<std::string>{"f.mxf", "f.mxf.xmp", "packet.xmp"}));
        fs::remove(sidecar_);
        fs::remove(middle);
        mxfxmp::test::writeFile(file_, original_);
    }
}

// Any other link is refused before anything is read or written, whoever runs the command: a link
// planted by someone else, a link of the owner to a file that is not theirs (root's secret), a
// chain with a stranger's link in it, a link to nothing, to a folder, or in a loop.
TEST_F(SidecarAccess, AnyOtherSymlinkedSidecarIsRefusedAndNothingIsWritten)
{
    const fs::path secrets = dir_ / "secrets";
    fs::create_directory(secrets);
    const fs::path secret = secrets / "secret.xmp";
    mxfxmp::test::writeFile(secret, packet_); // an XMP file: a read through the link would parse
    Mode(secret, 0600);
    const fs::path owned = folder_ / "owned.xmp";
    const fs::path middle = folder_ / "middle.xmp";
    struct Link {
        fs::path at;
        std::string text;
        uid_t owner;
    };
    struct Case {
        const char* what;
        std::vector<Link> links;
        std::string why;
    };
    const std::string sidecar = sidecar_.string();
    const Case cases[] = {
        {"planted by a stranger", {{sidecar_, "owned.xmp", kStranger}}, "the link belongs to user 65533, the MXF file to user 65534"},
        {"the owner's link to root's file", {{sidecar_, secret.string(), kOwner}},
         "its target " + secret.string() + " belongs to user 0, the MXF file to user 65534"},
        {"a stranger's link in a chain", {{sidecar_, "middle.xmp", kOwner}, {middle, "owned.xmp", kStranger}},
         "the link " + middle.string() + " belongs to user 65533"},
        {"a link to nothing", {{sidecar_, "gone.xmp", kOwner}}, "its target " + (folder_ / "gone.xmp").string() + " does not exist"},
        {"a link to a folder", {{sidecar_, "../secrets", kOwner}},
         "its target " + (folder_ / "../secrets").string() + " is not a plain file"},
        {"a loop", {{sidecar_, "middle.xmp", kOwner}, {middle, "f.mxf.xmp", kOwner}}, "it leads through more than 8 links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mxfxmp::test::writeFile(owned, packet_);
        Own(owned, kOwner, kGroup);
        for (const Link& link : c.links) {
            fs::create_symlink(link.text, link.at);
            Own(link.at, link.owner, kGroup);
        }
        const auto before = Tree(dir_.path());
        const auto secretBefore = StatOf(secret);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"set", "--backup", file_.string(), "as11c:programmeTitle=Stolen"},
              std::vector<std::string>{"set", file_.string(), "as11c:programmeTitle=Stolen"},
              std::vector<std::string>{"read", file_.string()}}) {
            SCOPED_TRACE(command.front() + " " + command[1]);
            const Outcome refused = Host(command);
            EXPECT_EQ(refused.status, 1) << refused.out;
            EXPECT_TRUE(Contains(refused.err, sidecar + " is a symbolic link that is not followed: " + c.why)) << refused.err;
            EXPECT_FALSE(Contains(refused.out, "Fixture Programme")) << "read through the link";
            EXPECT_TRUE(Tree(dir_.path()) == before) << "something was written";
        }
        EXPECT_EQ(StatOf(secret).inode, secretBefore.inode);
        EXPECT_EQ(MediaInfoTitle(file_), "Fixture Programme");
        // The plug-in does not call such a sidecar writable.
        EXPECT_TRUE(Contains(Host({"info", file_.string()}).out, "writable: no")) << c.what;
        for (const Link& link : c.links)
            fs::remove(link.at);
    }
}

// The backup holds the MXF file's old metadata and the old sidecar: it may be read only by whom
// both let read. Its owner is the MXF file's (so that the owner can restore what root backed
// up), unless the old sidecar was another user's private file; never writable by others.
TEST_F(SidecarAccess, ABackupIsNoMoreReadableThanTheFilesItHolds)
{
    struct Sidecar {
        mode_t mode;
        uid_t owner;
        gid_t group;
    };
    struct Case {
        const char* what;
        mode_t mediaMode;
        std::optional<Sidecar> sidecar;
        mode_t backupMode;
        uid_t backupOwner;
    };
    const Case cases[] = {
        {"no sidecar, readable by all", 0644, std::nullopt, 0644, kOwner},
        {"no sidecar, writable by all", 0666, std::nullopt, 0644, kOwner},
        {"no sidecar, group only", 0640, std::nullopt, 0640, kOwner},
        {"private sidecar", 0644, Sidecar{0600, kOwner, kGroup}, 0600, kOwner},
        {"private MXF file", 0600, Sidecar{0644, kOwner, kGroup}, 0600, kOwner},
        {"same group", 0644, Sidecar{0640, kOwner, kGroup}, 0640, kOwner},
        {"another group", 0644, Sidecar{0640, kOwner, 0}, 0600, kOwner},
        {"a stranger's private sidecar", 0644, Sidecar{0600, kStranger, kGroup}, 0600, 0},
        {"a stranger's public sidecar", 0644, Sidecar{0644, kStranger, kGroup}, 0644, kOwner},
    };
    const std::string backup = file_.string() + ".mxfxmp-backup";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mode(file_, c.mediaMode);
        if (c.sidecar) {
            mxfxmp::test::writeFile(sidecar_, packet_);
            Own(sidecar_, c.sidecar->owner, c.sidecar->group);
            Mode(sidecar_, c.sidecar->mode);
        }
        const std::string before = mxfxmp::test::readFile(file_);
        const Outcome set = Host({"set", "-q", "--backup", file_.string(), "as11c:programmeTitle=Backed up"});
        ASSERT_EQ(set.status, 0) << set.err;
        const Stat kept = StatOf(backup);
        EXPECT_EQ(Octal(kept.mode), Octal(c.backupMode));
        EXPECT_EQ(kept.owner, c.backupOwner);
        EXPECT_EQ(kept.group, kGroup);
        // What root backed up, the owner can restore.
        const Outcome restore = c.backupOwner == kOwner ? HostAsAnotherUser({"restore", file_.string()})
                                                        : Host({"restore", file_.string()});
        ASSERT_EQ(restore.status, 0) << restore.err;
        EXPECT_TRUE(mxfxmp::test::readFile(file_) == before);
        EXPECT_EQ(MediaInfoTitle(file_), "Fixture Programme");
        fs::remove(sidecar_);
    }
}

// Temporary files (the new sidecar, the journal) are created once, with O_EXCL and O_NOFOLLOW,
// and used through that descriptor: no name of the store is ever opened through a link or
// reopened by name.
TEST_F(SidecarAccess, TemporaryFilesAreCreatedOnceAndNeverOpenedByName)
{
    mxfxmp::test::writeFile(sidecar_, packet_);
    const fs::path trace = dir_ / "trace";
    const Outcome set = HostUnder(std::string(kStrace) + " -e trace=open,openat,creat -o " + Quote(trace.string()),
                                  {"set", "-q", "--backup", file_.string(), "as11c:programmeTitle=Traced"});
    ASSERT_EQ(set.status, 0) << set.err;
    std::istringstream lines(mxfxmp::test::readFile(trace));
    std::map<std::string, int> created;
    for (std::string line; std::getline(lines, line);) {
        for (const char* name : {"f.mxf.xmp.mxfxmp-new\"", "f.mxf.mxfxmp-journal-new\""}) {
            if (!Contains(line, name))
                continue;
            EXPECT_TRUE(Contains(line, "O_CREAT") && Contains(line, "O_EXCL") && Contains(line, "O_NOFOLLOW")) << line;
            ++created[name];
        }
        if (Contains(line, "f.mxf.xmp\"")) {
            EXPECT_TRUE(Contains(line, "O_NOFOLLOW")) << line;
        }
    }
    EXPECT_EQ(created["f.mxf.xmp.mxfxmp-new\""], 1);
    EXPECT_EQ(created["f.mxf.mxfxmp-journal-new\""], 1);
    EXPECT_EQ(ExifToolTitle(sidecar_), "Traced");
}

} // namespace

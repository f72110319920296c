// Which settings file the program takes: beside the program while it may write there, the user's own copy
// otherwise (copied once, said once), or the file named on the command line.
#include "config_location.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

enum class Chosen { Beside, User, CommandLine };

// The inputs stand first, the expected outcome from chosen on. The test gives the two files
// different words, "program" and "user", so the content tells which one was kept or copied.
struct Case {
    const char* name;
    bool folder_writable;
    bool file_writable;
    bool beside_exists;
    bool user_exists;
    bool command_line;
    Chosen chosen;
    bool notice;
    const char* user_content; // the user's file afterwards; nullptr: absent
};

// The place beside the program wins if either the folder or the file there is writable. Otherwise,
// with no file named on the command line, the user's place is taken, and the notice appears just
// when no file was there yet, even if there was nothing to copy. In the first row the user's own
// file is passed over and keeps its content.
const Case kCases[] = {
    {"writable_folder", true, false, true, true, false, Chosen::Beside, false, "user"},
    {"writable_folder_no_file_yet", true, false, false, false, false, Chosen::Beside, false, nullptr},
    {"file_rewritable_in_place", false, true, true, false, false, Chosen::Beside, false, nullptr},
    {"first_use_copies", false, false, true, false, false, Chosen::User, true, "program"},
    {"first_use_without_file", false, false, false, false, false, Chosen::User, true, nullptr},
    {"later_use_keeps_own", false, false, true, true, false, Chosen::User, false, "user"},
    {"command_line_wins", false, false, true, false, true, Chosen::CommandLine, false, nullptr},
};

class ConfigLocationTable : public ::testing::TestWithParam<Case> {};

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST_P(ConfigLocationTable, Chooses) {
    const Case& c = GetParam();
    QTemporaryDir root;
    const QDir r(root.path());
    ASSERT_TRUE(r.mkpath("bin"));
    const QString program = r.filePath("bin"), user = r.filePath("home/.config/zenir-screen");
    const QString beside = QDir(program).filePath("config"), own = QDir(user).filePath("config");
    if (c.beside_exists) write(beside, "program");
    if (c.user_exists) {
        ASSERT_TRUE(r.mkpath(user));
        write(own, "user");
    }
    const QString named = r.filePath("line2.cfg");
    const auto writable = [&](const QString& path) {
        // Write access is answered from the row instead of from real permissions, so the choice
        // does not depend on the account running the tests. Other paths count as writable.
        return path == program ? c.folder_writable : path == beside ? c.file_writable : true;
    };

    const ConfigLocation at =
        choose_config_location(program, user, c.command_line ? named : QString(), writable);

    const QString expected = c.chosen == Chosen::Beside ? beside : c.chosen == Chosen::User ? own : named;
    EXPECT_EQ(at.file, expected);
    EXPECT_EQ(!at.notice.isEmpty(), c.notice);
    if (c.notice) {
        EXPECT_TRUE(at.notice.endsWith(QDir::toNativeSeparators(own)));
        EXPECT_TRUE(QDir(user).exists()); // made for the defaults to be written into
    }
    // Checked in each row, so a copy made when another place was chosen would be noticed.
    QFile f(own);
    if (c.user_content) {
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(c.user_content));
    } else {
        EXPECT_FALSE(f.exists());
    }
}

INSTANTIATE_TEST_SUITE_P(Places, ConfigLocationTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigLocation, WriteProbeLeavesNothingBehind) {
    QTemporaryDir dir;
    EXPECT_TRUE(can_write(dir.path()));
    // Hidden entries are listed too, so a probe file left under a dotted name would be found.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // A path that does not exist is not writable, even though its parent folder is.
    EXPECT_FALSE(can_write(dir.filePath("missing")));
    write(dir.filePath("config"), "1");
    EXPECT_TRUE(can_write(dir.filePath("config")));
    QFile f(dir.filePath("config"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("1")); // probing rewrote nothing
}

} // namespace

// Where the glyph sheets are found: the working folder first, then beside the program, then the installed
// data folder beside the program's folder.
#include "sheet_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

enum Place { Working = 1, Program = 2, Data = 4 };

struct Case {
    const char* name;
    int holds;         // the places that hold a sheet file
    const char* sheet; // which file they hold
    int expected;      // the place chosen; 0: the working folder by default
};

const Case kCases[] = {
    {"working_first", Working | Program | Data, "symbols.bmp", Working},
    {"beside_program", Program | Data, "symbols.bmp", Program},
    {"installed_data", Data, "Sym_zbx4.bmp", Data},
    {"nowhere", 0, "symbols.bmp", 0},
};

class SheetFolder : public ::testing::TestWithParam<Case> {};

TEST_P(SheetFolder, FirstFolderHoldingASheet) {
    const Case& c = GetParam();
    QTemporaryDir root;
    const QDir r(root.path());
    ASSERT_TRUE(r.mkpath("work") && r.mkpath("prefix/bin") && r.mkpath("prefix/share/zenir-screen"));
    const QString folders[] = {r.filePath("work"), r.filePath("prefix/bin"),
                               r.filePath("prefix/share/zenir-screen")};
    for (int i = 0; i < 3; ++i)
        if (c.holds & (1 << i)) {
            QFile f(QDir(folders[i]).filePath(QLatin1String(c.sheet)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folders[0]);
    const QString chosen = glyph_sheet_folder(r.filePath("prefix/bin"));
    QDir::setCurrent(previous);
    const QString expected = c.expected == Program ? folders[1] : c.expected == Data ? folders[2] : QString();
    EXPECT_EQ(chosen, expected);
}

INSTANTIATE_TEST_SUITE_P(Places, SheetFolder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The user's own file: what each option gives while nothing is remembered, and the keys under which the
// remembered values lie in the file, which an older or newer program reads alike.

#include "settings_store.h"
#include "user_options.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zenir {
namespace {

// Points the user's settings at a temporary directory, then checks SettingsStore and UserFile from
// both sides: through their own calls and through the raw text of the ini file. Each test starts
// with no file, so whatever file_text returns was written by that test.
struct UserFileTest : ::testing::Test {
    QTemporaryDir dir;
    SettingsStore store;
    // The path applies to QSettings objects created afterwards. The store member is built before
    // this body runs, so it must not open its file until it is used.
    UserFileTest() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path()); }
    QByteArray file_text() const {
        QFile file(dir.filePath(QStringLiteral("zenir-screen/zenir-screen.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(UserFileTest, NothingRememberedGivesEachOptionItsStartValue) {
    EXPECT_EQ(store.scale(), 0);
    EXPECT_FALSE(store.panel_place(5).has_value());
    EXPECT_TRUE(UserFile().value(user_option::kMonitorGeometry).toByteArray().isEmpty());
    EXPECT_TRUE(file_text().isEmpty()) << "reading writes nothing";
}

TEST_F(UserFileTest, RememberedValuesLieUnderTheirKeysAndReadBack) {
    store.remember_scale(150);
    store.remember_panel_place(7, {{-20, 30}, 125});
    UserFile().set(user_option::kMonitorGeometry, QByteArray("place"));

    // Read while store is still alive: remembered values must reach the disk at once, not when the
    // store is destroyed.
    const QByteArray text = file_text();
    for (const char* line : {"[panel]\nscale=150\n", "[panel-7]\nscale=125\nx=-20\ny=30\n",
                             "[link_monitor]\ngeometry=@ByteArray(place)\n"})
        EXPECT_TRUE(text.contains(line)) << line << " in:\n" << text.toStdString();

    EXPECT_EQ(store.scale(), 150);
    const auto place = store.panel_place(7);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->at, QPoint(-20, 30));
    EXPECT_EQ(place->scale, 125);
    EXPECT_FALSE(store.panel_place(8).has_value()) << "each address has a place of its own";
}

TEST_F(UserFileTest, APlaceWithoutBothCoordinatesIsNoPlace) {
    {
        // The scope ends the object's life, which writes its values out before the store looks for
        // them.
        QSettings file(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zenir-screen"),
                       QStringLiteral("zenir-screen"));
        file.setValue(QStringLiteral("panel-3/x"), 40);
        file.setValue(QStringLiteral("panel-4/x"), 40);
        // Both coordinates are present here, but "high" is not a number, so address 4 has no place
        // either.
        file.setValue(QStringLiteral("panel-4/y"), QStringLiteral("high"));
    }
    EXPECT_FALSE(store.panel_place(3).has_value());
    EXPECT_FALSE(store.panel_place(4).has_value());
}

} // namespace
} // namespace zenir

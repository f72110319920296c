// The splash window: its time from the first line of "config" in the working directory, and that it ends.

#include "config_fixture.h"
#include "splash_window.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

namespace zenir::test {
namespace {

// Runs the splash window in a temporary working directory, so that the "config" it finds is the
// one the test put there. A test writes that file first and then constructs TForm2, which by the
// end of its constructor has read the seconds, started Timer1 and passed any error to boxes_. A
// missing or unusable first line must still leave a running timer, with 5000 ms as the interval.
// The later tests let the timer run out and compare the window with its picture.
class Splash : public ::testing::Test {
protected:
    Splash() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time dir_ deletes it.
    ~Splash() override { QDir::setCurrent(previous_); }

    void write_config(const QByteArray& bytes) {
        // The file is closed when f goes out of scope, so its bytes are on disk before the window
        // is constructed.
        QFile f(dir_.filePath(QStringLiteral("config")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir_;
    QString previous_;
    Events events_;
    // Takes events_ in its initialiser, so it must stay declared after it.
    FakeBoxes boxes_{events_};
};

struct SplashCase {
    // Becomes part of the test's name: unique, and only letters, digits and underscores.
    const char* name;
    QByteArray first_lines; // nullptr-like empty with no_file: no "config"
    bool no_file;
    int interval;
    const char* error;
};

// The line counts seconds: "$A" is hexadecimal 10 and gives 10000 ms. Numbers out of range (0, -3,
// 99999999) fall back to 5000 ms without a message; text that is no number also brings one,
// quoting the line without its outer blanks.
const SplashCase kSplashCases[] = {
    {"three_seconds", "3\r\n1\r\nCOM1", false, 3000, nullptr},
    {"blanks_around", "  3\t\r\n1\r\n", false, 3000, nullptr},
    {"a_minute", "60\r\n", false, 60000, nullptr},
    {"hex", "$A", false, 10000, nullptr},
    {"byte_order_mark",
     "\xEF\xBB\xBF"
     "3\r\n1\r\n",
     false, 3000, nullptr},
    {"missing_file", "", true, 5000, nullptr},
    {"zero", "0\r\n", false, 5000, nullptr},
    {"negative", "-3\r\n", false, 5000, nullptr},
    {"huge", "99999999\r\n", false, 5000, nullptr},
    {"bad_line", " 3 s\r\n", false, 5000, "'3 s' is not a valid integer value"},
    {"empty_line", "\r\n3\r\n", false, 5000, "'' is not a valid integer value"},
};

class SplashTable : public Splash, public ::testing::WithParamInterface<SplashCase> {};

TEST_P(SplashTable, TimerAlwaysRuns) {
    const SplashCase& c = GetParam();
    if (!c.no_file) write_config(c.first_lines);
    TForm2 splash(boxes_);
    EXPECT_FALSE(splash.Timer_enabled_False());
    EXPECT_TRUE(splash.Timer1->isActive());
    EXPECT_EQ(splash.Timer1->interval(), c.interval);
    if (c.error) {
        ASSERT_EQ(boxes_.errors.size(), 1U);
        EXPECT_EQ(boxes_.errors[0], QString::fromUtf8(c.error));
    } else {
        EXPECT_TRUE(boxes_.errors.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Config, SplashTable, ::testing::ValuesIn(kSplashCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Splash, UnreadableFileIsReportedAndTheSplashStillEnds) {
    // A directory called "config" exists but cannot be opened as a file, which gives a read
    // failure even for an administrator.
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("config")));
    TForm2 splash(boxes_);
    ASSERT_EQ(boxes_.errors.size(), 1U);
    EXPECT_EQ(boxes_.errors[0], QStringLiteral("File access denied"));
    EXPECT_EQ(splash.Timer1->interval(), 5000);
    EXPECT_TRUE(splash.Timer1->isActive());
}

TEST_F(Splash, NamedSettingsFileRatherThanTheWorkingFolder) {
    write_config("3\r\n");
    QTemporaryDir elsewhere;
    const QString named = elsewhere.filePath(QStringLiteral("line2.cfg"));
    QFile f(named);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("7\r\n1\r\n");
    f.close();
    EXPECT_EQ(TForm2(boxes_, named).Timer1->interval(), 7000);
    // A named file that is missing gives the 5000 ms default, not the 3 seconds of the "config" in
    // the working directory.
    EXPECT_EQ(TForm2(boxes_, elsewhere.filePath(QStringLiteral("missing"))).Timer1->interval(), 5000);
    EXPECT_TRUE(boxes_.errors.empty());
}

TEST_F(Splash, WaitEndsWhenTheTimerFires) {
    write_config("1\r\n");
    TForm2 splash(boxes_);
    splash.Timer1->setInterval(30); // a short splash for the test; the wait loop is the real one
    splash.Timer1->start();
    splash.show();
    run_splash(splash);
    EXPECT_TRUE(splash.Timer_enabled_False());
    EXPECT_FALSE(splash.Timer1->isActive());
}

TEST_F(Splash, FramelessPictureOfTheWindowSize) {
    TForm2 splash(boxes_);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.size(), QSize(800, 250));
    EXPECT_EQ(splash.Image1->geometry(), QRect(0, 0, 800, 250));
    EXPECT_EQ(splash.Image1->pixmap().size(), QSize(800, 250));
#ifdef ZENIR_HAVE_RESOURCES
    const QImage picture(QStringLiteral(":/splash/splash.jpg"));
    ASSERT_FALSE(picture.isNull()) << "splash picture does not decode";
    EXPECT_EQ(picture.size(), QSize(800, 250));
    EXPECT_EQ(splash.Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              picture.convertToFormat(QImage::Format_RGB32));
#endif
}

} // namespace
} // namespace zenir::test

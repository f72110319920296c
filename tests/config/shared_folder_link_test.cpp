// Saving "config", the "devices" file, the recent-links file, an exported picture and the traffic log through
// a symbolic link: in a folder that other users can write, a link that belongs to another user is not
// followed (it could point at any file of the user) and the refusal names the file; the user's own link, or a
// link in the user's own folder, is followed.

#include "config_file.h"
#include "devices_file.h"
#include "network_ports.h"
#include "picture_file.h"
#include "runtime_text.h"
#include "traffic_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zenir {
namespace {

#ifndef Q_OS_WIN

constexpr uid_t kOtherUser = 65534; // "nobody"

struct Writer {
    const char* name;
    const char* file; // the name the writer saves under
    // Saves into `dir`; the message when it refused, or empty.
    std::function<QString(const QString& dir)> save;
};

const Writer kWriters[] = {
    {"config", "config",
     [](const QString& dir) {
         try {
             write_config_file(QDir(dir).filePath(QStringLiteral("config")), ConfigValues{});
         } catch (const EInOutError& e) {
             return e.text();
         }
         return QString();
     }},
    {"devices", "devices",
     [](const QString& dir) {
         try {
             DevicesFile(QDir(dir).filePath(kDevicesFileName)).write({2, 3});
         } catch (const EInOutError& e) {
             return e.text();
         }
         return QString();
     }},
    {"recent links", "links",
     [](const QString& dir) {
         return remember_network_port(dir + QLatin1Char('/'), QStringLiteral("TCP:A:1"));
     }},
    {"exported picture", "panel.png",
     [](const QString& dir) {
         const QString path = QDir(dir).filePath(QStringLiteral("panel.png"));
         QImage picture(4, 4, QImage::Format_RGB32);
         picture.fill(Qt::white);
         const QString failure = save_picture(picture, path);
         return failure.isEmpty() ? failure : QDir::toNativeSeparators(path) + QStringLiteral(": ") + failure;
     }},
    {"traffic log", "traffic.log",
     [](const QString& dir) {
         QString report;
         TrafficLog log;
         log.on_report = [&](const QString& m) { report = m; };
         log.open(QDir(dir).filePath(QStringLiteral("traffic.log")));
         return report;
     }},
};

TEST(SharedFolderLink, ALinkOfAnotherUserInASharedFolderIsNotFollowed) {
    struct Case {
        mode_t folder_mode;
        bool foreign; // the link belongs to another user
        bool followed;
    };
    const Case cases[] = {
        {01777, true, false}, // /tmp-like: anyone may plant a link there
        {0775, true, false},  // writable by the folder's group
        {01777, false, true}, // the user's own link
        {0755, true, true},   // only the folder's owner could have put it there
    };
    const bool can_chown = ::geteuid() == 0;
    for (const Writer& writer : kWriters)
        for (const Case& c : cases) {
            if (c.foreign && !can_chown) continue; // giving a link away takes the administrator's right
            SCOPED_TRACE(testing::Message() << writer.name << " folder " << std::oct << c.folder_mode
                                            << (c.foreign ? " foreign link" : " own link"));
            QTemporaryDir home, shared;
            const QString victim = home.filePath(QStringLiteral("precious"));
            {
                QFile f(victim);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("keep me\n");
            }
            const QString link = QDir(shared.path()).filePath(QString::fromLatin1(writer.file));
            ASSERT_TRUE(QFile::link(victim, link));
            if (c.foreign) {
                ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOtherUser, static_cast<gid_t>(-1)),
                          0);
            }
            ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), c.folder_mode), 0);

            const QString refused = writer.save(shared.path());
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            if (c.followed) {
                EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
                if (QString::fromLatin1(writer.file) != QStringLiteral("traffic.log")) {
                    EXPECT_NE(f.readAll(), "keep me\n");
                }
            } else {
                EXPECT_EQ(f.readAll(), "keep me\n");
                EXPECT_TRUE(refused.contains(QDir::toNativeSeparators(link))) << refused.toStdString();
                EXPECT_TRUE(refused.contains(QStringLiteral("ссылка другого пользователя")));
            }
        }
}

#endif

} // namespace
} // namespace zenir

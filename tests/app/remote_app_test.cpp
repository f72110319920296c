// The program serving its panels: headless against zenir-sim over a pseudo-terminal, with no display server.
// The access file is made beside the settings file and never printed; a viewer sees the panels and its key
// reaches no coil write on the line, an operator's does; each login, refusal and key is an audit line on
// standard error and a note in the traffic log.
#include "event_wait.h"
#include "sim_process.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWebSocket>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zenir::test;

namespace {

void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of the program with its glyph sheets and a "config" for `line`, in a folder of its own.
struct Installed {
    QTemporaryDir dir;
    explicit Installed(const QString& line) {
        for (const QString& file :
             {QStringLiteral(ZENIR_PROGRAM_PATH), QStringLiteral(ZENIR_BINARY_DIR "/symbols.bmp"),
              QStringLiteral(ZENIR_BINARY_DIR "/Sym_zbx4.bmp")})
            EXPECT_TRUE(QFile::copy(file, dir.filePath(QFileInfo(file).fileName())));
        write_file(dir.filePath(QStringLiteral("config")),
                   QStringLiteral("1\r\n1\r\n%1\r\nbr19200\r\npaEven\r\nsb1\r\n100").arg(line).toUtf8());
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Starts the program without a display.
    void start(QProcess& p, const QStringList& args, const QString& line) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("ZENIR_EXTRA_PORTS"), line);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(path("zenir-screen"), args);
    }
};

} // namespace

TEST(RemoteApp, AnAccessFileOthersMayReadIsRefused) {
    Installed program(QStringLiteral("/nonexistent"));
    write_file(program.path("remote-access"), "viewer abcdefghijklmnopqrstuvwxyz0123\n"
                                              "operator abcdefghijklmnopqrstuvwxyz4567\n");
    QFile::setPermissions(program.path("remote-access"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    QProcess p;
    program.start(p, {"--headless", "--serve", "127.0.0.1:0"}, {});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("remote-access"));
}

TEST(RemoteApp, HeadlessWithATrafficLogAloneRecordsWithoutADisplay) {
    QTemporaryDir sim_dir;
    const QString line = sim_dir.filePath(QStringLiteral("line"));
    zenir::sim::SimProcess sim({"--model", "1", "--address", "1", "--static", "--persist"}, 5000ms,
                               line.toStdString());
    Installed program(line);
    QProcess p;
    program.start(p, {"--headless", "--traffic-log", "traffic.log"}, line);
    const QString log = program.path("traffic.log");
    EXPECT_TRUE(run_until([&] { return read_file(log).count("ok\n") >= 20; }, 30000))
        << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.state(), QProcess::Running);
    p.terminate();
    p.waitForFinished(10000);
}

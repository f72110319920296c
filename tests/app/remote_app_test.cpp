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
#include <QTcpSocket>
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

QByteArray token(const QByteArray& access, const QByteArray& role) {
    for (const QByteArray& line : access.split('\n'))
        if (line.startsWith(role + ' ')) return line.mid(role.size() + 1).trimmed();
    return {};
}

int coil_writes(const QByteArray& log) {
    return static_cast<int>(
        QString::fromLatin1(log).count(QRegularExpression(QStringLiteral("-> [0-9A-F]{2} 0F "))));
}

struct Browser {
    QWebSocket ws;
    QList<QJsonObject> got;
    Browser(quint16 port, const QByteArray& token) : ws(QStringLiteral("http://127.0.0.1:%1").arg(port)) {
        QObject::connect(&ws, &QWebSocket::textMessageReceived,
                         [this](const QString& m) { got << QJsonDocument::fromJson(m.toUtf8()).object(); });
        ws.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/live").arg(port)));
        if (!run_until([&] { return ws.state() == QAbstractSocket::ConnectedState; }, 5000)) return;
        ws.sendTextMessage(
            QStringLiteral(R"({"type":"login","token":"%1"})").arg(QString::fromLatin1(token)));
    }
    bool has(const char* type, const char* field = nullptr, const QJsonValue& value = {}) const {
        for (const QJsonObject& m : got)
            if (m.value(QLatin1String("type")) == QLatin1String(type) &&
                (field == nullptr || m.value(QLatin1String(field)) == value))
                return true;
        return false;
    }
};

// A model 1 at address 1 on the simulator's line, and the program installed for that line.
struct SimLine {
    QTemporaryDir dir;
    QString line = dir.filePath(QStringLiteral("line"));
    zenir::sim::SimProcess sim{
        {"--model", "1", "--address", "1", "--static", "--persist"}, 5000ms, line.toStdString()};
    Installed program{line};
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
    SimLine rig;
    const QString& line = rig.line;
    const Installed& program = rig.program;
    QProcess p;
    program.start(p, {"--headless", "--traffic-log", "traffic.log"}, line);
    const QString log = program.path("traffic.log");
    EXPECT_TRUE(run_until([&] { return read_file(log).count("ok\n") >= 20; }, 30000))
        << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.state(), QProcess::Running);
    p.terminate();
    p.waitForFinished(10000);
}

TEST(RemoteApp, HeadlessServingViewersSeeOperatorsPress) {
    SimLine rig;
    const QString& line = rig.line;
    const Installed& program = rig.program;
    QProcess p;
    program.start(p, {"--headless", "--serve", "127.0.0.1:0", "--traffic-log", "traffic.log"}, line);
    QByteArray out;
    ASSERT_TRUE(run_until(
        [&] {
            out += p.readAllStandardOutput();
            return out.contains("tokens are in");
        },
        20000))
        << out.toStdString() << p.readAllStandardError().toStdString();
    const QRegularExpressionMatch at =
        QRegularExpression(QStringLiteral("serving the panels at http://127.0.0.1:(\\d+)/"))
            .match(QString::fromUtf8(out));
    ASSERT_TRUE(at.hasMatch()) << out.toStdString();
    const quint16 port = static_cast<quint16>(at.captured(1).toUInt());
    const QByteArray access = read_file(program.path("remote-access"));
    const QByteArray viewer_token = token(access, "viewer"), operator_token = token(access, "operator");
    ASSERT_FALSE(viewer_token.isEmpty());
    EXPECT_TRUE(out.contains(program.path("remote-access").toUtf8()));
    EXPECT_EQ(QFile::permissions(program.path("remote-access")) & 0x0077, 0) << "the owner's only";

    // The page itself is served.
    QTcpSocket http;
    http.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(run_until([&] { return http.state() == QAbstractSocket::ConnectedState; }));
    http.write(QStringLiteral("GET / HTTP/1.1\r\nHost: 127.0.0.1:%1\r\n\r\n").arg(port).toLatin1());
    QByteArray page;
    run_until([&] {
        page += http.readAll();
        return http.state() == QAbstractSocket::UnconnectedState;
    });
    EXPECT_TRUE(page.startsWith("HTTP/1.1 200")) << page.left(200).toStdString();

    // A viewer sees the identified panel and its key writes nothing to the line.
    Browser viewer(port, viewer_token);
    ASSERT_TRUE(run_until([&] { return viewer.has("panel", "identified", true); }, 20000));
    EXPECT_TRUE(viewer.has("panels"));
    EXPECT_TRUE(viewer.has("login", "role", QStringLiteral("viewer")));
    viewer.ws.sendTextMessage(R"({"type":"key","panel":0,"key":"SpeedButton1","down":true})");
    ASSERT_TRUE(run_until([&] { return viewer.has("refused"); }));
    // The log has had time for many polls since: still no coil write.
    const QString log = program.path("traffic.log");
    const int polls_before = static_cast<int>(read_file(log).count("\n"));
    ASSERT_TRUE(run_until([&] { return read_file(log).count("\n") > polls_before + 20; }, 20000));
    EXPECT_EQ(coil_writes(read_file(log)), 0);

    // An operator's key is a coil write on the line.
    Browser op(port, operator_token);
    ASSERT_TRUE(run_until([&] { return op.has("login", "ok", true); }));
    op.ws.sendTextMessage(R"({"type":"key","panel":0,"key":"SpeedButton1","down":true})");
    EXPECT_TRUE(run_until([&] { return coil_writes(read_file(log)) == 1; }, 10000));
    EXPECT_TRUE(op.has("key", "ok", true));

    // The audit: on standard error and in the log, never a token.
    const QByteArray logged = read_file(log);
    EXPECT_TRUE(logged.contains(
        "-- remote viewer 127.0.0.1 key SpeedButton1 down on panel 0 refused: not an operator"))
        << logged.right(2000).toStdString();
    EXPECT_TRUE(logged.contains("-- remote operator 127.0.0.1 key SpeedButton1 down on panel 0 (ID=1)"));
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(10000));
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains("remote operator 127.0.0.1 login")) << err.toStdString();
    for (const QByteArray& secret : {viewer_token, operator_token}) {
        EXPECT_FALSE(out.contains(secret));
        EXPECT_FALSE(err.contains(secret));
        EXPECT_FALSE(logged.contains(secret));
    }
}

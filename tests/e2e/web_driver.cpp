/*
 * Drives a headless Chromium by sending WebDriver commands to a chromedriver child process on a
 * loopback port. The constructor picks the port, starts the driver, polls it until it is ready and
 * then opens a session, whose id goes into the path of the later commands. Page actions go through
 * call(), which opens a new connection per command, collects the HTTP answer and returns its JSON.
 * Failures to connect throw, while errors reported by the driver are only stored in error_, so
 * callers see them as an empty or false value.
 */
#include "web_driver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace zenir::e2e {

namespace {

// The order of the list is the order of preference; an empty string means that none of the paths
// exists.
std::string first_existing(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
        if (QFile::exists(QString::fromLatin1(p))) return p;
    return {};
}

int free_port() {
    // Listening on port 0 makes the system choose an unused port. The probe closes when the
    // function returns, which leaves the number for chromedriver to bind.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The body of an HTTP answer, its chunks joined when it came in chunks.
QByteArray http_body(const QByteArray& answer) {
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0) return {};
    const QByteArray head = answer.left(end).toLower();
    QByteArray body = answer.mid(end + 4);
    if (!head.contains("transfer-encoding: chunked")) return body;
    QByteArray joined;
    qsizetype at = 0;
    // Each round reads a hexadecimal size line, then that many bytes, then skips the line break
    // after them. For "5\r\nhello\r\n0\r\n\r\n" the size line ends at 1, the data is taken from 3,
    // and `at` becomes 1 + 2 + 5 + 2 = 10, where the size 0 ends the loop.
    while (at < body.size()) {
        const qsizetype line = body.indexOf("\r\n", at);
        if (line < 0) break;
        bool ok = false;
        const qsizetype n = body.mid(at, line - at).trimmed().toLongLong(&ok, 16);
        if (!ok || n == 0) break;
        joined += body.mid(line + 2, n);
        at = line + 2 + n + 2;
    }
    return joined;
}

// Whether an HTTP answer is all in: its head and as many body bytes as its Content-Length says, or the last
// chunk of a chunked body.
bool answer_complete(const QByteArray& answer) {
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QByteArray head = answer.left(end).toLower();
    if (head.contains("transfer-encoding: chunked")) return answer.endsWith("0\r\n\r\n");
    const qsizetype at = head.indexOf("content-length:");
    // With neither header the length is unknown, so call() goes on reading until the connection
    // closes or its deadline passes.
    if (at < 0) return false;
    const qsizetype line = head.indexOf("\r\n", at);
    // 15 is the length of "content-length:". When this is the last header no line break follows
    // it, since `head` stops before the blank line, and -1 then takes the rest.
    const qsizetype length = head.mid(at + 15, line < 0 ? -1 : line - at - 15).trimmed().toLongLong();
    return answer.size() - end - 4 >= length;
}

// The fixed key under which WebDriver wraps an element's id in JSON, both in answers and in
// arguments.
const char* const kElementKey = "element-6066-11e4-a52e-4f735466cecf";

} // namespace

std::string chromium_path() {
    return first_existing({"/usr/bin/chromium", "/usr/bin/chromium-browser", "/usr/bin/google-chrome"});
}

std::string chromedriver_path() {
    return first_existing({"/usr/bin/chromedriver", "/usr/lib/chromium/chromedriver"});
}

WebBrowser::WebBrowser(QSize size, double ratio) {
    if (chromium_path().empty() || chromedriver_path().empty()) throw std::runtime_error("no chromium");
    port_ = free_port();
    ChildLaunch launch;
    launch.argv = {chromedriver_path(), "--port=" + std::to_string(port_), "--allowed-ips=127.0.0.1"};
    // The log lies in the temporary profile folder, so it is removed together with it.
    launch.output = profile_.filePath(QStringLiteral("chromedriver.log")).toStdString();
    driver_ = std::make_unique<ChildProcess>(launch);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool ready = false;
    // Until the driver listens, call() throws because the connection is refused; that counts as
    // not ready yet, and the loop tries again after 100 ms.
    while (!ready && std::chrono::steady_clock::now() < deadline) {
        try {
            ready = call("GET", QStringLiteral("/status")).value("value").toObject().value("ready").toBool();
        } catch (const std::runtime_error&) {
        }
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ready) throw std::runtime_error("chromedriver did not start");

    QJsonArray args{QStringLiteral("--headless=new"),
                    QStringLiteral("--user-data-dir=") + profile_.filePath(QStringLiteral("profile")),
                    QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height()),
                    QStringLiteral("--force-device-scale-factor=%1").arg(ratio),
                    QStringLiteral("--hide-scrollbars"),
                    QStringLiteral("--disable-gpu"),
                    QStringLiteral("--disable-dev-shm-usage"),
                    QStringLiteral("--no-first-run"),
                    QStringLiteral("--disable-extensions"),
                    QStringLiteral("--disable-background-networking"),
                    QStringLiteral("--force-color-profile=srgb")};
    // As root Chromium refuses to start with its sandbox.
    if (geteuid() == 0) args.append(QStringLiteral("--no-sandbox"));
    const QJsonObject chrome{{"binary", QString::fromStdString(chromium_path())}, {"args", args}};
    const QJsonObject caps{
        {"alwaysMatch", QJsonObject{{"browserName", "chrome"}, {"goog:chromeOptions", chrome}}}};
    const QJsonObject started = call("POST", QStringLiteral("/session"), {{"capabilities", caps}});
    session_ = started.value("value").toObject().value("sessionId").toString();
    // A refused session has no sessionId in its value; call() has by then put the driver's message
    // into error_.
    if (session_.isEmpty()) throw std::runtime_error("no browser session: " + error_);
}

// The session is deleted while the driver still runs, since the driver is what closes the browser.
// An exception must not leave a destructor, so a driver that no longer answers is ignored and
// merely stopped.
WebBrowser::~WebBrowser() {
    try {
        if (!session_.isEmpty()) call("DELETE", QStringLiteral("/session/") + session_);
    } catch (const std::runtime_error&) {
    }
    driver_->stop();
}

// Sends one command and returns the whole reply object, whose "value" member holds the result. A
// WebDriver error does not throw: its message goes to error_, which later successes leave as it
// is.
QJsonObject WebBrowser::call(const char* method, const QString& path, const QJsonObject& body) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port_));
    if (!s.waitForConnected(5000)) throw std::runtime_error("chromedriver does not answer");
    // Only POST carries JSON; GET and DELETE go out with a Content-Length of 0.
    const bool with_body = qstrcmp(method, "POST") == 0;
    const QByteArray payload = with_body ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray();
    s.write(QByteArray(method) + ' ' + path.toUtf8() +
            " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port_) +
            "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
            QByteArray::number(payload.size()) + "\r\nConnection: close\r\n\r\n" + payload);
    QByteArray answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!answer_complete(answer) && s.state() == QAbstractSocket::ConnectedState &&
           std::chrono::steady_clock::now() < deadline) {
        s.waitForReadyRead(200);
        answer += s.readAll();
    }
    // Fetches what was still buffered when the loop ended because the driver closed the
    // connection.
    answer += s.readAll();
    // A cut-off or non-JSON answer parses to an empty object, so callers read a missing value
    // rather than get an exception.
    const QJsonObject reply = QJsonDocument::fromJson(http_body(answer)).object();
    const QJsonObject value = reply.value("value").toObject();
    if (value.contains("error")) error_ = value.value("message").toString().toStdString();
    return reply;
}

void WebBrowser::open(const QString& url) {
    call("POST", QStringLiteral("/session/%1/url").arg(session_), {{"url", url}});
}

QJsonValue WebBrowser::run(const QString& script, const QJsonArray& args) {
    return call("POST", QStringLiteral("/session/%1/execute/sync").arg(session_),
                {{"script", script}, {"args", args}})
        .value("value");
}

// The script runs as a function body and so needs its own `return`. One that fails yields an error
// object, which toBool() turns into false, so polling simply goes on; the script runs at least
// once even with a zero timeout.
bool WebBrowser::wait(const QString& script, std::chrono::milliseconds timeout, const QJsonArray& args) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        if (run(script, args).toBool()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

QString WebBrowser::element(const QString& css) {
    const QJsonObject found = call("POST", QStringLiteral("/session/%1/element").arg(session_),
                                   {{"using", "css selector"}, {"value", css}});
    // When nothing matches, the value is an error object without this key, and the result is an
    // empty string.
    return found.value("value").toObject().value(QLatin1String(kElementKey)).toString();
}

void WebBrowser::click(const QString& element_id) {
    const QJsonObject origin{{QLatin1String(kElementKey), element_id}};
    // With an element as origin, the offsets 0, 0 count from its middle, not from its top left
    // corner.
    const QJsonArray steps{
        QJsonObject{{"type", "pointerMove"}, {"origin", origin}, {"x", 0}, {"y", 0}, {"duration", 0}},
        QJsonObject{{"type", "pointerDown"}, {"button", 0}},
        QJsonObject{{"type", "pointerUp"}, {"button", 0}},
    };
    const QJsonObject mouse{{"type", "pointer"},
                            {"id", "mouse"},
                            {"parameters", QJsonObject{{"pointerType", "mouse"}}},
                            {"actions", steps}};
    call("POST", QStringLiteral("/session/%1/actions").arg(session_), {{"actions", QJsonArray{mouse}}});
}

// Names no element: the key goes to whatever has the focus in the page, so click or focus the
// target first.
void WebBrowser::key(const QString& value) {
    const QJsonArray steps{QJsonObject{{"type", "keyDown"}, {"value", value}},
                           QJsonObject{{"type", "keyUp"}, {"value", value}}};
    const QJsonObject keyboard{{"type", "key"}, {"id", "keyboard"}, {"actions", steps}};
    call("POST", QStringLiteral("/session/%1/actions").arg(session_), {{"actions", QJsonArray{keyboard}}});
}

QImage WebBrowser::screenshot() {
    const QString png =
        call("GET", QStringLiteral("/session/%1/screenshot").arg(session_)).value("value").toString();
    // The picture arrives as Base64 text of a PNG; an error reply leaves `png` empty and gives a
    // null image.
    return QImage::fromData(QByteArray::fromBase64(png.toLatin1()), "PNG");
}

} // namespace zenir::e2e

/*
 * Owns the web server and the feed behind it. start() prepares access, encryption, page, feed and
 * callbacks before it listens; from then on set_panels() and update() push panels to the feed,
 * while key messages come back through key() to the panel they name and audit lines go out through
 * audit(). set_panels() and update() use the feed unchecked, so start() must have made it first.
 */
#include "remote_panels.h"

#include "command_line.h"
#include "panel_layouts.h"
#include "remote_access.h"
#include "tls_config.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonObject>

namespace zenir {

namespace {

const QString kUnencryptedText = QStringLiteral(
    "the panels are served unencrypted on the network: tokens and panels can be read on the way "
    "(--tls-cert and --tls-key serve HTTPS)");

} // namespace

RemotePanels::RemotePanels(ServeOptions options, const QString& config_file, std::FILE* err, QObject* parent)
    : QObject(parent), options_(std::move(options)), access_file_(remote_access_path(config_file)),
      err_(err) {}

// feed_ is declared after server_, so it is destroyed first, while the server it was built on
// still exists.
RemotePanels::~RemotePanels() = default;

// Loopback traffic stays on this machine, so it does not count as unencrypted even without TLS.
bool RemotePanels::unencrypted() const {
    return !options_.tls() && !is_loopback_address(options_.address);
}

QString RemotePanels::start() {
    const RemoteAccessCheck access = prepare_remote_access(access_file_);
    if (!access.error.isEmpty()) return access.error;
    RemoteServerOptions o;
    o.address = options_.address;
    o.port = options_.port;
    o.names = options_.names;
    o.access_file = access_file_;
    o.open_view = options_.open_view;
    if (options_.tls()) {
        QString error;
        o.tls = tls_configuration(options_.tls_cert, options_.tls_key, &error);
        if (!o.tls) return error;
    }
    // Server, page, feed and callbacks are in place before listen(), so the first browser finds
    // them ready.
    server_ = std::make_unique<RemoteServer>(o);
    serve_page(*server_);
    feed_ = std::make_unique<PanelFeed>(*server_);
    server_->on_audit = [this](const QString& line) { audit(line); };
    server_->on_key = [this](const QJsonObject& message, const QString&) { return key(message); };
    QString error;
    if (!server_->listen(&error)) return error;
    if (unencrypted()) {
        server_->set_greeting(kUnencryptedText);
        std::fputs((kProgramName + QStringLiteral(": ") + kUnencryptedText + QLatin1Char('\n'))
                       .toLocal8Bit()
                       .constData(),
                   err_);
        std::fflush(err_);
    }
    return {};
}

QString RemotePanels::started_text() const {
    const QHostAddress address(options_.address);
    // An IPv6 address needs brackets to keep its colons apart from the port's: ::1 with port 8080
    // gives [::1]:8080.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(options_.address)
                             : options_.address;
    QString text =
        QStringLiteral("%1: serving the panels at %2://%3:%4/")
            .arg(kProgramName, options_.tls() ? QStringLiteral("https") : QStringLiteral("http"), host)
            .arg(server_->port());
    if (address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6)
        text += QStringLiteral(" (every address of this machine)");
    text += QStringLiteral("\n%1: the viewer's and operator's tokens are in %2\n")
                .arg(kProgramName, access_file_);
    return text;
}

void RemotePanels::tell(const QString& text) {
    // Before start() has made the server, the text is dropped.
    if (server_) server_->notice(text);
}

void RemotePanels::set_panels(std::vector<Panel> panels) {
    panels_ = std::move(panels);
    std::vector<FeedPanel> list;
    for (const Panel& p : panels_)
        list.push_back({p.number, p.main});
    feed_->set_panels(list);
}

RemoteKeyVerdict RemotePanels::key(const QJsonObject& message) {
    const QJsonValue number = message.value(QLatin1String("panel"));
    for (const Panel& p : panels_) {
        // A missing or non-numeric panel number matches no panel and ends in the refusal after the
        // loop.
        if (!number.isDouble() || number.toInt(-1) != p.number) continue;
        if (!p.press) return {QStringLiteral("a replayed panel takes no keys"), {}};
        return p.press(message);
    }
    return {QStringLiteral("no such panel"), {}};
}

void RemotePanels::audit(const QString& line) {
    const QString stamped =
        QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + line;
    std::fputs((kProgramName + QStringLiteral(": ") + stamped + QLatin1Char('\n')).toLocal8Bit().constData(),
               err_);
    // Flushed per line, so an entry is out at once even when err_ is buffered.
    std::fflush(err_);
    if (on_audit_note) on_audit_note(line);
}

} // namespace zenir

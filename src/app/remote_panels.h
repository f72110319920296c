#pragma once
// The panels of this run served to browsers (--serve): the server beside the windows, its access file made or
// checked at the start, the panels' states fed to it, the key messages of operators pressed on the panel
// they name, and an audit line on standard error (and in the traffic log when one runs) for each login,
// refusal and remote key press.

#include "panel_feed.h"
#include "remote_server.h"
#include "serve_options.h"

#include <QObject>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace zenir {

class RemotePanels : public QObject {
    Q_OBJECT
public:
    RemotePanels(ServeOptions options, const QString& config_file, std::FILE* err, QObject* parent = nullptr);
    ~RemotePanels() override;

    // Makes the access file beside the settings file (or checks the one there), reads the certificate and
    // listens. Empty when serving, else why not. Serving unencrypted on a network is said on standard error.
    QString start();
    // What the program prints once serving: the page's address and the access file's path, never a token.
    QString started_text() const;
    // The traffic goes unencrypted over a network: said on standard error and on the page.
    bool unencrypted() const;

    RemoteServer& server() { return *server_; }
    const QString& access_file() const { return access_file_; }

    // A text that a message box would show: told to the page too.
    void tell(const QString& text);
    // Audit lines besides standard error: the traffic log's notes.
    std::function<void(const QString&)> on_audit_note;

    // A panel of the line: the number the page names it by, whether it is the main panel, and how a key
    // message is pressed on it (unset: it takes no keys, as a replayed panel).
    struct Panel {
        int number = 0;
        bool main = false;
        std::function<RemoteKeyVerdict(const QJsonObject&)> press;
    };
    void set_panels(std::vector<Panel> panels);
    void update(int number, const PanelState& state) { feed_->update(number, state); }

private:
    RemoteKeyVerdict key(const QJsonObject& message);
    void audit(const QString& line);

    ServeOptions options_;
    QString access_file_;
    std::FILE* err_;
    std::unique_ptr<RemoteServer> server_;
    std::unique_ptr<PanelFeed> feed_;
    std::vector<Panel> panels_;
};

} // namespace zenir

#pragma once
// A real browser for the end-to-end tests: Chromium, headless, driven by chromedriver over the W3C WebDriver
// protocol (plain JSON over HTTP on loopback). Each browser has its own profile folder and its own driver
// process, both gone with the object.

#include "child_process.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zenir::e2e {

// The browser and its driver as installed (Debian's chromium and chromium-driver); empty when either is
// missing.
std::string chromium_path();
std::string chromedriver_path();

class WebBrowser {
public:
    // Starts chromedriver and a headless Chromium with a window of `size` CSS pixels at device pixel ratio
    // `ratio`. Throws std::runtime_error when either does not start.
    explicit WebBrowser(QSize size = {1600, 1000}, double ratio = 1.0);
    ~WebBrowser();
    WebBrowser(const WebBrowser&) = delete;
    WebBrowser& operator=(const WebBrowser&) = delete;

    void open(const QString& url);
    // Runs a script in the page (its arguments in `args`) and returns its value.
    QJsonValue run(const QString& script, const QJsonArray& args = {});
    // Polls a script until its value is true, for at most `timeout`.
    bool wait(const QString& script, std::chrono::milliseconds timeout, const QJsonArray& args = {});
    // The first element a CSS selector finds; empty when none.
    QString element(const QString& css);
    // A mouse press and release at the middle of an element, or a key pressed and released (a WebDriver
    // key value such as "\uE013" for the up arrow).
    void click(const QString& element_id);
    void key(const QString& value);
    // The page as it is painted, in device pixels.
    QImage screenshot();
    // The browser's last error, for messages.
    const std::string& error() const { return error_; }

private:
    QJsonObject call(const char* method, const QString& path, const QJsonObject& body = {});

    QTemporaryDir profile_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> driver_;
    QString session_;
    std::string error_;
};

} // namespace zenir::e2e

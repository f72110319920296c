/*
 * Lets the configuration methods run without a serial line or real message boxes and records what
 * they do. One event list is shared by the fake port, the fake boxes and the callbacks in the
 * targets, so a test can compare the order of effects across them. A test writes the "config"
 * file, calls a method with the targets, then looks at the state, the port, the window and the
 * events. For Apply, the settings shown in the window are first copied to the targets, and the
 * apply step follows.
 */
#pragma once
// Shared test fixture: a program directory in a temporary folder, a fake serial port and message boxes that
// record what happens, in order, and the settings dialog with a known port list.

#include "com_port.h"
#include "config_file.h"
#include "key_queue.h"
#include "link_state.h"
#include "message_box.h"
#include "settings_apply.h"
#include "settings_dialog.h"
#include "settings_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zenir::test {

using Events = std::vector<std::string>;

class FakePort : public ComPort {
public:
    explicit FakePort(Events& events) : events_(events) {}
    void open() override {
        events_.push_back("open " + line().port.toStdString());
        // The attempt is recorded before this throw, so a failed open also leaves an event and the
        // port stays as it was.
        if (fail_open) throw EComPort(msg::kNoSuchPort);
        open_ = true;
    }
    void close() override {
        events_.push_back("close");
        open_ = false;
    }
    bool connected() const override { return open_; }
    void write(const std::uint8_t*, int) override {
        // A write to a closed port throws and leaves no event.
        if (!open_) throw EComPort(msg::kPortClosed);
        events_.push_back("write");
    }
    int read(std::uint8_t*, int) override { return 0; }
    int input_count() override { return 0; }

    bool fail_open = false;

private:
    Events& events_;
    bool open_ = false;
};

class FakeBoxes : public MessageBoxes {
public:
    explicit FakeBoxes(Events& events) : events_(events) {}
    void notice(const QString& text, const QString& caption) override {
        notices.push_back(text);
        events_.push_back("notice " + caption.toStdString());
    }
    void error(const QString& text) override {
        errors.push_back(text);
        events_.push_back("error");
    }
    std::vector<QString> notices;
    std::vector<QString> errors;

private:
    Events& events_;
};

class ConfigFixture : public ::testing::Test {
protected:
    ConfigFixture() {
        // The slash is needed: the file name is appended to exe_dir directly.
        state.exe_dir = dir.path() + QLatin1Char('/');
        store.set_config_file(state.exe_dir + kConfigFileName);
        dialog.fill_ports({QStringLiteral("com1"), QStringLiteral("COM3"), QStringLiteral("COM10")});
    }

    QString path() const { return store.config_file(); }

    void write_file(const QByteArray& bytes) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray file_bytes() const {
        QFile f(path());
        // A missing file and an empty one both give an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // "Применить": the settings the window shows are the ones the next settings-apply step takes.
    void hand_over(SettingsTargets& t) { t.wanted = dialog.shown(); }
    void apply_shown(SettingsTargets& t) {
        hand_over(t);
        settings_apply_step(t);
    }
    void apply_shown() { apply_shown(targets); }

    QTemporaryDir dir;
    // Stands before port and boxes, which keep a reference to it, so it is constructed earlier and
    // destroyed later than they are.
    Events events;
    LinkState state;
    KeyQueue keys;
    FakePort port{events};
    FakeBoxes boxes{events};
    SettingsStore store;
    TForm4 dialog;
    // A start value that differs from the default of 100, so a test can tell whether the timer was
    // set.
    int interval = 75;
    QString caption;
    // The targets of the configuration methods, with the link state they set and the settings window's side.
    SettingsTargets targets_for(LinkState& link, TForm4& window) {
        // The callbacks hold the fixture, the link state and the window by reference, so all three
        // must outlive the targets.
        SettingsTargets t{
            link,
            keys,
            port,
            boxes,
            store,
            [this](int ms) {
                interval = ms;
                events.push_back("interval " + std::to_string(ms));
            },
            [this] { events.push_back("timer1 stop"); },
            [this, &link] { events.push_back("status line " + link.status_text.toStdString()); },
            [this](const QString& c) {
                caption = c;
                events.push_back("caption");
            },
            [&window] { return window.port_entries(); },
            [&window](const QString& entry) { window.add_port_entry(entry); },
            [&window](const Settings& shown) { window.edit(shown); }};
        t.in_use.config.line.port = LineSettings{}.port;
        return t;
    }
    SettingsTargets targets_for(LinkState& link) { return targets_for(link, dialog); }
    SettingsTargets targets = targets_for(state);
};

} // namespace zenir::test

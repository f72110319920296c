// The line session on a scripted port: what it tells by its signals, and in which order, for one cycle, a
// lost link and a port that fails inside a poll step.
#include "fake_port.h"
#include "line_session.h"
#include "recorded_boxes.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zenir;
using namespace zenir::test;

namespace {

using Heard = std::vector<std::string>;

struct SessionRig {
    QTemporaryDir dir;
    KeyQueue keys;
    SettingsStore store;
    RecordedBoxes boxes;
    FakePort* port = nullptr; // owned by the session
    std::unique_ptr<LineSession> session;
    Heard heard;

    SessionRig() {
        store.set_config_file(dir.filePath(QStringLiteral("config")));
        QFile f(store.config_file());
        f.open(QIODevice::WriteOnly);
        f.write("5\r\n1\r\nCOM1\r\nbr19200\r\npaEven\r\nsb1\r\n100");
        f.close();
        auto fake = std::make_unique<FakePort>();
        port = fake.get();
        session = std::make_unique<LineSession>(std::move(fake), keys, store, boxes);
        session->settings().port_entries = [] { return QStringList{QStringLiteral("COM1")}; };
        session->renderer().set_sheet_dir(QStringLiteral(ZENIR_SHEET_DIR));
        listen();
    }

    void listen() {
        LineSession* s = session.get();
        auto text = [](const QString& t) { return t.toStdString(); };
        QObject::connect(s, &LineSession::identified, [this](std::uint8_t model) {
            heard.push_back("identified " + std::to_string(model));
            session->renderer().load_symbols(); // as the panel does once its layout is switched
        });
        QObject::connect(s, &LineSession::display_changed, [this] { heard.push_back("display"); });
        QObject::connect(s, &LineSession::link_back, [this] { heard.push_back("back"); });
        QObject::connect(s, &LineSession::link_lost, [this] { heard.push_back("lost"); });
        QObject::connect(s, &LineSession::port_failed, [this] { heard.push_back("port failed"); });
        QObject::connect(s, &LineSession::caption_changed,
                         [this, text](const QString& c) { heard.push_back("caption " + text(c)); });
        QObject::connect(s, &LineSession::slave_line_changed, [this](const QString&, bool visible) {
            heard.push_back(visible ? "slave line" : "no slave line");
        });
        QObject::connect(s, &LineSession::status_text,
                         [this, text](const QString& t) { heard.push_back("status " + text(t)); });
    }

    void reply(const Bytes& bytes) {
        port->feed(bytes);
        port->OnRxChar(static_cast<int>(port->input.size()));
    }
    LinkState& s() { return session->state(); }
    std::string last_request() const {
        return port->written.empty() ? "none" : request_kind(port->written.back());
    }
    static const char* request_kind(const Bytes& f) {
        return f.size() > 1 && f[1] == 0x04 && f[3] == 0x26 ? "ident" : "other";
    }
};

const std::string kModelOneCaption = caption_text(*controller_model(1)).toStdString() + ". ID=1";

TEST(LineSession, OneCycleIsToldInOrder) {
    SessionRig rig;
    rig.session->start([] {});
    EXPECT_EQ(rig.heard,
              (Heard{"status ID=1, COM1, BR=19200, PA=Четный, SB=1", "caption Дистанционный экран. ID=1"}));
    ASSERT_EQ(rig.port->written.size(), 1u);
    EXPECT_EQ(rig.last_request(), "ident");

    rig.heard.clear();
    rig.reply(ident_reply(1, 0, 1));
    EXPECT_EQ(rig.heard, (Heard{"no slave line", "caption " + kModelOneCaption, "back", "identified 1",
                                "display", "back"}));
    ASSERT_EQ(rig.port->written.size(), 2u) << "the display read follows at once";

    rig.heard.clear();
    rig.reply(display_reply(1, 32, 0x41));
    EXPECT_EQ(rig.heard, (Heard{"display", "back"}));
    EXPECT_EQ(rig.port->written.size(), 3u);
    EXPECT_TRUE(rig.boxes.notices.isEmpty());
    EXPECT_TRUE(rig.boxes.errors.isEmpty());
}

TEST(LineSession, LostLinkIsToldAtTheFifthBadReplyAndBackAtTheNextGoodOne) {
    SessionRig rig;
    rig.session->start([] {});
    rig.reply(ident_reply(1, 0, 1));
    rig.heard.clear();
    for (int i = 0; i < 4; ++i)
        rig.session->Timer1Timer();
    EXPECT_TRUE(rig.heard.empty()) << "four bad replies are only counted";
    rig.session->Timer1Timer();
    EXPECT_EQ(rig.heard, (Heard{"lost", "caption Дистанционный экран. ID=1"}));
    EXPECT_EQ(rig.last_request(), "ident");

    rig.heard.clear();
    rig.reply(ident_reply(1, 0, 1));
    EXPECT_EQ(rig.heard, (Heard{"no slave line", "caption " + kModelOneCaption, "back", "identified 1",
                                "display", "back"}));
}

TEST(LineSession, PortFailureIsToldAfterTheStepOncePerFailedCall) {
    SessionRig rig;
    rig.session->start([] {});
    rig.reply(ident_reply(1, 0, 1));
    rig.heard.clear();
    // A key is queued, so the step that takes in the display reply also writes the key: both calls fail.
    rig.keys.push_key(25);
    rig.port->fail_read = rig.port->fail_write = true;
    rig.session->Timer1Timer();
    EXPECT_TRUE(rig.s().link_halted);
    EXPECT_TRUE(rig.heard.empty()) << "nothing is told inside the poll step";

    QCoreApplication::processEvents();
    EXPECT_EQ(rig.heard, (Heard{"port failed", "port failed"}));

    // Halted: a late time-out runs no step and tells nothing more.
    rig.heard.clear();
    const std::size_t written = rig.port->written.size();
    rig.session->Timer1Timer();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.heard.empty());
    EXPECT_EQ(rig.port->written.size(), written);
}

} // namespace

// The line session on a scripted port: what it tells by its signals and its devices' panel states, and in
// which order, for one cycle, a lost link and a port that fails inside a poll step.
#include "display_geometry.h"
#include "fake_port.h"
#include "line_session.h"
#include "recorded_boxes.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace zenir;
using namespace zenir::test;

namespace {

using Heard = std::vector<std::string>;

// Follows a device's panel state, each change told in words.
class StateWatch {
public:
    StateWatch(DeviceSession& d, Heard& heard) : was_(d.panel_state()) {
        QObject::connect(&d, &DeviceSession::panel_state_changed, [this, &heard](const PanelState& now) {
            tell(now, heard);
            was_ = now;
        });
    }

private:
    void tell(const PanelState& now, Heard& heard) const {
        const auto text = [](const QString& t) { return t.toStdString(); };
        if (now.slave_line != was_.slave_line || now.slave_line_visible != was_.slave_line_visible)
            heard.push_back(now.slave_line_visible ? "slave line" : "no slave line");
        if (now.caption != was_.caption) heard.push_back("caption " + text(now.caption));
        if (now.lost_frame != was_.lost_frame) heard.push_back(now.lost_frame ? "lost" : "back");
        if (now.identifications != was_.identifications)
            heard.push_back("identified " + std::to_string(now.model));
        if (now.display.cacheKey() != was_.display.cacheKey()) heard.push_back("display");
        if (now.status_told != was_.status_told) heard.push_back("status " + text(now.status_text));
        if (now.standing_status != was_.standing_status)
            heard.push_back("standing " + text(now.standing_status));
    }
    PanelState was_;
};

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
        main_watch = std::make_unique<StateWatch>(session->main_device(), heard);
        QObject::connect(session.get(), &LineSession::port_failed,
                         [this] { heard.push_back("port failed"); });
    }
    std::unique_ptr<StateWatch> main_watch;

    void reply(const Bytes& bytes) {
        port->feed(bytes);
        port->OnRxChar(static_cast<int>(port->input.size()));
    }
    // The reply time-out; the line stays quiet after it, so a request held back for that leaves.
    void timeout() {
        session->Timer1Timer();
        if (session->cycle().holding()) session->cycle().quiet_over();
    }
    // Answers each request in flight as a model 1 at its address would, `requests` times; the devices at the
    // `silent` addresses let it time out.
    void answer(int requests, const std::set<std::uint8_t>& silent) {
        for (int i = 0; i < requests; ++i) {
            const Bytes f = port->written.back();
            if (silent.count(f[0]))
                timeout();
            else if (request_kind(f) == std::string("ident"))
                reply(ident_reply(f[0], 0, 1));
            else
                reply(display_reply(f[0], 32));
        }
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
    EXPECT_EQ(rig.heard,
              (Heard{"no slave line", "caption " + kModelOneCaption, "back", "identified 1", "display"}));
    ASSERT_EQ(rig.port->written.size(), 2u) << "the display read follows at once";

    // The display is drawn once the next request has left: between the reply and that request runs only
    // what decides it.
    rig.heard.clear();
    std::size_t written_when_drawn = 0;
    const auto drawn = QObject::connect(&rig.session->main_device(), &DeviceSession::panel_state_changed,
                                        [&] { written_when_drawn = rig.port->written.size(); });
    rig.reply(display_reply(1, 32, 0x41));
    QObject::disconnect(drawn);
    EXPECT_EQ(rig.heard, (Heard{"display"}));
    EXPECT_EQ(rig.port->written.size(), 3u);
    EXPECT_EQ(written_when_drawn, 3u) << "the next display read was written before the display was drawn";
    EXPECT_TRUE(rig.boxes.notices.isEmpty());
    EXPECT_TRUE(rig.boxes.errors.isEmpty());
}

// The device keeps what its panel shows; an identification loads the model's glyph sheets and starts the
// display afresh on a canvas of the model's size, also when the same model is identified again.
TEST(LineSession, TheDeviceKeepsItsPanelsState) {
    SessionRig rig;
    rig.session->start([] {});
    const PanelState& shown = rig.session->main_device().panel_state();
    EXPECT_TRUE(shown.lost_frame) << "until the device is identified";
    EXPECT_FALSE(shown.identified);
    EXPECT_EQ(shown.status_told, 1u);
    rig.reply(ident_reply(1, 0, 5));
    EXPECT_TRUE(shown.identified);
    EXPECT_EQ(shown.model, 5);
    EXPECT_EQ(shown.address, 1);
    EXPECT_FALSE(shown.lost_frame);
    EXPECT_EQ(shown.caption, caption_text(*controller_model(5)) + QStringLiteral(". ID=1"));
    ASSERT_FALSE(shown.display.isNull());
    EXPECT_EQ(shown.display.size(), canvas_size(5));
    EXPECT_EQ(rig.session->renderer().state().first_load, 0) << "the glyph sheets are loaded";

    rig.reply(display_reply(1, 80, 0x41));
    const QImage drawn = shown.display;
    for (int i = 0; i < 5; ++i)
        rig.timeout();
    EXPECT_TRUE(shown.lost_frame);
    EXPECT_EQ(shown.caption, QStringLiteral("Дистанционный экран. ID=1"));
    rig.reply(ident_reply(1, 0, 5));
    EXPECT_EQ(shown.identifications, 2u);
    EXPECT_NE(shown.display, drawn) << "the display starts afresh";
}

TEST(LineSession, LostLinkIsToldAtTheFifthBadReplyAndBackAtTheNextGoodOne) {
    SessionRig rig;
    rig.session->start([] {});
    rig.reply(ident_reply(1, 0, 1));
    rig.heard.clear();
    for (int i = 0; i < 4; ++i)
        rig.timeout();
    EXPECT_TRUE(rig.heard.empty()) << "four bad replies are only counted";
    rig.timeout();
    EXPECT_EQ(rig.heard, (Heard{"caption Дистанционный экран. ID=1", "lost"}));
    EXPECT_EQ(rig.last_request(), "ident");

    rig.heard.clear();
    rig.reply(ident_reply(1, 0, 1));
    EXPECT_EQ(rig.heard, (Heard{"caption " + kModelOneCaption, "back", "identified 1", "display"}));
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

// A further device on the line: what happens to it is told by its own DeviceSession, never the main one's.
TEST(LineSession, AFurtherDeviceIsToldApartFromTheMainOne) {
    SessionRig rig;
    rig.session->start([] {});
    rig.reply(ident_reply(1, 0, 1));
    KeyQueue second_keys;
    EXPECT_EQ(rig.session->add_device(1, second_keys), nullptr) << "the main device polls address 1";
    DeviceSession* second = rig.session->add_device(7, second_keys);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(rig.session->address_in_use(7));
    EXPECT_FALSE(rig.session->address_in_use(7, second));
    EXPECT_EQ(second->panel_state().caption, QStringLiteral("Дистанционный экран. ID=7"));
    Heard told;
    const StateWatch watch(*second, told);

    rig.heard.clear();
    rig.reply(display_reply(1, 32, 0x41)); // the main device's cycle ends; device 7's turn begins
    EXPECT_EQ(rig.port->written.back()[0], 7);
    rig.reply(ident_reply(7, 0, 2));
    EXPECT_EQ(told, (Heard{"status ID=7, COM1, BR=19200, PA=Четный, SB=1", "no slave line",
                           "caption " + caption_text(*controller_model(2)).toStdString() + ". ID=7", "back",
                           "identified 2", "display"}));
    for (const std::string& h : rig.heard)
        EXPECT_EQ(h.find("ID=7"), std::string::npos) << h;
    EXPECT_EQ(rig.session->devices().size(), 2u);

    // New settings from its panel: the line's for all, its address for it alone; "config" keeps line 2.
    Settings wanted = rig.session->settings().in_use;
    wanted.config.address = 9;
    ASSERT_TRUE(rig.session->apply(wanted, *second));
    EXPECT_EQ(second->address(), 9);
    EXPECT_EQ(rig.session->main_device().address(), 1);
    EXPECT_EQ(rig.session->settings().wanted.config.address, 1);

    rig.session->remove_device(*second);
    EXPECT_EQ(rig.session->devices().size(), 1u);
    EXPECT_FALSE(rig.session->address_in_use(9));
}

// Several devices on a link with a connection of its own: one silent device among devices that answer leaves
// the connection alone; when every device has missed its turn in a row the line is down, every panel shows
// its lost-link frame within that one round, and the connection is made afresh.
TEST(LineSession, TheConnectionIsMadeAfreshOnlyWhenEveryDeviceIsLost) {
    SessionRig rig;
    rig.session->start([] {});
    rig.reply(ident_reply(1, 0, 1));
    std::vector<KeyQueue> keys(2);
    std::map<std::uint8_t, int> lost;
    for (std::uint8_t a : {7, 8}) {
        DeviceSession* d = rig.session->add_device(a, keys[a - 7]);
        ASSERT_NE(d, nullptr);
        QObject::connect(d, &DeviceSession::link_lost, [&lost, a] { ++lost[a]; });
    }
    QObject::connect(&rig.session->main_device(), &DeviceSession::link_lost, [&lost] { ++lost[1]; });
    std::set<std::uint8_t> silent{8};
    const auto run = [&](int requests) { rig.answer(requests, silent); };
    run(60);
    EXPECT_EQ(lost[8], 1) << "device 8 is lost";
    EXPECT_EQ(lost[1] + lost[7], 0);
    EXPECT_EQ(rig.port->reconnects, 0) << "the others answer: the connection stays";

    silent = {1, 7, 8};
    run(3);
    EXPECT_EQ(lost[1], 1);
    EXPECT_EQ(lost[7], 1);
    EXPECT_EQ(rig.port->reconnects, 1);
}

// A further device that has not answered since it was opened says so on its panel once it is judged lost;
// the line goes once it answers. The main panel, and a device whose link was up before, never get the line.
TEST(LineSession, AFurtherDeviceThatNeverAnsweredSaysSo) {
    SessionRig rig;
    rig.session->start([] {});
    rig.reply(ident_reply(1, 0, 1));
    std::vector<KeyQueue> keys(2);
    std::map<std::uint8_t, std::vector<std::string>> said;
    const auto listen = [&said](DeviceSession& d, std::uint8_t a) {
        QObject::connect(&d, &DeviceSession::panel_state_changed,
                         [&said, a, was = d.panel_state().standing_status](const PanelState& s) mutable {
                             if (s.standing_status != was) said[a].push_back(s.standing_status.toStdString());
                             was = s.standing_status;
                         });
    };
    for (std::uint8_t a : {7, 9}) {
        DeviceSession* d = rig.session->add_device(a, keys[a == 7 ? 0 : 1]);
        ASSERT_NE(d, nullptr);
        listen(*d, a);
    }
    listen(rig.session->main_device(), 1);
    std::set<std::uint8_t> silent{9};
    std::int64_t now = 0; // the line's clock: each request takes 100 ms
    rig.session->cycle().now_ms = [&now] { return now; };
    const auto run = [&](int requests) {
        for (int i = 0; i < requests; ++i) {
            now += 100;
            rig.answer(1, silent);
        }
    };
    run(40);
    EXPECT_EQ(said[9], std::vector<std::string>{"Нет ответа от ID=9"});
    EXPECT_TRUE(said[7].empty());
    // Device 7 goes silent after answering: its link is lost, but it did answer.
    silent.insert(7);
    run(40);
    EXPECT_TRUE(said[7].empty());
    EXPECT_TRUE(said[1].empty());
    // Device 9 answers at last.
    silent = {};
    for (int i = 0; i < 1000 && said[9].size() < 2; ++i)
        run(1);
    EXPECT_EQ(said[9], (std::vector<std::string>{"Нет ответа от ID=9", ""}));
}

} // namespace

// The remote panels in a real browser: the program runs headless against the simulator's line of three
// devices and serves its panels on loopback; headless Chromium opens the page, logs in, shows every panel
// with the display painted pixel for pixel as the program draws it, and presses keys that reach the line as
// the keys' coil writes. A viewer presses nothing, a wrong token shows nothing, two browsers see the same
// change, and a device that falls silent shows the lost-link frame.
#include "e2e_fixture.h"
#include "panel_scale.h"
#include "web_driver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtMath>
#include <csignal>
#include <thread>

namespace zenir::e2e {
namespace {

struct LinePanel {
    int address, model;
};
// ПУСК/СТОП and arrows, the twenty-key pad, the round keys and the clocks.
constexpr LinePanel kLine[] = {{1, 1}, {2, 8}, {3, 10}};

// A window that holds the three panels side by side at 100 %.
constexpr QSize kWholeLine{2240, 900};

// WebDriver's key value of the up arrow.
const QString kArrowUp = QString(QChar(0xE013));

sim::DeviceConfig device_of(const LinePanel& p) {
    sim::DeviceConfig d;
    d.address = static_cast<std::uint8_t>(p.address);
    d.model = p.model;
    d.frozen = true;
    return d;
}

QByteArray token_of(const QString& access_file, const QByteArray& role) {
    QFile f(access_file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(role + ' ')) return line.mid(role.size() + 1).trimmed();
    return {};
}

int free_port() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool accepts(int port, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (s.waitForConnected(200)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// Where a panel's part lies on the page, in CSS pixels (device pixels at a ratio of 1).
const char* const kBoxOf = R"(
    const panel = document.querySelectorAll("#panels .panel")[arguments[0]];
    const e = panel && panel.querySelector(arguments[1]);
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return [r.left, r.top, r.width, r.height];
)";

class Browser : public E2eTest {
protected:
    void SetUp() override {
        if (chromium_path().empty() || chromedriver_path().empty())
            GTEST_SKIP()
                << "chromium or chromedriver is not installed (scripts/install-deps.sh installs them)";
    }

    // The simulator's line of three devices (its further arguments in `extra`) and the program serving it.
    void start_line(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--static"};
        for (const LinePanel& p : kLine)
            args.insert(args.end(), {"--device", std::to_string(p.address) + ":" + std::to_string(p.model)});
        args.insert(args.end(), extra.begin(), extra.end());
        port = free_port();
        start(args, 100,
              {"--devices", "1,2,3", "--headless", "--serve", "127.0.0.1:" + std::to_string(port)});
        ASSERT_TRUE(accepts(port, 10s)) << "not serving; program output: " << program->output();
        const QString access = QDir(program->dir()).filePath(QStringLiteral("remote-access"));
        op = token_of(access, "operator");
        viewer = token_of(access, "viewer");
        ASSERT_FALSE(op.isEmpty()) << "no operator token in " << access.toStdString();
    }

    QString page(const QByteArray& token = {}) const {
        const QString at = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        return token.isEmpty() ? at : at + QStringLiteral("#token=") + QString::fromLatin1(token);
    }

    // Waits until the page shows the three panels, each identified with its caption.
    static bool wait_panels(WebBrowser& b) {
        return b.wait(QStringLiteral(R"(
            const captions = [...document.querySelectorAll("#panels .panel .caption")].map(e => e.textContent);
            return captions.length === 3 && captions.every(c => / ID=\d+$/.test(c));)"),
                      15s);
    }

    // Screenshots until the display of panel `index` shows `expected`, pixel for pixel; the differing pixels
    // of the last screenshot (-1 when the display was not found).
    // `ratio` is the browser's device pixel ratio: the box is in CSS pixels, the screenshot in device pixels.
    static int wait_painted(WebBrowser& b, int index, const QImage& expected,
                            std::chrono::milliseconds timeout = 8s, double ratio = 1.0) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        int differ = -1;
        do {
            const QJsonArray r = b.run(QString::fromLatin1(kBoxOf), {index, "canvas.display"}).toArray();
            if (r.size() == 4) {
                const QImage shot = b.screenshot();
                const QRect box(qRound(r[0].toDouble() * ratio), qRound(r[1].toDouble() * ratio),
                                qRound(r[2].toDouble() * ratio), qRound(r[3].toDouble() * ratio));
                if (box.size() == expected.size()) differ = differing_pixels(shot, box.topLeft(), expected);
                if (differ == 0) return 0;
            }
            std::this_thread::sleep_for(100ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return differ;
    }

    // Presses the key button `id` of panel `index` with the mouse.
    static void click_key(WebBrowser& b, int index, const char* id) {
        const QString at = QStringLiteral("#panels .panel:nth-child(%1) button[data-key=\"%2\"]")
                               .arg(index + 1)
                               .arg(QLatin1String(id));
        const QString element = b.element(at);
        ASSERT_FALSE(element.isEmpty()) << "no key " << id << ": " << b.error();
        b.click(element);
    }

    // Waits for a coil write to `address` logged after `from`; its start coil, or -1.
    int wait_coil_write(std::size_t from, int address, std::chrono::milliseconds timeout = 3s) const {
        const int at = sim->wait_request(
            from,
            [address](const Request& r) {
                return coil_write(r, static_cast<std::uint8_t>(address)).has_value();
            },
            timeout);
        if (at < 0) return -1;
        return coil_write(sim->requests()[static_cast<std::size_t>(at)], static_cast<std::uint8_t>(address))
            ->start;
    }

    // Whether any write reached the line after `from`.
    bool any_write_after(std::size_t from) const {
        const auto all = sim->requests();
        for (std::size_t i = from; i < all.size(); ++i)
            if (all[i].size() > 1 && (all[i][1] == 0x0F || all[i][1] == 0x10 || all[i][1] == 0x05))
                return true;
        return false;
    }

    int port = 0;
    QByteArray op, viewer;
};

TEST_F(Browser, OperatorSeesEveryPanelAsDrawnAndPressesKeysByMouseAndKeyboard) {
    ASSERT_NO_FATAL_FAILURE(start_line());
    WebBrowser b(kWholeLine);
    b.open(page(op));
    ASSERT_TRUE(wait_panels(b)) << "panels not shown; program output: " << program->output();
    // The token came in the fragment and left the address at once.
    EXPECT_FALSE(b.run(QStringLiteral("return location.href;")).toString().contains(QLatin1String("token")));
    EXPECT_EQ(b.run(QStringLiteral("return document.getElementById('role').textContent;")).toString(),
              QStringLiteral("оператор"));

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kLine[i].model);
        EXPECT_EQ(wait_painted(b, i, expected_display(device_of(kLine[i]))), 0);
    }
    // Model 10's clock panel is drawn, the others have none.
    EXPECT_TRUE(b.wait(QStringLiteral(R"(
        const p = document.querySelectorAll("#panels .panel");
        return p[2].querySelectorAll(".shape").length === 2 && p[0].querySelectorAll(".shape").length === 0;)"),
                       3s));
    // The page for the guides: the bar and the panels.
    const QJsonArray all =
        b.run(QStringLiteral(
                  "const r = [...document.querySelectorAll('#panels .panel')]"
                  ".map(p => p.getBoundingClientRect());"
                  "return [Math.max(...r.map(x => x.right)) + 12, Math.max(...r.map(x => x.bottom)) + 12];"))
            .toArray();
    save_artifact(QStringLiteral("browser-page"),
                  b.screenshot().copy(0, 0, qCeil(all[0].toDouble()), qCeil(all[1].toDouble())));

    // A click on the up key of the first panel (key 4: coil 28), then the PC's up arrow on the second,
    // focused by a click on its caption (the twenty-key pad's up: key 14, coil 38).
    std::size_t from = mark();
    ASSERT_NO_FATAL_FAILURE(click_key(b, 0, "SpeedButton3"));
    EXPECT_EQ(wait_coil_write(from, 1), 28);
    const QString caption = b.element(QStringLiteral("#panels .panel:nth-child(2) .caption"));
    ASSERT_FALSE(caption.isEmpty());
    b.click(caption);
    from = mark();
    b.key(kArrowUp);
    EXPECT_EQ(wait_coil_write(from, 2), 38);
    // The first panel's display follows its key, as the program draws it.
    EXPECT_EQ(wait_painted(b, 0, expected_display(device_of(kLine[0]), sim->requests())), 0);
}

TEST_F(Browser, ViewerPressesNothingAndAWrongTokenShowsNothing) {
    ASSERT_NO_FATAL_FAILURE(start_line());
    // A screen of two device pixels to a CSS pixel, the page at 150 %: each dot a block of whole device
    // pixels, exactly as the desktop draws the display at that scale and ratio.
    WebBrowser b({1600, 1000}, 2.0);
    b.open(page(viewer));
    ASSERT_TRUE(wait_panels(b));
    EXPECT_EQ(b.run(QStringLiteral("return document.getElementById('role').textContent;")).toString(),
              QStringLiteral("наблюдатель"));
    b.run(QStringLiteral("const s = document.getElementById('scale'); s.value = '150';"
                         "s.dispatchEvent(new Event('change'));"));
    EXPECT_EQ(wait_painted(b, 0, scale_dots(expected_display(device_of(kLine[0])), 150, 2.0), 8s, 2.0), 0);
    const std::size_t from = mark();
    ASSERT_NO_FATAL_FAILURE(click_key(b, 0, "SpeedButton3"));
    b.key(kArrowUp);
    // The page sends nothing for a viewer; a key message sent anyway is refused by the server.
    const QJsonValue refused = b.run(QStringLiteral(R"(
        return new Promise(done => {
            const ws = new WebSocket("ws://" + location.host + "/live");
            ws.onopen = () => ws.send(JSON.stringify({type: "login", token: arguments[0]}));
            ws.onmessage = (e) => {
                const m = JSON.parse(e.data);
                const panel = Number(document.querySelector("#panels .panel").dataset.panel);
                if (m.type === "login") ws.send(JSON.stringify({type: "key", panel, key: "SpeedButton3", down: true}));
                if (m.type === "refused" || (m.type === "key" && m.ok)) { done(m.type); ws.close(); }
            };
            setTimeout(() => done("no answer"), 5000);
        });)"),
                                     {QString::fromLatin1(viewer)});
    EXPECT_EQ(refused.toString(), QStringLiteral("refused"));
    // Long enough for several poll cycles: had anything been pressed, its write would be on the line.
    std::this_thread::sleep_for(1s);
    EXPECT_FALSE(any_write_after(from));

    WebBrowser stranger;
    stranger.open(page("0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(stranger.wait(QStringLiteral(R"(
        return document.getElementById("login").classList.contains("shown") &&
               document.getElementById("refusal").textContent.length > 0;)"),
                              10s));
    EXPECT_EQ(
        stranger.run(QStringLiteral("return document.querySelectorAll('#panels .panel').length;")).toInt(-1),
        0);
}

TEST_F(Browser, TwoBrowsersSeeTheSameChangeAndASilentDeviceShowsAsLost) {
    ASSERT_NO_FATAL_FAILURE(start_line({"--silence-on-signal", "2"}));
    WebBrowser first, second;
    first.open(page(op));
    second.open(page(viewer));
    ASSERT_TRUE(wait_panels(first));
    ASSERT_TRUE(wait_panels(second));
    const std::size_t from = mark();
    ASSERT_NO_FATAL_FAILURE(click_key(first, 0, "SpeedButton6"));
    ASSERT_GE(wait_coil_write(from, 1), 0);
    const QImage changed = expected_display(device_of(kLine[0]), sim->requests());
    EXPECT_EQ(wait_painted(first, 0, changed), 0);
    EXPECT_EQ(wait_painted(second, 0, changed), 0);

    kill(sim->process().pid(), SIGUSR2); // device 2 falls silent
    const QString lost = QStringLiteral(R"(
        const p = document.querySelectorAll("#panels .panel");
        return p[1].querySelector(".lost").classList.contains("shown") &&
               !p[0].querySelector(".lost").classList.contains("shown");)");
    EXPECT_TRUE(first.wait(lost, 10s));
    EXPECT_TRUE(second.wait(lost, 10s));
    save_artifact(QStringLiteral("browser-lost"), second.screenshot());

    // The program goes: the page says at once that it has no connection, and keeps trying.
    program.reset();
    EXPECT_TRUE(first.wait(QStringLiteral("return document.body.classList.contains('offline') && "
                                          "document.getElementById('link').textContent === "
                                          "'Нет связи с программой';"),
                           3s));
}

} // namespace
} // namespace zenir::e2e

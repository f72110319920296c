// The program polling a controller behind the network: the simulator serves RTU over TCP or Modbus TCP on
// 127.0.0.1 and "config" names it as TCP:... or MBTCP:...; the panel, its display and its keys work as over
// the serial line.
#include "e2e_fixture.h"

namespace zenir::e2e {
namespace {

class Network : public E2eTest {};

TEST_F(Network, DisplayAndKeysOverBothKindsOfLink) {
    sim::DeviceConfig device;
    device.model = 1;
    device.frozen = true;
    int run = 0;
    for (const char* kind : {"--tcp", "--mbtcp"}) {
        // Each run has its own request log: the expected display follows the keys of that run only.
        start_network(kind, {"--model", "1", "--static"}, run++);
        const XWindow w = wait_identified(1);
        ASSERT_FALSE(w.id.empty()) << kind;
        wait_display(w, 1, expected_display(device));

        const std::size_t from = mark();
        ASSERT_TRUE(x.key(w, {"Up"}));
        const int at = sim->wait_request(
            from, [](const Request& r) { return coil_write(r).has_value(); }, 3000ms);
        ASSERT_GE(at, 0) << kind << ": no coil write on the wire";
        const auto write = coil_write(sim->requests()[static_cast<std::size_t>(at)]);
        EXPECT_EQ(write->start, 28) << kind;
        EXPECT_EQ(write->count, 1) << kind;
        const QImage after = wait_display(w, 1, expected_display(device, sim->requests()));
        save_artifact(
            QStringLiteral("model01%1").arg(QString::fromLatin1(kind).replace(QLatin1Char('-'), '_')), after);
        program.reset();
        sim.reset();
    }
}

} // namespace
} // namespace zenir::e2e

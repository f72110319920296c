#pragma once
// A poll cycle on a scripted line: events in, requests and effects out.
#include "fake_port.h"
#include "link_probe.h"

#include <gtest/gtest.h>

namespace zenir::test {

// The kind of request a written frame is, in words.
inline const char* request_kind(const Bytes& f) {
    const std::string k = PortTap::kind(f.data(), static_cast<int>(f.size()));
    if (k == "I") return "ident";
    if (k == "D") return "display";
    if (k == "k") return "key";
    if (k == "K") return "keypage";
    if (k == "C") return "clockread";
    if (k == "W") return "clockwrite";
    return "?";
}

struct Rig {
    KeyQueue keys;
    FakePort port;
    RecordingHooks hooks;
    PollCycle cycle{keys, port, hooks};
    LinkState& s = cycle.state();

    explicit Rig(std::uint8_t dev = 1) {
        hooks.state = &s;
        hooks.keys = &keys;
        hooks.port = &port;
        hooks.cycle = &cycle;
        s.dev_id = dev;
        keys.settle_address(dev);
        s.status_text = QStringLiteral("ID=%1, COM1, BR=19200, PA=Четный, SB=1").arg(dev);
        port.open();
    }
    // The reply arrives whole: the receive event reports the count waiting.
    void reply(const Bytes& b) {
        port.feed(b);
        cycle.BComPort1RxChar(static_cast<int>(port.input.size()));
        quiet();
    }
    void timeout() {
        cycle.Timer1Timer();
        quiet();
    }
    // The line stays quiet: a request held back after a failed reply leaves when its quiet wait ends.
    void quiet() {
        if (cycle.holding()) cycle.quiet_over();
    }
    std::string last() const { return port.written.empty() ? "none" : request_kind(port.written.back()); }
    std::size_t sent_count() const { return port.written.size(); }
    // Start-up and identification of a model.
    void identify(std::uint8_t model, std::uint8_t slaves = 0) {
        cycle.Processing();
        reply(ident_reply(s.dev_id, slaves, model));
    }
};

} // namespace zenir::test

#pragma once
// The devices on one simulated RS-485 line and the framing of the requests that arrive on it.

#include "device.h"
#include "rtu.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace zenir::sim {

// Cuts the received byte stream into request frames. A frame ends where its function code says and must
// carry a good CRC; bytes in front of the first such frame are noise, so a good request behind garbage is
// still found. What cannot be framed is dropped after a silence on the line.
class RequestFramer {
public:
    void feed(const std::uint8_t* data, std::size_t n);
    // The next complete request with a good CRC, if one is waiting.
    std::optional<Frame> next();
    // The line has been silent: a remnant with a good CRC over all its bytes is one frame of a function
    // whose length is not known here; anything else is dropped.
    std::optional<Frame> silence();
    bool empty() const { return buf_.empty(); }
    std::size_t dropped() const { return dropped_; }

private:
    static constexpr std::size_t kMaxPending = 1024;
    std::deque<std::uint8_t> buf_;
    std::size_t dropped_ = 0;
};

class Line {
public:
    explicit Line(const std::vector<DeviceConfig>& devices, Device::Now now = {});

    // The device at this address, or nullptr.
    Device* device(std::uint8_t address);
    Device& first() { return *devices_.front(); }
    std::size_t size() const { return devices_.size(); }

    // The answer to one request: nullopt when no device has its address (nobody answers and nobody counts
    // it), else the frame of the device at that address, which may be empty (no answer).
    std::optional<Frame> answer(const Frame& request);

private:
    std::vector<std::unique_ptr<Device>> devices_;
};

} // namespace zenir::sim

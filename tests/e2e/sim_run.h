#pragma once
// zenir-sim for an end-to-end test: started on a symbolic link in a private directory, with its request log,
// which the test reads to see what the program put on the wire.

#include "sim_process.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zenir::e2e {

using Request = std::vector<std::uint8_t>;

// Every request in a request log, in order.
std::vector<Request> read_request_log(const std::string& path);

class SimRun {
public:
    // `link` is the path the simulator's line is reached by; `log` receives its requests.
    SimRun(std::vector<std::string> args, const std::string& link, const std::string& log);

    sim::SimProcess& process() { return *process_; }
    const std::string& link() const { return link_; }

    // Requests logged so far.
    std::vector<Request> requests() const { return read_request_log(log_); }
    // Waits until a request logged after the first `from` ones matches; its index, or -1 after `timeout`.
    int wait_request(std::size_t from, const std::function<bool(const Request&)>& match,
                     std::chrono::milliseconds timeout) const;

private:
    std::string link_;
    std::string log_;
    std::unique_ptr<sim::SimProcess> process_;
};

// A coil write (function 0x0F) to device `address`: start coil and count, and its data bytes.
struct CoilWrite {
    int start = -1;
    int count = 0;
    std::vector<std::uint8_t> data;
};
std::optional<CoilWrite> coil_write(const Request& r, std::uint8_t address = 1);

} // namespace zenir::e2e

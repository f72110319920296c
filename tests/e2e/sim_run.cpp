/*
 * Reads back the request log that the simulator fills and decodes coil writes from it. The
 * constructor hands the simulator the log's path, and requests() parses that file afresh on each
 * call. wait_request polls it until a predicate accepts an entry, and coil_write can serve inside
 * such a predicate.
 */
#include "sim_run.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace zenir::e2e {

std::vector<Request> read_request_log(const std::string& path) {
    std::vector<Request> all;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        Request r;
        std::istringstream bytes(line);
        unsigned v = 0;
        while (bytes >> std::hex >> v)
            r.push_back(static_cast<std::uint8_t>(v));
        // A blank line still adds an empty request, so indexes match line positions in the log.
        all.push_back(std::move(r));
    }
    return all;
}

SimRun::SimRun(std::vector<std::string> args, const std::string& link, const std::string& log)
    : link_(link), log_(log) {
    args.push_back("--log");
    args.push_back(log);
    process_ = std::make_unique<sim::SimProcess>(args, std::chrono::milliseconds(5000), link);
}

int SimRun::wait_request(std::size_t from, const std::function<bool(const Request&)>& match,
                         std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        // Rescans from `from` each round, so an entry caught half-written is judged again in the
        // next.
        const auto all = requests();
        for (std::size_t i = from; i < all.size(); ++i)
            if (match(all[i])) return static_cast<int>(i);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    } while (std::chrono::steady_clock::now() < deadline);
    return -1;
}

std::optional<CoilWrite> coil_write(const Request& r, std::uint8_t address) {
    if (r.size() < 9 || r[0] != address || r[1] != 0x0F) return std::nullopt;
    CoilWrite w;
    w.start = r[2] * 256 + r[3];
    w.count = r[4] * 256 + r[5];
    const std::size_t n = r[6];
    // Seven header bytes, n data bytes, two trailing bytes: with n = 1 the frame must be 10 long.
    if (r.size() != 7 + n + 2) return std::nullopt;
    w.data.assign(r.begin() + 7, r.begin() + 7 + static_cast<std::ptrdiff_t>(n));
    return w;
}

} // namespace zenir::e2e

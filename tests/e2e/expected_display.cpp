/*
 * Plays the program's side of the line in memory: requests from build_request() go straight to a
 * sim::Device, and its replies feed a DisplayRenderer whose last published picture is the result.
 * Replayed writes must reach the device before the first read, since the replies depend on the
 * state they leave.
 */
#include "expected_display.h"

#include "display_renderer.h"
#include "frames.h"
#include "poll_cycle.h"

#include <algorithm>

namespace zenir::e2e {

QImage expected_display(const sim::DeviceConfig& device, const std::vector<std::vector<std::uint8_t>>& replay,
                        bool text_only) {
    const auto model = static_cast<std::uint8_t>(device.model);
    LinkState s;
    KeyQueue keys;
    s.dev_id = device.address;
    s.model = model;
    s.disp_bytes = controller_model(model)->reply_bytes;
    DisplayRenderer renderer;
    renderer.set_sheet_dir(QStringLiteral(ZENIR_BINARY_DIR));
    QImage shown;
    // A deep copy keeps the picture independent of the renderer's own buffer. Each publication
    // replaces the one before.
    renderer.on_publish = [&shown](const QImage& picture) { shown = picture.copy(); };
    renderer.identified(model);
    if (text_only) renderer.toggle_view();
    renderer.load_symbols();

    sim::Device dev(device);
    for (const auto& r : replay)
        if (r.size() > 2 && (r[1] == 0x0F || r[1] == 0x10)) dev.handle(r.data(), r.size());
    auto exchange = [&](zenir::Request r) {
        const int n = build_request(s, keys, r, renderer.state().page_no);
        const sim::Frame reply = dev.handle(s.tx_frame.data(), static_cast<std::size_t>(n));
        // Clearing first keeps bytes of a longer earlier reply from trailing a shorter one. The
        // copy is cut to the buffer, while rx_count keeps the full reply length.
        std::fill(s.rx_frame.begin(), s.rx_frame.end(), 0);
        std::copy_n(reply.begin(), std::min<std::size_t>(reply.size(), s.rx_frame.size()),
                    s.rx_frame.begin());
        s.rx_count = static_cast<std::int32_t>(reply.size());
    };
    if (model != 9) {
        exchange(zenir::Request::DisplayRead);
        renderer.draw_remote_disp(model, s.rx_frame);
        return shown;
    }
    // The master's cycle: display read, then the key mask with the next page wanted.
    for (int cycle = 0; cycle < 64; ++cycle) {
        exchange(zenir::Request::DisplayRead);
        // Taken before accept_page(), which can move page_no on. Leaving 9 is what shows that the
        // last page was accepted.
        const bool before_last = renderer.state().page_no == 9;
        renderer.accept_page(s.rx_frame);
        if (before_last && renderer.state().page_no != 9 && renderer.state().text_drawn)
            return shown; // page 10 drawn the whole screen
        exchange(zenir::Request::KeyPageWrite);
    }
    // A null image means that 64 cycles brought no complete drawing.
    return {};
}

} // namespace zenir::e2e

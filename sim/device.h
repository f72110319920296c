#pragma once
// One simulated controller: a Modbus RTU slave at one address serving identification, the display block
// (with the ten-page transfer of the graphic model), key coils and the clock of model 10.

#include "device_clock.h"
#include "models.h"
#include "panel.h"
#include "rtu.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zenir::sim {

struct DeviceConfig {
    std::uint8_t address = 1; // 1..247
    int model = 1;            // code reported at identification; 1..10 are served, others only identify
    std::uint8_t slaves = 0;  // number of slave units reported at identification
    bool frozen = false;      // living content stands still (counters, chart, clock) for repeatable pictures
    int chart_period_s = 5;   // the graphic model's chart changes this often
};

class Device {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Now = std::function<TimePoint()>;

    // `now` supplies the time (defaults to the system clock); tests pass their own.
    explicit Device(DeviceConfig config, Now now = {});

    // Answers one request frame (address to CRC). Empty: no answer (bad CRC, another address, broadcast).
    Frame handle(const std::uint8_t* req, std::size_t len);
    Frame handle(const Frame& req) { return handle(req.data(), req.size()); }

    const DeviceConfig& config() const { return config_; }
    const ModelInfo* model() const { return info_; }

    // Brings the living content up to the current time; handle() does this for every request.
    void refresh();

    // Character memory in display order: cols x rows codes (320 for the text layer of model 9).
    const std::string& chars() const { return text_; }
    // Graphic layer of model 9 as the device holds it now.
    const GraphicLayer& graphic_layer() const { return graphic_; }
    // Data bytes that a display read of the whole block returns now (on model 9: of the page being served).
    Frame display_block() const;
    // Model 9: data bytes of one page (1..10) with the current restart marker.
    Frame page_block(int page) const;
    // Model 9: the page the display read serves (the last page asked for, 1 when none or out of range).
    int served_page() const;
    // Model 9: the restart marker is set (graphic layer changed since the master last began a transfer).
    bool restart_pending() const { return restart_pending_; }

    const Panel& panel() const { return panel_; }
    ClockFields clock() const;
    // Key presses taken so far (each coil written with 1, each set bit of a key mask write).
    unsigned key_presses() const { return key_presses_; }

private:
    Frame read_input(const std::uint8_t* req);
    Frame read_holding(const std::uint8_t* req);
    Frame write_coils(const std::uint8_t* req, std::size_t len);
    Frame write_holding(const std::uint8_t* req, std::size_t len);
    Frame exception(std::uint8_t function, std::uint8_t code) const;
    void press(int key);
    std::uint16_t input_register(int reg) const;
    long running_seconds() const;

    DeviceConfig config_;
    const ModelInfo* info_;
    Now now_;
    TimePoint start_;
    Panel panel_;
    DeviceClock clock_;
    std::string text_;
    GraphicLayer graphic_{};
    long chart_phase_ = 0;
    int requested_page_ = 0;
    bool restart_pending_ = false;
    unsigned key_presses_ = 0;
};

} // namespace zenir::sim

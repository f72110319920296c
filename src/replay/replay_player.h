#pragma once
// A recorded session played back: what a panel showed at any position of a traffic log, as the live program
// drew it. The records of one device go through the same reply checks, the same link supervision (with the
// filter on) and the same display renderer as on the line; the identification reply sets the model, and so
// does the note of the devices identified so far that begins every log file.
//
// Seeking is fast: the whole log is played once when the player is made, and the state is kept every so many
// records, so that a seek plays only the stretch from the nearest kept state on.

#include "display_renderer.h"
#include "frames.h"
#include "identification_note.h"
#include "link_observer.h"
#include "link_state.h"
#include "traffic_log_reader.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zenir {

// What a panel shows at a position of a recorded session.
struct ReplayPicture {
    bool identified = false; // a device of a served model has been identified
    std::uint8_t model = 0;
    QImage display;          // the display canvas as the renderer published it last (P's picture)
    bool lost_frame = false; // the lost-link frame over the display
    QString caption;         // caption_base + ". ID=" + address
    QString slave_line;
    bool slave_line_visible = false;
    QString device_date, device_time; // model 10's clock, as drawn last
    std::int64_t wall_ms = 0;         // the time of the record last applied (the log's local time)
};

// What went wrong with a record: its reply's check (a wrong function or length counts as Crc: the frame is
// damaged), or the supervision judged the link lost with it.
enum class ReplayFault : std::uint8_t { None, TimeOut, Crc, Address, Exception, LinkLost };

class ReplayPlayer {
public:
    // The records of one device (frames whose first byte is `address`, and the replies to them; nullopt: the
    // first address that has a request in the log). Reads nothing itself: the caller reads the files with
    // read_traffic_logs. The glyph sheets come from `sheet_dir` ("" the working folder).
    explicit ReplayPlayer(const TrafficLogContents& log, std::optional<std::uint8_t> address = std::nullopt,
                          const QString& sheet_dir = {});
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    std::uint8_t address() const { return address_; }
    std::size_t size() const { return records_.size(); } // positions 0..size()
    std::size_t position() const;                        // records applied so far
    void seek(std::size_t position);                     // state after the first `position` records
    const ReplayPicture& picture() const;                // what the panel shows at position()
    std::int64_t wall_ms(std::size_t position) const; // time of record position-1 (position 0: the first's)
    std::int64_t play_ms(std::size_t position) const; // never decreasing
    // What went wrong with record position-1 (None at position 0).
    ReplayFault fault(std::size_t position) const;
    // Positions just after the next/previous record that changed the display (a new drawing, the lost-link
    // frame coming or going), and that was a fault; nullopt: none in that direction.
    std::optional<std::size_t> next_change(std::size_t from) const;
    std::optional<std::size_t> previous_change(std::size_t from) const;
    std::optional<std::size_t> next_fault(std::size_t from) const;
    std::optional<std::size_t> previous_fault(std::size_t from) const;
    // The records up to position, for the link monitor (in order).
    void replay_frames_to(LinkObserver& observer, std::size_t position) const;
    // The frame of record position-1 alone, for a monitor fed with the records of several devices in the
    // log's order; `cycle_begun` tells whether a cycle has begun before it, and is kept up to date.
    void replay_frame(LinkObserver& observer, std::size_t position, bool& cycle_begun) const;
    // Whether record position-1 changed the display.
    bool changed(std::size_t position) const {
        return position > 0 && position <= records_.size() && records_[position - 1].changed;
    }
    std::vector<std::uint8_t> addresses() const { return addresses_; } // every address with requests
    // Whether any of the device's records identifies a device of a served model.
    bool identifies() const { return identifies_; }

    // The position just after this device's last record at or before record `index` of the whole log (0: none
    // of its records is that early).
    std::size_t position_after(std::size_t index) const;
    // The place among the whole log's records of record position-1; nullopt at position 0.
    std::optional<std::size_t> log_index(std::size_t position) const;

private:
    struct Record {
        std::int64_t wall_ms = 0;
        std::int64_t play_ms = 0;
        bool request = true;
        QByteArray bytes;
        ReplyVerdict verdict; // replies: as the check judges it again
        ReplayFault fault = ReplayFault::None;
        bool changed = false;      // the display changed with it
        std::size_t log_index = 0; // its place among the records of the whole log
        // The note of the device's identification at the start of a log file, taken before the record.
        std::optional<IdentifiedDevice> note;
    };
    struct State;

    // Plays record `index` onto the current state.
    void apply(std::size_t index);
    void apply_reply(Record& record);
    void identify(std::uint8_t slaves, std::uint8_t code);
    void take_note(const IdentifiedDevice& note);
    void supervise(Record& record);
    std::optional<std::size_t> find(std::size_t from, bool forward, bool faults) const;

    std::uint8_t address_ = 0;
    std::vector<std::uint8_t> addresses_;
    std::vector<Record> records_;
    std::unique_ptr<State> cur_;
    std::vector<std::unique_ptr<State>> kept_; // the state at positions 0, kKeepEvery, 2 kKeepEvery, ...
    std::size_t keep_every_ = 1;
    bool identifies_ = false;
};

} // namespace zenir

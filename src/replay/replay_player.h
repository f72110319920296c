#pragma once
// A recorded session played back: what a panel showed at any position of a traffic log, as the live program
// drew it. The records of one device go through the same reply checks, the same link supervision (with the
// filter on) and the same display renderer as on the line; the identification reply sets the model, and so
// does the note of the devices identified so far that begins every log file.
//
// Seeking is fast: the whole log is played once, and the state is kept every so many records, so that a seek
// plays only the stretch from the nearest kept state on. That first play is no part of making the player (a
// log of a gigabyte takes its time): learn() plays it in pieces, and what needs to know of the records ahead
// (a fault, where the display changes next) plays as far as it has to.

#include "display_renderer.h"
#include "frames.h"
#include "identification_note.h"
#include "link_observer.h"
#include "link_state.h"
#include "panel_state.h"
#include "traffic_log_reader.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zenir {

// What went wrong with a record: its reply's check (a wrong function or length counts as Crc: the frame is
// damaged), or the supervision judged the link lost with it.
enum class ReplayFault : std::uint8_t { None, TimeOut, Crc, Address, Exception, LinkLost };

// A replayed device is a producer of its panel's state as a live device is: panel_state() at the position,
// and panel_state_changed after a seek that changed it.
class ReplayPlayer : public QObject {
    Q_OBJECT
public:
    // The records of one device (frames whose first byte is `address`, and the replies to them; nullopt: the
    // first address that has a request in the log). Reads nothing itself: the caller reads the files with
    // read_traffic_logs or indexes them (TrafficLogIndex); an index must outlive the player. The glyph sheets
    // come from `sheet_dir` ("" the working folder).
    explicit ReplayPlayer(const TrafficRecords& log, std::optional<std::uint8_t> address = std::nullopt,
                          const QString& sheet_dir = {});
    // A log held in memory: the player keeps a copy of its own (the records share their bytes with it).
    explicit ReplayPlayer(TrafficLogContents log, std::optional<std::uint8_t> address = std::nullopt,
                          const QString& sheet_dir = {});
    ~ReplayPlayer() override;

    std::uint8_t address() const { return address_; }
    std::size_t size() const { return index_.size(); } // positions 0..size()
    std::size_t position() const;                      // records applied so far
    void seek(std::size_t position);                   // state after the first `position` records
    const PanelState& panel_state() const;             // what the panel shows at position()
    std::int64_t wall_ms(std::size_t position) const;  // time of record position-1 (position 0: the first's)
    std::int64_t play_ms(std::size_t position) const;  // never decreasing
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
    bool changed(std::size_t position) const;
    std::vector<std::uint8_t> addresses() const { return addresses_; } // every address with requests
    // Whether any of the device's records identifies a device of a served model.
    bool identifies() const;

    // Plays the log ahead for about `budget_ms` (a stretch of records at least), learning what each record
    // changed and keeping the states to seek from; true once the whole log is known.
    bool learn(int budget_ms);
    bool learned() const { return known_ >= index_.size(); }

    // The position just after this device's last record at or before record `index` of the whole log (0: none
    // of its records is that early).
    std::size_t position_after(std::size_t index) const;
    // The place among the whole log's records of record position-1; nullopt at position 0.
    std::optional<std::size_t> log_index(std::size_t position) const;

signals:
    // What the panel shows has changed with a seek; `state` is panel_state().
    void panel_state_changed(const zenir::PanelState& state);

private:
    // What playing a record showed: how the check judged its reply (again, or as logged), what went wrong,
    // whether the display changed.
    struct Mark {
        ReplyVerdict verdict{Verdict::Ok};
        ReplayFault fault = ReplayFault::None;
        bool changed = false;
    };
    struct State;

    // Plays record `index` onto state `s`.
    void apply(State& s, std::size_t index) const;
    bool apply_reply(State& s, const QByteArray& bytes, Mark& mark) const;
    void identify(State& s, std::uint8_t slaves, std::uint8_t code) const;
    void take_note(State& s, const IdentifiedDevice& note) const;
    void supervise(State& s, Mark& mark) const;
    // Packs a mark for record `index`, and unpacks it (the exception code comes from the frame).
    void keep_mark(std::size_t index, const Mark& mark, bool rechecked) const;
    Mark mark(std::size_t index, const TrafficRecord& record) const;
    ReplayFault fault_at(std::size_t index) const;
    bool changed_at(std::size_t index) const;
    // Plays the next stretch of the log not yet known.
    void learn_stretch() const;
    void learn_to(std::size_t position) const;
    std::optional<std::size_t> find(std::size_t from, bool forward, bool faults) const;

    void take_records(std::optional<std::uint8_t> address, const QString& sheet_dir);
    static void set_pc_clock(PanelState& panel);

    std::unique_ptr<const TrafficLogContents> own_; // a log held in memory
    const TrafficRecords& log_;
    std::uint8_t address_ = 0;
    std::vector<std::uint8_t> addresses_;
    std::vector<std::uint32_t> index_; // each record's place among the records of the whole log
    // The notes of the device's identification at the start of a log file, each taken before the record
    // that follows it (by that record's position), in order.
    std::vector<std::pair<std::size_t, IdentifiedDevice>> notes_;
    // Per record: its verdict's kind (bits 0-2), fault (3-5), display changed (6), reply checked again (7).
    mutable std::vector<std::uint8_t> marks_;
    std::unique_ptr<State> cur_;
    PanelState told_; // the state panel_state_changed told last
    // The state at positions 0, keep_every_, 2 keep_every_, ... as far as the log is known.
    mutable std::vector<std::unique_ptr<State>> kept_;
    mutable std::unique_ptr<State> learner_; // the state at known_
    mutable std::size_t known_ = 0;          // the records whose marks are known
    std::size_t keep_every_ = 1;
    mutable State* playing_ = nullptr; // the state that apply() plays onto
    mutable bool identifies_ = false;
};

} // namespace zenir

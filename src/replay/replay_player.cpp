#include "replay_player.h"

#include "clock_texts.h"
#include "controller_model.h"
#include "identification.h"
#include "panel_events.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace zenir {
namespace {

// A seek plays at most this many records from a kept state, and at most this many states are kept: a long
// log keeps its states further apart, so that their memory stays bounded.
constexpr std::size_t kShortestStretch = 512;
constexpr std::size_t kKeptStates = 640;

constexpr std::uint8_t kFaultShift = 3;
constexpr std::uint8_t kChanged = 1 << 6;
constexpr std::uint8_t kRechecked = 1 << 7;

ReplayFault fault_of(ReplyVerdict v) {
    switch (v.kind) {
    case Verdict::Ok:
        return ReplayFault::None;
    case Verdict::Timeout:
        return ReplayFault::TimeOut;
    case Verdict::Address:
        return ReplayFault::Address;
    case Verdict::Exception:
        return ReplayFault::Exception;
    case Verdict::Crc:
    case Verdict::Function:
    case Verdict::Length:
        break;
    }
    return ReplayFault::Crc;
}

// The key queue as it stood when a key write left: the coils the acknowledgement has to echo.
KeyQueue queue_of(Request kind, const QByteArray& request) {
    KeyQueue keys;
    if (kind == Request::KeyPageWrite) {
        keys.take_mask_write();
    } else if (request.size() > 7) {
        const auto coil = static_cast<std::uint8_t>(request[3]);
        if (static_cast<std::uint8_t>(request[5]) == 8)
            keys.push_unit(static_cast<std::uint8_t>(request[7]), coil);
        else
            keys.push_key(coil);
    }
    return keys;
}

} // namespace

// Everything a position decides: the link state as the cycle kept it, the request awaiting its reply, the
// renderer with its display state and canvas, and the panel's state.
struct ReplayPlayer::State {
    LinkState link;
    std::optional<Request> pending;
    QByteArray pending_bytes;
    DisplayRenderer renderer;
    PanelState panel;
    std::size_t position = 0;
    bool published = false;         // the renderer published during the record being applied
    bool display_is_canvas = false; // kept aside: the panel's display is the canvas's drawing

    // A copy kept aside takes little memory: the canvas packed, the panel's display not held twice.
    void pack() {
        display_is_canvas =
            !panel.display.isNull() && panel.display.cacheKey() == renderer.canvas().cacheKey();
        renderer.pack();
        if (display_is_canvas) panel.display = QImage();
    }
    void unpack() {
        renderer.unpack();
        if (display_is_canvas) panel.display = renderer.canvas();
        display_is_canvas = false;
    }
};

ReplayPlayer::ReplayPlayer(const TrafficRecords& log, std::optional<std::uint8_t> address,
                           const QString& sheet_dir)
    : log_(log), cur_(std::make_unique<State>()) {
    take_records(address, sheet_dir);
}

ReplayPlayer::ReplayPlayer(TrafficLogContents log, std::optional<std::uint8_t> address,
                           const QString& sheet_dir)
    : own_(std::make_unique<const TrafficLogContents>(std::move(log))), log_(*own_),
      cur_(std::make_unique<State>()) {
    take_records(address, sheet_dir);
}

void ReplayPlayer::take_records(std::optional<std::uint8_t> address, const QString& sheet_dir) {
    const TrafficRecords& log = log_;
    const std::size_t total = log.size();
    // A reply belongs to the device whose request it answers; a reply with no request before it is none of
    // its records. The first pass finds every address with requests (the device is the first of them unless
    // one is given) and counts the device's records; the second takes them into room made once for all.
    bool awaited = false;
    std::size_t count = 0;
    std::array<bool, 256> seen{};
    for (std::size_t i = 0; i < total; ++i) {
        const TrafficKind kind = log.kind(i);
        if (kind == TrafficKind::Event) continue;
        const bool request = kind == TrafficKind::Request;
        if (request) {
            const std::uint8_t a = log.address(i);
            if (!std::exchange(seen[a], true)) addresses_.push_back(a);
            if (!address) address = a;
            awaited = a == *address;
        }
        if (!awaited) continue;
        if (!request) awaited = false;
        ++count;
    }
    address_ = address.value_or(0);
    index_.reserve(count);

    // A note of the device's identification goes with its next record.
    awaited = false;
    std::optional<IdentifiedDevice> note;
    for (std::size_t i = 0; i < total; ++i) {
        const TrafficKind kind = log.kind(i);
        if (kind == TrafficKind::Event) {
            // Events are few: their text is read.
            if (const auto device = parse_identification_note(log.record(i).text);
                device && device->address == address_)
                note = device;
            continue;
        }
        const bool request = kind == TrafficKind::Request;
        // A request always has bytes: its first is the address.
        if (request) awaited = log.address(i) == address_;
        if (!awaited) continue;
        if (!request) awaited = false;
        if (note) notes_.emplace_back(index_.size(), *note);
        note.reset();
        index_.push_back(static_cast<std::uint32_t>(i));
    }
    marks_.assign(index_.size(), 0);

    State& s = *cur_;
    s.link.dev_id = address_;
    s.link.filter_on = true;
    s.panel.address = address_;
    s.renderer.set_sheet_dir(sheet_dir);
    s.renderer.on_publish = [this](const QImage& picture) {
        playing_->panel.display = picture;
        playing_->published = true;
    };
    s.panel.caption = window_caption(s.link);
    s.panel.wall_ms = index_.empty() ? 0 : log.wall_ms(index_.front());
    set_pc_clock(s.panel);
    told_ = s.panel;

    keep_every_ = std::max(kShortestStretch, (index_.size() + kKeptStates - 1) / kKeptStates);
    kept_.push_back(std::make_unique<State>(*cur_));
    learner_ = std::make_unique<State>(*cur_);
}

ReplayPlayer::~ReplayPlayer() = default;

std::size_t ReplayPlayer::position() const {
    return cur_->position;
}

const PanelState& ReplayPlayer::panel_state() const {
    return cur_->panel;
}

bool ReplayPlayer::identifies() const {
    learn_to(index_.size());
    return identifies_;
}

bool ReplayPlayer::learn(int budget_ms) {
    // At least one stretch a call, however small the budget.
    QElapsedTimer t;
    t.start();
    do {
        if (!learned()) learn_stretch();
    } while (!learned() && t.elapsed() < budget_ms);
    return learned();
}

void ReplayPlayer::learn_stretch() const {
    const std::size_t end = std::min(known_ + keep_every_, index_.size());
    while (learner_->position < end)
        apply(*learner_, learner_->position);
    known_ = end;
    if (known_ < index_.size()) {
        kept_.push_back(std::make_unique<State>(*learner_));
        kept_.back()->pack();
    }
}

void ReplayPlayer::learn_to(std::size_t position) const {
    while (known_ < std::min(position, index_.size()))
        learn_stretch();
}

void ReplayPlayer::seek(std::size_t position) {
    position = std::min(position, index_.size());
    const std::size_t from = std::min(position / keep_every_, kept_.size() - 1);
    // Onwards from where it stands when no kept state lies between.
    if (position < cur_->position || cur_->position < from * keep_every_) {
        *cur_ = *kept_[from];
        cur_->unpack();
    }
    while (cur_->position < position)
        apply(*cur_, cur_->position);
    set_pc_clock(cur_->panel);
    if (cur_->panel != told_) {
        told_ = cur_->panel;
        emit panel_state_changed(told_);
    }
}

// The PC clock showed the time of the log's line.
void ReplayPlayer::set_pc_clock(PanelState& panel) {
    const ClockTexts pc = Draw_date_time(clock_time(QDateTime::fromMSecsSinceEpoch(panel.wall_ms)));
    panel.pc_date = pc.date;
    panel.pc_time = pc.time;
}

void ReplayPlayer::keep_mark(std::size_t index, const Mark& mark, bool rechecked) const {
    marks_[index] = static_cast<std::uint8_t>(static_cast<std::uint8_t>(mark.verdict.kind) |
                                              static_cast<std::uint8_t>(mark.fault) << kFaultShift |
                                              (mark.changed ? kChanged : 0) | (rechecked ? kRechecked : 0));
}

ReplayPlayer::Mark ReplayPlayer::mark(std::size_t index, const TrafficRecord& record) const {
    const std::uint8_t m = marks_[index];
    Mark out;
    out.verdict.kind = static_cast<Verdict>(m & 7);
    out.fault = fault_at(index);
    out.changed = (m & kChanged) != 0;
    if (out.verdict.kind == Verdict::Exception)
        out.verdict.exception_code = (m & kRechecked) == 0     ? record.verdict.exception_code
                                     : record.bytes.size() > 2 ? static_cast<std::uint8_t>(record.bytes[2])
                                                               : 0;
    return out;
}

ReplayFault ReplayPlayer::fault_at(std::size_t index) const {
    return static_cast<ReplayFault>((marks_[index] >> kFaultShift) & 7);
}

bool ReplayPlayer::changed_at(std::size_t index) const {
    return (marks_[index] & kChanged) != 0;
}

void ReplayPlayer::apply(State& s, std::size_t index) const {
    playing_ = &s;
    const TrafficRecord record = log_.record(index_[index]);
    const bool lost_before = s.panel.lost_frame;
    s.published = false;
    const auto noted =
        std::lower_bound(notes_.begin(), notes_.end(), index,
                         [](const auto& n, std::size_t position) { return n.first < position; });
    if (noted != notes_.end() && noted->first == index) take_note(s, noted->second);
    Mark mark;
    mark.verdict = record.verdict;
    bool rechecked = false;
    if (record.kind == TrafficKind::Request) {
        s.pending = request_kind(reinterpret_cast<const std::uint8_t*>(record.bytes.constData()),
                                 static_cast<int>(record.bytes.size()));
        s.pending_bytes = record.bytes;
        // A unit selected with Home/End: the slave line names it from the key press on.
        if (s.pending == Request::KeyWrite && s.link.has_slaves && record.bytes.size() > 7 &&
            static_cast<std::uint8_t>(record.bytes[5]) == 8)
            s.panel.slave_line =
                slave_line_text(s.link.slave_total, static_cast<std::uint8_t>(record.bytes[7]));
    } else if (s.pending) {
        rechecked = apply_reply(s, record.bytes, mark);
        s.pending.reset();
    }
    mark.changed = s.published || s.panel.lost_frame != lost_before;
    keep_mark(index, mark, rechecked);
    s.panel.wall_ms = record.wall_ms;
    s.position = index + 1;
}
// True when the reply was checked again (its verdict is the check's, not the logged one).
bool ReplayPlayer::apply_reply(State& s, const QByteArray& bytes, Mark& mark) const {
    LinkState& link = s.link;
    const Request kind = *s.pending;
    const int count = static_cast<int>(std::min<qsizetype>(bytes.size(), kFrameSize));
    link.rx_frame.fill(0);
    std::memcpy(link.rx_frame.data(), bytes.constData(), static_cast<std::size_t>(count));
    link.rx_count = count;
    // A display read in a log that begins after the identification (its older part rolled over and gone)
    // cannot be checked or drawn without the model: the live program's own verdict stands.
    if (kind == Request::DisplayRead && controller_model(link.model) == nullptr) {
        mark.fault = fault_of(mark.verdict);
        return false;
    }
    mark.verdict = check_reply(link, queue_of(kind, s.pending_bytes), kind);
    mark.fault = fault_of(mark.verdict);
    if (link.reply_ok) {
        switch (kind) {
        case Request::Ident:
            identify(s, link.rx_frame[3], link.rx_frame[4]);
            break;
        case Request::DisplayRead:
            if (const ControllerModel* row = controller_model(link.model); row != nullptr && row->graphic())
                s.renderer.accept_page(link.rx_frame);
            else
                s.renderer.draw_remote_disp(link.model, link.rx_frame);
            break;
        case Request::ClockRead: {
            const ClockTexts texts = draw_RTC(link.rx_frame);
            s.panel.device_date = texts.date;
            s.panel.device_time = texts.time;
            break;
        }
        case Request::KeyWrite:
        case Request::KeyPageWrite:
        case Request::ClockWrite:
            break;
        }
    }
    supervise(s, mark);
    return true;
}

// An identification reply taken as on the line: the link state, the panel, and for a served model a fresh
// display with the model's glyph sheets.
void ReplayPlayer::identify(State& s, std::uint8_t slaves, std::uint8_t code) const {
    const Identification id = take_identification(s.link, slaves, code);
    show_identification(s.panel, s.link, id);
    if (id.model == nullptr) return;
    identifies_ = true;
    s.renderer.identified(code);
    s.renderer.load_symbols();
}

// A file that begins after the identification says which model the device is: taken as its identification
// unless the device stands identified as that model already (the file follows on from an older one).
void ReplayPlayer::take_note(State& s, const IdentifiedDevice& note) const {
    const LinkState& link = s.link;
    if (!link.need_ident && link.model == note.model) return;
    identify(s, note.slaves, note.model);
}

void ReplayPlayer::supervise(State& s, Mark& mark) const {
    const Supervision verdict = judge_link(s.link);
    show_supervision(s.panel, s.link, verdict);
    if (verdict == Supervision::LinkLost) mark.fault = ReplayFault::LinkLost;
}

std::int64_t ReplayPlayer::wall_ms(std::size_t position) const {
    if (index_.empty()) return 0;
    return log_.wall_ms(index_[std::clamp<std::size_t>(position, 1, index_.size()) - 1]);
}

std::int64_t ReplayPlayer::play_ms(std::size_t position) const {
    if (index_.empty()) return 0;
    return log_.play_ms(index_[std::clamp<std::size_t>(position, 1, index_.size()) - 1]);
}

ReplayFault ReplayPlayer::fault(std::size_t position) const {
    if (position == 0 || position > index_.size()) return ReplayFault::None;
    learn_to(position);
    return fault_at(position - 1);
}

std::optional<std::size_t> ReplayPlayer::find(std::size_t from, bool forward, bool faults) const {
    const auto hit = [&](std::size_t position) {
        return faults ? fault_at(position - 1) != ReplayFault::None : changed_at(position - 1);
    };
    from = std::min(from, index_.size());
    if (forward) {
        for (std::size_t p = from + 1; p <= index_.size(); ++p) {
            if (p > known_) learn_to(p);
            if (hit(p)) return p;
        }
    } else {
        learn_to(from);
        for (std::size_t p = from; p-- > 1;)
            if (hit(p)) return p;
    }
    return std::nullopt;
}

std::optional<std::size_t> ReplayPlayer::next_change(std::size_t from) const {
    return find(from, true, false);
}

std::optional<std::size_t> ReplayPlayer::previous_change(std::size_t from) const {
    return find(from, false, false);
}

std::optional<std::size_t> ReplayPlayer::next_fault(std::size_t from) const {
    return find(from, true, true);
}

std::optional<std::size_t> ReplayPlayer::previous_fault(std::size_t from) const {
    return find(from, false, true);
}

std::size_t ReplayPlayer::position_after(std::size_t index) const {
    const auto after = std::upper_bound(index_.begin(), index_.end(), index,
                                        [](std::size_t i, std::uint32_t r) { return i < r; });
    return static_cast<std::size_t>(after - index_.begin());
}

std::optional<std::size_t> ReplayPlayer::log_index(std::size_t position) const {
    if (position == 0 || position > index_.size()) return std::nullopt;
    return index_[position - 1];
}

void ReplayPlayer::replay_frames_to(LinkObserver& observer, std::size_t position) const {
    position = std::min(position, index_.size());
    bool cycle_begun = false;
    for (std::size_t p = 1; p <= position; ++p)
        replay_frame(observer, p, cycle_begun);
}

void ReplayPlayer::replay_frame(LinkObserver& observer, std::size_t position, bool& cycle_begun) const {
    if (position == 0 || position > index_.size()) return;
    learn_to(position);
    const TrafficRecord r = log_.record(index_[position - 1]);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(r.bytes.constData());
    const int count = static_cast<int>(std::min<qsizetype>(r.bytes.size(), kFrameSize));
    if (r.kind == TrafficKind::Request) {
        // A cycle begins with the identification or the display read; the one before it has ended.
        const auto kind = request_kind(bytes, count);
        if (kind == Request::Ident || kind == Request::DisplayRead) {
            if (cycle_begun) observer.cycle_ended();
            cycle_begun = true;
        }
        observer.request_sent(bytes, count);
        return;
    }
    const Mark m = mark(position - 1, r);
    observer.reply_checked(bytes, count, m.verdict);
    if (m.fault == ReplayFault::LinkLost) observer.link_lost();
    observer.pass_ended();
}

bool ReplayPlayer::changed(std::size_t position) const {
    if (position == 0 || position > index_.size()) return false;
    learn_to(position);
    return changed_at(position - 1);
}

} // namespace zenir

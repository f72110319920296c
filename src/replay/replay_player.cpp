#include "replay_player.h"

#include "clock_texts.h"
#include "controller_model.h"
#include "poll_cycle.h"

#include <algorithm>
#include <cstring>

namespace zenir {
namespace {

// A seek plays at most this many records from a kept state, and at most this many states are kept: a long
// log keeps its states further apart, so that their memory stays bounded.
constexpr std::size_t kShortestStretch = 512;
constexpr std::size_t kKeptStates = 32;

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
// renderer with its display state and canvas, and the picture.
struct ReplayPlayer::State {
    LinkState link;
    std::optional<Request> pending;
    QByteArray pending_bytes;
    DisplayRenderer renderer;
    ReplayPicture picture;
    std::size_t position = 0;
    bool published = false; // the renderer published during the record being applied
};

ReplayPlayer::ReplayPlayer(const TrafficLogContents& log, std::optional<std::uint8_t> address,
                           const QString& sheet_dir)
    : cur_(std::make_unique<State>()) {
    for (const TrafficRecord& r : log.records) {
        if (r.kind != TrafficKind::Request || r.bytes.isEmpty()) continue;
        const auto a = static_cast<std::uint8_t>(r.bytes[0]);
        if (std::find(addresses_.begin(), addresses_.end(), a) == addresses_.end()) addresses_.push_back(a);
    }
    address_ = address.value_or(addresses_.empty() ? 0 : addresses_.front());

    // A reply belongs to the device whose request it answers; a reply with no request before it is none of
    // its records. A note of the device's identification goes with its next record.
    bool awaited = false;
    std::optional<IdentifiedDevice> note;
    for (std::size_t i = 0; i < log.records.size(); ++i) {
        const TrafficRecord& r = log.records[i];
        if (r.kind == TrafficKind::Event) {
            if (const auto device = parse_identification_note(r.text); device && device->address == address_)
                note = device;
            continue;
        }
        const bool request = r.kind == TrafficKind::Request;
        if (request) awaited = !r.bytes.isEmpty() && static_cast<std::uint8_t>(r.bytes[0]) == address_;
        if (!awaited) continue;
        if (!request) awaited = false;
        records_.push_back(
            Record{r.wall_ms, r.play_ms, request, r.bytes, r.verdict, ReplayFault::None, false, i, note});
        note.reset();
    }

    State& s = *cur_;
    s.link.dev_id = address_;
    s.link.filter_on = true;
    s.renderer.set_sheet_dir(sheet_dir);
    s.renderer.on_publish = [this](const QImage& picture) {
        cur_->picture.display = picture;
        cur_->published = true;
    };
    s.picture.caption = window_caption(s.link);
    s.picture.wall_ms = records_.empty() ? 0 : records_.front().wall_ms;

    // The whole log once: what each record changed, and the states to seek from.
    keep_every_ = std::max(kShortestStretch, (records_.size() + kKeptStates - 1) / kKeptStates);
    kept_.push_back(std::make_unique<State>(*cur_));
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (i > 0 && i % keep_every_ == 0) kept_.push_back(std::make_unique<State>(*cur_));
        apply(i);
    }
    seek(0);
}

ReplayPlayer::~ReplayPlayer() = default;

std::size_t ReplayPlayer::position() const {
    return cur_->position;
}

const ReplayPicture& ReplayPlayer::picture() const {
    return cur_->picture;
}

void ReplayPlayer::seek(std::size_t position) {
    position = std::min(position, records_.size());
    const std::size_t from = std::min(position / keep_every_, kept_.size() - 1);
    // Onwards from where it stands when no kept state lies between.
    if (position < cur_->position || cur_->position < from * keep_every_) *cur_ = *kept_[from];
    while (cur_->position < position)
        apply(cur_->position);
}

void ReplayPlayer::apply(std::size_t index) {
    State& s = *cur_;
    Record& record = records_[index];
    const bool lost_before = s.picture.lost_frame;
    s.published = false;
    if (record.note) take_note(*record.note);
    if (record.request) {
        s.pending = request_kind(reinterpret_cast<const std::uint8_t*>(record.bytes.constData()),
                                 static_cast<int>(record.bytes.size()));
        s.pending_bytes = record.bytes;
        // A unit selected with Home/End: the slave line names it from the key press on.
        if (s.pending == Request::KeyWrite && s.link.has_slaves && record.bytes.size() > 7 &&
            static_cast<std::uint8_t>(record.bytes[5]) == 8)
            s.picture.slave_line =
                slave_line_text(s.link.slave_total, static_cast<std::uint8_t>(record.bytes[7]));
    } else if (s.pending) {
        apply_reply(record);
        s.pending.reset();
    }
    record.changed = s.published || s.picture.lost_frame != lost_before;
    s.picture.wall_ms = record.wall_ms;
    s.position = index + 1;
}

void ReplayPlayer::apply_reply(Record& record) {
    State& s = *cur_;
    LinkState& link = s.link;
    const Request kind = *s.pending;
    const int count = static_cast<int>(std::min<qsizetype>(record.bytes.size(), kFrameSize));
    link.rx_frame.fill(0);
    std::memcpy(link.rx_frame.data(), record.bytes.constData(), static_cast<std::size_t>(count));
    link.rx_count = count;
    // A display read in a log that begins after the identification (its older part rolled over and gone)
    // cannot be checked or drawn without the model: the live program's own verdict stands.
    if (kind == Request::DisplayRead && controller_model(link.model) == nullptr) {
        record.fault = fault_of(record.verdict);
        return;
    }
    record.verdict = check_reply(link, queue_of(kind, s.pending_bytes), kind);
    record.fault = fault_of(record.verdict);
    if (link.reply_ok) {
        switch (kind) {
        case Request::Ident:
            identify(link.rx_frame[3], link.rx_frame[4]);
            break;
        case Request::DisplayRead:
            if (const ControllerModel* row = controller_model(link.model); row != nullptr && row->graphic())
                s.renderer.accept_page(link.rx_frame);
            else
                s.renderer.draw_remote_disp(link.model, link.rx_frame);
            break;
        case Request::ClockRead: {
            const ClockTexts texts = draw_RTC(link.rx_frame);
            s.picture.device_date = texts.date;
            s.picture.device_time = texts.time;
            break;
        }
        case Request::KeyWrite:
        case Request::KeyPageWrite:
        case Request::ClockWrite:
            break;
        }
    }
    supervise(record);
}

// As the poll cycle takes an identification reply: the slave line, and for a served model the caption, the
// layout and a fresh display.
void ReplayPlayer::identify(std::uint8_t slaves, std::uint8_t code) {
    State& s = *cur_;
    LinkState& link = s.link;
    link.has_slaves = slaves > 0;
    link.slave_total = link.has_slaves ? slaves : 0;
    s.picture.slave_line = slave_line_text(link.slave_total, 0);
    s.picture.slave_line_visible = link.has_slaves;
    const ControllerModel* row = controller_model(code);
    if (row == nullptr) return;
    identifies_ = true;
    link.need_ident = false;
    link.model = code;
    link.caption_base = caption_text(*row);
    link.graphic_mode = row->graphic();
    link.disp_bytes = row->reply_bytes;
    s.picture.identified = true;
    s.picture.model = code;
    s.picture.caption = window_caption(link);
    s.picture.lost_frame = false;
    s.renderer.identified(code);
    s.renderer.load_symbols();
}

// A file that begins after the identification says which model the device is: taken as its identification
// unless the device stands identified as that model already (the file follows on from an older one).
void ReplayPlayer::take_note(const IdentifiedDevice& note) {
    const LinkState& link = cur_->link;
    if (!link.need_ident && link.model == note.model) return;
    identify(note.slaves, note.model);
}

void ReplayPlayer::supervise(Record& record) {
    State& s = *cur_;
    switch (judge_link(s.link)) {
    case Supervision::LinkBack:
        s.picture.lost_frame = false;
        break;
    case Supervision::LinkLost:
        s.picture.lost_frame = true;
        s.picture.caption = window_caption(s.link);
        record.fault = ReplayFault::LinkLost;
        break;
    case Supervision::Missed:
        break;
    }
}

std::int64_t ReplayPlayer::wall_ms(std::size_t position) const {
    if (records_.empty()) return 0;
    return records_[std::clamp<std::size_t>(position, 1, records_.size()) - 1].wall_ms;
}

std::int64_t ReplayPlayer::play_ms(std::size_t position) const {
    if (records_.empty()) return 0;
    return records_[std::clamp<std::size_t>(position, 1, records_.size()) - 1].play_ms;
}

ReplayFault ReplayPlayer::fault(std::size_t position) const {
    if (position == 0 || position > records_.size()) return ReplayFault::None;
    return records_[position - 1].fault;
}

std::optional<std::size_t> ReplayPlayer::find(std::size_t from, bool forward, bool faults) const {
    const auto hit = [&](std::size_t position) {
        const Record& r = records_[position - 1];
        return faults ? r.fault != ReplayFault::None : r.changed;
    };
    from = std::min(from, records_.size());
    if (forward) {
        for (std::size_t p = from + 1; p <= records_.size(); ++p)
            if (hit(p)) return p;
    } else {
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
    const auto after = std::upper_bound(records_.begin(), records_.end(), index,
                                        [](std::size_t i, const Record& r) { return i < r.log_index; });
    return static_cast<std::size_t>(after - records_.begin());
}

std::optional<std::size_t> ReplayPlayer::log_index(std::size_t position) const {
    if (position == 0 || position > records_.size()) return std::nullopt;
    return records_[position - 1].log_index;
}

void ReplayPlayer::replay_frames_to(LinkObserver& observer, std::size_t position) const {
    position = std::min(position, records_.size());
    bool cycle_begun = false;
    for (std::size_t p = 1; p <= position; ++p)
        replay_frame(observer, p, cycle_begun);
}

void ReplayPlayer::replay_frame(LinkObserver& observer, std::size_t position, bool& cycle_begun) const {
    if (position == 0 || position > records_.size()) return;
    const Record& r = records_[position - 1];
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(r.bytes.constData());
    const int count = static_cast<int>(std::min<qsizetype>(r.bytes.size(), kFrameSize));
    if (r.request) {
        // A cycle begins with the identification or the display read; the one before it has ended.
        const auto kind = request_kind(bytes, count);
        if (kind == Request::Ident || kind == Request::DisplayRead) {
            if (cycle_begun) observer.cycle_ended();
            cycle_begun = true;
        }
        observer.request_sent(bytes, count);
        return;
    }
    observer.reply_checked(bytes, count, r.verdict);
    if (r.fault == ReplayFault::LinkLost) observer.link_lost();
    observer.pass_ended();
}

} // namespace zenir

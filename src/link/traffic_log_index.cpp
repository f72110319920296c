#include "traffic_log_index.h"

#include "file_guard.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <utility>

namespace zenir {
namespace {

constexpr qint64 kChunk = 4 << 20;  // read at a time while indexing
constexpr qint64 kBlock = 64 << 10; // read ahead for records asked for
constexpr int kOffsetBits = 40;     // a file of up to a terabyte
constexpr int kFileBits = 14;       // up to 16384 files
constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
constexpr std::uint64_t kFileMask = (std::uint64_t{1} << kFileBits) - 1;
constexpr int kKindShift = kOffsetBits + kFileBits;
constexpr int kAddressShift = kKindShift + 2;
constexpr std::size_t kPlayBlockBits = 12; // blocks of 4096 records
constexpr std::uint32_t kFarStep = 0xFFFFFFFFu;
constexpr qint64 kSplitSize = 16 << 20;    // a file this big is indexed in two halves at once
constexpr qint64 kMostLineLook = 16 << 20; // how far past the middle a line end is looked for

// A record's place in its file, its kind and its frame's first byte, as the index keeps them.
std::uint64_t packed(qint64 offset, const TrafficRecord& r) {
    const std::uint8_t first_byte = r.bytes.isEmpty() ? 0 : static_cast<std::uint8_t>(r.bytes[0]);
    return (static_cast<std::uint64_t>(offset) & kOffsetMask) |
           (static_cast<std::uint64_t>(r.kind) << kKindShift) |
           (static_cast<std::uint64_t>(first_byte) << kAddressShift);
}

std::uint64_t file_bits(int file_index) {
    return static_cast<std::uint64_t>(file_index) << kOffsetBits;
}

// Reads the lines of `file` from `from` to `to` (-1: to its end, as a pipe is read) and hands each to `take`
// with its place in the file, copying what is read to `copy` if there is one. Returns the bytes read, or -1
// when `take` stopped the reading or the copy failed (`copy_failed`).
template <class Take>
qint64 read_lines(QFile& file, qint64 from, qint64 to, QTemporaryFile* copy, Take&& take, bool& copy_failed) {
    if (!file.isSequential() && !file.seek(from)) return 0;
    const qint64 end = to < 0 ? -1 : to - from;
    // One buffer for the whole stretch: a line cut at its end moves to its start before the next read.
    std::vector<char> buffer(static_cast<std::size_t>(kChunk));
    qint64 buffer_start = from; // the buffer's place in the file
    qsizetype carried = 0;      // bytes of a line begun in the last read
    qint64 read = 0;
    while (end < 0 || read < end) {
        if (carried == static_cast<qsizetype>(buffer.size())) buffer.resize(buffer.size() * 2); // a long line
        qint64 want = static_cast<qint64>(buffer.size()) - carried;
        if (end >= 0) want = std::min(want, end - read);
        const qint64 got = file.read(buffer.data() + carried, want);
        if (got <= 0) break;
        if (copy && copy->write(buffer.data() + carried, got) != got) {
            copy_failed = true;
            return -1;
        }
        const qsizetype size = carried + static_cast<qsizetype>(got);
        qsizetype at = 0;
        // The byte-order mark of Windows editors is no part of the first line.
        if (from + read == 0 && size >= 3 && std::memcmp(buffer.data(), "\xEF\xBB\xBF", 3) == 0) at = 3;
        read += got;
        const bool last = end >= 0 && read >= end;
        while (at < size) {
            const char* p = buffer.data() + at;
            const auto* eol =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(size - at)));
            if (eol == nullptr && !last) break; // the line goes on in the next read
            const qsizetype length = eol != nullptr ? eol - p : size - at;
            if (!take(p, length, buffer_start + at)) return -1;
            at += length + 1;
        }
        at = std::min(at, size);
        carried = size - at;
        if (carried > 0) std::memmove(buffer.data(), buffer.data() + at, static_cast<std::size_t>(carried));
        buffer_start += at;
    }
    // A pipe's last line without a line end.
    if (carried > 0 && !take(buffer.data(), carried, buffer_start)) return -1;
    return read;
}

} // namespace

// The second half of a big file, indexed by a thread of its own: its records as the index keeps them (the
// file's bits left 0), their wall times, and its lines skipped, counted from its own first line.
struct TrafficLogIndex::Half {
    qint64 from = 0; // just after a line end
    BlockVector<std::uint64_t> where;
    BlockVector<std::int64_t> wall;
    TrafficLogSkips skips;
    bool failed = false; // the file could not be read again, or the memory ran out: read it in the first
    std::jthread worker;
};

std::unique_ptr<TrafficLogIndex::Half> TrafficLogIndex::start_second_half(QFile& file, qint64 end) {
    if (end < kSplitSize || std::thread::hardware_concurrency() < 2) return nullptr;
    // The half begins after the first line end past the middle.
    qint64 at = end / 2;
    QByteArray look(static_cast<qsizetype>(kBlock), Qt::Uninitialized);
    qint64 from = -1;
    while (from < 0 && at < end && at - end / 2 < kMostLineLook && file.seek(at)) {
        const qint64 got = file.read(look.data(), std::min<qint64>(kBlock, end - at));
        if (got <= 0) break;
        const auto eol = QByteArrayView(look.constData(), got).indexOf('\n');
        if (eol >= 0) from = at + eol + 1;
        at += got;
    }
    if (from <= 0 || from >= end) return nullptr;
    auto half = std::make_unique<Half>();
    half->from = from;
    half->worker = std::jthread([h = half.get(), path = file.fileName(), end] {
        try {
            QFile again(path);
            if (!again.open(QIODevice::ReadOnly) || again.size() < end) {
                h->failed = true;
                return;
            }
            TrafficRecord record;
            std::int64_t line_number = 0;
            bool copy_failed = false;
            const auto take_line = [&](const char* p, qsizetype length, qint64 offset) {
                ++line_number;
                if (parse_traffic_line_into(p, length, record, false)) {
                    h->where.push_back(packed(offset, record));
                    h->wall.push_back(record.wall_ms);
                } else {
                    count_skipped(h->skips, 0, line_number, p, length);
                }
                return true;
            };
            h->failed = read_lines(again, h->from, end, nullptr, take_line, copy_failed) != end - h->from;
        } catch (const std::bad_alloc&) {
            h->failed = true;
        }
        if (h->failed) {
            h->where.clear();
            h->wall.clear();
        }
    });
    return half;
}

// A file of the log as it is read again: the file itself, or the copy of a pipe.
struct TrafficLogIndex::Source {
    QFile file;
    std::unique_ptr<QTemporaryFile> copy;
    std::int64_t size = 0; // as far as it was indexed
    QFile& reader() { return copy ? *copy : file; }
};

TrafficLogIndex::TrafficLogIndex(const QStringList& paths, int writer_wait_ms, std::size_t most_records) {
    try {
        for (int file_index = 0; file_index < paths.size() && held_; ++file_index) {
            auto source = std::make_unique<Source>();
            QString why;
            if (file_index > static_cast<int>(kFileMask) ||
                !open_for_reading(source->file, paths[file_index], writer_wait_ms, why)) {
                unreadable.append(paths[file_index]);
                unreadable_why.append(
                    file_index > static_cast<int>(kFileMask) ? QStringLiteral("too many files") : why);
                sources_.push_back(nullptr);
                continue;
            }
            if (source->file.isSequential()) {
                source->copy = std::make_unique<QTemporaryFile>();
                if (!source->copy->open()) {
                    unreadable.append(paths[file_index]);
                    unreadable_why.append(QStringLiteral("no temporary file for a copy of the pipe: %1")
                                              .arg(source->copy->errorString()));
                    sources_.push_back(nullptr);
                    continue;
                }
            }
            Source& s = *source;
            sources_.push_back(std::move(source));
            index_file(file_index, s.file, s.copy.get(), most_records);
        }
    } catch (const std::bad_alloc&) {
        held_ = false;
    }
    if (!held_) {
        // What was indexed goes: the log is not played at all.
        where_.clear();
        play_step_.clear();
        play_base_.clear();
        play_far_.clear();
    }
}

TrafficLogIndex::~TrafficLogIndex() = default;

void TrafficLogIndex::index_file(int file_index, QFile& file, QTemporaryFile* copy,
                                 std::size_t most_records) {
    // As far as the file reached when it was opened: a log still being written does not hold the reader.
    const qint64 end = file.isSequential() ? -1 : file.size();
    // A big file's second half is indexed by a thread of its own meanwhile, and taken in after the first.
    std::unique_ptr<Half> second = copy == nullptr ? start_second_half(file, end) : nullptr;
    std::int64_t line_number = 0;
    TrafficRecord record;
    const auto take_line = [&](const char* p, qsizetype length, qint64 offset) {
        ++line_number;
        if (!parse_traffic_line_into(p, length, record, false)) {
            count_skipped(*this, file_index, line_number, p, length);
            return true;
        }
        if (where_.size() >= most_records) {
            held_ = false;
            return false;
        }
        add(record.wall_ms, packed(offset, record) | file_bits(file_index));
        return true;
    };
    bool copy_failed = false;
    qint64 read = read_lines(file, 0, second ? second->from : end, copy, take_line, copy_failed);
    if (second) second->worker.join();
    if (copy_failed) {
        unreadable.append(file.fileName());
        unreadable_why.append(
            QStringLiteral("the copy of the pipe is not written: %1").arg(copy->errorString()));
        return;
    }
    if (read < 0) return;
    if (second) {
        if (second->failed) { // not read there: read here
            const qint64 rest = read_lines(file, second->from, end, nullptr, take_line, copy_failed);
            read = rest < 0 ? -1 : second->from + rest;
        } else {
            read = take_half(*second, file_index, line_number, most_records) ? end : -1;
        }
        if (read < 0) return;
    }
    if (copy) copy->flush();
    sources_[static_cast<std::size_t>(file_index)]->size = read;
}

bool TrafficLogIndex::take_half(const Half& half, int file_index, std::int64_t lines_before,
                                std::size_t most_records) {
    for (std::size_t i = 0; i < half.where.size(); ++i) {
        if (where_.size() >= most_records) {
            held_ = false;
            return false;
        }
        add(half.wall[i], half.where[i] | file_bits(file_index));
    }
    if (half.skips.skipped > 0 && std::exchange(skipped, skipped + half.skips.skipped) == 0) {
        first_skipped_file = file_index;
        first_skipped_line = lines_before + half.skips.first_skipped_line;
        first_skipped_text = half.skips.first_skipped_text;
    }
    return true;
}

void TrafficLogIndex::add(std::int64_t wall_ms, std::uint64_t where) {
    std::int64_t play = 0;
    if (!where_.empty()) play = last_play_ms_ + std::max<std::int64_t>(0, wall_ms - last_wall_ms_);
    last_play_ms_ = play;
    const std::int64_t shift = wall_ms - play;
    if (shifts_.empty() || shifts_.back().second != shift) shifts_.emplace_back(where_.size(), shift);
    last_wall_ms_ = wall_ms;
    where_.push_back(where);
    const std::size_t i = where_.size() - 1;
    if ((i & ((std::size_t{1} << kPlayBlockBits) - 1)) == 0) play_base_.push_back(play);
    const std::int64_t step = play - play_base_.back();
    if (step < kFarStep) {
        play_step_.push_back(static_cast<std::uint32_t>(step));
    } else {
        play_step_.push_back(kFarStep);
        play_far_.emplace_back(i, play);
    }
}

std::int64_t TrafficLogIndex::play_ms(std::size_t i) const {
    const std::uint32_t step = play_step_[i];
    if (step != kFarStep) return play_base_[i >> kPlayBlockBits] + step;
    const auto far = std::lower_bound(play_far_.begin(), play_far_.end(), i,
                                      [](const auto& f, std::size_t index) { return f.first < index; });
    return far->second;
}

std::int64_t TrafficLogIndex::wall_ms(std::size_t i) const {
    const auto after = std::upper_bound(shifts_.begin(), shifts_.end(), i,
                                        [](std::size_t index, const auto& s) { return index < s.first; });
    return play_ms(i) + (after == shifts_.begin() ? 0 : std::prev(after)->second);
}

TrafficKind TrafficLogIndex::kind(std::size_t i) const {
    return static_cast<TrafficKind>((where_[i] >> kKindShift) & 3);
}

std::uint8_t TrafficLogIndex::address(std::size_t i) const {
    return static_cast<std::uint8_t>(where_[i] >> kAddressShift);
}

TrafficRecord TrafficLogIndex::record(std::size_t i) const {
    const int file_index = static_cast<int>((where_[i] >> kOffsetBits) & kFileMask);
    const QByteArrayView line = line_at(file_index, static_cast<std::int64_t>(where_[i] & kOffsetMask));
    TrafficRecord r;
    // The file changed under the index: a record that is no longer one plays as a request without bytes,
    // which no device answers.
    if (!parse_traffic_line_into(line.data(), line.size(), r)) r = TrafficRecord{};
    r.kind = kind(i);
    r.file = file_index;
    r.play_ms = play_ms(i);
    r.wall_ms = wall_ms(i);
    return r;
}

QByteArrayView TrafficLogIndex::line_at(int file_index, std::int64_t offset) const {
    Source& s = *sources_[static_cast<std::size_t>(file_index)];
    const auto line_in_block = [&]() -> std::optional<QByteArrayView> {
        if (block_file_ != file_index || offset < block_start_ || offset >= block_start_ + block_.size())
            return std::nullopt;
        const qsizetype from = static_cast<qsizetype>(offset - block_start_);
        const qsizetype eol = block_.indexOf('\n', from);
        if (eol >= 0) return QByteArrayView(block_.constData() + from, eol - from);
        // The file's last line without a line end.
        if (block_start_ + block_.size() >= s.size)
            return QByteArrayView(block_.constData() + from, block_.size() - from);
        return std::nullopt;
    };
    if (const auto line = line_in_block()) return *line;
    QFile& file = s.reader();
    qint64 length = kBlock;
    for (;;) {
        const qint64 want = std::min<qint64>(length, s.size - offset);
        block_file_ = -1;
        if (want <= 0 || !file.seek(offset)) return {};
        block_.resize(want);
        const qint64 got = file.read(block_.data(), want);
        block_.resize(std::max<qint64>(got, 0));
        block_file_ = file_index;
        block_start_ = offset;
        if (const auto line = line_in_block()) return *line;
        if (got < want) return {};
        length *= 2; // a line longer than a block
    }
}

} // namespace zenir

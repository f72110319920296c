#include "traffic_log_index.h"

#include "file_guard.h"

#include <algorithm>
#include <cstring>
#include <new>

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

} // namespace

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
    // One buffer for the whole file: a line cut at its end moves to its start before the next read.
    std::vector<char> buffer(static_cast<std::size_t>(kChunk));
    qint64 buffer_start = 0; // the buffer's place in the file
    qsizetype carried = 0;   // bytes of a line begun in the last read
    qint64 read = 0;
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
        add(record, static_cast<std::uint64_t>(offset), file_index);
        return true;
    };
    while (end < 0 || read < end) {
        if (carried == static_cast<qsizetype>(buffer.size())) buffer.resize(buffer.size() * 2); // a long line
        qint64 want = static_cast<qint64>(buffer.size()) - carried;
        if (end >= 0) want = std::min(want, end - read);
        const qint64 got = file.read(buffer.data() + carried, want);
        if (got <= 0) break;
        if (copy && copy->write(buffer.data() + carried, got) != got) {
            unreadable.append(file.fileName());
            unreadable_why.append(
                QStringLiteral("the copy of the pipe is not written: %1").arg(copy->errorString()));
            return;
        }
        const qsizetype size = carried + static_cast<qsizetype>(got);
        qsizetype from = 0;
        // The byte-order mark of Windows editors is no part of the first line.
        if (read == 0 && size >= 3 && std::memcmp(buffer.data(), "\xEF\xBB\xBF", 3) == 0) from = 3;
        read += got;
        const bool last = end >= 0 && read >= end;
        while (from < size) {
            const char* p = buffer.data() + from;
            const auto* eol =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(size - from)));
            if (eol == nullptr && !last) break; // the line goes on in the next read
            const qsizetype length = eol != nullptr ? eol - p : size - from;
            if (!take_line(p, length, buffer_start + from)) return;
            from += length + 1;
        }
        from = std::min(from, size);
        carried = size - from;
        if (carried > 0) std::memmove(buffer.data(), buffer.data() + from, static_cast<std::size_t>(carried));
        buffer_start += from;
    }
    // A pipe's last line without a line end.
    if (carried > 0 && !take_line(buffer.data(), carried, buffer_start)) return;
    if (copy) copy->flush();
    sources_[static_cast<std::size_t>(file_index)]->size = read;
}

void TrafficLogIndex::add(const TrafficRecord& r, std::uint64_t offset, int file_index) {
    std::int64_t play = 0;
    if (!where_.empty()) play = last_play_ms_ + std::max<std::int64_t>(0, r.wall_ms - last_wall_ms_);
    last_play_ms_ = play;
    const std::int64_t shift = r.wall_ms - play;
    if (shifts_.empty() || shifts_.back().second != shift) shifts_.emplace_back(where_.size(), shift);
    last_wall_ms_ = r.wall_ms;
    const std::uint8_t first_byte = r.bytes.isEmpty() ? 0 : static_cast<std::uint8_t>(r.bytes[0]);
    where_.push_back((offset & kOffsetMask) | (static_cast<std::uint64_t>(file_index) << kOffsetBits) |
                     (static_cast<std::uint64_t>(r.kind) << kKindShift) |
                     (static_cast<std::uint64_t>(first_byte) << kAddressShift));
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

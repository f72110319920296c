#pragma once
// A traffic log too big to hold in memory, read on demand: the files are read through once, and each
// traffic-log line leaves a few bytes in the index (where it stands, its kind, its frame's address and its
// play time); a record is read from its file again when it is asked for. A log of a gigabyte takes a hundred
// megabytes or so, whatever its records hold.
//
// A pipe or the standard input cannot be read again: it is copied to a temporary file as it is read, and the
// copy lives as long as the index.

#include "block_vector.h"
#include "traffic_log_reader.h"

#include <QFile>
#include <QTemporaryFile>
#include <cstdint>
#include <memory>
#include <vector>

namespace zenir {

class TrafficLogIndex : public TrafficRecords, public TrafficLogSkips {
public:
    // The most records a log may hold; a position takes 32 bits.
    static constexpr std::size_t kMostRecords = 0xFFFFFFFFu;

    // Reads the files in the order given, as read_traffic_logs does. A log whose index cannot be held (its
    // records are more than `most_records` or the memory runs out) leaves held() false.
    explicit TrafficLogIndex(const QStringList& paths, int writer_wait_ms = kPipeWriterWaitMs,
                             std::size_t most_records = kMostRecords);
    ~TrafficLogIndex() override;
    TrafficLogIndex(const TrafficLogIndex&) = delete;
    TrafficLogIndex& operator=(const TrafficLogIndex&) = delete;

    bool held() const { return held_; }

    std::size_t size() const override { return where_.size(); }
    std::int64_t wall_ms(std::size_t i) const override;
    std::int64_t play_ms(std::size_t i) const override;
    TrafficKind kind(std::size_t i) const override;
    std::uint8_t address(std::size_t i) const override;
    TrafficRecord record(std::size_t i) const override;

private:
    struct Source;
    struct Half;
    void index_file(int file_index, QFile& file, QTemporaryFile* copy, std::size_t most_records);
    // A file of `end` bytes big enough to be indexed in two halves at once: its second half, being indexed
    // (nullptr: the file is indexed in one go).
    static std::unique_ptr<Half> start_second_half(QFile& file, qint64 end);
    // Takes in the records of a second half indexed meanwhile, after the `lines_before` lines of the first.
    bool take_half(const Half& half, int file_index, std::int64_t lines_before, std::size_t most_records);
    // A record with its wall time and its place, kind and first byte packed as where_ keeps them.
    void add(std::int64_t wall_ms, std::uint64_t where);
    // The line at `offset` of file `file_index` (without its line end), through a block read ahead.
    QByteArrayView line_at(int file_index, std::int64_t offset) const;

    std::vector<std::unique_ptr<Source>> sources_;
    // Per record: offset in its file (40 bits), file (14), kind (2) and the frame's first byte (8).
    BlockVector<std::uint64_t> where_;
    // Play times: the first record's of each block of kPlayBlock records, and each record's step from it
    // (kFarStep: the record's own play time is in play_far_, by record).
    std::vector<std::int64_t> play_base_;
    BlockVector<std::uint32_t> play_step_;
    std::vector<std::pair<std::size_t, std::int64_t>> play_far_;
    std::int64_t last_play_ms_ = 0;
    // Wall time minus play time, from the record given on (it changes where the clock stepped back).
    std::vector<std::pair<std::size_t, std::int64_t>> shifts_;
    std::int64_t last_wall_ms_ = 0;
    bool held_ = true;

    mutable int block_file_ = -1;
    mutable std::int64_t block_start_ = 0;
    mutable QByteArray block_;
};

} // namespace zenir

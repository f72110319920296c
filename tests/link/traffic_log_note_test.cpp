// The note of the devices identified so far that begins every traffic log file: its text and its reading,
// and that the first file, each file begun by a roll-over and a file started afresh after its predecessor
// was deleted all begin with it, as the devices stand at that moment.
#include "identification_note.h"
#include "traffic_log.h"
#include "traffic_log_reader.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

std::int64_t local_ms(int s, int ms) {
    return QDateTime(QDate(2026, 12, 15), QTime(9, 0, s, ms)).toMSecsSinceEpoch();
}

// The devices noted at the start of a file, in order; the note lines are the file's first lines.
std::vector<IdentifiedDevice> noted(const QString& path) {
    std::vector<IdentifiedDevice> devices;
    for (const TrafficRecord& r : read_traffic_logs({path}).records) {
        if (r.kind != TrafficKind::Event) break;
        if (const auto d = parse_identification_note(r.text)) devices.push_back(*d);
    }
    return devices;
}

} // namespace

TEST(IdentificationNote, TextAndReading) {
    const IdentifiedDevice device{17, 10, 3};
    EXPECT_EQ(identification_note(device), QStringLiteral("Опознано ранее: ID=17, модель 10, ведомых 3"));
    EXPECT_EQ(parse_identification_note(identification_note(device)), device);
    EXPECT_EQ(parse_identification_note(identification_note({247, 255, 255})),
              (IdentifiedDevice{247, 255, 255}));
    // Other events of the log, and notes that do not hold a device, are no identification.
    for (const char* text :
         {"Связь с PLC-7:4001 потеряна, повтор соединения", "Опознано ранее: ID=0, модель 5, ведомых 0",
          "Опознано ранее: ID=248, модель 5, ведомых 0", "Опознано ранее: ID=1, модель 256, ведомых 0",
          "Опознано ранее: ID=1, модель 5, ведомых -1", "Опознано ранее: ID=1, модель 5",
          "Опознано ранее: ID=1, модель 5, ведомых 0 и ещё", "опознано ранее: ID=1, модель 5, ведомых 0",
          ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_identification_note(QString::fromUtf8(text)));
    }
}

TEST(TrafficLog, EveryFileBeginsWithTheDevicesIdentifiedSoFar) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traffic.log"));
    std::vector<IdentifiedDevice> identified;
    TrafficLog log;
    log.identified = [&] { return identified; };
    const std::vector<std::uint8_t> frame(10, 0xAA); // a request line of 57 bytes
    const auto lines = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            log.request(local_ms(0, i), frame.data(), 10);
        log.flush();
    };

    // Nothing identified when the log starts: no note, the first line is the first frame.
    ASSERT_TRUE(log.open(path, 400));
    lines(0, 2);
    EXPECT_TRUE(noted(path).empty());
    EXPECT_EQ(read_traffic_logs({path}).records.size(), 2u);

    // Each roll-over begins the new file with the devices as they stand then; the frames follow the note.
    identified = {{1, 5, 0}, {2, 10, 3}};
    lines(2, 6);
    EXPECT_EQ(noted(path), identified);
    // Seven lines fill 400 bytes: the eighth (number 7) began the file, after the note of its moment.
    const TrafficLogContents after = read_traffic_logs({path});
    ASSERT_EQ(after.records.size(), 3u);
    EXPECT_EQ(after.records[0].wall_ms, local_ms(0, 7));
    EXPECT_EQ(after.records[2].kind, TrafficKind::Request);
    EXPECT_EQ(after.records[2].wall_ms, local_ms(0, 7));
    identified = {{2, 10, 3}};
    lines(8, 4);
    EXPECT_EQ(noted(path), identified);
    EXPECT_EQ(noted(path + QStringLiteral(".1")), (std::vector<IdentifiedDevice>{{1, 5, 0}, {2, 10, 3}}));

    // A log opened while devices are identified (the monitor's button), and a file started afresh after the
    // old one was deleted, begin with the note too.
    log.close();
    const QString other = dir.filePath(QStringLiteral("other.log"));
    ASSERT_TRUE(log.open(other, 0));
    lines(20, 1);
    EXPECT_EQ(noted(other), identified);
    ASSERT_TRUE(QFile::remove(other));
    identified = {{3, 1, 0}};
    log.request(local_ms(5, 0), frame.data(), 10);
    log.flush();
    EXPECT_EQ(noted(other), identified);
    EXPECT_EQ(read_traffic_logs({other}).records.size(), 2u);
}

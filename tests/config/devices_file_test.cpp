// The "devices" file of the further panels: what a file holds when it is read with care, and writing it.

#include "devices_file.h"
#include "runtime_text.h"
#include "settings_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zenir {
namespace {

using Addresses = std::vector<std::uint8_t>;

struct ParseCase {
    const char* name;
    QByteArray file;
    Addresses addresses;
};

// A line counts if, without the blanks around it, it holds digits alone and a value from 1 to 247;
// 007 is 7, while +4 and 0x10 are skipped. Repeats are dropped before the limit of fifteen is
// applied, so the list that begins 1, 1 still reaches 15. The binary row gives its length, 6,
// because the NUL would otherwise end the text.
const ParseCase kParseCases[] = {
    {"empty", "", {}},
    {"crlf_lines", "2\r\n3\r\n10\r\n", {2, 3, 10}},
    {"lf_and_no_last_line_end", "7\n247", {7, 247}},
    {"blank_lines_and_blanks_around", "\r\n  5 \t\r\n\r\n\n 6\n", {5, 6}},
    {"junk_lines_skipped", "abc\n5x\n-3\n+4\n0x10\n1 2\n8\n", {8}},
    {"out_of_range_skipped", "0\n248\n999\n1000\n99999999999\n1\n", {1}},
    {"leading_zeros", "007\n00012\n", {7, 12}},
    {"duplicates_skipped_first_kept", "9\n4\n9\n4\n5\n", {9, 4, 5}},
    {"more_than_fifteen_cut",
     "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n17\n",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {"duplicates_do_not_count_to_fifteen",
     "1\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n16\n",
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {"binary_junk", QByteArray("\x00\xff\x01\n3\n", 6), {3}},
    {"byte_order_mark_of_notepad",
     "\xEF\xBB\xBF"
     "4\r\n5\r\n",
     {4, 5}},
};

class DevicesParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DevicesParse, ReadsTheAddressesItHolds) {
    EXPECT_EQ(parse_devices(GetParam().file), GetParam().addresses);
}

TEST(DevicesParseWithTheMainAddress, TheMainPanelsAddressIsSkippedAndDoesNotCount) {
    QByteArray file;
    for (int address = 1; address <= 17; ++address)
        file += QByteArray::number(address) + "\r\n";
    // Seventeen addresses less the main panel's 1 leave sixteen, and the limit of fifteen cuts the
    // last, so 2 to 16 remain.
    const Addresses two_to_sixteen{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(parse_devices(file, 1), two_to_sixteen);
    // The main address 5 and the second 1 are both dropped.
    EXPECT_EQ(parse_devices("1\r\n5\r\n1\r\n", 5), Addresses{1});
    EXPECT_EQ(parse_devices("5\r\n", 5), Addresses{});
}

INSTANTIATE_TEST_SUITE_P(Files, DevicesParse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DevicesFile, WritesOneAddressALineAndReadsItBack) {
    QTemporaryDir dir;
    const DevicesFile file(dir.filePath(kDevicesFileName));
    EXPECT_TRUE(file.read().empty()); // missing
    file.write({12, 3, 200});
    QFile raw(file.path());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_EQ(raw.readAll(), QByteArray("12\r\n3\r\n200\r\n"));
    raw.close();
    EXPECT_EQ(file.read(), (Addresses{12, 3, 200}));
    // An empty list must clear the three addresses written before instead of leaving the file
    // alone.
    file.write({});
    EXPECT_TRUE(file.read().empty());
}

TEST(DevicesFile, AHugeFileIsReadOnlyToItsLimitAndACutLineIsNotAnAddress) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kDevicesFileName);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    // Junk up to one byte before the limit, then "17": the limit cuts the line after its "1".
    QByteArray junk(64 * 1024 - 2, 'x');
    // A valid first line shows that the part within the limit is read. If the cut "1" were
    // accepted, the result would be {5, 1}.
    junk[0] = '5';
    junk[1] = '\n';
    raw.write(junk + "\n17\n" + QByteArray(1024 * 1024, '9'));
    raw.close();
    EXPECT_EQ(DevicesFile(path).read(), (Addresses{5}));
}

TEST(DevicesFile, AFileThatCannotBeWrittenThrows) {
    QTemporaryDir dir;
    // A folder in the file's place cannot be replaced by a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(kDevicesFileName));
    // write() reports the failure by an exception, so a caller has to catch it.
    EXPECT_THROW(DevicesFile(dir.filePath(kDevicesFileName)).write({1}), EInOutError);
}

TEST(DevicesFile, AWriteErrorNamesTheFileInTheProgramsLanguage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kDevicesFileName);
    ASSERT_TRUE(QDir(dir.path()).mkdir(kDevicesFileName));
    try {
        DevicesFile(path).write({1});
        ADD_FAILURE() << "written";
    } catch (const EInOutError& e) {
        // The path is part of the message, with the system's own separators.
        EXPECT_EQ(
            e.text(),
            QStringLiteral("Файл %1 не записан: нет доступа к файлу").arg(QDir::toNativeSeparators(path)));
    }
}

TEST(SettingsStore, DevicesLiveBesideConfigAndAStandInAddressLastsUntilConfigIsWritten) {
    QTemporaryDir dir;
    // The settings file has another name than "config" here: the devices file is found by the
    // folder, not by that name.
    SettingsStore store(dir.filePath(QStringLiteral("line2.cfg")));
    EXPECT_EQ(store.devices_file().path(), dir.filePath(kDevicesFileName));

    ConfigValues values;
    values.address = 7;
    values.line.port = QStringLiteral("COM3");
    store.write_config(values);
    // Replaces the address in what the store reads, not in the file, until write_config: 42 is
    // read while the file says 7, and after the write the store reads 9.
    store.stand_in_address(42);
    EXPECT_EQ(store.read_lines().address, 42);
    EXPECT_EQ(read_config_file(store.config_file()).address, 7); // the file is left as it is
    values.address = 9;
    store.write_config(values);
    EXPECT_EQ(store.read_lines().address, 9);
}

} // namespace
} // namespace zenir

// Reading "config" as the runtime reads it, writing it, and Load_settings putting it into use.

#include "config_fixture.h"
#include "line_tokens.h"
#include "runtime_text.h"
#include "settings_store.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <optional>

namespace zenir::test {
namespace {

// One row of the table. For a row with an error the test uses the file, the fields of the settings
// window and the line settings; dev_id, port, interval, status and port_notice are not looked at,
// because a failed load is checked against the fixture's starting values.
struct ReaderCase {
    const char* name;
    QByteArray file;
    const char* error; // runtime message, or nullptr when the file reads
    // The address in use, which can differ from address_field, the one the window shows: 300 gives
    // 44 here and 247 there.
    int dev_id;
    int address_field;
    const char* port;
    // Row in the fixture's port list, counted from 0 for COM1; -1 when no entry is selected.
    int port_index;
    BaudRate baud;
    Parity parity;
    StopBits stop;
    // The interval given to the poll timer. It can differ from timeout_field: 70000 runs the timer
    // at 4464 while the field shows 1500.
    int interval;
    int timeout_field;
    int splash_field;
    const char* status;
    bool port_notice;
};

// A clean file for comparison: every row that "reads exactly as the clean file" expects these values.
#define CLEAN 1, 1, "COM3", 1, BaudRate::br9600, Parity::paOdd, StopBits::sb2, 200, 200, 5
#define CLEAN_STATUS "ID=1, COM3, BR=9600, PA=Не четный, SB=2"
// A file that fails: nothing is put into use (no address, the port and the poll timer as they were), and the
// settings window shows what could be read: address field, port entry, line settings, time-out, splash.
#define FAILS(msg, field, entry, baud, parity, stop, timeout, splash)                                        \
    msg, 0, field, "COM1", entry, baud, parity, stop, 75, timeout, splash, "", false

// Numbers may be hexadecimal: $12C is 300. An address keeps its low byte, 300 - 256 = 44; where
// that byte is 0 or above 247 the field's value is used, so 0 gives 1, and 248 and 256 give 247.
// The time-out keeps 16 bits, 70000 - 65536 = 4464, and 0 becomes 50. A blank ends a number, so
// "200 ms" reads and "200ms" fails. An empty first line is skipped and the later lines move up one
// place: the splash time gets 1, the address gets COM3 and fails, and the port gets br9600, which
// is not listed.
const ReaderCase kReaderCases[] = {
    {"clean", "5\r\n1\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n200", nullptr, CLEAN, CLEAN_STATUS, false},
    {"blanks_lowercase_port_unit_after_blank",
     " 5 \r\n\t1\r\ncom3\r\n  br9600 \t\r\n\tpaOdd \r\n sb2\r\n200 ms", nullptr, CLEAN, CLEAN_STATUS, false},
    {"lone_lf", "5\n1\nCOM3\nbr9600\npaOdd\nsb2\n200\n", nullptr, CLEAN, CLEAN_STATUS, false},
    {"lines_after_seventh_ignored", "5\r\n1\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n200\r\nxyz\r\n", nullptr,
     CLEAN, CLEAN_STATUS, false},
    {"unit_directly_behind_digits", "5\r\n1\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n200ms",
     FAILS("Invalid numeric input", 1, 1, BaudRate::br9600, Parity::paOdd, StopBits::sb2, 100, 5)},
    {"bad_address_keeps_the_other_lines", "9\r\n17x\r\nCOM10\r\nbr1200\r\npaNone\r\nsb2\r\n700",
     FAILS("Invalid numeric input", 1, 2, BaudRate::br1200, Parity::paNone, StopBits::sb2, 700, 9)},
    {"empty_first_line_shifts_reading", "\r\n1\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n200",
     FAILS("Invalid numeric input", 1, -1, BaudRate::br19200, Parity::paEven, StopBits::sb1, 50, 1)},
    {"byte_order_mark",
     "\xEF\xBB\xBF"
     "5\r\n1\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n200",
     nullptr, CLEAN, CLEAN_STATUS, false},
    {"capital_speed_token", "5\r\n1\r\nCOM3\r\nBR9600\r\npaOdd\r\nsb2\r\n200", nullptr, 1, 1, "COM3", 1,
     BaudRate::br19200, Parity::paOdd, StopBits::sb2, 200, 200, 5, "ID=1, COM3, BR=, PA=Не четный, SB=2",
     false},
    {"address_300_keeps_low_byte", "5\r\n300\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n200", nullptr, 44, 247,
     "COM3", 1, BaudRate::br9600, Parity::paOdd, StopBits::sb2, 200, 200, 5,
     "ID=44, COM3, BR=9600, PA=Не четный, SB=2", false},
    {"address_0_is_never_polled", "5\r\n0\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n200", nullptr, CLEAN,
     CLEAN_STATUS, false},
    {"address_256_polls_as_the_field_shows", "5\r\n256\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n200", nullptr,
     247, 247, "COM3", 1, BaudRate::br9600, Parity::paOdd, StopBits::sb2, 200, 200, 5,
     "ID=247, COM3, BR=9600, PA=Не четный, SB=2", false},
    {"reserved_address_248", "5\r\n248\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n200", nullptr, 247, 247, "COM3",
     1, BaudRate::br9600, Parity::paOdd, StopBits::sb2, 200, 200, 5,
     "ID=247, COM3, BR=9600, PA=Не четный, SB=2", false},
    {"empty_file", "", nullptr, 1, 1, "COM1", 0, BaudRate::br19200, Parity::paEven, StopBits::sb1, 50, 50, 1,
     "ID=1, COM1, BR=, PA=, SB=", true},
    {"ctrl_z_ends_file", "5\r\n1\r\nCOM3\r\nbr9600\x1a\r\npaOdd\r\nsb2\r\n200", nullptr, 1, 1, "COM3", 1,
     BaudRate::br9600, Parity::paEven, StopBits::sb1, 50, 50, 5, "ID=1, COM3, BR=9600, PA=, SB=", false},
    {"missing_lines", "7\r\n9\r\ncom10", nullptr, 9, 9, "COM10", 2, BaudRate::br19200, Parity::paEven,
     StopBits::sb1, 50, 50, 7, "ID=9, COM10, BR=, PA=, SB=", false},
    {"hex_numbers", "$A\r\n0x10\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n$12C", nullptr, 16, 16, "COM3", 1,
     BaudRate::br9600, Parity::paOdd, StopBits::sb2, 300, 300, 10, "ID=16, COM3, BR=9600, PA=Не четный, SB=2",
     false},
    {"timeout_above_the_field_is_taken_as_is", "5\r\n1\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n70000", nullptr,
     1, 1, "COM3", 1, BaudRate::br9600, Parity::paOdd, StopBits::sb2, 4464, 1500, 5, CLEAN_STATUS, false},
    {"negative_splash_and_zero_timeout", "-1\r\n1\r\nCOM3\r\nbr9600\r\npaOdd\r\nsb2\r\n0", nullptr, 1, 1,
     "COM3", 1, BaudRate::br9600, Parity::paOdd, StopBits::sb2, 50, 50, 15, CLEAN_STATUS, false},
    {"port_with_blank_is_not_listed", "5\r\n1\r\n COM3\r\nbr9600\r\npaOdd\r\nsb2\r\n200", nullptr, 1, 1,
     "COM1", 0, BaudRate::br9600, Parity::paOdd, StopBits::sb2, 200, 200, 5,
     "ID=1, COM1, BR=9600, PA=Не четный, SB=2", true},
};

class ReaderTable : public ConfigFixture, public ::testing::WithParamInterface<ReaderCase> {};

// Runs one row: a row with an error checks that Load_settings throws and applies nothing, the
// others check that one set of values reaches the link state, key queue, port, timer, window and
// status line.
TEST_P(ReaderTable, LoadSettingsReadsAsTheRuntime) {
    const ReaderCase& c = GetParam();
    write_file(c.file);
    if (c.error) {
        // Caught by hand because the message text is compared as well as the type.
        try {
            Load_settings(targets);
            FAIL() << "no error";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.error));
        }
        // Nothing read is applied, the status line is not shown and the file stays as it was.
        EXPECT_EQ(state.dev_id, 0);
        EXPECT_EQ(port.line().port, QStringLiteral("COM1"));
        // 75 is the fixture's starting value, so the callback for the poll timer was not used.
        EXPECT_EQ(interval, 75);
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(file_bytes(), c.file);
        // The settings window shows what could be read, so that "Применить" keeps it.
        EXPECT_EQ(dialog.address_field->value(), c.address_field);
        EXPECT_EQ(dialog.port_list->currentIndex(), c.port_index);
        // The lists hold their entries in the order of the enums, so a value cast to int is its
        // row.
        EXPECT_EQ(dialog.speed_list->currentIndex(), static_cast<int>(c.baud));
        EXPECT_EQ(dialog.parity_list->currentIndex(), static_cast<int>(c.parity));
        EXPECT_EQ(dialog.stop_bits_list->currentIndex(), static_cast<int>(c.stop));
        EXPECT_EQ(dialog.timeout_ms_field->value(), c.timeout_field);
        EXPECT_EQ(dialog.splash_s_field->value(), c.splash_field);
        return;
    }
    Load_settings(targets);
    EXPECT_EQ(state.dev_id, c.dev_id);
    EXPECT_EQ(keys.next_dev_id(), c.dev_id);
    EXPECT_EQ(dialog.address_field->value(), c.address_field);
    EXPECT_EQ(port.line().port, QString::fromUtf8(c.port));
    EXPECT_EQ(dialog.port_list->currentIndex(), c.port_index);
    EXPECT_EQ(port.line().baud, c.baud);
    EXPECT_EQ(port.line().parity, c.parity);
    EXPECT_EQ(port.line().stop_bits, c.stop);
    EXPECT_EQ(targets.in_use.config.line, port.line());
    EXPECT_EQ(dialog.speed_list->currentIndex(), static_cast<int>(c.baud));
    EXPECT_EQ(dialog.parity_list->currentIndex(), static_cast<int>(c.parity));
    EXPECT_EQ(dialog.stop_bits_list->currentIndex(), static_cast<int>(c.stop));
    EXPECT_EQ(interval, c.interval);
    EXPECT_EQ(dialog.timeout_ms_field->value(), c.timeout_field);
    EXPECT_EQ(dialog.splash_s_field->value(), c.splash_field);
    EXPECT_EQ(state.status_text, QString::fromUtf8(c.status));
    EXPECT_EQ(boxes.notices.size(), c.port_notice ? 1U : 0U);
    ASSERT_FALSE(events.empty());
    // Last of all events: the status line is shown after the timer has its interval and after a
    // port notice, if there is one.
    EXPECT_EQ(events.back(), "status line " + std::string(c.status));
    EXPECT_EQ(file_bytes(), c.file); // reading never rewrites
}

INSTANTIATE_TEST_SUITE_P(Config, ReaderTable, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Decimal input is held to the signed 32-bit range, while hexadecimal input may fill all 32 bits:
// $FFFFFFFF is -1, but 2147483648 and the 33-bit $100000000 give no value. A sign may stand before
// $, as in -$10 for -16, and a prefix or sign with no digits is no number.
TEST(RuntimeConversion, SignDecimalAndHexWithin32Bits) {
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"+5", 5},
        {"-5", -5},
        {"$ff", 255},
        {"0x1A", 26},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"$100000000", std::nullopt},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"+", std::nullopt},
        {"1.5", std::nullopt},
        {"0x", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(runtime_str_to_int(QString::fromLatin1(text)), expected) << text;
}

TEST(ConfigWriter, SixCrLfAndDigitsAtTheEnd) {
    ConfigValues v;
    v.splash = 12;
    v.address = 247;
    v.line.port = QStringLiteral("COM10");
    v.line.baud = BaudRate::br115200;
    v.line.parity = Parity::paOdd;
    v.line.stop_bits = StopBits::sb2;
    v.timeout = 1500;
    const QByteArray bytes = format_config(v);
    EXPECT_EQ(bytes, QByteArray("12\r\n247\r\nCOM10\r\nbr115200\r\npaOdd\r\nsb2\r\n1500"));
    // Seven values need six line ends, since the time-out closes the file without one. Both counts
    // being 6 shows that no LF stands without its CR.
    EXPECT_EQ(bytes.count("\r\n"), 6);
    EXPECT_EQ(bytes.count('\n'), 6);
}

// Walks through the speeds and lets the remainders of i pick parity and stop bits. For i = 4 the
// values are splash 5, address 204, parity 1, stop bits 0 and time-out 450.
TEST(ConfigWriter, EveryTokenReadsBack) {
    for (int i = 0; i <= static_cast<int>(BaudRate::br256000); ++i) {
        ConfigValues v;
        v.line.baud = static_cast<BaudRate>(i);
        v.line.parity = static_cast<Parity>(i % 3);
        v.line.stop_bits = static_cast<StopBits>(i % 2);
        v.line.port = QStringLiteral("COM3");
        v.splash = i + 1;
        v.address = 200 + i;
        v.timeout = 50 + 100 * i;
        // parse_config leaves speed, parity and stop bits as tokens, which the three token
        // functions turn into enums; the numbers come back converted.
        const ConfigLines back = parse_config(format_config(v));
        EXPECT_EQ(speed_from_token(back.speed), v.line.baud);
        EXPECT_EQ(parity_from_token(back.parity), v.line.parity);
        EXPECT_EQ(stop_bits_from_token(back.stop_bits), v.line.stop_bits);
        EXPECT_EQ(back.port, v.line.port);
        EXPECT_EQ(back.splash, v.splash);
        EXPECT_EQ(back.address, v.address);
        EXPECT_EQ(back.timeout, v.timeout);
    }
}

TEST(LineTokens, OddParityEntryAndStatusTextDiffer) {
    // Two spellings are kept for odd parity: one word in the list of the window, two words in the
    // status line. They must not be merged.
    EXPECT_EQ(parity_entries().at(2), QStringLiteral("Нечетный"));
    EXPECT_EQ(parity_text(Parity::paOdd), QStringLiteral("Не четный"));
    EXPECT_EQ(speed_entries().size(), 11);
    // An unlisted speed and a token in the wrong case give no value. BR9600 in the table above is
    // such a token: the speed is then br19200 and the status line has nothing after "BR=".
    EXPECT_FALSE(speed_from_token(QStringLiteral("br56000")));
    EXPECT_FALSE(parity_from_token(QStringLiteral("paodd")));
}

using LoadSettings = ConfigFixture;

TEST_F(LoadSettings, MissingFileWritesDefaultsAndSaysSo) {
    // The default file takes its splash time from the window, so this 5 must be set before the
    // load and returns as the first line.
    dialog.splash_s_field->setValue(5);
    Load_settings(targets);
    EXPECT_EQ(file_bytes(), QByteArray("5\r\n1\r\nCOM1\r\nbr19200\r\npaEven\r\nsb1\r\n100"));
    EXPECT_EQ(state.dev_id, 1);
    EXPECT_EQ(keys.next_dev_id(), 1);
    EXPECT_EQ(port.line().port, QStringLiteral("COM1"));
    EXPECT_EQ(interval, 100);
    EXPECT_EQ(state.status_text, QStringLiteral("ID=1, COM1, BR=19200, PA=Четный, SB=1"));
    ASSERT_EQ(boxes.notices.size(), 1U);
    EXPECT_EQ(boxes.notices[0], kNoConfigText);
    // The order matters: the timer has its default interval before the notice appears, and the
    // status line comes after it.
    EXPECT_EQ(events, (Events{"interval 100", "notice Внимание!",
                              "status line ID=1, COM1, BR=19200, PA=Четный, SB=1"}));
}

TEST_F(LoadSettings, UnknownPortTakesFirstEntryAndWarnsBeforeTheStatusLine) {
    // COM7 is not among the fixture's ports, and unlike the adapter names in the next test it is
    // not kept: the first entry replaces it.
    write_file("5\r\n3\r\nCOM7\r\nbr9600\r\npaEven\r\nsb1\r\n100");
    Load_settings(targets);
    EXPECT_EQ(port.line().port, QStringLiteral("COM1"));
    EXPECT_EQ(dialog.port_list->currentIndex(), 0);
    EXPECT_EQ(state.status_text, QStringLiteral("ID=3, COM1, BR=9600, PA=Четный, SB=1"));
    ASSERT_EQ(boxes.notices.size(), 1U);
    EXPECT_EQ(boxes.notices[0], kUnknownPortText);
    EXPECT_EQ(events, (Events{"interval 100", "notice Внимание",
                              "status line ID=3, COM1, BR=9600, PA=Четный, SB=1"}));
}

// Names of this kind are kept, in upper case, although the list has no such entry: the list shows
// the name with no row selected, and the notice differs from the one for COM7.
TEST_F(LoadSettings, UnpluggedAdapterPortStaysNamedAndIsAwaited) {
    for (const char* named : {"ttyUSB3", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"}) {
        const QString upper = QString::fromLatin1(named).toUpper();
        // Both names run in one fixture, so the notice of the first must go before the second is
        // counted.
        boxes.notices.clear();
        write_file(QStringLiteral("5\r\n3\r\n%1\r\nbr9600\r\npaEven\r\nsb1\r\n100").arg(named).toLatin1());
        Load_settings(targets);
        EXPECT_EQ(port.line().port, upper);
        EXPECT_EQ(dialog.port_list->currentIndex(), -1) << named;
        EXPECT_EQ(dialog.port_list->currentText(), upper);
        EXPECT_EQ(state.status_text, QStringLiteral("ID=3, %1, BR=9600, PA=Четный, SB=1").arg(upper));
        ASSERT_EQ(boxes.notices.size(), 1U);
        EXPECT_EQ(boxes.notices[0], kAwaitedPortText.arg(upper));
    }
}

TEST_F(LoadSettings, FileErrorsCarryTheRuntimeMessage) {
    // "config" that cannot be read (here a folder of that name).
    ASSERT_TRUE(QDir(dir.path()).mkdir(kConfigFileName));
    try {
        Load_settings(targets);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.text(), io_msg::kAccessDenied);
    }
    // Missing "config" in a program directory where it cannot be created.
    store.set_config_file(dir.path() + QStringLiteral("/no-such-dir/config"));
    try {
        Load_settings(targets);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.text(), io_msg::kAccessDenied);
    }
    // Checked once for both failures: neither one set the timer, showed a notice or reached the
    // status line.
    EXPECT_TRUE(events.empty());
}

// The store reads the settings of a "config" that holds more than its seven lines (the rest is not read) and
// writes the seven lines back exactly; the recent network entries travel in the same value.
TEST(SettingsStore, RoundTripOfAConfigWithMoreThanSevenLines) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(kConfigFileName));
    const QByteArray seven("9\r\n17\r\nCOM3\r\nbr57600\r\npaNone\r\nsb2\r\n250");
    {
        // The inner block closes the file, so its bytes are written out before the store reads it.
        QFile f(store.config_file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(seven + "\r\nfilter=0\r\n42\r\n");
    }
    EXPECT_TRUE(store.remember_link(QStringLiteral("TCP:127.0.0.1:5020")).isEmpty());
    const QStringList ports{QStringLiteral("COM1"), QStringLiteral("COM3")};

    const Settings read = store.read(ports);
    EXPECT_EQ(format_config(read.config), seven);
    EXPECT_EQ(read.config.line.baud, BaudRate::br57600);
    EXPECT_EQ(read.config.timeout, 250);
    EXPECT_TRUE(read.filter); // never stored: on at every start
    EXPECT_EQ(read.recent_links, QStringList{QStringLiteral("TCP:127.0.0.1:5020")});

    // Writing replaces the whole file, so the two extra lines are gone afterwards.
    store.write_config(read.config);
    QFile f(store.config_file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), seven);
    const Settings again = store.read(ports);
    EXPECT_EQ(format_config(again.config), seven);
    // The recent entries survive the rewrite although "config" now holds just the seven lines, so
    // they are stored apart from it.
    EXPECT_EQ(again.recent_links, read.recent_links);
}

} // namespace
} // namespace zenir::test

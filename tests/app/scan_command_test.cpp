// zenir-screen --scan: the plan taken from the options and "config", and the program's output against
// zenir-sim as a table of cases.
#include "scan_command.h"
#include "scan_progress_line.h"
#include "sim_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zenir;

namespace {

// Replaces whatever the file held. The ASSERT makes the function return void and, on failure,
// leaves only this helper: the calling test runs on with a recorded failure. The bytes reach the
// disk when f closes at the end of the scope.
void write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An exit_code of -1 stands for a run with no usable exit code: it never started, crashed, or was
// killed after the time limit.
struct Output {
    int exit_code = -1;
    QString out, err;
};

// A run of the program in `dir` with `args` and `extra_ports` listed; several runs can go on at once.
class ProgramRun {
public:
    // Only starts the program, without waiting for it. Directory and environment have to be set
    // before start(), as a running process no longer takes them over.
    ProgramRun(const QString& dir, const QStringList& args, const QString& extra_ports) {
        program_.setWorkingDirectory(dir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZENIR_EXTRA_PORTS"), extra_ports);
        program_.setProcessEnvironment(env);
        // The full path picks the copy that the test put into `dir`. A start that fails is not
        // reported here; it shows as exit code -1 from finish().
        program_.start(QDir(dir).filePath(QStringLiteral("zenir-screen")), args);
    }

    // Waits for the program to end; its output with the reply times blanked out ("N ms" -> "* ms").
    Output finish() {
        // Meant to be called once per run: waitForFinished returns false for a process that is no
        // longer running, so a second call would return the empty -1 result.
        Output o;
        if (!program_.waitForFinished(120000)) {
            program_.kill();
            // After the kill the process is waited for again, so that it has ended before its
            // QProcess is destroyed. What it had printed is dropped.
            program_.waitForFinished(5000);
            return o;
        }
        // exitCode() means something only after a normal exit, so a crash is mapped to -1 and
        // cannot pass for an expected code.
        o.exit_code = program_.exitStatus() == QProcess::NormalExit ? program_.exitCode() : -1;
        o.out = QString::fromUtf8(program_.readAllStandardOutput());
        // The leading comma ties the pattern to the last field of a device line: "slaves 0, 12 ms"
        // becomes "slaves 0, * ms". Standard error is left as it is.
        o.out.replace(QRegularExpression(QStringLiteral(", \\d+ ms")), QStringLiteral(", * ms"));
        o.err = QString::fromUtf8(program_.readAllStandardError());
        return o;
    }

private:
    QProcess program_;
};

// Blocks until the program has ended, so calls made in a row never overlap. Tests that want
// overlapping runs hold ProgramRun objects themselves.
Output run_program(const QString& dir, const QStringList& args, const QString& extra_ports) {
    return ProgramRun(dir, args, extra_ports).finish();
}

} // namespace

TEST(ScanCommand, PlanFromTheOptionsAndTheLineInUse) {
    const LineSettings in_use{.port = QStringLiteral("COM2"),
                              .baud = BaudRate::br9600,
                              .parity = Parity::paOdd,
                              .stop_bits = StopBits::sb2};
    // An empty port, speed list or parity list stands for an option that was not given, which the
    // plan has to fill from the line in use.
    auto options = [](const char* port, std::vector<BaudRate> speeds, std::vector<Parity> parities, int first,
                      int last) {
        ScanOptions o;
        o.requested = true;
        o.port = QString::fromLatin1(port);
        o.speeds = std::move(speeds);
        o.parities = std::move(parities);
        o.first_address = first;
        o.last_address = last;
        return o;
    };
    struct Case {
        ScanOptions options;
        const char* lines; // speed and framing of each line setting tried
        const char* port;
    };
    // In the first case the plan is the line in use itself: 9600, odd, two stop bits, hence "9600
    // 8O2". In the others only the given parts change, in the order given. The stop bits have no
    // option here, so even COM7 is tried with the 2 of the line in use.
    const Case cases[] = {
        {options("", {}, {}, 1, 247), "9600 8O2", "COM2"},
        {options("COM7", {BaudRate::br19200, BaudRate::br115200}, {Parity::paEven}, 5, 9),
         "19200 8E2, 115200 8E2", "COM7"},
        {options("", {}, {Parity::paEven, Parity::paNone, Parity::paOdd}, 17, 17),
         "9600 8E2, 9600 8N2, 9600 8O2", "COM2"},
    };
    for (const auto& c : cases) {
        const ScanPlan plan = scan_plan_for(c.options, in_use);
        QStringList lines;
        for (const auto& l : plan.lines)
            lines << QString::number(baud_value(l.baud)) + QLatin1Char(' ') +
                         framing_text(l.parity, plan.stop_bits);
        EXPECT_EQ(lines.join(QStringLiteral(", ")), QLatin1String(c.lines));
        EXPECT_EQ(plan.port, QLatin1String(c.port));
        EXPECT_EQ(plan.first_address, c.options.first_address);
        EXPECT_EQ(plan.last_address, c.options.last_address);
        EXPECT_TRUE(plan.line_settings_apply);
    }
}

// The progress on a terminal: one line, each text written over the last, wiped at the end; none elsewhere.
TEST(ScanCommand, ProgressIsOneLineWrittenOverAndWipedOnATerminalOnly) {
    ScanPlan serial;
    ScanProgress p;
    p.line = {BaudRate::br19200, Parity::paEven};
    // 244001 ms is just over 244 s. It is rounded up to 245 s and shown as 4:05, since 4:04 would
    // be too little for an "at most".
    p.address = 17, p.asked = 35, p.total = 247, p.found = 2, p.ms_left = 244001;
    EXPECT_EQ(scan_progress_text(p, serial),
              QStringLiteral("19200 8E1: address 17, 35 of 247 asked, 2 found, at most 4:05 left"));
    // The progress still carries a speed and parity, but with line_settings_apply off the text
    // must leave them out.
    ScanPlan network = serial;
    network.line_settings_apply = false;
    EXPECT_EQ(scan_progress_text(p, network),
              QStringLiteral("address 17, 35 of 247 asked, 2 found, at most 4:05 left"));
    for (const bool terminal : {true, false}) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        // A temporary file is no terminal, so the flag passed in, not the stream, decides whether
        // anything is written.
        ScanProgressLine line(file, terminal);
        line.show(QStringLiteral("abcdef"));
        line.show(QStringLiteral("xyz"));
        line.clear();
        // The second clear must write nothing, because the line is already empty.
        line.clear();
        // C requires a reposition between writing and reading the same stream; rewind also flushes
        // what is still buffered.
        std::rewind(file);
        char text[64] = {};
        // fread returns the number of characters read, which is where the terminator goes; reading
        // at most 63 keeps that index inside the array.
        text[std::fread(text, 1, sizeof text - 1, file)] = 0;
        std::fclose(file);
        // "xyz" is padded with three spaces to cover the rest of "abcdef". The wipe then needs
        // only three spaces, the width of the last text, and returns the cursor to the start.
        EXPECT_STREQ(text, terminal ? "\rabcdef\rxyz   \r   \r" : "");
    }
}

TEST(ScanCommand, LineInUseComesFromConfigOrTheDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config"));
    const QStringList ports{QStringLiteral("COM1"), QStringLiteral("COM4")};
    // No "config" exists yet, so the first listed port is taken, with 19200 and even parity.
    const LineSettings missing = line_in_use(path, ports);
    EXPECT_EQ(missing.port, QStringLiteral("COM1"));
    EXPECT_EQ(missing.baud, BaudRate::br19200);
    EXPECT_EQ(missing.parity, Parity::paEven);

    // Each value differs from the result without a file, so none can pass by falling back. The
    // port is matched without regard to case and returned in the spelling of the list: "com4"
    // gives "COM4".
    write_file(path, "5\r\n3\r\ncom4\r\nbr115200\r\npaNone\r\nsb2\r\n100");
    const LineSettings read = line_in_use(path, ports);
    EXPECT_EQ(read.port, QStringLiteral("COM4"));
    EXPECT_EQ(read.baud, BaudRate::br115200);
    EXPECT_EQ(read.parity, Parity::paNone);
    EXPECT_EQ(read.stop_bits, StopBits::sb2);
}

TEST(ScanCommand, OutputAgainstTheSimulator) {
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    const QString line = dir.filePath(QStringLiteral("line"));
    const QString real_line = dir.filePath(QStringLiteral("real"));
    // This simulator has no --line-setting and is found at 19200 8E1 as well as at 9600 8O1 below.
    // --persist keeps it serving although each case opens the line anew.
    sim::SimProcess two({"--model", "5", "--address", "17", "--slaves", "2", "--second-address", "3",
                         "--second-model", "10", "--static", "--persist"},
                        5000ms, line.toStdString());
    // Tied to 38400 with even parity, so the case that tries 19200 and 57600 on this line ends
    // with "0 found".
    sim::SimProcess at_38400({"--model", "1", "--address", "9", "--line-setting", "38400,E", "--persist"},
                             5000ms, real_line.toStdString());
    // A copy of the program beside a "config" that names the real line (listed as a port): a scan without
    // --port scans that line with the speed and parity of the file.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZENIR_SCREEN_PATH), dir.filePath(QStringLiteral("zenir-screen"))));
    write_file(dir.filePath(QStringLiteral("config")),
               QStringLiteral("1\r\n1\r\n%1\r\nbr38400\r\npaEven\r\nsb1\r\n100").arg(real_line).toUtf8());

    // Differs from "config" in port, speed and parity, so "9600 8O1" in the output can only come
    // from this file. The range 1-5 of that case leaves out address 17.
    write_file(dir.filePath(QStringLiteral("other.cfg")),
               QStringLiteral("1\r\n1\r\n%1\r\nbr9600\r\npaOdd\r\nsb1\r\n100").arg(line).toUtf8());
    const QString wait = QStringLiteral("--wait=400");
    // Never created, so opening it as a port has to fail.
    const QString nothing = dir.filePath(QStringLiteral("nothing"));
    struct Case {
        QStringList args;
        int exit_code;
        const char* out;
        const char* err;
    };
    // The exit codes told apart: 0 for a completed scan, even one that finds nothing, 1 for a port
    // that cannot be opened, 2 for a bad option value.
    const Case cases[] = {
        {{QStringLiteral("--scan"), QStringLiteral("--port"), line, QStringLiteral("--speeds=19200"),
          QStringLiteral("--addresses"), QStringLiteral("1-20"), wait},
         0,
         "address 3: model 10 (ЗЕНИР - Эвран), 19200 8E1, slaves 0, * ms\n"
         "address 17: model 5 (ЗЕНИР - Тарлон 2), 19200 8E1, slaves 2, * ms\n"
         "2 found\n",
         ""},
        {{QStringLiteral("--scan"), QStringLiteral("--addresses"), QStringLiteral("8-10"), wait},
         0,
         "address 9: model 1 (ЗЕНИР - Тарлон), 38400 8E1, slaves 0, * ms\n1 found\n",
         ""},
        // The settings file named with --config: the two devices' line at its speed.
        {{QStringLiteral("--scan"), QStringLiteral("--config"), QStringLiteral("other.cfg"),
          QStringLiteral("--addresses"), QStringLiteral("1-5"), wait},
         0,
         "address 3: model 10 (ЗЕНИР - Эвран), 9600 8O1, slaves 0, * ms\n1 found\n",
         ""},
        {{QStringLiteral("--scan"), QStringLiteral("--speeds"), QStringLiteral("19200,57600"),
          QStringLiteral("--addresses"), QStringLiteral("9"), wait},
         0,
         "0 found\n",
         ""},
        // The port that cannot be opened is named.
        {{QStringLiteral("--scan"), QStringLiteral("--port"), nothing, wait},
         1,
         "",
         "zenir-screen: {nothing}: Попытка открыть несуществующий COM-порт.\n"},
        {{QStringLiteral("--scan"), QStringLiteral("--speeds"), QStringLiteral("300")},
         2,
         "",
         "zenir-screen: bad value for --speeds: '300' (all, or speeds of 1200..256000 separated by "
         "commas)\nTry 'zenir-screen --help' for more information.\n"},
    };
    // One run after another, because several cases use the same line.
    for (const auto& c : cases) {
        const Output o = run_program(dir.path(), c.args, real_line + QLatin1Char(':') + line);
        const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(o.exit_code, c.exit_code) << what;
        EXPECT_EQ(o.out.toStdString(), c.out) << what;
        // The path lies in a temporary directory and is known only at run time, so the table holds
        // a placeholder for it.
        EXPECT_EQ(o.err, QString::fromUtf8(c.err).replace(QStringLiteral("{nothing}"), nothing)) << what;
    }
}

TEST(ScanCommand, NetworkLinksAreAskedOverTheAddressesOnly) {
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZENIR_SCREEN_PATH), dir.filePath(QStringLiteral("zenir-screen"))));
    // Each kind of link has a simulator of its own, so both scans run at once: most of a scan is waiting for
    // the addresses that do not answer.
    const char* const kinds[] = {"--tcp", "--mbtcp"};
    // Declared before `runs` and therefore destroyed after it: no simulator goes away while a
    // program may still be talking to it.
    std::vector<std::unique_ptr<sim::SimProcess>> sims;
    // Held by pointer because a QProcess can be neither copied nor moved.
    std::vector<std::unique_ptr<ProgramRun>> runs;
    for (const char* kind : kinds) {
        // Port 0 leaves the choice of a free port to the system; port() then gives the entry
        // passed to --port below.
        sims.push_back(std::make_unique<sim::SimProcess>(
            std::vector<std::string>{kind, "0", "--model", "5", "--address", "17", "--second-address", "3",
                                     "--second-model", "10", "--static", "--persist"}));
        // Speeds and parities of the command line do not apply to a gateway's line: each address once.
        runs.push_back(std::make_unique<ProgramRun>(
            dir.path(),
            QStringList{QStringLiteral("--scan"), QStringLiteral("--port"),
                        QString::fromStdString(sims.back()->port()), QStringLiteral("--speeds=all"),
                        QStringLiteral("--parity=all"), QStringLiteral("--addresses"), QStringLiteral("1-20"),
                        QStringLiteral("--wait=400")},
            QString()));
    }
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const char* kind = kinds[i];
        const QString entry = QString::fromStdString(sims[i]->port());
        // Waiting for the first run does not hold up the second, which has been going since it was
        // constructed.
        const Output o = runs[i]->finish();
        EXPECT_EQ(o.exit_code, 0) << kind;
        // For a network link the entry itself stands where a serial scan prints speed and framing;
        // arg() fills both places of %1.
        EXPECT_EQ(o.out, QStringLiteral("address 3: model 10 (ЗЕНИР - Эвран), %1, slaves 0, * ms\n"
                                        "address 17: model 5 (ЗЕНИР - Тарлон 2), %1, slaves 0, * ms\n"
                                        "2 found\n")
                             .arg(entry))
            << kind << " " << o.out.toStdString() << o.err.toStdString();
        EXPECT_TRUE(o.err.isEmpty()) << o.err.toStdString();
    }
}

// A network entry that cannot connect is a port that cannot be opened: the reason, and exit code 1.
TEST(ScanCommand, NetworkEntryThatCannotConnectIsReportedAndExitsWithOne) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZENIR_SCREEN_PATH), dir.filePath(QStringLiteral("zenir-screen"))));
    // Borrows a free port number from the system and gives it back, so nothing should be listening
    // there. The number must be read before close(), after which serverPort() is 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    struct Case {
        QString entry;
        QString reason; // what standard error says after the entry
    };
    // The first two fail on connecting, the third already on the name lookup, as the top-level
    // domain "invalid" is reserved and does not resolve.
    const Case cases[] = {
        {QStringLiteral("TCP:") + endpoint, QStringLiteral("Нет соединения с ") + endpoint},
        {QStringLiteral("MBTCP:") + endpoint, QStringLiteral("Нет соединения с ") + endpoint},
        {QStringLiteral("TCP:NO-SUCH-HOST.INVALID:502"),
         QStringLiteral("Узел NO-SUCH-HOST.INVALID не найден")},
    };
    for (const Case& c : cases) {
        const Output o = run_program(dir.path(),
                                     {QStringLiteral("--scan"), QStringLiteral("--port"), c.entry,
                                      QStringLiteral("--addresses"), QStringLiteral("1-3")},
                                     {});
        EXPECT_EQ(o.exit_code, 1) << c.entry.toStdString();
        EXPECT_EQ(o.out, QString()) << c.entry.toStdString();
        // Both values go in with one arg() call, so a percent sign inside the entry would not be
        // taken for a placeholder.
        EXPECT_EQ(o.err, QStringLiteral("zenir-screen: %1: %2.\n").arg(c.entry, c.reason));
    }
}

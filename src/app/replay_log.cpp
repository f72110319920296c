/*
 * Reads the traffic logs of a replay and puts into words what the operator is told about them.
 * read_replay_log gathers the warnings and status texts without printing; report_replay_log then
 * prints them and decides whether the replay can go on. Only after it returns true is
 * make_replay_player called for a log in use, as it dereferences the index. The remaining
 * functions work out and name the devices that get no panel.
 */
#include "replay_log.h"

#include "line_panels.h"

#include <QFileInfo>

namespace zenir {

ReplayLog read_replay_log(const QStringList& files) {
    ReplayLog log;
    log.index = std::make_unique<TrafficLogIndex>(files);
    const TrafficLogSkips& c = *log.index;
    // The reasons run parallel to the file names; value() gives an empty reason where the list is
    // shorter.
    for (qsizetype i = 0; i < c.unreadable.size(); ++i)
        log.warnings
            << QStringLiteral("cannot read '%1': %2").arg(c.unreadable[i], c.unreadable_why.value(i));
    QStringList names;
    for (const QString& file : files)
        names << QFileInfo(file).fileName();
    log.status = kReplayStatusText.arg(names.join(QStringLiteral(", ")));
    if (c.skipped > 0) {
        const QString file = c.first_skipped_file >= 0 && c.first_skipped_file < files.size()
                                 ? files[c.first_skipped_file]
                                 : QString();
        // File name and line text go in together in one arg() call, so a "%1" inside either is not
        // taken for a place marker.
        log.warnings << QStringLiteral("skipped %1 lines that are no traffic-log lines; the first is line %2 "
                                       "of '%3': %4")
                            .arg(c.skipped)
                            .arg(c.first_skipped_line)
                            .arg(file, c.first_skipped_text);
        log.skipped =
            kSkippedLinesText.arg(c.skipped).arg(c.first_skipped_line).arg(QFileInfo(file).fileName());
    }
    return log;
}

std::vector<std::uint8_t> addresses_left_out(const std::vector<std::uint8_t>& addresses,
                                             std::uint8_t played) {
    std::vector<std::uint8_t> left_out;
    // Starts at one so that the played device keeps its place even when it comes late in the list.
    // With kMaxPanels at 3, addresses 1, 2, 3, 4 and 3 played, 1 and 2 raise the count to 3 and
    // only 4 is left out.
    int shown = 1; // the played one
    for (const std::uint8_t address : addresses) {
        if (address == played) continue;
        if (shown < kMaxPanels)
            ++shown;
        else
            left_out.push_back(address);
    }
    return left_out;
}

QString address_list(const std::vector<std::uint8_t>& addresses) {
    QStringList texts;
    for (const std::uint8_t address : addresses)
        texts << QString::number(address);
    return texts.join(QStringLiteral(", "));
}

QString left_out_warning(const std::vector<std::uint8_t>& left_out) {
    if (left_out.empty()) return {};
    return QStringLiteral("the log holds more devices than the %1 panels a replay shows; left out: %2")
        .arg(kMaxPanels)
        .arg(address_list(left_out));
}

QString left_out_status(const std::vector<std::uint8_t>& left_out) {
    if (left_out.empty()) return {};
    return QStringLiteral("Без панели (больше %1 устройств): %2").arg(kMaxPanels).arg(address_list(left_out));
}

void print_replay_message(std::FILE* err, const QString& text) {
    std::fputs((kProgramName + QStringLiteral(": ") + text + QLatin1Char('\n')).toLocal8Bit(), err);
    // Flushed so that the message appears at once, even when the stream is buffered.
    std::fflush(err);
}

namespace {

QString too_big(const QStringList& files) {
    return QStringLiteral("the log in %1 is too big to be held in memory")
        .arg(files.join(QStringLiteral(", ")));
}

} // namespace

std::unique_ptr<ReplayPlayer> make_replay_player(const ReplayLog& log, std::optional<std::uint8_t> address,
                                                 const QString& sheet_dir, const QStringList& files,
                                                 std::FILE* err) {
    try {
        return std::make_unique<ReplayPlayer>(*log.index, address, sheet_dir);
    } catch (const std::bad_alloc&) {
        print_replay_message(err, too_big(files));
        return nullptr;
    }
}

bool report_replay_log(const ReplayLog& log, const QStringList& files, std::FILE* err) {
    for (const QString& warning : log.warnings)
        print_replay_message(err, warning);
    if (log.usable()) return true;
    // Asked before blaming the files' content, since usable() is false both for a log not held and
    // for an empty one.
    if (!log.index->held()) {
        print_replay_message(err, too_big(files));
        return false;
    }
    print_replay_message(err,
                         QStringLiteral("no traffic-log line in %1").arg(files.join(QStringLiteral(", "))));
    return false;
}

} // namespace zenir

#include "replay_log.h"

#include <QFileInfo>

namespace zenir {

ReplayLog read_replay_log(const QStringList& files) {
    ReplayLog log;
    log.contents = read_traffic_logs(files);
    const TrafficLogContents& c = log.contents;
    for (const QString& file : c.unreadable)
        log.warnings << QStringLiteral("cannot read '%1'").arg(file);
    QStringList names;
    for (const QString& file : files)
        names << QFileInfo(file).fileName();
    log.status = kReplayStatusText.arg(names.join(QStringLiteral(", ")));
    if (c.skipped > 0) {
        const QString file = c.first_skipped_file >= 0 && c.first_skipped_file < files.size()
                                 ? files[c.first_skipped_file]
                                 : QString();
        log.warnings << QStringLiteral("skipped %1 lines that are no traffic-log lines; the first is line %2 "
                                       "of '%3': %4")
                            .arg(c.skipped)
                            .arg(c.first_skipped_line)
                            .arg(file, c.first_skipped_text);
        log.status +=
            QStringLiteral(". ") +
            kSkippedLinesText.arg(c.skipped).arg(c.first_skipped_line).arg(QFileInfo(file).fileName());
    }
    return log;
}

void print_replay_message(std::FILE* err, const QString& text) {
    std::fputs((kProgramName + QStringLiteral(": ") + text + QLatin1Char('\n')).toLocal8Bit(), err);
    std::fflush(err);
}

bool report_replay_log(const ReplayLog& log, const QStringList& files, std::FILE* err) {
    for (const QString& warning : log.warnings)
        print_replay_message(err, warning);
    if (log.usable()) return true;
    print_replay_message(err,
                         QStringLiteral("no traffic-log line in %1").arg(files.join(QStringLiteral(", "))));
    return false;
}

} // namespace zenir

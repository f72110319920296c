/*
 * Renders one moment of a recorded log to picture files without a visible window. replay_export()
 * checks the file names, reads the log, seeks a player to the moment asked for, and saves the
 * display image, the whole panel or both. It returns 2 when the names, the log or the moment
 * cannot be used, 1 when no device is identified there or a picture cannot be written, and 0
 * otherwise.
 */
#include "replay_export.h"

#include "main_window.h"
#include "panel_binder.h"
#include "picture_file.h"
#include "replay_log.h"
#include "replay_moment.h"
#include "replay_session.h"

#include <QDateTime>
#include <QPixmap>
#include <algorithm>

namespace zenir {

namespace {

// The whole panel at 100 % as the window would show it, built from the panel's widgets without showing
// them.
QImage panel_image(const PanelState& picture) {
    TForm1 form;
    form.set_scale(100);
    PanelBinder(form).show(picture);
    // Has to be set before show(), which then lays the widgets out for grab() without putting a
    // window on the screen.
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    const QImage image = form.grab().toImage();
    form.hide();
    return image;
}

QString stamp(std::int64_t wall_ms) {
    return QDateTime::fromMSecsSinceEpoch(wall_ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// Why `at` names no moment of the log (before its first line or after its last), or empty.
QString outside_log(const TrafficRecords& log, const QString& at) {
    const auto moment = parse_replay_moment(at);
    // An unparsed moment or an empty log yields no reason here; the size test also guards the
    // index log.size() - 1 below.
    if (!moment || log.size() == 0) return {};
    switch (moment_place(log, *moment)) {
    case MomentPlace::Before:
        return QStringLiteral("--at %1 lies before the log's first line (%2)").arg(at, stamp(log.wall_ms(0)));
    case MomentPlace::After:
        return QStringLiteral("--at %1 lies after the log's last line (%2)")
            .arg(at, stamp(log.wall_ms(log.size() - 1)));
    case MomentPlace::Within:
        break;
    }
    return {};
}

// What the operator is told when no device is identified at the moment: and why, when the log shows it.
QString not_identified(const ReplayPlayer& player, const QString& moment) {
    QString text =
        QStringLiteral("no device with address %1 is identified yet at %2").arg(player.address()).arg(moment);
    const std::vector<std::uint8_t> addresses = player.addresses();
    // Checked from the broader cause to the narrower: no request to the address at all, then no
    // identification in the log. When neither applies, the plain text stands.
    if (std::find(addresses.begin(), addresses.end(), player.address()) == addresses.end())
        return text + QStringLiteral(": the log holds no request to address %1; it holds requests to %2")
                          .arg(player.address())
                          .arg(addresses.empty() ? QStringLiteral("no address") : address_list(addresses));
    if (!player.identifies())
        return text + QStringLiteral(": the log plays the device at address %1 but holds none of its "
                                     "identifications (its head is cut), so its model is unknown")
                          .arg(player.address());
    return text;
}

} // namespace

// No moment means the log's end, player.size(). A moment that does not parse or has no record
// gives 0, the start.
std::size_t replay_position(const ReplayPlayer& player, const TrafficRecords& log, const QString& at) {
    if (at.isEmpty()) return player.size();
    const auto moment = parse_replay_moment(at);
    if (!moment) return 0;
    const auto index = record_at(log, *moment);
    return index ? player.position_after(*index) : 0;
}

int replay_export(const ReplayOptions& options, const QString& sheet_dir, std::FILE* err) {
    // Names are checked before the log is read: panel.bmp ends with 2 at once, while panel without
    // an extension passes as PNG. An empty name means that picture is not wanted.
    for (const QString& file : {options.export_display, options.export_panel}) {
        if (file.isEmpty() || !picture_format(file).isEmpty()) continue;
        print_replay_message(
            err, QStringLiteral("cannot tell the picture format of '%1': name it .png or .jpg").arg(file));
        return 2;
    }
    const ReplayLog log = read_replay_log(options.files);
    if (!report_replay_log(log, options.files, err)) return 2;
    if (const QString outside = outside_log(*log.index, options.at); !outside.isEmpty()) {
        print_replay_message(err, outside);
        return 2;
    }
    std::optional<std::uint8_t> address;
    // Address 0 means none was chosen and is passed on as an empty optional.
    if (options.address != 0) address = static_cast<std::uint8_t>(options.address);
    const std::unique_ptr<ReplayPlayer> made =
        make_replay_player(log, address, sheet_dir, options.files, err);
    if (!made) return 2;
    ReplayPlayer& player = *made;
    player.seek(replay_position(player, *log.index, options.at));
    const PanelState& picture = player.panel_state();
    if (!picture.identified) {
        print_replay_message(
            err, not_identified(player, options.at.isEmpty() ? QStringLiteral("the log's end") : options.at));
        return 1;
    }
    const auto write = [&](const QImage& image, const QString& file) {
        const QString failure = save_picture(image, file);
        if (failure.isEmpty()) return true;
        print_replay_message(err, QStringLiteral("cannot write '%1': %2").arg(file, failure));
        return false;
    };
    // The display goes first: if its write fails the panel is not tried, and if the panel's fails
    // the display file already written stays.
    if (!options.export_display.isEmpty() && !write(picture.display, options.export_display)) return 1;
    if (!options.export_panel.isEmpty() && !write(panel_image(picture), options.export_panel)) return 1;
    return 0;
}

} // namespace zenir

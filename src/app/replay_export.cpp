#include "replay_export.h"

#include "main_window.h"
#include "replay_log.h"
#include "replay_moment.h"
#include "replay_session.h"

#include <QPixmap>

namespace zenir {

namespace {

// The whole panel at 100 % as the window would show it, built from the panel's widgets without showing
// them.
QImage panel_image(const ReplayPicture& picture) {
    TForm1 form;
    form.set_scale(100);
    ReplayPanel panel(form);
    panel.show(picture);
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    const QImage image = form.grab().toImage();
    form.hide();
    return image;
}

} // namespace

std::size_t replay_position(const ReplayPlayer& player, const TrafficLogContents& log, const QString& at) {
    if (at.isEmpty()) return player.size();
    const auto moment = parse_replay_moment(at);
    if (!moment) return 0;
    const auto index = record_at(log, *moment);
    return index ? player.position_after(*index) : 0;
}

int replay_export(const ReplayOptions& options, const QString& sheet_dir, std::FILE* err) {
    const ReplayLog log = read_replay_log(options.files);
    if (!report_replay_log(log, options.files, err)) return 2;
    std::optional<std::uint8_t> address;
    if (options.address != 0) address = static_cast<std::uint8_t>(options.address);
    ReplayPlayer player(log.contents, address, sheet_dir);
    player.seek(replay_position(player, log.contents, options.at));
    const ReplayPicture& picture = player.picture();
    const QString moment = options.at.isEmpty() ? QStringLiteral("the log's end") : options.at;
    if (!picture.identified) {
        print_replay_message(err, QStringLiteral("no device with address %1 is identified yet at %2")
                                      .arg(player.address())
                                      .arg(moment));
        return 1;
    }
    const auto write = [&](const QImage& image, const QString& file) {
        if (image.save(file, "PNG")) return true;
        print_replay_message(err, QStringLiteral("cannot write '%1'").arg(file));
        return false;
    };
    if (!options.export_display.isEmpty() && !write(picture.display, options.export_display)) return 1;
    if (!options.export_panel.isEmpty() && !write(panel_image(picture), options.export_panel)) return 1;
    return 0;
}

} // namespace zenir

/*
 * Turns the state of the line's panels into JSON messages and publishes them on a RemoteServer,
 * one slot for the list and one per panel number. set_panels replaces the list and drops what is
 * kept of panels that left it; update compares a state with the one kept in sent_, encodes the
 * picture again only if its cache key changed, and publishes the whole state.
 */
#include "panel_feed.h"

#include "remote_server.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <optional>

namespace zenir {

QByteArray panels_message(const std::vector<FeedPanel>& panels) {
    QJsonArray list;
    for (const FeedPanel& p : panels)
        list.append(QJsonObject{{QStringLiteral("panel"), p.panel}, {QStringLiteral("main"), p.main}});
    return QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("panels")},
                                     {QStringLiteral("list"), list}})
        .toJson(QJsonDocument::Compact);
}

QByteArray panel_message(int panel, const PanelState& s, const QByteArray& png) {
    const QJsonObject message{
        {QStringLiteral("type"), QStringLiteral("panel")},
        {QStringLiteral("panel"), panel},
        {QStringLiteral("model"), s.model},
        {QStringLiteral("identified"), s.identified},
        {QStringLiteral("caption"), s.caption},
        {QStringLiteral("lost"), s.lost_frame},
        {QStringLiteral("slave"), s.slave_line},
        {QStringLiteral("slaveVisible"), s.slave_line_visible},
        {QStringLiteral("status"), s.status_text},
        {QStringLiteral("statusTold"), static_cast<double>(s.status_told)},
        {QStringLiteral("standing"), s.standing_status},
        {QStringLiteral("deviceDate"), s.device_date},
        {QStringLiteral("deviceTime"), s.device_time},
        {QStringLiteral("pcDate"), s.pc_date},
        {QStringLiteral("pcTime"), s.pc_time},
        {QStringLiteral("display"), QString::fromLatin1(png.toBase64())},
    };
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

namespace {

// The picture with a palette of its own colours when it has at most 256 (a display has a few): the same
// pixels in a fraction of the bytes. Nullopt when it has more.
std::optional<QImage> with_palette(const QImage& picture) {
    // One 32-bit word per pixel with the alpha byte fixed at 0xff, so equal colours are equal
    // words and a scan line can be read as QRgb.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    QList<QRgb> colours;
    QHash<QRgb, int> index;
    QImage out(rgb.size(), QImage::Format_Indexed8);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            auto it = index.constFind(in[x]);
            if (it == index.constEnd()) {
                // A one-byte index reaches 256 colours, 0 to 255; the 257th distinct one ends the
                // attempt, and display_png then saves the picture as it is. A new colour takes the
                // current count as its index, which keeps index and colour table in step.
                if (colours.size() == 256) return std::nullopt;
                it = index.insert(in[x], static_cast<int>(colours.size()));
                colours << in[x];
            }
            line[x] = static_cast<uchar>(*it);
        }
    }
    out.setColorTable(colours);
    return out;
}

} // namespace

QByteArray display_png(const QImage& display) {
    if (display.isNull()) return {};
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    // with_palette goes through RGB32, which has no transparency, so a picture with an alpha
    // channel is saved directly.
    const std::optional<QImage> small = display.hasAlphaChannel() ? std::nullopt : with_palette(display);
    (small ? *small : display).save(&out, "PNG");
    return png;
}

void PanelFeed::set_panels(const std::vector<FeedPanel>& panels) {
    for (const FeedPanel& old : panels_) {
        const bool kept = std::any_of(panels.begin(), panels.end(),
                                      [&](const FeedPanel& p) { return p.panel == old.panel; });
        if (!kept) {
            // Without this a returning panel in an unchanged state would equal its old entry, and
            // update would send nothing although the server was told to forget it.
            sent_.remove(old.panel);
            server_.forget(old.panel);
        }
    }
    panels_ = panels;
    server_.publish(RemoteServer::kPanelsSlot, panels_message(panels_));
}

bool PanelFeed::update(int panel, const PanelState& state) {
    auto it = sent_.find(panel);
    if (it != sent_.end() && it->state == state) return false;
    if (it == sent_.end()) it = sent_.insert(panel, Sent{});
    // A new entry has no PNG yet, hence the first test. A null display leaves the PNG null, so it
    // comes here each time, at the cost of an early return in display_png.
    if (it->png.isNull() || it->picture != state.display.cacheKey()) {
        it->png = display_png(state.display);
        it->picture = state.display.cacheKey();
    }
    it->state = state;
    server_.publish(panel, panel_message(panel, state, it->png));
    return true;
}

} // namespace zenir

/*
 * Builds the JSON from which the page draws the panels, and registers it with the page's files and
 * pictures on a RemoteServer. layouts_json runs panel_json for each controller model and once with
 * no model for the start panel; panel_json gathers boxes, clock labels and keys from the program's
 * tables. The picture paths in the JSON and those that serve_art registers both come from
 * served_art_path, so the two agree.
 */
#include "panel_layouts.h"

#include "keypad_table.h"
#include "panel_commands.h"
#include "panel_layout.h"
#include "panel_scale.h"
#include "remote_server.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>
#include <string>

namespace zenir {

namespace {

// The status line lblInfo and the slave line lblSlaveInfo: their top-left corners and character height.
constexpr QPoint kStatusCorner{13, 1};
constexpr QPoint kSlaveCorner{171, 5};
constexpr int kLineCharHeight = 13;
// The clock panel's labels.
constexpr int kClockCharHeight = 11;

QJsonArray box_json(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QJsonArray line_json(QPoint corner) {
    return {corner.x(), corner.y(), 0, kLineCharHeight};
}

QString clock_colour(ClockColour c) {
    switch (c) {
    case ClockColour::Navy:
        return QStringLiteral("#000080");
    case ClockColour::Blue:
        return QStringLiteral("#0000ff");
    case ClockColour::WindowText:
        break;
    }
    return QStringLiteral("#000000");
}

QString art(const char* resource) {
    return QString::fromLatin1(served_art_path(resource));
}

// Appends the clock's labels to parts and returns the box around them all, the union of their
// boxes. When the clock is not shown, parts stays as it was and the result is null.
QJsonValue clock_json(bool shown, QJsonArray* parts) {
    if (!shown) return QJsonValue::Null;
    QRect all;
    for (const ClockControl& c : clock_controls()) {
        all |= c.box;
        parts->append(QJsonObject{
            {"id", QLatin1String(c.name)},
            {"box", box_json(c.box)},
            {"text", c.text != nullptr ? QJsonValue(QString::fromUtf8(c.text)) : QJsonValue::Null},
            {"colour", clock_colour(c.colour)},
            {"font", c.text != nullptr ? kClockCharHeight : 0},
        });
    }
    return box_json(all);
}

// The keys of a keypad at their places on a panel: a panel that moves its keys puts them at its places, in
// the keypad table's order.
QJsonArray keys_json(Keypad keypad, const PanelLayout& layout) {
    QJsonArray keys;
    // Counts only the keys of this keypad, and key_places is indexed by that count: if the table's
    // third key is this keypad's first, it takes key_places[0].
    std::size_t i = 0;
    for (const PanelKey& key : panel_keys()) {
        if (key.keypad != keypad) continue;
        QRect box = key.box;
        // Only the corner moves, the size stays the table's. A key beyond the end of key_places
        // keeps its own place, so an empty list leaves the keys where the table has them.
        if (i < layout.key_places.size()) box.moveTopLeft(layout.key_places[i]);
        ++i;
        QJsonArray pc;
        for (int code : key.pc_keys)
            if (code != 0) pc.append(code);
        keys.append(QJsonObject{
            {"id", QLatin1String(key.id)},
            {"box", box_json(box)},
            {"face", art(key.face)},
            {"flat", flat_keys(keypad)},
            {"pc", pc},
            {"help", QString::fromUtf8(key.help)},
        });
    }
    return keys;
}

QJsonObject panel_json(const ControllerModel* model) {
    const PanelLayout& layout = panel_layout(model);
    QJsonArray lost = box_json(layout.lost_frame);
    lost.append(art(":/lostlink/Image4.bmp"));
    // With no model identified the display still needs a size, and takes the canvas of
    // controller_model(1), which must therefore exist.
    const QSize display = model != nullptr ? model->canvas : controller_model(1)->canvas;
    QJsonArray clock_parts;
    // Runs before the object below is built, because it fills clock_parts, which that object takes
    // in.
    const QJsonValue clock = clock_json(model != nullptr && model->has_clock(), &clock_parts);
    return {
        {"caption", model != nullptr ? caption_text(*model) : QString()},
        {"size", QJsonArray{layout.client.width(), layout.client.height()}},
        {"picture", art(layout.resource)},
        {"display", box_json(QRect(layout.display_pos, display))},
        {"lost", lost},
        {"clock", clock},
        {"clockParts", clock_parts},
        {"status", line_json(kStatusCorner)},
        {"slave", line_json(kSlaveCorner)},
        {"keys", keys_json(keypad_of(model), layout)},
    };
}

// A compiled-in picture as served: its own bytes, or a BMP as PNG.
QByteArray art_body(const char* resource, QByteArray* type) {
    const QString path = QString::fromLatin1(resource);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (path.endsWith(QLatin1String(".jpg"))) {
        *type = "image/jpeg";
        return file.readAll();
    }
    *type = "image/png";
    // A PNG goes out byte for byte; what is left is decoded and encoded again, to match the .png
    // ending that served_art_path gives a BMP.
    if (path.endsWith(QLatin1String(".png"))) return file.readAll();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(path).save(&buffer, "PNG");
    return png;
}

QByteArray page_file(const char* name) {
    QFile file(QStringLiteral(":/remote/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void serve_art(RemoteServer& server, const char* resource, std::set<std::string>& served) {
    // A picture shared by several layouts or keys is read and registered once. The set holds
    // std::string, so names are compared by their text and not by pointer.
    if (!served.insert(resource).second) return;
    QByteArray type;
    const QByteArray body = art_body(resource, &type);
    if (!body.isEmpty()) server.set_resource(served_art_path(resource), type, body);
}

} // namespace

QByteArray served_art_path(const char* resource) {
    QByteArray path(resource);
    // ":/panels/Image8.bmp" loses its first two characters and becomes "/art/panels/Image8.bmp";
    // then its last four give way to ".png".
    if (path.startsWith(":/")) path = "/art/" + path.mid(2);
    if (path.endsWith(".bmp")) path = path.chopped(4) + ".png";
    return path;
}

QByteArray layouts_json() {
    QJsonArray scales;
    for (int s : kScaleSteps)
        scales.append(s);
    QJsonObject models;
    for (const ControllerModel& model : controller_models())
        models.insert(QString::number(model.code), panel_json(&model));
    // Of the hot keys only clock sync may be pressed from the page: the others change the line for everyone
    // or act on the desktop's own windows.
    QJsonArray hot;
    hot.append(panel_command(CommandId::ClockSync).code);
    const QJsonObject all{
        {"scales", scales}, {"models", models}, {"start", panel_json(nullptr)}, {"pcHotKeys", hot}};
    return QJsonDocument(all).toJson(QJsonDocument::Compact);
}

void serve_page(RemoteServer& server) {
    server.set_resource("/", "text/html; charset=utf-8", page_file("index.html"));
    server.set_resource("/app.js", "text/javascript; charset=utf-8", page_file("app.js"));
    server.set_resource("/app.css", "text/css; charset=utf-8", page_file("app.css"));
    server.set_resource("/layouts.json", "application/json", layouts_json());
    std::set<std::string> served;
    for (const PanelLayout& layout : panel_layouts())
        serve_art(server, layout.resource, served);
    for (const PanelKey& key : panel_keys())
        serve_art(server, key.face, served);
    // panel_json names this picture itself instead of taking it from a layout or a key, so it is
    // registered by name here too; a change of the name must be made in both places.
    serve_art(server, ":/lostlink/Image4.bmp", served);
}

} // namespace zenir

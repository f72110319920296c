// The remote page's layout data against the desktop's own panel: for the panel before identification and for
// every model of the table, each number the page draws by is the place the program's window gives the same
// control at 100 %. And the page's files and pictures are served, the BMP pictures as PNGs of the same
// pixels.
#include "event_wait.h"
#include "keypad_table.h"
#include "main_window.h"
#include "panel_layout.h"
#include "panel_layouts.h"
#include "remote_server.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

QRect box_of(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    return {a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt()};
}

QWidget* child(TForm1& f, const QString& name) {
    auto* w = f.findChild<QWidget*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// Compares one panel of the layout data with the window as it shows that panel.
void expect_same_panel(TForm1& form, const QJsonObject& panel, const ControllerModel* model) {
    const PanelLayout& layout = panel_layout(model);
    const QJsonArray size = panel.value("size").toArray();
    EXPECT_EQ(QSize(size.at(0).toInt(), size.at(1).toInt()), form.size());
    EXPECT_TRUE(child(form, QLatin1String(layout.picture))->isVisibleTo(&form));
    EXPECT_EQ(panel.value("picture").toString().toLatin1(), served_art_path(layout.resource));

    QWidget* display = child(form, "Image1");
    EXPECT_EQ(box_of(panel.value("display")), display->geometry());
    EXPECT_EQ(box_of(panel.value("lost")), child(form, "Image4")->geometry());
    EXPECT_EQ(panel.value("lost").toArray().at(4).toString(), "/art/lostlink/Image4.png");

    // The keys shown, bottom to top, each at its place with its face.
    QJsonArray shown;
    for (const PanelKey& key : panel_keys())
        if (child(form, QLatin1String(key.id))->isVisibleTo(&form)) shown.append(QLatin1String(key.id));
    const QJsonArray keys = panel.value("keys").toArray();
    ASSERT_EQ(keys.size(), shown.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QJsonObject key = keys.at(i).toObject();
        const QString id = key.value("id").toString();
        EXPECT_EQ(id, shown.at(i).toString());
        auto* button = qobject_cast<QAbstractButton*>(child(form, id));
        EXPECT_EQ(box_of(key.value("box")), button->geometry()) << id.toStdString();
        EXPECT_EQ(key.value("face").toString().toLatin1(),
                  served_art_path(panel_key(id.toStdString())->face));
        EXPECT_FALSE(key.value("help").toString().isEmpty());
    }

    // The clock panel: shapes at their boxes, labels from their corners at their height (a label may be
    // wider than its box when its text is).
    const bool clock = model != nullptr && model->has_clock();
    EXPECT_EQ(panel.value("clock").isNull(), !clock);
    const QJsonArray parts = panel.value("clockParts").toArray();
    EXPECT_EQ(parts.size(), clock ? qsizetype(clock_controls().size()) : 0);
    for (const QJsonValue& v : parts) {
        const QJsonObject part = v.toObject();
        QWidget* w = child(form, part.value("id").toString());
        const QRect box = box_of(part.value("box"));
        EXPECT_TRUE(w->isVisibleTo(&form));
        EXPECT_TRUE(box_of(panel.value("clock")).contains(box));
        EXPECT_EQ(box.topLeft(), w->pos());
        EXPECT_EQ(box.height(), w->height());
        if (part.value("text").isNull())
            EXPECT_EQ(box.size(), w->size());
        else
            EXPECT_EQ(part.value("text").toString(), qobject_cast<QLabel*>(w)->text());
    }

    form.show_status_line(QStringLiteral("Связь есть"));
    form.set_slave_line(QStringLiteral("Slave 1"), true);
    EXPECT_EQ(box_of(panel.value("status")).topLeft(), child(form, "lblInfo")->pos());
    EXPECT_EQ(box_of(panel.value("slave")).topLeft(), child(form, "lblSlaveInfo")->pos());
}

TEST(PanelLayoutsTest, EveryPanelIsPlacedAsTheDesktopPlacesIt) {
    const QJsonObject all = QJsonDocument::fromJson(layouts_json()).object();
    EXPECT_EQ(all.value("scales").toArray(), (QJsonArray{100, 150, 200, 300}));
    TForm1 form;
    form.show();
    {
        SCOPED_TRACE("start");
        expect_same_panel(form, all.value("start").toObject(), nullptr);
    }
    const QJsonObject models = all.value("models").toObject();
    EXPECT_EQ(models.size(), qsizetype(controller_models().size()));
    for (const ControllerModel& model : controller_models()) {
        SCOPED_TRACE(int(model.code));
        const QJsonObject panel = models.value(QString::number(model.code)).toObject();
        ASSERT_FALSE(panel.isEmpty());
        form.set_lost_frame_visible(false);
        form.apply_layout(model.code);
        QImage picture(model.canvas, QImage::Format_RGB32);
        picture.fill(Qt::black);
        form.set_display_picture(picture);
        EXPECT_EQ(panel.value("caption").toString(), caption_text(model));
        expect_same_panel(form, panel, &model);
    }
}

// A GET over loopback: the body of a 200 answer, or the status line of any other.
QByteArray fetch(const RemoteServer& server, const QByteArray& path) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, server.port());
    s.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n\r\n");
    QByteArray got;
    run_until(
        [&] {
            got += s.readAll();
            return s.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    got += s.readAll();
    const qsizetype end = got.indexOf("\r\n\r\n");
    if (!got.startsWith("HTTP/1.1 200") || end < 0) return got.left(got.indexOf("\r\n"));
    return got.mid(end + 4);
}

TEST(PanelLayoutsTest, ThePageAndEveryPictureItNamesAreServed) {
    QTemporaryDir dir;
    RemoteServerOptions options;
    options.access_file = dir.filePath(QStringLiteral("remote-access"));
    ASSERT_TRUE(prepare_remote_access(options.access_file).error.isEmpty());
    RemoteServer server(options);
    serve_page(server);
    QString error;
    ASSERT_TRUE(server.listen(&error)) << error.toStdString();

    EXPECT_TRUE(fetch(server, "/").contains("<script src=\"/app.js\""));
    EXPECT_TRUE(fetch(server, "/app.js").contains("\"/live\""));
    EXPECT_FALSE(fetch(server, "/app.css").isEmpty());
    EXPECT_EQ(fetch(server, "/layouts.json"), layouts_json());
    EXPECT_TRUE(fetch(server, "/art/panels/Image8.bmp").startsWith("HTTP/1.1 404"));

    const QJsonObject all = QJsonDocument::fromJson(layouts_json()).object();
    QStringList named;
    for (const QJsonValue& m : all.value("models").toObject()) {
        const QJsonObject panel = m.toObject();
        named << panel.value("picture").toString() << panel.value("lost").toArray().at(4).toString();
        for (const QJsonValue& k : panel.value("keys").toArray())
            named << k.toObject().value("face").toString();
    }
    named.removeDuplicates();
    for (const QString& path : named) {
        SCOPED_TRACE(path.toStdString());
        const QImage served = QImage::fromData(fetch(server, path.toLatin1()));
        ASSERT_FALSE(served.isNull());
        // The compiled-in picture it was made from: the same pixels.
        QString resource = QStringLiteral(":/") + path.mid(5);
        if (!QFile::exists(resource)) resource = resource.chopped(4) + QStringLiteral(".bmp");
        const QImage own(resource);
        ASSERT_FALSE(own.isNull());
        EXPECT_EQ(served.convertToFormat(QImage::Format_ARGB32), own.convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace

/*
 * Shows a picture at start for a time read from the settings file and holds the caller until that
 * time is over. Constructing TForm2 reads the time and starts Timer1 at once; its timeout sets
 * splash_done, and run_splash turns the event loop until it sees that flag. A file that cannot be
 * used still yields a time, so the timer starts regardless.
 */
#include "splash_window.h"

#include "config_file.h"
#include "message_box.h"
#include "runtime_text.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace zenir {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 250;

QImage painted_splash() {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, kHeight);
    g.setColorAt(0, QColor(32, 64, 112));
    g.setColorAt(1, QColor(8, 24, 48));
    // A new QImage has undefined pixels; this fill covers them all.
    p.fillRect(img.rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(56);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Зенир"));
    return img;
}

// Splash time in ms from the first line of the settings file. Reports a line that is no whole number, or a
// file that cannot be read, in the standard error box and then uses the default.
int splash_interval(MessageBoxes& boxes, const QString& config_file) {
    if (!QFileInfo::exists(config_file)) return kDefaultSplashMs;
    SplashTime time;
    try {
        time = splash_time_from_config(read_whole_file(config_file));
    } catch (const EInOutError& e) {
        boxes.error(e.text());
        return kDefaultSplashMs;
    }
    if (!time.error.isEmpty()) boxes.error(time.error);
    return time.ms;
}

} // namespace

SplashTime splash_time_from_config(const QByteArray& config_bytes) {
    TextReader in(config_bytes);
    const QString line = trim_controls(QString::fromUtf8(in.read_line()));
    const auto seconds = runtime_str_to_int(line);
    if (!seconds) return {kDefaultSplashMs, QStringLiteral("'%1' is not a valid integer value").arg(line)};
    // Checked before multiplying, so the product stays within 3,600,000. "7" gives 7000 ms; "0"
    // and "3601" give the default 5000 ms with no error text.
    if (*seconds < 1 || *seconds > kMaxSplashSeconds) return {};
    return {*seconds * 1000, {}};
}

QImage splash_picture() {
    QImage img(QStringLiteral(":/splash/splash.jpg"));
    // The image is null when the resource is missing or cannot be decoded.
    return img.isNull() ? painted_splash() : img;
}

TForm2::TForm2(MessageBoxes& boxes, const QString& config_file, QWidget* parent)
    : QWidget(parent), boxes_(boxes), config_file_(config_file) {
    setObjectName(QStringLiteral("Form2"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::SplashScreen);
    setFixedSize(kWidth, kHeight);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, kWidth, kHeight);
    Image1->setPixmap(QPixmap::fromImage(splash_picture()));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kDefaultSplashMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // A 1920 x 1080 screen at 0,0 has its centre at 959,539, which puts the corner at 559,414.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));
    // Must come last, as it uses Timer1.
    FormCreate();
}

void TForm2::FormCreate() {
    splash_done = false;
    // An error is reported inside this call, before the timer starts.
    Timer1->setInterval(splash_interval(boxes_, config_file_));
    Timer1->start();
}

void TForm2::Timer1Timer() {
    // A QTimer repeats by default; stopping it here leaves one timeout per FormCreate.
    Timer1->stop();
    splash_done = true;
}

void run_splash(TForm2& splash) {
    // Tested before the first wait, so a splash time already over does not wait for another event.
    while (!splash.Timer_enabled_False())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace zenir

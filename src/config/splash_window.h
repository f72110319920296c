#pragma once
// The splash window TForm2: a frameless 800 x 250 picture shown at start for the number of seconds on the
// first line of "config" in the working directory (5 s without the file). The entry sequence waits for
// splash_done.

#include "settings_values.h"

#include <QWidget>
#include <cstdint>

#include <QByteArray>
#include <QString>

class QLabel;
class QTimer;

namespace zenir {

class MessageBoxes;

inline constexpr int kDefaultSplashMs = kSplashSeconds.initial * 1000;
// Longest splash time taken from the file; anything beyond, and 0 or negative, gives the default.
inline constexpr int kMaxSplashSeconds = 3600;

// Splash time read from the content of "config": its first line, trimmed of codes 0 to 32, as whole seconds.
struct SplashTime {
    int ms = kDefaultSplashMs;
    QString error; // the error box text when the line is no whole number; empty otherwise
};
SplashTime splash_time_from_config(const QByteArray& config_bytes);

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Runs FormCreate; errors of reading the first line go to boxes.error(). `config_file` is the settings
    // file the program uses; by default "config" in the working directory.
    explicit TForm2(MessageBoxes& boxes, const QString& config_file = QStringLiteral("config"),
                    QWidget* parent = nullptr);

    // Clears splash_done, sets Timer1's interval from the first line of the settings file and starts Timer1.
    // The timer is started in every case, so the splash always ends.
    void FormCreate();
    // Stops Timer1 and sets splash_done.
    void Timer1Timer();
    // splash_done: true once the splash time is over.
    bool Timer_enabled_False() const { return splash_done; }

    bool splash_done = false;
    QLabel* Image1;
    QTimer* Timer1;

private:
    MessageBoxes& boxes_;
    QString config_file_;
};

// The splash picture: the compiled-in JPEG, or a painted stand-in of the same size when it is missing.
QImage splash_picture();

// The entry sequence's wait: processes window messages until the splash time is over. It sleeps between
// events instead of spinning, so the splash time costs no processor time.
void run_splash(TForm2& splash);

} // namespace zenir

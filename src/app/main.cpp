// Program entry: the splash first, then the settings dialog, the main window with its device link and the
// help window; the splash goes once they exist.
#include "main_controller.h"
#include "main_window.h"
#include "message_box.h"
#include "settings_dialog.h"
#include "splash_window.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zenir::QtMessageBoxes boxes;

    std::unique_ptr<zenir::TForm4> settings;
    std::unique_ptr<zenir::TForm1> form;
    {
        auto splash = std::make_unique<zenir::TForm2>(boxes);
        QApplication::setApplicationName(zenir::kAppTitle);
        splash->show();
        splash->repaint();
        zenir::run_splash(*splash);
        QApplication::setApplicationName(zenir::kAppTitle);

        settings = std::make_unique<zenir::TForm4>();
        form = std::make_unique<zenir::TForm1>();
        auto* controller = new zenir::MainController(*form, *settings, boxes); // owned by the main window
        controller->FormCreate();
        splash->hide();
    }
    form->show();
    const int rc = app.exec();
    form.reset();
    return rc;
}

// Puts a picture on the clipboard of the display (DISPLAY), as another
// program on the same desktop would after "Copy image": 120 by 80 pixels of
// pure red. It says "ready" once the clipboard holds it and keeps serving it
// until its standard input is closed (on X11 the clipboard's owner has to
// stay to hand its contents over).
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    QGuiApplication::clipboard()->setImage(picture);
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    return app.exec();
}

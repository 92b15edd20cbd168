// Prints the text on the clipboard of the display (DISPLAY), as another
// program on the same desktop would paste it.
#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    std::printf("%s", qPrintable(QGuiApplication::clipboard()->text()));
    return 0;
}

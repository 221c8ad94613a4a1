// Writes the desktop icon from the same drawing code the program uses.
#include "artwork.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    return artwork::logo(256).save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}

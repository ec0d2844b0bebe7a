// Writes the program's icon for the desktop's hicolor theme, drawn by the
// same code as the window icon: OUTDIR/SIZExSIZE/apps/NAME.png at each size
// and OUTDIR/scalable/apps/NAME.svg. Run by the build.
//
//   vorlamo-icons OUTDIR NAME
#include "picture/ProgramIcon.h"

#include <cstdio>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

namespace {

bool WritePng(const QString& dir, const QString& name, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 32.0, size / 32.0);
        DrawWindowIcon(painter);
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(dir).arg(size);
    return QDir().mkpath(folder) && image.save(folder + QLatin1Char('/') + name + ".png", "png");
}

bool WriteSvg(const QString& dir, const QString& name) {
    const QString folder = dir + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(folder))
        return false;
    QSvgGenerator svg;
    svg.setFileName(folder + QLatin1Char('/') + name + ".svg");
    svg.setSize(QSize(32, 32));
    svg.setViewBox(QRect(0, 0, 32, 32));
    svg.setTitle(QStringLiteral("Vorlamo"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    // The icon has no text, but every group carries the painter's font: a
    // valid one keeps the file valid SVG without an application's default.
    QFont font(QStringLiteral("sans-serif"));
    font.setPixelSize(12);
    painter.setFont(font);
    DrawWindowIcon(painter);
    return painter.end();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vorlamo-icons OUTDIR NAME\n", stderr);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (!WritePng(dir, name, size)) {
            std::fprintf(stderr, "vorlamo-icons: cannot write the %d-pixel icon\n", size);
            return 1;
        }
    }
    if (!WriteSvg(dir, name)) {
        std::fputs("vorlamo-icons: cannot write the scalable icon\n", stderr);
        return 1;
    }
    return 0;
}

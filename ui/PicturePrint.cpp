#include "ui/PicturePrint.h"

#include "picture/Picture.h"
#include "ui/Prompts.h"

#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <stdexcept>

namespace {

// A picture pixel is never printed larger than a pixel of a standard
// 96-dpi screen: a small picture keeps the size it has on screen.
constexpr double ScreenDpi = 96.0;

class PrintError : public std::runtime_error {
public:
    explicit PrintError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

QString PrinterName(const QPrinter& printer) {
    return printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
}

} // namespace

QRect PlaceOnPage(QSize picture, const QRect& printable, double maxScale) {
    if (picture.isEmpty() || printable.isEmpty())
        return {};
    const double scale = std::min({double(printable.width()) / picture.width(),
                                   double(printable.height()) / picture.height(), maxScale});
    const int width = std::clamp(int(std::lround(picture.width() * scale)), 1, printable.width());
    const int height =
        std::clamp(int(std::lround(picture.height() * scale)), 1, printable.height());
    return {printable.x() + (printable.width() - width) / 2,
            printable.y() + (printable.height() - height) / 2, width, height};
}

void PrintPicture(QWidget* parent, const Picture& picture, const QString& title) {
    // Decoded first: a picture that cannot be shown is not offered for printing.
    // A copy: while the dialog is up the window may show another picture.
    const QImage pixels = picture.pixels();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    printer.setPageOrientation(pixels.width() > pixels.height() ? QPageLayout::Landscape
                                                                : QPageLayout::Portrait);
    QPrintDialog dialog(&printer, parent);
    if (Prompts::Exec(dialog) != QDialog::Accepted)
        return;

    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError(QStringLiteral("无法在“%1”上开始打印").arg(PrinterName(printer)));
    // The painter's viewport is the printable area of the page.
    const QRect target =
        PlaceOnPage(pixels.size(), painter.viewport(), printer.resolution() / ScreenDpi);
    // A printer that makes no copies of its own gets one page per copy.
    const int pages = printer.supportsMultipleCopies() ? 1 : printer.copyCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage())
            throw PrintError(QStringLiteral("无法在“%1”上开始新的一页").arg(PrinterName(printer)));
        painter.drawImage(target, pixels);
    }
    if (!painter.end())
        throw PrintError(QStringLiteral("打印到“%1”没有完成").arg(PrinterName(printer)));
}

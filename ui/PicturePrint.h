#pragma once

#include <QRect>
#include <QString>

class Picture;
class QWidget;

// Where a picture of the given pixel size goes in the printable area: as
// large as fits with its aspect kept, never larger than maxScale device
// pixels per picture pixel, centred.
QRect PlaceOnPage(QSize picture, const QRect& printable, double maxScale);

// Prints the picture on one page per copy, after the print dialog (printer,
// copies, or a PDF file): upright or on its side by the picture's shape,
// placed by PlaceOnPage, the job titled title. The pixels are taken before the
// dialog opens: what is printed is the picture as it was when asked, whatever
// becomes of picture meanwhile. Nothing is printed when the
// dialog is cancelled. Throws PictureError when the pixels do not decode
// (before any dialog), and an error naming the printer when it cannot print.
void PrintPicture(QWidget* parent, const Picture& picture, const QString& title);

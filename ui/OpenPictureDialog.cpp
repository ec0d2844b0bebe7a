#include "ui/OpenPictureDialog.h"

#include "picture/Picture.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent) : QFileDialog(parent) {
    setObjectName(QStringLiteral("OpenPictureDialog1"));
    setWindowTitle(QStringLiteral("添加图片:"));
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFilter(filter() | QDir::Hidden);
    // Qt separates the patterns of one filter with spaces.
    setNameFilters({QStringLiteral("All (*.jpg *.bmp)"), QStringLiteral("JPEG Image File (*.jpg)"),
                    QStringLiteral("Bitmaps (*.bmp)")});

    Preview = new QLabel(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setFixedSize(PreviewSide, PreviewSide);
    Preview->setAlignment(Qt::AlignCenter);
    Preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Preview->setWordWrap(true);
    // The widget dialog lays itself out in a grid: the preview takes a column
    // of its own to the right of the list.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(Preview, 1, grid->columnCount(), 1, 1, Qt::AlignTop);
    connect(this, &QFileDialog::currentChanged, this, &TOpenPictureDialog::ShowPreview);
}

void TOpenPictureDialog::ShowPreview(const QString& path) {
    Preview->clear();
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Preview->setText(QStringLiteral("无法读取"));
        return;
    }
    try {
        const QString ext = QLatin1Char('.') + info.suffix();
        const Picture picture = Picture::FromStored(file.readAll(), ext);
        if (picture.isNull()) {
            Preview->setText(QStringLiteral("没有预览"));
            return;
        }
        // Smooth scaling reads (and converts) every pixel: a large picture is
        // first sampled down to twice the preview, which reads only those.
        const QImage& pixels = picture.pixels();
        const QSize box = Preview->contentsRect().size();
        const bool large = pixels.width() > 2 * box.width() || pixels.height() > 2 * box.height();
        const QImage sampled =
            large ? pixels.scaled(2 * box, Qt::KeepAspectRatio, Qt::FastTransformation) : pixels;
        Preview->setPixmap(
            QPixmap::fromImage(sampled.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } catch (const std::exception&) {
        // A broken picture is still chosen as it is; it just has no preview.
        Preview->setText(QStringLiteral("无法预览"));
    }
}

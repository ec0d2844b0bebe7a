// libFuzzer target for the show path: the input is the stored bytes of one
// picture row under the extension this target was built for (FUZZ_EXT), and
// goes where ShowItem takes it: the header (Picture::FromStored), the first
// paint of the natural-size view, then one enlarge step rendered from it and
// painted; and the grid's thumbnail of the same bytes. A PictureError is a
// correct answer; a crash, a sanitizer report, a leak or a run past the
// limits is a fault.
#include "picture/Picture.h"
#include "picture/Thumbnail.h"
#include "picture/Zoom.h"
#include "ui/PictureView.h"

#include <cstddef>
#include <cstdint>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

// The pane's visible part when a picture is first drawn.
const QRect Exposed(0, 0, 800, 600);
// An enlarge step renders the whole picture again; above this many pixels the
// step is left out, so that the fuzzer's time goes to the decoders.
constexpr qint64 MaxZoomPixels = qint64{16} * 1024 * 1024;

QApplication* app = nullptr;

// Paints the view's exposed part as the window would; false when drawing failed.
bool Paint(PictureView& view) {
    bool failed = false;
    const auto connection =
        QObject::connect(&view, &PictureView::drawFailed, [&failed] { failed = true; });
    QImage screen(Exposed.size(), QImage::Format_RGB32);
    view.render(&screen, QPoint(), QRegion(Exposed & view.rect()));
    QObject::disconnect(connection);
    return !failed;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        MakeThumbnail(bytes, QStringLiteral(FUZZ_EXT));
    } catch (const PictureError&) {
    }
    PictureView natural(nullptr);
    PictureView zoomed(nullptr);
    try {
        const Picture picture = Picture::FromStored(bytes, QStringLiteral(FUZZ_EXT));
        natural.setPicture(picture);
        if (!Paint(natural)) {
            return 0;
        }
        const QSize size = ZoomedSize(natural.size(), StepZoom(1.0f, +1));
        if (qint64{size.width()} * size.height() > MaxZoomPixels) {
            return 0;
        }
        zoomed.setPicture(Picture::FromImage(RenderZoomed(picture.pixels(), size)));
        zoomed.resize(size);
        Paint(zoomed);
    } catch (const PictureError&) {
        // A clear error: what the program shows for bytes it cannot show.
    }
    return 0;
}

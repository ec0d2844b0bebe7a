// The wallpaper command on a 12-megapixel picture zoomed to 1.5 (five enlarge
// steps), as a user gives it through the menu, with the GNOME backend writing
// to a GSettings keyfile store of the benchmark's own; against a bare
// QImage::save of the same bitmap as BMP, measured in the same run. Then
// printing the same picture to a PDF file, against drawing it once with a
// QPainter over a QImage of the same size.
//
//   build/bench/bench_wallpaper

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTreeView>

#include "picture/JpegCodec.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "support/BenchTimer.h"
#include "support/Offscreen.h"
#include "support/PhotoLike.h"
#include "support/Window.h"
#include "ui/mainUnit.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/WallpaperFile.h"

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;
// Both counts are odd, so Median returns the true middle run: sorted index 3 of 7, index 1 of 3.
constexpr int Rounds = 7;
constexpr int PrintRounds = 3;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_wallpaper: %s\n", what);
    std::exit(1);
}

// Ends the run with status 1 at the first recorded box that has text; entries with empty text
// pass. Run calls it outside the timed parts, so that a command that stopped at a message does not
// count as a result.
void CheckNoDialog() {
    const QList<Prompts::Shown> shown = Prompts::TakeShown();
    for (const Prompts::Shown& box : shown)
        if (!box.text.isEmpty()) {
            std::fprintf(stderr, "bench_wallpaper: a box opened: %s\n", qPrintable(box.text));
            std::exit(1);
        }
}

int Run(const QString& configHome) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    {
        // db is destroyed at the end of this block, before TForm1 gets the same path, so the form
        // does not share the file with this object.
        Database db;
        db.create(path, DatabasePassword());
        ItemRow row;
        row.id = 1;
        row.fname = QStringLiteral("photo");
        row.ext = QStringLiteral(".jpg");
        row.pic = EncodeJpeg(PhotoLike(Width, Height), 90);
        InsertItemRow(db, row);
    }
    SetWallpaperDirectory(dir.path());

    TForm1 form(path);
    if (!form.FormCreate())
        Fail("the main window did not start");
    form.resize(1024, 768);
    form.show();
    QCoreApplication::processEvents();
    QTreeView* tree = ControlOf(form);
    SetCurrent(tree, TopLevel(tree, 0));
    // The item named ZoomOutMenu enlarges here: five triggers take 4000 x 3000 by 1.5 to 6000 x
    // 4500, and the size check below stops the run if they end anywhere else.
    for (int step = 0; step < 5; ++step)
        form.Item("ZoomOutMenu")->trigger();
    const QImage& bitmap = ControlOf<PictureView>(form, "Image2")->picture().pixels();
    if (bitmap.size() != QSize(6000, 4500))
        Fail("the zoomed rendering is not 6000 x 4500");

    const QString bare = dir.filePath(QStringLiteral("bare.bmp"));
    const QString wallpaper = WallpaperFilePath();
    std::vector<double> command, save;
    for (int round = 0; round < Rounds; ++round) {
        // Each goes first in every other round.
        const auto timeSave = [&] {
            save.push_back(Milliseconds([&] {
                if (!bitmap.save(bare, "BMP"))
                    Fail("QImage::save failed");
            }));
        };
        // Rounds 0, 2, 4 and 6 run the command first, rounds 1, 3 and 5 the bare save, so that
        // caches warmed by the first do not favour one side throughout.
        if (round % 2)
            timeSave();
        command.push_back(Milliseconds([&] { form.Item("N17")->trigger(); }));
        if (round % 2 == 0)
            timeSave();
        CheckNoDialog();
    }
    // Compares lengths only, not pixels: a shorter file would mean less was written, and the two
    // times could not be set against each other.
    if (QFile(wallpaper).size() != QFile(bare).size())
        Fail("the wallpaper file differs in size from the bare save");
    // The keyfile backend writes below XDG_CONFIG_HOME, which main points at configHome; without
    // this file the command's time would lack the settings write.
    if (!QFile::exists(QDir(configHome).filePath(QStringLiteral("glib-2.0/settings/keyfile"))))
        Fail("the desktop setting was not written");

    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    std::vector<double> print, draw;
    for (int round = 0; round < PrintRounds; ++round) {
        // Queued before the trigger, since the dialog opens inside the command, and again in each
        // round, since it answers one dialog. The cast holds only if that dialog is a
        // QPrintDialog. Changing the dialog's own printer sends the output to pdf, the same file
        // in each round.
        Prompts::AnswerNext([&](QDialog& dialog) {
            QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        print.push_back(Milliseconds([&] { form.Item("N28")->trigger(); }));
        CheckNoDialog();
        // The time includes allocating the canvas and ending the painting, as both objects live
        // and die inside the lambda.
        draw.push_back(Milliseconds([&] {
            QImage canvas(bitmap.size(), QImage::Format_RGB32);
            QPainter painter(&canvas);
            painter.drawImage(0, 0, bitmap);
        }));
    }
    if (QFile(pdf).size() == 0)
        Fail("nothing was printed");

    const double commandMs = Median(command);
    const double saveMs = Median(save);
    std::printf("picture: %d x %d JPEG, zoomed to 1.5000001: %d x %d, BMP of %lld bytes\n", Width,
                Height, bitmap.width(), bitmap.height(),
                static_cast<long long>(QFile(wallpaper).size()));
    std::printf("median of %d runs each\n", Rounds);
    std::printf("wallpaper command (N19Click: BMP written, GNOME setting through GIO): %.1f ms\n",
                commandMs);
    std::printf("bare QImage::save as BMP: %.1f ms\n", saveMs);
    // Only printed: a ratio above 1.3 leaves the exit status at 0.
    std::printf("wallpaper / bare save: %.3f (target at most 1.3)\n", commandMs / saveMs);
    std::printf("median of %d runs each\n", PrintRounds);
    std::printf("print to a PDF file (PrintMenuClick, %lld bytes): %.1f ms\n",
                static_cast<long long>(QFile(pdf).size()), Median(print));
    std::printf("draw once on a QPainter over a same-size QImage: %.1f ms\n", Median(draw));
    std::printf("print / draw: %.2f\n", Median(print) / Median(draw));
    std::printf("command: build/bench/bench_wallpaper\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform plugin when constructed.
    PreferOffscreenPlatform();
    // GIO reads these once: the desktop is GNOME, its settings go to a keyfile here.
    QTemporaryDir configHome;
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    QApplication app(argc, argv);
    Prompts::SetUnattended(true);
    return Run(configHome.path());
}

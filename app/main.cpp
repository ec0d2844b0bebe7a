#include "app/CommandLine.h"
#include "app/OtherStarts.h"
#include "store/CatalogueLocation.h"
#include "store/StoreError.h"
#include "ui/Fonts.h"
#include "ui/mainUnit.h"
#include "ui/Prompts.h"
#include "ui/ToolkitLanguage.h"
#include "ui/WallpaperFile.h"
#include "ui/WindowIcon.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace

int main(int argc, char** argv) {
    // Help needs no display: answered before Qt looks for one.
    for (int i = 1; i < argc && QByteArray(argv[i]) != "--"; ++i) {
        if (QByteArray(argv[i]) == "--help" || QByteArray(argv[i]) == "-h") {
            Print(stdout, CommandLineUsage());
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlamo"));
    QApplication::setWindowIcon(WindowIcon()); // the dialogs' too
    InstallFontSubstitutes();
    InstallToolkitTranslation();
    // QApplication took its own options out of argv: the rest is ours, as bytes.
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    const CommandLine line = ParseCommandLine(args);
    if (!line.error.isEmpty()) {
        Print(stderr, line.error + QLatin1Char('\n') + CommandLineUsage());
        return 2;
    }
    CatalogueChoice catalogue;
    try {
        catalogue = ChooseCatalogue(line.catalogue,
                                    CurrentSurroundings(QCoreApplication::applicationDirPath()));
        PrepareDataFolder(catalogue);
    } catch (const StoreError& e) {
        // Without a catalogue of its own the program has nothing to show.
        Print(stderr, e.text() + QLatin1Char('\n'));
        Prompts::ErrorBox(nullptr, e.text());
        return 1;
    }
    const QList<QByteArray> files =
        AbsoluteFiles(line.files, QFile::encodeName(QDir::currentPath()));
    // A copy that already has this catalogue takes the files (or comes to
    // the front) and this one has nothing more to do.
    if (HandToRunningCopy(catalogue.path, files))
        return 0;
    SetWallpaperDirectory(QFileInfo(catalogue.path).absolutePath());
    TForm1 form(catalogue.path);
    if (!form.FormCreate())
        return 0;
    form.show();
    if (form.HoldsCatalogue())
        ServeOtherStarts(form, catalogue.path);
    if (!files.isEmpty())
        form.OpenFiles(files);
    return app.exec();
}

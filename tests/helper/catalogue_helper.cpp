// A second process on a catalogue, for the tests of what happens beside another
// program on the same file.
//   catalogue_helper program PATH   starts the main window on PATH as the program
//                                   does; prints each box it shows, then
//                                   "running" (and runs until killed) or "ended"
//   catalogue_helper write PATH MS  writes a row in a transaction held for MS
//                                   milliseconds, as another tool might
//   catalogue_helper fill PATH N    writes N groups as an import does, each a
//                                   folder and three pictures in one
//                                   transaction and a pause after it, as an
//                                   import reads its next files; prints
//                                   "filling" after the first and "filled"
//                                   at the end
#include "picture/JpegCodec.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/Statement.h"
#include "ui/mainUnit.h"
#include "ui/Prompts.h"

#include <cstdio>
#include <QApplication>
#include <QThread>

namespace {

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int RunProgram(QApplication& app, const QString& path) {
    Prompts::SetUnattended(true);
    TForm1 form(path);
    const bool admitted = form.FormCreate();
    for (const Prompts::Shown& shown : Prompts::TakeShown())
        Say(QStringLiteral("shown\t%1\t%2").arg(shown.caption, shown.text));
    if (!admitted) {
        Say(QStringLiteral("ended"));
        return 0;
    }
    form.show();
    Say(QStringLiteral("running"));
    return app.exec();
}

int HoldWrite(const QString& path, int ms) {
    Database db;
    db.open(path, DatabasePassword());
    Execute(db, "BEGIN EXCLUSIVE");
    ItemRow row;
    row.id = NextItemId(db);
    row.fname = QStringLiteral("written elsewhere");
    row.folder = ikFolder;
    InsertItemRow(db, row);
    Say(QStringLiteral("holding"));
    QThread::msleep(ms);
    Execute(db, "COMMIT");
    return 0;
}

int Fill(const QString& path, int groups) {
    Database db;
    db.open(path, DatabasePassword());
    for (int group = 0; group < groups; ++group) {
        Execute(db, "BEGIN IMMEDIATE");
        ItemRow folder;
        folder.id = NextItemId(db);
        folder.fname = QStringLiteral("group %1").arg(group);
        folder.folder = ikFolder;
        InsertItemRow(db, folder);
        for (int i = 0; i < 3; ++i) {
            QImage image(256, 256, QImage::Format_RGB888);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb((x * group) & 255, (y * i) & 255, (x ^ y) & 255));
            ItemRow picture;
            picture.id = NextItemId(db);
            picture.pid = folder.id;
            picture.fname = QStringLiteral("picture %1").arg(i);
            picture.ext = QStringLiteral(".jpg");
            // A large note makes each group span several pages.
            picture.note = QString(20000, QChar(u'a' + i));
            picture.pic = EncodeJpeg(image, 95);
            InsertItemRow(db, picture);
        }
        Execute(db, "COMMIT");
        if (group == 0)
            Say(QStringLiteral("filling"));
        QThread::msleep(20);
    }
    Say(QStringLiteral("filled"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args[1] == QLatin1String("program"))
            return RunProgram(app, args[2]);
        if (args.size() == 4 && args[1] == QLatin1String("write"))
            return HoldWrite(args[2], args[3].toInt());
        if (args.size() == 4 && args[1] == QLatin1String("fill"))
            return Fill(args[2], args[3].toInt());
    } catch (const std::exception& e) {
        Say(QStringLiteral("failed\t%1").arg(QString::fromUtf8(e.what())));
        return 2;
    }
    Say(QStringLiteral("usage: catalogue_helper program PATH | write PATH MS | fill PATH N"));
    return 1;
}

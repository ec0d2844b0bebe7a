// A second process on a catalogue, for the tests of what happens beside another
// program on the same file.
//   catalogue_helper program PATH   starts the main window on PATH as the program
//                                   does; prints each box it shows, then
//                                   "running" (and runs until killed) or "ended"
//   catalogue_helper write PATH MS  writes a row in a transaction held for MS
//                                   milliseconds, as another tool might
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args[1] == QLatin1String("program"))
            return RunProgram(app, args[2]);
        if (args.size() == 4 && args[1] == QLatin1String("write"))
            return HoldWrite(args[2], args[3].toInt());
    } catch (const std::exception& e) {
        Say(QStringLiteral("failed\t%1").arg(QString::fromUtf8(e.what())));
        return 2;
    }
    Say(QStringLiteral("usage: catalogue_helper program PATH | write PATH MS"));
    return 1;
}

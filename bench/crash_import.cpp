// The program's side of the crash harness (bench/crash_harness runs it; not a
// benchmark and not run by bench/run).
//
//   crash_import import PATH DIR  starts the main window on the catalogue at
//                                 PATH as the program does (a top-level folder
//                                 is made first when there is none) and imports
//                                 DIR into that folder through the menu
//                                 command; prints "node<TAB>NAME" the moment
//                                 each picture's node is appended, "done" at
//                                 the end
//   crash_import check PATH       prints the result of PRAGMA integrity_check,
//                                 then "picture<TAB>NAME<TAB>SHA-256" per row
//   crash_import open PATH        starts the program's window on PATH; prints
//                                 each box it shows, then "running" and ends
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/Statement.h"
#include "support/Window.h"
#include "support/WorkLoop.h"
#include "ui/mainUnit.h"
#include "ui/Prompts.h"

#include <cstdio>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QFileDialog>

namespace {

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

qint32 ReceivingFolder(const QString& path) {
    Database db;
    db.open(path, DatabasePassword());
    Statement folder(db, "SELECT ID FROM PData WHERE PID = 0 AND Folder = 1 ORDER BY ID LIMIT 1");
    if (folder.step())
        return qint32(folder.integer(0));
    ItemRow row;
    row.id = NextItemId(db);
    row.fname = QStringLiteral("import");
    row.folder = ikFolder;
    row.note = row.fname;
    InsertItemRow(db, row);
    return row.id;
}

int Import(const QString& path, const QString& dir) {
    const qint32 folderId = ReceivingFolder(path);
    Prompts::SetUnattended(true);
    TForm1 form(path);
    if (!form.FormCreate()) {
        Say(QStringLiteral("ended"));
        return 2;
    }
    form.show();
    QTreeView* tree = ControlOf(form);
    for (int i = 0; i < TopLevelCount(tree); ++i)
        if (TopLevel(tree, i)->id() == folderId)
            SetCurrent(tree, TopLevel(tree, i));
    QCoreApplication::processEvents();
    Prompts::TakeShown();
    Prompts::AnswerNext([dir](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).setDirectory(dir);
        return int(QDialog::Accepted);
    });
    QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted,
                     [tree](const QModelIndex& parent, int first, int last) {
                         for (int row = first; row <= last; ++row) {
                             const QModelIndex index = tree->model()->index(row, 0, parent);
                             const Node node(tree, index);
                             if (node && !node->isFolder())
                                 Say(QStringLiteral("node\t%1").arg(node->text(0)));
                         }
                     });
    form.Item("InFolderMenu")->trigger();
    RunUntilWorkEnds(form);
    for (const Prompts::Shown& shown : Prompts::TakeShown())
        if (!shown.text.isEmpty())
            Say(QStringLiteral("shown\t%1").arg(shown.text));
    Say(QStringLiteral("done"));
    return 0;
}

int Check(const QString& path) {
    Database db;
    db.open(path, DatabasePassword());
    {
        Statement check(db, "PRAGMA integrity_check");
        QStringList lines;
        while (check.step())
            lines << check.text(0);
        Say(QStringLiteral("integrity\t%1").arg(lines.join(QLatin1Char(' '))));
    }
    Statement pictures(db, "SELECT FName, Pic FROM PData WHERE Folder = 0");
    while (pictures.step())
        Say(QStringLiteral("picture\t%1\t%2")
                .arg(pictures.text(0),
                     QString::fromLatin1(
                         QCryptographicHash::hash(pictures.bytes(1), QCryptographicHash::Sha256)
                             .toHex())));
    return 0;
}

int Open(const QString& path) {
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
    QCoreApplication::processEvents();
    for (const Prompts::Shown& shown : Prompts::TakeShown())
        Say(QStringLiteral("shown\t%1\t%2").arg(shown.caption, shown.text));
    Say(QStringLiteral("running"));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 4 && args[1] == QLatin1String("import"))
            return Import(args[2], args[3]);
        if (args.size() == 3 && args[1] == QLatin1String("check"))
            return Check(args[2]);
        if (args.size() == 3 && args[1] == QLatin1String("open"))
            return Open(args[2]);
    } catch (const std::exception& e) {
        Say(QStringLiteral("failed\t%1").arg(QString::fromUtf8(e.what())));
        return 2;
    }
    Say(QStringLiteral("usage: crash_import import PATH DIR | check PATH | open PATH"));
    return 1;
}

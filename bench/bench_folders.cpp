// Deleting a folder of 10,000 pictures against inserting them, and moving a
// folder of 10,000 items (one row written, whatever the subtree's size).
//
//   build/bench/bench_folders
#include "store/ItemRows.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "support/BenchTimer.h"
#include "support/Offscreen.h"
#include "support/Window.h"
#include "support/WorkLoop.h"
#include "ui/FolderCommands.h"
#include "ui/mainUnit.h"
#include "ui/Prompts.h"

#include <chrono>
#include <cstdio>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <sqlite3.h>

namespace {

// Both folders, "big" and "moved", get this many pictures, so the catalogue holds 20,000 of them
// when the window opens.
constexpr int Pictures = 10000;

ItemRow PictureRow(qint32 id, qint32 pid, const QByteArray& bytes) {
    ItemRow row;
    row.id = id;
    row.pid = pid;
    row.fname = QStringLiteral("picture %1").arg(id);
    row.ext = QStringLiteral(".jpg");
    row.pic = bytes;
    row.note = row.fname;
    return row;
}

// Folders are told from pictures by ikFolder in the folder field; the pictures point back at the
// folder's id through their pid.
ItemRow FolderRow(qint32 id, qint32 pid, const QString& name) {
    ItemRow row;
    row.id = id;
    row.pid = pid;
    row.fname = name;
    row.folder = ikFolder;
    row.note = name;
    return row;
}

Node Find(TForm1& form, const QString& name) {
    return FindNode(ControlOf(form), name);
}

} // namespace

int main(int argc, char** argv) {
    PreferOffscreenPlatform();
    QApplication app(argc, argv);
    Prompts::SetUnattended(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    // One 2,048-byte buffer serves for each picture, so either folder carries 10,000 x 2,048
    // bytes, about 20 MB of picture data.
    const QByteArray bytes(2048, 'p');

    Database db;
    db.create(path, DatabasePassword());
    InsertItemRow(db, FolderRow(1, 0, QStringLiteral("big")));
    InsertItemRow(db, FolderRow(2, 0, QStringLiteral("moved")));
    InsertItemRow(db, FolderRow(3, 0, QStringLiteral("target")));
    // The reference: the same pictures written as an import writes them, each its own commit.
    const double insertEach = 0.001 * Milliseconds([&] {
                                  // IDs run from 10 to 10009, clear of the folder rows 1 to 3 and
                                  // of the second batch, which starts at 100000. The factor 0.001
                                  // turns milliseconds into seconds.
                                  for (qint32 id = 10; id < 10 + Pictures; ++id)
                                      InsertItemRow(db, PictureRow(id, 1, bytes));
                              });
    const double insertOnce = 0.001 * Milliseconds([&] {
                                  Transaction all(db);
                                  for (qint32 id = 100000; id < 100000 + Pictures; ++id)
                                      InsertItemRow(db, PictureRow(id, 2, bytes));
                                  // The commit stays inside the timed lambda, so the cost of
                                  // writing the whole batch out counts towards insertOnce.
                                  all.commit();
                              });
    // The filling connection is closed before the window opens the same catalogue.
    db.close();

    TForm1 form(path);
    if (!form.FormCreate())
        return 1;
    SetCurrent(ControlOf(form), Find(form, QStringLiteral("big")));
    // The answer has to be queued before the click, because the command asks for confirmation
    // while it runs.
    Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
    // Thousands of items: the delete runs on the worker, the command ends with it.
    double deleteStallMs = 0;
    // The time covers the click and the wait for the worker; timing the click alone would miss the
    // deletion still in progress.
    const double deleting = 0.001 * Milliseconds([&] {
                                form.findChild<FolderCommands*>()->DelMenuClick();
                                deleteStallMs = RunUntilWorkEnds(form);
                            });

    // The selected node is what gets moved: the drop handler below is given only a point, so the
    // selection must be set first.
    SetCurrent(ControlOf(form), Find(form, QStringLiteral("moved")));
    Node target = Find(form, QStringLiteral("target"));
    const QPoint onTarget = ItemRect(ControlOf(form), target).center();
    // SQLite's counter runs from the opening of the connection, so it is read before and after the
    // move and subtracted. It has to be the window's own connection, as changes made through
    // another one are not counted.
    const int changesBefore = sqlite3_total_changes(StoreOf(form).handle());
    FolderCommands& folders = *form.findChild<FolderCommands*>();
    const double moving = 0.001 * Milliseconds([&] { folders.TreeView1DragDrop(onTarget); });
    const int rowsWritten = sqlite3_total_changes(StoreOf(form).handle()) - changesBefore;

    std::printf("insert %d pictures of 2 KB, one commit each: %.3f s\n", Pictures, insertEach);
    std::printf("insert %d pictures of 2 KB, one commit in all: %.3f s\n", Pictures, insertOnce);
    // A ratio below 1 means deleting was faster: 0.5 s against 10 s of single commits would print
    // 0.050.
    std::printf("delete a folder of %d pictures (one commit): %.3f s, ratio to inserting them "
                "one by one %.3f, to inserting them in one commit %.3f\n",
                Pictures, deleting, deleting / insertEach, deleting / insertOnce);
    std::printf("longest stall of the user-interface thread while deleting: %.0f ms\n",
                deleteStallMs);
    std::printf("move a folder of %d items: %.4f s, rows written %d\n", Pictures, moving,
                rowsWritten);
    std::printf("command: build/bench/bench_folders\n");
    return 0;
}

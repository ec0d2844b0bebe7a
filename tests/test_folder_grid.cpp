// A folder's grid in the picture pane: its order, the lock gate, choosing a
// tile, and the folder changing (deleted, shut) while the grid is on screen.
#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/ThumbnailSource.h"
#include "picture/JpegCodec.h"
#include "picture/PixelLimits.h"
#include "store/StoredPassword.h"
#include "store/ThumbnailRows.h"
#include "support/Answers.h"
#include "support/LibjpegWriter.h"
#include "support/MainWindow.h"
#include "support/Pictures.h"
#include "support/TestCatalogue.h"
#include "ui/Catalogue.h"
#include "ui/CommandContext.h"
#include "ui/FolderGrid.h"
#include "ui/FolderGridModel.h"

#include <memory>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class FolderGridTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    std::unique_ptr<MainWindow> form;
    const QString password = QStringLiteral("Pw-1");
    qint32 top = 0, sub = 0, locked = 0, inLocked = 0, picA = 0, picB = 0, broken = 0;

    FolderGrid& grid() const { return *form->context().grid; }
    FolderGridModel& model() const { return grid().gridModel(); }
    CatalogueItems& items() const { return form->catalogue().items(); }
    CatalogueView& shown() const { return form->catalogue().shown(); }
    QStringList names() const {
        QStringList shown;
        for (int row = 0; row < model().rowCount(); ++row)
            shown << model().index(row).data().toString();
        return shown;
    }
    int state(qint32 id) const {
        return model().index(model().rowOf(id)).data(FolderGridModel::StateRole).toInt();
    }
    void selectFolder(qint32 id) {
        // Opened down to it first, as a person reaches a folder inside another.
        Node node;
        for (const Node& each : AllNodes(form->TreeView1()))
            if (each.id() == id)
                node = each;
        QVERIFY(node);
        for (Node above = node.parent(); above; above = above.parent())
            above.setExpanded(true);
        form->select(node);
        QCOMPARE(shown().current(), id);
    }
    // A folder holding a progressive JPEG of thousands of scans that every
    // decode must read (at the default side, seconds of work up to the scan
    // limit), a 254-byte BMP claiming 16383 x 16383 x 32, and a small picture.
    struct Hostile {
        qint32 folder = 0, bomb = 0, bmp = 0, small = 0;
    };
    Hostile addHostileFolder(int bombSide = 6000) {
        const QByteArray bomb = ScanBomb(bombSide, bombSide, 3000);
        Hostile h;
        h.folder = cat->addFolder(0, QStringLiteral("怪"));
        h.bomb = cat->addPicture(h.folder, QStringLiteral("扫描"), bomb);
        h.bmp = cat->addPicture(h.folder, QStringLiteral("大"),
                                Pictures::ShortBmp(16383, 16383, 32, 254), QStringLiteral(".bmp"));
        h.small = cat->addPicture(h.folder, QStringLiteral("小"),
                                  EncodeJpeg(Pictures::Detailed(320, 240), 85));
        form.reset();
        form = std::make_unique<MainWindow>(cat->path());
        return h;
    }
    void pressEnterOn(qint32 id) {
        grid().setFocus();
        grid().setCurrentIndex(model().index(model().rowOf(id)));
        QTest::keyClick(&grid(), Qt::Key_Return);
    }

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }
    void init() {
        cat = std::make_unique<TestCatalogue>();
        const QByteArray jpeg = EncodeJpeg(Pictures::Detailed(640, 480), 85);
        top = cat->addFolder(0, QStringLiteral("相册"));
        // Added out of order: the grid follows the tree's order, folders first.
        picB = cat->addPicture(top, QStringLiteral("b 图"), jpeg);
        broken = cat->addPicture(top, QStringLiteral("c 坏"), QByteArray("not a picture"));
        locked =
            cat->addFolder(top, QStringLiteral("锁"), ikLockedFolder, MakeStoredPassword(password));
        picA = cat->addPicture(top, QStringLiteral("a 图"), jpeg);
        sub = cat->addFolder(top, QStringLiteral("子"));
        inLocked = cat->addPicture(locked, QStringLiteral("秘密"), jpeg);
        form = std::make_unique<MainWindow>(cat->path());
        QVERIFY(form->start());
        Prompts::TakeShown();
    }
    void cleanup() {
        QCOMPARE(Prompts::PendingAnswers(), 0);
        form.reset();
        cat.reset();
    }

    void showsTheFolderInTheTreesOrderWithThumbnails() {
        selectFolder(top);
        QVERIFY(grid().isVisible());
        QVERIFY(!form->ScrollBox1()->isVisible());
        QStringList tree;
        const Node folder = form->node(QStringLiteral("相册"));
        for (int row = 0; row < folder.childCount(); ++row)
            tree << folder.child(row).text();
        QCOMPARE(names(), tree);
        for (const qint32 folder : {sub, locked})
            QVERIFY(model().rowOf(folder) < 2);
        QTRY_COMPARE(state(picA), int(FolderGridModel::Shown));
        QTRY_COMPARE(state(broken), int(FolderGridModel::Failed));
        QCOMPARE(state(picB), int(FolderGridModel::Shown));
        const QPixmap thumbnail = model()
                                      .index(model().rowOf(picA))
                                      .data(FolderGridModel::ThumbnailRole)
                                      .value<QPixmap>();
        QVERIFY(std::max(thumbnail.width(), thumbnail.height()) <=
                qRound(model().tileSide() * grid().devicePixelRatioF()));
        // Made once, then kept in the catalogue: the next window reads them.
        QCOMPARE(grid().source().madeFromPictures(), 3);
        // Zoom does nothing while the grid shows, as for a folder before.
        form->trigger("ZoomOutMenu");
        QVERIFY(form->Image2()->isHidden());
        QVERIFY(grid().isVisible());

        // A picture selected gives the pane back to it.
        form->select(form->node(QStringLiteral("a 图")));
        QVERIFY(!grid().isVisible());
        QVERIFY(form->ScrollBox1()->isVisible());
        QCOMPARE(model().rowCount(), 0);
    }

    void aLockedFolderShowsNothingUntilItsGateOpens() {
        selectFolder(top);
        QTRY_COMPARE(grid().source().madeFromPictures(), 3);
        const int made = grid().source().madeFromPictures();
        // Selected without opening: the padlock, nothing inside asked for.
        selectFolder(locked);
        QVERIFY(grid().isVisible());
        QVERIFY(model().shut());
        QCOMPARE(model().rowCount(), 0);
        QTest::qWait(100);
        QCOMPARE(grid().source().madeFromPictures(), made);

        // Enter on its tile from the folder above: a wrong password keeps it shut.
        selectFolder(top);
        Answers::Passwords({QStringLiteral("wrong")}, {"Edit1"});
        pressEnterOn(locked);
        QCOMPARE(shown().current(), top);
        QVERIFY(!shown().isOpen(locked));
        Prompts::TakeShown();
        // The right one opens it and selects it.
        Answers::Passwords({password}, {"Edit1"});
        pressEnterOn(locked);
        QCOMPARE(shown().current(), locked);
        QVERIFY(!model().shut());
        QCOMPARE(names(), QStringList({QStringLiteral("秘密")}));
        QTRY_COMPARE(state(inLocked), int(FolderGridModel::Shown));

        // Shut again while shown: the padlock, and nothing of it kept.
        shown().closeFolder(locked);
        QCOMPARE(shown().current(), locked);
        QVERIFY(model().shut());
        QCOMPARE(model().rowCount(), 0);
        QCOMPARE(model().cachedTiles(), 0);
        // A thumbnail that arrives late is dropped.
        emit grid().source().made(inLocked, QImage(16, 16, QImage::Format_RGB32));
        QCOMPARE(model().cachedTiles(), 0);
        QCOMPARE(model().rowOf(inLocked), -1);
    }

    // A kept thumbnail whose bytes are damaged is made again from its
    // picture, which decodes, and kept anew.
    void aDamagedKeptThumbnailIsMadeAgain() {
        const QByteArray damaged("\xFF\xD8 damaged thumbnail");
        const qint64 length = ReadStoredPicture(cat->db(), picA)->bytes.size();
        QVERIFY(KeepThumbnailFile(cat->db(), picA, length, damaged));
        selectFolder(top);
        QTRY_COMPARE(state(picA), int(FolderGridModel::Shown));
        // The other two may still be on their way: slow under the sanitizers.
        QTRY_COMPARE_WITH_TIMEOUT(grid().source().madeFromPictures(), 3, 30000);
        const auto keptAnew = [&] {
            const std::optional<QByteArray> kept = ReadThumbnailFile(cat->db(), picA);
            return kept && *kept != damaged && kept->size() > 100;
        };
        QTRY_VERIFY_WITH_TIMEOUT(keptAnew(), 30000);
    }

    void doubleClickOrEnterSelectsTheItem() {
        selectFolder(top);
        const QModelIndex index = model().index(model().rowOf(picB));
        // The view lays its tiles out once it is back in the event loop.
        QTRY_COMPARE(grid().indexAt(grid().visualRect(index).center()), index);
        const QRect tile = grid().visualRect(index);
        const qint32 next = model().idAt(index.row() + 1);
        QVERIFY(next && !items().isFolder(next));
        // As a person's: the first click's press and release, then the second.
        QTest::mousePress(grid().viewport(), Qt::LeftButton, {}, tile.center());
        QTest::mouseRelease(grid().viewport(), Qt::LeftButton, {}, tile.center());
        QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, tile.center());
        QCOMPARE(shown().current(), picB);
        QCOMPARE(form->selected().id(), picB);
        QVERIFY(!grid().isVisible());
        QCOMPARE(form->Image1()->picture().size(), QSize(640, 480));
        // The keys stay with the picture: Page Down goes on to the next one.
        QCOMPARE(QApplication::focusWidget(), form->ScrollBox1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(shown().current(), next);
        Prompts::TakeShown();

        selectFolder(top);
        pressEnterOn(sub);
        QCOMPARE(shown().current(), sub);
        QVERIFY(grid().isVisible());
        QCOMPARE(model().folder(), sub);
        QCOMPARE(model().rowCount(), 0);
    }

    // The grid asks again for what it shows while it is being made: each
    // thumbnail is still made once.
    void askedAgainWhileBeingMadeMadeOnce() {
        QList<qint32> ids;
        const QByteArray large = EncodeJpeg(Pictures::Detailed(3000, 2000), 90);
        for (int i = 0; i < 4; ++i)
            ids << cat->addPicture(sub, QStringLiteral("大 %1").arg(i), large);
        ThumbnailSource& source = grid().source();
        const int before = source.madeFromPictures();
        QSignalSpy made(&source, &ThumbnailSource::made);
        // Asked as a scrolling grid asks, while the first ones are made.
        for (int ask = 0; ask < 4; ++ask) {
            source.want(ids);
            QTest::qWait(6);
        }
        QTRY_VERIFY(source.prepared());
        QCOMPARE(source.madeFromPictures() - before, ids.size());
        QSet<qint32> told;
        for (const QList<QVariant>& each : made)
            told.insert(each.at(0).value<qint32>());
        QCOMPARE(told, QSet<qint32>(ids.begin(), ids.end()));
    }

    void anImportsPicturesGetThumbnailsWithoutBeingShown() {
        QTemporaryDir dir;
        QStringList files;
        const QByteArray jpeg = EncodeJpeg(Pictures::Detailed(900, 300), 85);
        for (const auto& [name, bytes] :
             {std::pair{"新 1.jpg", jpeg}, {"新 2.jpg", jpeg}, {"坏.jpg", QByteArray("broken")}}) {
            files << dir.filePath(QString::fromUtf8(name));
            QFile file(files.last());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        // Dropped on the window into the folder selected, which is left at once.
        selectFolder(sub);
        std::unique_ptr<QMimeData> mime(new QMimeData);
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        mime->setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(&form->form(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(&form->form(), &drop);
        QVERIFY(drop.isAccepted());
        // The import starts as the window's next message.
        QCoreApplication::processEvents();
        form->select(form->node(QStringLiteral("a 图")));
        QVERIFY(!grid().isVisible());
        form->waitForWork();
        const std::vector<qint32> added = {form->node(QStringLiteral("新 1")).id(),
                                           form->node(QStringLiteral("新 2")).id(),
                                           form->node(QStringLiteral("坏")).id()};
        for (const qint32 id : added)
            QVERIFY(id > 0);
        QTRY_VERIFY(grid().source().prepared());
        QCOMPARE(grid().source().madeFromPictures(), 3);
        QVERIFY(ReadThumbnailFile(cat->db(), added[0]).value_or(QByteArray()).size() > 100);
        QVERIFY(ReadThumbnailFile(cat->db(), added[1]).value_or(QByteArray()).size() > 100);
        QCOMPARE(ReadThumbnailFile(cat->db(), added[2]), QByteArray(""));
        // Shown later, they come from the file.
        selectFolder(sub);
        QTRY_COMPARE(state(added[0]), int(FolderGridModel::Shown));
        QTRY_COMPARE(state(added[2]), int(FolderGridModel::Failed));
        QCOMPARE(grid().source().madeFromPictures(), 3);
    }

    // Scrolled before its thumbnails are made: what comes on screen is made
    // first, and what scrolled away is not waited for.
    void scrolledWhileThumbnailsAreMade() {
        const qint32 many = cat->addFolder(0, QStringLiteral("多"));
        const QByteArray jpeg = EncodeJpeg(Pictures::Detailed(1600, 1200), 90);
        std::vector<qint32> ids;
        for (int i = 0; i < 80; ++i)
            ids.push_back(
                cat->addPicture(many, QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), jpeg));
        form.reset();
        form = std::make_unique<MainWindow>(cat->path());
        QVERIFY(form->start());
        selectFolder(many);
        grid().scrollToBottom();
        const qint32 last = ids.back();
        QTRY_COMPARE(state(last), int(FolderGridModel::Shown));
        const int made = grid().source().madeFromPictures();
        QVERIFY2(made < 60, qPrintable(QString::number(made)));
        // Every tile on screen gets its thumbnail.
        const QRect area = grid().viewport()->rect();
        for (const qint32 id : ids)
            if (grid().visualRect(model().index(model().rowOf(id))).intersects(area))
                QTRY_COMPARE(state(id), int(FolderGridModel::Shown));
        QVERIFY(model().cachedTiles() <= model().cacheTiles());
    }

    // Neither picture holds up the small one's thumbnail: the BMP is refused
    // from its header, the JPEG made beside it and stopped at the scan limit.
    void hostilePicturesHoldUpNoOtherTile() {
        const Hostile h = addHostileFolder(2400);
        QVERIFY(form->start());
        // However loaded the machine, the bomb ends at the scan limit.
        grid().source().setBudget(std::chrono::minutes(10));
        selectFolder(h.folder);
        QTRY_COMPARE(state(h.small), int(FolderGridModel::Shown));
        QTRY_COMPARE(state(h.bmp), int(FolderGridModel::TooLarge));
        QTRY_COMPARE_WITH_TIMEOUT(state(h.bomb), int(FolderGridModel::Failed), 120000);
        // Too large is not kept: another machine may make it. The bomb does
        // not decode anywhere, and is marked so.
        QCOMPARE(ReadThumbnailFile(cat->db(), h.bmp), std::nullopt);
        QCOMPARE(ReadThumbnailFile(cat->db(), h.bomb), QByteArray(""));
    }

    // A thumbnail past its budget is given up, and its tile says so.
    void aThumbnailPastItsBudgetIsGivenUp() {
        const Hostile h = addHostileFolder();
        QVERIFY(form->start());
        grid().source().setBudget(std::chrono::milliseconds(200));
        selectFolder(h.folder);
        QTRY_COMPARE(state(h.small), int(FolderGridModel::Shown));
        QTRY_COMPARE(state(h.bomb), int(FolderGridModel::TooLarge));
        QCOMPARE(ReadThumbnailFile(cat->db(), h.bomb), std::nullopt);
    }

    // Closing the window stops a thumbnail being made instead of waiting
    // for it.
    void closingStopsTheThumbnailsBeingMade() {
        const Hostile h = addHostileFolder();
        QVERIFY(form->start());
        selectFolder(h.folder);
        QTRY_COMPARE(state(h.small), int(FolderGridModel::Shown));
        QCOMPARE(state(h.bomb), int(FolderGridModel::Waiting));
        const int before = ThumbnailSource::StoppedShort();
        form.reset();
        QTRY_COMPARE(ThumbnailSource::StoppedShort(), before + 1);
    }

    void deletionsWhileShownLeaveTheGridWhole() {
        selectFolder(top);
        QTRY_COMPARE(state(picA), int(FolderGridModel::Shown));
        QTRY_COMPARE(state(picB), int(FolderGridModel::Shown));
        QSignalSpy resets(&model(), &QAbstractItemModel::modelReset);
        QSignalSpy removedRows(&model(), &QAbstractItemModel::rowsRemoved);
        const int row = model().rowOf(picA);
        items().remove(picA);
        QCOMPARE(model().rowOf(picA), -1);
        QCOMPARE(model().rowCount(), 4);
        // One tile goes; the others and the view's place stay.
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removedRows.count(), 1);
        QCOMPARE(removedRows.first().at(1).toInt(), row);
        QCOMPARE(state(picB), int(FolderGridModel::Shown));
        // A late thumbnail of the deleted picture is dropped.
        emit grid().source().made(picA, QImage(16, 16, QImage::Format_RGB32));
        QCOMPARE(model().rowOf(picA), -1);
        // The folder itself goes: the grid lists nothing of it.
        items().remove(top);
        QVERIFY(model().folder() != top);
        for (const qint32 id : {picB, broken, sub, locked})
            QCOMPARE(model().rowOf(id), -1);
        grid().repaint();
    }
};

QTEST_MAIN(FolderGridTest)
#include "test_folder_grid.moc"

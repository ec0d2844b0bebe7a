// Bringing pictures in: files from the file dialog, a directory tree, files
// dropped on the window; Cancel, failures half-way, and the window while an
// import runs. Every import is checked byte for byte against its files.
#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"
#include "store/PictureRows.h"
#include "store/Statement.h"
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/AviUnit.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CopyAnimation.h"
#include "ui/ItemRec.h"
#include "ui/OpenPictureDialog.h"
#include "ui/PageControl.h"
#include "ui/Prompts.h"

#include <functional>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

QByteArray JpegBytes(int seed) {
    QImage image(40 + seed, 30, QImage::Format_RGB888);
    image.fill(QColor::fromHsv((seed * 47) % 360, 200, 220));
    return EncodeJpeg(image, 80);
}

QByteArray BmpBytes(int seed) {
    QImage image(17, 9 + seed, QImage::Format_RGB888);
    image.fill(QColor::fromHsv((seed * 83) % 360, 150, 200));
    return EncodeBmp(image);
}

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Answers the picture file dialog with files of one directory, in this order.
void AnswerFiles(const QString& dir, const QStringList& names) {
    Prompts::AnswerNext([dir, names](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        dialog.setDirectory(dir);
        dialog.selectFile(QLatin1Char('"') + names.join(QStringLiteral("\" \"")) +
                          QLatin1Char('"'));
        return int(QDialog::Accepted);
    });
}

// Answers the directory dialog with path; prepare runs first (it may remove it).
void AnswerDirectory(const QString& path, std::function<void()> prepare = {}) {
    Prompts::AnswerNext([path, prepare](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        dialog.setDirectory(path);
        if (prepare)
            prepare();
        return int(QDialog::Accepted);
    });
}

// Runs press as the event loop next runs once the import appended its first
// node, that is between that item and the next entry.
void AfterFirstNode(MainWindow& form, std::function<void()> press) {
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        form.TreeView1()->model(), &QAbstractItemModel::rowsInserted, [connection, press] {
            QObject::disconnect(*connection);
            QVERIFY(AviForm);
            QMetaObject::invokeMethod(AviForm, press, Qt::QueuedConnection);
        });
}

std::unique_ptr<QMimeData> FileUrls(const QStringList& paths) {
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    mime->setUrls(urls);
    return mime;
}

// Sends a drag of mime from the file manager over the window; true when taken.
bool DragEnter(QWidget& form, const QMimeData* mime, Qt::DropActions actions = Qt::CopyAction) {
    const QPoint at = form.rect().center();
    QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    return enter.isAccepted();
}

// Drops files on the window as the file manager does and lets the import run.
void Drop(QWidget& form, const QStringList& paths) {
    const auto mime = FileUrls(paths);
    QVERIFY(DragEnter(form, mime.get(), Qt::CopyAction | Qt::MoveAction));
    QDropEvent drop(QPointF(form.rect().center()), Qt::CopyAction | Qt::MoveAction, mime.get(),
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&form, &drop);
    QVERIFY(drop.isAccepted());
    // Copied, never moved: a moved drop lets the file manager delete the originals.
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QCoreApplication::processEvents();
}

// The three ways pictures come in, as a column of the data tables.
enum class Way { Add, Import, Drop, AddUnderTopLevelPicture };

} // namespace

Q_DECLARE_METATYPE(Way)

class ImportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    std::unique_ptr<QTemporaryDir> disk;
    std::unique_ptr<MainWindow> form;
    qint32 folderId = 0;
    qint32 olderId = 0;

    QString file(const QString& relative) const { return disk->filePath(relative); }
    QTreeWidgetItem* root() const { return form->TreeView1()->invisibleRootItem(); }
    TItemNode* folderNode() const { return Child(root(), QStringLiteral("F")); }
    void select(QTreeWidgetItem* node) { form->select(node); }
    // The commands as their menu items run them: a failure shows the error box.
    void addPictures() { form->trigger("AddPicMenu"); }
    void importDirectory() { form->trigger("InFolderMenu"); }
    QString pictureCount() const { return form->statusPanel(StatusPanel::Pictures)->text(); }
    QString folderCount() const { return form->statusPanel(StatusPanel::Folders)->text(); }

    // The row of a node made by an import, checked against the file it came from.
    void checkPicture(const TItemNode* node, qint32 parentId, const QString& fname,
                      const QString& ext, const QString& note, const QString& path) {
        QVERIFY(node);
        QCOMPARE(node->kind(), ikPicture);
        const auto row = ReadItemRow(cat->db(), node->rec()->ID);
        QVERIFY(row);
        QCOMPARE(row->pid, parentId);
        QCOMPARE(row->fname, fname);
        QCOMPARE(node->rec()->Name, fname);
        QCOMPARE(row->ext, ext);
        QCOMPARE(row->note, note);
        QCOMPARE(row->folder, ikPicture);
        QCOMPARE(row->bmark, false);
        QCOMPARE(row->pass, QString());
        QFile source(path);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        QVERIFY(!row->pic.isNull());
        QCOMPARE(row->pic.size(), bytes.size());
        QVERIFY(row->pic == bytes);
    }

    void checkFolder(const TItemNode* node, qint32 parentId, const QString& name) {
        QVERIFY(node);
        QCOMPARE(node->kind(), ikFolder);
        const auto row = ReadItemRow(cat->db(), node->rec()->ID);
        QVERIFY(row);
        QCOMPARE(row->pid, parentId);
        QCOMPARE(row->fname, name);
        QCOMPARE(row->folder, ikFolder);
    }

    // However a command ends, its dialog is gone, the cursor back, the tree drawn.
    void checkCleanedUp() {
        QVERIFY(!AviForm);
        QVERIFY(form->form().findChildren<TAviForm*>().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(form->TreeView1()->updatesEnabled());
    }

    // The Trip example: a.jpg, notes.txt, day1/b.BMP, empty/deep/c.jpg.
    QString makeTrip() {
        const QString trip = file(QStringLiteral("Trip"));
        Write(trip + "/a.jpg", JpegBytes(1));
        Write(trip + "/notes.txt", "not a picture");
        Write(trip + "/day1/b.BMP", BmpBytes(2));
        Write(trip + "/empty/deep/c.jpg", JpegBytes(3));
        return trip;
    }

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }

    void init() {
        cat = std::make_unique<TestCatalogue>();
        disk = std::make_unique<QTemporaryDir>();
        folderId = cat->addFolder(0, QStringLiteral("F"));
        olderId = cat->addPicture(folderId, QStringLiteral("older"), JpegBytes(0));
        cat->addFolder(0, QStringLiteral("G"));
        form = std::make_unique<MainWindow>(cat->path());
        QVERIFY(form->create());
        form->form().show();
        select(folderNode());
        Prompts::TakeShown();
    }
    void cleanup() {
        form.reset();
        QCOMPARE(Prompts::PendingAnswers(), 0);
        Prompts::TakeShown();
    }

    void addTwoFiles() {
        Write(file("in/sunset.jpg"), JpegBytes(4));
        Write(file("in/HOUSE.BMP"), BmpBytes(5));
        const qint32 firstId = NextItemId(cat->db());
        QString selectedAtDialog;
        Prompts::AnswerNext([&](QDialog& d) {
            selectedAtDialog = form->selected()->text(0);
            auto& dialog = static_cast<QFileDialog&>(d);
            dialog.setDirectory(file("in"));
            dialog.selectFile(QStringLiteral("\"sunset.jpg\" \"HOUSE.BMP\""));
            return int(QDialog::Accepted);
        });
        addPictures();
        checkCleanedUp();
        QCOMPARE(selectedAtDialog, QStringLiteral("F"));

        QCOMPARE(Texts(folderNode()), (QStringList{"older", "sunset", "HOUSE"}));
        TItemNode* sunset = AsItemNode(folderNode()->child(1));
        TItemNode* house = AsItemNode(folderNode()->child(2));
        checkPicture(sunset, folderId, "sunset", ".jpg", Native(file("in/sunset.jpg")),
                     file("in/sunset.jpg"));
        checkPicture(house, folderId, "HOUSE", ".bmp", Native(file("in/HOUSE.BMP")),
                     file("in/HOUSE.BMP"));
        QCOMPARE(sunset->rec()->ID, firstId);
        QCOMPARE(house->rec()->ID, firstId + 1);
        // The last file is selected and shown with its note.
        QCOMPARE(form->selected(), house);
        QVERIFY(folderNode()->isExpanded());
        QCOMPARE(form->Memo1()->toPlainText(), Native(file("in/HOUSE.BMP")));
        QCOMPARE(pictureCount(), QStringLiteral("3"));
        const auto shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("添加图片:"));
    }

    // The dialog as the user sees it: options, filters, hidden files, preview.
    void fileDialog() {
        TOpenPictureDialog dialog(&form->form());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("添加图片:"));
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFiles);
        QVERIFY(dialog.filter() & QDir::Hidden);
        QCOMPARE(dialog.nameFilters(),
                 (QStringList{"All (*.jpg *.bmp)", "JPEG Image File (*.jpg)", "Bitmaps (*.bmp)"}));

        Write(file("p/photo.jpg"), JpegBytes(6));
        Write(file("p/broken.jpg"), "these are not JPEG bytes");
        dialog.ShowPreview(file("p/photo.jpg"));
        QVERIFY(dialog.Preview->pixmap().width() > 0);
        QVERIFY(dialog.Preview->pixmap().width() <= TOpenPictureDialog::PreviewSide);
        dialog.ShowPreview(file("p/broken.jpg"));
        QVERIFY(dialog.Preview->pixmap().isNull());
        QCOMPARE(dialog.Preview->text(), QStringLiteral("无法预览"));
        dialog.ShowPreview(file("p"));
        QVERIFY(dialog.Preview->pixmap().isNull());
        QVERIFY(dialog.Preview->text().isEmpty());
    }

    // From another tab: the catalogue tab comes to the front, and the picture's
    // folder is selected and receives the files.
    void addWhilePictureSelected() {
        select(Child(folderNode(), QStringLiteral("older")));
        form->PageControl1()->setCurrentIndex(1);
        Write(file("x.jpg"), JpegBytes(7));
        AnswerFiles(disk->path(), {"x.jpg"});
        addPictures();
        checkCleanedUp();
        checkPicture(Child(folderNode(), "x"), folderId, "x", ".jpg", Native(file("x.jpg")),
                     file("x.jpg"));
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        QCOMPARE(form->selected(), Child(folderNode(), "x"));
    }

    // Names of added files: four characters off, whatever the extension; the
    // node shows the whole name, the row and record keep 50 GBK bytes.
    void addedFileNames_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fname");
        QTest::addColumn<QString>("ext");
        const QString longName = QString(30, QChar(0x56FE)); // 60 GBK bytes
        QTest::newRow("jpeg") << "photo.jpeg" << JpegBytes(8) << "photo."
                              << ".jpeg";
        QTest::newRow("upper case") << "Sea.JPG" << JpegBytes(9) << "Sea"
                                    << ".jpg";
        QTest::newRow("not a picture") << "notes.txt" << QByteArray("text") << "notes"
                                       << ".txt";
        QTest::newRow("no extension") << "README" << QByteArray("r") << "RE"
                                      << "";
        QTest::newRow("empty file") << "empty.bmp" << QByteArray() << "empty"
                                    << ".bmp";
        QTest::newRow("long name")
            << longName + ".jpg" << JpegBytes(10) << QString(25, QChar(0x56FE)) << ".jpg";
    }
    void addedFileNames() {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fname);
        QFETCH(QString, ext);
        Write(file(fileName), bytes);
        AnswerFiles(disk->path(), {fileName});
        addPictures();
        checkCleanedUp();
        QCOMPARE(folderNode()->childCount(), 2);
        auto* node = AsItemNode(folderNode()->child(1));
        QCOMPARE(node->text(0), fileName.left(fileName.size() - 4));
        checkPicture(node, folderId, fname, ext, Native(file(fileName)), file(fileName));
        // After the next load the node shows the name the row keeps.
        const qint32 id = node->rec()->ID;
        form->form().ReloadTrees();
        QVERIFY(Child(folderNode(), fname));
        QCOMPARE(Child(folderNode(), fname)->rec()->ID, id);
    }

    void directoryTree() {
        const QString trip = makeTrip();
        // The tree is sorted afterwards: a folder made behind the pictures moves up.
        form->catalogue().AppendItemNode(folderNode(), QStringLiteral("aaa"), QStringLiteral("aaa"),
                                         ikFolder);
        const qint32 first = NextItemId(cat->db());
        AnswerDirectory(trip);
        importDirectory();
        checkCleanedUp();
        QCOMPARE(Prompts::TakeShown().value(0).caption, QStringLiteral("选择图片目录:"));

        QCOMPARE(Texts(folderNode()), (QStringList{"aaa", "Trip", "older"}));
        TItemNode* tripNode = Child(folderNode(), "Trip");
        checkFolder(tripNode, folderId, "Trip");
        QCOMPARE(Texts(tripNode), (QStringList{"day1", "deep", "a"}));
        TItemNode* day1 = Child(tripNode, "day1");
        TItemNode* deep = Child(tripNode, "deep");
        checkFolder(day1, tripNode->rec()->ID, "day1");
        checkFolder(deep, tripNode->rec()->ID, "deep");
        checkPicture(Child(tripNode, "a"), tripNode->rec()->ID, "a", ".jpg", "a.jpg",
                     trip + "/a.jpg");
        checkPicture(Child(day1, "b"), day1->rec()->ID, "b", ".bmp", "b.BMP", trip + "/day1/b.BMP");
        checkPicture(Child(deep, "c"), deep->rec()->ID, "c", ".jpg", "c.jpg",
                     trip + "/empty/deep/c.jpg");
        // Files before subdirectories, depth first.
        const QList<TItemNode*> order = {tripNode, Child(tripNode, "a"), day1, Child(day1, "b"),
                                         deep,     Child(deep, "c")};
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(order[i]->rec()->ID, first + i);
        QCOMPARE(RowCount(cat->db()), 3 + 6);
        QVERIFY(
            form->TreeView1()->findItems("empty", Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
        QCOMPARE(pictureCount(), QStringLiteral("4"));
        QCOMPARE(folderCount(), QStringLiteral("5"));
        // The import leaves the selection where it was.
        QCOMPARE(form->selected(), folderNode());
    }

    void directoryWithoutFilesOfItsOwn() {
        Write(file("Outer/readme.txt"), "x");
        Write(file("Outer/Inner/x.jpg"), JpegBytes(11));
        AnswerDirectory(file("Outer"));
        importDirectory();
        checkCleanedUp();
        QCOMPARE(Texts(folderNode()), (QStringList{"Inner", "older"}));
        TItemNode* inner = Child(folderNode(), "Inner");
        checkFolder(inner, folderId, "Inner");
        checkPicture(Child(inner, "x"), inner->rec()->ID, "x", ".jpg", "x.jpg",
                     file("Outer/Inner/x.jpg"));
    }

    void treeWithoutAcceptedFiles() {
        Write(file("None/a.png"), "png");
        Write(file("None/b.jpeg"), "jpeg");
        Write(file("None/sub/c.gif"), "gif");
        QDir().mkpath(file("None/sub/d.jpg.d"));
        form->catalogue().AppendItemNode(folderNode(), QStringLiteral("aaa"), QStringLiteral("aaa"),
                                         ikFolder);
        // A row written behind the window's back: the refreshed counts show it.
        cat->addPicture(folderId, QStringLiteral("behind"));
        AnswerDirectory(file("None"));
        importDirectory();
        checkCleanedUp();
        QCOMPARE(RowCount(cat->db()), 4);
        QCOMPARE(Texts(folderNode()), (QStringList{"aaa", "older"}));
        QCOMPARE(pictureCount(), QStringLiteral("2"));
    }

    // Hidden files and directories are taken; the directory import cuts names at once.
    void hiddenEntriesAndLongNames() {
        const QString longName = QStringLiteral("長") + QString(60, QLatin1Char('n'));
        Write(file("H/.hidden.jpg"), JpegBytes(12));
        Write(file("H/.secret/inner.bmp"), BmpBytes(13));
        Write(file("H/" + longName + ".jpg"), JpegBytes(14));
        AnswerDirectory(file("H"));
        importDirectory();
        checkCleanedUp();
        TItemNode* h = Child(folderNode(), "H");
        const QString cut = longName.left(49); // "長" is two bytes
        QStringList texts = Texts(h);
        QCOMPARE(texts.takeFirst(), QStringLiteral(".secret")); // folders first
        texts.sort();
        QCOMPARE(texts, (QStringList{".hidden", cut}));
        checkPicture(Child(h, ".hidden"), h->rec()->ID, ".hidden", ".jpg", ".hidden.jpg",
                     file("H/.hidden.jpg"));
        checkPicture(Child(h, cut), h->rec()->ID, cut, ".jpg", longName + ".jpg",
                     file("H/" + longName + ".jpg"));
        TItemNode* secret = Child(h, ".secret");
        checkFolder(secret, h->rec()->ID, ".secret");
        checkPicture(Child(secret, "inner"), secret->rec()->ID, "inner", ".bmp", "inner.bmp",
                     file("H/.secret/inner.bmp"));
    }

    // A link back into a directory the walk is inside is not entered; a link
    // elsewhere is followed.
    void linkCycle() {
        Write(file("Loop/a.jpg"), JpegBytes(15));
        Write(file("Loop/sub/b.jpg"), JpegBytes(16));
        Write(file("Other/o.bmp"), BmpBytes(17));
        QVERIFY(QFile::link(file("Loop"), file("Loop/sub/up")));
        QVERIFY(QFile::link(file("Loop/sub"), file("Loop/sub/self")));
        QVERIFY(QFile::link(file("Other"), file("Loop/elsewhere")));
        AnswerDirectory(file("Loop"));
        importDirectory();
        checkCleanedUp();
        QVERIFY(Prompts::TakeShown().size() == 1); // the directory dialog only
        TItemNode* loop = Child(folderNode(), "Loop");
        QCOMPARE(Texts(loop), (QStringList{"elsewhere", "sub", "a"}));
        TItemNode* sub = Child(loop, "sub");
        QCOMPARE(Texts(sub), QStringList{"b"});
        checkPicture(Child(sub, "b"), sub->rec()->ID, "b", ".jpg", "b.jpg", file("Loop/sub/b.jpg"));
        TItemNode* elsewhere = Child(loop, "elsewhere");
        checkPicture(Child(elsewhere, "o"), elsewhere->rec()->ID, "o", ".bmp", "o.bmp",
                     file("Other/o.bmp"));
        QCOMPARE(RowCount(cat->db()), 3 + 6);
    }

    // A directory, a .png and two .jpg files: two pictures, no message; the
    // nodes show cut names, the notes the full paths.
    void dropFiles() {
        const QString longName = QString(26, QLatin1Char('d')) + QString(13, QChar(0x6587));
        Write(file("drop/one.jpg"), JpegBytes(18));
        Write(file("drop/" + longName + ".JPG"), "stored as it is, not a JPEG");
        Write(file("drop/three.png"), "png");
        QDir().mkpath(file("drop/dir"));
        const QString cut = longName.left(26 + 12);
        const qint32 first = NextItemId(cat->db());
        Drop(form->form(), {file("drop/dir"), file("drop/three.png"), file("drop/one.jpg"),
                            file("drop/" + longName + ".JPG")});
        checkCleanedUp();
        QVERIFY(Prompts::TakeShown().isEmpty());
        QCOMPARE(Texts(folderNode()), (QStringList{"older", "one", cut}));
        checkPicture(Child(folderNode(), "one"), folderId, "one", ".jpg",
                     Native(file("drop/one.jpg")), file("drop/one.jpg"));
        checkPicture(Child(folderNode(), cut), folderId, cut, ".jpg",
                     Native(file("drop/" + longName + ".JPG")), file("drop/" + longName + ".JPG"));
        QCOMPARE(Child(folderNode(), "one")->rec()->ID, first);
        QCOMPARE(form->selected(), folderNode());
        QCOMPARE(pictureCount(), QStringLiteral("3"));
    }

    // Files dragged over the catalogue tree are not the tree's own drags: they
    // reach the window, which takes them.
    void dragOverTheTreeReachesTheWindow() {
        Write(file("t.jpg"), JpegBytes(20));
        const auto files = FileUrls({file("t.jpg")});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, files.get(), Qt::LeftButton, {});
        QApplication::sendEvent(form->TreeView1()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, files.get(), Qt::LeftButton, {});
        QApplication::sendEvent(form->TreeView1()->viewport(), &drop);
        QCoreApplication::processEvents();
        QVERIFY(Child(folderNode(), "t"));
    }

    // Drops are taken only from a running window, only of local files, never
    // while an import runs (see cancelDuringDirectoryImport).
    void dropRefused() {
        Write(file("r.jpg"), JpegBytes(19));
        const auto files = FileUrls({file("r.jpg")});
        QVERIFY(DragEnter(form->form(), files.get()));
        QVERIFY(!DragEnter(form->form(), files.get(), Qt::MoveAction));
        QMimeData text;
        text.setText(file("r.jpg"));
        QVERIFY(!DragEnter(form->form(), &text));
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/r.jpg"))});
        QVERIFY(!DragEnter(form->form(), &web));

        MainWindow notStarted(cat->path());
        QVERIFY(!DragEnter(notStarted.form(), files.get()));
        form->form().FormDestroy();
        QVERIFY(!DragEnter(form->form(), files.get()));
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, files.get(), Qt::LeftButton, {});
        QApplication::sendEvent(&form->form(), &drop);
        QVERIFY(!drop.isAccepted());
        QCoreApplication::processEvents();
        QVERIFY(Prompts::TakeShown().isEmpty());
        QCOMPARE(RowCount(cat->db()), 3);
    }

    void nothingSelected_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("add") << Way::Add << "Error"
                             << "必须先选择一个目录,以便添加图片!";
        QTest::newRow("import") << Way::Import << "Error"
                                << "必须先选择一个目录,以便导入图片!";
        QTest::newRow("drop") << Way::Drop << "Warning"
                              << "必须先选择一个目录,以便添加图片!";
        QTest::newRow("picture at the top level") << Way::AddUnderTopLevelPicture << "Error"
                                                  << "必须先选择一个目录,以便添加图片!";
    }
    void nothingSelected() {
        QFETCH(Way, way);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        Write(file("n.jpg"), JpegBytes(20));
        form->TreeView1()->clearSelection();
        switch (way) {
        case Way::Add:
            addPictures();
            break;
        case Way::Import:
            importDirectory();
            break;
        case Way::Drop:
            Drop(form->form(), {file("n.jpg")});
            break;
        case Way::AddUnderTopLevelPicture:
            cat->addPicture(0, QStringLiteral("top"));
            form->form().ReloadTrees();
            select(Child(root(), "top"));
            Prompts::TakeShown();
            addPictures();
            break;
        }
        const auto shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, caption);
        QCOMPARE(shown[0].text, text);
        QCOMPARE(RowCount(cat->db()), way == Way::AddUnderTopLevelPicture ? 4 : 3);
        checkCleanedUp();
    }

    // Cancel pressed before the first file: nothing written, the receiving folder stays selected.
    void cancelBeforeFirstFile() {
        select(Child(folderNode(), QStringLiteral("older")));
        Write(file("c/1.jpg"), JpegBytes(21));
        Write(file("c/2.jpg"), JpegBytes(22));
        Prompts::AnswerNext([&](QDialog& d) {
            auto& dialog = static_cast<QFileDialog&>(d);
            dialog.setDirectory(file("c"));
            dialog.selectFile(QStringLiteral("\"1.jpg\" \"2.jpg\""));
            // The first thing the command's event pump delivers.
            QTimer::singleShot(0, [] { QTest::mouseClick(AviForm->Button1, Qt::LeftButton); });
            return int(QDialog::Accepted);
        });
        addPictures();
        checkCleanedUp();
        QCOMPARE(RowCount(cat->db()), 3);
        QCOMPARE(Texts(folderNode()), QStringList{"older"});
        QCOMPARE(form->selected(), folderNode());
    }

    // Cancel (here Esc) during a directory import: the file being read is
    // finished, nothing after it; the tree is sorted and the counts refreshed.
    // Meanwhile the window takes nothing but Cancel.
    void cancelDuringDirectoryImport() {
        const QString trip = makeTrip();
        form->catalogue().AppendItemNode(folderNode(), QStringLiteral("aaa"), QStringLiteral("aaa"),
                                         ikFolder);
        Write(file("other.jpg"), JpegBytes(23));
        const auto other = FileUrls({file("other.jpg")});
        bool checked = false;
        AfterFirstNode(*form, [&] {
            QCOMPARE(AviForm->windowTitle(), QStringLiteral("正在导入图片,请等待..."));
            QCOMPARE(AviForm->Label1->text(), QStringLiteral("a.jpg"));
            QVERIFY(AviForm->isVisible());
            QVERIFY(AviForm->Animate1->Active());
            QCOMPARE(AviForm->windowModality(), Qt::WindowModal);
            QVERIFY(AviForm->Button1->isEnabled());
            QVERIFY(!DragEnter(form->form(), other.get()));
            Prompts::TakeShown();
            addPictures();
            importDirectory();
            QVERIFY(Prompts::TakeShown().isEmpty());
            QTest::keyClick(AviForm, Qt::Key_Escape);
            QVERIFY(AviForm->Cancelled);
            QVERIFY(AviForm->isVisible());
            checked = true;
        });
        AnswerDirectory(trip);
        importDirectory();
        QVERIFY(checked);
        checkCleanedUp();
        TItemNode* tripNode = Child(folderNode(), "Trip");
        QCOMPARE(Texts(folderNode()), (QStringList{"aaa", "Trip", "older"}));
        QCOMPARE(Texts(tripNode), QStringList{"a"});
        checkPicture(Child(tripNode, "a"), tripNode->rec()->ID, "a", ".jpg", "a.jpg",
                     trip + "/a.jpg");
        QCOMPARE(RowCount(cat->db()), 3 + 2);
        QCOMPARE(pictureCount(), QStringLiteral("2"));
        QCOMPARE(folderCount(), QStringLiteral("3"));
    }

    // Cancel by its button while dropped files are read.
    void cancelDuringDrop() {
        Write(file("d/1.jpg"), JpegBytes(24));
        Write(file("d/2.jpg"), JpegBytes(25));
        AfterFirstNode(*form, [] { QTest::mouseClick(AviForm->Button1, Qt::LeftButton); });
        Drop(form->form(), {file("d/1.jpg"), file("d/2.jpg")});
        checkCleanedUp();
        QCOMPARE(Texts(folderNode()), (QStringList{"older", "1"}));
        checkPicture(Child(folderNode(), "1"), folderId, "1", ".jpg", Native(file("d/1.jpg")),
                     file("d/1.jpg"));
        QCOMPARE(pictureCount(), QStringLiteral("2"));
    }

    // A read failure half-way ends the command with the file and the reason;
    // what was written before stays, the failed node has no row, and neither
    // the counts nor the selection are refreshed.
    void failureHalfWay_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("drop: a directory named like a picture") << Way::Drop << "half/x.jpg"
                                                                << "它是一个目录，不是图片文件";
        QTest::newRow("import: a dangling link") << Way::Import << "half/b.jpg"
                                                 << "文件不存在";
        QTest::newRow("add: a file that vanished") << Way::Add << "half/b.jpg"
                                                   << "文件不存在";
    }
    void failureHalfWay() {
        QFETCH(Way, way);
        QFETCH(QString, failing);
        QFETCH(QString, reason);
        Write(file("half/a.jpg"), JpegBytes(26));
        Write(file("half/c.jpg"), JpegBytes(27));
        switch (way) {
        case Way::Drop:
            QDir().mkpath(file(failing));
            Drop(form->form(), {file("half/a.jpg"), file(failing), file("half/c.jpg")});
            break;
        case Way::Import:
            QVERIFY(QFile::link(file("half/gone"), file(failing)));
            AnswerDirectory(file("half"));
            importDirectory();
            break;
        case Way::Add:
        case Way::AddUnderTopLevelPicture:
            // Chosen in the dialog, gone by the time it is read.
            Write(file(failing), JpegBytes(28));
            Prompts::AnswerNext([&](QDialog& d) {
                auto& dialog = static_cast<QFileDialog&>(d);
                dialog.setDirectory(file("half"));
                dialog.selectFile(QStringLiteral("\"a.jpg\" \"b.jpg\" \"c.jpg\""));
                QFile::remove(file(failing));
                return int(QDialog::Accepted);
            });
            addPictures();
            break;
        }
        checkCleanedUp();
        const auto shown = Prompts::TakeShown();
        QCOMPARE(shown.last().caption, QStringLiteral("Vorlamo"));
        QCOMPARE(shown.last().text,
                 QStringLiteral("无法读取文件“%1”：%2.").arg(Native(file(failing)), reason));
        TItemNode* holder = way == Way::Import ? Child(folderNode(), "half") : folderNode();
        checkPicture(Child(holder, "a"), holder->rec()->ID, "a", ".jpg",
                     way == Way::Import ? "a.jpg" : Native(file("half/a.jpg")), file("half/a.jpg"));
        TItemNode* failed = Child(holder, QFileInfo(failing).completeBaseName());
        QVERIFY(failed);
        QVERIFY(!ReadItemRow(cat->db(), failed->rec()->ID));
        QVERIFY(!Child(holder, "c"));
        QCOMPARE(pictureCount(), QStringLiteral("1"));
        QCOMPARE(form->selected(), folderNode());
    }

    void directoryCannotBeEntered() {
        Write(file("Vanishing/a.jpg"), JpegBytes(28));
        const QString path = file("Vanishing");
        AnswerDirectory(path, [path] { QDir(path).removeRecursively(); });
        importDirectory();
        checkCleanedUp();
        const auto shown = Prompts::TakeShown();
        QCOMPARE(shown.last().text, QStringLiteral("无法进入目录“%1”：目录不存在.").arg(path));
        QCOMPARE(RowCount(cat->db()), 3);
    }

    // A file larger than a row can hold is refused before it is read.
    void fileTooLarge() {
        const QString big = file("big.jpg");
        {
            QFile sparse(big);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            QVERIFY(sparse.resize(LargestPictureBytes(cat->db()) + 1));
        }
        Drop(form->form(), {big});
        checkCleanedUp();
        const auto shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.startsWith(QStringLiteral("无法添加文件“%1”").arg(Native(big))),
                 qPrintable(shown[0].text));
        QCOMPARE(RowCount(cat->db()), 3);
    }

    void cancelledFileDialogDoesNothing() {
        Prompts::AnswerNext([](QDialog&) { return int(QDialog::Rejected); });
        addPictures();
        Prompts::AnswerNext([](QDialog&) { return int(QDialog::Rejected); });
        importDirectory();
        QCOMPARE(Prompts::TakeShown().size(), 2);
        checkCleanedUp();
        QCOMPARE(RowCount(cat->db()), 3);
    }
};

QTEST_MAIN(ImportTest)
#include "test_import.moc"

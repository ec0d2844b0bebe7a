// Bringing pictures in: files from the file dialog, a directory tree, files
// dropped on the window; Cancel, failures half-way, and the window while an
// import runs. Every import is checked byte for byte against its files.
#include "catalogue/ImportEngine.h"
#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"
#include "store/PictureRows.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "support/MainWindow.h"
#include "support/Pictures.h"
#include "support/TestCatalogue.h"
#include "ui/AviUnit.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CopyAnimation.h"
#include "ui/OpenPictureDialog.h"
#include "ui/PageControl.h"
#include "ui/Prompts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray JpegBytes(int seed) {
    return Pictures::FlatJpeg({40 + seed, 30}, QColor::fromHsv((seed * 47) % 360, 200, 220));
}

QByteArray BmpBytes(int seed) {
    return Pictures::FlatBmp({17, 9 + seed}, QColor::fromHsv((seed * 83) % 360, 150, 200));
}

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file whose name is the bytes given, UTF-8 or not.
void WriteRaw(const QByteArray& path, const QByteArray& bytes) {
    std::FILE* file = std::fopen(path.constData(), "wb");
    QVERIFY2(file, path.constData());
    QCOMPARE(std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file), size_t(bytes.size()));
    QCOMPARE(std::fclose(file), 0);
}

// levels nested directories named "d" below root, made one level at a time,
// so that the tree may pass the longest path the system takes; a picture at
// every level whose number pictureEvery divides (level 1 is the first).
void WriteDeepTree(const QString& root, int levels, int pictureEvery) {
    QVERIFY(QDir().mkpath(root));
    int dir = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(dir >= 0);
    const QByteArray picture = JpegBytes(40);
    for (int level = 1; level <= levels; ++level) {
        QVERIFY(::mkdirat(dir, "d", 0755) == 0);
        const int next = ::openat(dir, "d", O_RDONLY | O_DIRECTORY);
        ::close(dir);
        dir = next;
        QVERIFY(dir >= 0);
        if (level % pictureEvery == 0) {
            const int file = ::openat(dir, "p.jpg", O_WRONLY | O_CREAT, 0644);
            QVERIFY(file >= 0);
            QCOMPARE(::write(file, picture.constData(), size_t(picture.size())),
                     ssize_t(picture.size()));
            ::close(file);
        }
    }
    ::close(dir);
}

// Removes a tree that Qt cannot remove past the longest path.
void RemoveTree(const QString& root) {
    QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), root}), 0);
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

// What the window's imports call between two files (SessionOptions): tests
// hold the worker there.
std::function<void(int reported)> BetweenFiles;

SessionOptions HeldBetweenFiles() {
    return {[](int reported) {
        if (BetweenFiles)
            BetweenFiles(reported);
    }};
}

// Runs press as the window next answers once the import appended its first
// node. The import looks at the window at most every ImportEngine::LookMs; the
// pause makes that look come before the next entry, as it does for a file
// that takes that long.
void AfterFirstNode(MainWindow& form, std::function<void()> press) {
    // The worker waits after its first item until the window has pressed.
    auto pressed = std::make_shared<QSemaphore>();
    auto first = std::make_shared<std::atomic<bool>>(true);
    BetweenFiles = [pressed, first](int reported) {
        if (reported >= 1 && first->exchange(false))
            pressed->acquire();
    };
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(form.TreeView1()->model(), &QAbstractItemModel::rowsInserted,
                                   [connection, press, pressed] {
                                       QObject::disconnect(*connection);
                                       QVERIFY(AviForm);
                                       QMetaObject::invokeMethod(
                                           AviForm,
                                           [press, pressed] {
                                               press();
                                               pressed->release();
                                           },
                                           Qt::QueuedConnection);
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

// The address a file manager gives a file whose path is these bytes.
QUrl RawFileUrl(const QByteArray& path) {
    return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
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
    // The import starts as the window's next message, and runs on the worker.
    QCoreApplication::processEvents();
    WaitForWork(form);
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
    QTreeView* root() const { return form->TreeView1(); }
    Node folderNode() const { return Child(root(), QStringLiteral("F")); }
    void select(const Node& node) { form->select(node); }
    // A folder with its row, recorded last in F as an import records what it
    // wrote: until the level is ordered again it stays behind the pictures.
    void appendFolder(const QString& name) {
        const qint32 id = cat->addFolder(folderId, name);
        form->catalogue().items().addWritten(folderId, id, name, ikFolder);
    }
    // The commands as their menu items run them: a failure shows the error box.
    void addPictures() { form->trigger("AddPicMenu"); }
    void importDirectory() { form->trigger("InFolderMenu"); }
    QString pictureCount() const { return form->statusPanel(StatusPanel::Pictures)->text(); }
    QString folderCount() const { return form->statusPanel(StatusPanel::Folders)->text(); }

    // The row of a node made by an import, checked against the file it came from.
    void checkPicture(const Node& node, qint32 parentId, const QString& fname, const QString& ext,
                      const QString& note, const QString& path) {
        QVERIFY(node);
        QCOMPARE(node->kind(), ikPicture);
        const auto row = ReadItemRow(cat->db(), node->id());
        QVERIFY(row);
        QCOMPARE(row->pid, parentId);
        QCOMPARE(row->fname, fname);
        QCOMPARE(node->name(), fname);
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

    void checkFolder(const Node& node, qint32 parentId, const QString& name) {
        QVERIFY(node);
        QCOMPARE(node->kind(), ikFolder);
        const auto row = ReadItemRow(cat->db(), node->id());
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
        form = std::make_unique<MainWindow>(cat->path(), HeldBetweenFiles());
        QVERIFY(form->create());
        form->form().show();
        select(folderNode());
        Prompts::TakeShown();
    }
    void cleanup() {
        BetweenFiles = nullptr;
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
        Node sunset = folderNode()->child(1);
        Node house = folderNode()->child(2);
        checkPicture(sunset, folderId, "sunset", ".jpg", Native(file("in/sunset.jpg")),
                     file("in/sunset.jpg"));
        checkPicture(house, folderId, "HOUSE", ".bmp", Native(file("in/HOUSE.BMP")),
                     file("in/HOUSE.BMP"));
        QCOMPARE(sunset->id(), firstId);
        QCOMPARE(house->id(), firstId + 1);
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
        Node node = folderNode()->child(1);
        QCOMPARE(node->text(0), fileName.left(fileName.size() - 4));
        checkPicture(node, folderId, fname, ext, Native(file(fileName)), file(fileName));
        // After the next load the node shows the name the row keeps.
        const qint32 id = node->id();
        form->catalogue().ReloadTrees();
        QVERIFY(Child(folderNode(), fname));
        QCOMPARE(Child(folderNode(), fname)->id(), id);
    }

    void directoryTree() {
        const QString trip = makeTrip();
        // The tree is sorted afterwards: a folder made behind the pictures moves up.
        appendFolder(QStringLiteral("aaa"));
        const qint32 first = NextItemId(cat->db());
        AnswerDirectory(trip);
        importDirectory();
        checkCleanedUp();
        QCOMPARE(Prompts::TakeShown().value(0).caption, QStringLiteral("选择图片目录:"));

        QCOMPARE(Texts(folderNode()), (QStringList{"aaa", "Trip", "older"}));
        Node tripNode = Child(folderNode(), "Trip");
        checkFolder(tripNode, folderId, "Trip");
        QCOMPARE(Texts(tripNode), (QStringList{"day1", "deep", "a"}));
        Node day1 = Child(tripNode, "day1");
        Node deep = Child(tripNode, "deep");
        checkFolder(day1, tripNode->id(), "day1");
        checkFolder(deep, tripNode->id(), "deep");
        checkPicture(Child(tripNode, "a"), tripNode->id(), "a", ".jpg", "a.jpg", trip + "/a.jpg");
        checkPicture(Child(day1, "b"), day1->id(), "b", ".bmp", "b.BMP", trip + "/day1/b.BMP");
        checkPicture(Child(deep, "c"), deep->id(), "c", ".jpg", "c.jpg",
                     trip + "/empty/deep/c.jpg");
        // Files before subdirectories, depth first.
        const QList<Node> order = {tripNode, Child(tripNode, "a"), day1, Child(day1, "b"),
                                   deep,     Child(deep, "c")};
        for (int i = 0; i < order.size(); ++i)
            QCOMPARE(order[i]->id(), first + i);
        QCOMPARE(RowCount(cat->db()), 4 + 6);
        QVERIFY(!FindNode(form->TreeView1(), "empty"));
        QCOMPARE(pictureCount(), QStringLiteral("4"));
        QCOMPARE(folderCount(), QStringLiteral("6"));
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
        Node inner = Child(folderNode(), "Inner");
        checkFolder(inner, folderId, "Inner");
        checkPicture(Child(inner, "x"), inner->id(), "x", ".jpg", "x.jpg",
                     file("Outer/Inner/x.jpg"));
    }

    void treeWithoutAcceptedFiles() {
        Write(file("None/a.png"), "png");
        Write(file("None/b.jpeg"), "jpeg");
        Write(file("None/sub/c.gif"), "gif");
        QDir().mkpath(file("None/sub/d.jpg.d"));
        appendFolder(QStringLiteral("aaa"));
        // A row written behind the window's back: the refreshed counts show it.
        cat->addPicture(folderId, QStringLiteral("behind"));
        AnswerDirectory(file("None"));
        importDirectory();
        checkCleanedUp();
        QCOMPARE(RowCount(cat->db()), 5);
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
        Node h = Child(folderNode(), "H");
        const QString cut = longName.left(49); // "長" is two bytes
        QStringList texts = Texts(h);
        QCOMPARE(texts.takeFirst(), QStringLiteral(".secret")); // folders first
        texts.sort();
        QCOMPARE(texts, (QStringList{".hidden", cut}));
        checkPicture(Child(h, ".hidden"), h->id(), ".hidden", ".jpg", ".hidden.jpg",
                     file("H/.hidden.jpg"));
        checkPicture(Child(h, cut), h->id(), cut, ".jpg", longName + ".jpg",
                     file("H/" + longName + ".jpg"));
        Node secret = Child(h, ".secret");
        checkFolder(secret, h->id(), ".secret");
        checkPicture(Child(secret, "inner"), secret->id(), "inner", ".bmp", "inner.bmp",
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
        Node loop = Child(folderNode(), "Loop");
        QCOMPARE(Texts(loop), (QStringList{"elsewhere", "sub", "a"}));
        Node sub = Child(loop, "sub");
        QCOMPARE(Texts(sub), QStringList{"b"});
        checkPicture(Child(sub, "b"), sub->id(), "b", ".jpg", "b.jpg", file("Loop/sub/b.jpg"));
        Node elsewhere = Child(loop, "elsewhere");
        checkPicture(Child(elsewhere, "o"), elsewhere->id(), "o", ".bmp", "o.bmp",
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
        QCOMPARE(Child(folderNode(), "one")->id(), first);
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
        form->waitForWork();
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
            form->catalogue().ReloadTrees();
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
            // Pressed while the worker waits before its first file.
            auto pressed = std::make_shared<QSemaphore>();
            auto first = std::make_shared<std::atomic<bool>>(true);
            BetweenFiles = [pressed, first](int) {
                if (first->exchange(false))
                    pressed->acquire();
            };
            QTimer::singleShot(0, [pressed] {
                QTest::mouseClick(AviForm->Button1, Qt::LeftButton);
                pressed->release();
            });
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
        appendFolder(QStringLiteral("aaa"));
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
        Node tripNode = Child(folderNode(), "Trip");
        QCOMPARE(Texts(folderNode()), (QStringList{"aaa", "Trip", "older"}));
        QCOMPARE(Texts(tripNode), QStringList{"a"});
        checkPicture(Child(tripNode, "a"), tripNode->id(), "a", ".jpg", "a.jpg", trip + "/a.jpg");
        QCOMPARE(RowCount(cat->db()), 4 + 2);
        QCOMPARE(pictureCount(), QStringLiteral("2"));
        QCOMPARE(folderCount(), QStringLiteral("4"));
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
    // what was written before stays and is counted in the status bar, the
    // failed file leaves no node, and the selection stays on the folder.
    void failureHalfWay_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("drop: a directory named like a picture") << Way::Drop << "half/x.jpg"
                                                                << "它是一个目录，不是图片文件";
        // The cause in words, the system's text after it.
        const QString missing =
            QStringLiteral("文件不存在（%1）").arg(QString::fromLocal8Bit(std::strerror(ENOENT)));
        QTest::newRow("import: a dangling link") << Way::Import << "half/b.jpg" << missing;
        QTest::newRow("add: a file that vanished") << Way::Add << "half/b.jpg" << missing;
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
        Node holder = way == Way::Import ? Child(folderNode(), "half") : folderNode();
        checkPicture(Child(holder, "a"), holder->id(), "a", ".jpg",
                     way == Way::Import ? "a.jpg" : Native(file("half/a.jpg")), file("half/a.jpg"));
        QVERIFY(!Child(holder, QFileInfo(failing).completeBaseName()));
        QVERIFY(!Child(holder, "c"));
        QCOMPARE(pictureCount(), QStringLiteral("2"));
        QCOMPARE(folderCount(), way == Way::Import ? QStringLiteral("3") : QStringLiteral("2"));
        QCOMPARE(form->selected(), folderNode());
    }

    void directoryCannotBeEntered() {
        Write(file("Vanishing/a.jpg"), JpegBytes(28));
        const QString path = file("Vanishing");
        AnswerDirectory(path, [path] { QDir(path).removeRecursively(); });
        importDirectory();
        checkCleanedUp();
        const auto shown = Prompts::TakeShown();
        QCOMPARE(shown.last().text, QStringLiteral("无法进入目录“%1”：目录不存在（%2）.")
                                        .arg(path, QString::fromLocal8Bit(std::strerror(ENOENT))));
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

    // A file that could not be stored leaves no node whose ID the next item
    // could receive as well: b.jpg vanished after it was chosen, c.jpg comes
    // next, and deleting any of them touches its own row only.
    void failedWriteLeavesNoNode() {
        Write(file("v/a.jpg"), JpegBytes(30));
        Write(file("v/b.jpg"), JpegBytes(31));
        Write(file("v/c.jpg"), JpegBytes(32));
        Prompts::AnswerNext([&](QDialog& d) {
            auto& dialog = static_cast<QFileDialog&>(d);
            dialog.setDirectory(file("v"));
            dialog.selectFile(QStringLiteral("\"a.jpg\" \"b.jpg\""));
            QFile::remove(file("v/b.jpg"));
            return int(QDialog::Accepted);
        });
        addPictures();
        QCOMPARE(Prompts::TakeShown().last().caption, QStringLiteral("Vorlamo"));
        select(folderNode());
        AnswerFiles(file("v"), {"c.jpg"});
        addPictures();
        checkCleanedUp();
        QCOMPARE(Texts(folderNode()), (QStringList{"older", "a", "c"}));
        QSet<qint32> ids;
        for (const Node& n : AllNodes(form->TreeView1())) {
            const qint32 id = n.id();
            QVERIFY2(!ids.contains(id), qPrintable(QString::number(id)));
            ids.insert(id);
            QVERIFY(ReadItemRow(cat->db(), id));
        }
        QCOMPARE(ids.size(), RowCount(cat->db()));
        const qint32 cId = Child(folderNode(), "c")->id();
        select(Child(folderNode(), "c"));
        Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
        form->trigger("DelMenu");
        QVERIFY(!ReadItemRow(cat->db(), cId));
        checkPicture(Child(folderNode(), "a"), folderId, "a", ".jpg", Native(file("v/a.jpg")),
                     file("v/a.jpg"));
        QCOMPARE(RowCount(cat->db()), 3 + 1);
    }

    // What is not a regular file once links are followed is refused with the
    // file and the reason before it is opened: a FIFO would block open() for
    // good, /dev/zero would never end.
    void notRegularFiles_data() {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("import: a FIFO") << Way::Import << "fifo"
                                        << "它是一个命名管道（FIFO），不是普通文件";
        QTest::newRow("drop: a FIFO") << Way::Drop << "fifo"
                                      << "它是一个命名管道（FIFO），不是普通文件";
        QTest::newRow("import: a link to /dev/zero") << Way::Import << "zero"
                                                     << "它是一个字符设备，不是普通文件";
        QTest::newRow("add: a link to /dev/zero") << Way::Add << "zero"
                                                  << "它是一个字符设备，不是普通文件";
    }
    void notRegularFiles() {
        QFETCH(Way, way);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Write(file("odd/a.jpg"), JpegBytes(33));
        const QString odd = file("odd/p.jpg");
        if (kind == "fifo")
            QVERIFY(::mkfifo(QFile::encodeName(odd).constData(), 0644) == 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), odd));
        switch (way) {
        case Way::Import:
            AnswerDirectory(file("odd"));
            importDirectory();
            break;
        case Way::Drop:
            Drop(form->form(), {file("odd/a.jpg"), odd});
            break;
        default:
            AnswerFiles(file("odd"), {"a.jpg", "p.jpg"});
            addPictures();
            break;
        }
        checkCleanedUp();
        QCOMPARE(Prompts::TakeShown().last().text,
                 QStringLiteral("无法读取文件“%1”：%2.").arg(Native(odd), reason));
        Node holder = way == Way::Import ? Child(folderNode(), "odd") : folderNode();
        QCOMPARE(Texts(holder).last(), QStringLiteral("a"));
        QVERIFY(!Child(holder, "p"));
        QCOMPARE(RowCount(cat->db()), 3 + (way == Way::Import ? 2 : 1));
    }

    // Names that are not UTF-8 are listed and read by their bytes and shown
    // as UTF-8, else GBK, else with replacement characters.
    void namesThatAreNotUtf8() {
        const QByteArray dir = QFile::encodeName(file("raw"));
        QVERIFY(QDir().mkpath(file("raw/\u6587")));
        const QByteArray gbk = "\xB2\xE2\xCA\xD4"; // 测试 in GBK
        const QByteArray neither = "\xFF\xFEx";
        WriteRaw(dir + "/" + gbk + ".jpg", JpegBytes(34));
        WriteRaw(dir + "/" + neither + ".jpg", JpegBytes(35));
        WriteRaw(dir + "/\xE6\x96\x87/" + gbk + ".bmp", BmpBytes(36));
        AnswerDirectory(file("raw"));
        importDirectory();
        checkCleanedUp();
        QCOMPARE(Prompts::TakeShown().size(), 1);
        const QString gbkText = QStringLiteral("\u6D4B\u8BD5");
        const QString neitherText = QStringLiteral("\uFFFD\uFFFDx");
        Node raw = Child(folderNode(), "raw");
        QStringList texts = Texts(raw);
        QCOMPARE(texts.takeFirst(), QStringLiteral("\u6587")); // folders first
        QCOMPARE(QSet<QString>(texts.begin(), texts.end()), (QSet<QString>{gbkText, neitherText}));
        const auto row34 = ReadItemRow(cat->db(), Child(raw, gbkText)->id());
        QCOMPARE(row34->fname, gbkText);
        QCOMPARE(row34->note, gbkText + ".jpg");
        QCOMPARE(row34->pic, JpegBytes(34));
        QCOMPARE(ReadItemRow(cat->db(), Child(raw, neitherText)->id())->pic, JpegBytes(35));
        Node sub = Child(raw, "\u6587");
        QCOMPARE(ReadItemRow(cat->db(), Child(sub, gbkText)->id())->pic, BmpBytes(36));

        // Dropped: the note holds the path as text.
        const QByteArray dropped = dir + "/\xE6\x96\x87/" + gbk + ".bmp";
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({RawFileUrl(dropped)});
        QVERIFY(DragEnter(form->form(), mime.get()));
        QDropEvent drop(QPointF(form->form().rect().center()), Qt::CopyAction, mime.get(),
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form->form(), &drop);
        QCoreApplication::processEvents();
        form->waitForWork();
        QVERIFY(Prompts::TakeShown().isEmpty());
        Node node = Child(folderNode(), gbkText);
        QVERIFY(node);
        const auto row = ReadItemRow(cat->db(), node->id());
        QCOMPARE(row->note, file("raw") + "/\u6587/" + gbkText + ".bmp");
        QCOMPARE(row->ext, QStringLiteral(".bmp"));
        QCOMPARE(row->pic, BmpBytes(36));
    }

    // Directories linked to each other: each is imported once, whatever the
    // number of ways into it.
    void linkedDirectoriesOnce() {
        const QStringList names{"d1", "d2", "d3", "d4", "d5"};
        for (int i = 0; i < names.size(); ++i)
            Write(file("mesh/" + names[i] + "/p" + QString::number(i) + ".jpg"), JpegBytes(i));
        for (const QString& from : names)
            for (const QString& to : names)
                if (from != to)
                    QVERIFY(QFile::link(file("mesh/" + to), file("mesh/" + from + "/to" + to)));
        AnswerDirectory(file("mesh"));
        importDirectory();
        checkCleanedUp();
        QCOMPARE(Prompts::TakeShown().size(), 1);
        QCOMPARE(RowCount(cat->db()), 3 + 5 + 5);
        const std::vector<Node> all = AllNodes(form->TreeView1());
        QCOMPARE(std::count_if(all.begin(), all.end(),
                               [](const Node& n) { return n.text().startsWith(QLatin1Char('p')); }),
                 5);
    }

    // 2,000 levels import, each directory entered once; past the longest path
    // the system takes, the error says so and what was imported stays.
    void deepTrees() {
        const QString deep = file("deep");
        WriteDeepTree(deep, 2000, 100);
        AnswerDirectory(deep);
        importDirectory();
        checkCleanedUp();
        QCOMPARE(Prompts::TakeShown().size(), 1);
        QCOMPARE(RowCount(cat->db()), 3 + 20 + 20);
        Node level = folderNode();
        for (int i = 0; i < 20; ++i) {
            level = Child(level, "d");
            QVERIFY(level);
            QVERIFY(Child(level, "p"));
        }
        RemoveTree(deep);

        const QString tooDeep = file("tooDeep");
        WriteDeepTree(tooDeep, 2100, 1000);
        AnswerDirectory(tooDeep);
        importDirectory();
        checkCleanedUp();
        const QString text = Prompts::TakeShown().last().text;
        QVERIFY2(text.startsWith(QStringLiteral("无法进入目录“%1/d/d/").arg(tooDeep)),
                 qPrintable(text.left(200)));
        QVERIFY2(text.endsWith(QStringLiteral("”：路径太长，超过了系统允许的长度（%1）.")
                                   .arg(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG)))),
                 qPrintable(text.right(200)));
        QCOMPARE(RowCount(cat->db()), 3 + 40 + 4);
        RemoveTree(tooDeep);
    }

    // A group whose commit fails (another program reads the file and keeps
    // the commit waiting) takes its nodes with it; what an earlier import
    // stored stays, and the error names the group's first file.
    void failedCommitDropsTheGroup() {
        Write(file("g1/a.jpg"), JpegBytes(37));
        Drop(form->form(), {file("g1/a.jpg")});
        QVERIFY(Prompts::TakeShown().isEmpty());
        Write(file("g2/b.jpg"), JpegBytes(38));
        Write(file("g2/c.jpg"), JpegBytes(39));
        // A read inside a transaction holds the file's shared lock until COMMIT.
        Execute(cat->db(), "BEGIN");
        Execute(cat->db(), "SELECT count(*) FROM PData");
        Drop(form->form(), {file("g2/b.jpg"), file("g2/c.jpg")});
        Execute(cat->db(), "COMMIT");
        checkCleanedUp();
        const QString text = Prompts::TakeShown().last().text;
        QVERIFY2(text.startsWith(QStringLiteral("无法把文件“%1”及其后的 1 个项目存入图片库：")
                                     .arg(Native(file("g2/b.jpg")))),
                 qPrintable(text));
        QCOMPARE(Texts(folderNode()), (QStringList{"older", "a"}));
        checkPicture(Child(folderNode(), "a"), folderId, "a", ".jpg", Native(file("g1/a.jpg")),
                     file("g1/a.jpg"));
        QCOMPARE(RowCount(cat->db()), 3 + 1);
        // The IDs given back are given again, to nodes of their own.
        Drop(form->form(), {file("g2/c.jpg")});
        checkPicture(Child(folderNode(), "c"), folderId, "c", ".jpg", Native(file("g2/c.jpg")),
                     file("g2/c.jpg"));
    }

    // Adding to a closed locked folder asks for its password to show the new
    // picture: only once the progress dialog has gone.
    void lockedFolderAsksAfterTheProgressDialog() {
        const qint32 locked = cat->addFolder(0, QStringLiteral("L"), ikLockedFolder,
                                             MakeStoredPassword(QStringLiteral("pw")));
        cat->addPicture(locked, QStringLiteral("inside"), JpegBytes(30));
        form = std::make_unique<MainWindow>(cat->path(), HeldBetweenFiles());
        QVERIFY(form->create());
        form->form().show();
        Node folder = Child(root(), QStringLiteral("L"));
        select(folder);
        QVERIFY(!folder->isExpanded());
        Write(file("in/new.jpg"), JpegBytes(31));
        AnswerFiles(file("in"), {"new.jpg"});
        bool progressShown = true;
        Prompts::AnswerNext([&](QDialog& dialog) {
            progressShown = AviForm && AviForm->isVisible();
            dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("pw"));
            return int(QDialog::Accepted);
        });
        addPictures();
        checkCleanedUp();
        QVERIFY(!progressShown);
        QCOMPARE(Prompts::TakeShown().last().caption, QStringLiteral("访问"));
        QCOMPARE(form->selected()->text(0), QStringLiteral("new"));
        QCOMPARE(pictureCount(), QStringLiteral("3"));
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

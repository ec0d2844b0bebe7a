// Pictures out and in again: Save as, Replace picture, Copy, Cut and Paste
// through the real clipboard.
#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueView.h"
#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"
#include "store/Statement.h"
#include "support/MainWindow.h"
#include "support/Quarters.h"
#include "support/TestCatalogue.h"
#include "ui/Catalogue.h"
#include "ui/mainUnit.h"
#include "ui/PageControl.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/SavePictureDialog.h"
#include "ui/WindowCommands.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The question that Cut and Paste ask before they store anything; cutAnsweredNo and pasteABitmap
// compare it word for word.
const QString Modified = QStringLiteral("图片已经修改,是否保存?");

// The quarters as a 32-bit bitmap, as the clipboard and screenshots hold pictures.
QImage Quarters32(int width, int height) {
    return Quarters::Image(width, height, QImage::Format_RGB32);
}

// The tolerance of 24 leaves room for what JPEG compression does to the colour values.
bool Near(QColor a, QColor b) {
    return Quarters::Near(a, b, 24);
}

// The size must match exactly; the colours are left to Quarters::ShownIn.
bool IsQuarters(const QImage& image, QSize size) {
    return image.size() == size && Quarters::ShownIn(image, image.rect());
}

QByteArray Jpeg(int width, int height) {
    return EncodeJpeg(Quarters32(width, height), 90);
}
QByteArray Bmp(int width, int height) {
    return EncodeBmp(Quarters32(width, height));
}
// Writes through Qt's own image writers, for the formats the program's codecs above do not make,
// such as PNG.
QByteArray Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The header reads; the pixels do not decode (a table no DQT defines).
QByteArray UndecodableJpeg() {
    QByteArray bytes = Jpeg(64, 48);
    // Finds the baseline frame header. After the marker come length (2 bytes), precision (1),
    // height (2), width (2) and component count (1), then the first component's id and sampling
    // byte, so offset 12 is the number of its quantisation table.
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    bytes[sof + 12] = 3;
    return bytes;
}

// A PNG header claiming 30,000 × 30,000 pixels, with no pixel data.
QByteArray HugePngHeader() {
    // The smallest real PNG serves as the base; only its two side lengths and the checksum over
    // them are changed.
    QImage small(1, 1, QImage::Format_Mono);
    small.fill(0);
    QByteArray bytes = Encoded(small, "PNG");
    // IHDR data starts after the 8-byte signature, 4-byte length and "IHDR".
    const qsizetype ihdr = 16;
    // Width stands at offset 16 and height at 20, each as four bytes with the highest first: 30000
    // is 0x7530, written as 00 00 75 30.
    for (qsizetype at : {ihdr, ihdr + 4}) {
        const quint32 side = 30000;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(side >> (24 - 8 * i));
    }
    // The chunk's CRC covers "IHDR" and its data.
    const QByteArray covered = bytes.mid(12, 17);
    // PNG's CRC-32, computed bit by bit. Without a matching checksum a reader would refuse the
    // header as damaged and never come to judge the size it claims.
    quint32 crc = 0xFFFFFFFFu;
    for (char c : covered) {
        crc ^= quint8(c);
        // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // The covered part starts at 12 and is 17 bytes long (4 of type, 13 of data), so the checksum
    // follows at 29, again highest byte first.
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = char(crc >> (24 - 8 * i));
    return bytes;
}

// A file that cannot be opened gives a marker text instead of empty bytes, so that a missing file
// is not taken for an empty one in a comparison.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed check here returns from this helper only: the failure is recorded, but the calling test
// goes on. The file is closed, and so flushed, when the function ends.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Answers the next file dialog with a file name, typed in the dialog's directory.
void AnswerFile(const QString& dir, const QString& name, QString* title = nullptr,
                QStringList* filters = nullptr) {
    // The answer runs later, when the dialog comes up, so dir and name are captured by value, and
    // what title and filters point to must live until the command has been triggered. The next
    // prompt must really be a file dialog, because the cast is not checked.
    Prompts::AnswerNext([=](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        if (title)
            *title = dialog.windowTitle();
        if (filters)
            *filters = dialog.nameFilters();
        // The directory comes first, since the name is a bare one and is meant relative to it.
        dialog.setDirectory(dir);
        dialog.selectFile(name);
        return int(QDialog::Accepted);
    });
}

// The columns of one PData row that the tests compare before and after a command.
struct Row {
    QString ext;
    QByteArray pic;
    QString fname;
    QString note;
    bool bmark = false;
};

// Parameters are bound from 1, columns are read from 0. A missing row gives the marker "<no row>"
// as its extension, which replaceWhenTheRowIsGone relies on.
Row ReadRow(Database& db, qint32 id) {
    Statement select(db, "SELECT Ext, Pic, FName, Note, BMark FROM PData WHERE ID = ?");
    select.bind(1, id);
    if (!select.step())
        return {QStringLiteral("<no row>"), {}, {}, {}, false};
    return {select.text(0), select.bytes(1), select.text(2), select.text(3),
            select.integer(4) != 0};
}

QClipboard* Clipboard() {
    return QGuiApplication::clipboard();
}

// Something else on the clipboard, to see whether a command replaced it.
void PutText(const QString& text) {
    Clipboard()->setText(text);
}

// Looks for the markers: FF D8 opens a JPEG, FF C0 is a baseline frame, FF C2 a progressive one.
// In compressed data an FF byte is followed by 00 or a restart marker, so the search does not hit
// picture data by chance.
bool IsBaselineJpeg(const QByteArray& bytes) {
    return bytes.startsWith("\xff\xd8") && bytes.contains(QByteArray("\xff\xc0", 2)) &&
           !bytes.contains(QByteArray("\xff\xc2", 2));
}

// Left red, right half given by the row: a picture with see-through pixels
// whose hidden colour values are green, or a half see-through red.
QImage SeeThrough(QImage::Format format, QRgb right) {
    QImage image(40, 20, format);
    // The pixels are written raw, with no conversion by QImage, so the colour under a zero alpha
    // survives. For a premultiplied format the caller must pass a value that is premultiplied
    // already.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = x < 20 ? 0xffff0000u : right;
    return image;
}

// Root passes every permission bit: without these capabilities the bits of
// files and directories hold for the test as for any user, on any file system.
class ObeyPermissions {
public:
    // Only the effective set is lowered. The permitted set stays as it was, and that is what lets
    // the destructor raise the capabilities again.
    ObeyPermissions() {
        syscall(SYS_capget, &header_, saved_);
        // Version 3 of the interface spreads the capability bits over two structs; both bits
        // cleared here are in the first.
        __user_cap_data_struct obeying[2] = {saved_[0], saved_[1]};
        obeying[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        syscall(SYS_capset, &header_, obeying);
    }
    // Runs on every way out of the block, also when a failed check or a skip returns early.
    ~ObeyPermissions() { syscall(SYS_capset, &header_, saved_); }
    ObeyPermissions(const ObeyPermissions&) = delete;
    ObeyPermissions& operator=(const ObeyPermissions&) = delete;

private:
    // Process id 0 means the calling thread, so the object must be created and destroyed on the
    // thread that does the saving.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

// Tells writing in place from replacing: a file overwritten where it is keeps its inode, one
// renamed over it brings its own. A file that cannot be read gives 0.
ino_t Inode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

// Each test runs on a new catalogue and window made by init(): one folder with "photo", a 120 x 80
// JPEG, and "drawing", a bookmarked 60 x 40 bitmap. A test queues its answers first, triggers the
// command, and then compares the prompts shown, the row in the database, the clipboard and the
// pane. Answers are used up in the order they were queued, and cleanup() fails a test that leaves
// one over.
class ExportTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    // Declared after cat and so destroyed before it: the window must not outlive the catalogue it
    // has open.
    std::unique_ptr<MainWindow> w;
    // One directory for the whole run; init() empties it before each test.
    QTemporaryDir out;
    qint32 folderId = 0;
    qint32 jpegId = 0;
    qint32 bmpId = 0;
    QByteArray jpegBytes;
    QByteArray bmpBytes;

    void select(const QString& text) { w->select(w->node(text)); }
    void trigger(const char* name) { w->trigger(name); }
    QString outPath(const QString& name) const { return out.filePath(name); }
    // The clipboard's picture, or a null image.
    QImage clipboardImage() { return Clipboard()->image(); }
    // Taking the list also empties it. Tests call this without using the result to drop prompts
    // that belong to their preparation.
    QList<Prompts::Shown> shown() { return Prompts::TakeShown(); }

private slots:
    // Nobody sits at the screen: prompts are answered from the queue, and an error message without
    // a queued answer does not hold up the run.
    void initTestCase() { Prompts::SetUnattended(true); }

    void init() {
        cat = std::make_unique<TestCatalogue>();
        folderId = cat->addFolder(0, QStringLiteral("folder"));
        jpegBytes = Jpeg(120, 80);
        bmpBytes = Bmp(60, 40);
        jpegId = cat->addPicture(folderId, QStringLiteral("photo"), jpegBytes);
        bmpId = cat->addPicture(folderId, QStringLiteral("drawing"), bmpBytes,
                                QStringLiteral(".bmp"), true);
        w = std::make_unique<MainWindow>(cat->path());
        QVERIFY(w->start());
        // Several tests compare the directory's whole listing, so nothing of an earlier test may
        // be left. The path stays the same.
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
        // A known text as the clipboard's content: a test that finds it again knows that the
        // command left the clipboard alone.
        PutText(QStringLiteral("before"));
        // Drops what was shown before the test proper, so that the counts of prompts start at
        // zero.
        Prompts::TakeShown();
    }
    // The window goes first, then the catalogue under it.
    void cleanup() {
        w.reset();
        cat.reset();
        // An answer left over means that a prompt the test expected never came.
        QCOMPARE(Prompts::PendingAnswers(), 0);
    }

    // --- Save as ---

    void saveAs_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("jpeg, bare name") << "photo"
                                         << "holiday"
                                         << "holiday.jpg";
        QTest::newRow("jpeg, with extension") << "photo"
                                              << "holiday.jpg"
                                              << "holiday.jpg";
        QTest::newRow("jpeg, extension in capitals") << "photo"
                                                     << "holiday.JPG"
                                                     << "holiday.JPG";
        // An extension that is not the picture's own counts as part of the name: the right one is
        // added behind it, not put in its place.
        QTest::newRow("jpeg, other extension") << "photo"
                                               << "holiday.png"
                                               << "holiday.png.jpg";
        QTest::newRow("bmp, bare name") << "drawing"
                                        << "plan"
                                        << "plan.bmp";
        QTest::newRow("bmp, name outside GBK") << "drawing"
                                               << "plan 😀"
                                               << "plan 😀.bmp";
        // As long as a name can be: the file written beside it has a shorter one.
        QTest::newRow("jpeg, longest name")
            << "photo" << QString(251, QLatin1Char('x')) << QString(251, QLatin1Char('x')) + ".jpg";
    }

    // The stored bytes, exactly, under the name with one extension.
    void saveAs() {
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        select(item);
        QString title;
        QStringList filters;
        // Title and filters are filled in while trigger() runs, when the queued answer meets the
        // dialog.
        AnswerFile(out.path(), typed, &title, &filters);
        trigger("SaveAsMenu");
        const QString ext = item == QLatin1String("photo") ? ".jpg" : ".bmp";
        QCOMPARE(title, QStringLiteral("图片另存为:"));
        QCOMPARE(filters, QStringList{QLatin1Char('*') + ext});
        QCOMPARE(shown().size(), 1); // the dialog, no question
        // The whole listing is compared, so a second file, or the right bytes under another name,
        // fails here.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(ReadFile(outPath(written)), item == QLatin1String("photo") ? jpegBytes : bmpBytes);
        // No wait cursor may be left behind once the command is done.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // Every place the command sits saves the catalogue's selected picture.
    void saveAsPlaces() {
        // The bitmap is used so that the files must come out as .bmp with the drawing's bytes, and
        // not as the other item's.
        select(QStringLiteral("drawing"));
        int n = 0;
        for (const char* name : {"SaveAsMenu", "SaveASPMenu", "N20"}) {
            AnswerFile(out.path(), QStringLiteral("via%1").arg(++n));
            // The actions are triggered without opening the menus, so the popup handlers are
            // called by hand first.
            w->windowCommands().TreePopupMenuPopup();
            w->windowCommands().ImagePopupMenuPopup();
            trigger(name);
        }
        // The tool bar's button is the fourth way, reached by a real click; its file is via4.bmp.
        AnswerFile(out.path(), QStringLiteral("via%1").arg(++n));
        QTest::mouseClick(w->form().findChild<QToolButton*>(QStringLiteral("ToolButton7")),
                          Qt::LeftButton);
        for (int i = 1; i <= n; ++i)
            QCOMPARE(ReadFile(outPath(QStringLiteral("via%1.bmp").arg(i))), bmpBytes);
    }

    // An existing file is replaced only after Yes.
    void saveAsAsksBeforeOverwriting() {
        select(QStringLiteral("photo"));
        WriteFile(outPath("holiday.jpg"), "old");
        // No comes first: the file must still hold "old" when the second round answers Yes.
        for (bool yes : {false, true}) {
            // Two answers for one command: the first goes to the file dialog, the second to the
            // question about the existing file.
            AnswerFile(out.path(), QStringLiteral("holiday"));
            Prompts::AnswerNext(
                [yes](QDialog&) { return int(yes ? QMessageBox::Yes : QMessageBox::No); });
            trigger("SaveAsMenu");
            const QList<Prompts::Shown> s = shown();
            QCOMPARE(s.size(), 2);
            QCOMPARE(s[1].caption, QStringLiteral("Confirm"));
            QCOMPARE(s[1].text, QStringLiteral("%1 已存在。\n要替换它吗?")
                                    .arg(QDir::toNativeSeparators(outPath("holiday.jpg"))));
            QCOMPARE(ReadFile(outPath("holiday.jpg")), yes ? jpegBytes : QByteArray("old"));
        }
    }

    // A pasted picture answered No is only on screen: Save as writes the stored bytes.
    void saveAsAfterPasteAnsweredNo() {
        select(QStringLiteral("drawing"));
        Clipboard()->setImage(Quarters32(30, 30));
        Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::No); });
        trigger("PasteMenu");
        // The size proves that the pasted picture is what the pane shows when Save as runs, so the
        // 60 x 40 bytes below can only come from the store.
        QCOMPARE(w->Image1()->size(), QSize(30, 30));
        AnswerFile(out.path(), QStringLiteral("plan"));
        trigger("SaveAsMenu");
        QCOMPARE(ReadFile(outPath("plan.bmp")), bmpBytes);
    }

    // Two ways to write nothing: the dialog is cancelled, or a folder is selected and no dialog
    // comes at all.
    void saveAsCancelledOrNoPicture() {
        select(QStringLiteral("photo"));
        Prompts::AnswerNext([](QDialog&) { return int(QDialog::Rejected); });
        trigger("SaveAsMenu");
        select(QStringLiteral("folder"));
        trigger("SaveAsMenu");
        QCOMPARE(shown().size(), 1); // the cancelled dialog only
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
    }

    // The real dialog: Qt's own, with the preview, asking for a file to save.
    void saveDialog() {
        // Built directly, without the command, to look at settings that the queued answers do not
        // check.
        TSavePictureDialog dialog(&w->form(), QStringLiteral(".bmp"));
        // Only Qt's own dialog has child widgets to reach, such as the preview here and the name
        // field that other tests look up.
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("图片另存为:"));
        QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("*.bmp")});
        WriteFile(outPath("seen.bmp"), bmpBytes);
        dialog.ShowPreview(outPath("seen.bmp"));
        QVERIFY(!dialog.Preview->pixmap().isNull());
    }

    // A directory that cannot be written: the error names the file; nothing is written.
    void saveAsIntoALockedDirectory() {
        const QString locked = outPath("locked");
        QVERIFY(QDir().mkpath(locked));
        // The immutable flag stops root as well, which permission bits would not. Setting it needs
        // privileges and a file system that knows it, hence the skip.
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}) != 0)
            QSKIP("chattr +i is not available here");
        select(QStringLiteral("photo"));
        AnswerFile(locked, QStringLiteral("holiday"));
        trigger("SaveAsMenu");
        // Cleared before the first check: a failed check returns at once, and a directory still
        // immutable could not be removed by the next init().
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), locked});
        const QList<Prompts::Shown> s = shown();
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[1].caption, QStringLiteral("Vorlamo"));
        QVERIFY2(s[1].text.contains(QDir::toNativeSeparators(locked + "/holiday.jpg")),
                 qPrintable(s[1].text));
        // Hidden files are listed too, because the temporary file written beside the target has a
        // name that starts with a dot.
        QVERIFY(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // A write that fails half-way (the file size limit stands in for a full
    // disk): a new file is not left behind, an existing one keeps its bytes.
    void saveAsWhenTheDiskIsFull_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
    }
    // Both rows run the same save; with an existing file the question about replacing it comes in
    // between and needs its own answer.
    void saveAsWhenTheDiskIsFull() {
        QFETCH(bool, existing);
        select(QStringLiteral("photo"));
        if (existing)
            WriteFile(outPath("holiday.jpg"), "old");
        AnswerFile(out.path(), QStringLiteral("holiday"));
        if (existing)
            Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with an error that the program can report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Half the picture fits, so the failure comes in the middle of writing. Only the soft
        // limit is lowered, since a lowered hard limit could not be raised again without
        // privileges.
        small.rlim_cur = rlim_t(jpegBytes.size() / 2);
        setrlimit(RLIMIT_FSIZE, &small);
        trigger("SaveAsMenu");
        // Limit and handler are put back before any check can return, or later tests would run
        // under them.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        const QList<Prompts::Shown> s = shown();
        // The last prompt is taken, because the error is the second one for a new file and the
        // third for an existing one.
        QCOMPARE(s.last().caption, QStringLiteral("Vorlamo"));
        QVERIFY2(s.last().text.contains(QDir::toNativeSeparators(outPath("holiday.jpg"))),
                 qPrintable(s.last().text));
        QVERIFY2(s.last().text.contains(QStringLiteral("File too large")),
                 qPrintable(s.last().text));
        // With hidden files in the listing, a half-written temporary file would show up here.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 existing ? QStringList{QStringLiteral("holiday.jpg")} : QStringList());
        if (existing)
            QCOMPARE(ReadFile(outPath("holiday.jpg")), QByteArray("old"));
        // A failed save must not touch the stored picture either.
        QCOMPARE(ReadRow(cat->db(), jpegId).pic, jpegBytes);
    }

    // The dialog starts in the program's directory, then in the folder last
    // chosen, with the item's name and extension filled in.
    void saveAsDialogStart() {
        QStringList directories;
        QStringList names;
        // Queues an answer that first notes the directory and name the dialog opened with. An
        // empty directory to go to means cancel.
        const auto answer = [&](const QString& into, const QString& name) {
            // into and name are copied, because the answer runs after this call has returned; the
            // two lists are reached by reference and outlive both commands.
            Prompts::AnswerNext([&, into, name](QDialog& d) {
                auto& dialog = static_cast<QFileDialog&>(d);
                directories << dialog.directory().absolutePath();
                names << dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                if (into.isEmpty())
                    return int(QDialog::Rejected);
                dialog.setDirectory(into);
                dialog.selectFile(name);
                return int(QDialog::Accepted);
            });
        };
        select(QStringLiteral("photo"));
        answer(out.path(), QStringLiteral("holiday"));
        trigger("SaveAsMenu");
        select(QStringLiteral("drawing"));
        // The second dialog is only looked at and then cancelled, so that it writes nothing.
        answer({}, {});
        trigger("SaveAsMenu");
        // The first dialog opens where the catalogue lies, the second in the directory accepted in
        // the first.
        QCOMPARE(directories, (QStringList{QDir(cat->dirPath()).absolutePath(),
                                           QDir(out.path()).absolutePath()}));
        QCOMPARE(names, (QStringList{QStringLiteral("photo.jpg"), QStringLiteral("drawing.bmp")}));
        QCOMPARE(ReadFile(outPath("holiday.jpg")), jpegBytes);
    }

    // A directory that takes no new file, or a file with a second name: the
    // existing file is overwritten where it is, after the question; a file
    // that may not be written either is named in an error that says replace.
    void saveAsOverAnExistingFile_data() {
        QTest::addColumn<bool>("directoryWritable");
        QTest::addColumn<bool>("fileWritable");
        QTest::addColumn<bool>("secondName");
        QTest::newRow("directory read-only") << false << true << false;
        QTest::newRow("directory and file read-only") << false << false << false;
        QTest::newRow("file with a second name") << true << true << true;
    }
    // The three flags choose what stands in the way. The save runs with the file permissions
    // really in force, and afterwards the inode tells whether the file was written in place.
    void saveAsOverAnExistingFile() {
        QFETCH(bool, directoryWritable);
        QFETCH(bool, fileWritable);
        QFETCH(bool, secondName);
        const QString dir = outPath("dir");
        const QString target = dir + "/holiday.jpg";
        QVERIFY(QDir().mkpath(dir));
        // Longer than the picture: what is left over must go.
        const QByteArray old(jpegBytes.size() * 3, 'o');
        WriteFile(target, old);
        // A hard link: two names for one file. Renaming a new file over the first name would part
        // them and leave the old bytes under the second.
        if (secondName)
            QCOMPARE(::link(QFile::encodeName(target).constData(),
                            QFile::encodeName(outPath("second.jpg")).constData()),
                     0);
        // Noted before the save, to be compared after it.
        const ino_t inode = Inode(target);
        QFile(target).setPermissions(fileWritable ? QFile::ReadOwner | QFile::WriteOwner
                                                  : QFile::ReadOwner);
        // Read and search permission only: files in the directory can be opened, but none can be
        // created, renamed or removed.
        if (!directoryWritable)
            QFile(dir).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        select(QStringLiteral("photo"));
        {
            // Lives only for this block, so that the clean-up after it has its capabilities back.
            ObeyPermissions obey;
            QFile probe(dir + "/probe");
            // If a file can be created in spite of the bits, they mean nothing here and the test
            // would prove nothing.
            if (!directoryWritable && probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("permission bits are not enforced for this user here");
            }
            AnswerFile(dir, QStringLiteral("holiday"));
            // Queued for all three rows: the question comes even when the file turns out not to be
            // writable.
            Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
            trigger("SaveAsMenu");
        }
        // Restored before the checks, so that the files can be read and the next init() can remove
        // the directory whatever the outcome.
        QFile(dir).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const QList<Prompts::Shown> s = shown();
        // value(1) gives an empty entry when there are fewer prompts, so a missing question is a
        // failed comparison and not a crash.
        QCOMPARE(s.value(1).caption, QStringLiteral("Confirm"));
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"holiday.jpg"});
        // With neither directory nor file writable there is no way left: file dialog, question and
        // error make three prompts, and the old bytes stay.
        if (!fileWritable) {
            QCOMPARE(s.size(), 3);
            QCOMPARE(s[2].caption, QStringLiteral("Vorlamo"));
            QVERIFY2(s[2].text.startsWith(
                         QStringLiteral("无法替换文件“%1”").arg(QDir::toNativeSeparators(target))),
                     qPrintable(s[2].text));
            QCOMPARE(ReadFile(target), old);
            return;
        }
        QCOMPARE(s.size(), 2);
        // The old content was three times as long, so equality also shows that the file was cut to
        // its new length.
        QCOMPARE(ReadFile(target), jpegBytes);
        // The same inode: the bytes went into the existing file instead of a new one taking its
        // name.
        QCOMPARE(Inode(target), inode);
        if (secondName)
            QCOMPARE(ReadFile(outPath("second.jpg")), jpegBytes);
    }

    // The name offered for a picture whose name the file system cannot hold
    // as it is: escaped as the export escapes it, so that a picture saved
    // alone and one exported with its folder have the same file name.
    void saveAsOffersTheExportsName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("offered");
        // A slash would divide the name into directory and file, so it becomes %2F, its character
        // code. The percent sign becomes %25, since left alone it could read as the start of an
        // escape.
        QTest::newRow("slash") << "a/b"
                               << "a%2Fb.jpg";
        QTest::newRow("percent") << "100%"
                                 << "100%25.jpg";
    }
    void saveAsOffersTheExportsName() {
        QFETCH(QString, name);
        QFETCH(QString, offered);
        const qint32 id = cat->addPicture(folderId, name, jpegBytes);
        // A new window reads the catalogue again, now with the added row.
        w = std::make_unique<MainWindow>(cat->path());
        QVERIFY(w->start());
        QString seen;
        Prompts::AnswerNext([&](QDialog& d) {
            seen = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            // Accepted without change, so the file is written under the offered name in the
            // directory the dialog starts in, which is the catalogue's.
            return int(QDialog::Accepted);
        });
        w->catalogue().SelectCatalogueNode(id);
        // Makes sure that the new item is the selected one; otherwise the dialog would offer
        // another picture's name.
        QCOMPARE(w->catalogue().shown().current(), id);
        trigger("SaveAsMenu");
        QCOMPARE(seen, offered);
        QCOMPARE(ReadFile(QDir(cat->dirPath()).filePath(offered)), jpegBytes);
        // This file lies outside the output directory that init() empties, so it is removed by
        // hand.
        QFile::remove(QDir(cat->dirPath()).filePath(offered));
        Prompts::TakeShown();
    }

    // Written as every file the program writes: owner-only under a name of its
    // own, renamed into place; what a killed save left beside it is removed;
    // a replaced file keeps its mode; a link stays a link and the file it
    // names is written in its own directory.
    void saveAsWritesThroughATemporaryFile() {
        // Named after the target, with a leading dot and a .part- ending, as the program's own
        // temporary files are; the hidden listing below shows whether it was cleared away.
        const QString leftover = outPath(".holiday.jpg.part-999999999");
        WriteFile(leftover, "left by a killed run");
        // With this mask a file created in the ordinary way would get mode 0644, so the 0600
        // checked below must have been asked for by the program.
        const mode_t mask = ::umask(022);
        select(QStringLiteral("photo"));
        AnswerFile(out.path(), QStringLiteral("holiday"));
        trigger("SaveAsMenu");
        ::umask(mask);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("holiday.jpg")});
        QCOMPARE(ReadFile(outPath("holiday.jpg")), jpegBytes);
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(outPath("holiday.jpg")).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0600));

        QVERIFY(QDir().mkpath(outPath("real")));
        WriteFile(outPath("real/plan.bmp"), "old");
        // 0640 is neither the 0600 of a new file nor the 0644 of the usual mask, so finding it
        // afterwards shows that the mode was carried over.
        QCOMPARE(::chmod(QFile::encodeName(outPath("real/plan.bmp")).constData(), 0640), 0);
        QVERIFY(QFile::link(outPath("real/plan.bmp"), outPath("link.bmp")));
        select(QStringLiteral("drawing"));
        AnswerFile(out.path(), QStringLiteral("link"));
        Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
        trigger("SaveAsMenu");
        // A rename onto the link's own name would have turned it into a plain file and left
        // real/plan.bmp with its old bytes.
        QVERIFY(QFileInfo(outPath("link.bmp")).isSymLink());
        QCOMPARE(ReadFile(outPath("real/plan.bmp")), bmpBytes);
        QCOMPARE(::stat(QFile::encodeName(outPath("real/plan.bmp")).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0640));
        // The temporary file is made beside the real file, so this is the directory where a
        // forgotten one would lie.
        QCOMPARE(QDir(outPath("real")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("plan.bmp")});
    }

    // --- Replace picture ---

    void replace_data() {
        // Each row names the item to replace, the file offered, its bytes and the extension
        // expected in the database.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("ext"); // empty: refused
        QTest::newRow("bmp over jpeg") << "photo"
                                       << "new.bmp" << Bmp(50, 30) << ".bmp";
        QTest::newRow("jpeg over bmp") << "drawing"
                                       << "new.jpg" << Jpeg(50, 30) << ".jpg";
        QTest::newRow(".jpeg file") << "photo"
                                    << "new.jpeg" << Jpeg(50, 30) << ".jpg";
        // The bytes decide, not the file's name: a JPEG called odd.bmp is stored with the
        // extension .jpg.
        QTest::newRow("jpeg named .bmp") << "drawing"
                                         << "odd.bmp" << Jpeg(50, 30) << ".jpg";
        QTest::newRow("png") << "photo"
                             << "new.png" << Encoded(Quarters32(50, 30), "PNG") << "";
        QTest::newRow("broken jpeg") << "photo"
                                     << "broken.jpg" << UndecodableJpeg() << "";
        // A BMP file header of 14 bytes and an info header of 40 make 54, so 40 bytes end before
        // the headers do.
        QTest::newRow("truncated bmp") << "drawing"
                                       << "short.bmp" << Bmp(50, 30).left(40) << "";
        QTest::newRow("empty file") << "photo"
                                    << "empty.jpg" << QByteArray() << "";
    }

    // A JPEG or BMP that decodes is stored and shown; anything else leaves
    // the stored picture and the screen as they were, with an error naming the file.
    void replace() {
        QFETCH(QString, item);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, ext);
        const qint32 id = item == QLatin1String("photo") ? jpegId : bmpId;
        // The whole row is read beforehand, since the refused files must leave it alone and the
        // accepted ones may change only Pic and Ext.
        const Row before = ReadRow(cat->db(), id);
        WriteFile(outPath(file), bytes);
        select(item);
        const QSize shownBefore = w->Image1()->size();
        QString title;
        AnswerFile(out.path(), file, &title);
        // A double click on the picture is the way to the command here; the two tests that follow
        // use the menu.
        QTest::mouseDClick(w->Image1(), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("更改图片"));
        const QList<Prompts::Shown> s = shown();
        const Row after = ReadRow(cat->db(), id);
        // Refused: the file dialog and one error are shown, and neither the row nor the size in
        // the pane changes.
        if (ext.isEmpty()) {
            QCOMPARE(s.size(), 2);
            QCOMPARE(s[1].caption, QStringLiteral("Vorlamo"));
            QVERIFY2(s[1].text.contains(QDir::toNativeSeparators(outPath(file))),
                     qPrintable(s[1].text));
            QCOMPARE(after.pic, before.pic);
            QCOMPARE(after.ext, before.ext);
            QCOMPARE(w->Image1()->size(), shownBefore);
            return;
        }
        QCOMPARE(s.size(), 1);
        // The file's bytes are stored as they are, not decoded and encoded again.
        QCOMPARE(after.pic, bytes);
        QCOMPARE(after.ext, ext);
        QCOMPARE(after.fname, before.fname);
        QCOMPARE(after.note, before.note);
        QCOMPARE(after.bmark, before.bmark);
        QVERIFY(IsQuarters(w->Image1()->picture().pixels(), QSize(50, 30)));
        // Shown again later, the stored form decodes.
        select(QStringLiteral("folder"));
        // Selecting the folder in between makes the window load the item again from the database.
        select(item);
        QVERIFY(shown().isEmpty());
        QCOMPARE(w->Image1()->size(), QSize(50, 30));
    }

    // As with Save as, only the first command opens a dialog: a selected folder has no picture to
    // replace.
    void replaceCancelledOrNoPicture() {
        select(QStringLiteral("photo"));
        Prompts::AnswerNext([](QDialog&) { return int(QDialog::Rejected); });
        trigger("ModifyPicMenu");
        select(QStringLiteral("folder"));
        trigger("ModifyPicMenu");
        QCOMPARE(shown().size(), 1);
        QCOMPARE(ReadRow(cat->db(), jpegId).pic, jpegBytes);
    }

    // The row went away behind the program's back: no row is made, and the error says so.
    void replaceWhenTheRowIsGone() {
        select(QStringLiteral("photo"));
        // Deleted straight in the database, so the window still shows the item as if it existed.
        Statement(cat->db(), "DELETE FROM PData WHERE ID = ?").bind(1, jpegId).run();
        WriteFile(outPath("new.bmp"), Bmp(20, 20));
        AnswerFile(out.path(), QStringLiteral("new.bmp"));
        trigger("ModifyPicMenu");
        const QList<Prompts::Shown> s = shown();
        QCOMPARE(s.size(), 2);
        // The error must name the id of the missing row.
        QVERIFY2(s[1].text.contains(QString::number(jpegId)), qPrintable(s[1].text));
        QCOMPARE(ReadRow(cat->db(), jpegId).ext, QStringLiteral("<no row>"));
    }

    // --- Copy, Cut, Paste ---

    // The natural-size picture, whatever the zoom shows.
    void copyWhileZoomed() {
        // Two steps of zoom bring up the second view, which holds the enlarged picture; the
        // clipboard must still get 120 x 80.
        select(QStringLiteral("photo"));
        trigger("ZoomOutMenu");
        trigger("ZoomOutMenu");
        QVERIFY(w->Image2()->isVisible());
        trigger("CopyMenu");
        QVERIFY(IsQuarters(clipboardImage(), QSize(120, 80)));
        QVERIFY(shown().isEmpty());
    }

    void copyOfABitmap() {
        select(QStringLiteral("drawing"));
        QTest::mouseClick(w->form().findChild<QToolButton*>(QStringLiteral("ToolButton15")),
                          Qt::LeftButton);
        // Bitmaps lose nothing, so the comparison is exact. Both sides go to one format first, as
        // the clipboard may hand the picture back in another.
        QCOMPARE(clipboardImage().convertToFormat(QImage::Format_RGB32),
                 DecodeBmp(bmpBytes).convertToFormat(QImage::Format_RGB32));
    }

    // A picture that does not decode: the clipboard keeps what it held, the
    // store and the screen too, and the error says why.
    void copyOrCutOfAnUndecodablePicture_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("copy") << "CopyMenu";
        QTest::newRow("cut") << "CutMenu";
    }
    // The bad picture's header can be read, so the pane takes it as its current picture, and only
    // decoding the pixels for the clipboard fails.
    void copyOrCutOfAnUndecodablePicture() {
        QFETCH(QString, command);
        const QByteArray bad = UndecodableJpeg();
        const qint32 badId = cat->addPicture(folderId, QStringLiteral("bad"), bad);
        // The window is closed first and a new one opened on the catalogue, which now holds the
        // bad picture.
        w.reset();
        w = std::make_unique<MainWindow>(cat->path());
        QVERIFY(w->create());
        select(QStringLiteral("bad"));
        // Drops whatever selecting the bad picture has shown, so that one prompt below means one
        // from the command.
        shown();
        trigger(command.toLatin1().constData());
        const QList<Prompts::Shown> s = shown();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s[0].caption, QStringLiteral("Vorlamo"));
        QVERIFY2(s[0].text.contains(QStringLiteral("JPEG error")), qPrintable(s[0].text));
        QCOMPARE(Clipboard()->text(), QStringLiteral("before"));
        QVERIFY(clipboardImage().isNull());
        QCOMPARE(ReadRow(cat->db(), badId).pic, bad);
        // The pane holds the bad item's own bytes, unlike in
        // copyOrCutAfterAPictureThatFailedToShow.
        QCOMPARE(w->Image1()->picture().storedBytes(), bad);
    }

    // The question shows the white picture; No leaves the stored picture,
    // and the pane shows it again at once. The clipboard holds the picture.
    // A picture whose bytes do not decode leaves the previous item's picture
    // in the pane: Copy and Cut take neither it nor anything else.
    void copyOrCutAfterAPictureThatFailedToShow_data() { copyOrCutOfAnUndecodablePicture_data(); }
    void copyOrCutAfterAPictureThatFailedToShow() {
        QFETCH(QString, command);
        // Only the opening marker is right and no header follows. The pane cannot take this one at
        // all, while the result of UndecodableJpeg() still gets that far.
        const QByteArray broken("\xff\xd8junk");
        const qint32 brokenId = cat->addPicture(folderId, QStringLiteral("broken"), broken);
        w.reset();
        w = std::make_unique<MainWindow>(cat->path());
        QVERIFY(w->create());
        select(QStringLiteral("photo"));
        select(QStringLiteral("broken"));
        QCOMPARE(shown().value(0).caption, QStringLiteral("Vorlamo"));
        // The tree has moved on to "broken", but the pane still holds the photo. This mismatch is
        // what the command has to notice.
        QCOMPARE(w->Image1()->picture().storedBytes(), jpegBytes);
        trigger(command.toLatin1().constData());
        const QList<Prompts::Shown> s = shown();
        QCOMPARE(s.size(), 1); // no question
        QCOMPARE(s[0].caption, QStringLiteral("Vorlamo"));
        QCOMPARE(s[0].text, Prompts::ErrorText(QStringLiteral("当前图片无法显示，剪贴板没有改变")));
        QCOMPARE(Clipboard()->text(), QStringLiteral("before"));
        QVERIFY(clipboardImage().isNull());
        // Neither the selected row nor the pane has changed, although they belong to different
        // items.
        QCOMPARE(ReadRow(cat->db(), brokenId).pic, broken);
        QCOMPARE(w->Image1()->picture().storedBytes(), jpegBytes);
    }

    // Cut fills the clipboard before it asks, so the picture is there even after No. The store is
    // never written, and the pane goes back to the stored picture.
    void cutAnsweredNo() {
        select(QStringLiteral("drawing"));
        QImage asked;
        // The white picture is in the pane only while the question is open, so it has to be caught
        // from inside the answer.
        Prompts::AnswerNext([&](QDialog&) {
            asked = w->Image1()->picture().pixels();
            return int(QMessageBox::No);
        });
        trigger("CutMenu");
        const QList<Prompts::Shown> s = shown();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s[0].caption, QStringLiteral("Confirm"));
        QCOMPARE(s[0].text, Modified);
        QCOMPARE(asked.size(), QSize(60, 40));
        // Two points in opposite quarters, which have different colours in the original.
        QCOMPARE(asked.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(asked.pixelColor(55, 35), QColor(Qt::white));
        QVERIFY(IsQuarters(clipboardImage(), QSize(60, 40)));
        QCOMPARE(ReadRow(cat->db(), bmpId).pic, bmpBytes);
        QCOMPARE(w->Image1()->picture().storedBytes(), bmpBytes);
        QVERIFY(IsQuarters(w->Image1()->picture().pixels(), QSize(60, 40)));
    }

    // Yes: a white quality-5 baseline JPEG of the old size, Ext ".jpg", the
    // rest of the row unchanged; the clipboard holds the old picture.
    void cutAnsweredYes() {
        select(QStringLiteral("drawing"));
        Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
        trigger("CutMenu");
        const Row row = ReadRow(cat->db(), bmpId);
        QCOMPARE(row.ext, QStringLiteral(".jpg"));
        QVERIFY(IsBaselineJpeg(row.pic));
        // The expected bytes come from the same encoder with the same input, so the stored picture
        // can be compared byte for byte.
        QImage white(60, 40, QImage::Format_RGB888);
        white.fill(Qt::white);
        QCOMPARE(row.pic, EncodeJpeg(white, 5));
        const QImage stored = DecodeJpeg(row.pic);
        QCOMPARE(stored.size(), QSize(60, 40));
        for (const QPoint p : {QPoint(0, 0), QPoint(30, 20), QPoint(59, 39)})
            QVERIFY(Near(stored.pixelColor(p), Qt::white));
        QCOMPARE(row.fname, QStringLiteral("drawing"));
        // The note keeps its text "drawing.bmp", although the row's extension is now .jpg.
        QCOMPARE(row.note, QStringLiteral("drawing.bmp"));
        QVERIFY(row.bmark);
        QVERIFY(IsQuarters(clipboardImage(), QSize(60, 40)));
        // No JPEG file is left in the catalogue's directory on the way into the database.
        QVERIFY(QDir(cat->dirPath()).entryList({QStringLiteral("*.jpg")}).isEmpty());
    }

    // A bitmap on the clipboard: stored as a quality-70 baseline JPEG after Yes.
    void pasteABitmap() {
        select(QStringLiteral("photo"));
        const QImage screenshot = Quarters32(200, 100);
        Clipboard()->setImage(screenshot);
        Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
        trigger("PasteMenu");
        QCOMPARE(shown().value(0).text, Modified);
        const Row row = ReadRow(cat->db(), jpegId);
        QCOMPARE(row.ext, QStringLiteral(".jpg"));
        // An exact comparison fixes both the quality and that the clipboard's pixels reached the
        // encoder unchanged.
        QCOMPARE(row.pic, EncodeJpeg(screenshot, 70));
        // The 32-bit bitmap is encoded as its 24-bit form would be.
        QCOMPARE(row.pic, EncodeJpeg(screenshot.convertToFormat(QImage::Format_RGB888), 70));
        QVERIFY(IsBaselineJpeg(row.pic));
        QCOMPARE(row.fname, QStringLiteral("photo"));
        QCOMPARE(row.note, QStringLiteral("photo.jpg"));
        QCOMPARE(w->Image1()->size(), QSize(200, 100));
        // Away and back again, so that the pixels checked next come from the database and not from
        // the paste.
        select(QStringLiteral("folder"));
        select(QStringLiteral("photo"));
        QVERIFY(IsQuarters(w->Image1()->picture().pixels(), QSize(200, 100)));
    }

    // A JPEG offered as such keeps its bytes; the clipboard's own order decides.
    void pasteJpegBytes() {
        select(QStringLiteral("drawing"));
        // The two offers differ in size, 70 x 50 against 10 x 10, so the result shows which was
        // taken. The JPEG is set first and must win.
        const QByteArray offered = Jpeg(70, 50);
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/jpeg"), offered);
        data->setData(QStringLiteral("image/png"), Encoded(Quarters32(10, 10), "PNG"));
        // The clipboard takes ownership of the data object, so it is not deleted here.
        Clipboard()->setMimeData(data);
        Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
        trigger("PasteMenu");
        const Row row = ReadRow(cat->db(), bmpId);
        QCOMPARE(row.pic, offered);
        QCOMPARE(row.ext, QStringLiteral(".jpg"));
        QCOMPARE(w->Image1()->size(), QSize(70, 50));
    }

    // PNG data first: it is read and encoded.
    void pasteEncodedData() {
        select(QStringLiteral("drawing"));
        auto* data = new QMimeData;
        // The reverse order of pasteJpegBytes: now the PNG stands first, and the stored 40 x 20
        // shows that it was taken although a JPEG was there as well.
        data->setData(QStringLiteral("image/png"), Encoded(Quarters32(40, 20), "PNG"));
        data->setData(QStringLiteral("image/jpeg"), Jpeg(70, 50));
        Clipboard()->setMimeData(data);
        Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
        trigger("PasteMenu");
        const Row row = ReadRow(cat->db(), bmpId);
        QVERIFY(IsBaselineJpeg(row.pic));
        QVERIFY(IsQuarters(DecodeJpeg(row.pic), QSize(40, 20)));
    }

    // Unlike after Cut, No leaves the new picture in the pane; only the row keeps the old one.
    // saveAsAfterPasteAnsweredNo builds on this.
    void pasteAnsweredNo() {
        select(QStringLiteral("photo"));
        Clipboard()->setImage(Quarters32(30, 30));
        Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::No); });
        trigger("PasteMenu");
        QCOMPARE(ReadRow(cat->db(), jpegId).pic, jpegBytes);
        QVERIFY(IsQuarters(w->Image1()->picture().pixels(), QSize(30, 30)));
    }

    // From no picture at all to pictures that break at different stages, each with the text its
    // message must contain. Plain text is passed over without a word.
    void pasteOfWhatIsNoPicture_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message"); // empty: silence
        QTest::newRow("text only") << "text/plain" << QByteArray("hello") << QString();
        QTest::newRow("empty image/png")
            << "image/png" << QByteArray()
            << QStringLiteral("剪贴板中没有图片或者不是有效的图片格式!");
        QTest::newRow("broken image/jpeg")
            << "image/jpeg" << QByteArray("\xff\xd8junk")
            << QStringLiteral("剪贴板中没有图片或者不是有效的图片格式!");
        // The header is sound here, so the decoder's own error is expected and not the general
        // message.
        QTest::newRow("undecodable image/jpeg")
            << "image/jpeg" << UndecodableJpeg() << QStringLiteral("JPEG error");
        // The claimed size alone must lead to refusal, and the message names it; the file holds no
        // pixels of that size.
        QTest::newRow("30000 x 30000 png")
            << "image/png" << HugePngHeader() << QStringLiteral("30000 × 30000");
    }

    // Nothing is stored and nothing asked; the screen keeps the stored picture.
    void pasteOfWhatIsNoPicture() {
        QFETCH(QString, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        select(QStringLiteral("photo"));
        auto* data = new QMimeData;
        data->setData(type, bytes);
        Clipboard()->setMimeData(data);
        // No answer is queued: a question would show up as an extra prompt below.
        trigger("PasteMenu");
        const QList<Prompts::Shown> s = shown();
        if (message.isEmpty()) {
            QVERIFY(s.isEmpty());
        } else {
            QCOMPARE(s.size(), 1);
            QVERIFY2(s[0].text.contains(message), qPrintable(s[0].text));
        }
        QCOMPARE(ReadRow(cat->db(), jpegId).pic, jpegBytes);
        QCOMPARE(w->Image1()->picture().storedBytes(), jpegBytes);
    }

    // Whether the clipboard counts as empty or as holding a bad picture, both silence and a
    // warning are accepted; the row must stay the same.
    void pasteOfAnEmptyImage() {
        select(QStringLiteral("photo"));
        Clipboard()->setImage(QImage(0, 0, QImage::Format_RGB32));
        trigger("PasteMenu");
        // Qt offers no picture for a null image: the clipboard is then empty.
        const QList<Prompts::Shown> s = shown();
        QVERIFY(s.isEmpty() || s[0].caption == QLatin1String("Warning"));
        QCOMPARE(ReadRow(cat->db(), jpegId).pic, jpegBytes);
    }

    // From the bookmark or search tab the catalogue comes to the front and its
    // selected item is the target; without a selection Cut and Copy warn and
    // Paste does nothing.
    void fromTheOtherTabs_data() {
        // Tab 0 is the catalogue, 1 the bookmarks and 2 the search.
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("selection");
        QTest::newRow("bookmarks, picture selected") << 1 << true;
        QTest::newRow("search, picture selected") << 2 << true;
        QTest::newRow("bookmarks, nothing selected") << 1 << false;
        QTest::newRow("search, nothing selected") << 2 << false;
    }
    void fromTheOtherTabs() {
        QFETCH(int, tab);
        QFETCH(bool, selection);
        if (selection)
            select(QStringLiteral("drawing"));
        // Used again before each command, because each of them brings the catalogue to the front.
        // Prompts left from the step before are dropped.
        const auto toTab = [&] {
            w->PageControl1()->setCurrentIndex(tab);
            shown();
        };
        toTab();
        trigger("CopyMenu");
        QCOMPARE(w->PageControl1()->currentIndex(), 0);
        if (selection) {
            QVERIFY(shown().isEmpty());
            QVERIFY(IsQuarters(clipboardImage(), QSize(60, 40)));
        } else {
            QCOMPARE(shown().value(0).text, QStringLiteral("没有图片可以复制!"));
            QCOMPARE(Clipboard()->text(), QStringLiteral("before"));
        }
        toTab();
        Clipboard()->setImage(Quarters32(30, 30));
        // An answer is queued only where a question is expected, or cleanup() would find it
        // unused.
        if (selection)
            Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
        trigger("PasteMenu");
        QCOMPARE(w->PageControl1()->currentIndex(), 0);
        // The pasted picture lands in the row of the catalogue's selection; without a selection
        // nothing is shown or asked.
        if (selection)
            QCOMPARE(ReadRow(cat->db(), bmpId).pic, EncodeJpeg(Quarters32(30, 30), 70));
        else
            QVERIFY(shown().isEmpty());
        toTab();
        // No is enough here: the point is the change of tab and the warning, not what Cut stores.
        if (selection)
            Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::No); });
        trigger("CutMenu");
        QCOMPARE(w->PageControl1()->currentIndex(), 0);
        if (!selection)
            QCOMPARE(shown().value(0).text, QStringLiteral("没有图片可以剪贴!"));
    }

    void folderSelected() {
        select(QStringLiteral("folder"));
        trigger("CopyMenu");
        trigger("CutMenu");
        trigger("PasteMenu");
        const QList<Prompts::Shown> s = shown();
        // Three commands but two prompts: Copy and Cut each warn, Paste stays silent.
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[0].caption, QStringLiteral("Warning"));
        QCOMPARE(s[0].text, QStringLiteral("没有图片可以复制!"));
        QCOMPARE(s[1].text, QStringLiteral("没有图片可以剪贴!"));
        QCOMPARE(Clipboard()->text(), QStringLiteral("before"));
    }

    // See-through pixels show over white, and what is stored is what the
    // question showed, whatever colour values hide under them.
    void pasteSeeThrough_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QColor>("right");
        // Alpha 0 over full green: code that merely dropped the alpha would store a green half.
        const QImage hidden = SeeThrough(QImage::Format_ARGB32, 0x0000ff00u);
        QTest::newRow("image, hidden green") << "image" << hidden << QColor(Qt::white);
        QTest::newRow("png, hidden green") << "png" << hidden << QColor(Qt::white);
        // The raw value has alpha 128 and red 128, which is full red at half strength. Over white,
        // 127 of 255 is added to each channel: red 128 + 127 = 255, green and blue 0 + 127.
        QTest::newRow("premultiplied, half see-through red")
            << "image" << SeeThrough(QImage::Format_ARGB32_Premultiplied, 0x80800000u)
            << QColor(255, 127, 127);
    }
    void pasteSeeThrough() {
        QFETCH(QString, offered);
        QFETCH(QImage, image);
        QFETCH(QColor, right);
        select(QStringLiteral("photo"));
        // The same pixels can come as an image or as PNG data, which Paste has to read itself.
        if (offered == QLatin1String("png")) {
            auto* data = new QMimeData;
            data->setData(QStringLiteral("image/png"), Encoded(image, "PNG"));
            Clipboard()->setMimeData(data);
        } else {
            Clipboard()->setImage(image);
        }
        QImage asked;
        // Keeps what the pane showed during the question, to be held against what is stored
        // afterwards.
        Prompts::AnswerNext([&](QDialog&) {
            asked = w->Image1()->picture().pixels();
            return int(QMessageBox::Yes);
        });
        trigger("PasteMenu");
        const QImage stored = DecodeJpeg(ReadRow(cat->db(), jpegId).pic);
        // Both pictures must pass the same checks. The points at x = 5 and x = 35 lie well away
        // from the border at 20, where JPEG compression blurs the colours.
        for (const QImage& seen : {asked, stored}) {
            QVERIFY(Near(seen.pixelColor(5, 10), Qt::red));
            QVERIFY2(Near(seen.pixelColor(35, 10), right),
                     qPrintable(seen.pixelColor(35, 10).name()));
        }
    }

    // A picture Cut took out of the catalogue is only on the clipboard, which
    // no clipboard manager keeps here: ending the program asks first, and No
    // keeps it running. Once the clipboard holds something else, or the
    // picture is stored again, nothing is asked.
    void endingWithACutPicture_data() {
        QTest::addColumn<bool>("cutStored");
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("asked");
        QTest::newRow("cut, kept") << true << "" << true;
        QTest::newRow("cut answered No") << false << "" << false;
        QTest::newRow("cut, then copied") << true << "CopyMenu" << false;
        QTest::newRow("cut, then pasted back") << true << "PasteMenu" << false;
        QTest::newRow("cut, then text copied") << true << "text" << false;
    }
    // Prepares the state with a cut and perhaps a second command, then tries to end the program,
    // twice if it asks.
    void endingWithACutPicture() {
        QFETCH(bool, cutStored);
        QFETCH(QString, then);
        QFETCH(bool, asked);
        select(QStringLiteral("drawing"));
        // This answers the question of Cut: after No the picture is still in the catalogue, so
        // ending would lose nothing.
        Prompts::AnswerNext(
            [=](QDialog&) { return int(cutStored ? QMessageBox::Yes : QMessageBox::No); });
        trigger("CutMenu");
        if (then == QLatin1String("text")) {
            PutText(QStringLiteral("other"));
        } else if (!then.isEmpty()) {
            // Copy and Paste run on the other item: copying puts the photo on the clipboard,
            // pasting stores the cut picture in the photo's row.
            select(QStringLiteral("photo"));
            if (then == QLatin1String("PasteMenu"))
                Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
            trigger(then.toLatin1().constData());
        }
        shown();
        // No comes first, because the program must still be running to be asked the second time.
        for (bool end : {false, true}) {
            if (asked)
                Prompts::AnswerNext(
                    [end](QDialog&) { return int(end ? QMessageBox::Yes : QMessageBox::No); });
            trigger("ExitMenu");
            const QList<Prompts::Shown> s = shown();
            if (asked) {
                QCOMPARE(s.size(), 1);
                QCOMPARE(s[0].caption, QStringLiteral("Confirm"));
                QCOMPARE(
                    s[0].text,
                    QStringLiteral("剪贴的图片只在剪贴板中，程序结束后它将丢失。\n是否仍然退出?"));
            } else {
                QVERIFY(s.isEmpty());
            }
            // The window stays only after a question answered No. Asked and answered Yes, or not
            // asked at all, it is gone.
            QCOMPARE(w->form().isVisible(), asked && !end);
            // Without a question the first round has already ended the program, so there is
            // nothing left to try.
            if (!asked)
                break;
        }
    }

    // Ctrl+C and Ctrl+V act on the picture wherever the focus is in the window.
    void shortcutsWhereverTheFocusIs_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("catalogue tree") << "TreeView1";
        QTest::newRow("search box") << "Edit1";
        QTest::newRow("note pane") << "Memo1";
    }
    // The focus goes to widgets that may have their own use for these keys, as text fields do; the
    // window's commands must win.
    void shortcutsWhereverTheFocusIs() {
        QFETCH(QString, focus);
        select(QStringLiteral("drawing"));
        QWidget* widget = w->form().findChild<QWidget*>(focus);
        // A widget gets the keyboard focus only in an active window, and activation can take a
        // moment, hence the waiting comparison below.
        w->form().activateWindow();
        widget->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget);
        QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(IsQuarters(clipboardImage(), QSize(60, 40)));
        Clipboard()->setImage(Quarters32(30, 30));
        Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::No); });
        QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
        // The answer was used, so Ctrl+V did reach the picture's Paste and did not end in the
        // focused widget.
        QCOMPARE(Prompts::PendingAnswers(), 0);
        QCOMPARE(w->Image1()->size(), QSize(30, 30));
    }
};

// Makes the application object that the widgets and the clipboard need, then runs the test slots.
QTEST_MAIN(ExportTest)
#include "test_export.moc"

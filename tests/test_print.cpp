// Printing the picture on screen: to a PDF file chosen in the print dialog,
// checked by rendering the page and looking for the picture's colours.
#include "picture/Picture.h"
#include "support/MainWindow.h"
#include "support/Quarters.h"
#include "support/TestCatalogue.h"
#include "ui/PageControl.h"
#include "ui/PicturePrint.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"

#include <memory>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

constexpr int RenderDpi = 30;

struct PrintDesk {
    TestCatalogue cat;
    std::unique_ptr<MainWindow> form;

    PrintDesk() {
        cat.addPicture(0, QStringLiteral("风景"), Quarters::Jpeg(1600, 900), QStringLiteral(".jpg"),
                       true);
        cat.addPicture(0, QStringLiteral("tall"), Quarters::Bmp(900, 1500), QStringLiteral(".bmp"));
        cat.addPicture(0, QStringLiteral("small"), Quarters::Bmp(96, 64), QStringLiteral(".bmp"));
        cat.addFolder(0, QStringLiteral("folder"));
    }
    bool start() {
        form = std::make_unique<MainWindow>(cat.path());
        return form->start();
    }
    QString pdf() const { return QDir(cat.dirPath()).filePath(QStringLiteral("out.pdf")); }
    void select(const QString& name) { form->select(form->node(name)); }
    void command(const char* name) { form->trigger(name); }
    // Answers the next print dialog as a person choosing "print to file".
    void answerWithPdf(int copies = 1) {
        const QString file = pdf();
        Prompts::AnswerNext([file, copies](QDialog& dialog) {
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(file);
            print->printer()->setCopyCount(copies);
            return int(QDialog::Accepted);
        });
    }
};

QString Tool(const char* name) {
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// pdfinfo's "Key: value" lines.
QMap<QString, QString> PdfInfo(const QString& pdf) {
    QProcess info;
    info.start(Tool("pdfinfo"), {pdf});
    info.waitForFinished();
    QMap<QString, QString> values;
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (const qsizetype colon = line.indexOf(QLatin1Char(':')); colon > 0)
            values.insert(line.left(colon), line.mid(colon + 1).trimmed());
    return values;
}

QImage RenderPage(const QString& pdf, int page = 1) {
    const QString prefix = pdf + QStringLiteral(".page");
    const QString number = QString::number(page);
    QProcess::execute(Tool("pdftoppm"),
                      {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(RenderDpi),
                       QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                       QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel that is not white.
QRect Inked(const QImage& page) {
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (!Quarters::Near(page.pixelColor(x, y), Qt::white, 40))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class PrintTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Prompts::SetUnattended(true);
        QVERIFY2(!Tool("pdftoppm").isEmpty() && !Tool("pdfinfo").isEmpty(),
                 "poppler-utils is not installed (scripts/setup installs it)");
    }
    void init() { Prompts::TakeShown(); }

    void toPdf_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QSize>("picture"); // the picture on screen
        QTest::addColumn<bool>("landscape");
        QTest::newRow("wide, fills the width") << "风景"
                                               << "" << QSize(1600, 900) << true;
        QTest::newRow("tall, fills the height") << "tall"
                                                << "" << QSize(900, 1500) << false;
        QTest::newRow("zoomed: the rendering") << "small"
                                               << "+++++" << QSize(144, 96) << true;
        QTest::newRow("small: not enlarged") << "small"
                                             << "" << QSize(96, 64) << true;
    }

    // One page, upright or on its side by the picture's shape, the picture
    // inside the printable area with its aspect kept and centred, never
    // larger than it is on screen; the job carries the item's name.
    void toPdf() {
        QFETCH(QString, name);
        QFETCH(QString, steps);
        QFETCH(QSize, picture);
        QFETCH(bool, landscape);
        PrintDesk d;
        QVERIFY(d.start());
        d.select(name);
        for (QChar step : steps)
            d.command(step == QLatin1Char('+') ? "ZoomOutMenu" : "ZoomInMenu");
        d.answerWithPdf();
        d.command("N28");

        // The toolkit's print dialog, in Chinese like the program.
        const QString caption = Prompts::TakeShown().value(0).caption;
        QVERIFY2(caption.contains(QStringLiteral("打印")), qPrintable(caption));
        const QMap<QString, QString> info = PdfInfo(d.pdf());
        QCOMPARE(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
        QCOMPARE(info.value(QStringLiteral("Title")), name);
        const QImage page = RenderPage(d.pdf());
        QCOMPARE(page.width() > page.height(), landscape);
        const QRect inked = Inked(page);
        QVERIFY(!inked.isEmpty());
        QVERIFY(Quarters::ShownIn(page, inked, 40));
        // Aspect within a rendered pixel or two.
        QVERIFY2(std::abs(inked.width() * picture.height() - inked.height() * picture.width()) <=
                     2 * std::max(picture.width(), picture.height()),
                 qPrintable(QStringLiteral("%1x%2").arg(inked.width()).arg(inked.height())));
        // Centred, with the page's margins kept on every side.
        const int margin = RenderDpi / 10;
        QVERIFY(std::abs(inked.center().x() - page.width() / 2) <= 1);
        QVERIFY(std::abs(inked.center().y() - page.height() / 2) <= 1);
        QVERIFY(inked.left() >= margin && inked.top() >= margin);
        QVERIFY(inked.right() < page.width() - margin && inked.bottom() < page.height() - margin);
        // Large pictures fill the printable area one way; small ones keep
        // their on-screen size (96 picture pixels to the inch).
        const QSize onScreen = picture * RenderDpi / 96;
        if (onScreen.width() < page.width() / 2) {
            QVERIFY(std::abs(inked.width() - onScreen.width()) <= 1);
        } else {
            QVERIFY(inked.width() >= page.width() * 8 / 10 ||
                    inked.height() >= page.height() * 8 / 10);
        }
    }

    // A printer that makes no copies itself gets a page per copy.
    void copies() {
        PrintDesk d;
        QVERIFY(d.start());
        d.select(QStringLiteral("tall"));
        d.answerWithPdf(2);
        d.command("N28");
        QCOMPARE(PdfInfo(d.pdf()).value(QStringLiteral("Pages")), QStringLiteral("2"));
        QVERIFY(Quarters::ShownIn(RenderPage(d.pdf(), 2), Inked(RenderPage(d.pdf(), 2)), 40));
    }

    // The pixels fail to decode: the error says why, and no dialog or file follows.
    void undecodablePicturePrintsNothing() {
        QByteArray bytes = Quarters::Jpeg(64, 48);
        const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
        bytes[sof + 12] = 3; // a quantisation table that no DQT defines
        PrintDesk d;
        d.cat.addPicture(0, QStringLiteral("broken"), bytes);
        QVERIFY(d.start());
        d.select(QStringLiteral("broken"));
        QCoreApplication::processEvents();
        Prompts::TakeShown(); // the viewer's own report when it drew
        d.command("N28");
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1); // the error, and no print dialog
        QCOMPARE(shown[0].caption, QStringLiteral("Vorlamo"));
        QVERIFY2(shown[0].text.contains(QStringLiteral("JPEG")), qPrintable(shown[0].text));
        QVERIFY(!QFile::exists(d.pdf()));
    }

    // The dialog lets events through: the picture on screen may be another
    // one by the time it closes. What prints is the picture that was asked for.
    void printsThePictureAsAsked() {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("asked.pdf"));
        QImage other(90, 160, QImage::Format_RGB888);
        other.fill(Qt::darkGray);
        Picture picture = Picture::FromImage(Quarters::Image(160, 90));
        Prompts::AnswerNext([&](QDialog& dialog) {
            picture = Picture::FromImage(other);
            auto* print = qobject_cast<QPrintDialog*>(&dialog);
            if (!print)
                return int(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            return int(QDialog::Accepted);
        });
        PrintPicture(nullptr, picture, QStringLiteral("asked"));
        Prompts::TakeShown();
        const QImage page = RenderPage(pdf);
        QVERIFY(page.width() > page.height());
        QVERIFY(Quarters::ShownIn(page, Inked(page), 40));
    }

    void guard_data() {
        QTest::addColumn<QString>("catalogue"); // selected node, empty for none
        QTest::addColumn<int>("listed");        // 0 none, 1 a bookmark, 2 a search result
        QTest::addColumn<bool>("acts");
        QTest::addColumn<QString>("steps");
        QTest::newRow("nothing selected") << "" << 0 << false << "";
        QTest::newRow("a folder") << "folder" << 0 << false << "";
        QTest::newRow("a picture") << "tall" << 0 << true << "";
        // The catalogue tab stays in front: which tab is in front does not matter.
        QTest::newRow("a bookmark") << "" << 1 << true << "";
        QTest::newRow("a search result") << "" << 2 << true << "";
        // Ten shrink steps leave no picture on screen.
        QTest::newRow("shrunk to nothing") << "tall" << 0 << false << "----------";
    }

    // A picture in the catalogue, or any bookmark or search result selected;
    // otherwise nothing happens, silently.
    void guard() {
        QFETCH(QString, catalogue);
        QFETCH(int, listed);
        QFETCH(bool, acts);
        QFETCH(QString, steps);
        PrintDesk d;
        QVERIFY(d.start());
        if (listed) {
            // The listed picture is on screen, the catalogue has no selection.
            d.select(QStringLiteral("风景"));
            d.form->TreeView1()->clearSelection();
            QTreeView* list = listed == 1 ? d.form->TreeView2() : d.form->TreeView3();
            if (listed == 2) // as the search lists a result
                ItemsOf(list).search(QStringLiteral("风景"));
            QCOMPARE(TopLevel(list, 0)->text(), QStringLiteral("风景"));
            SetCurrent(list, TopLevel(list, 0));
        } else if (!catalogue.isEmpty()) {
            d.select(catalogue);
        }
        for (int i = 0; i < steps.size(); ++i)
            d.command("ZoomInMenu");
        QCOMPARE(d.form->PageControl1()->currentIndex(), 0);
        // Straight to the action: the pop-up menu's own enabling would hide
        // the item before the command's guard is reached.
        d.form->Item("N28")->trigger(); // unattended: a dialog that opens is cancelled
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), acts ? 1 : 0);
        QVERIFY(!QFile::exists(d.pdf()));
    }
};

QTEST_MAIN(PrintTest)
#include "test_print.moc"

// Opens the main window on a catalogue, selects its first picture and saves a
// picture of each window as a person sees it: the main window, full screen,
// the picture fitted to the window, the note editor, password boxes and About box opened through
// their commands, the import's progress dialog, and the picture's folder as a grid of thumbnails.
//
//   vorlamo-screenshot CATALOGUE OUTDIR
#include "catalogue/CatalogueItems.h"
#include "ui/AviUnit.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandContext.h"
#include "ui/CopyAnimation.h"
#include "ui/Fonts.h"
#include "ui/mainUnit.h"
#include "ui/NoteUnit.h"
#include "ui/SetupPassUnit.h"
#include "ui/ToolkitLanguage.h"
#include "ui/WindowIcon.h"

#include <functional>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

namespace {

// How long a window is given to be laid out and painted on screen.
constexpr int SettleMs = 600;

QString OutDir;
int Failures = 0;

void Save(QWidget& window, const char* name) {
    const QString path = QDir(OutDir).filePath(QLatin1String(name));
    if (!window.grab().save(path)) {
        qCritical("cannot save %s", qPrintable(path));
        ++Failures;
    }
}

// Runs the menu command, which opens a modal dialog; once the dialog is on
// screen, fills it in as a person would, saves its picture and cancels it.
void CaptureDialog(TForm1& form, const char* action, const char* name,
                   const std::function<void(QDialog&)>& fill = {}) {
    QTimer::singleShot(SettleMs, &form, [name, fill] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            qCritical("no dialog for %s", name);
            ++Failures;
            return;
        }
        if (fill)
            fill(*dialog);
        Save(*dialog, name);
        dialog->reject();
    });
    QAction* command = form.findChild<QAction*>(QLatin1String(action));
    if (!command || !command->isEnabled()) {
        qCritical("no command %s", action);
        ++Failures;
        return;
    }
    command->trigger();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlamo"));
    QApplication::setWindowIcon(WindowIcon());
    InstallFontSubstitutes();
    InstallToolkitTranslation();
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        qCritical("usage: vorlamo-screenshot CATALOGUE OUTDIR");
        return 2;
    }
    OutDir = args.at(2);
    TForm1 form(args.at(1));
    if (!form.FormCreate())
        return 1;
    form.show();
    Catalogue& catalogue = *form.findChild<CommandContext*>()->catalogue;
    // The first picture of the fully opened tree.
    qint32 firstPicture = 0;
    catalogue.items().records().forEachBelow(CatalogueItems::Root,
                                             [&](qint32 id, TItemKind kind, QStringView) {
                                                 if (!firstPicture && kind == ikPicture)
                                                     firstPicture = id;
                                             });
    if (firstPicture)
        catalogue.SelectCatalogueNode(firstPicture);
    const auto run = [&form](const char* action) {
        if (QAction* command = form.findChild<QAction*>(QLatin1String(action)))
            command->trigger();
        else
            ++Failures;
    };
    QTimer::singleShot(SettleMs, &form, [&] {
        Save(form, "main-window.png");
        // Full screen, then back.
        const QRect normal = form.geometry();
        run("FullScreenMenu");
        if (!form.isFullScreen()) {
            qCritical("full screen did not begin");
            ++Failures;
        }
        // Xvfb has no window manager to give a full-screen window the screen:
        // it is given here, as one would.
        form.setGeometry(form.screen()->geometry());
        QTimer::singleShot(SettleMs, &form, [&, normal] {
            Save(form, "full-screen.png");
            run("FullScreenMenu");
            form.setGeometry(normal);
            // Fitted to the window, its zoom level in the status bar.
            run("FitWindowMenu");
            QTimer::singleShot(SettleMs, &form, [&] { Save(form, "fitted.png"); });
        });
    });
    QTimer::singleShot(4 * SettleMs, &form, [&] {
        CaptureDialog(form, "NoteMenu", "note-editor.png", [](QDialog& dialog) {
            static_cast<TForm2&>(dialog).Memo1->setPlainText(
                QStringLiteral("2019 年春天在西湖边拍的，天气很好。"));
        });
        CaptureDialog(form, "PassMenu", "password.png", [](QDialog& dialog) {
            auto& boxes = static_cast<TPassForm&>(dialog);
            boxes.Edit2->setText(QStringLiteral("secret"));
            boxes.Edit3->setText(QStringLiteral("secret"));
            boxes.Edit2->setFocus();
        });
        CaptureDialog(form, "AboutMenu", "about.png");
        // The progress dialog as an import shows it, with a file being read.
        auto* progress = new TAviForm(&form);
        progress->setWindowTitle(QStringLiteral("正在导入图片,请等待..."));
        progress->Label1->setText(QStringLiteral("/home/user/图片/2019/西湖 003.jpg"));
        progress->Animate1->Play();
        progress->setWindowModality(Qt::WindowModal);
        progress->show();
        QTimer::singleShot(SettleMs, &form, [&, progress] {
            Save(*progress, "import-progress.png");
            progress->Animate1->Stop();
            progress->close();
            // The folder of that picture as a grid of thumbnails, once they are made.
            if (firstPicture)
                catalogue.SelectCatalogueNode(catalogue.items().parentOf(firstPicture));
            QTimer::singleShot(3 * SettleMs, &form, [&app, &form] {
                Save(form, "folder-grid.png");
                app.exit(Failures == 0 ? 0 : 1);
            });
        });
    });
    return app.exec();
}

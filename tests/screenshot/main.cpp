// Opens the main window on a catalogue, selects its first picture and saves a
// picture of the whole window: for looking at the program as a person sees it.
//
//   vorlamo-screenshot CATALOGUE OUT.png
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandContext.h"
#include "ui/Fonts.h"
#include "ui/ItemRec.h"
#include "ui/mainUnit.h"
#include "ui/ToolkitLanguage.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlamo"));
    InstallFontSubstitutes();
    InstallToolkitTranslation();
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        qCritical("usage: vorlamo-screenshot CATALOGUE OUT.png");
        return 2;
    }
    TForm1 form(args.at(1));
    if (!form.FormCreate())
        return 1;
    form.show();
    Catalogue& catalogue = *form.findChild<CommandContext*>()->catalogue;
    for (QTreeWidgetItemIterator it(catalogue.tree()); *it; ++it) {
        if (const TItemNode* node = AsItemNode(*it); node && !node->isFolder()) {
            catalogue.SelectCatalogueNode(*it);
            break;
        }
    }
    QTimer::singleShot(800, [&] {
        const bool saved = form.grab().save(args.at(2));
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}

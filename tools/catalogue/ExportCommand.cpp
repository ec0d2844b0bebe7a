// vorlamo-catalogue export: the tree as directories of ordinary files.
#include "catalogue/CatalogueSession.h"
#include "catalogue/maintenance/CatalogueTree.h"
#include "catalogue/maintenance/Export.h"
#include "catalogue/maintenance/LockedFolders.h"
#include "store/Database.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/Passwords.h"
#include "tools/catalogue/ToolError.h"

#include <QFileInfo>
#include <QJsonObject>

// Checks the destination, opens the catalogue, settles the locks, and only then writes. The items
// listed in the summary are pointers, so tree has to stay alive until the last result is printed.
int RunExport(const CommandContext& context) {
    // Made absolute once, so that the messages and the JSON name the same place whatever the
    // working directory.
    const QString dest = QFileInfo(context.target).absoluteFilePath();
    // Done before the catalogue is opened, so an unfit destination is refused before any password
    // is typed.
    CheckNewExportDirectory(dest);
    const std::unique_ptr<CatalogueSession> session = ToolSession(context.catalogue);
    OpenCatalogue(*session, context.passwords);
    Database& db = session->store();
    const CatalogueTree tree = CatalogueTree::Read(db);

    // Every password is asked before the work starts.
    LockedFolders locks(tree, LockedFolders::AskingPasswords(tree, context.unlock,
                                                             FolderPasswords(context.passwords),
                                                             QStringLiteral("导出")));
    // 0 stands for the whole tree and stays so without --folder.
    qint32 top = 0;
    if (!context.folder.isEmpty()) {
        const TreeItem& folder = FindFolder(tree, context.folder);
        // Every lock on the way down guards the folder, its own included.
        if (!locks.admitChain(folder))
            throw ToolError(
                QStringLiteral("目录“%1”在加锁目录里，没有导出").arg(NameText(tree.path(folder))),
                ExitProblems);
        top = folder.id;
    }
    // Needed after admitChain as well: that call settles the locks from the top down to the
    // folder, this one those beneath it.
    locks.admitUnder(top);

    const ExportSummary summary = ExportTree(db, tree, locks, top, dest, false, TerminalWork());

    Output& out = context.out;
    // An entry with a name is reported in JSON under "name", any other with its text under
    // "reason". The line for people shows the text in both cases.
    for (const ExportListed& listed : summary.listed) {
        QJsonObject object{
            {"event", listed.event}, {"id", listed.item->id}, {"path", tree.path(*listed.item)}};
        if (!listed.name.isEmpty())
            object.insert(QStringLiteral("name"), listed.name);
        else
            object.insert(QStringLiteral("reason"), listed.what);
        out.result(QStringLiteral("%1：%2").arg(ItemLabel(tree, *listed.item), listed.what),
                   object);
    }
    // The last placeholder takes both optional parts: with 2 damaged and 0 unwritten only the
    // damaged part appears, and with neither it is empty.
    out.result(
        QStringLiteral("导出完成：%1 个目录，%2 张图片（%3）到“%4”%5")
            .arg(summary.folders)
            .arg(summary.pictures)
            .arg(SizeText(summary.bytes), dest)
            .arg((summary.damaged ? QStringLiteral("，%1 张损坏的图片没有导出").arg(summary.damaged)
                                  : QString()) +
                 (summary.unwritten
                      ? QStringLiteral("，%1 项无法写入，没有导出").arg(summary.unwritten)
                      : QString())),
        {{"event", "summary"},
         {"dest", dest},
         {"folders", summary.folders},
         {"pictures", summary.pictures},
         {"bytes", summary.bytes},
         {"damaged", summary.damaged},
         {"unwritten", summary.unwritten}});
    return summary.damaged == 0 && summary.unwritten == 0 ? ExitOk : ExitProblems;
}

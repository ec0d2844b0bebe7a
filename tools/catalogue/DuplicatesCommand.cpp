// vorlamo-catalogue duplicates: pictures stored more than once, by their bytes.
#include "catalogue/CatalogueSession.h"
#include "catalogue/maintenance/CatalogueTree.h"
#include "catalogue/maintenance/Duplicates.h"
#include "catalogue/maintenance/LockedFolders.h"
#include "store/Database.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/Passwords.h"
#include "tools/catalogue/ToolError.h"

#include <QJsonArray>
#include <QJsonObject>

// Settles the locked folders first, then compares, then prints one result for each group and a
// summary. The groups and refusals point at items inside tree, so tree must outlive them both.
int RunDuplicates(const CommandContext& context) {
    const std::unique_ptr<CatalogueSession> session = ToolSession(context.catalogue);
    OpenCatalogue(*session, context.passwords);
    Database& db = session->store();
    Output& out = context.out;
    const CatalogueTree tree = CatalogueTree::Read(db);

    // What lies in a locked folder is compared, as export writes it, only
    // with --unlock and the folder's password, all asked before the work.
    LockedFolders locks(tree, LockedFolders::AskingPasswords(tree, context.unlock,
                                                             FolderPasswords(context.passwords),
                                                             QStringLiteral("比较")));
    // Starts at 0, the top level, so the whole tree is covered. This has to precede
    // FindDuplicates, which is handed locks to work with.
    locks.admitUnder(0);
    // A refused folder is only reported: it has no effect on the exit code, which depends on
    // damaged pictures alone.
    for (const LockedFolders::Refused& refused : locks.refused())
        out.result(QStringLiteral("%1：%2").arg(ItemLabel(tree, *refused.folder), refused.reason),
                   {{"event", "skipped"},
                    {"id", refused.folder->id},
                    {"path", tree.path(*refused.folder)},
                    {"reason", refused.reason}});

    // A damaged picture is named here as it is met and the run goes on; found.damaged holds the
    // count used for the summary and the exit code.
    const DuplicatesFound found = FindDuplicates(
        db, tree, locks, TerminalWork(), [&](const TreeItem& item, const QString& e) {
            out.result(
                QStringLiteral("%1：图片已损坏，没有比较：%2").arg(ItemLabel(tree, item), e),
                {{"event", "problem"}, {"id", item.id}, {"path", tree.path(item)}, {"problem", e}});
        });
    for (const auto& group : found.groups) {
        // The pictures of a group have the same bytes, so the first one's size stands for them
        // all. A group must not be empty.
        const qint64 size = group.front()->picBytes;
        QString text =
            QStringLiteral("相同的图片（%1 张，每张 %2）：").arg(group.size()).arg(SizeText(size));
        QJsonArray items;
        for (const TreeItem* item : group) {
            text += QStringLiteral("\n  %1").arg(ItemLabel(tree, *item));
            items.append(QJsonObject{{"id", item->id}, {"path", tree.path(*item)}});
        }
        out.result(text, {{"event", "duplicates"}, {"bytes", size}, {"items", items}});
    }
    // The group count is cast to qint64 because QJsonValue has no constructor for size_t and the
    // conversion would be ambiguous.
    out.result(found.groups.empty() ? QStringLiteral("没有字节相同的图片")
                                    : QStringLiteral("%1 组相同的图片，多余的副本共占 %2")
                                          .arg(found.groups.size())
                                          .arg(SizeText(found.spareBytes)),
               {{"event", "summary"},
                {"groups", qint64(found.groups.size())},
                {"spareBytes", found.spareBytes},
                {"problems", found.damaged}});
    // Finding duplicates is a normal outcome and gives ExitOk; only pictures that could not be
    // compared give ExitProblems.
    return found.damaged == 0 ? ExitOk : ExitProblems;
}

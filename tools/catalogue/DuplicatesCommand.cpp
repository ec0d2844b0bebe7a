// vorlamo-catalogue duplicates: pictures stored more than once, by their bytes.
#include "store/Database.h"
#include "store/Sodium.h"
#include "tools/catalogue/CatalogueTree.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/LockedFolders.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/PictureStream.h"
#include "tools/catalogue/ToolError.h"

#include <algorithm>
#include <map>
#include <QJsonArray>
#include <QJsonObject>
#include <sodium.h>

namespace {

using Digest = std::array<unsigned char, crypto_generichash_BYTES>;

// BLAKE2b of the picture's bytes, read once through the page check.
Digest PictureDigest(Database& db, const TreeItem& item) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    PictureStream stream([&](const char* data, qint64 size) {
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(data),
                                  quint64(size));
        return true;
    });
    ReadPicture(db, item, stream);
    Digest digest;
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

} // namespace

int RunDuplicates(const CommandContext& context) {
    Database db;
    const CatalogueKey key = OpenCatalogue(db, context.catalogue, context.passwords);
    InitSodium();
    Output& out = context.out;
    const CatalogueTree tree = CatalogueTree::Read(db);

    // What lies in a locked folder is compared, as export writes it, only
    // with --unlock and the folder's password, all asked before the work.
    LockedFolders locks(tree, context.unlock, context.passwords, QStringLiteral("比较"));
    locks.admitUnder(0);
    for (const LockedFolders::Refused& refused : locks.refused())
        out.result(QStringLiteral("%1：%2").arg(tree.label(*refused.folder), refused.reason),
                   {{"event", "skipped"},
                    {"id", refused.folder->id},
                    {"path", tree.path(*refused.folder)},
                    {"reason", refused.reason}});

    // Only pictures of the same size can have the same bytes: the others are
    // never read.
    std::map<qint64, std::vector<const TreeItem*>> bySize;
    for (const TreeItem& item : tree.items())
        if (!item.isFolder() && item.picType == QLatin1String("blob") && !locks.guarded(item))
            bySize[item.picBytes].push_back(&item);
    qint64 toRead = 0;
    qint64 bytesToRead = 0;
    for (const auto& [size, items] : bySize)
        if (items.size() > 1) {
            toRead += qint64(items.size());
            bytesToRead += size * qint64(items.size());
        }

    std::vector<std::vector<const TreeItem*>> groups;
    qint64 damaged = 0;
    {
        Progress progress(QStringLiteral("比较"), toRead, bytesToRead);
        for (const auto& [size, items] : bySize) {
            if (items.size() < 2)
                continue;
            std::map<Digest, std::vector<const TreeItem*>> byDigest;
            for (const TreeItem* item : items) {
                try {
                    byDigest[PictureDigest(db, *item)].push_back(item);
                } catch (const StoreError& e) {
                    ++damaged;
                    out.result(QStringLiteral("%1：图片已损坏，没有比较：%2")
                                   .arg(tree.label(*item), e.text()),
                               {{"event", "problem"},
                                {"id", item->id},
                                {"path", tree.path(*item)},
                                {"problem", e.text()}});
                }
                progress.add(1, size);
            }
            for (auto& [digest, same] : byDigest)
                if (same.size() > 1)
                    groups.push_back(std::move(same));
        }
    }
    std::sort(groups.begin(), groups.end(),
              [](const auto& a, const auto& b) { return a.front()->id < b.front()->id; });
    qint64 spare = 0;
    for (const auto& group : groups) {
        const qint64 size = group.front()->picBytes;
        spare += size * qint64(group.size() - 1);
        QString text =
            QStringLiteral("相同的图片（%1 张，每张 %2）：").arg(group.size()).arg(SizeText(size));
        QJsonArray items;
        for (const TreeItem* item : group) {
            text += QStringLiteral("\n  %1").arg(tree.label(*item));
            items.append(QJsonObject{{"id", item->id}, {"path", tree.path(*item)}});
        }
        out.result(text, {{"event", "duplicates"}, {"bytes", size}, {"items", items}});
    }
    out.result(groups.empty() ? QStringLiteral("没有字节相同的图片")
                              : QStringLiteral("%1 组相同的图片，多余的副本共占 %2")
                                    .arg(groups.size())
                                    .arg(SizeText(spare)),
               {{"event", "summary"},
                {"groups", qint64(groups.size())},
                {"spareBytes", spare},
                {"problems", damaged}});
    return damaged == 0 ? ExitOk : ExitProblems;
}

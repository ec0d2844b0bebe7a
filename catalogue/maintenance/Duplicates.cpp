/*
 * Finds pictures with equal content in two passes: the first groups them by recorded size without
 * reading any, the second hashes those that share a size and groups them by digest. The groups
 * point to the tree's own items, so the tree must outlive the result.
 */
#include "catalogue/maintenance/Duplicates.h"

#include "catalogue/maintenance/LockedFolders.h"
#include "catalogue/maintenance/MaintenanceError.h"
#include "catalogue/maintenance/PictureStream.h"
#include "store/Sodium.h"
#include "store/StoreError.h"

#include <algorithm>
#include <array>
#include <map>
#include <sodium.h>

namespace {

using Digest = std::array<unsigned char, crypto_generichash_BYTES>;

// BLAKE2b of the picture's bytes, read once through the page check.
Digest PictureDigest(Database& db, const TreeItem& item, const WorkControl& work) {
    crypto_generichash_state state;
    // No key is used, and the digest length given here must match the one given to the final call.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    PictureStream stream([&](const char* data, qint64 size) {
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(data),
                                  quint64(size));
        return true;
    });
    // The sink above accepts every piece, so the returned flag is not needed; a damaged picture
    // leaves by StoreError before a digest exists.
    ReadPicture(db, item, stream, work);
    Digest digest;
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

} // namespace

DuplicatesFound
FindDuplicates(Database& db, const CatalogueTree& tree, const LockedFolders& locks,
               const WorkControl& work,
               const std::function<void(const TreeItem&, const QString&)>& onDamaged) {
    InitSodium();
    std::map<qint64, std::vector<const TreeItem*>> bySize;
    for (const TreeItem& item : tree.items())
        if (!item.isFolder() && item.picType == QLatin1String("blob") && !locks.guarded(item))
            bySize[item.picBytes].push_back(&item);
    // Counts only what will be read, so progress can reach its end: sizes 100, 100 and 250 give 2
    // pictures and 200 bytes.
    qint64 toRead = 0;
    qint64 bytesToRead = 0;
    for (const auto& [size, items] : bySize)
        if (items.size() > 1) {
            toRead += qint64(items.size());
            bytesToRead += size * qint64(items.size());
        }

    DuplicatesFound found;
    StepCounter progress(work, QStringLiteral("比较"), toRead, bytesToRead);
    for (const auto& [size, items] : bySize) {
        if (items.size() < 2)
            continue;
        std::map<Digest, std::vector<const TreeItem*>> byDigest;
        for (const TreeItem* item : items) {
            try {
                // The digest is computed before the map is touched, so a picture that throws
                // leaves no empty entry behind.
                byDigest[PictureDigest(db, *item, work)].push_back(item);
            } catch (const StoreError& e) {
                ++found.damaged;
                onDamaged(*item, e.text());
            }
            // Damaged pictures count as well, since the totals include them.
            progress.add(1, size);
        }
        for (auto& [digest, same] : byDigest)
            if (same.size() > 1)
                found.groups.push_back(std::move(same));
    }
    // Groups arrive by size and digest, an order that means nothing to a reader. Every group has
    // at least two members, so front() is there.
    std::sort(found.groups.begin(), found.groups.end(),
              [](const auto& a, const auto& b) { return a.front()->id < b.front()->id; });
    // Three copies of 100 bytes add 200.
    for (const auto& group : found.groups)
        found.spareBytes += group.front()->picBytes * qint64(group.size() - 1);
    return found;
}

#include "store/ItemRows.h"

#include "store/Database.h"
#include "store/PictureRows.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <algorithm>
#include <limits>
#include <QHash>
#include <QSet>

qint32 NextItemId(Database& db) {
    Statement largest(db, "SELECT max(ID) FROM PData");
    largest.step();
    const qint64 next = largest.integer(0) + 1;
    if (next > std::numeric_limits<qint32>::max())
        throw StoreError(
            QStringLiteral("数据库文件“%1”的编号已经用完，无法再添加项目").arg(db.path()));
    return qint32(std::max<qint64>(next, 1));
}

int CountItems(Database& db, CountKind kind) {
    Statement count(db, kind == CountKind::Pictures
                            ? "SELECT count(*) FROM PData WHERE Folder = 0"
                            : "SELECT count(*) FROM PData WHERE Folder <> 0");
    count.step();
    return int(count.integer(0));
}

std::optional<ItemRow> ReadItemRow(Database& db, qint32 id) {
    Statement select(db, "SELECT ID, PID, FName, Ext, Folder, BMark, Pass, Note, Pic "
                         "FROM PData WHERE ID = ?");
    select.bind(1, id);
    if (!select.step())
        return std::nullopt;
    ItemRow row;
    row.id = qint32(select.integer(0));
    row.pid = qint32(select.integer(1));
    row.fname = select.text(2);
    row.ext = select.text(3);
    row.folder = TItemKind(select.integer(4));
    row.bmark = select.integer(5) != 0;
    row.pass = select.text(6);
    row.note = select.text(7);
    // Last: the page check of bytes() covers the note's pages read before it.
    row.pic = select.bytes(8);
    return row;
}

void InsertItemRow(Database& db, const ItemRow& row) {
    CheckPictureSize(db, row.pic.size());
    Statement insert(db, "INSERT INTO PData (ID, PID, FName, Ext, Folder, BMark, Pass, Note, Pic) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, row.id).bind(2, row.pid).bind(3, row.fname).bind(4, row.ext);
    insert.bind(5, int(row.folder)).bind(6, qint64(row.bmark)).bind(7, row.pass).bind(8, row.note);
    insert.bind(9, row.pic);
    insert.run();
}

namespace {

// The tree's columns and whether anything hangs below the row, found in the
// PID index without reading the rows below.
#define ENTRY_COLUMNS                                                                              \
    "p.ID, p.PID, p.FName, p.Folder, p.BMark, p.Pass, "                                            \
    "EXISTS (SELECT 1 FROM PData AS c WHERE c.PID = p.ID)"

std::vector<CatalogueEntry> ReadEntries(Statement& select, bool withBelow = true) {
    std::vector<CatalogueEntry> entries;
    while (select.step()) {
        CatalogueEntry& e = entries.emplace_back();
        e.id = qint32(select.integer(0));
        e.pid = qint32(select.integer(1));
        e.fname = select.text(2);
        e.folder = TItemKind(select.integer(3));
        e.bmark = select.integer(4) != 0;
        e.pass = select.text(5);
        if (withBelow)
            e.below = select.integer(6) != 0 ? 1 : 0;
    }
    return entries;
}

// Rows up from a start set; UNION keeps each ID once, so a loop ends.
#define CHAIN_FROM(start)                                                                          \
    "WITH RECURSIVE up(id) AS (" start " UNION "                                                   \
    "SELECT a.PID FROM PData AS a JOIN up ON a.ID = up.id WHERE a.PID <> 0) "                      \
    "SELECT " ENTRY_COLUMNS " FROM up JOIN PData AS p ON p.ID = up.id"

} // namespace

std::vector<CatalogueEntry> ReadCatalogueEntries(Database& db) {
    // Ordered by PID, the query is answered from the covering PID index alone.
    Statement select(db, "SELECT ID, PID, FName, Folder, BMark, Pass FROM PData ORDER BY PID");
    std::vector<CatalogueEntry> entries = ReadEntries(select, false);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.pid != b.pid ? a.pid < b.pid : a.id < b.id;
    });
    return entries;
}

std::vector<CatalogueEntry> ReadChildEntries(Database& db, qint32 parent) {
    Statement select(db, "SELECT " ENTRY_COLUMNS " FROM PData AS p WHERE p.PID = ?");
    select.bind(1, parent);
    std::vector<CatalogueEntry> entries = ReadEntries(select);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.id < b.id; });
    return entries;
}

std::vector<CatalogueEntry> ReadBookmarkChains(Database& db) {
    // A row looked up by its ID is read from the table, whose pages hold the
    // pictures too: the folders come from their own index instead, first
    // their links alone, then the rows of those above a bookmark. "Folder <> 0"
    // and "BMark <> 0" as the partial indexes say them, so that those answer.
    std::vector<std::pair<qint32, qint32>> parents; // (ID, PID) of every folder, by ID
    {
        Statement links(db, "SELECT ID, PID FROM PData WHERE Folder <> 0");
        while (links.step())
            parents.emplace_back(qint32(links.integer(0)), qint32(links.integer(1)));
    }
    std::sort(parents.begin(), parents.end());
    const auto parentOf = [&](qint32 id) -> const std::pair<qint32, qint32>* {
        const auto at =
            std::lower_bound(parents.begin(), parents.end(), std::pair(id, 0),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        return at != parents.end() && at->first == id ? &*at : nullptr;
    };
    // Whether a bookmarked item has rows below it is asked when a view needs it.
    Statement select(db, "SELECT p.ID, p.PID, p.FName, p.Folder, p.BMark, p.Pass FROM PData AS p "
                         "WHERE p.BMark <> 0");
    std::vector<CatalogueEntry> rows = ReadEntries(select, false);
    QSet<qint32> taken;
    taken.reserve(qsizetype(rows.size()) * 2);
    for (const CatalogueEntry& e : rows)
        taken.insert(e.id);
    const size_t marked = rows.size();
    QSet<qint32> above;
    QSet<qint32> lookedUp;
    for (size_t i = 0; i < marked; ++i) {
        // Up to the top level, or to a row taken already; a loop ends there too.
        for (qint32 at = rows[i].pid; at != 0 && !taken.contains(at);) {
            const std::pair<qint32, qint32>* folder = parentOf(at);
            if (!folder) {
                // Not a folder (a picture holding rows), or missing: its own chain.
                if (!lookedUp.contains(at)) {
                    lookedUp.insert(at);
                    for (CatalogueEntry& e : ReadItemChain(db, at))
                        if (!taken.contains(e.id)) {
                            taken.insert(e.id);
                            rows.push_back(std::move(e));
                        }
                }
                break;
            }
            taken.insert(at);
            above.insert(at);
            at = folder->second;
        }
    }
    if (!above.isEmpty()) {
        Statement folders(db, "SELECT ID, PID, FName, Folder, BMark, Pass FROM PData "
                              "WHERE Folder <> 0");
        while (folders.step()) {
            const auto id = qint32(folders.integer(0));
            if (!above.contains(id))
                continue;
            CatalogueEntry& e = rows.emplace_back();
            e.id = id;
            e.pid = qint32(folders.integer(1));
            e.fname = folders.text(2);
            e.folder = TItemKind(folders.integer(3));
            e.bmark = folders.integer(4) != 0;
            e.pass = folders.text(5);
            e.below = 1;
        }
    }
    return rows;
}

bool HasChildRows(Database& db, qint32 parent) {
    Statement select(db, "SELECT EXISTS (SELECT 1 FROM PData WHERE PID = ?)");
    select.bind(1, parent);
    select.step();
    return select.integer(0) != 0;
}

std::vector<CatalogueEntry> ReadItemChain(Database& db, qint32 id) {
    Statement select(db, CHAIN_FROM("SELECT ?"));
    select.bind(1, id);
    return ReadEntries(select);
}

void DeleteItemRow(Database& db, qint32 id) {
    Statement(db, "DELETE FROM PData WHERE ID = ?").bind(1, id).run();
}

void DeleteItemRows(Database& db, const std::vector<qint32>& ids) {
    Transaction transaction(db);
    for (const qint32 id : ids)
        DeleteItemRow(db, id);
    transaction.commit();
}

void MoveItem(Database& db, qint32 id, qint32 newParentId) {
    Statement(db, "UPDATE PData SET PID = ? WHERE ID = ?").bind(1, newParentId).bind(2, id).run();
}

void RenameItemRow(Database& db, qint32 id, const QString& fname) {
    Statement(db, "UPDATE PData SET FName = ? WHERE ID = ?").bind(1, fname).bind(2, id).run();
}

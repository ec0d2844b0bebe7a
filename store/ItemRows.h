#pragma once

#include "store/ItemKind.h"

#include <optional>
#include <QByteArray>
#include <QString>
#include <vector>

class Database;

// One PData row: a folder or a picture with its file's bytes.
struct ItemRow {
    qint32 id = 0;
    qint32 pid = 0;
    QString fname;
    QString ext;
    QByteArray pic; // null for a folder
    TItemKind folder = ikPicture;
    bool bmark = false;
    QString pass;
    QString note;
};

// What the catalogue tree needs of a row; reading it touches no picture bytes.
struct CatalogueEntry {
    qint32 id = 0;
    qint32 pid = 0;
    QString fname;
    TItemKind folder = ikPicture;
    bool bmark = false;
    QString pass;
    // Whether rows hang below it, as far as the reader looked: 1 yes, 0 no,
    // -1 not looked at (a full read says it by the rows themselves).
    qint8 below = -1;
};

enum class CountKind { Pictures, Folders };

// The ID a new row receives: one above the largest in use, 1 for an empty table.
qint32 NextItemId(Database& db);
int CountItems(Database& db, CountKind kind);

std::optional<ItemRow> ReadItemRow(Database& db, qint32 id);
// Throws PictureTooLarge, with nothing written, when row.pic does not fit in a row.
void InsertItemRow(Database& db, const ItemRow& row);
// Every row's tree columns, ordered by parent and then by ID.
std::vector<CatalogueEntry> ReadCatalogueEntries(Database& db);
// The rows directly below parent (0: the top level), by ID, each with whether
// it has rows below it (an index probe per row).
std::vector<CatalogueEntry> ReadChildEntries(Database& db, qint32 parent);
// Whether any row has parent as its parent.
bool HasChildRows(Database& db, qint32 parent);
// The bookmarked rows and every row above them, each once, in no order.
std::vector<CatalogueEntry> ReadBookmarkChains(Database& db);
// The row of id and every row above it, each once, in no order.
std::vector<CatalogueEntry> ReadItemChain(Database& db, qint32 id);

// Row writes of the catalogue's commands; each takes effect when it returns.
void DeleteItemRow(Database& db, qint32 id);
// Deletes the rows in one transaction: a failure deletes none of them.
void DeleteItemRows(Database& db, const std::vector<qint32>& ids);
void MoveItem(Database& db, qint32 id, qint32 newParentId);
void RenameItemRow(Database& db, qint32 id, const QString& fname);

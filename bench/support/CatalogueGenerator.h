#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What a generated catalogue is made of. The rows (IDs, parents, names, kinds,
// bookmarks, locks) depend only on items, pictureShare and seed: two catalogues
// that differ only in pictureBytes hold the same tree.
struct CatalogueShape {
    int items = 1000;
    double pictureShare = 0.9;          // fraction of the rows that are pictures
    qsizetype pictureBytes = 10 * 1024; // each picture's JPEG is at least this long
    quint32 seed = 20240611;
};

struct CatalogueSummary {
    int folders = 0;
    int lockedFolders = 0;
    int pictures = 0;
    int bookmarks = 0;
    int depth = 0; // folder levels
    qint64 pictureBytesTotal = 0;
};

// Makes a new show.mdb at path, keyed with DatabasePassword(), all rows in one
// transaction. Refuses an existing file; throws StoreError or std::runtime_error.
CatalogueSummary MakeCatalogue(const QString& path, const CatalogueShape& shape);

// Makes a catalogue at path holding about megabytes of pictures of
// pictureBytes each (nine rows in ten pictures), saying so on standard output.
CatalogueSummary MakeCatalogueOfSize(const QString& path, qint64 megabytes, qsizetype pictureBytes);

// A real JPEG of noise over gradients, grown until it is at least atLeastBytes
// long (a few per cent more). Different variants give different pictures.
QByteArray MakeJpeg(qsizetype atLeastBytes, int variant);

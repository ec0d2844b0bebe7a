#pragma once

#include "catalogue/maintenance/CatalogueTree.h"

#include <functional>
#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QString>

class Database;
struct WorkControl;

// Reads a picture's bytes once, piece by piece, through the store's page
// check, and hands each piece on: to a digest, a file, a count. Keeps the
// first bytes for the header.
class PictureStream : public QIODevice {
public:
    // Where each piece goes besides the header; false stops the read.
    using Sink = std::function<bool(const char* data, qint64 size)>;

    explicit PictureStream(Sink sink = {});
    bool isSequential() const override { return true; }
    const QByteArray& head() const { return head_; }
    qint64 total() const { return total_; }
    // The reason a sink gave for stopping, if any; the sink sets it.
    QString failure;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    friend bool ReadPicture(Database&, const TreeItem&, PictureStream&, const WorkControl&);
    Sink sink_;
    const WorkControl* work_ = nullptr;
    QByteArray head_;
    qint64 total_ = 0;
};

// Streams the picture's bytes into stream; false when the sink stopped it
// (stream.failure says why). Throws StoreError when a page fails its check
// (or the row cannot be read), the Cancelled MaintenanceError when work stops.
bool ReadPicture(Database& db, const TreeItem& item, PictureStream& stream,
                 const WorkControl& work);

// The first 64 KiB of the picture, enough for almost every header, through the
// page check. Throws StoreError as ReadPicture does.
QByteArray ReadPictureHead(Database& db, const TreeItem& item);

// The kind and size the picture's header states, read by the codec its
// extension names. Throws PictureError when the header is not of that kind.
struct PictureHeader {
    QString kind; // "JPEG" or "BMP"
    QSize size;
};
PictureHeader ParsePictureHeader(const QByteArray& head, const QString& ext);

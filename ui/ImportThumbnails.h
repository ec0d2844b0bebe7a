#pragma once

#include <deque>
#include <future>
#include <QByteArray>
#include <QString>
#include <QThreadPool>

class Database;

// The thumbnails of an import's pictures, made on one more thread while the
// import reads and writes the next files, and kept in the import's open group
// of rows, so that they reach the file with their pictures.
class ImportThumbnails {
public:
    explicit ImportThumbnails(Database& store);
    // Waits for what is being made; nothing more is kept.
    ~ImportThumbnails();
    ImportThumbnails(const ImportThumbnails&) = delete;
    ImportThumbnails& operator=(const ImportThumbnails&) = delete;

    // Starts the thumbnail of picture row id, just written with bytes. A
    // catalogue without the thumbnails' table gets none.
    void add(qint32 id, const QByteArray& bytes, const QString& ext);
    // Keeps the thumbnails made by now in the open group; with wait, every
    // one started, waiting for them (before the group commits). Throws
    // StoreError when a write fails.
    void keep(bool wait);
    // The group's rows were withdrawn: their thumbnails are not kept.
    void drop();

private:
    struct Pending {
        qint32 id;
        qint64 size;
        std::future<QByteArray> file;
    };

    Database& store_;
    QThreadPool pool_;
    std::deque<Pending> pending_;
};

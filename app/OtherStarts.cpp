#include "app/OtherStarts.h"

#include "store/CatalogueLock.h"
#include "store/Database.h"
#include "ui/mainUnit.h"

#include <memory>
#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The message: a tag, the number of files, then each path's length and bytes
// (lengths as 32-bit big-endian numbers). No files asks for the window only.
// The answer is one byte, sent once the files are taken.
const QByteArray Tag = QByteArrayLiteral("VLH1");
const char Taken = 'T';

// Beyond these a message is not a command line's: the peer is dropped.
constexpr quint32 MostFiles = 100000;
constexpr quint32 LongestPath = 65536;
constexpr qsizetype LargestMessage = 64 * 1024 * 1024;

// A running copy answers at once unless its window is busy for a moment.
constexpr int ConnectMs = 2000;
constexpr int ListenerStartMs = 3000;
constexpr int ListenerRetryMs = 100;
constexpr int AnswerMs = 10000;
// A peer that sends nothing whole in this time is dropped.
constexpr int PeerMs = 10000;

QByteArray Message(const QList<QByteArray>& files) {
    QByteArray message = Tag;
    const auto put = [&message](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        message.append(bytes, 4);
    };
    put(quint32(files.size()));
    for (const QByteArray& file : files) {
        put(quint32(file.size()));
        message += file;
    }
    return message;
}

enum class Read { Incomplete, Bad, Whole };

Read ReadMessage(const QByteArray& buffer, QList<QByteArray>& files) {
    if (buffer.size() > LargestMessage)
        return Read::Bad;
    qsizetype at = 0;
    const auto take = [&](quint32& value) {
        if (buffer.size() - at < 4)
            return false;
        value = qFromBigEndian<quint32>(buffer.constData() + at);
        at += 4;
        return true;
    };
    if (buffer.size() < Tag.size())
        return Tag.startsWith(buffer) ? Read::Incomplete : Read::Bad;
    if (!buffer.startsWith(Tag))
        return Read::Bad;
    at = Tag.size();
    quint32 count = 0;
    if (!take(count))
        return Read::Incomplete;
    if (count > MostFiles)
        return Read::Bad;
    files.clear();
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        if (!take(length))
            return Read::Incomplete;
        // Only whole paths from the root come: the two copies' working
        // directories differ.
        if (length == 0 || length > LongestPath)
            return Read::Bad;
        if (buffer.size() - at < qsizetype(length))
            return Read::Incomplete;
        QByteArray file = buffer.mid(at, length);
        if (!file.startsWith('/') || file.contains('\0'))
            return Read::Bad;
        files << file;
        at += length;
    }
    return at == buffer.size() ? Read::Whole : Read::Bad;
}

} // namespace

QString OtherStartsSocket(const QString& cataloguePath) {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    // A hash keeps the name short (a socket's path is limited to about a
    // hundred bytes) and tells nothing of where the catalogue lies.
    const QByteArray real = QFile::encodeName(ResolveCataloguePath(cataloguePath));
    const QByteArray hash = QCryptographicHash::hash(real, QCryptographicHash::Sha256).toHex();
    return runtime + QStringLiteral("/vorlamo-") + QString::fromLatin1(hash.left(32));
}

QList<QByteArray> AbsoluteFiles(const QList<QByteArray>& files,
                                const QByteArray& workingDirectory) {
    QList<QByteArray> absolute;
    for (const QByteArray& file : files) {
        if (file.startsWith('/'))
            absolute << file;
        else if (workingDirectory.endsWith('/'))
            absolute << workingDirectory + file;
        else
            absolute << workingDirectory + '/' + file;
    }
    return absolute;
}

namespace {

enum class Handing { Taken, NotNow, NoAnswer };

// One attempt. NotNow: nobody listens (yet), or the copy is ending and
// turned the files down, so trying again later cannot take them twice.
Handing HandOnce(const QString& name, const QByteArray& message) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(ConnectMs))
        return Handing::NotNow;
    socket.write(message);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(AnswerMs))
            return Handing::NoAnswer;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(AnswerMs))
            return socket.state() == QLocalSocket::UnconnectedState ? Handing::NotNow
                                                                    : Handing::NoAnswer;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == Taken ? Handing::Taken : Handing::NoAnswer;
}

} // namespace

bool HandToRunningCopy(const QString& cataloguePath, const QList<QByteArray>& files) {
    const QString real = ResolveCataloguePath(cataloguePath);
    const QString name = OtherStartsSocket(cataloguePath);
    const QByteArray message = Message(files);
    // No event loop runs yet in this process: the socket's own waits are all
    // it needs. A copy started a moment earlier (the file manager starts one
    // per file) listens once its window runs: it is given a little time.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        {
            // Only the copy that holds the catalogue listens; when none holds
            // it (any more), this start opens it itself.
            CatalogueLock probe;
            if (probe.acquire(real))
                return false;
        }
        if (name.isEmpty())
            return false;
        switch (HandOnce(name, message)) {
        case Handing::Taken:
            return true;
        case Handing::NoAnswer:
            return false;
        case Handing::NotNow:
            break;
        }
        if (waited.elapsed() >= ListenerStartMs)
            return false;
        QThread::msleep(ListenerRetryMs);
    }
}

OtherStarts::OtherStarts(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection())
            take(socket);
    });
}

OtherStarts::~OtherStarts() = default;

bool OtherStarts::listen(const QString& cataloguePath) {
    const QString name = OtherStartsSocket(cataloguePath);
    if (name.isEmpty())
        return false;
    // This process holds the catalogue, so a socket of this name belongs to a
    // copy that ended without removing it: nobody answers there. Anything
    // else under the name is not ours to remove.
    const QByteArray path = QFile::encodeName(name);
    struct stat found {};
    if (::lstat(path.constData(), &found) == 0) {
        if (!S_ISSOCK(found.st_mode) || found.st_uid != ::geteuid())
            return false;
        if (::unlink(path.constData()) != 0)
            return false;
    }
    return server_->listen(name);
}

QString OtherStarts::socketPath() const {
    return server_->fullServerName();
}

void OtherStarts::take(QLocalSocket* socket) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(PeerMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    auto buffer = std::make_shared<QByteArray>();
    const auto readMore = [this, socket, buffer] {
        *buffer += socket->readAll();
        QList<QByteArray> files;
        switch (ReadMessage(*buffer, files)) {
        case Read::Incomplete:
            return;
        case Read::Bad:
            socket->abort();
            socket->deleteLater();
            return;
        case Read::Whole:
            buffer->clear();
            if (taking && !taking()) {
                // Turned down unanswered: the later start tries again.
                socket->abort();
                socket->deleteLater();
                return;
            }
            socket->putChar(Taken);
            socket->disconnectFromServer();
            emit handed(files);
            return;
        }
    };
    connect(socket, &QLocalSocket::readyRead, this, readMore);
    // What came before the connection was made is told by no signal.
    if (socket->bytesAvailable() > 0)
        readMore();
}

bool ServeOtherStarts(TForm1& window, const QString& cataloguePath) {
    auto* starts = new OtherStarts(&window);
    // A window that has closed keeps its catalogue until the program ends,
    // but takes no more files.
    starts->taking = [&window] { return window.isVisible() && window.acceptDrops(); };
    QObject::connect(
        starts, &OtherStarts::handed, &window, [&window](const QList<QByteArray>& files) {
            window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            window.show();
            window.raise();
            window.activateWindow();
            // A dialog open in the window stays in front of it.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->raise();
                modal->activateWindow();
            }
            if (!files.isEmpty())
                window.OpenFiles(files);
        });
    if (starts->listen(cataloguePath))
        return true;
    delete starts;
    return false;
}

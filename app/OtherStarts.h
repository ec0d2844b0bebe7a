#pragma once

#include <functional>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;
class TForm1;

// A second start of the program on a catalogue that a running copy holds
// hands its pictures to that copy, which imports them as a drop, and ends.
// They meet at a local socket in the user's runtime directory (owner-only),
// named from the catalogue's real path, so copies on other catalogues never
// meet.

// Where the running copy of this catalogue listens; empty when the system
// gives no runtime directory.
QString OtherStartsSocket(const QString& cataloguePath);

// Relative paths of the command line, as seen from workingDirectory: the
// running copy has a working directory of its own.
QList<QByteArray> AbsoluteFiles(const QList<QByteArray>& files, const QByteArray& workingDirectory);

// In the second process, before its window: when another copy holds the
// catalogue and answers, it has taken the files (none: it raises its window)
// and this copy ends. False when no copy holds it, or none answers (then the
// start-up goes on, to the message that the catalogue is in use).
bool HandToRunningCopy(const QString& cataloguePath, const QList<QByteArray>& files);

// In the running copy, once its window runs: takes what later starts hand over.
class OtherStarts : public QObject {
    Q_OBJECT
public:
    explicit OtherStarts(QObject* parent = nullptr);
    ~OtherStarts() override;

    // Call only while this process holds the catalogue: a socket left by a
    // copy that ended without closing it is removed then. False, with the
    // socket not made, when it cannot listen (the program runs on alone).
    bool listen(const QString& cataloguePath);
    QString socketPath() const;

    // Whether files are taken now; when it says no, a message is turned down
    // unanswered. Unset: always.
    std::function<bool()> taking;

signals:
    // A later start asked; files empty when it gave none.
    void handed(const QList<QByteArray>& files);

private:
    void take(QLocalSocket* socket);

    QLocalServer* server_;
};

// The running window answers later starts: raised, and their files imported.
// The listener is a child of the window. False when it cannot listen.
bool ServeOtherStarts(TForm1& window, const QString& cataloguePath);

// Crash harness for re-keying: a child process re-keys the catalogue and is
// killed with SIGKILL at a random moment; afterwards the file must open with
// the old or the new password, hold every row unchanged, and hold the password
// that matches the key it opened with. A copy left beside it may be read by no
// one who may not read the catalogue, and goes when the program next opens
// the catalogue. Run by hand; prints the counts.
//
// Each kill is timed from the moment the child's copy starts, which the child
// tells through a pipe, never from when the child was started: on a busy
// machine the start-up alone may outlast a whole calibrated re-keying. The
// child also tells when the new file has replaced the old one, so a kill is
// known to have landed during the re-keying or after it. Fewer than half of
// the kills during the re-keying fails the run: it would have proven little.
//
//   build/bench/rekey_crash [RUNS] [MB]     (50 runs of a 64 MB catalogue by default)

#include "store/CatalogueKey.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/KeyHeader.h"
#include "store/ProgramPassword.h"
#include "store/Rekey.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "store/StoreError.h"
#include "support/BenchTimer.h"
#include "support/CatalogueGenerator.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <poll.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Every column of every row, in ID order.
QByteArray Content(Database& db) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    Statement all(db, "SELECT ID, PID, FName, Ext, Folder, BMark, Pass, Note, Pic FROM PData "
                      "ORDER BY ID");
    while (all.step()) {
        for (int c = 0; c < 8; ++c)
            hash.addData(all.text(c).toUtf8() + '\x1f');
        hash.addData(all.bytes(8));
    }
    return hash.result();
}

CatalogueKey KeyOf(const QString& path, const QString& password) {
    if (password.isEmpty())
        return CatalogueKey::Build();
    const std::optional<KeyHeader> header = KeyHeader::Read(path);
    if (!header)
        throw StoreError(QStringLiteral("no key header"));
    return CatalogueKey::FromPassword(password, *header);
}

// Opens with password's key; nothing when the key does not open the file.
std::optional<QByteArray> OpenedContent(const QString& path, const QString& password,
                                        QString* stored) {
    try {
        Database db;
        db.open(path, KeyOf(path, password));
        *stored = ReadProgramPassword(db);
        return Content(db);
    } catch (const WrongKey&) {
        return std::nullopt;
    } catch (const StoreError& e) {
        if (password.isEmpty() || KeyHeader::Read(path))
            std::printf("  open with %s: %s\n", password.isEmpty() ? "build key" : "password",
                        e.what());
        return std::nullopt;
    }
}

// What the child tells the parent through the pipe.
constexpr char CopyStarted = 'S';
constexpr char Replaced = 'R';

void Tell(int fd, char event) {
    while (write(fd, &event, 1) < 0 && errno == EINTR) {
    }
}

// The child: opens as the program does and re-keys on a worker thread, as the
// window's command does, writing the new password with the new key. Tells
// when the copy starts and when the new file has replaced the old one.
[[noreturn]] void Rekey(const QString& path, const CatalogueKey& from, const CatalogueKey& to,
                        const QString& stored, int events) {
    int status = 0;
    std::thread worker([&] {
        try {
            Database db;
            db.open(path, from, Database::Opener::Program);
            RekeyHooks hooks;
            bool started = false;
            hooks.progress = [&](qint64, qint64) {
                if (!std::exchange(started, true))
                    Tell(events, CopyStarted);
            };
            hooks.finish = [&](Database& copy) { StoreProgramPassword(copy, stored); };
            RekeyCatalogue(db, to, hooks);
            Tell(events, Replaced);
        } catch (const std::exception& e) {
            std::printf("child failed: %s\n", e.what());
            status = 2;
        }
    });
    worker.join();
    _exit(status);
}

int Run(int runs, qint64 megabytes) {
    QTemporaryDir dir(QStringLiteral("/var/tmp/vorlamo-crash-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    CatalogueShape shape;
    shape.pictureBytes = 256 * 1024;
    shape.items = int(megabytes * 4 / 0.9) + 1;
    MakeCatalogue(path, shape);
    // Owner only, so that a copy made with the default mode would show.
    chmod(QFile::encodeName(path).constData(), 0600);
    QByteArray expected;
    {
        Database db;
        db.open(path, CatalogueKey::Build());
        expected = Content(db);
        Statement rows(db, "SELECT count(*) FROM PData");
        if (!rows.step() || rows.integer(0) == 0) {
            std::printf("FAILED: the catalogue holds nothing a re-keying could lose\n");
            return 1;
        }
    }
    std::printf("catalogue: %lld MB, %d items\n",
                static_cast<long long>(QFile(path).size() / 1048576), shape.items);

    // The target of each run: a password, another password, back to the build key, ...
    auto target = [](int run) {
        return run % 3 == 2 ? QString() : QStringLiteral("密码%1").arg(run);
    };
    QString current;
    struct Child {
        pid_t pid;
        int events; // the pipe's end the child tells through
    };
    auto launch = [&](const QString& next) {
        const CatalogueKey from = KeyOf(path, current);
        const CatalogueKey to = next.isEmpty()
                                    ? CatalogueKey::Build()
                                    : CatalogueKey::FromPassword(next, KeyHeader::Fresh());
        const QString stored = MakeStoredPassword(next);
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            throw StoreError(QStringLiteral("no pipe"));
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            Rekey(path, from, to, stored, pipeEnds[1]);
        }
        close(pipeEnds[1]);
        return Child{child, pipeEnds[0]};
    };
    // The next event the child tells, waiting at most timeoutMs; 0 when it
    // ended (or was killed) without telling more.
    const auto nextEvent = [](int events, int timeoutMs) {
        pollfd ready{events, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0)
            return '\0';
        char event = 0;
        return read(events, &event, 1) == 1 ? event : '\0';
    };

    // Runs to the end tell how long a re-keying lasts from its copy's start
    // to the replacement; the shortest of three, so that a slow one on a busy
    // machine does not put most kills after the end.
    double full = 0;
    for (int i = 0; i < 3; ++i) {
        const QString next = QStringLiteral("calibration%1").arg(i);
        const Child child = launch(next);
        double ms = -1;
        if (nextEvent(child.events, 600000) == CopyStarted)
            ms = Milliseconds([&] { (void)nextEvent(child.events, 600000); });
        int status = 0;
        waitpid(child.pid, &status, 0);
        close(child.events);
        if (ms < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("FAILED: the calibration's re-keying did not run to its end\n");
            return 1;
        }
        full = i == 0 ? ms : std::min(full, ms);
        current = next;
    }
    std::printf("one re-keying, from the copy's start to the replacement: %.0f ms\n", full);

    std::mt19937 random(20261215);
    std::uniform_real_distribution<double> when(0.0, 1.1 * full);
    int killed = 0, finished = 0, duringRekey = 0, openedOld = 0, openedNew = 0, neither = 0,
        lost = 0, mismatched = 0, leftovers = 0, widerCopies = 0, keptLeftovers = 0;
    for (int run = 0; run < runs; ++run) {
        const QString next = target(run);
        const Child child = launch(next);
        // Timed from the copy's start, as the child tells it.
        const bool started = nextEvent(child.events, 600000) == CopyStarted;
        if (started)
            usleep(useconds_t(when(random) * 1000));
        kill(child.pid, SIGKILL);
        int status = 0;
        waitpid(child.pid, &status, 0);
        const bool replaced = nextEvent(child.events, 0) == Replaced;
        close(child.events);
        (WIFSIGNALED(status) ? killed : finished)++;
        if (started && !replaced && WIFSIGNALED(status))
            ++duringRekey;
        const QString copy = RekeyCopyPath(path);
        if (QFile::exists(copy)) {
            ++leftovers;
            struct stat catalogueInfo {
            }, copyInfo{};
            if (stat(QFile::encodeName(path).constData(), &catalogueInfo) == 0 &&
                stat(QFile::encodeName(copy).constData(), &copyInfo) == 0 &&
                (copyInfo.st_mode & 07777 & ~(catalogueInfo.st_mode | S_IWUSR)) != 0) {
                ++widerCopies;
                std::printf("run %d: the copy's mode %o is wider than the catalogue's %o\n", run,
                            unsigned(copyInfo.st_mode & 07777),
                            unsigned(catalogueInfo.st_mode & 07777));
            }
            // The program's open removes it before any key is known.
            try {
                Database program;
                program.open(path, CatalogueKey::Build(), Database::Opener::Program);
            } catch (const StoreError&) {
            }
            if (QFile::exists(copy)) {
                ++keptLeftovers;
                std::printf("run %d: the program's open left the copy\n", run);
            }
        }

        QString stored;
        std::optional<QByteArray> content = OpenedContent(path, next, &stored);
        bool isNew = content.has_value();
        if (!content)
            content = OpenedContent(path, current, &stored);
        if (!content) {
            ++neither;
            std::printf("run %d: opens with neither password\n", run);
            break;
        }
        (isNew ? openedNew : openedOld)++;
        if (*content != expected) {
            ++lost;
            std::printf("run %d: rows differ\n", run);
        }
        if (!PasswordMatches(isNew ? next : current, stored)) {
            ++mismatched;
            std::printf("run %d: the stored password is not the key's\n", run);
        }
        if (isNew)
            current = next;
    }
    std::printf("runs %d: killed %d, finished before the kill %d\n", runs, killed, finished);
    std::printf("kills during the re-keying (after its copy started, before the new file "
                "replaced the old): %d of %d\n",
                duringRekey, runs);
    const bool enoughDuring = 2 * duringRekey >= runs;
    if (!enoughDuring)
        std::printf("FAILED: fewer than half of the kills landed during the re-keying\n");
    std::printf("opened with the old password %d, with the new %d, with neither %d\n", openedOld,
                openedNew, neither);
    std::printf("runs with rows lost or changed %d, stored password not the key's %d\n", lost,
                mismatched);
    std::printf("runs that left a copy beside the catalogue %d, readable by more than the "
                "catalogue %d, still there after the program's next open %d\n",
                leftovers, widerCopies, keptLeftovers);
    return enoughDuring && neither == 0 && lost == 0 && mismatched == 0 && widerCopies == 0 &&
                   keptLeftovers == 0
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
    const qint64 megabytes = argc > 2 ? std::atoll(argv[2]) : 64;
    try {
        return Run(runs > 0 ? runs : 50, megabytes > 0 ? megabytes : 64);
    } catch (const std::exception& e) {
        std::printf("FAILED: %s\n", e.what());
        return 1;
    }
}

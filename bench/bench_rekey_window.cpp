// Changing the program password as a person does it, through the window's
// command: the re-keying runs on the worker while the window stays free. The
// whole command against cp + sync of the same file; the longest stall of the
// window's thread meanwhile; Cancel pressed in the progress dialog at several
// moments: how long until the window takes the press, and until the command
// has ended with the old file in place.
//
//   build/bench/bench_rekey_window [MB]     (MB: catalogue size, 1024 by default)

#include "store/CatalogueKey.h"
#include "store/Database.h"
#include "support/BenchTimer.h"
#include "support/CatalogueGenerator.h"
#include "support/CopyAndSync.h"
#include "support/WindowMain.h"
#include "support/WorkLoop.h"
#include "tests/support/Answers.h"
#include "ui/mainUnit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>
#include <string>

namespace {

constexpr int FullRuns = 3;
constexpr qsizetype PictureBytes = 1024 * 1024;

QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the catalogue cannot be read");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

struct Changed {
    double ms = 0;
    double stallMs = 0;
    double cancelTakenMs = -1; // from the press of Cancel to the window taking it
    double cancelEndedMs = -1; // from the press of Cancel to the command's end
};

// The password command with old and new typed: the re-keying on the worker,
// Cancel pressed cancelAfterMs after the start when not negative.
Changed ChangePassword(const QString& path, const QString& from, const QString& to,
                       int cancelAfterMs = -1) {
    Changed result;
    if (!from.isEmpty())
        Answers::Passwords({from}, {"Edit1"});
    TForm1 form(path);
    if (!form.FormCreate())
        throw std::runtime_error("the window did not start");
    form.show();
    Prompts::TakeShown();
    Answers::Passwords({from, to, to});
    QElapsedTimer clock;
    qint64 takenAt = -1;
    if (cancelAfterMs >= 0)
        // A timer's event waits, as a click would, until the window's thread is free.
        QTimer::singleShot(cancelAfterMs, Qt::PreciseTimer, &form, [&] {
            takenAt = clock.elapsed();
            // The dialog's own button, as a person presses it.
            if (auto* dialog = form.findChild<QProgressDialog*>(QStringLiteral("RekeyProgress")))
                if (auto* button = dialog->findChild<QPushButton*>())
                    button->click();
        });
    clock.start();
    result.ms = Milliseconds([&] {
        form.Item("PassMenu")->trigger();
        result.stallMs = RunUntilWorkEnds(form);
    });
    if (takenAt >= 0) {
        result.cancelTakenMs = double(takenAt - cancelAfterMs);
        result.cancelEndedMs = double(clock.elapsed() - cancelAfterMs);
    }
    const QList<Prompts::Shown> shown = Prompts::TakeShown();
    const bool changed = std::any_of(shown.begin(), shown.end(), [](const Prompts::Shown& s) {
        return s.text == QStringLiteral("密码修改成功!");
    });
    if (changed == (cancelAfterMs >= 0))
        throw std::runtime_error(changed ? "the password changed after Cancel at " +
                                               std::to_string(cancelAfterMs) + " ms"
                                         : "the password did not change");
    return result;
}

int Run(qint64 megabytes) {
    QTemporaryDir dir(QStringLiteral("/var/tmp/vorlamo-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    if (QStorageInfo(dir.path()).bytesAvailable() < megabytes * 1024 * 1024 * 3) {
        std::printf("not enough free space for a %lld MB catalogue and two copies\n",
                    static_cast<long long>(megabytes));
        return 1;
    }
    MakeCatalogueOfSize(path, megabytes, PictureBytes);
    std::printf("catalogue file: %.0f MB\n", double(QFileInfo(path).size()) / 1048576.0);

    // Alternating: a password set, then taken away; cp + sync between them on
    // the same warm page cache.
    std::vector<double> copies, changes, stalls;
    QString current;
    for (int i = 0; i < FullRuns; ++i) {
        copies.push_back(CopyAndSync(path, dir.filePath(QStringLiteral("copy.mdb"))));
        const QString next = current.isEmpty() ? QStringLiteral("bench") : QString();
        const Changed changed = ChangePassword(path, current, next);
        changes.push_back(changed.ms);
        stalls.push_back(changed.stallMs);
        current = next;
    }
    const double copy = Median(copies);
    const double change = Median(changes);
    std::printf("cp + sync of the file:                 %8.0f ms   (median of %d)\n", copy,
                FullRuns);
    std::printf("password command, re-keying included:  %8.0f ms   (median of %d)\n", change,
                FullRuns);
    std::printf("  ratio command / (cp + sync):         %8.2f   (target at most 3)\n",
                change / copy);
    std::printf("longest stall of the user-interface thread: %.0f ms (worst of %d; target at "
                "most 50)\n",
                *std::max_element(stalls.begin(), stalls.end()), FullRuns);

    // Cancel at moments spread over the copy (the last ones come after it,
    // while the copy is flushed and the new file opened, and are too late by
    // design): the file stays byte for byte.
    const QByteArray before = FileHash(path);
    std::vector<double> taken, ended;
    for (const double share : {0.05, 0.15, 0.3, 0.45, 0.6}) {
        const Changed cancelled =
            ChangePassword(path, current, QStringLiteral("other"), int(share * change));
        taken.push_back(cancelled.cancelTakenMs);
        ended.push_back(cancelled.cancelEndedMs);
        if (FileHash(path) != before)
            throw std::runtime_error("a cancelled re-keying changed the file");
    }
    std::printf("Cancel taken by the window: median %.0f ms, worst %.0f ms after the press "
                "(target at most 50)\n",
                Median(taken), *std::max_element(taken.begin(), taken.end()));
    std::printf("Cancel to the end of the command (old file in place): median %.0f ms, worst "
                "%.0f ms (target at most 250)\n",
                Median(ended), *std::max_element(ended.begin(), ended.end()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return WindowBenchmarkMain(argc, argv, "bench_rekey_window", [&] {
        const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
        return Run(megabytes > 0 ? megabytes : 1024);
    });
}

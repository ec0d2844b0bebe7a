// The catalogue keyed from the program password: opening it (the Argon2id key
// derivation is the price) against opening the same catalogue with the build
// key; re-keying it against copying the file with cp and flushing it with sync.
// Every figure is a ratio to a reference measured in this run.
//
//   build/bench/bench_rekey [MB]     (MB: catalogue size, 1024 by default)

#include "store/CatalogueKey.h"
#include "store/Database.h"
#include "store/KeyHeader.h"
#include "store/Rekey.h"
#include "support/BenchTimer.h"
#include "support/CatalogueGenerator.h"
#include "support/CopyAndSync.h"
#include "support/SizedMain.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace {

constexpr int OpenRuns = 5;
constexpr int CopyRuns = 3;
constexpr qsizetype PictureBytes = 1024 * 1024;

int Run(qint64 megabytes) {
    QTemporaryDir dir(QStringLiteral("/var/tmp/vorlamo-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    const qint64 free = QStorageInfo(dir.path()).bytesAvailable();
    if (free < megabytes * 1024 * 1024 * 3) {
        std::printf("not enough free space for a %lld MB catalogue and two copies\n",
                    static_cast<long long>(megabytes));
        return 1;
    }
    MakeCatalogueOfSize(path, megabytes, PictureBytes);
    const qint64 size = QFileInfo(path).size();
    std::printf("catalogue file: %.0f MB\n", double(size) / 1048576.0);

    // Opening: build key (SQLCipher's own PBKDF2) against a password-keyed file.
    const double openBuild = MedianMs(OpenRuns, [&] {
        Database db;
        db.open(path, CatalogueKey::Build());
    });

    Database db;
    db.open(path, CatalogueKey::Build());
    const QString password = QStringLiteral("bench password");
    std::vector<double> rekeys;
    std::vector<double> copies;
    // Alternating: to the password's key, back to the build key, and so on;
    // the reference runs between them on the same warm page cache.
    for (int i = 0; i < CopyRuns; ++i) {
        copies.push_back(CopyAndSync(path, dir.filePath(QStringLiteral("copy.mdb"))));
        const bool toPassword = !db.keyedByPassword();
        const CatalogueKey key = toPassword
                                     ? CatalogueKey::FromPassword(password, KeyHeader::Fresh())
                                     : CatalogueKey::Build();
        rekeys.push_back(Milliseconds([&] { RekeyCatalogue(db, key); }));
    }
    if (!db.keyedByPassword())
        RekeyCatalogue(db, CatalogueKey::FromPassword(password, KeyHeader::Fresh()));
    db.close();

    double kdf = 0;
    const double openKeyed = MedianMs(OpenRuns, [&] {
        const std::optional<KeyHeader> header = KeyHeader::Read(path);
        CatalogueKey key = [&] {
            std::optional<CatalogueKey> made;
            kdf =
                Milliseconds([&] { made.emplace(CatalogueKey::FromPassword(password, *header)); });
            return std::move(*made);
        }();
        Database keyed;
        keyed.open(path, key);
    });

    const double copy = Median(copies);
    const double rekey = Median(rekeys);
    std::printf("open, build key:                 %8.1f ms\n", openBuild);
    std::printf("open, password key (with KDF):   %8.1f ms   (Argon2id alone %.1f ms)\n", openKeyed,
                kdf);
    std::printf("  ratio keyed / build:           %8.2f\n", openKeyed / openBuild);
    std::printf("cp + sync of the file:           %8.1f ms   (median of %d)\n", copy, CopyRuns);
    std::printf("re-key of the file:              %8.1f ms   (median of %d)\n", rekey, CopyRuns);
    std::printf("  ratio re-key / (cp + sync):    %8.2f   (aim: at most 3)\n", rekey / copy);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return SizedBenchmarkMain(argc, argv, 1024, Run);
}

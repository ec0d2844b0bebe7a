// Makes an empty catalogue: both tables, no program password. Never overwrites.
#include "store/CatalogueLocation.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <sys/stat.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A catalogue is its owner's alone from its first byte (0600, or less
    // when the umask takes more away): the file and the journal SQLite makes
    // beside it alike.
    ::umask(::umask(0) | S_IRWXG | S_IRWXO);
    QTextStream err(stderr);
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    try {
        // The path as the other programs take it (--catalogue PATH), or alone.
        QString path = TakeCatalogueOption(args);
        args.removeAll(QByteArrayLiteral("--"));
        if (path.isEmpty() && args.size() == 1) {
            path = QFile::decodeName(args.takeFirst());
        }
        if (path.isEmpty() || !args.isEmpty()) {
            err << "usage: vorlamo-newdb [--catalogue] PATH/show.mdb\n";
            return 2;
        }
        CreateEmptyCatalogue(path);
    } catch (const StoreError& e) {
        err << e.text() << "\n";
        return 1;
    }
    return 0;
}

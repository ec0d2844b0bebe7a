// Makes an empty catalogue: both tables, no program password. Never overwrites.
#include "store/Database.h"
#include "store/StoreError.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: vorlamo-newdb PATH/show.mdb\n";
        return 2;
    }
    try {
        Database db;
        db.create(args.at(1), DatabasePassword());
    } catch (const StoreError& e) {
        err << e.text() << "\n";
        return 1;
    }
    return 0;
}

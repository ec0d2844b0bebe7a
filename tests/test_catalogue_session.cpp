// The one owner of an open catalogue: a job alone on the file is seen by the
// models as the store away and back, and the session goes in order.
#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueSession.h"
#include "store/ProgramPassword.h"
#include "store/StoredPassword.h"
#include "support/TestCatalogue.h"

#include <memory>
#include <QSignalSpy>
#include <QTest>

namespace {

CatalogueSession::Secret Secret(const QString& text) {
    return std::make_shared<const QString>(text);
}

} // namespace

class CatalogueSessionTest : public QObject {
    Q_OBJECT

private slots:
    // A password change re-keys the file as a job of the session: while it
    // runs the window's connection is closed and the items know it before
    // anyone is told; afterwards the connection is open on the new file, with
    // the lock, and the items read again.
    void passwordChangeIsAJobAloneOnTheFile() {
        TestCatalogue cat;
        const qint32 folder = cat.addFolder(0, QStringLiteral("f"));
        const QString path = cat.path();
        cat.db().close();
        CatalogueSession session(path);
        session.open();
        QVERIFY(!session.passwordRequired());
        CatalogueItems& items = session.items();
        items.load();
        QList<QString> seen;
        connect(&session, &CatalogueSession::storeAway, this, [&] {
            seen << QStringLiteral("away");
            QVERIFY(!session.store().isOpen());
            QVERIFY(items.storeAway());
            QVERIFY(session.storeIsAway());
        });
        connect(&session, &CatalogueSession::storeBack, this, [&] {
            seen << QStringLiteral("back");
            QVERIFY(session.store().isOpen());
            QVERIFY(!items.storeAway());
        });
        bool ended = false;
        session.changePassword(Secret({}), Secret(QStringLiteral("neu")), {},
                               [&](std::exception_ptr failure, CatalogueUnlock::Change change) {
                                   QVERIFY(!failure);
                                   QCOMPARE(change, CatalogueUnlock::Change::Changed);
                                   seen << QStringLiteral("done");
                                   ended = true;
                               });
        QTRY_VERIFY(ended);
        QCOMPARE(seen, (QList<QString>{"away", "back", "done"}));
        QVERIFY(session.store().holdsLock());
        QVERIFY(session.store().keyedByPassword());
        QVERIFY(items.contains(folder));
        QVERIFY(PasswordMatches(QStringLiteral("neu"), ReadProgramPassword(session.store())));

        // Gone, it lets go of the file: another session takes it and asks.
        session.close();
        CatalogueSession next(path);
        next.open();
        QVERIFY(next.passwordRequired());
        QVERIFY(!next.unlock(QStringLiteral("alt")));
        QVERIFY(next.unlock(QStringLiteral("neu")));
    }

    // A second session of the program on the same file is refused while the
    // first holds it, also while a job is alone on the file.
    void holdsTheFileAgainstAnotherCopy() {
        TestCatalogue cat;
        const QString path = cat.path();
        cat.db().close();
        CatalogueSession first(path);
        first.open();
        CatalogueSession second(path);
        QVERIFY_THROWS_EXCEPTION(CatalogueInUse, second.open());
        bool ended = false;
        first.runAlone(
            [&](Database&, const std::atomic<bool>&) {
                CatalogueSession third(path);
                QVERIFY_THROWS_EXCEPTION(CatalogueInUse, third.open());
            },
            [&](std::exception_ptr failure) {
                QVERIFY(!failure);
                ended = true;
            });
        QTRY_VERIFY(ended);
        QVERIFY(first.isOpen());
    }

    // Going while long work runs: the work is cancelled and ended first, then
    // the connection closes, and the file is free at once.
    void goingEndsTheWorkFirst() {
        TestCatalogue cat;
        const QString path = cat.path();
        cat.db().close();
        auto session = std::make_unique<CatalogueSession>(path);
        session->open();
        std::atomic<bool> started = false;
        std::atomic<bool> sawCancel = false;
        session->work().start(
            [&](Database&, const std::atomic<bool>& cancelled) {
                started = true;
                while (!cancelled)
                    QThread::msleep(5);
                sawCancel = true;
            },
            [](std::exception_ptr) {});
        QTRY_VERIFY(started);
        session.reset();
        QVERIFY(sawCancel);
        CatalogueSession again(path);
        again.open();
        QVERIFY(again.isOpen());
    }
};

QTEST_GUILESS_MAIN(CatalogueSessionTest)
#include "test_catalogue_session.moc"

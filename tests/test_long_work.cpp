// Long work on the worker thread: its own connection, its signals and its end
// delivered to the window's thread in order, failures, Cancel, and closing
// while it runs.
#include "catalogue/LongWork.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/Rekey.h"
#include "store/Statement.h"
#include "support/TestCatalogue.h"

#include <future>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// Says a number from whatever thread runs it.
class Counter : public QObject {
    Q_OBJECT
signals:
    void counted(int n);
};

int Rows(Database& db) {
    Statement count(db, "SELECT count(*) FROM PData");
    count.step();
    return int(count.integer(0));
}

} // namespace

class LongWorkTest : public QObject {
    Q_OBJECT

private slots:
    // The job runs on another thread with a connection of its own to the same
    // file; what it sends arrives in order, and its end after all of it.
    void runsOnTheWorkerAndEndsAfterItsSignals() {
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("f"));
        LongWork work(cat.db());
        QList<int> seen;
        QThread* jobThread = nullptr;
        bool ended = false;
        int rowsThere = -1;
        work.start(
            [&](Database& store, const std::atomic<bool>&) {
                jobThread = QThread::currentThread();
                QVERIFY(&store != &cat.db());
                rowsThere = Rows(store);
                Counter counter;
                connect(&counter, &Counter::counted, this, [&](int n) { seen << n; });
                for (int n = 0; n < 100; ++n)
                    emit counter.counted(n);
            },
            [&](std::exception_ptr failure) {
                QVERIFY(!failure);
                QCOMPARE(seen.size(), 100);
                ended = true;
            });
        QVERIFY(work.busy());
        QTRY_VERIFY(ended);
        QVERIFY(!work.busy());
        QVERIFY(jobThread && jobThread != QThread::currentThread());
        QCOMPARE(rowsThere, 1);
        for (int n = 0; n < 100; ++n)
            QCOMPARE(seen[n], n);
    }

    // What the job holds is let go on the worker before the end call; what the
    // end call holds (a progress dialog, say) only ever on the window's thread,
    // however the two threads happen to run.
    void capturesAreLetGoWhereTheyBelong() {
        TestCatalogue cat;
        LongWork work(cat.db());
        for (int run = 0; run < 200; ++run) {
            QThread* jobHeldGoneOn = nullptr;
            QThread* doneHeldGoneOn = nullptr;
            const auto recordingWhere = [](QThread*& where) {
                return std::shared_ptr<int>(new int(0), [&where](int* p) {
                    where = QThread::currentThread();
                    delete p;
                });
            };
            bool jobHeldGoneFirst = false;
            bool ended = false;
            work.startUnconnected(
                [held = recordingWhere(jobHeldGoneOn)](const std::atomic<bool>&) { *held = 1; },
                [&, held = recordingWhere(doneHeldGoneOn)](std::exception_ptr) {
                    jobHeldGoneFirst = jobHeldGoneOn != nullptr;
                    ended = *held == 0;
                });
            QTRY_VERIFY(ended);
            QVERIFY(jobHeldGoneFirst);
            QVERIFY(jobHeldGoneOn != QThread::currentThread());
            QTRY_VERIFY(doneHeldGoneOn != nullptr);
            QCOMPARE(doneHeldGoneOn, QThread::currentThread());
        }
    }

    // What the job throws reaches the end call; what it committed is in the file.
    void failureReachesTheEnd() {
        TestCatalogue cat;
        LongWork work(cat.db());
        std::exception_ptr ended;
        bool done = false;
        work.start(
            [](Database& store, const std::atomic<bool>&) {
                ItemRow row;
                row.id = NextItemId(store);
                row.fname = QStringLiteral("kept");
                row.folder = ikFolder;
                InsertItemRow(store, row);
                throw StoreError(QStringLiteral("disk full"));
            },
            [&](std::exception_ptr failure) {
                ended = failure;
                done = true;
            });
        QTRY_VERIFY(done);
        QVERIFY(ended);
        try {
            std::rethrow_exception(ended);
        } catch (const StoreError& e) {
            QCOMPARE(e.text(), QStringLiteral("disk full"));
        }
        QCOMPARE(Rows(cat.db()), 1);
    }

    // Cancel reaches a job that looks at its flag, at once; so does closing:
    // the runner waits for the job's end and its end call is dropped.
    void cancelAndClosing() {
        TestCatalogue cat;
        std::atomic<bool> started = false;
        bool sawCancel = false;
        bool done = false;
        {
            LongWork work(cat.db());
            const auto loop = [&](Database&, const std::atomic<bool>& cancelled) {
                started = true;
                while (!cancelled)
                    QThread::msleep(1);
                sawCancel = true;
            };
            work.start(loop, [&](std::exception_ptr) { done = true; });
            QTRY_VERIFY(started);
            work.cancel();
            QTRY_VERIFY(done);
            QVERIFY(sawCancel);

            started = false;
            sawCancel = false;
            done = false;
            work.start(loop, [&](std::exception_ptr) { done = true; });
            QTRY_VERIFY(started);
        } // closing while the job runs
        QVERIFY(sawCancel);
        QCoreApplication::processEvents();
        QVERIFY(!done);
    }

    // The window's connection opened anew (a re-keying does): the worker's is
    // made again, so it never writes into the file that was replaced.
    void reopensAfterTheWindowsConnectionDid() {
        TestCatalogue cat;
        LongWork work(cat.db());
        const auto count = [&] {
            int rows = -1;
            bool done = false;
            work.start([&](Database& store, const std::atomic<bool>&) { rows = Rows(store); },
                       [&](std::exception_ptr) { done = true; });
            [&] { QTRY_VERIFY(done); }();
            return rows;
        };
        QCOMPARE(count(), 0);
        // Another file at the same path, as a re-keying's rename leaves it.
        TestCatalogue other;
        other.addFolder(0, QStringLiteral("a"));
        other.addFolder(0, QStringLiteral("b"));
        other.db().close();
        const QString path = cat.path();
        cat.db().close();
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(other.path(), path));
        cat.db().open(path, CatalogueKey::Build());
        QCOMPARE(count(), 2);
    }

    // Work alone on the file (re-keying): the window's connection is closed
    // from the start until the end, the program's lock goes with the file to
    // the job's connection and never lapses, and afterwards the window's is
    // open again with the key the file then has, lock included, also when
    // the job failed.
    void worksAloneOnTheFile_data() {
        QTest::addColumn<bool>("rekeys");
        QTest::newRow("re-keys the file") << true;
        QTest::newRow("fails") << false;
    }
    void worksAloneOnTheFile() {
        QFETCH(bool, rekeys);
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("f"));
        const QString path = cat.path();
        Database& main = cat.db();
        main.open(path, CatalogueKey::Build(), Database::Opener::Program);
        const quint64 generation = main.generation();
        const auto anotherProgram = [&] {
            Database second;
            second.open(path, CatalogueKey::Build(), Database::Opener::Program);
        };
        LongWork work(main);
        QSignalSpy away(&work, &LongWork::fileAway);
        QSignalSpy back(&work, &LongWork::fileBack);
        std::promise<void> go;
        std::shared_future<void> checked = go.get_future().share();
        std::atomic<bool> started = false;
        bool jobHeldLock = false;
        bool done = false;
        std::exception_ptr failure;
        work.startAlone(
            [&, checked](Database& store, const std::atomic<bool>&) {
                jobHeldLock = store.holdsLock();
                started = true;
                checked.wait();
                if (!rekeys)
                    throw StoreError(QStringLiteral("失败"));
                RekeyCatalogue(store, CatalogueKey::Passphrase("another key"));
            },
            [&](std::exception_ptr e) {
                failure = e;
                done = true;
            });
        QCOMPARE(away.size(), 1);
        QVERIFY(!main.isOpen());
        QTRY_VERIFY(started);
        QVERIFY(!main.isOpen());
        QVERIFY_THROWS_EXCEPTION(CatalogueInUse, anotherProgram());
        go.set_value();
        QTRY_VERIFY(done);
        QVERIFY(jobHeldLock);
        QCOMPARE(bool(failure), !rekeys);
        QCOMPARE(back.size(), 1);
        QVERIFY(main.isOpen());
        QVERIFY(main.holdsLock());
        QVERIFY(main.generation() != generation);
        QCOMPARE(Rows(main), 1);
        QVERIFY_THROWS_EXCEPTION(CatalogueInUse, anotherProgram());
        if (rekeys)
            QVERIFY_THROWS_EXCEPTION(WrongKey, Database().open(path, CatalogueKey::Build()));
        // The next work finds the file as it is now.
        int rows = -1;
        done = false;
        work.start([&](Database& store, const std::atomic<bool>&) { rows = Rows(store); },
                   [&](std::exception_ptr) { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(rows, 1);
    }
};

QTEST_GUILESS_MAIN(LongWorkTest)
#include "test_long_work.moc"

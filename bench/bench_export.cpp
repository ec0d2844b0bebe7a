// Pictures out and in again through the main window's commands, each against
// a reference measured in the same run:
//   Save as of a 12-megapixel JPEG against "cp" of the same file;
//   Paste of a 1920 x 1080 bitmap (encode and store) against a bare
//   libjpeg-turbo encode of the same bitmap;
//   Copy of a 12-megapixel picture against a bare decode of its bytes;
// and the peak memory a Save as of a 200 MB picture takes.
//
//   build/bench/bench_export [WORK_DIRECTORY]
//
// The work directory (default: the system's temporary directory) holds the
// catalogue and the written files; all of it is removed at the end.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTreeView>

#include "picture/JpegCodec.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/NoteRows.h"
#include "store/PictureBytes.h"
#include "support/BareJpegDecode.h"
#include "support/BareJpegEncode.h"
#include "support/BenchTimer.h"
#include "support/PhotoLike.h"
#include "support/ResidentSet.h"
#include "support/WindowMain.h"
#include "tests/support/Nodes.h"
#include "ui/CommandContext.h"
#include "ui/ExportCommands.h"
#include "ui/mainUnit.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/SavePictureDialog.h"

namespace {

constexpr int Rounds = 9;
constexpr qint32 PhotoA = 1;
constexpr qint32 PhotoB = 2;
constexpr qint32 Target = 3;
constexpr qint32 Big = 4;
constexpr qint64 BigBytes = qint64{200} * 1000 * 1000;

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "bench_export: %s\n", qPrintable(what));
    std::exit(1);
}

void Insert(Database& db, qint32 id, const QString& name, const QByteArray& bytes) {
    ItemRow row;
    row.id = id;
    row.fname = name;
    row.ext = QStringLiteral(".jpg");
    row.pic = bytes;
    InsertItemRow(db, row);
}

QTreeView* Tree(const TForm1& form) {
    return form.findChild<QTreeView*>(QStringLiteral("TreeView1"));
}

// The window's own connection, through what its commands share.
Database& Store(const TForm1& form) {
    return *form.findChild<CommandContext*>()->store;
}

Node NodeOf(const TForm1& form, qint32 id) {
    for (int i = 0; i < TopLevelCount(Tree(form)); ++i) {
        Node item = TopLevel(Tree(form), i);
        if (item->id() == id)
            return item;
    }
    Fail(QStringLiteral("a stored picture has no node in the catalogue tree"));
}

// Answers the save dialog with path; answered, when given, receives the
// moment the dialog is gone, from which the command's own work is timed.
void AnswerSaveAs(const QString& path, std::chrono::steady_clock::time_point* answered = nullptr) {
    Prompts::AnswerNext([path, answered](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        dialog.selectFile(path);
        if (answered)
            QObject::connect(&dialog, &QObject::destroyed,
                             [answered] { *answered = std::chrono::steady_clock::now(); });
        return int(QDialog::Accepted);
    });
}

void AnswerYes() {
    Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Yes); });
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

// Resets the peak resident size (VmHWM) to the present one, where Linux allows it.
bool ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

double MB(qint64 kib) {
    return kib * 1024.0 / 1e6;
}

int Run(const QString& workDir) {
    QTemporaryDir dir(QDir(workDir).filePath(QStringLiteral("bench_export-XXXXXX")));
    if (!dir.isValid())
        Fail(QStringLiteral("cannot make a directory in %1").arg(workDir));
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    const QByteArray photo = EncodeJpeg(PhotoLike(4000, 3000), 90);
    const QImage screenshot = PhotoLike(1920, 1080, 7).convertToFormat(QImage::Format_RGB32);
    {
        Database db;
        db.create(path, DatabasePassword());
        Insert(db, PhotoA, QStringLiteral("photo A"), photo);
        Insert(db, PhotoB, QStringLiteral("photo B"), photo);
        Insert(db, Target, QStringLiteral("target"), EncodeJpeg(PhotoLike(64, 48), 90));
    }
    std::printf("picture: 4000 x 3000 JPEG at quality 90, %lld bytes\n",
                static_cast<long long>(photo.size()));

    TForm1 form(path);
    if (!form.FormCreate())
        Fail(QStringLiteral("the main window did not start"));
    form.show();
    QCoreApplication::processEvents();
    Node const photoNodes[2] = {NodeOf(form, PhotoA), NodeOf(form, PhotoB)};
    const QString source = dir.filePath(QStringLiteral("source.jpg"));
    WriteFile(source, photo);
    const QString saved = dir.filePath(QStringLiteral("saved.jpg"));
    const QString copied = dir.filePath(QStringLiteral("copied.jpg"));

    // Rounds interleave command and reference, so that load from other work
    // on the machine falls on both alike.
    std::vector<double> saveAs, cp, copy, decode, paste, encode, dialogOnly, writeOnly, readOnly,
        saveCommand, codecEncode, commit, cpSync;
    SetCurrent(Tree(form), photoNodes[0]);
    QCoreApplication::processEvents();
    ExportCommands& commands = *form.findChild<ExportCommands*>();
    for (int round = 0; round < Rounds + 1; ++round) {
        QFile::remove(saved);
        QFile::remove(copied);
        SetCurrent(Tree(form), photoNodes[0]);
        std::chrono::steady_clock::time_point answered;
        AnswerSaveAs(saved, &answered);
        const double commandMs = Milliseconds([&] { commands.SaveAsMenuClick(); });
        const double saveMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - answered)
                .count();
        const double cpMs = Milliseconds([&] {
            if (QProcess::execute(QStringLiteral("cp"), {source, copied}) != 0)
                Fail(QStringLiteral("cp failed"));
        });
        QFile::remove(copied);
        // For a durable copy, as a replaced file gets: cp, then sync of that file.
        const double cpSyncMs = Milliseconds([&] {
            if (QProcess::execute(QStringLiteral("sh"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("cp \"$0\" \"$1\" && sync \"$1\""), source,
                                   copied}) != 0)
                Fail(QStringLiteral("cp and sync failed"));
        });
        if (round == 0) {
            if (ReadFile(saved) != photo)
                Fail(QStringLiteral("Save as did not write the stored bytes"));
            continue; // first-time costs of the window fall outside the figures
        }
        saveAs.push_back(saveMs);
        saveCommand.push_back(commandMs);
        cp.push_back(cpMs);
        cpSync.push_back(cpSyncMs);
        // Where the time of Save as goes: the dialog, and the bytes to the file.
        dialogOnly.push_back(Milliseconds([&] { TSavePictureDialog dialog(&form, ".jpg"); }));
        QFile::remove(saved);
        writeOnly.push_back(Milliseconds([&] {
            QSaveFile file(saved);
            file.open(QIODevice::WriteOnly);
            CopyPictureBytes(Store(form), PhotoA, file);
            file.commit();
        }));
        readOnly.push_back(Milliseconds([&] {
            QFile sink(QStringLiteral("/dev/null"));
            sink.open(QIODevice::WriteOnly);
            CopyPictureBytes(Store(form), PhotoA, sink);
        }));

        // Copy: the picture just selected is not decoded yet.
        SetCurrent(Tree(form), photoNodes[round % 2]);
        copy.push_back(Milliseconds([&] { commands.CopyMenuClick(); }));
        if (QApplication::clipboard()->image().size() != QSize(4000, 3000))
            Fail(QStringLiteral("Copy did not put the picture on the clipboard"));
        decode.push_back(Milliseconds([&] { BareJpegDecode(photo); }));

        // Paste: presented, asked (answered at once), encoded and stored.
        SetCurrent(Tree(form), NodeOf(form, Target));
        QApplication::clipboard()->setImage(screenshot);
        AnswerYes();
        paste.push_back(Milliseconds([&] { commands.PasteMenuClick(); }));
        encode.push_back(Milliseconds([&] { BareJpegEncode(screenshot, 70); }));
        codecEncode.push_back(Milliseconds([&] { EncodeJpeg(screenshot, 70); }));
        // What any committed write costs in this store (a rollback journal with
        // full syncs), measured on a note of a few bytes.
        commit.push_back(
            Milliseconds([&] { WriteItemNote(Store(form), Target, QString::number(round)); }));
    }
    const auto row = ReadItemRow(Store(form), Target);
    if (!row || row->pic != EncodeJpeg(screenshot, 70))
        Fail(QStringLiteral("Paste did not store the encoded bitmap"));

    // Memory: a 200 MB picture saved as a file.
    {
        Database db;
        db.open(path, DatabasePassword());
        QByteArray big(BigBytes, Qt::Uninitialized);
        for (qint64 i = 0; i < big.size(); ++i)
            big[i] = char(i * 2654435761u >> 13);
        Insert(db, Big, QStringLiteral("big"), big);
    }
    const QString bigSaved = dir.filePath(QStringLiteral("big.jpg"));
    const bool peakReset = ResetPeak();
    const qint64 before = ResidentKiB();
    AnswerSaveAs(bigSaved);
    const double bigMs =
        Milliseconds([&] { form.findChild<ExportCommands*>()->ExportPicture(Big); });
    const qint64 peakGrowth = StatusKiB("VmHWM:") - before;
    if (QFileInfo(bigSaved).size() != BigBytes)
        Fail(QStringLiteral("the 200 MB picture was not written whole"));

    const QList<Prompts::Shown> shown = Prompts::TakeShown();
    for (const Prompts::Shown& s : shown)
        if (s.caption != QStringLiteral("图片另存为:") && s.caption != QStringLiteral("Confirm"))
            Fail(QStringLiteral("a dialog opened: %1: %2").arg(s.caption, s.text));

    const double saveMs = Median(saveAs);
    const double cpMs = Median(cp);
    const double copyMs = Median(copy);
    const double decodeMs = Median(decode);
    const double pasteMs = Median(paste);
    const double encodeMs = Median(encode);
    std::printf("median of %d runs each\n", Rounds);
    std::printf("Save as (SaveAsMenuClick, from the dialog closed to the file written): %.1f ms\n",
                saveMs);
    std::printf("  the whole command, the file dialog made and answered: %.1f ms\n",
                Median(saveCommand));
    std::printf("  of that, making the dialog: %.1f ms; the stored bytes to the file: %.1f ms, of "
                "which reading them from the store: %.1f ms\n",
                Median(dialogOnly), Median(writeOnly), Median(readOnly));
    std::printf("cp of the same file: %.1f ms\n", cpMs);
    std::printf("Save as / cp: %.2f (target at most 1.5)\n", saveMs / cpMs);
    std::printf("for comparison: cp + sync of the copy: %.1f ms\n", Median(cpSync));
    std::printf("Paste of 1920 x 1080 (PasteMenuClick: show, encode, store): %.1f ms\n", pasteMs);
    std::printf("  of that, EncodeJpeg of the bitmap: %.1f ms\n", Median(codecEncode));
    std::printf("bare libjpeg-turbo encode at quality 70: %.1f ms\n", encodeMs);
    std::printf("Paste / encode: %.2f (target at most 2)\n", pasteMs / encodeMs);
    std::printf("  a committed write of this store (a note of a few bytes): %.1f ms\n",
                Median(commit));
    std::printf("  (Paste - that commit) / encode: %.2f\n", (pasteMs - Median(commit)) / encodeMs);
    std::printf("Copy of 4000 x 3000 (CopyMenuClick: decode, clipboard): %.1f ms\n", copyMs);
    std::printf("bare libjpeg-turbo decode: %.1f ms\n", decodeMs);
    std::printf("Copy / decode: %.2f (target at most 1.5)\n", copyMs / decodeMs);
    std::printf("Save as of a 200 MB picture: %.0f ms, peak memory growth %.1f MB (%s)\n", bigMs,
                MB(peakGrowth), peakReset ? "VmHWM" : "VmHWM not reset: an upper bound");
    std::printf("  = %.2f copies of the picture (target at most 2)\n",
                MB(peakGrowth) * 1e6 / double(BigBytes));
    std::printf("command: build/bench/bench_export\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return WindowBenchmarkMain(argc, argv, "bench_export", [&] {
        return Run(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());
    });
}

#include "catalogue/maintenance/CatalogueCheck.h"

#include "catalogue/maintenance/CatalogueTree.h"
#include "catalogue/maintenance/MaintenanceError.h"
#include "catalogue/maintenance/PictureStream.h"
#include "picture/PictureError.h"
#include "platform/GbkText.h"
#include "store/FileUpkeep.h"
#include "store/Sodium.h"
#include "store/StoredPassword.h"
#include "store/StoreError.h"

#include <cstring>
#include <sodium.h>

namespace {

// The file's own check, which reads every page in use (every picture's
// included) through the cipher's page check. False when it found anything.
bool CheckIntegrity(Database& db, const WorkControl& work,
                    const std::function<void(const QString&)>& report) {
    QStringList lines;
    try {
        lines = IntegrityProblems(db, 100, [&] { return work.stopped(); });
    } catch (const StoreError& e) {
        work.throwIfStopped();
        report(QStringLiteral("数据库文件的完整性检查没有完成：%1").arg(e.text()));
        return false;
    }
    work.throwIfStopped();
    for (const QString& line : lines)
        report(QStringLiteral("数据库文件的完整性检查：%1").arg(line));
    return lines.isEmpty();
}

// The dialogs take at most this many bytes (GBK), so an older catalogue's
// password kept as typed is never longer.
constexpr qsizetype LongestTypedPassword = 20;

// Whether a locked folder's Pass is a value some typed password can match:
// a digest as the program writes it, or an older catalogue's password as
// typed. Anything else locks the folder for good.
bool PasswordCanMatch(const QString& pass) {
    if (!IsDigestForm(pass))
        return GbkByteLength(pass) <= LongestTypedPassword;
    InitSodium();
    const QByteArray digest = pass.toLatin1();
    if (digest.size() >= crypto_pwhash_STRBYTES || QString::fromLatin1(digest) != pass)
        return false;
    char form[crypto_pwhash_STRBYTES] = {};
    std::memcpy(form, digest.constData(), size_t(digest.size()));
    // -1: not a digest string libsodium can verify against.
    return crypto_pwhash_argon2id_str_needs_rehash(form, crypto_pwhash_OPSLIMIT_MIN,
                                                   crypto_pwhash_MEMLIMIT_MIN) != -1;
}

// What is wrong with the row's place in the tree and its columns, as the
// program reads them; empty when nothing is.
QStringList TreeProblems(const CatalogueTree& tree, const TreeItem& item) {
    QStringList problems;
    if (item.id == 0)
        problems << QStringLiteral("ID 是 0，而 0 代表树的顶层，这一项和顶层分不开");
    else if (item.id < 0)
        problems << QStringLiteral("ID 是负数，程序只给项目正的 ID");
    if (item.kind < 0 || item.kind > 2)
        problems
            << QStringLiteral("种类 %1 不是图片（0）、目录（1）或加锁目录（2）").arg(item.kind);
    if (item.kind == 2 && item.pass.isEmpty())
        problems << QStringLiteral("加锁目录没有密码");
    else if (item.kind == 2 && !PasswordCanMatch(item.pass))
        problems << QStringLiteral("加锁目录的密码不是程序写的摘要，也不是旧版图片库保存的密码，"
                                   "任何密码都打不开这个目录");
    if (item.kind == 1 && !item.pass.isEmpty())
        problems << QStringLiteral("目录带有密码，却不是加锁目录");
    if (item.kind == 0 && !item.pass.isEmpty())
        problems << QStringLiteral("图片带有密码");
    if (item.kind == 0 && item.picType != QLatin1String("blob"))
        problems << QStringLiteral("图片没有数据");
    if (item.isFolder() && item.picType != QLatin1String("null"))
        problems << QStringLiteral("目录带有图片数据");
    if (item.pid != 0) {
        const TreeItem* parent = tree.find(item.pid);
        if (!parent)
            problems
                << QStringLiteral("上级目录（ID %1）不存在，这一项在树中显示不出来").arg(item.pid);
        else if (!parent->isFolder())
            problems << QStringLiteral("上级（ID %1）是图片，不是目录").arg(item.pid);
        if (tree.inCycle(item))
            problems << QStringLiteral("上级目录构成循环，这一项在树中显示不出来");
    }
    return problems;
}

} // namespace

QString ProblemText(const Problem& problem) {
    if (!problem.item)
        return problem.what;
    return QStringLiteral("“%1”（ID %2）：%3")
        .arg(NameText(problem.path))
        .arg(problem.id)
        .arg(problem.what);
}

CheckSummary CheckCatalogue(Database& db, bool quick, const QString& progressText,
                            const WorkControl& work,
                            const std::function<void(const Problem&)>& onProblem) {
    CheckSummary summary;
    const auto report = [&](const Problem& problem) {
        ++summary.problems;
        onProblem(problem);
    };
    const bool whole = CheckIntegrity(db, work, [&](const QString& what) {
        report({0, {}, what, false});
    });

    const CatalogueTree tree = CatalogueTree::Read(db);
    qint64 totalBytes = 0;
    qint64 totalPictures = 0;
    for (const TreeItem& item : tree.items()) {
        if (!item.isFolder() && item.picType == QLatin1String("blob")) {
            totalBytes += item.picBytes;
            ++totalPictures;
        }
    }
    // The file's check has read every page once: a whole file needs only the
    // pictures' headers. After a failure every picture is read whole, to name
    // the ones whose pages are damaged.
    const bool readWhole = !whole;
    if (quick && whole) {
        for (const TreeItem& item : tree.items())
            ++(item.isFolder() ? summary.folders : summary.pictures);
        summary.bytes = totalBytes;
        return summary;
    }
    StepCounter progress(work, progressText, totalPictures, readWhole ? totalBytes : 0);
    for (const TreeItem& item : tree.items()) {
        work.throwIfStopped();
        if (item.isFolder())
            ++summary.folders;
        else
            ++summary.pictures;
        if (!quick)
            for (const QString& what : TreeProblems(tree, item))
                report({item.id, tree.path(item), what});
        if (item.isFolder() || item.picType != QLatin1String("blob"))
            continue;
        QByteArray head;
        try {
            if (readWhole) {
                PictureStream stream;
                ReadPicture(db, item, stream, work);
                head = stream.head();
            } else {
                head = ReadPictureHead(db, item);
            }
        } catch (const StoreError& e) {
            report({item.id, tree.path(item), QStringLiteral("图片已损坏：%1").arg(e.text())});
            progress.add(1, item.picBytes);
            continue;
        }
        summary.bytes += item.picBytes;
        progress.add(1, readWhole ? item.picBytes : 0);
        if (quick)
            continue;
        try {
            try {
                ParsePictureHeader(head, item.ext);
            } catch (const PictureError&) {
                // A header beyond the first bytes: read as much as it takes.
                if (head.size() >= item.picBytes)
                    throw;
                PictureStream stream;
                ReadPicture(db, item, stream, work);
                ParsePictureHeader(stream.head(), item.ext);
            }
        } catch (const StoreError& e) {
            report({item.id, tree.path(item), QStringLiteral("图片已损坏：%1").arg(e.text())});
        } catch (const PictureError& e) {
            report({item.id, tree.path(item),
                    QStringLiteral("图片的文件头无法识别：%1").arg(QString::fromUtf8(e.what()))});
        }
    }
    return summary;
}

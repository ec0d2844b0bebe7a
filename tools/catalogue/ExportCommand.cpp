// vorlamo-catalogue export: the tree as directories of ordinary files.
#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "tools/catalogue/CatalogueTree.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/ExportNames.h"
#include "tools/catalogue/Interrupt.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/OutputFile.h"
#include "tools/catalogue/Passwords.h"
#include "tools/catalogue/PictureStream.h"
#include "tools/catalogue/ToolError.h"

#include <cerrno>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <sys/stat.h>
#include <unordered_set>

namespace {

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class Exporter {
public:
    Exporter(const CommandContext& context, Database& db, const CatalogueTree& tree)
        : context_(context), db_(db), tree_(tree),
          progress_(QStringLiteral("导出"), 0, TotalBytes(tree)) {}

    // Writes folder's note and children into the existing directory dir.
    void exportFolder(qint32 folder, const QByteArray& dir) {
        if (!entered_.insert(folder).second)
            return;
        writeNote(folder, dir + '/' + FolderNoteName);
        const std::vector<const TreeItem*>& children = tree_.children(folder);
        const std::vector<ExportName> names = ExportNames(children);
        for (size_t i = 0; i < children.size(); ++i) {
            ThrowIfInterrupted();
            const TreeItem& item = *children[i];
            const QByteArray path = dir + '/' + names[i].bytes;
            if (names[i].changed)
                report(item, QStringLiteral("renamed"),
                       QStringLiteral("改名为“%1”").arg(QString::fromUtf8(names[i].bytes)),
                       QString::fromUtf8(names[i].bytes));
            if (item.isFolder()) {
                if (item.isLocked() && !admitted(item))
                    continue;
                if (::mkdir(path.constData(), 0755) != 0)
                    throw failure(path, errno);
                ++folders_;
                exportFolder(item.id, path);
            } else {
                exportPicture(item, path);
            }
        }
    }

    // Whether a locked folder may be entered: with --unlock and its password.
    bool admitted(const TreeItem& folder) {
        if (!context_.unlock) {
            report(folder, QStringLiteral("skipped"),
                   QStringLiteral("已加锁，没有导出（要导出请加 --unlock）"));
            return false;
        }
        QString typed;
        try {
            typed = context_.passwords.ask(
                QStringLiteral("加锁目录“%1”的密码").arg(tree_.path(folder)));
        } catch (const ToolError& e) {
            // No password to be had (input ended): this folder stays out, the rest goes on.
            if (e.code() != ExitCannotRun)
                throw;
            report(folder, QStringLiteral("skipped"),
                   QStringLiteral("没有输入密码，没有导出：%1").arg(e.text()));
            return false;
        }
        const bool matches = PasswordMatches(typed, folder.pass);
        typed.fill(QChar(0));
        if (!matches)
            report(folder, QStringLiteral("skipped"), QStringLiteral("密码不正确，没有导出"));
        return matches;
    }

    qint64 folders_ = 0;
    qint64 pictures_ = 0;
    qint64 bytes_ = 0;
    qint64 damaged_ = 0;

private:
    static qint64 TotalBytes(const CatalogueTree& tree) {
        qint64 total = 0;
        for (const TreeItem& item : tree.items())
            if (!item.isFolder())
                total += item.picBytes;
        return total;
    }

    ToolError failure(const QByteArray& path, int error) const {
        return ToolError(QStringLiteral("无法写入“%1”：%2，导出没有完成，没有留下不完整的结果")
                             .arg(QFile::decodeName(path), Reason(error)),
                         ExitProblems);
    }

    void report(const TreeItem& item, const QString& event, const QString& what,
                const QString& name = {}) {
        QJsonObject object{{"event", event}, {"id", item.id}, {"path", tree_.path(item)}};
        if (!name.isEmpty())
            object.insert(QStringLiteral("name"), name);
        else
            object.insert(QStringLiteral("reason"), what);
        listed_.push_back({QStringLiteral("%1：%2").arg(tree_.label(item), what), object});
    }

    void exportPicture(const TreeItem& item, const QByteArray& path) {
        QFile file(QFile::decodeName(path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw failure(path, EEXIST);
        PictureStream stream([&](const char* data, qint64 size) {
            if (file.write(data, size) == size)
                return true;
            stream.failure = file.errorString();
            return false;
        });
        bool whole = false;
        try {
            whole = ReadPicture(db_, item, stream) && file.flush();
        } catch (const StoreError& e) {
            file.close();
            file.remove();
            ++damaged_;
            report(item, QStringLiteral("damaged"),
                   QStringLiteral("图片已损坏，没有导出：%1").arg(e.text()));
            return;
        }
        if (!whole)
            throw ToolError(QStringLiteral("无法写入“%1”：%2，导出没有完成，没有留下不完整的结果")
                                .arg(file.fileName(), stream.failure.isEmpty() ? file.errorString()
                                                                               : stream.failure),
                            ExitProblems);
        file.close();
        ++pictures_;
        bytes_ += stream.total();
        progress_.add(1, stream.total());
        writeNote(item.id, path + ".txt");
    }

    // The item's note as UTF-8 text, when it has one.
    void writeNote(qint32 id, const QByteArray& path) {
        if (id == 0)
            return;
        Statement select(db_, "SELECT Note FROM PData WHERE ID = ?");
        select.bind(1, id);
        if (!select.step())
            return;
        const QByteArray note = select.text(0).toUtf8();
        if (note.isEmpty())
            return;
        QFile file(QFile::decodeName(path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw failure(path, EEXIST);
        if (file.write(note) != note.size() || !file.flush())
            throw ToolError(QStringLiteral("无法写入“%1”：%2，导出没有完成，没有留下不完整的结果")
                                .arg(file.fileName(), file.errorString()),
                            ExitProblems);
    }

public:
    struct Listed {
        QString text;
        QJsonObject object;
    };
    std::vector<Listed> listed_;

private:
    const CommandContext& context_;
    Database& db_;
    const CatalogueTree& tree_;
    Progress progress_;
    std::unordered_set<qint32> entered_;
};

// The folder --folder names: by its path in the tree, else by its ID.
const TreeItem& FindFolder(const CatalogueTree& tree, QString path) {
    while (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    std::vector<const TreeItem*> found;
    for (const TreeItem& item : tree.items())
        if (item.isFolder() && tree.reachable(item) && tree.path(item) == path)
            found.push_back(&item);
    bool isNumber = false;
    const qint32 id = path.toInt(&isNumber);
    if (found.empty() && isNumber)
        if (const TreeItem* item = tree.find(id); item && item->isFolder() && tree.reachable(*item))
            found.push_back(item);
    if (found.empty())
        throw ToolError(QStringLiteral("图片库里没有目录“%1”").arg(path), ExitProblems);
    if (found.size() > 1) {
        QStringList ids;
        for (const TreeItem* item : found)
            ids << QString::number(item->id);
        throw ToolError(
            QStringLiteral("图片库里有 %1 个目录叫“%2”（ID %3）；请用 --folder ID 指定其中一个")
                .arg(found.size())
                .arg(path, ids.join(QStringLiteral("、"))),
            ExitProblems);
    }
    return *found.front();
}

} // namespace

int RunExport(const CommandContext& context) {
    const QString dest = QFileInfo(context.target).absoluteFilePath();
    if (QFileInfo::exists(dest) || QFileInfo(dest).isSymLink())
        throw ToolError(
            QStringLiteral("目标“%1”已经存在，没有导出；请给出一个新目录的名称").arg(dest),
            ExitProblems);
    if (!QFileInfo(dest).absoluteDir().exists())
        throw ToolError(QStringLiteral("目标“%1”所在的目录不存在").arg(dest), ExitProblems);
    Database db;
    const CatalogueKey key = OpenCatalogue(db, context.catalogue, context.passwords);
    const CatalogueTree tree = CatalogueTree::Read(db);
    Exporter exporter(context, db, tree);

    qint32 top = 0;
    if (!context.folder.isEmpty()) {
        const TreeItem& folder = FindFolder(tree, context.folder);
        // Every lock on the way down guards the folder, its own included.
        std::vector<const TreeItem*> chain;
        for (const TreeItem* item = &folder; item; item = tree.find(item->pid))
            chain.insert(chain.begin(), item);
        for (const TreeItem* item : chain)
            if (item->isLocked() && !exporter.admitted(*item))
                throw ToolError(
                    QStringLiteral("目录“%1”在加锁目录里，没有导出").arg(tree.path(folder)),
                    ExitProblems);
        top = folder.id;
    }
    OutputFile output(dest);
    const QByteArray root = QFile::encodeName(output.path());
    if (::mkdir(root.constData(), 0755) != 0)
        throw ToolError(QStringLiteral("无法建立目录“%1”：%2").arg(output.path(), Reason(errno)),
                        ExitProblems);
    exporter.exportFolder(top, root);
    output.place(false);

    Output& out = context.out;
    for (const auto& listed : exporter.listed_)
        out.result(listed.text, listed.object);
    out.result(QStringLiteral("导出完成：%1 个目录，%2 张图片（%3）到“%4”%5")
                   .arg(exporter.folders_)
                   .arg(exporter.pictures_)
                   .arg(SizeText(exporter.bytes_), dest)
                   .arg(exporter.damaged_
                            ? QStringLiteral("，%1 张损坏的图片没有导出").arg(exporter.damaged_)
                            : QString()),
               {{"event", "summary"},
                {"dest", dest},
                {"folders", exporter.folders_},
                {"pictures", exporter.pictures_},
                {"bytes", exporter.bytes_},
                {"damaged", exporter.damaged_}});
    return exporter.damaged_ == 0 ? ExitOk : ExitProblems;
}

/*
 * Splits the arguments in two steps, the catalogue option first, then one pass over the rest, and
 * returns at the first error with its text set.
 */
#include "app/CommandLine.h"

#include "store/CatalogueLocation.h"
#include "store/StoreError.h"

CommandLine ParseCommandLine(QList<QByteArray> args) {
    CommandLine line;
    try {
        // The loop below would refuse a --catalogue still in args as an unknown option.
        line.catalogue = TakeCatalogueOption(args);
    } catch (const StoreError& e) {
        line.error = e.text();
        return line;
    }
    bool options = true;
    for (const QByteArray& arg : args) {
        // Only the first "--" ends the options: after it, "-h" or another "--" is a file.
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "-h")) {
            line.help = true;
        } else if (options && arg.startsWith('-') && arg.size() > 1) {
            line.error = QStringLiteral("未知的选项“%1”").arg(QString::fromLocal8Bit(arg));
            return line;
        } else if (!arg.isEmpty()) {
            // A lone "-" lands here too; empty arguments are dropped.
            line.files << arg;
        }
    }
    return line;
}

QString CommandLineUsage() {
    return QStringLiteral("用法: vorlamo [--catalogue 图片库文件] [图片文件...]\n"
                          "  --catalogue 图片库文件  打开这个图片库，而不是默认的 show.mdb\n"
                          "  图片文件               启动后添加到选中的目录中，如同拖放到窗口上\n"
                          "  -h, --help             显示这段说明\n");
}

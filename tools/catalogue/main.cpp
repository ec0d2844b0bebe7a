// vorlamo-catalogue: checks, backs up, exports and restores a catalogue from
// the command line, beside the program or while it runs.
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/HelpText.h"
#include "tools/catalogue/Interrupt.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/Passwords.h"
#include "tools/catalogue/ToolError.h"

#include <cstdio>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>

namespace {

using Command = int (*)(const CommandContext&);

// The argument counts include the optional CATALOGUE: least is the count without it, most the
// count with it.
struct CommandShape {
    Command run;
    int least; // positional arguments after the command
    int most;
    // True for "backup CATALOGUE TARGET", false for "restore BACKUP CATALOGUE".
    bool catalogueFirst; // whether an optional CATALOGUE comes before the others
};

// The map is static, so references to its entries stay good for the whole run.
const QMap<QString, CommandShape>& Commands() {
    static const QMap<QString, CommandShape> commands{
        {QStringLiteral("check"), {RunCheck, 0, 1, true}},
        {QStringLiteral("backup"), {RunBackup, 1, 2, true}},
        {QStringLiteral("export"), {RunExport, 1, 2, true}},
        {QStringLiteral("restore"), {RunRestore, 1, 2, false}},
        {QStringLiteral("duplicates"), {RunDuplicates, 0, 1, true}},
        {QStringLiteral("compact"), {RunCompact, 0, 1, true}},
    };
    return commands;
}

// Writes UTF-8 whatever the locale, by byte count and not up to a terminating zero.
void PrintText(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Returns the error for the caller to throw, with a pointer to --help added and exit code 2.
ToolError Usage(const QString& what) {
    return ToolError(what + QStringLiteral("\n用法见 vorlamo-catalogue --help"), ExitCannotRun);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorlamo-catalogue"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORLAMO_VERSION));
    InstallInterruptHandler();

    QCommandLineParser parser;
    // A word after a single dash is one option: -force means --force, not a bundle of one-letter
    // options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"));
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption unlock(QStringLiteral("unlock"));
    const QCommandLineOption folder(QStringLiteral("folder"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption catalogue(QStringLiteral("catalogue"), QString(),
                                       QStringLiteral("PATH"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({json, passwordStdin, force, unlock, folder, catalogue, help, version});

    // Looked up in the raw arguments because out must exist before parsing: a command line that
    // does not parse is reported through it too.
    const bool jsonOutput = app.arguments().contains(QStringLiteral("--json"));
    Output out(jsonOutput);
    try {
        // Unlike process(), parse() neither prints nor exits on an error, so a bad command line
        // ends through the handlers below.
        if (!parser.parse(app.arguments()))
            throw Usage(QStringLiteral("命令行有误：%1").arg(parser.errorText()));
        // Help and version are answered before the command is looked at, so "backup --help" works
        // without a target.
        if (parser.isSet(help)) {
            PrintText(stdout, HelpText(ChineseLocale()));
            return ExitOk;
        }
        if (parser.isSet(version)) {
            PrintText(stdout, QStringLiteral("vorlamo-catalogue %1\n").arg(VORLAMO_VERSION));
            return ExitOk;
        }
        QStringList args = parser.positionalArguments();
        if (args.isEmpty())
            throw Usage(QStringLiteral("没有给出命令"));
        const QString name = args.takeFirst();
        const auto found = Commands().constFind(name);
        if (found == Commands().constEnd())
            throw Usage(QStringLiteral("没有“%1”这个命令").arg(name));
        const CommandShape& shape = *found;
        // --catalogue PATH stands for the optional CATALOGUE argument.
        const bool catalogueOption = parser.isSet(catalogue);
        // With the option given, one place fewer is left: "backup --catalogue A B" passes with one
        // argument, while "backup --catalogue A B C" is refused.
        if (args.size() < shape.least || args.size() > shape.most - (catalogueOption ? 1 : 0))
            throw Usage(QStringLiteral("命令 %1 的参数个数不对").arg(name));
        if (catalogueOption && parser.value(catalogue).isEmpty())
            throw Usage(QStringLiteral("选项 --catalogue 后面缺少图片库文件的路径"));
        // An option the command has no use for is an error, not passed over, so nobody believes it
        // took effect.
        if ((parser.isSet(force) && name != QLatin1String("backup")) ||
            (parser.isSet(folder) && name != QLatin1String("export")) ||
            (parser.isSet(unlock) && name != QLatin1String("export") &&
             name != QLatin1String("duplicates")))
            throw Usage(QStringLiteral("这个选项不适用于命令 %1").arg(name));

        Passwords passwords(parser.isSet(passwordStdin));
        CommandContext context{out, passwords, {}, {}, false, false, {}};
        // Counted before any argument is taken, because takeFirst below shortens the list. With
        // --catalogue the count cannot reach most, so this is false.
        const bool withCatalogue = args.size() == shape.most;
        // The option wins, then the positional argument, then the default path. It takes the first
        // argument still in the list, so the order of the calls below matters.
        const auto chosen = [&](bool positional) {
            if (catalogueOption)
                return parser.value(catalogue);
            return positional ? args.takeFirst() : DefaultCataloguePath();
        };
        // "backup A B" has two arguments, the most allowed, so A is the catalogue and B the
        // target; "backup B" leaves B as the target in the default catalogue. For "check" nothing
        // remains and the target is empty.
        if (shape.catalogueFirst) {
            context.catalogue = chosen(withCatalogue);
            context.target = args.value(0);
        } else {
            // The backup comes off first: "restore B C" puts B in the place of C, and "restore B"
            // in that of the default catalogue. At least one argument is sure here, as restore's
            // least is 1.
            context.target = args.takeFirst();
            context.catalogue = chosen(withCatalogue);
        }
        context.force = parser.isSet(force);
        context.unlock = parser.isSet(unlock);
        context.folder = parser.value(folder);
        return shape.run(context);
    } catch (const ToolError& e) {
        // This handler must stand before the one for std::exception, from which ToolError derives;
        // there its own code, such as 130 for Ctrl+C, would become 1.
        out.error(e.text(), e.code());
        return e.code();
    } catch (const MaintenanceError& e) {
        out.error(e.text(), ExitCodeOf(e));
        return ExitCodeOf(e);
    } catch (const std::exception& e) {
        out.error(QString::fromUtf8(e.what()), ExitProblems);
        return ExitProblems;
    }
}

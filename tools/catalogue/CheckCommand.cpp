// vorlamo-catalogue check: reads the whole catalogue and names every problem.
#include "catalogue/CatalogueSession.h"
#include "catalogue/maintenance/CatalogueCheck.h"
#include "store/Database.h"
#include "tools/catalogue/Commands.h"
#include "tools/catalogue/OpenCatalogue.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/ToolError.h"

#include <QJsonObject>

// The exit code follows the number of problems: a damaged catalogue still gets its full report and
// summary, and only then ends in ExitProblems. Failures to open throw from OpenCatalogue before
// anything is printed.
int RunCheck(const CommandContext& context) {
    const std::unique_ptr<CatalogueSession> session = ToolSession(context.catalogue);
    OpenCatalogue(*session, context.passwords);
    // The store belongs to session, so db is good only while session lives.
    Database& db = session->store();
    Output& out = context.out;
    // Each problem goes out through the callback, not from the returned summary, which carries the
    // totals. Output::result wipes the progress line first, so the two don't mix on a terminal.
    const CheckSummary summary = CheckCatalogue(
        db, false, QStringLiteral("检查"), TerminalWork(), [&](const Problem& problem) {
            out.result(ProblemText(problem), {{"event", "problem"},
                                              {"id", problem.id},
                                              {"path", problem.path},
                                              {"problem", problem.what}});
        });
    const QString counts = QStringLiteral("%1 个目录，%2 张图片（%3）")
                               .arg(summary.folders)
                               .arg(summary.pictures)
                               .arg(SizeText(summary.bytes));
    // Printed even when nothing was found, so a script can wait for the "summary" event as the
    // last line.
    out.result(
        summary.problems == 0
            ? QStringLiteral("检查完毕：%1，没有发现问题").arg(counts)
            : QStringLiteral("检查完毕：%1，发现 %2 个问题").arg(counts).arg(summary.problems),
        {{"event", "summary"},
         {"catalogue", context.catalogue},
         {"folders", summary.folders},
         {"pictures", summary.pictures},
         {"bytes", summary.bytes},
         {"problems", summary.problems}});
    return summary.problems == 0 ? ExitOk : ExitProblems;
}

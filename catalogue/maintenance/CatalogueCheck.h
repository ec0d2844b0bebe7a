#pragma once

#include <functional>
#include <QString>

class Database;
struct WorkControl;

// One thing wrong with a catalogue: an item (with its ID and its path in the
// tree) or the file as a whole (ID 0, not an item).
struct Problem {
    qint32 id = 0;
    QString path;
    QString what;
    bool item = true;
};

struct CheckSummary {
    qint64 folders = 0;
    qint64 pictures = 0;
    qint64 bytes = 0;
    qint64 problems = 0;
};

// The check of a whole catalogue, read-only: the file's own integrity check,
// which reads every page in use through the store's page check, and (unless
// quick) every picture's header and every row's place in the tree. When the
// file's check fails, every picture is read whole to name the damaged ones.
// Each problem goes to onProblem as it is found; progress is named
// progressText. Throws the Cancelled MaintenanceError when work stops.
CheckSummary CheckCatalogue(Database& db, bool quick, const QString& progressText,
                            const WorkControl& work,
                            const std::function<void(const Problem&)>& onProblem);

// "“相册/海边.jpg”（ID 7）：图片已损坏…" or the file's problem alone.
QString ProblemText(const Problem& problem);

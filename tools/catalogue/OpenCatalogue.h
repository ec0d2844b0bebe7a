#pragma once

#include "store/CatalogueKey.h"
#include "store/CatalogueLock.h"

#include <memory>
#include <QString>

class CatalogueSession;
class Passwords;

// The catalogue the program opens when given none: show.mdb beside it, or
// for an installed copy the one in the user's data folder. Throws StoreError
// when there is no home to look in.
QString DefaultCataloguePath();

// Throws ToolError (cannot run) unless path names a regular file: a FIFO
// would make the open wait for a writer for ever, a directory is no catalogue.
void RequireRegularFile(const QString& path);

// A session for the catalogue at path, opened beside the program.
std::unique_ptr<CatalogueSession> ToolSession(const QString& path);

// Opens the session's catalogue as the program does: with the build key,
// else, when the file carries the header of a password-keyed one, with the
// key derived from the program password asked through passwords. Returns the
// key it opened with. Throws ToolError (cannot run) when it does not open.
CatalogueKey OpenCatalogue(CatalogueSession& session, Passwords& passwords);

// Holds the program's own lock on path, or throws ToolError with refusal
// (%1 is the path): the program keeps its tree in memory and must not have
// the file changed or replaced under it.
CatalogueLock LockAgainstProgram(const QString& path, const QString& refusal);

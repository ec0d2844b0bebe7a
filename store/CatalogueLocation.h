#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Which show.mdb a start of the program opens. A catalogue beside the program,
// or a program directory the user can write (the build directory, a copy on a
// USB stick), keeps the catalogue beside the program; an installed copy in a
// directory the user cannot write keeps it in the user's data folder.

// What the choice depends on, gathered apart from the choice so that every
// case can be tried without changing who runs the program.
struct CatalogueSurroundings {
    QString programDirectory;
    bool catalogueBesideProgram = false; // show.mdb is there, of whatever kind
    bool programDirectoryWritable = false;
    // One of the system's directories of installed programs (/usr/bin and its
    // kind): never the user's own, though the administrator may write it.
    bool systemProgramDirectory = false;
    QString xdgDataHome; // $XDG_DATA_HOME as set, possibly empty
    QString home;        // $HOME
};

struct CatalogueChoice {
    QString path;
    // The user's data folder when the catalogue lives there: it is made, with
    // an empty catalogue in it, on the first start. Empty otherwise.
    QString dataFolder;
};

// The surroundings of the program in programDirectory for the user running it.
CatalogueSurroundings CurrentSurroundings(const QString& programDirectory);

// given: the file named with --catalogue, or empty. Throws StoreError when
// the catalogue belongs in a data folder and there is no home to put it in.
CatalogueChoice ChooseCatalogue(const QString& given, const CatalogueSurroundings& surroundings);

// Makes the choice's data folder and an empty catalogue in it unless one is
// there already; nothing to do for a catalogue outside a data folder. Throws
// StoreError naming the folder; a failure leaves no catalogue behind.
void PrepareDataFolder(const CatalogueChoice& choice);

// Makes an empty catalogue at path, whole or not at all: it is made under
// another name beside path and moved in only when complete. Never replaces a
// file: throws StoreError when there is one, or on any failure.
void CreateEmptyCatalogue(const QString& path);

// Takes "--catalogue PATH" or "--catalogue=PATH" out of args (the bytes of
// the command line after the program's name; nothing after "--" is an option)
// and returns PATH; empty when the option is not there. Throws StoreError when
// the option has no value or comes twice.
QString TakeCatalogueOption(QList<QByteArray>& args);

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The program's command line: vorlamo [--catalogue PATH] [FILE...]
struct CommandLine {
    QString catalogue;       // --catalogue PATH, empty when not given
    QList<QByteArray> files; // pictures to import, as the bytes of their paths
    bool help = false;       // --help or -h
    QString error;           // what is wrong with the line; empty when nothing
};

// args: the arguments after the program's name, as the system gave them (Qt's
// own options already taken out). A name that is not UTF-8 stays the name of
// its file.
CommandLine ParseCommandLine(QList<QByteArray> args);

// The text --help prints.
QString CommandLineUsage();

#pragma once

#include <QByteArray>
#include <QString>

// File names as the file system holds them are bytes, not always UTF-8: an
// archive unpacked from Chinese Windows leaves GBK names. The program reads a
// file by its bytes and shows the name as text.

// The text shown for one name: its bytes read as UTF-8, else as GBK, else as
// UTF-8 with replacement characters for what is not.
QString FileNameText(const QByteArray& name);
// A whole path as text, each of its names read as FileNameText reads it.
QString FilePathText(const QByteArray& path);
// The bytes of a path given as text (a dialog's answer): UTF-8.
QByteArray FilePathBytes(const QString& path);
// The last name of a path, without the directories before it.
QByteArray LastName(const QByteArray& path);

#pragma once

#include "ui/OpenPictureDialog.h"

// The picture save dialog: the open dialog's preview, asking for one file
// name to write, offering the one pattern of the picture's extension.
class TSavePictureDialog : public TOpenPictureDialog {
    Q_OBJECT
public:
    TSavePictureDialog(QWidget* parent, const QString& ext);
};

// The file a save writes: the chosen name with the extension appended,
// unless the name already ends with it (compared without regard to case).
QString SaveTargetPath(const QString& chosen, const QString& ext);

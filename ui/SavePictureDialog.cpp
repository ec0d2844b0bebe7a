#include "ui/SavePictureDialog.h"

TSavePictureDialog::TSavePictureDialog(QWidget* parent, const QString& ext)
    : TOpenPictureDialog(parent) {
    setObjectName(QStringLiteral("SavePictureDialog1"));
    setWindowTitle(QStringLiteral("图片另存为:"));
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // The overwrite question comes after the extension is added, for the file
    // actually written.
    setOption(QFileDialog::DontConfirmOverwrite);
    setNameFilters({QLatin1Char('*') + ext});
}

QString SaveTargetPath(const QString& chosen, const QString& ext) {
    if (chosen.endsWith(ext, Qt::CaseInsensitive))
        return chosen;
    return chosen + ext;
}

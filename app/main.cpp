#include "ui/Fonts.h"
#include "ui/mainUnit.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlamo"));
    InstallFontSubstitutes();
    TForm1 form;
    if (!form.FormCreate())
        return 0;
    form.show();
    return app.exec();
}

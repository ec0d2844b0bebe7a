#include "ui/Fonts.h"
#include "ui/mainUnit.h"
#include "ui/ToolkitLanguage.h"
#include "ui/WindowIcon.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorlamo"));
    QApplication::setWindowIcon(WindowIcon()); // the dialogs' too
    InstallFontSubstitutes();
    InstallToolkitTranslation();
    TForm1 form;
    if (!form.FormCreate())
        return 0;
    form.show();
    return app.exec();
}

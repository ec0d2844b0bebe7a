// Start-up and shut-down of the main window, and the sign-in.
#include "store/ProgramPassword.h"
#include "store/StoredPassword.h"
#include "store/StoreError.h"
#include "ui/LogonUnit.h"
#include "ui/MainControls.h"
#include "ui/mainUnit.h"
#include "ui/RunCommand.h"
#include "ui/ViewerCommands.h"

#include <QLabel>
#include <QLineEdit>

bool TForm1::FormCreate() {
    viewer_->SetZoomFactor(1.0f);
    ui_->Label3->setText(QStringLiteral("备\n注"));
    ui_->Label3->adjustSize();
    LayoutStatusPanels();
    try {
        OpenDatabase();
    } catch (const CatalogueInUse& e) {
        // Another copy has the catalogue: this one ends, as on a refused sign-in.
        Prompts::ErrorBox(this, e.text());
        return false;
    } catch (const std::exception& e) {
        // Without database: the window opens empty and nothing can reach the file.
        Prompts::ErrorBox(this, QString::fromUtf8(e.what()));
        return true;
    }
    bool admitted = false;
    try {
        admitted = SignIn();
    } catch (const std::exception& e) {
        // The password could not be checked: nothing may be opened unchecked.
        ADOConnection1.close();
        Prompts::ErrorBox(this, QString::fromUtf8(e.what()));
        return true;
    }
    if (!admitted) {
        ADOConnection1.close();
        return false;
    }
    RunCommand(this, [this] {
        ReloadTrees();
        ShowItemCounts();
    });
    setAcceptDrops(true);
    return true;
}

void TForm1::FormDestroy() {
    ADOConnection1.close();
    setAcceptDrops(false);
}

void TForm1::OpenDatabase() {
    ADOConnection1.open(DatabasePath, DatabasePassword(), Database::Opener::Program);
}

bool TForm1::SignIn() {
    const QString stored = ReadProgramPassword(ADOConnection1);
    if (stored.isEmpty())
        return true;
    TLogonForm form(this);
    form.setWindowTitle(QStringLiteral("登陆"));
    return Prompts::Exec(form) == QDialog::Accepted && PasswordMatches(form.Edit1->text(), stored);
}

// Start-up and shut-down of the main window, and the sign-in.
#include "catalogue/CatalogueSession.h"
#include "store/StoreError.h"
#include "ui/Catalogue.h"
#include "ui/CommandContext.h"
#include "ui/ExportCommands.h"
#include "ui/LogonUnit.h"
#include "ui/MainControls.h"
#include "ui/mainUnit.h"
#include "ui/PasswordBox.h"
#include "ui/RunCommand.h"
#include "ui/StatusPanels.h"
#include "ui/ViewerCommands.h"

#include <optional>
#include <QLabel>
#include <QLineEdit>

bool TForm1::FormCreate() {
    viewer_->SetZoomFactor(1.0f);
    ui_->Label3->setText(QStringLiteral("备\n注"));
    ui_->Label3->adjustSize();
    status_->LayoutStatusPanels();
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
    } catch (const CatalogueInUse& e) {
        Prompts::ErrorBox(this, e.text());
        return false;
    } catch (const std::exception& e) {
        // The password could not be checked: nothing may be opened unchecked.
        session_->close();
        Prompts::ErrorBox(this, QString::fromUtf8(e.what()));
        return true;
    }
    if (!admitted) {
        session_->close();
        return false;
    }
    RunCommand(this, [this] {
        catalogue_->ReloadTrees();
        context_->ShowItemCounts();
    });
    setAcceptDrops(true);
    return true;
}

// A picture that Cut took out of the catalogue lives on only in the
// clipboard, which goes with the program unless a clipboard manager takes it.
bool TForm1::FormCloseQuery() {
    if (!export_->CutPictureOnlyOnClipboard())
        return true;
    return Prompts::Ask(
        this, Prompts::BoxKind::Confirm,
        QStringLiteral("剪贴的图片只在剪贴板中，程序结束后它将丢失。\n是否仍然退出?"));
}

void TForm1::FormDestroy() {
    // Work on the worker stops first and commits what stands.
    session_->close();
    setAcceptDrops(false);
}

void TForm1::OpenDatabase() {
    session_->open();
}

// One attempt and no message, as for any sign-in. For a file keyed from the
// program password the password typed is the key.
bool TForm1::SignIn() {
    if (!session_->passwordRequired())
        return true;
    TLogonForm form(this);
    form.setWindowTitle(QStringLiteral("登陆"));
    const bool accepted = Prompts::Exec(form) == QDialog::Accepted;
    const TakenPassword typed(form.Edit1);
    if (!accepted)
        return false;
    // Deriving a file's key takes a moment.
    std::optional<WaitCursor> wait;
    if (session_->keyedFile() && !typed.text().isEmpty())
        wait.emplace();
    return session_->unlock(typed.text());
}

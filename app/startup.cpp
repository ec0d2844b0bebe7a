// Start-up and shut-down of the main window, and the sign-in.
#include "store/CatalogueKey.h"
#include "store/CipherSettings.h"
#include "store/KeyHeader.h"
#include "store/ProgramPassword.h"
#include "store/StoredPassword.h"
#include "store/StoreError.h"
#include "ui/ExportCommands.h"
#include "ui/LogonUnit.h"
#include "ui/MainControls.h"
#include "ui/mainUnit.h"
#include "ui/PasswordBox.h"
#include "ui/RunCommand.h"
#include "ui/ViewerCommands.h"

#include <optional>
#include <QFileInfo>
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
    } catch (const CatalogueInUse& e) {
        Prompts::ErrorBox(this, e.text());
        return false;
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
    ADOConnection1.close();
    setAcceptDrops(false);
}

void TForm1::OpenDatabase() {
    keyedFile_ = false;
    const QString path = ResolveCataloguePath(DatabasePath);
    try {
        ADOConnection1.open(DatabasePath, CatalogueKey::Build(), Database::Opener::Program);
    } catch (const WrongKey&) {
        // Only a file with the header of a password-keyed one is worth a
        // sign-in; anything else is reported as not opening, as before.
        if (!KeyHeader::Read(path))
            throw;
        // Shorter than its first page: no password could open it.
        if (QFileInfo(path).size() < CipherSettings::PageSize)
            throw StoreError(
                QStringLiteral("数据库文件“%1”已损坏（文件不完整），无法打开").arg(DatabasePath));
        keyedFile_ = true;
    }
}

bool TForm1::SignIn() {
    if (keyedFile_)
        return SignInToKeyedFile();
    const QString stored = ReadProgramPassword(ADOConnection1);
    if (stored.isEmpty())
        return true;
    TLogonForm form(this);
    form.setWindowTitle(QStringLiteral("登陆"));
    const bool accepted = Prompts::Exec(form) == QDialog::Accepted;
    const TakenPassword typed(form.Edit1);
    return accepted && PasswordMatches(typed.text(), stored);
}

// The password typed is the key: the file opens with the key derived from it,
// or the sign-in is refused, one attempt and no message as for any sign-in.
// A damaged first page cannot be told from a wrong password (the page's
// authentication code fails either way) and is refused the same way.
bool TForm1::SignInToKeyedFile() {
    // The header of the file a link points to, which the open below resolves to.
    const QString path = ResolveCataloguePath(DatabasePath);
    const std::optional<KeyHeader> header = KeyHeader::Read(path);
    if (!header)
        return false;
    std::optional<CatalogueKey> key;
    {
        TLogonForm form(this);
        form.setWindowTitle(QStringLiteral("登陆"));
        const bool accepted = Prompts::Exec(form) == QDialog::Accepted;
        const TakenPassword typed(form.Edit1);
        // No key of a file is made from the empty password.
        if (!accepted || typed.text().isEmpty())
            return false;
        WaitCursor wait;
        key.emplace(CatalogueKey::FromPassword(typed.text(), *header));
    }
    try {
        ADOConnection1.open(DatabasePath, *key, Database::Opener::Program);
    } catch (const WrongKey&) {
        return false;
    }
    return true;
}

#pragma once

#include <QObject>

class CommandContext;

// Pictures out and in again: save as, change picture, and the clipboard.
// Its commands' menu items and buttons are in place; their work is not built
// yet, so choosing one does nothing.
class ExportCommands : public QObject {
    Q_OBJECT
public:
    explicit ExportCommands(CommandContext& context);

    void SaveAsMenuClick();
    void Image1DblClick();
    void CutMenuClick();
    void CopyMenuClick();
    void PasteMenuClick();

private:
    [[maybe_unused]] CommandContext& context_;
};

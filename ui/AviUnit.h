#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TCopyAnimation;

// The progress dialog of the import commands: an animation, the name of the
// file being read and a Cancel button that stops the command between files.
class TAviForm : public QDialog {
    Q_OBJECT
public:
    explicit TAviForm(QWidget* owner);
    ~TAviForm() override;

    TCopyAnimation* Animate1;
    QLabel* Label1;
    QPushButton* Button1;
    // Set by Button1Click; a command reads it between two files.
    bool Cancelled = false;

    void Button1Click();

protected:
    // Esc presses Cancel; neither it nor the frame closes the dialog, which
    // lives as long as its command.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
};

// The one progress dialog while a command runs, null otherwise.
extern TAviForm* AviForm;

#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;
class QWidget;

// The note editor: one wrapping memo above "确定" and "取消".
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent);

    // The memo shows every kind of line end as a line break and would give
    // each back as LF, a no-break space as a space: the note goes in and
    // comes out through these, so that what the person did not touch stays
    // as stored, character for character, and line breaks typed are CR LF.
    void setNote(const QString& stored);
    QString note() const;

    QPlainTextEdit* Memo1;
    QWidget* Panel1;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    void memoChanged(int position);

    QString stored_;
    QString loaded_; // the memo's text when the note went in
    // The memo's text as last seen, blocks parted by U+2029, and what each of
    // its block breaks stands for in the note.
    QString shown_;
    QStringList breaks_;
    // False when the memo did not take the note as expected: then only an
    // unchanged text gives the stored note back.
    bool mapped_ = true;
};

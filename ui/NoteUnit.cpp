#include "ui/NoteUnit.h"

#include "ui/Fonts.h"

#include <algorithm>

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Where the memo's text has a character that stands for a line break of the
// note: a block break (U+2029) or a line separator (U+2028).
bool IsMark(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// What ends a block when the memo takes a text: CR LF, CR, LF, U+2029 and the
// frame marks U+FDD0 and U+FDD1.
bool EndsBlock(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0 ||
           c.unicode() == 0xFDD1;
}

// The note's text as the memo should hold it, and what each of its marks
// stands for in the note.
void Split(const QString& note, QString& shown, QStringList& marks) {
    for (qsizetype i = 0; i < note.size(); ++i) {
        const QChar c = note[i];
        if (EndsBlock(c)) {
            const bool crlf = c == u'\r' && i + 1 < note.size() && note[i + 1] == u'\n';
            marks << (crlf ? QStringLiteral("\r\n") : QString(c));
            shown += QChar(QChar::ParagraphSeparator);
            i += crlf ? 1 : 0;
        } else {
            if (IsMark(c))
                marks << QString(c);
            shown += c;
        }
    }
}

qsizetype CountMarks(QStringView text) {
    return std::count_if(text.begin(), text.end(), IsMark);
}

// Text the person typed, as the note stores it: every line break is CR LF.
QString Typed(QStringView text) {
    QString note;
    for (const QChar c : text) {
        if (IsMark(c))
            note += QStringLiteral("\r\n");
        else
            note += c;
    }
    return note;
}

} // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("修改注释"));
    setFont(SongFont(13));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setStatusTip(QStringLiteral("增加或修改注释"));
    Memo1->setToolTip(QStringLiteral("增加或修改注释"));
    // Tab moves to the buttons, as in a single-line box.
    Memo1->setTabChangesFocus(true);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Button1 = new QPushButton(QStringLiteral("确定"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(120, 8, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Button2 = new QPushButton(QStringLiteral("取消"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(208, 8, 75, 25);
    // Esc rejects a QDialog by itself.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Panel1);

    // 333 × 240 with the window frame: the memo keeps its 325 × 172.
    resize(325, 172 + 41);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Memo1->setFocus();
    connect(Memo1->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int) { memoChanged(position); });
}

void TForm2::setNote(const QString& stored) {
    stored_ = stored;
    Memo1->setPlainText(stored);
    loaded_ = shown_ = Memo1->document()->toRawText();
    QString expected;
    breaks_.clear();
    Split(stored, expected, breaks_);
    mapped_ = expected == shown_;
    if (!mapped_)
        breaks_.clear();
}

// Only the part that changed takes the typed form; the reported position
// bounds it, so a removed line break is the one the person removed, not an
// equal one beside it.
void TForm2::memoChanged(int position) {
    const QString now = Memo1->document()->toRawText();
    const qsizetype limit = std::min({shown_.size(), now.size(), qsizetype(std::max(position, 0))});
    qsizetype prefix = 0;
    while (prefix < limit && shown_[prefix] == now[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shown_.size() - prefix && suffix < now.size() - prefix &&
           shown_[shown_.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    if (mapped_) {
        const qsizetype first = CountMarks(QStringView(shown_).left(prefix));
        const qsizetype removed =
            CountMarks(QStringView(shown_).mid(prefix, shown_.size() - prefix - suffix));
        const qsizetype added =
            CountMarks(QStringView(now).mid(prefix, now.size() - prefix - suffix));
        breaks_.remove(first, removed);
        for (qsizetype i = 0; i < added; ++i)
            breaks_.insert(first, QStringLiteral("\r\n"));
    }
    shown_ = now;
}

QString TForm2::note() const {
    const QString now = Memo1->document()->toRawText();
    // No net change: the note as it came, byte for byte.
    if (now == loaded_)
        return stored_;
    if (!mapped_ || now != shown_)
        return Typed(now);
    QString note;
    qsizetype mark = 0;
    for (const QChar c : now) {
        if (IsMark(c))
            note += breaks_.value(mark++, QStringLiteral("\r\n"));
        else
            note += c;
    }
    return note;
}

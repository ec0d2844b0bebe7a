/*
 * Builds the About box at fixed pixel positions and opens the maker's web site or a new mail when
 * a link is clicked. The constructor makes a sunken panel holding the title, texts and links, with
 * the OK button below it. A click on a link runs a callback into the dialog, which hands the
 * address from the build settings to the desktop. The child widgets belong to their Qt parents and
 * go with the dialog.
 */
#include "ui/About.h"

#include "BuildSettings.h"
#include "ui/Centre.h"
#include "ui/Fonts.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace {

// A label that runs an action when clicked, drawn as a link.
class LinkLabel : public QLabel {
public:
    // The font and colour are set on the label itself, so the dialog's own font does not replace
    // them.
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), onClick_(std::move(onClick)) {
        QFont font = SongFont(12);
        font.setUnderline(true);
        setFont(font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        setPalette(palette);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Acts on the press, not the release, and for the left button only.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            onClick_();
    }

private:
    std::function<void()> onClick_;
};

// The label is sized to its text after the bold font is set; measured before, the wider letters
// could be cut off.
QLabel* Title(QWidget* parent, const char* name, QColor colour, QPoint at) {
    auto* label = new QLabel(QStringLiteral("Vorlamo"), parent);
    label->setObjectName(QLatin1String(name));
    QFont font = SongFont(33);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(at);
    label->adjustSize();
    return label;
}

// Keeps the font inherited from the dialog, which must therefore be set before this measures the
// text.
QLabel* Text(QWidget* parent, const char* name, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Vorlamo"));
    // CustomizeWindowHint drops the default frame buttons, so only the title and the close button
    // named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(SongFont(13));
    setFixedSize(314, 217);
    CentreOnScreen(*this);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Panel1"));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    frame->setLineWidth(2);
    frame->setGeometry(8, 8, 297, 161);
    Panel1 = frame;

    // Grey underneath, silver on top, one pixel apart: an embossed title.
    ProductName = Title(Panel1, "ProductName", QColor(128, 128, 128), {24, 8});
    // Made after ProductName because a later sibling is drawn over an earlier one; the other order
    // would put the grey on top.
    Label1 = Title(Panel1, "Label1", QColor(192, 192, 192), {27, 7});
    Version = Text(Panel1, "Version", QStringLiteral("版本 1.0"), {16, 59});
    lbl2 = Text(Panel1, "lbl2", QStringLiteral("程序设计：Quellmar"), {16, 90});
    // The two links stand one under the other, each whole: side by side at
    // 16 and 136 the web address ran under the e-mail one.
    Label3 =
        new LinkLabel(QStringLiteral("网站：") + QString::fromUtf8(BuildSettings::MakerWebSite),
                      Panel1, [this] { Label3Click(); });
    Label3->setObjectName(QStringLiteral("Label3"));
    lbl1 = new LinkLabel(QStringLiteral("E-Mail：") + QString::fromUtf8(BuildSettings::MakerEMail),
                         Panel1, [this] { lbl1Click(); });
    lbl1->setObjectName(QStringLiteral("lbl1"));
    // The links start at x 16, so this is the room up to the panel's inner edge: with a 2-pixel
    // frame in 297 pixels, right() is 294 and 278 remain.
    const int linkWidth = Panel1->contentsRect().right() - 16;
    int y = 114;
    for (QLabel* link : {Label3, lbl1}) {
        // The tooltip takes the full text before the next line may shorten it, so a long address
        // can still be read whole.
        link->setToolTip(link->text());
        link->setText(link->fontMetrics().elidedText(link->text(), Qt::ElideMiddle, linkWidth));
        link->move(16, y);
        link->adjustSize();
        // Each link goes 3 pixels below the one before: with a height of 15, the second stands at
        // 114 + 15 + 3 = 132.
        y += link->height() + 3;
    }

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(111, 183, 75, 25);
    // Enter presses OK.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Whether the desktop could open the address is not examined.
void TAboutBox::Label3Click() {
    // Uses the setting and not the label's text, which carries a prefix and may be shortened in
    // the middle.
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(BuildSettings::MakerWebSite)));
}

void TAboutBox::lbl1Click() {
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("mailto:") + QString::fromUtf8(BuildSettings::MakerEMail)));
}

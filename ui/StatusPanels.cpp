/*
 * Fills a status bar with a row of six labels and sets their texts and widths. The labels are
 * stored in the order of the StatusPanel enumerators, so an enumerator's number is its index
 * everywhere. The row is placed by hand, so LayoutStatusPanels has to run again whenever the bar
 * changes size.
 */
#include "ui/StatusPanels.h"

#include "store/ItemRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>

StatusPanels::StatusPanels(QStatusBar* bar) : QObject(bar), bar_(bar) {
    setObjectName(QStringLiteral("StatusPanels"));
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(22);
    // The row is the bar's child, laid over all of it: added as a status-bar
    // item it would sit inside the bar's margins and overlap its own panels.
    auto* row = row_ = new QWidget(bar);
    row->setObjectName(QStringLiteral("StatusBar1Panels"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order must match StatusPanel: the fixed texts stand at 1 and 3.
    const struct {
        const char* text;
        bool raised;
    } panels[] = {{"", false},         {"目录数:", true}, {"", false},
                  {"共有图片:", true}, {"", false},       {"", false}};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(QString::fromUtf8(panels[i].text), row);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | (panels[i].raised ? QFrame::Raised : QFrame::Sunken));
        label->setIndent(2);
        // Only the last panel stretches, taking what is left up to the right edge.
        layout->addWidget(label, i == 5 ? 1 : 0);
        panels_[i] = label;
    }
}

QLabel* StatusPanels::panel(StatusPanel which) const {
    return panels_[static_cast<int>(which)];
}

// Meant for panels 0 to 4. The hint's 0 is a placeholder, since its width is worked out from what
// the others leave.
int StatusPanels::PanelWidth(StatusPanel which) const {
    const int widths[] = {0, 50, 60, 50, 80};
    const int i = static_cast<int>(which);
    // A fixed text is never cut: its panel grows to what the font needs.
    QLabel* label = panels_[i];
    if (which == StatusPanel::FoldersLabel || which == StatusPanel::PicturesLabel) {
        const int text = label->fontMetrics().horizontalAdvance(label->text());
        // With a frame of 1, an indent of 2 and no margin this adds 2 + 4 + 0 = 6, so a text 48
        // pixels wide gets 54 instead of 50.
        const int frame = 2 * label->frameWidth() + 2 * label->indent() + 2 * label->margin();
        return std::max(widths[i], text + frame);
    }
    return widths[i];
}

void StatusPanels::LayoutStatusPanels() {
    int fixed = 0;
    for (int i = 1; i < 5; ++i) {
        const int width = PanelWidth(StatusPanel(i));
        panels_[i]->setMinimumWidth(width);
        panels_[i]->setMaximumWidth(width);
        fixed += width;
    }
    panel(StatusPanel::Zoom)->setMinimumWidth(ZoomPanelWidth);
    // With the plain widths, 50 + 60 + 50 + 80 = 240, a bar of 800 leaves 800 - 240 - 110 = 450
    // for the hint. Below 350 the rest would be negative, so the hint shrinks to 0.
    panel(StatusPanel::Hint)->setFixedWidth(std::max(0, bar_->width() - fixed - ZoomPanelWidth));
    row_->setGeometry(bar_->rect());
}

void StatusPanels::ShowStatusHint(const QString& hint) {
    panel(StatusPanel::Hint)->setText(hint);
}

void StatusPanels::ShowZoom(const QString& level) {
    panel(StatusPanel::Zoom)->setText(level);
}

// The numbers are counted in the store at each call and not kept, so this must be called again
// after folders or pictures change.
void StatusPanels::ShowItemCounts(Database& store) {
    panel(StatusPanel::Folders)->setText(QString::number(CountItems(store, CountKind::Folders)));
    panel(StatusPanel::Pictures)->setText(QString::number(CountItems(store, CountKind::Pictures)));
}

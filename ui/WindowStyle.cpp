/*
 * Changes how a single tree or tool bar is drawn by giving that widget its own proxy style, which
 * overrides one aspect and passes the rest on to the base style. Both entry points go through
 * UseStyle, which makes a new style for each widget, so the application's style stays as it is.
 */
#include "ui/WindowStyle.h"

#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QTreeView>

namespace {

// Branches from the "Windows" style, which ships with Qt on every platform;
// everything else from the application's style.
class BranchLineStyle : public QProxyStyle {
public:
    // create returns null when it knows no such style; drawPrimitive then leaves the branches to
    // the base style.
    BranchLineStyle() : lines_(QStyleFactory::create(QStringLiteral("Windows"))) {}
    ~BranchLineStyle() override { delete lines_; }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_IndicatorBranch && lines_)
            lines_->drawPrimitive(element, option, painter, widget);
        else
            QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    QStyle* lines_;
};

class HuggingToolBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
        case PM_ToolBarItemMargin:
            return 0;
        case PM_ToolBarFrameWidth:
            return 1;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// The style lives as long as the widget that uses it.
template <class Style, class Widget> void UseStyle(Widget* widget) {
    auto* style = new Style;
    // setStyle does not take ownership, so this parent is what frees the style.
    style->setParent(widget);
    widget->setStyle(style);
}

} // namespace

void ShowBranchLines(QTreeView* tree) {
    UseStyle<BranchLineStyle>(tree);
}

void HugToolButtons(QToolBar* bar) {
    UseStyle<HuggingToolBarStyle>(bar);
    bar->setContentsMargins(0, 0, 0, 0);
}

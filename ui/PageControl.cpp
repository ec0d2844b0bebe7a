/*
 * Turns mouse presses on the tab strip, and on the empty space around the pages, into one pressed
 * signal.
 */
#include "ui/PageControl.h"

#include <QMouseEvent>
#include <QStackedWidget>

void TPageTabBar::mousePressEvent(QMouseEvent* event) {
    QTabBar::mousePressEvent(event);
    emit pressed();
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent), bar_(new TPageTabBar(this)) {
    setTabBar(bar_);
    setUsesScrollButtons(false);
    bar_->setExpanding(false);
    connect(bar_, &TPageTabBar::pressed, this, &TPageControl::pressed);
}

// QTabWidget keeps its pages in a stacked widget that is its direct child; a deeper search could
// return one nested inside a page.
QWidget* TPageControl::pageArea() const {
    return findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

void TPageControl::mousePressEvent(QMouseEvent* event) {
    // Presses a page leaves unhandled arrive here too; they are not on the strip.
    if (pageArea()->geometry().contains(event->position().toPoint())) {
        QTabWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    emit pressed();
}

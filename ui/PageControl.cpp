#include "ui/PageControl.h"

void TPageTabBar::mousePressEvent(QMouseEvent* event) {
    QTabBar::mousePressEvent(event);
    emit pressed();
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent), bar_(new TPageTabBar(this)) {
    setTabBar(bar_);
}

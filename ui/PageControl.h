#pragma once

#include <QTabBar>
#include <QTabWidget>

// The tab strip reports every mouse press after it has handled it, so that a
// click that changes the tab is seen as the change first and the press second.
class TPageTabBar : public QTabBar {
    Q_OBJECT
public:
    using QTabBar::QTabBar;
signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent);
    TPageTabBar* pageTabBar() const { return bar_; }

private:
    TPageTabBar* bar_;
};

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

// The tab control. Its tabs never scroll (at a 20-pixel strip the arrows
// would take every click), and a press anywhere on it outside its pages, the
// empty row right of the tabs included, is reported as a press on the strip.
class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent);
    TPageTabBar* pageTabBar() const { return bar_; }
    // The widget that holds the pages, as laid out in the control.
    QWidget* pageArea() const;

signals:
    void pressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TPageTabBar* bar_;
};

#pragma once

#include <QTimer>
#include <QWidget>

// The progress dialog's animation: sheets of paper fly from one folder to the
// other, in a loop, while a command copies files. It advances only when the
// event loop runs, that is between two files of an import.
class TCopyAnimation : public QWidget {
    Q_OBJECT
public:
    explicit TCopyAnimation(QWidget* parent = nullptr);

    void Play();
    void Stop();
    bool Active() const { return timer_.isActive(); }
    int Frame() const { return frame_; }

    static constexpr int Frames = 16;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Advance();

    QTimer timer_;
    int frame_ = 0;
};

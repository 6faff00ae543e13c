// The busy indicator: a rounded grey track across which a green glint runs
// again and again while a long operation is under way. It shows no amount.
#pragma once

#include <QTimer>
#include <QWidget>

namespace kestrovan {

class BusyBar : public QWidget {
    Q_OBJECT
public:
    // Glint speeds, in pixels a tick.
    static constexpr double kSlow = 20 / 15.0;
    static constexpr double kMedium = 70 / 15.0;
    static constexpr double kFast = 120 / 15.0;
    static constexpr int kTickMs = 16;
    static constexpr int kRestMs = 500;

    explicit BusyBar(QWidget *parent = nullptr);

    // Starts (true) or stops the animation; each start puts the speed back
    // to slow, so choose a speed after starting.
    void setRunning(bool running);
    bool running() const { return running_; }
    void setStep(double pixelsPerTick) { step_ = pixelsPerTick; }
    double step() const { return step_; }
    double glintLeft() const { return glint_; }
    bool resting() const { return timer_.interval() == kRestMs; }

    QSize sizeHint() const override { return {280, 17}; }
    QSize minimumSizeHint() const override { return {44, 17}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tick();

    QTimer timer_;
    bool running_ = false;
    double step_ = kSlow;
    double glint_ = -133; // off the track to the left
};

} // namespace kestrovan

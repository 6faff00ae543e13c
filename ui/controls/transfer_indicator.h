// The transfer indicator: a strip that runs across its frame while an FTP
// session connects and logs in, stands still with the "logged in" picture
// once the session is in, and goes back to the frame's left edge when the
// session closes. It follows the link's phase and never waits on it.
#pragma once

#include "link/ftp_session.h"

#include <QPixmap>
#include <QWidget>

class QLabel;
class QTimer;

namespace kestrovan {

class TransferIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Picture { None, Connecting, LoggedIn };
    static constexpr int kTickMs = 10;
    static constexpr int kStep = 10; // pixels per tick

    explicit TransferIndicator(QWidget *parent = nullptr);

    void setPhase(kestrovan::FtpPhase phase);

    Picture picture() const { return picture_; }
    int stripLeft() const;
    bool isMoving() const;
    QSize sizeHint() const override;

private:
    void showPicture(Picture picture);
    void step();

    QLabel *strip_; // Picture1(0)
    QPixmap connecting_; // Picture4
    QPixmap loggedIn_; // Picture3
    QTimer *timer_; // Timer2
    Picture picture_ = Picture::None;
};

} // namespace kestrovan

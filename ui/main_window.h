#pragma once

#include <QMainWindow>

namespace kestrovan {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char *kCaption = "Kestrovan   v.0.9.2880c";

    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace kestrovan

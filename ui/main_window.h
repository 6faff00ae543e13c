#pragma once

#include "core/settings_set.h"
#include "ui/prompter.h"

#include <QMainWindow>

#include <memory>

namespace kestrovan {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char *kCaption = "Kestrovan   v.0.9.2880c";

    // The window keeps the prompter; tests pass their own.
    explicit MainWindow(std::unique_ptr<Prompter> prompter = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    Prompter &prompter() { return *prompter_; }

private:
    std::unique_ptr<Prompter> prompter_;
};

} // namespace kestrovan

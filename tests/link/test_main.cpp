#include "tests/support/qt_helpers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char **argv)
{
    // A peer that goes away mid-write must not end the run.
    std::signal(SIGPIPE, SIG_IGN);
    // Logs and tmp go into a folder of the run's own; each test that
    // touches them points KESTROVAN_HOME at a folder of its own as well.
    kestrovan::test::HomeFolder home;
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

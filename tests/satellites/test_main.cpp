#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

int main(int argc, char **argv)
{
    // A peer that goes away mid-write must not end the run.
    std::signal(SIGPIPE, SIG_IGN);
    // SATList.ini, Sel.ini and tmp go into a folder of the run's own.
    QTemporaryDir home;
    qputenv("KESTROVAN_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The panel host program loads the plug-in by file name and writes a picture of its panel.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "host/panel_host/PanelPicture.h"

namespace {

// Runs the real program in its own process, so loading the library, the arguments and the exit
// code are all checked from outside.
TEST(PanelHostProgramTest, LoadsThePlugInAndSavesAPicture) {
    const QString picture = QString::fromUtf8(TS_BINARY_DIR) + "/briefboard-pictures/host-panel.png";
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets Qt draw without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    host.setProcessEnvironment(env);
    host.start(PANEL_HOST_PROGRAM, {"--library", BRIEFBOARD_LIBRARY, "--picture", picture, "--role", "500"});
    // The exit code and output mean nothing before the process has ended, so a timeout stops the
    // test here.
    ASSERT_TRUE(host.waitForFinished(120000)) << "the host did not end";
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    EXPECT_EQ(0, host.exitCode()) << host.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("picture: " + picture)) << out.toStdString();
    // A saved file alone does not prove that the panel was drawn.
    EXPECT_FALSE(zavodurez::host::isBlankPicture(QImage(picture)));

    QProcess missing;
    missing.setProcessEnvironment(env);
    // A library that cannot be loaded must end the program with code 1 instead of leaving it
    // running.
    missing.start(PANEL_HOST_PROGRAM, {"--library", "/nonexistent/libNothing.so", "--picture", picture});
    ASSERT_TRUE(missing.waitForFinished(120000));
    EXPECT_EQ(1, missing.exitCode());
}

}  // namespace

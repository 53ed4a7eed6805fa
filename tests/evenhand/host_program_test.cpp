// The panel host program loads the fair-trade plug-in by its entry and writes a picture of it.
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "host/panel_host/PanelPicture.h"

namespace {

TEST(FairPanelHostProgramTest, LoadsThePlugInByItsEntryAndSavesAPicture) {
    const QString picture = QString::fromUtf8(TS_BINARY_DIR) + "/evenhand-pictures/host-panel.png";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess host;
    host.setProcessEnvironment(env);
    host.start(PANEL_HOST_PROGRAM, {"--library", EVENHAND_LIBRARY, "--entry", "evenhandCreatePanel", "--day", "fair",
                                    "--picture", picture});
    ASSERT_TRUE(host.waitForFinished(120000)) << "the host did not end";
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    EXPECT_EQ(0, host.exitCode()) << host.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("picture: " + picture)) << out.toStdString();
    EXPECT_FALSE(zavodurez::host::isBlankPicture(QImage(picture)));

    QProcess wrongEntry;
    wrongEntry.setProcessEnvironment(env);
    wrongEntry.start(PANEL_HOST_PROGRAM, {"--library", EVENHAND_LIBRARY, "--entry", "noSuchEntry", "--picture", picture});
    ASSERT_TRUE(wrongEntry.waitForFinished(120000));
    EXPECT_EQ(1, wrongEntry.exitCode());
}

}  // namespace

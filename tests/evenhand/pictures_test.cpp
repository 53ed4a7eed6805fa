// A picture of the panel with three products split, saved as PNG beside the build and checked
// not to be blank.
#include <QDir>
#include <QImage>

#include "FairPanelFixture.h"
#include "host/panel_host/PanelPicture.h"

namespace zavodurez {
namespace ehtest {
namespace {

class FairPicturesTest : public FairPanelFixture {};

TEST_F(FairPicturesTest, PanelWithThreeProducts) {
    makePanel();
    m_panel->show();
    m_panel->totalCell()->setValue(500);
    ASSERT_EQ(3, rows());
    QDir dir(QString::fromUtf8(TS_BINARY_DIR) + "/evenhand-pictures");
    dir.mkpath(".");
    const QString path = dir.filePath("panel.png");
    ASSERT_TRUE(host::savePanelPicture(m_panel, path)) << path.toStdString();
    const QImage image(path);
    EXPECT_FALSE(image.isNull());
    EXPECT_FALSE(host::isBlankPicture(image)) << path.toStdString();
}

}  // namespace
}  // namespace ehtest
}  // namespace zavodurez

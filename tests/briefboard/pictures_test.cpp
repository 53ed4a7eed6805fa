// Pictures of the panel with instructions in every status and of its detail views, saved as
// PNG beside the build and checked not to be blank.
#include <QDir>
#include <QImage>

#include "PanelFixture.h"
#include "host/panel_host/PanelPicture.h"

namespace zavodurez {
namespace bbtest {
namespace {

// Renders the panel, the card and both tabs of the detail dialog to PNG files, then reads each
// file back and fails if it cannot be loaded or is blank. No reference picture is compared, so a
// changed layout still passes.
QString picturePath(const char* name) {
    QDir dir(QString::fromUtf8(TS_BINARY_DIR) + "/briefboard-pictures");
    dir.mkpath(".");
    return dir.filePath(name);
}

void expectPicture(QWidget* widget, const char* name) {
    const QString path = picturePath(name);
    // ASSERT leaves this helper and not the calling test, so the pictures after a failed one are
    // still made.
    ASSERT_TRUE(host::savePanelPicture(widget, path)) << path.toStdString();
    const QImage image(path);
    EXPECT_FALSE(image.isNull());
    EXPECT_FALSE(host::isBlankPicture(image)) << path.toStdString();
}

class PicturesTest : public PanelFixture {};

TEST_F(PicturesTest, PanelDetailDialogAndCard) {
    makePanel();
    m_panel->show();
    std::vector<COrderCommandPtr> day = loadDay();
    host::DemoDay::fileTrades(m_store, day[1], 3, 2);
    table()->adjustColumns();
    m_panel->handleEvent(WQ::UI_EVENT_TABLE_ROW_CHOSEN, 0, table()->table()->model()->rowIndexOfKey(rowKey(102)), "0",
                         nullptr);
    expectPicture(m_panel, "panel.png");
    expectPicture(m_panel->card(), "card.png");

    // The click on the detail cell opens the dialog for row 102, so it has to come before
    // detailDialog() is used.
    table()->handleEvent(WQ::UI_EVENT_TEXT_CELL_CLICK, KQ::CMD_COL_DETAIL, 0, rowKey(102), nullptr);
    KQ::CCommandInfoWidget* detail = table()->detailDialog();
    detail->setFixedSize(1000, 360);
    expectPicture(detail, "detail-progress.png");
    detail->tabs()->setCurrentIndex(KQ::CCommandInfoWidget::TAB_PARAMS);
    expectPicture(detail, "detail-params.png");
}

TEST(PictureCheckTest, OneColourIsBlank) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_TRUE(host::isBlankPicture(image));
    // One line of red from 0 to 39 * 6 = 234 is enough for the picture to count as not blank.
    for (int x = 0; x < 40; ++x) image.setPixel(x, 10, qRgb(x * 6, 0, 0));
    EXPECT_FALSE(host::isBlankPicture(image));
}

}  // namespace
}  // namespace bbtest
}  // namespace zavodurez

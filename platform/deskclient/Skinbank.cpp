/*
 * Answers sizes, colours and fonts from values built into the code. Sizes and colours need an
 * exact key, while the font size depends on words found inside the key. A misspelt key therefore
 * yields a plausible value and no error.
 */
#include "deskclient/Skinbank.h"

#include <map>

namespace WQ {

int CSkinbank::getSize(const QString& key) {
    // Built once, on the first call; later calls only search it.
    static const std::map<QString, int> sizes = {
        {"siz_standard_table_header_height", 24},
        {"siz_standard_table_item_height", 22},
        {"siz_standard_table_stat_text_margin", 4},
        {"kq_siz_op_accounts_item_width", 90},
        {"kq_siz_account_btn_height", 22},
        {"kq_siz_account_btn_width_medium", 72},
        {"kq_siz_commands_one_command_panel_width", 200},
        {"kq_siz_task_one_task_panel_width", 200},
        {"kq_siz_task_one_task_panel_person_width", 120},
        {"kq_siz_task_one_task_panel_person_height", 56},
        {"kq_siz_task_one_task_panel_arrow_height", 24},
    };
    auto it = sizes.find(key);
    // A caller cannot tell this 20 from a listed size.
    return it == sizes.end() ? 20 : it->second;
}

QColor CSkinbank::getColor(const QString& key) {
    static const std::map<QString, QColor> colors = {
        {"clr_default", QColor(220, 220, 220)},
        {"clr_global_rise", QColor(230, 60, 60)},
        {"clr_global_fall", QColor(40, 180, 90)},
        {"clr_table_background", QColor(24, 26, 32)},
        {"clr_table_background2", QColor(32, 35, 42)},
        {"clr_table_number_background", QColor(24, 26, 32)},
        {"clr_table_split_line", QColor(70, 74, 84)},
        {"clr_table_text_default", QColor(220, 220, 220)},
        {"clr_table_background_selected", QColor(50, 80, 130)},
        {"clr_table_background_selected_no_focus", QColor(45, 60, 90)},
        {"clr_table_text_selected", QColor(255, 255, 255)},
        {"clr_commanddetail_text", QColor(90, 160, 255)},
        {"clr_task_one_task_panel_background", QColor(30, 32, 38)},
        {"clr_task_one_task_panel_now_border", QColor(255, 170, 0)},
    };
    auto it = colors.find(key);
    // The fallback is the same light grey as "clr_default", so a mistyped background key shows up
    // as a light area.
    return it == colors.end() ? QColor(220, 220, 220) : it->second;
}

QFont CSkinbank::getFont(const QString& key) {
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // The match is on a substring and is case-sensitive: a key with "stat" or "label" anywhere in
    // it gets 12 pixels, others 13.
    font.setPixelSize(key.contains("stat") || key.contains("label") ? 12 : 13);
    return font;
}

}  // namespace WQ

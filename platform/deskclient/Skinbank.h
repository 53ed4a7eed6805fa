#pragma once
// Sizes, colours and fonts of the skin by key. Unknown keys answer a neutral value.
#include <QColor>
#include <QFont>
#include <QString>

namespace WQ {

class CSkinbank {
public:
    static int getSize(const QString& key);
    static QColor getColor(const QString& key);
    static QFont getFont(const QString& key);
};

}  // namespace WQ

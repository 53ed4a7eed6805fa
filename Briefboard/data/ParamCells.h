#pragma once
// The cells of the parameter table: 35 columns per order parameter, as texts, integers,
// doubles and prices the table writes. No widgets.
#include <vector>

#include <QString>
#include <QStringList>

#include "recstore/records/CCodeOrderParam.h"

namespace KQ {

enum { PARAM_COLUMN_COUNT = 35 };

struct ParamCell {
    enum Kind { EMPTY, TEXT, INT, DOUBLE, PRICE };
    Kind kind = EMPTY;
    QString text;
    long long intValue = 0;
    double doubleValue = 0;
    int decimals = 0;
    int flags = 0;
    double tick = 0;  // PRICE

    static ParamCell makeText(const QString& t);
    static ParamCell makeInt(long long v);
    static ParamCell makeDouble(double v, int decimals, int flags = 0);
    static ParamCell makePrice(double v, double tick);
};

QStringList paramColumnHeaders();
// The row of one parameter; an empty row without an account, dashes without instrument detail.
std::vector<ParamCell> paramRowCells(const zavodurez::CCodeOrderParamPtr& param);

}  // namespace KQ

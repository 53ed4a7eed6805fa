/*
 * Turns numbers into display text: the value is printed plainly first, then grouping and the
 * percent sign are applied to that text.
 */
#include "deskclient/NumberFormat.h"

#include <cmath>

namespace KQ {

namespace {

// Groups the integer digits of a plain decimal text by three.
QString grouped(const QString& text) {
    int start = text.startsWith('-') ? 1 : 0;
    int end = text.indexOf('.');
    if (end < 0) end = text.size();
    QString out = text;
    // Runs from right to left so that an inserted comma does not shift the positions still to
    // come: "-1234567.5" gets commas at 5 and then 2, giving "-1,234,567.5".
    for (int i = end - 3; i > start; i -= 3) out.insert(i, ',');
    return out;
}

QString decorate(QString text, int flags) {
    if (flags & FORMAT_THOUSANDS) text = grouped(text);
    if (flags & FORMAT_PERCENT) text += '%';
    return text;
}

}  // namespace

int priceDecimals(double tick) {
    if (!std::isfinite(tick) || tick <= 0) return 2;
    const int kMaxDecimals = 6;
    const double kExactEnough = 1e-9;
    int decimals = 0;
    // A tick of 0.005 stays fractional until it is scaled by 1000, so the answer is 3.
    while (decimals < kMaxDecimals &&
           std::fabs(tick * std::pow(10.0, decimals) - std::round(tick * std::pow(10.0, decimals))) > kExactEnough)
        ++decimals;
    return decimals;
}

QString formatIntNumber(long long value, int flags) { return decorate(QString::number(value), flags); }

QString formatDoubleNumber(double value, int decimals, int flags, bool trimZeros) {
    if (!std::isfinite(value)) return QString();
    QString text = QString::number(value, 'f', decimals);
    // Without the check for a point, 100 would shrink to 1.
    if (trimZeros && text.contains('.')) {
        while (text.endsWith('0')) text.chop(1);
        if (text.endsWith('.')) text.chop(1);
    }
    // -0.004 at two decimals prints as "-0.00"; a zero loses its sign here.
    if (text == "-0" || (text.startsWith("-0.") && text.count('0') == text.size() - 2)) text.remove(0, 1);
    return decorate(text, flags);
}

}  // namespace KQ

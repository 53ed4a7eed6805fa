// Opening order of positions, oldest first.
#include <utility>
#include <vector>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "recstore/records/CPositionDetail.h"

namespace zavodurez {

void DataHelper::QuickSort(std::vector<IDataPtr>& v, int left, int right, const IDataCompare& comp) {
    if (left + right < 0) return;
    const IDataPtr pivot = v[(left + right) / 2];
    int i = left, j = right;
    do {
        while (comp(v[i], pivot) && i < right) ++i;
        while (comp(pivot, v[j]) && j > left) --j;
        if (i <= j) {
            std::swap(v[i], v[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (left < j) QuickSort(v, left, j, comp);
    if (i < right) QuickSort(v, i, right, comp);
}

bool DataHelper::compPos(IDataPtr a, IDataPtr b) {
    CPositionDetailPtr pa = boost::dynamic_pointer_cast<CPositionDetail>(a);
    CPositionDetailPtr pb = boost::dynamic_pointer_cast<CPositionDetail>(b);
    if (!pa || !pb) return false;
    if (pa->m_strOpenDate != pb->m_strOpenDate) return pa->m_strOpenDate < pb->m_strOpenDate;
    return pa->m_strTradeID < pb->m_strTradeID;
}

}  // namespace zavodurez

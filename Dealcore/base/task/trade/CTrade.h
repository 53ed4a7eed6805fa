#pragma once
// The trade logics a callback task may be handed. Their trading is built elsewhere; here each
// is a CTrade of its own class, so that the task centre's choice can be told apart.
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DEALCORE_EXPORT CTrade {
public:
    virtual ~CTrade();
};

class DEALCORE_EXPORT COrdinaryTrade : public CTrade {};
class DEALCORE_EXPORT CAlgorithmTrade : public CTrade {};
class DEALCORE_EXPORT CBatchOrdinaryTrade : public CTrade {};
class DEALCORE_EXPORT CBatchAlgorithmTrade : public CTrade {};
class DEALCORE_EXPORT CWbrnOrdinaryTrade : public CTrade {};
class DEALCORE_EXPORT CWbrnBatchTrade : public CTrade {};
class DEALCORE_EXPORT CTimeIntervalAlgorithmTrade : public CTrade {};

typedef boost::shared_ptr<CTrade> CTradePtr;

}  // namespace zavodurez

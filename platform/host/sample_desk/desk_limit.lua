-- A limit order placed by a script: once the last price of the instrument reaches the limit
-- (at or below it for a buy, at or above it for a sell), orders the whole volume at the limit,
-- and completes its task once the deals reach the volume. Started again after a restart, it
-- takes up the order it placed before instead of placing a second one.
local function dealt()
    local orders = task:getOrders()
    local sum = 0
    for i = 0, orders:size() - 1 do sum = sum + orders:at(i).m_nDealNum end
    return sum, orders:size()
end

function init(params)
    local volume = params:getInt("volume")
    local limit = params:getDouble("price")
    local buying = params:getInt("direction") == params:getInt("buy")
    local account = g_dealcore:getDataCenter():getAccount(params:getString("account")):getAccountInfo()
    local market = params:getString("market")
    local code = params:getString("code")
    local done, placed = dealt()
    if done >= volume then
        task:setCompleted(false, "")
        return
    end
    local ordered = placed > 0
    task_helper.subscribePrice(1, market, code, function(q)
        if ordered then return end
        if buying and q.m_dLastPrice > limit then return end
        if not buying and q.m_dLastPrice < limit then return end
        ordered = true
        local o = COrderInfo()
        o.m_accountInfo = account
        o.m_strExchangeId = market
        o.m_strInstrumentId = code
        o.m_eOperationType = params:getInt("op")
        o.m_nDirection = params:getInt("direction")
        o.m_nOffsetFlag = params:getInt("offset")
        o.m_nHedgeFlag = params:getInt("hedge")
        o.m_eBrokerPriceType = params:getInt("priceType")
        o.m_dPrice = limit
        o.m_nOrderNum = volume
        task_helper.order_async(o, function(extra, record, err)
            if not err:isSuccess() then task:setCompleted(true, err:errorMsg()) end
        end, "placed")
    end)
    task_helper.subscribe(ZW_COrderInfo, function(order)
        if dealt() >= volume then task:setCompleted(false, "") end
    end)
end

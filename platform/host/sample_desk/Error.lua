-- The trade logics' error tables, read once when the task centre loads (relative to the
-- installation: luaScripts/task/Error.lua).
--
-- g_trade_fatal_errors: per platform id, the order errors that stop a task (a basket: fail its
-- instrument). Platform 1 is the broker simulator the sample desk trades on: it refuses an order
-- it can never accept (no money, no holdings, a bad price or volume, an unknown account) with
-- 100009, and trying such an order again would only be refused again.
g_trade_fatal_errors = {
    [1] = {
        [100009] = "委托被柜台拒绝: 可用资金不足, 可用持仓不足或委托价格无效",
    },
}

-- g_zw_not_sent_order_errors: the errors of an order that never reached the broker (refused by
-- the task or the gateway before it was sent).
g_zw_not_sent_order_errors = {
    [100000] = "任务拒绝委托",
    [100001] = "无账号数据",
    [100002] = "账号未就绪",
    [100009] = "网关拒绝委托",
    [100011] = "当前状态不允许委托",
}
